#pragma once

#include "editor/DesignSpace.h"
#include "editor/FaceClock.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <utility>

// A plate's logo toy: a click on the plate's logo plays a short animation of pieces cut from
// the plate art. The toy lives in the design space of its plate's home position; the plate
// shows it wherever it stands, mapping the toy's design rectangles onto its own pixels.
class LogoToy
{
public:
    // The kinds of toy, and a pose of the EQ plate's tilting figure.
    enum ToyType
    {
        hotpotLid = 1,
        tollArm = 2,
        sieve = 3,
        vice = 4,
        tiltFigure = 5
    };

    struct TiltPose
    {
        juce::String art;
        float x, y;
        double angle;
    };

    // One of the hot-pot's droplets in flight: its centre and radius in design pixels, and how
    // far through its flight it is (0 to 1).
    struct Droplet
    {
        juce::Point<float> centre;
        float radius;
        float u;
    };

    static constexpr int dropletCount = 9;

    // Where the plate shows the toy now: a design rectangle in the plate's pixels (the plate's
    // own mapping, which places its controls), the same mapping as a transform, and the scale
    // of the art's images for the graphics context.
    struct Placement
    {
        std::function<juce::Rectangle<float> (juce::Rectangle<float>)> toLocal;
        juce::AffineTransform transform;
        float artScale;
    };

    // The toy of that kind, started by a press on the hit rectangle of that name and moving the
    // named pieces of the art.
    LogoToy (const DesignSpace& design, FaceClock& clock, ToyType type, const juce::String& hitName,
             const juce::StringArray& pieces);

    // Starts the toy when a press at the design point falls on its hit rectangle and it is at
    // rest; returns whether it started.
    bool pressAt (juce::Point<float> designPoint);

    // One tick at that time, in seconds of the face's clock; returns whether it still plays.
    // A toy that was playing (true or not now) wants its area repainted.
    bool advanceToy (double now);
    bool isPlaying() const noexcept { return toyStart >= 0.0; }

    // How long a play lasts, in seconds.
    double toyDuration() const;

    // What may change while it plays, in design pixels; the plate repaints it on every tick.
    juce::Rectangle<float> toyArea() const noexcept { return area; }
    juce::Rectangle<float> toyHit() const noexcept { return hit; }

    void drawToy (juce::Graphics& g, const Placement& placement) const;

    // The poses, t seconds into the play: a piece turned about its pivot, the vice's handle
    // angle in degrees, the tilting figure's pose pieces (one, or two crossfading with their
    // opacities), and the lid's droplets in the air.
    juce::AffineTransform toyPose (int piece, double t, juce::Point<float> pivot) const;
    static double viceHandleAngle (double t);
    int tiltPosesAt (double t, std::array<std::pair<TiltPose, float>, 2>& out) const;
    int hotpotDroplets (double t, std::array<Droplet, dropletCount>& out) const;

private:
    juce::Rectangle<float> cachedReach() const;
    juce::String reachKey() const;
    juce::Rectangle<float> toyReach() const;
    void drawToyPieces (juce::Graphics& g, const Placement& placement, bool running, double t) const;
    juce::AffineTransform pieceTransform (int piece, bool running, double t) const;
    TiltPose tiltPose (int segment, double t) const;
    juce::AffineTransform tiltPoseTransform (const TiltPose& pose) const;
    void drawPiece (juce::Graphics& g, const Placement& placement, const juce::String& art,
                    juce::Rectangle<float> design, const juce::AffineTransform& transform, float opacity = 1.0f) const;
    void drawViceBody (juce::Graphics& g, const Placement& placement, double t) const;
    void drawTiltFigure (juce::Graphics& g, const Placement& placement, double t) const;
    void drawTiltPose (juce::Graphics& g, const Placement& placement, const TiltPose& pose, float alpha) const;
    void drawDroplets (juce::Graphics& g, const Placement& placement, double t) const;

    const DesignSpace& design;
    FaceClock& clock;
    ToyType toyType;
    juce::Rectangle<float> hit;
    juce::StringArray toyPieces;
    juce::Rectangle<float> area;
    double toyStart = -1.0;

    JUCE_DECLARE_NON_COPYABLE (LogoToy)
};

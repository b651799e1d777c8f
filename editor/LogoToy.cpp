#include "editor/LogoToy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

double clamp01 (double x)
{
    return juce::jlimit (0.0, 1.0, x);
}

double smoothstep (double x)
{
    return x * x * (3.0 - 2.0 * x);
}

float radians (double degrees)
{
    return static_cast<float> (degrees * pi / 180.0);
}

// The lid chatters for 1.1 s; its droplets leave the rim from 80 ms on, 70 ms apart, and each
// flies for 0.65 s.
constexpr double lidChatter = 1.1;
constexpr double firstDroplet = 0.08;
constexpr double dropletSpacing = 0.07;
constexpr double dropletFlight = 0.65;

// Where the tilting figure lands after its hop; the art has no entry for it.
const juce::Point<float> tiltLanding { 102.8f, 574.4f };

// The figure's second to fifth poses begin at these times, in seconds.
constexpr double tiltSegmentStarts[] = { 0.35, 0.8, 1.35, 1.8 };
constexpr double tiltCrossfade = 0.09;

// The toll arm's swing in degrees: out to 16.5, a dip, a hold, back with one small overshoot.
double tollArmAngle (double t)
{
    if (t < 0.3)
        return 16.5 * std::pow (clamp01 (t / 0.3), 2.0);
    if (t < 0.5)
        return 16.5 - 2.5 * std::sin (pi * (t - 0.3) / 0.2);
    if (t < 0.8)
        return 16.5;
    if (t < 1.15)
        return 16.5 * (1.0 - smoothstep (clamp01 ((t - 0.8) / 0.35)));
    return -1.8 * std::sin (pi * clamp01 (4.0 * (t - 1.15)));
}

void addTo (juce::Rectangle<float>& reach, juce::Rectangle<float> r)
{
    if (! r.isEmpty())
        reach = reach.isEmpty() ? r : reach.getUnion (r);
}
} // namespace

//==============================================================================
LogoToy::LogoToy (const DesignSpace& designSpace, FaceClock& faceClock, ToyType type, const juce::String& hitName,
                  const juce::StringArray& pieces)
    : design (designSpace),
      clock (faceClock),
      toyType (type),
      hit (designSpace.artRect (hitName)),
      toyPieces (pieces),
      area (cachedReach())
{}

// The reach is the same for every face with the same layout and layers, and sweeping it costs
// more than the rest of an open: each is swept once per process.
juce::Rectangle<float> LogoToy::cachedReach() const
{
    static std::mutex lock;
    static std::map<juce::String, juce::Rectangle<float>> reaches;

    const auto key = reachKey();
    const std::lock_guard<std::mutex> hold (lock);
    const auto known = reaches.find (key);

    if (known != reaches.end())
        return known->second;

    const auto reach = toyReach().expanded (6.0f);
    reaches.emplace (key, reach);
    return reach;
}

// Everything the sweep reads: the kind, and every rectangle and layer of the layout it asks for,
// each number by its bits.
juce::String LogoToy::reachKey() const
{
    juce::String key (static_cast<int> (toyType));

    const auto addRect = [this, &key] (const juce::String& name)
    {
        const auto r = design.artRect (name);
        key << "|" << name;

        for (const float v : { r.getX(), r.getY(), r.getWidth(), r.getHeight() })
        {
            juce::uint32 bits = 0;
            std::memcpy (&bits, &v, sizeof bits);
            key << " " << juce::String::toHexString (static_cast<int> (bits));
        }
    };

    for (const auto& piece : toyPieces)
    {
        for (const auto* layer : { "", "Base", "Under", "Rest", "Pivot" })
            addRect (piece + layer);

        key << (design.artPiece (piece + "Base") != nullptr ? "|base" : "")
            << (design.artPiece (piece + "Under") != nullptr ? "|under" : "");
    }

    for (const auto* name : { "logoTiltZone", "logoTiltFigurePivot", "logoViceHandlePivot" })
        addRect (name);

    for (const auto* pose : { "logoTiltPoseB", "logoTiltPoseC", "logoTiltPoseD", "logoTiltPoseE", "logoTiltPoseF" })
    {
        addRect (pose);
        addRect (juce::String (pose) + "Anchor");
    }

    return key;
}

// Everything the toy may draw, in design pixels: its pieces where they stand, their layers, and
// every pose of the play swept at 1 ms steps, a little past its end since the tick that ends it
// may come late. The 6 pixels added around it cover the sweep's steps and the edges' smoothing.
juce::Rectangle<float> LogoToy::toyReach() const
{
    juce::Rectangle<float> reach;

    for (int i = 0; i < toyPieces.size(); ++i)
    {
        const auto& piece = toyPieces[i];
        addTo (reach, design.artRect (piece));

        if (design.artPiece (piece + "Base") != nullptr)
            addTo (reach, design.artRect (piece + "Base"));
        else if (design.artPiece (piece + "Under") != nullptr)
            addTo (reach, design.artRect (piece + "Under"));

        addTo (reach, design.artRect (piece).transformedBy (pieceTransform (i, false, 0.0)));
    }

    if (toyType == tiltFigure)
        addTo (reach, design.artRect ("logoTiltZone"));

    const double end = toyDuration() + 0.25;

    for (int step = 0; step * 0.001 <= end; ++step)
    {
        const double t = step * 0.001;

        if (toyType == tiltFigure)
        {
            std::array<std::pair<TiltPose, float>, 2> poses;
            const int count = tiltPosesAt (t, poses);

            for (int k = 0; k < count; ++k)
                addTo (reach, design.artRect (poses[static_cast<size_t> (k)].first.art)
                                  .transformedBy (tiltPoseTransform (poses[static_cast<size_t> (k)].first)));
            continue;
        }

        for (int i = 0; i < toyPieces.size(); ++i)
        {
            // The ripple moves the body's strips sideways by at most 0.6.
            if (toyType == vice && i == 0)
                addTo (reach, design.artRect (toyPieces[i]).expanded (0.6f, 0.0f));
            else
                addTo (reach, design.artRect (toyPieces[i]).transformedBy (pieceTransform (i, true, t)));
        }

        if (toyType == hotpotLid && ! toyPieces.isEmpty())
        {
            std::array<Droplet, dropletCount> droplets;
            const int count = hotpotDroplets (t, droplets);

            for (int k = 0; k < count; ++k)
            {
                const auto& d = droplets[static_cast<size_t> (k)];
                const float r = d.radius + 0.175f; // half the outline
                addTo (reach, { d.centre.x - r, d.centre.y - r, 2.0f * r, 2.0f * r });
            }
        }
    }

    return reach;
}

bool LogoToy::pressAt (juce::Point<float> designPoint)
{
    if (toyStart >= 0.0 || ! hit.contains (designPoint))
        return false;

    toyStart = clock.nowMs() * 0.001;
    return true;
}

bool LogoToy::advanceToy (double now)
{
    if (toyStart < 0.0)
        return false;

    if (now - toyStart > toyDuration())
    {
        toyStart = -1.0;
        return false;
    }

    return true;
}

double LogoToy::toyDuration() const
{
    switch (toyType)
    {
        case hotpotLid: return firstDroplet + dropletSpacing * (dropletCount - 1) + dropletFlight;
        case tollArm: return 1.4;
        case sieve: return 0.75;
        case vice: return 1.25;
        case tiltFigure: return 2.3;
        default: return 0.0;
    }
}

//==============================================================================
void LogoToy::drawToy (juce::Graphics& g, const Placement& placement) const
{
    const bool running = toyStart >= 0.0;
    const double t = running ? clock.nowMs() * 0.001 - toyStart : 0.0;

    // At rest a toy without a Base layer is the plate art itself.
    const bool hasBase = std::any_of (toyPieces.begin(), toyPieces.end(),
                                      [this] (const juce::String& p)
                                      { return design.artPiece (p + "Base") != nullptr; });
    if (! running && ! hasBase)
        return;

    // The vice fades out over its last 0.3 s, uncovering the vice painted on the plate.
    float alpha = 1.0f;
    if (toyType == vice && running && t > 0.95)
        alpha = static_cast<float> (1.0 - smoothstep (clamp01 ((t - 0.95) / 0.3)));

    if (alpha <= 0.0f)
        return;

    if (alpha < 1.0f)
    {
        g.beginTransparencyLayer (alpha);
        drawToyPieces (g, placement, running, t);
        g.endTransparencyLayer();
    }
    else
    {
        drawToyPieces (g, placement, running, t);
    }
}

void LogoToy::drawToyPieces (juce::Graphics& g, const Placement& placement, bool running, double t) const
{
    // A Base layer shows the piece at rest; an Under patch hides the piece painted on the plate
    // while it moves.
    for (const auto& piece : toyPieces)
    {
        if (design.artPiece (piece + "Base") != nullptr)
            drawPiece (g, placement, piece + "Base", design.artRect (piece + "Base"), {});
        else if (running)
            drawPiece (g, placement, piece + "Under", design.artRect (piece + "Under"), {});
    }

    if (toyType == tiltFigure)
    {
        drawTiltFigure (g, placement, t);
        return;
    }

    for (int i = 0; i < toyPieces.size(); ++i)
    {
        if (design.artPiece (toyPieces[i]) == nullptr)
            continue;

        if (toyType == vice && i == 0)
            drawViceBody (g, placement, running ? t : 0.0);
        else
            drawPiece (g, placement, toyPieces[i], design.artRect (toyPieces[i]), pieceTransform (i, running, t));
    }

    if (toyType == hotpotLid && running && ! toyPieces.isEmpty())
        drawDroplets (g, placement, t);
}

// A piece with a Base layer is drawn shifted by its Rest offset, and turns about its pivot
// shifted the same way.
juce::AffineTransform LogoToy::pieceTransform (int piece, bool running, double t) const
{
    const auto& name = toyPieces[piece];
    const auto origin = design.artPiece (name + "Base") != nullptr ? design.artRect (name + "Rest").getPosition()
                                                                   : juce::Point<float>();
    const auto pivot = origin + design.artRect (name + "Pivot").getPosition();
    const auto shift = juce::AffineTransform::translation (origin);

    return running ? shift.followedBy (toyPose (piece, t, pivot)) : shift;
}

juce::AffineTransform LogoToy::toyPose (int piece, double t, juce::Point<float> pivot) const
{
    using juce::AffineTransform;
    const float px = pivot.x;
    const float py = pivot.y;

    switch (toyType)
    {
        case hotpotLid:
        {
            // Chatters at 17 Hz, jiggles sideways and lifts, in an envelope that swells and dies;
            // then it lies still while the last droplets fall.
            if (t > lidChatter)
                return {};

            const double e = std::pow (std::sin (pi * clamp01 (t / lidChatter)), 0.6);
            return AffineTransform::rotation (radians (4.0 * e * std::sin (34.0 * pi * t)), px, py)
                .translated (static_cast<float> (0.7 * e * std::sin (46.0 * pi * t + 1.3)),
                             static_cast<float> (-1.5 * e * (0.55 + 0.45 * std::abs (std::sin (18.0 * pi * t)))));
        }

        case tollArm: return AffineTransform::rotation (radians (tollArmAngle (t)), px, py);

        case sieve:
        {
            // A shake at 8 Hz that dies away.
            const double d = std::exp (-3.5 * t);
            return AffineTransform::rotation (radians (1.5 * d * std::sin (16.0 * pi * t + 0.6)), px, py)
                .translated (static_cast<float> (2.2 * d * std::sin (16.0 * pi * t)), 0.0f);
        }

        case vice:
        {
            // The handle foreshortens as it turns towards the viewer; the knob stays on its end.
            const auto c = static_cast<float> (std::cos (viceHandleAngle (t) * pi / 180.0));
            const float hy = design.artRect ("logoViceHandlePivot").getY();

            if (piece == 1)
                return AffineTransform::scale (1.0f, c, px, hy);
            if (piece == 2)
                return AffineTransform::translation (0.0f, (py - hy) * (c - 1.0f));
            return {};
        }

        default: return {};
    }
}

// A yank to 40 degrees in 0.12 s, a shudder, a return by 0.95 s.
double LogoToy::viceHandleAngle (double t)
{
    if (t < 0.12)
        return 40.0 * std::pow (clamp01 (t / 0.12), 2.0);
    if (t < 0.55)
        return 40.0 - 5.0 * std::exp (-(t - 0.12) / 0.05) * std::abs (std::sin (44.0 * pi * (t - 0.12)));
    return 40.0 * (1.0 - smoothstep (clamp01 ((t - 0.55) / (0.95 - 0.55))));
}

// The piece drawn in plate pixels through a transform of the design space.
void LogoToy::drawPiece (juce::Graphics& g, const Placement& placement, const juce::String& art,
                         juce::Rectangle<float> rect, const juce::AffineTransform& transform, float opacity) const
{
    auto* piece = design.artPiece (art);
    const auto& plate = placement.transform;

    if (piece == nullptr)
        return;

    juce::Graphics::ScopedSaveState saved (g);

    if (! transform.isIdentity())
        g.addTransform (plate.inverted().followedBy (transform).followedBy (plate));

    if (opacity < 1.0f)
        g.setOpacity (opacity);

    piece->drawArt (g, placement.toLocal (rect), placement.artScale, juce::RectanglePlacement::stretchToFit);
}

// One period of a horizontal ripple across the vice body that grows and relaxes with the handle:
// the body is cut into 48 strips, each drawn stretched between its warped edges.
void LogoToy::drawViceBody (juce::Graphics& g, const Placement& placement, double t) const
{
    const auto& plate = placement.transform;
    auto* body = design.artPiece (toyPieces[0]);
    const auto r = design.artRect (toyPieces[0]);

    if (body == nullptr || r.getWidth() <= 0.0f)
        return;

    const auto depth = static_cast<float> (0.6 * clamp01 (viceHandleAngle (t) / 40.0));
    const auto warp = [r, depth] (float x)
    { return x + depth * std::sin (2.0f * static_cast<float> (pi) * (x - r.getX()) / r.getWidth()); };

    const auto inverse = plate.inverted();
    const auto target = placement.toLocal (r);
    constexpr int strips = 48;

    for (int k = 0; k < strips; ++k)
    {
        const float x0 = r.getX() + static_cast<float> (k) * r.getWidth() / strips;
        const float x1 = r.getX() + static_cast<float> (k + 1) * r.getWidth() / strips;
        const float u0 = warp (x0);
        const float u1 = warp (x1);

        juce::Graphics::ScopedSaveState saved (g);
        const juce::Rectangle<float> strip (u0, r.getY(), u1 - u0, r.getHeight());

        if (! g.reduceClipRegion (strip.transformedBy (plate).getSmallestIntegerContainer()))
            continue;

        const auto stretch =
            juce::AffineTransform::translation (-x0, 0.0f).scaled ((u1 - u0) / (x1 - x0), 1.0f).translated (u0, 0.0f);
        g.addTransform (inverse.followedBy (stretch).followedBy (plate));
        body->drawArt (g, target, placement.artScale, juce::RectanglePlacement::stretchToFit);
    }
}

// Nine droplets leave the lid's rim alternately left and right 70 ms apart, each hopping outward
// and falling over 0.65 s while it shrinks. The generator starts from the same seed on every
// paint and every droplet takes both its numbers, in the air or not, so each keeps its path.
int LogoToy::hotpotDroplets (double t, std::array<Droplet, dropletCount>& out) const
{
    const auto lid = design.artRect (toyPieces[0]);
    const float baseY = lid.getBottom() - 0.6f;
    const float cx = lid.getX() + lid.getWidth() / 2.0f;
    juce::Random random (28775);
    int count = 0;

    for (int j = 0; j < dropletCount; ++j)
    {
        const float side = (j % 2) == 1 ? 1.0f : -1.0f;
        const float r1 = random.nextFloat();
        const float r2 = random.nextFloat();
        const float x0 = cx + side * (0.18f + 0.3f * r1) * lid.getWidth();
        const auto u = static_cast<float> ((t - (firstDroplet + dropletSpacing * j)) / dropletFlight);

        if (u <= 0.0f || u >= 1.0f)
            continue;

        out[static_cast<size_t> (count++)] = { { x0 + 2.6f * side * u,
                                                 baseY - 1.2f * std::sin (3.1416f * u) + 3.0f * u * u },
                                               (0.7f + 0.8f * r2) * (1.0f - 0.35f * u),
                                               u };
    }

    return count;
}

void LogoToy::drawDroplets (juce::Graphics& g, const Placement& placement, double t) const
{
    const auto& plate = placement.transform;
    std::array<Droplet, dropletCount> droplets;
    const int count = hotpotDroplets (t, droplets);
    const float sc = design.scale();

    for (int k = 0; k < count; ++k)
    {
        const auto& d = droplets[static_cast<size_t> (k)];
        const auto centre = d.centre.transformedBy (plate);
        const float radius = d.radius * sc;
        const juce::Rectangle<float> ellipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
        const float fade = 1.0f - d.u * d.u;

        g.setColour (juce::Colour (0xfff4ecd6).withAlpha (fade));
        g.fillEllipse (ellipse);
        g.setColour (juce::Colour (0xff1c1612).withAlpha (0.9f * fade));
        g.drawEllipse (ellipse, 0.35f * sc);
    }
}

//==============================================================================
// The tilting figure is one of five pose pieces at a time: it tips, hops aside, wobbles on
// landing, slides, and rocks back on its perch; each pose crossfades from the last over 90 ms.
void LogoToy::drawTiltFigure (juce::Graphics& g, const Placement& placement, double t) const
{
    std::array<std::pair<TiltPose, float>, 2> poses;
    const int count = tiltPosesAt (t, poses);

    for (int k = 0; k < count; ++k)
        drawTiltPose (g, placement, poses[static_cast<size_t> (k)].first, poses[static_cast<size_t> (k)].second);
}

int LogoToy::tiltPosesAt (double t, std::array<std::pair<TiltPose, float>, 2>& out) const
{
    int m = 0;
    while (m < 4 && t >= tiltSegmentStarts[m])
        ++m;

    if (m >= 1 && t - tiltSegmentStarts[m - 1] < tiltCrossfade)
    {
        const auto v = static_cast<float> ((t - tiltSegmentStarts[m - 1]) / tiltCrossfade);
        out[0] = { tiltPose (m - 1, tiltSegmentStarts[m - 1]), 1.0f - v };
        out[1] = { tiltPose (m, t), v };
        return 2;
    }

    out[0] = { tiltPose (m, t), 1.0f };
    return 1;
}

LogoToy::TiltPose LogoToy::tiltPose (int segment, double t) const
{
    const auto pivot = design.artRect ("logoTiltFigurePivot").getPosition();
    const auto landing = tiltLanding;

    switch (segment)
    {
        case 0:
        {
            const auto a = smoothstep (clamp01 (t / 0.35));
            return { "logoTiltPoseB", pivot.x + static_cast<float> (4.0 * a), pivot.y, 14.0 * a };
        }

        case 1:
        {
            const auto u = static_cast<float> (std::pow (clamp01 ((t - 0.35) / 0.45), 2.0));
            const juce::Point<float> start (pivot.x + 12.0f, pivot.y - 14.0f);
            const juce::Point<float> end (landing.x + 3.0f, landing.y + 9.0f);
            const auto point = start + (end - start) * u;
            return { "logoTiltPoseC", point.x, point.y - 6.0f * std::sin (static_cast<float> (pi) * u),
                     10.0 + 30.0 * u };
        }

        case 2:
        {
            const double v = (t - 0.8) / 0.55;
            return { "logoTiltPoseD", landing.x, landing.y, 10.0 * std::exp (-4.0 * v) * std::cos (4.4 * pi * v) };
        }

        case 3:
        {
            const auto u = static_cast<float> (smoothstep (clamp01 ((t - 1.35) / 0.45)));
            return { "logoTiltPoseE", landing.x - 7.0f * u, landing.y, 0.0 };
        }

        default:
        {
            const double v = 2.0 * (t - 1.8);
            return { "logoTiltPoseF", pivot.x, pivot.y, 8.0 * std::exp (-3.0 * v) * std::sin (6.0 * pi * v) };
        }
    }
}

// The pose piece moved so that its anchor lies on the pose point, and turned about that point.
juce::AffineTransform LogoToy::tiltPoseTransform (const TiltPose& pose) const
{
    const auto anchor = design.artRect (pose.art + "Anchor").getPosition();
    return juce::AffineTransform::translation (pose.x - anchor.x, pose.y - anchor.y)
        .followedBy (juce::AffineTransform::rotation (radians (pose.angle), pose.x, pose.y));
}

void LogoToy::drawTiltPose (juce::Graphics& g, const Placement& placement, const TiltPose& pose, float alpha) const
{
    if (alpha <= 0.0f || design.artPiece (pose.art) == nullptr)
        return;

    drawPiece (g, placement, pose.art, design.artRect (pose.art), tiltPoseTransform (pose), std::min (alpha, 1.0f));
}

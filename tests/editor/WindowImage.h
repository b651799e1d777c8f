#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace facetest
{
// A component's picture as its window keeps it: the component's repaint requests are collected
// (through a cached image that only listens), and each paint redraws just the areas asked for
// into a picture kept from one frame to the next, cleared there first as a window's backing
// store is. What the component forgets to repaint stays on the picture, as on a screen.
//
// JUCE's resampling of turned or scaled images rounds by a step or two depending on where a
// clipped span starts, so a clipped paint and a whole one may differ by that much. Beside the
// painted picture the window therefore also keeps one composed exactly: the whole paint copied
// through the requested areas, which differs from the whole paint only where something changed
// outside them.
class WindowImage
{
public:
    explicit WindowImage (juce::Component& componentToShow) : component (componentToShow)
    {
        listener = new RepaintListener (component);
        component.setCachedComponentImage (listener); // the component owns it from here
        picture = fullPaint();
        composed = picture.createCopy();
    }

    // Redraws what was asked for since the last paint, as the window would. Given the component
    // painted whole now, it also composes the exact picture.
    void paintRequested (const juce::Image* whole = nullptr)
    {
        auto& areas = listener->requested;
        areas.clipTo (component.getLocalBounds());

        if (areas.isEmpty())
            return;

        for (const auto& area : areas)
            picture.clear (area);

        {
            juce::Graphics g (picture);
            g.reduceClipRegion (areas);
            component.paintEntireComponent (g, true);
        }

        if (whole != nullptr)
        {
            for (const auto& area : areas)
                composed.clear (area);

            juce::Graphics g (composed);
            g.reduceClipRegion (areas);
            g.drawImageAt (*whole, 0, 0);
        }

        areas.clear();
    }

    // The component painted whole, as on a window's first appearance.
    juce::Image fullPaint() const
    {
        juce::Image fresh (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (fresh);
        component.paintEntireComponent (g, true);
        return fresh;
    }

    const juce::RectangleList<int>& requested() const { return listener->requested; }
    void forget() { listener->requested.clear(); }

    juce::Image picture, composed;

private:
    struct RepaintListener : juce::CachedComponentImage
    {
        explicit RepaintListener (juce::Component& c) : owner (c) {}

        void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }

        bool invalidateAll() override
        {
            requested.add (owner.getLocalBounds());
            return true;
        }

        bool invalidate (const juce::Rectangle<int>& area) override
        {
            requested.add (area);
            return true;
        }

        void releaseResources() override {}

        juce::Component& owner;
        juce::RectangleList<int> requested;
    };

    juce::Component& component;
    RepaintListener* listener;
};

// Where two pictures of the same size differ by more than a tolerance in any channel: the
// number of such pixels, their bounds, and the largest difference of a channel anywhere.
struct PictureDifference
{
    int pixels = 0;
    juce::Rectangle<int> bounds;
    int largest = 0;
};

inline PictureDifference differenceOf (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    PictureDifference d;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
    {
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), static_cast<size_t> (pa.width * pa.pixelStride))
            == 0)
            continue;

        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y);
            const auto cb = pb.getPixelColour (x, y);
            const int delta = std::max (
                { std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                  std::abs (ca.getBlue() - cb.getBlue()), std::abs (ca.getAlpha() - cb.getAlpha()) });
            d.largest = std::max (d.largest, delta);

            if (delta > tolerance)
            {
                ++d.pixels;
                d.bounds = d.bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : d.bounds.getUnion ({ x, y, 1, 1 });
            }
        }
    }

    return d;
}
} // namespace facetest

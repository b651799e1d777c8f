/*
 * Builds and draws one section plate. A fixed table gives each section its name and art keys.
 * Child controls are placed at design-layout rectangles, shifted by how far the plate's shown y
 * (currentY) stands from its home y. paint draws the plate art, an optional logo toy, the
 * pressed-in switches and the lit overlays. toLocal and plateTransform carry the mapping from
 * design pixels to the plate's own pixels, and layout, repaints, painting and mouse hits all use
 * it, so they stay in line while the plate moves. Lits and pressables live in vectors, and callers
 * and callbacks refer to them by index.
 */
#include "editor/SectionPlate.h"

#include "kit/ArtDrawing.h"
#include "kit/Palette.h"

#include <cmath>

using ostrel::Palette;

// Out-of-range sections are clamped, so -1 gives the Drive entry and 7 the Compressor entry.
const SectionPlate::SectionInfo& SectionPlate::sectionInfo (int section)
{
    static const SectionInfo sections[] = {
        { "Drive", "plateDrive", "drive_in", "gripDrive", "driveInLit" },
        { "Filters", "plateFilters", "filt_in", "gripFilters", "filtersInLit" },
        { "Gate", "plateGate", "gate_in", "gripGate", "gateInLit" },
        { "EQ", "plateEq", "eq_in", "gripEq", "eqInLit" },
        { "Compressor", "plateComp", "comp_in", "gripComp", "compInLit" },
    };

    return sections[juce::jlimit (0, 4, section)];
}

// The members are built in declaration order: sectionNumber before plateRect, and inButton before
// inAttachment. currentY starts at the home y, so the content offset starts at zero.
SectionPlate::SectionPlate (DesignSpace& designSpace, FaceClock& faceClock, DragHandle::Strip& strip, int section,
                            juce::AudioProcessorValueTreeState& parameters)
    : design (designSpace),
      clock (faceClock),
      state (parameters),
      sectionNumber (section),
      plateRect (designSpace.artRect (sectionInfo (sectionNumber).plateArt)),
      currentY (plateRect.getY()),
      handle (strip, section, sectionInfo (section).name),
      inAttachment (parameters, sectionInfo (sectionNumber).inParameter, inButton)
{
    const juce::String name (sectionInfo (sectionNumber).name);

    setOpaque (false);
    setTitle (name + " section");
    setDescription (name + " section of the strip");
    // The grip and the in switch are traversed in the explicit focus order that attach hands out.
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    inButton.setClickingTogglesState (true);
    inButton.setMouseClickGrabsKeyboardFocus (false);
    inButton.setTitle (name + " in");
    inButton.setDescription (name + " in");
    inButton.setHelpText ("Puts the " + name.toLowerCase()
                          + " section in the signal path. Out, it is bypassed exactly: not run at all.");
    inButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The grip is attached first, so it takes focus order 1 and the in switch takes 2.
    attach (handle, sectionInfo (sectionNumber).gripLayout, false);
    attach (inButton, sectionInfo (sectionNumber).inSwitchLayout, false);
}

SectionPlate::~SectionPlate() = default;

void SectionPlate::attach (juce::Component& component, const juce::String& layoutName, bool grown)
{
    controls.push_back ({ &component, layoutName, grown });
    // The focus order is the control's 1-based position in attach order.
    component.setExplicitFocusOrder (static_cast<int> (controls.size()));
    addAndMakeVisible (component);
}

int SectionPlate::addLit (const juce::String& artName)
{
    // A new lit starts dark (level 0); its index is its place in lits.
    lits.push_back ({ artName, design.artRect (artName), 0.0f });
    return static_cast<int> (lits.size()) - 1;
}

// Changes between two lit levels smaller than 0.004 are dropped, so a level recomputed every
// frame repaints only when it shows; a change to or from dark always applies.
void SectionPlate::setLit (int index, float level)
{
    if (index < 0 || index >= static_cast<int> (lits.size()))
        return;

    auto& item = lits[static_cast<size_t> (index)];
    const float v = juce::jlimit (0.0f, 1.0f, level);

    // Level 1.7 is clamped to 1. A change from 0.5 to 0.503 is dropped, while 0.5 to 0 or 0 to
    // 0.002 applies, because one side is dark.
    if (v == item.level || (v > 0.0f && item.level > 0.0f && std::abs (v - item.level) < 0.004f))
        return;

    item.level = v;
    // Only the lit's own rectangle is repainted, with a 1-pixel margin.
    repaintDesign (item.rect, 1.0f);
}

float SectionPlate::litLevel (int index) const
{
    // An out-of-range index reads as dark.
    return index >= 0 && index < static_cast<int> (lits.size()) ? lits[static_cast<size_t> (index)].level : 0.0f;
}

float SectionPlate::litLevel (const juce::String& artName) const
{
    // The first lit with that art name wins, and an unknown name reads as dark.
    for (const auto& item : lits)
        if (item.artName == artName)
            return item.level;

    return 0.0f;
}

csface::HitButton& SectionPlate::addPressable (const juce::String& parameterID, const juce::String& layoutName,
                                               juce::Rectangle<float> fallback, const juce::String& downArt)
{
    // Each switch is held by unique_ptr, so its address stays put as switches grows; controls and
    // pressables keep raw pointers to it.
    auto& owned = *switches.emplace_back (std::make_unique<OwnedSwitch>());
    auto& button = owned.button;
    owned.attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterID,
                                                                                               button);
    attach (button, layoutName, false);

    auto hit = fallback;

    if (design.artPiece (downArt) != nullptr)
    {
        const auto down = design.artRect (downArt);
        // If the down art exists, the hit area is the union of the down rect and the fallback, or
        // whichever one is non-empty. For example, down (10,10,20,20) with fallback (15,15,30,10)
        // gives (10,10,35,20).
        hit = down.isEmpty() ? fallback : fallback.isEmpty() ? down : down.getUnion (fallback);
    }

    // pressedUntil 0 means no keyboard flash is pending.
    pressables.push_back ({ &button, hit, 0.0, downArt });
    const auto k = pressables.size() - 1;

    // The lambdas capture the index rather than a reference, because later push_backs may
    // reallocate pressables.
    button.onStateChange = [this, k] { repaintPressable (k); };

    // A click from the keyboard shows the switch pressed in for a moment. JUCE flashes a button
    // clicked from the keyboard down for 100 ms and runs its click while it is down; a mouse
    // click arrives after the button has come up, and a change from the host (which JUCE's
    // attachment also delivers as a click) finds it up too. So a keyboard click is the one that
    // finds the button down with no mouse button held.
    button.onClick = [this, k]
    {
        auto& pressable = pressables[k];
        const auto& b = *pressable.button;

        if (! b.hasKeyboardFocus (false) || ! b.isDown() || b.isMouseButtonDown())
            return;

        // The switch shows pressed for 140 ms of the face clock, even after JUCE's own 100 ms
        // flash ends.
        pressable.pressedUntil = clock.nowMs() + 140.0;
        repaintPressable (k);

        // The repaint after 160 ms lands once pressedUntil has passed, so paint draws the switch
        // up again. The SafePointer skips a plate deleted in the meantime.
        clock.callAfterDelay (160,
                              [plate = juce::Component::SafePointer<SectionPlate> (this), k]
                              {
                                  if (plate != nullptr)
                                      plate->repaintPressable (k);
                              });
    };

    return button;
}

juce::Rectangle<float> SectionPlate::pressedArea (const juce::Button& button) const
{
    // This is a linear search; buttons not added through addPressable, such as the in switch, give
    // an empty rectangle.
    for (const auto& pressable : pressables)
        if (pressable.button == &button)
            return pressable.hit;

    return {};
}

void SectionPlate::repaintPressable (size_t index)
{
    repaintDesign (pressables[index].hit, 2.0f);
}

// The smallest pixel rectangle holding the design rectangle on this plate, grown by a margin.
void SectionPlate::repaintDesign (juce::Rectangle<float> designRect, float margin)
{
    const auto r = toLocal (designRect).getSmallestIntegerContainer();
    // The margin is truncated to whole pixels, so 1.5 gives 1. Negative sizes are clamped to zero.
    const auto m = static_cast<int> (margin);
    repaint (r.getX() - m, r.getY() - m, std::max (0, r.getWidth() + 2 * m), std::max (0, r.getHeight() + 2 * m));
}

juce::Rectangle<float> SectionPlate::toLocal (juce::Rectangle<float> designRect) const
{
    const float s = design.scale();
    const auto box = design.letterbox();
    const auto px = static_cast<float> (getX());
    const auto py = static_cast<float> (getY());

    // Example: scale 2, letterbox at (10,20), plate bounds at (10,220), home y 100, currentY 130.
    // A design rect at (50,110) maps to x = 10-10+100 = 100 and y = (110+30)*2+20-220 = 80.
    return { static_cast<float> (box.getX()) - px + designRect.getX() * s,
             (designRect.getY() + currentY - plateRect.getY()) * s + static_cast<float> (box.getY()) - py,
             designRect.getWidth() * s, designRect.getHeight() * s };
}

juce::AffineTransform SectionPlate::plateTransform() const
{
    const float s = design.scale();
    const auto box = design.letterbox();

    // This is the same mapping as toLocal in transform form (move by currentY minus home y, scale,
    // then add the letterbox less the plate position), so toy art drawn with it lines up with the
    // laid-out controls.
    return juce::AffineTransform::translation (0.0f, currentY - plateRect.getY())
        .scaled (s)
        .translated (static_cast<float> (box.getX() - getX()), static_cast<float> (box.getY() - getY()));
}

void SectionPlate::showAt (float designY, juce::Rectangle<int> bounds)
{
    // The comparison is exact, so even a sub-pixel glide counts as a shift.
    const bool shifted = currentY != designY;
    currentY = designY;

    // Its content stands at the plate's exact design position, which whole-pixel bounds only
    // round: a plate that moves, even by less than a pixel, places its controls again and is
    // repainted, whether its bounds change or not.
    if (bounds != getBounds())
    {
        // A size change makes setBounds call resized, which lays the controls out itself; a pure
        // move does not, so it is laid out here.
        const bool resizes = bounds.getWidth() != getWidth() || bounds.getHeight() != getHeight();
        setBounds (bounds);

        if (shifted && ! resizes)
            layoutControls();
    }
    else if (shifted)
    {
        // The bounds are the same but the content inside them has moved, so the whole plate is
        // redrawn.
        layoutControls();
        repaint();
    }
}

void SectionPlate::resized()
{
    layoutControls();
}

void SectionPlate::layoutControls()
{
    for (const auto& control : controls)
    {
        // The 6-pixel growth is added after scaling, so it is in screen pixels at any scale.
        auto b = toLocal (design.artRect (control.layoutName));

        if (control.grown)
            b = { b.getX() - 6.0f, b.getY() - 6.0f, std::max (0.0f, b.getWidth() + 12.0f),
                  std::max (0.0f, b.getHeight() + 12.0f) };

        control.component->setBounds (juce::roundToInt (b.getX()), juce::roundToInt (b.getY()),
                                      juce::roundToInt (b.getWidth()), juce::roundToInt (b.getHeight()));
    }
}

void SectionPlate::paint (juce::Graphics& g)
{
    const float scale = design.art().artScaleFor (g);
    const float s = design.scale();
    const auto& info = sectionInfo (sectionNumber);

    // The plate art is stretched over the whole component. Without it, a flat outlined panel with
    // the section's name in capitals stands in.
    if (auto* art = design.artPiece (info.plateArt))
    {
        art->drawArt (g, getLocalBounds().toFloat(), scale, juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        g.fillAll (Palette::surface);
        g.setColour (Palette::outline);
        g.drawRect (getLocalBounds(), 1);
        g.setColour (Palette::text);
        g.setFont (ostrel::boldFont (13.0f * s));
        // The 90-design-pixel pad is scaled, and the text box is clamped so a narrow plate gets
        // zero width rather than a negative one.
        const int pad = juce::roundToInt (90.0f * s);
        g.drawText (juce::String (info.name).toUpperCase(), pad, 4, std::max (0, getWidth() - 2 * pad),
                    std::max (0, getHeight() - 8), juce::Justification::topLeft, true);
    }

    // The toy draws through the same design-to-plate mapping as the controls.
    if (logoToy != nullptr)
        logoToy->drawToy (g,
                          { [this] (juce::Rectangle<float> area) { return toLocal (area); }, plateTransform(), scale });

    const double now = clock.nowMs();

    for (const auto& pressable : pressables)
    {
        // A switch is drawn pressed while its button is down, or until its keyboard flash time
        // runs out.
        if (! pressable.button->isDown() && now >= pressable.pressedUntil)
            continue;

        if (auto* art = design.artPiece (pressable.downArt))
        {
            // Down art is drawn at its own design rectangle; the shaded fallback covers the hit
            // area instead.
            art->drawArt (g, toLocal (design.artRect (pressable.downArt)), scale,
                          juce::RectanglePlacement::stretchToFit);
        }
        else
        {
            // A switch pressed into the panel: darker, with a shadow under its top edge.
            const auto b = toLocal (pressable.hit);
            g.setColour (juce::Colours::black.withAlpha (0.28f));
            g.fillRoundedRectangle (b, 3.0f * s);
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), b.getX(), b.getY(),
                                                     juce::Colours::transparentBlack, b.getX(), b.getY() + 6.0f * s,
                                                     false));
            g.fillRoundedRectangle (b, 3.0f * s);
        }
    }

    for (const auto& item : lits)
    {
        if (item.level <= 0.0f)
            continue;

        const auto b = toLocal (item.rect);

        // Lits outside the area being repainted are skipped, which keeps partial repaints from
        // setLit cheap.
        if (! g.clipRegionIntersects (b.getSmallestIntegerContainer()))
            continue;

        // The saved state keeps this lit's opacity from reaching the next one.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (item.level);

        if (auto* art = design.artPiece (item.artName))
        {
            art->drawArt (g, b, scale, juce::RectanglePlacement::stretchToFit);
        }
        else
        {
            g.setColour (Palette::accent.withAlpha (0.5f * item.level));
            g.fillRoundedRectangle (b.getX() + 2.0f, b.getY() + 2.0f, std::max (0.0f, b.getWidth() - 4.0f),
                                    std::max (0.0f, b.getHeight() - 4.0f), 3.0f);
        }
    }
}

//==============================================================================
void SectionPlate::setToy (LogoToy::ToyType type, const juce::String& hitName, const juce::StringArray& pieces)
{
    // A second call replaces the previous toy.
    logoToy = std::make_unique<LogoToy> (design, clock, type, hitName, pieces);
}

// A left press on the logo starts the toy, in the design space the toy lives in.
void SectionPlate::mouseDown (const juce::MouseEvent& e)
{
    if (logoToy == nullptr || ! e.mods.isLeftButtonDown())
        return;

    // The press is mapped back into design pixels with the inverse of the plate transform, so the
    // toy's hit test holds wherever the plate is shown.
    const auto designPoint = e.getEventRelativeTo (this).position.transformedBy (plateTransform().inverted());

    // A press that misses the toy's hit area does nothing.
    if (! logoToy->pressAt (designPoint))
        return;

    repaintToy();

    if (onToyStarted)
        onToyStarted();
}

// A toy that was playing repaints its area, once more on the tick that finds it over.
bool SectionPlate::advanceToy (double now)
{
    if (logoToy == nullptr || ! logoToy->isPlaying())
        return false;

    repaintToy();
    return logoToy->advanceToy (now);
}

void SectionPlate::repaintToy()
{
    // The toy's design area is mapped into plate pixels, so the repaint follows the plate wherever
    // it is shown.
    repaint (toLocal (logoToy->toyArea()).getSmallestIntegerContainer());
}

#pragma once

#include "kit/ArtBundle.h"
#include "kit/EmbeddedHostWindow.h"
#include "kit/HostKeys.h"
#include "kit/KeyboardFocusKeeper.h"
#include "kit/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>

namespace ostrel
{
// The scaffold of a plug-in editor drawn in a fixed design space and shown letterboxed at any
// window size. It holds the editor's share of the art store, the bundle built from it, the
// kit's look-and-feel, the maker's logo badge and its About panel; a face derives from it and
// lays out its controls in layoutContent.
class EditorBase : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    // The maker's logo as a button; it opens the About panel.
    class LogoBadge : public juce::Button
    {
    public:
        explicit LogoBadge (const juce::String& name);
        ~LogoBadge() override;

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        const ArtBundle* bundle = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoBadge)
    };

    // A full-window card naming the product, its version and its maker, with a link and Close.
    class AboutPanel : public juce::Component
    {
    public:
        AboutPanel();
        ~AboutPanel() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        // Opens the maker's address; the default hands it to the system's browser.
        std::function<void (const juce::URL&)> openAddress;

        ostrel::LookAndFeel lookAndFeel;
        juce::Label titleLabel, versionLabel, makerLabel;
        juce::TextButton webButton, closeButton;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
    };

    EditorBase (juce::AudioProcessor& owner, const ArtSource& source, int designWidth, int designHeight);
    EditorBase (juce::AudioProcessor& owner, int designWidth, int designHeight);
    ~EditorBase() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // The face's own layout, called at the end of every resize with the content rectangle.
    virtual void layoutContent (juce::Rectangle<int> content);

    // The largest rectangle of the design's aspect that fits the window, centred.
    juce::Rectangle<int> letterbox() const;

    // Screen pixels per design pixel.
    float designScale() const;

    // Resizable by host and corner between the design size and 6000 x 6000; sized to the design.
    // Inside an LV2 host the host's window is kept in step (EmbeddedHostWindow).
    void setupResizable();

    juce::Rectangle<int> contentRect() const;
    juce::Rectangle<int> screenRect (const juce::String& name, juce::Rectangle<float> fallback) const;
    juce::Rectangle<int> logoRect() const;
    void showAboutPanel();

    AboutPanel* getAboutPanel() const noexcept { return aboutPanel.get(); }
    LogoBadge& getLogoBadge() noexcept { return logoBadge; }

protected:
    void paintBackdrop (juce::Graphics&);

private:
    void timerCallback() override;

    std::unique_ptr<AboutPanel> aboutPanel;
    std::shared_ptr<ArtStoreCache> storeCache;
    std::unique_ptr<EmbeddedHostWindow> hostWindow;
    std::unique_ptr<KeyboardFocusKeeper> focusKeeper;
    std::unique_ptr<HostKeys> hostKeys;

public:
    ArtBundle artBundle;

private:
    LogoBadge logoBadge;
    ostrel::LookAndFeel lookAndFeel;
    int designWidth = 0;
    int designHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorBase)
};
} // namespace ostrel

// Xlib's types and JUCE's own loaded Xlib functions: the editor's windows live on JUCE's display
// connection, and hints written there are ordered after JUCE's own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "kit/EmbeddedHostWindow.h"
#include "kit/XWindowTree.h"

namespace ostrel
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
::Window nativeWindowOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (::Window) peer->getNativeHandle() : 0;
}

// The host's own top-level window above ours: the one the window manager manages, or, with no
// window manager, the last one below the root.
::Window hostTopLevel (::Display* display, ::Window window)
{
    ::Window current = xwindowtree::parentOf (display, window);
    ::Window below = 0;
    while (current != 0)
    {
        if (xwindowtree::hasProperty (display, current, "WM_STATE"))
            return current;
        below = current;
        current = xwindowtree::parentOf (display, current);
    }
    return below;
}
#endif
} // namespace

EmbeddedHostWindow::EmbeddedHostWindow (juce::Component& editorToFollow, int minWidth, int minHeight, int maxSide)
    : editor (editorToFollow),
      minimumWidth (minWidth),
      minimumHeight (minHeight),
      maximumSide (maxSide)
{
    editorMoved();
}

EmbeddedHostWindow::~EmbeddedHostWindow()
{
    attachTo (nullptr);
}

void EmbeddedHostWindow::editorMoved()
{
    // Only an editor inside a wrapper whose own window sits in a host's window.
    auto* top = editor.getTopLevelComponent();
    const bool embedded = top != &editor && top->isOnDesktop() && top->getPeer() != nullptr
                          && (top->getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) == 0;
    attachTo (embedded ? top : nullptr);
}

void EmbeddedHostWindow::editorResized()
{
    if (wrapper == nullptr)
        editorMoved();

    // The wrapper follows the editor only when the editor resized itself; when the host resized
    // the wrapper, the editor was sized to it first.
    resizedByEditor = wrapper != nullptr
                      && (wrapper->getWidth() != editor.getWidth() || wrapper->getHeight() != editor.getHeight());
}

void EmbeddedHostWindow::attachTo (juce::Component* newWrapper)
{
    if (newWrapper == wrapper)
        return;
    if (wrapper != nullptr)
        wrapper->removeComponentListener (this);
    wrapper = newWrapper;
    resizedByEditor = false;
    if (wrapper == nullptr)
        return;

    wrapper->addComponentListener (this);
    wrapperSize = wrapper->getLocalBounds();
    publishHints();
}

void EmbeddedHostWindow::componentBeingDeleted (juce::Component& component)
{
    if (&component == wrapper)
    {
        component.removeComponentListener (this);
        wrapper = nullptr;
    }
}

void EmbeddedHostWindow::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component != wrapper || ! wasResized)
        return;

    const auto previous = wrapperSize;
    wrapperSize = wrapper->getLocalBounds();
    publishHints();

    if (resizedByEditor && editor.getBounds() == wrapperSize)
        resizeHostWindowBy (wrapperSize.getWidth() - previous.getWidth(),
                            wrapperSize.getHeight() - previous.getHeight());
    resizedByEditor = false;
}

void EmbeddedHostWindow::publishHints() const
{
#if JUCE_LINUX || JUCE_BSD
    const ::Window window = nativeWindowOf (*wrapper);
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (window == 0 || display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* hints = x->xAllocSizeHints();
    if (hints == nullptr)
        return;

    // Physical pixels; JUCE's LV2 wrapper runs at a scale of 1 here.
    const int width = juce::jmax (wrapperSize.getWidth(), minimumWidth);
    const int height = juce::jmax (wrapperSize.getHeight(), minimumHeight);
    hints->flags = PMinSize | PMaxSize | PBaseSize | USSize | USPosition;
    hints->min_width = minimumWidth;
    hints->min_height = minimumHeight;
    hints->max_width = hints->max_height = maximumSide;
    hints->base_width = hints->width = width;
    hints->base_height = hints->height = height;
    x->xSetWMNormalHints (display, window, hints);
    x->xFree (hints);
    // Before the host next asks for the hints, from its own connection.
    x->xFlush (display);
#endif
}

void EmbeddedHostWindow::resizeHostWindowBy (int dx, int dy) const
{
#if JUCE_LINUX || JUCE_BSD
    const ::Window window = nativeWindowOf (*wrapper);
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (window == 0 || display == nullptr || (dx == 0 && dy == 0))
        return;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    const ::Window top = hostTopLevel (display, window);
    ::Window root = 0;
    int left = 0, topEdge = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (top == 0 || x->xGetGeometry (display, top, &root, &left, &topEdge, &width, &height, &border, &depth) == 0)
        return;

    x->xResizeWindow (display, top, (unsigned int) juce::jmax (1, (int) width + dx),
                      (unsigned int) juce::jmax (1, (int) height + dy));
    x->xFlush (display);
#else
    juce::ignoreUnused (dx, dy);
#endif
}
} // namespace ostrel

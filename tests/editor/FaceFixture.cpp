// JUCE's own X connection, so that the face's window is redirected in order after its creation.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "FaceFixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>

namespace facetest
{
void forgiveXErrors()
{
    static const bool forgiven = []
    {
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        return true;
    }();
    juce::ignoreUnused (forgiven);
}

void drawOffScreen (juce::Component& windowed)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* peer = windowed.getPeer();

    if (display == nullptr || peer == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    XCompositeRedirectWindow (display, (::Window) peer->getNativeHandle(), CompositeRedirectAutomatic);
}
} // namespace facetest

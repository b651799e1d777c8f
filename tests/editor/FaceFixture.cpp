#include "FaceFixture.h"

#include <X11/Xlib.h>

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
} // namespace facetest

#include "FaceFixture.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

namespace
{
using facetest::Face;

// The whole face as a person sees it, at the design size, at twice it and letterboxed.
TEST (EditorPictures, TheFaceAtItsSizes)
{
    Face face;
    face.setParameter ("drive_in", 1.0f);
    face.setParameter ("eq_in", 1.0f);
    face.setParameter ("eq_lf_bell", 1.0f);
    face.setParameter ("comp_in", 1.0f);
    face.setParameter ("comp_auto", 1.0f);
    face.editor->updateLitItems();

    const struct
    {
        int width, height;
        const char* name;
    } sizes[] = {
        { 634, 840, "face-634x840.png" },
        { 1268, 1680, "face-1268x1680.png" },
        { 1000, 840, "face-1000x840.png" },
    };

    for (const auto& size : sizes)
    {
        face.editor->setSize (size.width, size.height);
        const auto picture = face.snapshot();
        ASSERT_EQ (picture.getWidth(), size.width);
        savePicture (picture, size.name);
    }
}
} // namespace

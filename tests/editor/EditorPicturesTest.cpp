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

// Drive dragged down past Filters and Gate: its shadow under it, the two plates gliding up to
// make room; then, after the drop, the strip settled in its new order.
TEST (EditorPictures, TheStripMidDragAndAfterTheDrop)
{
    Face face;
    face.setParameter ("drive_in", 1.0f);
    face.setParameter ("comp_in", 1.0f);
    face.editor->updateLitItems();
    face.show();

    auto& editor = *face.editor;
    const auto grip = editor.getLocalPoint (&editor.plates[0]->handle, juce::Point<int> (10, 30));
    editor.startDrag (0, grip);
    editor.dragTo (grip.translated (0, 140));
    face.tick (16.0);
    face.tick (16.0);

    ASSERT_EQ (editor.shownOrder, (std::array<int, 5> { 1, 2, 0, 3, 4 }));
    ASSERT_NE (editor.plateY[1], editor.plateTargetY[1]) << "the plates are still making room";
    const auto during = face.snapshot();
    ASSERT_EQ (during.getWidth(), 634);
    savePicture (during, "reorder-mid-drag-634x840.png");

    editor.endDrag();
    for (int i = 0; i < 60; ++i)
        face.tick (16.0);

    ASSERT_EQ (editor.plateY, editor.plateTargetY);
    savePicture (face.snapshot(), "reorder-after-drop-634x840.png");
}
} // namespace

/*
 * Writes an image as a PNG into a fixed pictures folder, failing the calling test at the first
 * step that fails.
 */
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

void savePicture (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (TARNWICK_PICTURE_DIR);
    ASSERT_TRUE (folder.createDirectory());

    const auto file = folder.getChildFile (name);
    // Deleted first because a JUCE FileOutputStream appends to an existing file instead of
    // replacing it.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

#include "editor/TarnwickEditor.h"

#include <cstdio>

using namespace tarnwick;

// Paints the face as it opens, off screen at its design size, into a PPM file: the picture that
// the host tests hold a plug-in's window against. PPM, so that they read it without a library.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s picture.ppm\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::Image picture;
    {
        TarnwickProcessor processor;
        TarnwickEditor editor (processor);
        picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }

    juce::MemoryOutputStream ppm;
    ppm << "P6\n" << picture.getWidth() << " " << picture.getHeight() << "\n255\n";
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            ppm.writeByte ((char) colour.getRed());
            ppm.writeByte ((char) colour.getGreen());
            ppm.writeByte ((char) colour.getBlue());
        }

    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1])));
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (ppm.getData(), ppm.getDataSize()) ? 0 : 1;
}

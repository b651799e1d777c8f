#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ostrel
{
// The kit's warm dark colours, shared by the kit and the faces built on it.
struct Palette
{
    static inline const juce::Colour background { 0xff1f1d1b };
    static inline const juce::Colour surface { 0xff2a2724 };
    static inline const juce::Colour outline { 0xff4a453f };
    static inline const juce::Colour text { 0xfff2e9dc };
    static inline const juce::Colour textDim { 0xff9a918a };
    static inline const juce::Colour accent { 0xffff7a3d };
    static inline const juce::Colour copper { 0xff8a4a2a };
    static inline const juce::Colour green { 0xff7ed07e };
    static inline const juce::Colour amber { 0xffffc857 };
};
} // namespace ostrel

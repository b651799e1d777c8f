#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace clicksequence
{
// Where the pointer goes, in design points: the face at its design size in its window's corner.
inline const std::string drive = "218 249", highPass = "171 341", input = "100 183", stage2 = "335 263",
                         stage3 = "379 261";

// The keyboard as a user meets it in a host's window: each Right after a click on a knob turns
// that knob; a click on a switch gives the keyboard to no control (the first click) or leaves it
// on the knob clicked before (Input); Tab and a click on a knob again still give that knob the
// keyboard. `xdotool` runs one xdotool command and lets the host settle; `rightTurns` presses
// Right and names the parameters that changed, separated by spaces.
inline void expectEachRightTurnsTheKnobLastClicked (const std::function<void (const std::string&)>& xdotool,
                                                    const std::function<std::string()>& rightTurns)
{
    const auto click = [&] (const std::string& where) { xdotool ("mousemove " + where + " click 1"); };

    click (stage3);
    EXPECT_EQ (rightTurns(), "") << "after a click on a switch first";
    click (drive);
    EXPECT_EQ (rightTurns(), "Drive");
    click (highPass);
    EXPECT_EQ (rightTurns(), "High-pass");
    click (input);
    EXPECT_EQ (rightTurns(), "Input Gain");
    click (stage2);
    const auto afterSwitch = rightTurns();
    EXPECT_TRUE (afterSwitch.empty() || afterSwitch == "Input Gain") << afterSwitch;
    xdotool ("key Tab");
    click (drive);
    EXPECT_EQ (rightTurns(), "Drive") << "after Tab";
}
} // namespace clicksequence

// The start message: a one-off text shown over the bottom of the window
// until the first command of a run, with an explanation window behind F1.
#pragma once

#include <string_view>

namespace kalm {

constexpr std::string_view kStartMessageBottomLine =
    "F1:Error explanation  F2-Save  F3-Load  F5-Zoom  F6-Next  F10-Continue";
constexpr std::string_view kExplanationTitle = " Error explanation ";

// Shows the message, reads one command: F1 with an explanation opens the
// explanation window; any other command is pushed back so that the run
// then executes it. Removes the message and restores the bottom line.
void show_start_message(std::string_view message, std::string_view explanation);

}  // namespace kalm

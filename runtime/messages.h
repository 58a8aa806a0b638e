// The program's message file: one short line of text for every run-time
// error number the program raises or shows, built into the program.
#pragma once

#include <string>

namespace kalm {

// The text for an error number; numbers 7000 + n take the text of DOS error n.
std::string error_message_text(int number);

}  // namespace kalm

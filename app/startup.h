// The start-up box, and what the program takes from its environment: the
// command line, its own directory with the help file beside it, and the
// current directory.
#pragma once

#include <string>
#include <utility>

namespace kalm {

// Window 6, the start-up box; it stays under the main window to the end.
constexpr int kStartupWindow = 6;
// Window 1, the main window the editor runs in.
constexpr int kMainWindow = 1;

// Shows the start-up box, waits for one key and makes the main window.
void startup_screen();
// Waits n hundredths of a second on the timer tick, moving typed keys into
// the typeahead buffer meanwhile.
void pause_hundredths(int n);

std::string get_command_line();
// The DOS directory of the program's own file (ending with its last '\' or
// ':') and the file's name; both empty when the path cannot be told.
std::pair<std::string, std::string> program_directory();
std::string help_file_path();
// Drive, ":\" and the current directory: "C:\SRC\LIB", "C:\" at the root.
std::string current_directory();

}  // namespace kalm

// Keeping a text that no save keeps: the rescue of unsaved texts when the
// terminal goes away, and a recovery copy that is put aside. The text goes
// beside its file as NAME.SAV (NAME.SAV.1, .2 ... when that exists), else to
// the user's state directory, else to the temporary directory; never over
// an existing file, and never half written.
#pragma once

#include <string>
#include <string_view>

#include "files/file_form.h"
#include "platform/host_store.h"

namespace kalm {

// Appended to a file's name for a kept text; a text without a name is kept
// as KALM.SAV in the current directory.
constexpr std::string_view kRescueExtension = ".SAV";
constexpr std::string_view kUnnamedRescueName = "KALM.SAV";

// The text as a save writes it: LF as the line end, a soft break as a
// blank.
std::string disk_form(std::string_view text, LineEnds line_ends);

// Keeps the text of the file (a DOS name, "" for a text without one) in the
// first place that takes it, with the file's line ends; where it went, or
// the error of the first place.
KeptFile keep_text_aside(std::string_view file_name, std::string_view text, LineEnds line_ends);

// The state directory, made when missing; "" when there is none or it
// cannot be made.
std::string ready_state_directory();

}  // namespace kalm

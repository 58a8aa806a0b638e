// The program's top level: the start-up box, the choice of the file, the
// start-up backup copy, the one editor run on it, and the program's end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kalm {

constexpr std::string_view kStatusText = "KALMit V1.0 ";
constexpr std::string_view kStartMessage = "(C) 2026 the kalm developers  Program Editor";
constexpr std::string_view kExplanation =
    "\n"
    "For Additional Help, please read the KALM.DOC File\n"
    "\n"
    "kalm - the KALMit program editor - was written by the kalm developers.\n"
    "Thanks to everyone who tried the early versions and said what was wrong.";
constexpr std::string_view kCommandLineBottomLine =
    "F1=Help  F2/F3=Save/Load File  F5=Zoom  F7=Ext.Copy  F8=Ext.Edit  F10/ESC=Abort";
constexpr std::string_view kPickerBottomLine =
    "F1=Help F2/F3=Save/Load File F5=Zoom F7=Ext.copy F8=Ext.edit F10=End ESC=New";
// Appended to a file's name for the copy of its unsaved text that is kept
// when the terminal goes away in the middle of a run.
constexpr std::string_view kRescueExtension = ".SAV";

// Shows the start-up box and runs the program, which ends (ProgramEnd) with
// status 0 inside edit_procedure; the result is never reached.
int run_program();
[[noreturn]] void edit_procedure();

// When the name has at least 4 characters and one of its last 4 is a '.'
// after the last '\', '/' or ':', the number of characters before the
// first such '.'; else the whole length.
std::size_t base_length_last_four(std::string_view name);
// The name with its extension replaced by ".bak".
std::string startup_backup_name(std::string_view name);

// Writes every text that runs left unsaved when the terminal went away to
// its file's name with kRescueExtension appended (or, when that cannot be
// written, in place of the extension), else (and for a text without a
// name) to KALM.SAV or KALM1.SAV..KALM9.SAV; never over the file, and
// never two texts to one place.
void save_rescued_texts();

}  // namespace kalm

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
// What standard error says of a rescued text at the end.
constexpr std::string_view kUnsavedTextOf = "the unsaved text of ";
constexpr std::string_view kUnsavedTextWithoutName = "an unsaved text without a name";
// The question after the start-up box when the file has a newer recovery
// copy, and what is said when the user keeps it aside.
constexpr std::string_view kRecoveryCopyOf = "A recovery copy of ";
constexpr std::string_view kRecoveryCopyUnsaved = "holds changes that were never saved.";
constexpr std::string_view kUseRecoveryCopy = "Edit the recovery copy (y/n): ";
constexpr std::string_view kRecoveryCopyKeptAs = "The recovery copy is kept as";
constexpr std::string_view kRecoveryCopyNotMoved = "The recovery copy could not be moved:";
constexpr int kRecoveryBoxTop = 8;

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

// Keeps every text that runs left unsaved when the terminal went away
// (keep_text_aside: NAME.SAV, NAME.SAV.1 ... beside the file, else in the
// state directory, else the temporary one; never over an existing file)
// and says on standard error where each went, or that it could not be
// kept, which also makes the exit status 1 (EndData).
void save_rescued_texts();

}  // namespace kalm

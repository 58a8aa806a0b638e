// The file actions behind the commands "Load file" .. "Rename" and the file
// menu: loading with the create question, picking from the recently used
// files, saving (asking first when a text would be left unsaved), writing
// under another name or to a printer, changing directory, renaming and
// starting a new text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/text_buffer.h"
#include "files/file_form.h"

namespace kalm {

constexpr std::string_view kLoadFileItem = "    -- load file --  ";
constexpr int kRecentFileSlots = 8;  // slot 0 is kLoadFileItem

constexpr std::string_view kCreateQuestion = "File does not exist, Create (y/n):";
constexpr std::string_view kOverwriteQuestion = "File already exist, Overwrite (y/n):";
constexpr std::string_view kSaveQuestion = "Save current text (y/n): ";

// The recent-files ("Pick") list of the whole program run: the most recent
// first, each name with the cursor position its file had when it was left.
struct RecentFiles {
    std::array<std::string, kRecentFileSlots> slots{std::string(kLoadFileItem)};
    std::array<std::uint16_t, kRecentFileSlots> positions{};
    int count = 1;  // used slots, slot 0 included
};

RecentFiles& recent_files();
// Moves (or adds) the name to the top with this position; the oldest of 7
// names drops off.
void remember_file(std::string_view name, std::uint16_t position);

// A text a load brings in, with the cursor position remembered for it and
// the form of its file (LF for a new one).
struct LoadedText {
    std::string text;
    TextPos position = 0;
    FileForm form;
    // Set by a failed read: the run counts as changed, as after a load.
    bool failed = false;
};

enum class LoadOutcome { cancelled = 0, loaded = 1, not_loaded = 2 };

// Reads the file. A missing one, when creation is allowed, is offered as an
// empty text after the create question (Esc cancels, no does not load);
// any other failure is shown with the name. A loaded name moves to the top
// of the recent files with its remembered position.
LoadOutcome load_file(bool create_allowed, std::string_view name, LoadedText& loaded);

// The text a load would replace: its name (the loaded file's afterwards),
// the mask its dialogs offer, and, when there is one, the text itself with
// its cursor and whether it changed since it was saved. `column` places
// the save question.
struct FileTarget {
    std::string file_name;
    std::string file_mask = "*.*";
    bool has_text = false;
    std::string_view text;
    TextPos position = 0;
    bool changed_since_save = false;
    int column = 0;
    // Set when a read failed on the way: the run's `changed` then is too.
    bool changed = false;
};

// Says in a message box that the text read from the file was cut short (a
// NUL, or bytes after a Ctrl-Z) and how many bytes it lacks; nothing for a
// whole text.
void tell_cut_file(std::string_view name, const FileForm& form);
constexpr std::string_view kCutFileQuestion =
    "Part of the file was not loaded. Save over it anyway (y/n): ";

// The line ends a text of the current run written under the name gets:
// the run's own when the name is its file's, else those of the file it
// replaces, LF for a new file.
LineEnds line_ends_for_writing(std::string_view name);

// Writes the text under the name with the save backup rule and the line
// ends line_ends_for_writing gives; an error is shown with the name and
// gives false. On success the file is remembered with the position. An
// empty name asks for one first.
bool save_text(std::string& mask, std::string& name, std::string_view text, std::uint16_t position);

// When the text is not empty and changed since it was saved, asks whether
// to save it (and saves on yes, clearing changed_since_save); then a named
// text is remembered with its position. False when the user cancelled or
// the save failed.
bool save_if_changed(int column, std::string& mask, std::string& name, std::string_view text,
                     std::uint16_t position, bool& changed_since_save);

// Asks for a name (a pattern goes to the picker) until a file is loaded or
// the user gives up; the target's text is offered for saving first. The
// target's name becomes the loaded file's; on Esc it is kept.
bool load_with_dialog(bool create_allowed, FileTarget& target, LoadedText& loaded);

// The recent-files menu: the file used before the current one preselected
// (or "    -- load file --  " with preselect_first), a name chosen loads it,
// the first item loads through the dialog.
bool pick_file(bool preselect_first, bool create_allowed, FileTarget& target, LoadedText& loaded);

// Asks for a name and writes the text there: to a printer or port without
// touching `name`, else (after the overwrite question when asked for) as a
// save under the new name, which `name` then keeps and `saved_flag` is
// cleared; the file gets the line ends it had, LF when it is new, and
// `line_ends` (when given) receives them. Asks again after every failure;
// false on Esc, with `name` as it was.
bool write_text_as(bool ask_before_overwrite, bool& saved_flag, std::string& mask,
                   std::string& name, std::string_view text, std::uint16_t position,
                   LineEnds* line_ends = nullptr);

// Makes the path the current drive and directory; an error is shown.
bool change_directory(std::string_view path);

// The numbered file actions: 0 Load, 1 Pick, 2 Save, 3 ask-and-save, 4 Write
// to, 5 Change dir, 6 Rename, 7 New. Returns whether the action succeeded.
bool file_action(int n);
// The file menu under the cursor: its choice runs the action, then the
// window and the status line are redrawn.
void file_menu();

}  // namespace kalm

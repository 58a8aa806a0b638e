// Editor runs: the public entries (edit_text and its shorter forms, the
// string editor and the viewer), run_editor that saves and restores the
// whole EditorState around a run so that runs nest, and the run's body with
// its edit, view and mark loops.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_state.h"
#include "keyboard/key_binding.h"

namespace kalm {

// The bottom lines the entries use.
constexpr std::string_view kEditBottomLine =
    "F1-Help  F2-Save  F3-Load  F5-Zoom  F6-Next  F7-Xcopy  F8-Xedit  F10-End";
constexpr std::string_view kViewBottomLine =
    "F5-Zoom   F6-Next   Shift-F10-Resize window   Ctrl-QF-Search   F10-End";

// The application's entry, its 20 arguments in their order, and the form
// of the file the text was read from. Mode 1 is taken as 2, so the
// caller's text is never changed in place. The result text has every soft
// break (CR) turned into a blank; exit_status is 0 for "Exit editor" (or
// Enter with enter_ends), 1 for Esc or a failed run.
void edit_text(std::string_view text, std::string& result_text, std::string_view status_text,
               std::string_view file_name, std::string_view message, std::uint16_t start_position,
               std::string_view help_file_name, EditMode mode, bool auto_indent, bool insert,
               bool text_mode, std::uint16_t& position, std::uint16_t& exit_status,
               bool status_line, bool confirm_abandon, bool discard_paste_buffer, bool enter_ends,
               bool file_commands, std::string_view explanation, std::string_view bottom_line,
               const FileForm& file_form = {});

// Arguments 1-13 of edit_text, then status line, confirm abandon and
// discard paste buffer; Enter ends 0, file commands 1, no explanation,
// kEditBottomLine.
void edit_text_with_flags(std::string_view text, std::string& result_text,
                          std::string_view status_text, std::string_view file_name,
                          std::string_view message, std::uint16_t start_position,
                          std::string_view help_file_name, EditMode mode, bool auto_indent,
                          bool insert, bool text_mode, std::uint16_t& position,
                          std::uint16_t& exit_status, bool status_line, bool confirm_abandon,
                          bool discard_paste_buffer);

// Arguments 1-13 of edit_text; status line 1, confirm abandon 0, the paste
// buffer kept.
void edit_text_basic(std::string_view text, std::string& result_text, std::string_view status_text,
                     std::string_view file_name, std::string_view message,
                     std::uint16_t start_position, std::string_view help_file_name, EditMode mode,
                     bool auto_indent, bool insert, bool text_mode, std::uint16_t& position,
                     std::uint16_t& exit_status);

// Mode 2 without a bottom line, the usual modes, no confirmation.
void edit_text_simple(std::string_view text, std::string& result_text, std::string_view status_text,
                      std::string_view file_name, std::string_view message,
                      std::uint16_t start_position, std::string_view help_file_name,
                      std::uint8_t& exit_status);

// Mode 2 on a string (the paste buffer's editor); CRs in the result become
// blanks.
void edit_string(std::string_view text, std::string& result_text);

// Shows a text read-only (mode 0); results are dropped.
void view_text(std::string_view text);

// The common form of the nested runs: no file name, mask "*.*", status
// text by mode ("External copy" for 4 and 5, "Aux edit" for 3), the bottom
// line shown, the current help file, no confirmation.
void edit_in_mode(EditMode mode, std::string_view text, std::string& result_text,
                  std::string_view bottom_line);

// Every entry ends here. Saves the whole EditorState, sets the run up,
// runs it, hands the text back and restores the EditorState, also when an
// error escapes (which it then passes on). `changed` is written only when
// the run changed the text. A text not read from a file has the form of a
// new one. `final_file`, when given, receives the file the text belongs to
// at the end (a load or a rename inside the run changes it).
struct RunFile {
    std::string file_name;
    FileForm file_form;
};
void run_editor(EditMode mode, std::string_view text, std::string& result_text,
                std::string_view file_name, std::string_view file_mask,
                std::string_view status_text, bool show_bottom_line, std::string_view bottom_line,
                bool status_line, bool enter_ends, bool file_commands, std::uint16_t start_position,
                std::string_view message, std::string_view explanation,
                std::string_view help_file_name, bool confirm_abandon, bool auto_indent,
                bool insert, bool text_mode, bool& changed, bool& changed_since_save,
                std::uint8_t& exit_status, std::uint16_t& position, const FileForm& file_form = {},
                RunFile* final_file = nullptr);

// The mark loop the block commands and the external copy use: runs view
// commands until `terminator` (or "Exit editor", or Enter when Enter ends
// the run) and returns; returns at once when a prompt was cancelled, and
// after Esc with `aborted` set.
void mark_loop(CommandId terminator);

// The question Esc asks when the text changed since it was saved.
constexpr std::string_view kAbandonQuestion = "Are you sure (y/n): ";

// When the terminal goes away in the middle of a run, each run that is
// unwound with unsaved changes leaves its file name and text here, innermost
// first (so every text on the stack of nested runs is kept), and the
// program's end writes them somewhere safe (app/program.h).
struct RescuedText {
    std::string file_name;
    std::string text;  // soft breaks already turned into blanks
    LineEnds line_ends = LineEnds::lf;
    std::string recovery_path{};  // the run's recovery copy, "" for none
};
std::vector<RescuedText>& rescued_texts();

}  // namespace kalm

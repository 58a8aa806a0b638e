// The record of one editor run: the text's bounds, the cursor, the block,
// the display bookkeeping and the modes. There is one current EditorState;
// run_editor copies it whole and puts it back, so runs nest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/text_buffer.h"
#include "files/file_form.h"

namespace kalm {

// How a run treats its text (the `mode` field).
enum class EditMode : std::uint16_t {
    view = 0,                 // the text cannot be changed; a typed character searches
    edit_in_place = 1,        // the caller's text is the buffer
    edit_copy = 2,            // a copy of the caller's text, made at set-up
    aux_edit = 3,             // an auxiliary file; runs as mode 1 once loaded
    external_copy_twice = 4,  // mark with "Copy block from file" twice
    external_copy_marks = 5,  // mark with "Mark blockstart" and "Mark blockend"
};

// The modes that change the text in a block of the run's own, which may
// grow.
constexpr bool mode_edits(EditMode mode) {
    return mode == EditMode::edit_in_place || mode == EditMode::edit_copy;
}

constexpr std::size_t kMessageTextSize = 50;

struct EditorState {
    std::string file_name;
    // How the run's text came from its file: written back with the same
    // line ends.
    FileForm file_form;
    std::string file_mask = "*.*";
    std::string help_file_name;
    std::string status_text;
    EditMode mode = EditMode::edit_in_place;
    bool changed = false;
    bool changed_since_save = false;
    bool confirm_abandon = false;
    bool status_line_enabled = true;
    bool enter_ends_run = false;
    bool file_commands_enabled = true;
    bool insert_mode = true;
    bool auto_indent = true;
    bool text_mode = false;
    bool redisplay_pending = false;
    bool keys_waiting = false;
    bool block_marking = false;
    bool block_hidden = false;
    std::uint8_t status_attribute = 0x70;
    std::uint16_t status_row = 0;
    std::uint16_t status_column = 0;
    std::uint16_t line_number_column = 0;
    std::uint16_t column_number_column = 0;
    std::uint16_t capacity = 1;  // bytes the text block may hold, NUL included
    std::string_view caller_text;
    // Positions into *text. The text starts at offset 0 of its own block,
    // so buffer_start = text_start = 0 and text_end = buffer_end = the
    // length; the four are kept so that every bound has its name.
    TextPos buffer_start = 0;
    TextPos text_start = 0;
    TextPos text_end = 0;
    TextPos buffer_end = 0;
    TextPos block_start = 0;
    TextPos block_end = 0;
    TextPos window_top = 0;
    TextPos cursor = 0;
    TextPos previous_position = 0;
    TextColumn remembered_column = 0;
    TextColumn column = 0;
    TextColumn scroll_column = 0;
    TextColumn scroll_limit = 0;
    std::uint16_t recentre_depth = 1;
    LineNumber top_line_number = 1;
    std::uint16_t cursor_row_offset = 0;
    bool aborted = false;
    std::string message_text;  // at most kMessageTextSize - 1 bytes; "" when none

    // The block of the run the positions refer to. The run owns it; the
    // record only points at it, so copying the record copies no text.
    TextBuffer* text = nullptr;
};

// The current run's record (a fresh one per machine).
EditorState& editor_state();
// The current run's text; the record must have one.
TextBuffer& editor_text();
// The text differs from its file and from what the run was given.
void mark_changed();

// The screen row of the cursor (the window layer's cursor row) and the
// current line number: top_line_number + (cursor row - window top text row).
int cursor_screen_row();
LineNumber current_line_number();

// Checks the record against its text and the window: the text within its
// limits with its NUL, buffer/text bounds equal, the block bounds inside
// the text, window_top at a line start not after the cursor, the cursor
// inside the text, the column and the line numbers as counted from the
// text. Returns "" when all hold, else what is wrong.
std::string check_invariant();

}  // namespace kalm

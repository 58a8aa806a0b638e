/*
 * Copies, cuts and pastes one marked block of the editor's text through the paste buffer. The
 * operations share the block bounds, flags and cursor in the editor state, so an edit must also
 * correct the positions it shifts. A cut copies first, removes the text after that and ends with
 * no block, while a paste keeps the block and adjusts its bounds.
 */
#include "commands/blocks.h"

#include "editor/display.h"
#include "editor/editor_state.h"
#include "editor/motion.h"
#include "editor/paste_buffer.h"
#include "editor/text_mode.h"

namespace kalm {
namespace {

// Removes the block [start, end) with the cursor and the window's top line
// kept on the text they showed.
void remove_block(TextPos start, TextPos end) {
    EditorState& s = editor_state();
    const TextPos length = static_cast<TextPos>(end - start);
    // Positions are corrected while they still refer to the old text. With a block of 10..15, a
    // cursor at 12 or 15 goes to 10, one at 20 goes to 15, and one at 10 stays.
    if (start < s.cursor && s.cursor <= end)
        s.cursor = start;
    else if (s.cursor > end)
        s.cursor = static_cast<TextPos>(s.cursor - length);
    // A top line that started inside the block now starts on the block's
    // line; one after it moves down with its text.
    if (start < s.window_top && s.window_top <= end)
        s.window_top = line_start_of(start);
    else if (s.window_top > end)
        s.window_top = static_cast<TextPos>(s.window_top - length);
    remove_text(start, end);
    trim_text_block();
    s.top_line_number = line_number_of(s.window_top);
    if (s.text_mode) reflow_current_paragraph();
    move_cursor_to(s.cursor);
}

}  // namespace

bool block_has_text() {
    const EditorState& s = editor_state();
    return !s.block_hidden && s.block_start < s.block_end;
}

void drop_block() {
    EditorState& s = editor_state();
    s.block_hidden = true;
    s.block_start = s.block_end = s.buffer_start;
}

bool end_block_marking() {
    EditorState& s = editor_state();
    if (!s.block_marking) return false;
    s.block_marking = false;
    remove_message_line();
    return true;
}

void cancel_block() {
    EditorState& s = editor_state();
    s.block_marking = false;
    s.block_start = s.block_end = s.buffer_start;
    remove_message_line();
    redraw_window_soon();
}

void copy_block(bool redraw) {
    const EditorState& s = editor_state();
    if (block_has_text()) copy_to_paste_buffer(s.block_start, s.block_end);
    // A block whose marking had already ended stays, so it can be copied again.
    if (end_block_marking()) drop_block();
    if (redraw) redraw_window_soon();
}

void cut_block(bool copy, bool redraw, WithoutCopy without_copy) {
    EditorState& s = editor_state();
    if (s.block_hidden) return;
    mark_changed();
    // An abort, or bounds that hold nothing, skips the removal, but the block is still dropped
    // below.
    if (!s.aborted && s.block_start < s.block_end) {
        bool go_on = true;
        if (copy) {
            go_on = copy_to_paste_buffer(s.block_start, s.block_end);
            if (without_copy == WithoutCopy::keep && paste_buffer().length() == 0) go_on = false;
        }
        if (go_on) remove_block(s.block_start, s.block_end);
    }
    s.top_line_number = line_number_of(s.window_top);
    end_block_marking();
    drop_block();
    if (redraw) redraw_window_soon();
}

void paste_block() {
    EditorState& s = editor_state();
    if (s.block_marking) return;
    mark_changed();
    const TextPos grown = paste_at_cursor();
    // With a block of 10..15 and 3 bytes pasted, a cursor at 4 gives 13..18, one at 10 gives
    // 10..18, and one at 15 changes nothing.
    if (s.cursor < s.block_start && s.block_start != s.block_end) {
        s.block_start = static_cast<TextPos>(s.block_start + grown);
        s.block_end = static_cast<TextPos>(s.block_end + grown);
    } else if (s.block_start <= s.cursor && s.cursor < s.block_end) {
        s.block_end = static_cast<TextPos>(s.block_end + grown);
    }
    if (s.text_mode) reflow_current_paragraph();
    redraw_window_soon();
}

}  // namespace kalm

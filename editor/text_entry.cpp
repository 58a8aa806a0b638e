#include "editor/text_entry.h"

#include "editor/display.h"
#include "editor/editor_state.h"
#include "editor/motion.h"
#include "editor/paste_buffer.h"
#include "editor/text_mode.h"
#include "keyboard/command_ids.h"
#include "runtime/case_mapping.h"
#include "runtime/char_class.h"
#include "screen/screen.h"

namespace kalm {
namespace {

EditorState& state() {
    return editor_state();
}
std::uint8_t byte_at(TextPos p) {
    return editor_text().at(p);
}

// The end of the word (or of the run of separators) at p: word characters
// forward, else everything up to a word character or a line break.
TextPos word_range_end(TextPos p) {
    const EditorState& s = state();
    if (p < s.text_end && is_word_char(byte_at(p))) {
        while (p < s.text_end && is_word_char(byte_at(p))) ++p;
    } else {
        while (p < s.text_end && !is_word_char(byte_at(p)) && !is_line_break(byte_at(p))) ++p;
    }
    return p;
}

// Removes [from, to) with the cursor at `from`, keeping the block on its
// text.
void remove_range(TextPos from, TextPos to) {
    EditorState& s = state();
    remove_text(from, to);
    s.cursor = from;
    trim_text_block();
    adjust_block_after_edit(to);
}

// After a deletion that filled the paste buffer: in text mode the
// paragraph is wrapped again (and the window redrawn when that moved
// anything); otherwise the rows from the cursor, or only the rest of its
// line.
void redraw_after_deletion(bool rows_below_changed) {
    if (state().text_mode && reflow_current_paragraph())
        redraw_window_soon();
    else if (rows_below_changed)
        redraw_from_cursor();
    else
        redraw_rest_of_line();
}

// Draws the byte just stored at the cursor and steps over it.
void draw_and_step(std::uint8_t ch) {
    EditorState& s = state();
    goto_cursor_output();
    draw_char(ch);
    ++s.cursor;
}

void overwrite_char(std::uint8_t ch) {
    EditorState& s = state();
    editor_text().set(s.cursor, ch);
    redraw_rest_of_line();
    s.column = column_after(s.column, ch);
    ++s.cursor;
    place_cursor();
}

// Overwrite mode's line break: the cursor goes to the start of the next
// line, nothing is inserted.
void overwrite_line_break() {
    run_motion_command(kLineDown);
    to_line_start();
    redraw_from_cursor();
}

void insert_plain_char(std::uint8_t ch) {
    EditorState& s = state();
    const TextPos p = s.cursor;
    insert_text_at_cursor(std::string_view(reinterpret_cast<const char*>(&ch), 1));
    // The block moves first, so that the character is drawn as it belongs.
    s.cursor = static_cast<TextPos>(p + 1);
    adjust_block_after_edit(p);
    s.cursor = p;
    draw_and_step(ch);
    const bool at_line_end = s.cursor == s.text_end || is_line_break(byte_at(s.cursor));
    if (!at_line_end || s.column == s.scroll_limit) redraw_rest_of_line();
    place_cursor();
}

void insert_line_break(std::uint8_t ch) {
    EditorState& s = state();
    ScreenState& sc = screen_state();
    const TextPos p = s.cursor;
    const bool on_last_row = sc.cursor_row >= sc.bottom;
    insert_text_at_cursor(std::string_view(reinterpret_cast<const char*>(&ch), 1));
    if (on_last_row) {
        // Drawing the break scrolls the window up a row.
        s.window_top = lines_forward(s.window_top, 1);
        s.top_line_number = static_cast<LineNumber>(s.top_line_number + 1);
    }
    draw_and_step(ch);
    if (!on_last_row) {
        if (s.keys_waiting) {
            s.redisplay_pending = true;
        } else {
            const int row = sc.cursor_row;
            insert_line();
            goto_cell(row, sc.left);
        }
    }
    if (s.auto_indent) copy_indent();
    adjust_block_after_edit(p);
    redraw_line();
}

}  // namespace

bool insert_char(std::uint8_t ch) {
    EditorState& s = state();
    grow_text_block();
    if (!ensure_text_room(1)) {
        trim_text_block();
        return false;
    }
    mark_changed();
    const bool line_break = is_line_break(ch);
    if (!s.insert_mode && s.cursor < s.text_end &&
        !(is_line_break(byte_at(s.cursor)) && !line_break)) {
        if (line_break) {
            overwrite_line_break();
            trim_text_block();
            return true;
        }
        overwrite_char(ch);
    } else if (line_break) {
        insert_line_break(ch);
    } else {
        insert_plain_char(ch);
    }
    trim_text_block();
    rewrap_if_too_long();
    return true;
}

void insert_pasted_text(std::string_view text) {
    EditorState& s = state();
    if (text.empty()) return;
    grow_text_block();
    // One insertion, checked for room as a whole (message 1501).
    if (insert_text_at_cursor(text) == kInsertRefused) {
        trim_text_block();
        return;
    }
    mark_changed();
    const TextPos p = s.cursor;
    const auto end = static_cast<TextPos>(p + text.size());
    s.cursor = end;
    adjust_block_after_edit(p);
    s.cursor = p;
    trim_text_block();
    if (s.text_mode) {
        // From the paragraph the paste went into to the one it ends in.
        TextBuffer& t = editor_text();
        TextPos q = line_start_of(p);
        while (q > s.text_start && t.at(q - 1) != kLineFeed)
            q = line_start_of(static_cast<TextPos>(q - 1));
        while (q <= end && q < s.text_end) q = reflow_paragraph(q);
        s.window_top = line_start_of(s.window_top);
        s.top_line_number = line_number_of(s.window_top);
    }
    move_cursor_to(end);
    redraw_window_soon();
}

void insert_new_line() {
    EditorState& s = state();
    if (!insert_char(kLineFeed)) return;
    to_line_start();
    if (s.cursor > s.text_start) step_left();
    place_cursor();
}

void copy_indent() {
    EditorState& s = state();
    if (s.cursor == s.text_start) return;
    const TextPos start = line_start_of(static_cast<TextPos>(s.cursor - 1));
    TextPos end = start;
    while (end < s.cursor - 1 && is_blank(byte_at(end))) ++end;
    if (end == start) return;
    const int n = insert_text_at_cursor(start, end);
    for (int i = 0; i < n; ++i) draw_and_step(byte_at(s.cursor));
}

void delete_before_cursor() {
    EditorState& s = state();
    if (s.cursor == s.text_start) return;
    const bool joins_lines = s.column == 0;
    mark_changed();
    step_left();
    const std::uint8_t removed = byte_at(s.cursor);
    remove_range(s.cursor, static_cast<TextPos>(s.cursor + 1));
    if (s.text_mode) {
        if (is_line_break(removed))
            rewrap_if_too_long();
        else
            pull_back_rule();
    }
    if (joins_lines)
        redraw_from_cursor();
    else
        redraw_rest_of_line();
}

void delete_character() {
    EditorState& s = state();
    if (s.cursor == s.text_end) return;
    cursor_right();
    delete_before_cursor();
}

void delete_to_line_end(bool whole_line) {
    EditorState& s = state();
    if (whole_line) to_line_start();
    const TextPos from = s.cursor;
    TextPos to = line_end_of(from);
    if (whole_line && to < s.text_end) ++to;
    if (!copy_to_paste_buffer(from, to)) return;
    remove_range(from, to);
    mark_changed();
    redraw_after_deletion(true);
}

void delete_to_line_start() {
    EditorState& s = state();
    const TextPos from = line_start_of(s.cursor);
    const TextPos to = s.cursor;
    if (!copy_to_paste_buffer(from, to)) return;
    remove_range(from, to);
    s.column = 0;
    redraw_after_deletion(true);
    mark_changed();
}

void delete_word() {
    EditorState& s = state();
    // Nothing to take at the text end, and a hard line break stays.
    if (s.cursor == s.text_end || byte_at(s.cursor) == kLineFeed) return;
    const TextPos from = s.cursor;
    TextPos to = word_range_end(from);
    if (to == from) ++to;  // a soft break goes this way
    if (!copy_to_paste_buffer(from, to)) return;
    const bool block_inside = s.block_start >= from && s.block_end <= to;
    // A soft break taken this way joins two display lines.
    const bool joins_lines = is_line_break(byte_at(static_cast<TextPos>(to - 1)));
    remove_range(from, to);
    if (block_inside) {
        s.block_start = s.text_start;
        s.block_end = s.text_start;
    }
    mark_changed();
    redraw_after_deletion(joins_lines);
}

void change_word_case(CommandId c) {
    EditorState& s = state();
    TextBuffer& t = editor_text();
    const TextPos end = word_range_end(s.cursor);
    mark_changed();
    const CursorContext context = save_cursor_context();
    goto_cursor_output();
    for (; s.cursor < end; ++s.cursor) {
        const std::uint8_t b = t.at(s.cursor);
        std::uint8_t mapped = b;
        if (c == kLowerCaseWord)
            mapped = to_lower_case(b);
        else if (c == kUpperCaseWord)
            mapped = to_upper_case(b);
        else
            mapped = char_class(b) == CharClass::lower ? to_upper_case(b) : to_lower_case(b);
        t.set(s.cursor, mapped);
        draw_char(mapped);
    }
    restore_cursor_context(context);
    place_cursor();
}

}  // namespace kalm

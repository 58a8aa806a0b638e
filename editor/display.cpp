#include "editor/display.h"

#include <algorithm>

#include "editor/editor_state.h"
#include "editor/motion.h"
#include "editor/text_mode.h"
#include "screen/screen.h"
#include "screen/window_change.h"
#include "screen/windows.h"

namespace kalm {
namespace {

// The screen column at which text column `column` is drawn: the left edge
// for columns scrolled off to the left, one past the right edge (where the
// window layer drops what is written) for columns beyond it.
int output_column(TextColumn column) {
    const EditorState& s = editor_state();
    const ScreenState& sc = screen_state();
    if (column < s.scroll_column) return sc.left;
    return sc.left + std::min<int>(column - s.scroll_column, screen_state().width());
}

// Draws from the cursor to its line's end; the cursor stops on the break
// (or at the text end). Once the drawing has left the window on the right,
// the rest of the line is skipped.
void draw_to_line_end() {
    EditorState& s = editor_state();
    const TextBuffer& t = editor_text();
    while (s.cursor < s.text_end && !is_line_break(t.at(s.cursor))) {
        if (s.column > s.scroll_limit) {
            s.cursor = line_end_of(s.cursor);
            return;
        }
        draw_char(t.at(s.cursor));
        ++s.cursor;
    }
}

// Draws line after line from the cursor to the window's last row, then
// blanks what is left of the window.
void draw_rows() {
    EditorState& s = editor_state();
    ScreenState& sc = screen_state();
    for (;;) {
        draw_to_line_end();
        if (sc.cursor_row >= sc.bottom || s.cursor >= s.text_end) break;
        draw_char(editor_text().at(s.cursor));
        ++s.cursor;
    }
    clear_to_end_of_line();
    if (sc.cursor_row < sc.bottom) clear_rows(sc.cursor_row + 1, sc.bottom);
}

// One step of the window layer's change: zoom toggles at once; a resize
// step reports whether the user is still resizing.
bool window_change_step(bool zoom, bool first_step) {
    if (zoom) {
        zoom_window(false);
        return false;
    }
    return resize_window_interactive(false, first_step, true, 2, 1);
}

}  // namespace

CursorContext save_cursor_context() {
    const EditorState& s = editor_state();
    return CursorContext{screen_state().cursor_row, s.column, s.cursor};
}

void restore_cursor_context(const CursorContext& context) {
    EditorState& s = editor_state();
    s.column = context.column;
    s.cursor = context.position;
    goto_cell(context.row, output_column(s.column));
}

void goto_cursor_output() {
    goto_cell(screen_state().cursor_row, output_column(editor_state().column));
}

void draw_char(std::uint8_t ch) {
    EditorState& s = editor_state();
    if (ch == kTab) {
        const int blanks = 8 - s.column % 8;
        for (int i = 0; i < blanks; ++i) draw_char(' ');
        return;
    }
    if (is_line_break(ch)) {
        s.column = 0;
        new_line();
        return;
    }
    const TextColumn c = s.column;
    if (c >= s.scroll_column && c <= s.scroll_limit) {
        const bool in_block =
            !s.block_hidden && s.cursor >= s.block_start && s.cursor < s.block_end;
        if (in_block) toggle_intensity();
        put_char(ch);
        if (in_block) toggle_intensity();
    }
    s.column = static_cast<TextColumn>(c + 1);
}

void redraw_line() {
    EditorState& s = editor_state();
    const CursorContext context = save_cursor_context();
    s.cursor = line_start_of(s.cursor);
    s.column = 0;
    goto_cell(context.row, screen_state().left);
    draw_to_line_end();
    clear_to_end_of_line();
    restore_cursor_context(context);
    place_cursor();
}

void redraw_rest_of_line() {
    const CursorContext context = save_cursor_context();
    goto_cursor_output();
    draw_to_line_end();
    clear_to_end_of_line();
    restore_cursor_context(context);
    place_cursor();
}

void redraw_from_cursor() {
    const CursorContext context = save_cursor_context();
    goto_cursor_output();
    draw_rows();
    restore_cursor_context(context);
    place_cursor();
}

void redraw_window() {
    EditorState& s = editor_state();
    const CursorContext context = save_cursor_context();
    s.cursor = s.window_top;
    s.column = 0;
    goto_cell(screen_state().top, screen_state().left);
    s.redisplay_pending = false;
    draw_rows();
    restore_cursor_context(context);
    place_cursor();
}

void redraw_window_soon() {
    EditorState& s = editor_state();
    if (s.keys_waiting)
        s.redisplay_pending = true;
    else
        redraw_window();
}

void refresh_all() {
    redraw_window();
    status_line_numbers();
    status_line_modes();
}

void place_cursor() {
    const EditorState& s = editor_state();
    const ScreenState& sc = screen_state();
    int column = sc.left + (s.column - s.scroll_column);
    if (s.column < s.scroll_column) column = sc.left;
    if (s.column >= s.scroll_limit) column = sc.right;
    goto_cell(sc.cursor_row, column);
    show_cursor();
}

bool keep_column_visible() {
    EditorState& s = editor_state();
    const int column = s.column;
    int shift = 0;
    if (column >= s.scroll_limit)
        shift = column + 1 - s.scroll_limit;
    else if (s.scroll_column > 0 && column < screen_state().width() - 8)
        shift = -s.scroll_column;
    else if (column < s.scroll_column)
        shift = column - s.scroll_column;
    else
        return false;
    s.scroll_column = static_cast<TextColumn>(s.scroll_column + shift);
    s.scroll_limit = static_cast<TextColumn>(s.scroll_limit + shift);
    redraw_window_soon();
    return true;
}

void make_room_at_bottom(int n) {
    EditorState& s = editor_state();
    ScreenState& sc = screen_state();
    // However many rows are asked for, the cursor stays in the window.
    const int k = std::min(sc.cursor_row - (sc.bottom - n), sc.cursor_row - sc.top);
    if (k < 1) return;
    scroll_up(k);
    unsigned moved = 0;
    s.window_top = lines_forward(s.window_top, static_cast<unsigned>(k), &moved);
    s.top_line_number = static_cast<LineNumber>(s.top_line_number + moved);
    goto_cell(sc.cursor_row - k, sc.cursor_column);
}

void resize_or_zoom(bool zoom) {
    EditorState& s = editor_state();
    ScreenState& sc = screen_state();
    if (adapter_info().video_class > 3 || current_window_number() == kScreenWindow) return;

    const std::string saved_message = s.message_text;
    const TextPos saved_cursor = s.cursor;
    const TextColumn saved_column = s.column;
    if (!s.message_text.empty()) remove_message_line();
    s.cursor = s.window_top;
    s.column = 0;

    bool first_step = true;
    for (;;) {
        release_status_row();
        const bool still_resizing = window_change_step(zoom, first_step);
        first_step = false;
        s.scroll_limit = static_cast<TextColumn>(screen_state().width() + s.scroll_column);
        status_line_setup();
        goto_cell(sc.top, output_column(saved_column));
        status_line_numbers();
        if (!still_resizing) break;
        s.keys_waiting = false;
        redraw_window();
    }

    if (!saved_message.empty()) show_message_line(saved_message, 2);
    if (s.text_mode) reflow_all();

    // The cursor stays inside the window: at most at the end of the line
    // shown on its last row.
    TextPos last_line = lines_forward(s.window_top, static_cast<unsigned>(sc.bottom - sc.top));
    const TextPos last_visible = line_end_of(last_line);
    const TextPos target = std::min(saved_cursor, last_visible);
    s.cursor = s.window_top;
    s.column = 0;
    goto_cell(sc.top, sc.left);
    move_cursor_to(target);
    redraw_window();
    status_line_numbers();
    s.cursor_row_offset = static_cast<std::uint16_t>(sc.cursor_row - sc.top);
}

}  // namespace kalm

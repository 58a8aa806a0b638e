// The editor's view of its text in the current window: drawing characters,
// the redraw operations of different reach, sideways scrolling, the status
// line, the one-line message line and following a resize or zoom. All
// output goes through the window layer.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/text_buffer.h"

namespace kalm {

// What the redraw operations save before walking the text and put back.
struct CursorContext {
    std::int16_t row = 0;
    TextColumn column = 0;
    TextPos position = 0;
};
CursorContext save_cursor_context();
void restore_cursor_context(const CursorContext& context);

// Draws ch (the byte at the cursor position) at the current column with
// the block highlight and advances the column; TAB draws blanks to the next
// stop, a line break starts the next row.
void draw_char(std::uint8_t ch);
void redraw_line();
void redraw_from_cursor();
void redraw_window();
// redraw_window, then both parts of the status line.
void refresh_all();
void place_cursor();
// The horizontal scrolling rule; true when the view scrolled (and was redrawn).
bool keep_column_visible();

// The status line on the window's first row (only when it is enabled).
void status_line_setup();
void status_line_numbers();
void status_line_modes();
// Gives the status row back to the window (at a run's end, before a resize).
void release_status_row();

// The message line on the window's last row; open_flag 0 reuses the row of
// the previous message, 1 and 2 open window 205 over the rest.
void show_message_line(std::string_view text, int open_flag);
void remove_message_line();
// Scrolls so that the cursor is at least n rows above the window's last row.
void make_room_at_bottom(int n);

// "Resize window" (zoom = false) and "Zoom window" (zoom = true).
void resize_or_zoom(bool zoom);

}  // namespace kalm

namespace kalm {

// Redraws from the cursor to the end of its line (all that typing changes).
void redraw_rest_of_line();
// redraw_window now, or, while keys wait, before the next key is read.
void redraw_window_soon();
// Moves the output position to where the cursor's column is drawn.
void goto_cursor_output();

}  // namespace kalm

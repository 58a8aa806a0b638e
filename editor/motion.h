// Cursor movement: the motion commands, and the positioning operations that
// bring a text position onto the screen. The cursor is a text position; the
// motion code keeps its column, its screen row (the window layer's cursor
// row) and the window's top line number in step with it.
#pragma once

#include <cstdint>

#include "editor/text_buffer.h"
#include "keyboard/key_binding.h"

namespace kalm {

constexpr const char* kGotoLinePrompt = "Go to line: ";
constexpr const char* kGotoPositionPrompt = "Position: ";

// One character forward or back. Passing a line break moves the cursor row;
// on the window's last (first) row the window scrolls one row instead and
// the line that came into view is drawn.
void step_right();
void step_left();
void to_line_start();
void to_line_end();

// "Right" and "Left": nothing at the text end (start).
void cursor_right();
void cursor_left();

// Puts the cursor on p, re-centring the window when p is not shown.
void move_cursor_to(TextPos p);
// Shows p recentre_depth rows below the window's top text row; the window
// is redrawn before the next key.
void recentre_on(TextPos p);
// While a block is being marked, moves the bound that stood at old_position
// to the cursor (the block spans from the anchor to the cursor).
void drag_block(TextPos old_position);

// The start of the line n lines above (below) p's line, stopping at the
// first (last) line; `moved` receives how many lines that was.
TextPos lines_back(TextPos p, unsigned n, unsigned* moved = nullptr);
TextPos lines_forward(TextPos p, unsigned n, unsigned* moved = nullptr);

// The commands "Line up" (261) .. "Goto position" (279), each with its
// block dragging and redraw.
void run_motion_command(CommandId c);

void word_left();
void word_right();
void goto_line();
void goto_position();

// Redraws the window now when a redraw is due and no key waits.
void redraw_if_pending();

}  // namespace kalm

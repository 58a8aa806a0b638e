/*
 * Carries out the motion commands on the current EditorState and the screen's cursor row.
 * run_motion_command picks a mover, then stretches the marked block after the cursor, draws what
 * is pending and places the cursor. Small moves go through step_right and step_left, which keep
 * cursor, column, row and window in step byte by byte; jumps set these fields themselves, using
 * lines_back and lines_forward to learn how many lines were really moved. Whatever the route,
 * top_line_number plus the cursor's row offset must give the cursor's line, so window_top,
 * top_line_number and the row have to change together.
 */
#include "editor/motion.h"

#include <algorithm>
#include <optional>

#include "dialogs/prompts.h"
#include "editor/display.h"
#include "editor/editor_state.h"
#include "keyboard/command_ids.h"
#include "platform/bios_keys.h"
#include "runtime/char_class.h"
#include "screen/screen.h"

namespace kalm {
namespace {

constexpr std::uint16_t kHighestNumber = 65520;

EditorState& state() {
    return editor_state();
}
ScreenState& screen() {
    return screen_state();
}
std::uint8_t byte_at(TextPos p) {
    return editor_text().at(p);
}
int cursor_row() {
    return screen().cursor_row;
}
void set_cursor_row(int row) {
    goto_cell(row, screen().cursor_column);
}
int window_rows_below_top() {
    return screen().bottom - screen().top;
}

// The window shows one line more at its top: a blank row opens there for
// the caller to draw (or, while keys wait, the whole window is redrawn
// later instead).
void scroll_window_back_one_line() {
    EditorState& s = state();
    ScreenState& sc = screen();
    if (s.keys_waiting) {
        s.redisplay_pending = true;
    } else {
        const int row = sc.cursor_row;
        const int column = sc.cursor_column;
        // The blank row has to open at the window's top, so the cursor goes there for insert_line
        // and then back to its cell.
        goto_cell(sc.top, sc.left);
        insert_line();
        goto_cell(row, column);
    }
    // A line must exist above window_top: at the text start lines_back would stay put while the
    // line number still went down.
    s.window_top = lines_back(s.window_top, 1);
    s.top_line_number = static_cast<LineNumber>(s.top_line_number - 1);
}

// The window shows one line more at its bottom: the text scrolls up a row
// and the caller draws the new last row.
void scroll_window_forward_one_line() {
    EditorState& s = state();
    scroll_up(1);
    s.window_top = lines_forward(s.window_top, 1);
    s.top_line_number = static_cast<LineNumber>(s.top_line_number + 1);
}

// Full redraws wait while keys are typed ahead; in the loops without
// type-ahead deferral (view, marking) they happen at once.
void redraw_after_jump() {
    redraw_window_soon();
}

// Redraws what a dragged block changed: the cursor's line when the move
// stayed on it, else the window.
void show_dragged_block(TextPos old_position) {
    const EditorState& s = state();
    if (!s.block_marking || old_position == s.cursor) return;
    const TextPos low = std::min(old_position, s.cursor);
    const TextPos high = std::max(old_position, s.cursor);
    // When the line end after the lower position is not before the higher one, no break lies
    // between them and both are on the cursor's line.
    if (line_end_of(low) >= high)
        redraw_line();
    else
        redraw_after_jump();
}

// Asks a number on the window's last row with the status line's colours.
std::optional<std::uint16_t> ask_motion_number(const char* prompt, std::uint16_t minimum) {
    const ScreenState& sc = screen();
    // The answer is returned only after the old attribute is back, so a cancelled prompt restores
    // the colours too.
    const std::uint8_t attribute = get_attribute();
    set_attribute(state().status_attribute);
    const auto answer =
        ask_number(sc.bottom, sc.left, prompt, minimum, kHighestNumber, bios::kEnter);
    set_attribute(attribute);
    return answer;
}

// The prompt covered the window's last row. When that row holds the cursor,
// its line is drawn whole: redrawing from the cursor would leave the
// prompt's first characters in front of it.
void redraw_after_cancelled_prompt() {
    if (cursor_row() >= screen().bottom)
        redraw_line();
    else
        redraw_from_cursor();
}

// Aims at remembered_column, which the motions only read, so passing a short line changes column
// but not the aim. On the first line the cursor just goes to the line's start.
void line_up() {
    EditorState& s = state();
    to_line_start();
    if (s.cursor == s.text_start) return;
    if (cursor_row() == screen().top)
        scroll_window_back_one_line();
    else
        set_cursor_row(cursor_row() - 1);
    // Onto the previous line, at the last position not beyond the column
    // aimed at.
    const TextPos end = static_cast<TextPos>(s.cursor - 1);
    TextPos p = line_start_of(end);
    TextColumn column = 0;
    while (p < end) {
        // A tab is never entered halfway: aiming at column 5 with a tab that spans columns 0 to 7,
        // next is 8, so the cursor stays in front of the tab at column 0.
        const TextColumn next = column_after(column, byte_at(p));
        if (next > s.remembered_column) break;
        column = next;
        ++p;
    }
    s.cursor = p;
    s.column = column;
    redraw_line();
}

// Leaves the line through its end, so on the last line the cursor stops at text_end. Unlike
// line_up it rounds forward: aiming at column 5 with a tab over columns 0 to 7, it lands behind
// the tab at column 8.
void line_down() {
    EditorState& s = state();
    to_line_end();
    if (s.cursor == s.text_end) return;
    if (cursor_row() == screen().bottom)
        scroll_window_forward_one_line();
    else
        set_cursor_row(cursor_row() + 1);
    ++s.cursor;
    s.column = 0;
    // The first position not before the column aimed at.
    while (s.cursor < s.text_end && !is_line_break(byte_at(s.cursor)) &&
           s.column < s.remembered_column) {
        s.column = column_after(s.column, byte_at(s.cursor));
        ++s.cursor;
    }
    redraw_line();
}

// The step left comes first so that a repeated command climbs: from column 0 it crosses the break,
// and the cursor ends at the start of the previous line.
void start_of_line() {
    cursor_left();
    to_line_start();
}

// Likewise, a cursor already at its line's end steps over the break and goes on to the end of the
// next line.
void end_of_line() {
    cursor_right();
    to_line_end();
}

void start_of_page() {
    EditorState& s = state();
    s.cursor = s.window_top;
    s.column = 0;
    set_cursor_row(screen().top);
}

void end_of_page() {
    EditorState& s = state();
    to_line_end();
    // A break is crossed only while the row is above the bottom one, so step_right does not scroll
    // here.
    while (cursor_row() < screen().bottom && s.cursor < s.text_end) {
        step_right();
        to_line_end();
    }
}

void scroll_text_down() {
    EditorState& s = state();
    const int row = cursor_row();
    const LineNumber line = current_line_number();
    line_up();
    // From the top row line_up has already scrolled the window, and on the first line or with the
    // window at the text start there is nothing to scroll.
    if (current_line_number() == line || row == screen().top || s.window_top == s.text_start)
        return;
    s.window_top = lines_back(s.window_top, 1);
    set_cursor_row(cursor_row() + 1);
    s.top_line_number = static_cast<LineNumber>(s.top_line_number - 1);
    redraw_after_jump();
}

void scroll_text_up() {
    EditorState& s = state();
    const int row = cursor_row();
    const LineNumber line = current_line_number();
    line_down();
    // From the bottom row line_down has scrolled already; an unchanged line number means the
    // cursor was on the last line.
    if (current_line_number() == line || row == screen().bottom) return;
    unsigned moved = 0;
    const TextPos top = lines_forward(s.window_top, 1, &moved);
    if (moved == 0) return;
    s.window_top = top;
    set_cursor_row(cursor_row() - 1);
    s.top_line_number = static_cast<LineNumber>(s.top_line_number + 1);
    redraw_after_jump();
}

// From the bottom row the cursor only goes to the window's top. From any other row it goes back by
// the window's height less one line, and its new line becomes the top one.
void page_up() {
    EditorState& s = state();
    if (s.cursor == s.text_start) return;
    if (cursor_row() == screen().bottom) {
        start_of_page();
        return;
    }
    const unsigned r = static_cast<unsigned>(cursor_row() - screen().top);
    unsigned moved = 0;
    s.cursor = lines_back(s.cursor, static_cast<unsigned>(window_rows_below_top()), &moved);
    s.column = 0;
    set_cursor_row(screen().top);
    // The cursor is at least r lines down from the text start, since the
    // window's top line lies r lines above it.
    s.window_top = s.cursor;
    s.top_line_number = static_cast<LineNumber>(s.top_line_number - (moved - r));
    redraw_after_jump();
}

// From the top row the cursor only goes down within the window; from a lower row the window
// follows. On the last line nothing is left to move, and the cursor goes to the line's start.
void page_down() {
    EditorState& s = state();
    if (s.cursor == s.text_end) return;
    const unsigned n = static_cast<unsigned>(window_rows_below_top());
    const unsigned r = static_cast<unsigned>(cursor_row() - screen().top);
    unsigned moved = 0;
    s.cursor = lines_forward(s.cursor, n, &moved);
    s.column = 0;
    // Near the text end the window does not move back: the cursor goes to
    // the last line where it is shown.
    const int forward = static_cast<int>(r) - static_cast<int>(n - moved);
    // forward equals r + moved - n, the lines by which the new row would pass the bottom. With n
    // 20, r 15 and 8 lines left it is 3: the window moves 3 lines and the cursor's offset of 23
    // becomes 20, the bottom row. At zero or less the new row fits as it is.
    if (r == 0 || forward <= 0) {
        set_cursor_row(cursor_row() + static_cast<int>(moved));
        // The window still shows the same lines, so no redraw is needed.
        if (r == 0) return;
    } else {
        unsigned top_moved = 0;
        s.window_top = lines_forward(s.window_top, static_cast<unsigned>(forward), &top_moved);
        s.top_line_number = static_cast<LineNumber>(s.top_line_number + top_moved);
        set_cursor_row(screen().bottom);
    }
    redraw_after_jump();
}

void start_of_text() {
    EditorState& s = state();
    s.window_top = s.text_start;
    s.cursor = s.text_start;
    s.column = 0;
    s.top_line_number = 1;
    set_cursor_row(screen().top);
    redraw_after_jump();
}

void end_of_text() {
    EditorState& s = state();
    unsigned moved = 0;
    // A text with fewer lines than the window gives a smaller moved, and the cursor's row is set
    // from moved, not from the window's height.
    s.window_top = lines_back(s.text_end, static_cast<unsigned>(window_rows_below_top()), &moved);
    s.top_line_number = line_number_of(s.window_top);
    s.cursor = s.text_end;
    s.column = column_of(s.text_end);
    set_cursor_row(screen().top + static_cast<int>(moved));
    redraw_after_jump();
}

void previous_position() {
    // A saved position that now lies beyond text_end is ignored there, and the cursor stays where
    // it is.
    move_cursor_to(state().previous_position);
    redraw_after_jump();
}

}  // namespace

// Returns a line start, also for n = 0, and stops at the text start. At a line start, p - 1 is the
// break that ends the line before. In "ab", a break and "cd", going back 3 lines from position 4
// leads to 3 and then 0, with moved = 1.
TextPos lines_back(TextPos p, unsigned n, unsigned* moved) {
    p = line_start_of(p);
    unsigned count = 0;
    while (count < n && p > 0) {
        p = line_start_of(static_cast<TextPos>(p - 1));
        ++count;
    }
    if (moved != nullptr) *moved = count;
    return p;
}

TextPos lines_forward(TextPos p, unsigned n, unsigned* moved) {
    const TextPos end = editor_state().text_end;
    // A line start even when no line follows.
    p = line_start_of(p);
    unsigned count = 0;
    while (count < n) {
        const TextPos e = line_end_of(p);
        // The last line has no break to cross. A break that ends the text is crossed, though, and
        // leads to the empty line that starts at text_end.
        if (e >= end) break;
        p = static_cast<TextPos>(e + 1);
        ++count;
    }
    if (moved != nullptr) *moved = count;
    return p;
}

// The cursor must be before text_end. It passes the break before the window scrolls, so that
// redraw_line draws the line that has just come into view.
void step_right() {
    EditorState& s = state();
    const std::uint8_t b = byte_at(s.cursor);
    ++s.cursor;
    s.column = column_after(s.column, b);
    if (!is_line_break(b)) return;
    if (cursor_row() < screen().bottom) {
        set_cursor_row(cursor_row() + 1);
    } else {
        scroll_window_forward_one_line();
        redraw_line();
    }
}

// The cursor must be after text_start, as the position is lowered without a test.
void step_left() {
    EditorState& s = state();
    --s.cursor;
    const std::uint8_t b = byte_at(s.cursor);
    // Behind a tab or a break the earlier column cannot be had by subtracting one: a tab may span
    // several columns, and after a break the column is 0. It is counted anew from the line's
    // start.
    if (is_line_break(b) || b == kTab)
        s.column = column_of(s.cursor);
    else
        --s.column;
    if (!is_line_break(b)) return;
    if (cursor_row() > screen().top) {
        set_cursor_row(cursor_row() - 1);
    } else {
        scroll_window_back_one_line();
        redraw_line();
    }
}

void to_line_start() {
    EditorState& s = state();
    s.cursor = line_start_of(s.cursor);
    s.column = 0;
}

// Adds to the present column instead of counting from the line's start, so column must be right on
// entry.
void to_line_end() {
    EditorState& s = state();
    while (s.cursor < s.text_end && !is_line_break(byte_at(s.cursor))) {
        s.column = column_after(s.column, byte_at(s.cursor));
        ++s.cursor;
    }
}

void cursor_right() {
    EditorState& s = state();
    if (s.cursor == s.text_end) return;
    step_right();
}

void cursor_left() {
    EditorState& s = state();
    if (s.cursor == s.text_start) return;
    step_left();
}

// Walks from window_top to p, counting rows and columns, so a target already in view leaves the
// window as it is. A target above the window, or one not reached by the last row, goes to
// recentre_on, which leaves the redraw pending. A p beyond text_end is ignored.
void move_cursor_to(TextPos p) {
    EditorState& s = state();
    const ScreenState& sc = screen();
    if (p > s.text_end) return;
    if (p < s.window_top) {
        recentre_on(p);
        place_cursor();
        return;
    }
    s.cursor = s.window_top;
    s.column = 0;
    int row = sc.top;
    while (s.cursor < p) {
        const std::uint8_t b = byte_at(s.cursor);
        if (is_line_break(b)) {
            // p lies below the window. Stopping short of it makes the comparison after the loop
            // recentre.
            if (row >= sc.bottom) break;
            ++row;
        }
        s.column = column_after(s.column, b);
        ++s.cursor;
    }
    set_cursor_row(row);
    if (s.cursor != p) recentre_on(p);
    place_cursor();
}

// Puts p's line recentre_depth rows below the window's top, or less near the text start. Nothing
// is drawn here; the pending flag leaves that to the caller.
void recentre_on(TextPos p) {
    EditorState& s = state();
    // A window too short for the depth shows p on its last row.
    const unsigned depth = std::min<unsigned>(s.recentre_depth, window_rows_below_top());
    unsigned moved = 0;
    s.window_top = lines_back(p, depth, &moved);
    s.cursor = p;
    s.column = column_of(p);
    set_cursor_row(screen().top + static_cast<int>(moved));
    s.redisplay_pending = true;
    s.top_line_number = static_cast<LineNumber>(line_number_of(p) - moved);
}

// Moves the block bound that the cursor was on before the motion. When that bound is dragged
// across the other one, they swap roles so that the start stays before the end: in a block from 10
// to 20, dragging the end to 5 gives 5 to 10, and dragging the start to 25 gives 20 to 25.
void drag_block(TextPos old_position) {
    EditorState& s = state();
    if (!s.block_marking) return;
    const TextPos c = s.cursor;
    if (c <= s.block_start) {
        if (old_position == s.block_end) s.block_end = s.block_start;
        s.block_start = c;
    } else if (c > s.block_end) {
        if (old_position == s.block_start) s.block_start = s.block_end;
        s.block_end = c;
    } else if (old_position == s.block_start) {
        s.block_start = c;
    } else {
        // Inside the block the end moves unless the cursor came from the start, also when it came
        // from neither bound.
        s.block_end = c;
    }
    show_dragged_block(old_position);
}

// On a break only the break is crossed. Otherwise the rest of the word and what separates it from
// the next are passed, but the cursor halts at the line's end, so a line change takes a command of
// its own.
void word_right() {
    EditorState& s = state();
    if (s.cursor < s.text_end && is_line_break(byte_at(s.cursor))) {
        step_right();
        return;
    }
    while (s.cursor < s.text_end && is_word_char(byte_at(s.cursor))) step_right();
    while (s.cursor < s.text_end && !is_word_char(byte_at(s.cursor)) &&
           !is_line_break(byte_at(s.cursor)))
        step_right();
}

void word_left() {
    EditorState& s = state();
    if (s.cursor == s.text_start) return;
    if (s.cursor < s.text_end && is_line_break(byte_at(s.cursor))) {
        step_left();
        // The line just left was empty, so the cursor rests at the end of the line before it.
        if (is_line_break(byte_at(s.cursor))) return;
    } else if (s.column == 0) {
        // From the start of a line the cursor goes only to the end of the previous one, without
        // looking for a word there.
        step_left();
        return;
    } else {
        while (s.cursor > s.text_start && is_word_char(byte_at(s.cursor))) step_left();
    }
    while (s.cursor > s.text_start && !is_word_char(byte_at(s.cursor)) &&
           !is_line_break(byte_at(s.cursor)))
        step_left();
    while (s.cursor > s.text_start && is_word_char(byte_at(s.cursor))) step_left();
    // The loops stop on the byte in front of the word, so one step right reaches its first
    // character. That byte may be the previous line's break, in which case the step returns to the
    // line's start. At the text start there is no such byte.
    if (s.cursor > s.text_start) step_right();
}

void goto_line() {
    EditorState& s = state();
    const auto answer = ask_motion_number(kGotoLinePrompt, 1);
    if (!answer) {
        redraw_after_cancelled_prompt();
        return;
    }
    const LineNumber target = *answer;
    const LineNumber line = current_line_number();
    TextPos p = line_start_of(s.cursor);
    // Counts from the cursor's line rather than from the text start. The two branches keep the
    // count from going negative, and a number beyond the last line ends on the last line, where
    // lines_forward stops.
    if (target < line)
        p = lines_back(p, line - target);
    else
        p = lines_forward(p, target - line);
    recentre_on(p);
    redraw_window();
}

void goto_position() {
    EditorState& s = state();
    const auto answer = ask_motion_number(kGotoPositionPrompt, 0);
    if (!answer) {
        redraw_after_cancelled_prompt();
        return;
    }
    // Numbers beyond the text lead to its end; in a text of 100 bytes, 500 becomes 100.
    const TextPos target = std::min<TextPos>(*answer, s.text_end);
    recentre_on(static_cast<TextPos>(s.text_start + target));
    redraw_window();
}

// While keys wait the flag stays set, so several moves can share one later redraw.
void redraw_if_pending() {
    const EditorState& s = state();
    if (s.redisplay_pending && !s.keys_waiting) redraw_window();
}

void run_motion_command(CommandId c) {
    EditorState& s = state();
    // The old position is taken before the motion because drag_block needs it to tell which bound
    // the cursor was on.
    const TextPos old = s.cursor;
    switch (c) {
        case kLineUp:
            line_up();
            break;
        case kLineDown:
            line_down();
            break;
        case kLeft:
            cursor_left();
            break;
        case kRight:
            cursor_right();
            break;
        case kWordLeft:
            word_left();
            break;
        case kWordRight:
            word_right();
            break;
        case kStartOfLine:
            start_of_line();
            break;
        case kEndOfLine:
            end_of_line();
            break;
        case kStartOfPage:
            start_of_page();
            break;
        case kEndOfPage:
            end_of_page();
            break;
        // The command is named for the way the view goes, the function for the way the text moves
        // on the screen, hence the crossed names here and in the next case.
        case kScrollUp:
            scroll_text_down();
            break;
        case kScrollDown:
            scroll_text_up();
            break;
        case kPageUp:
            page_up();
            break;
        case kPageDown:
            page_down();
            break;
        case kStartOfText:
            start_of_text();
            break;
        case kEndOfText:
            end_of_text();
            break;
        case kPreviousPosition:
            previous_position();
            break;
        case kGotoLine:
            goto_line();
            break;
        case kGotoPosition:
            goto_position();
            break;
        default:
            return;
    }
    // The block is adjusted before the pending redraw so that the window is drawn with the new
    // bounds, and the cursor is placed last, after all drawing.
    drag_block(old);
    redraw_if_pending();
    place_cursor();
}

}  // namespace kalm

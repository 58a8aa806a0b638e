/*
 * Lays a message over the bottom rows of the current window until a command arrives. Room is made
 * first, then a popup is opened over the same area and the text written into it, so removing the
 * popup brings back the window without the message. The bottom line is swapped for the duration
 * and put back on both the normal and the error path.
 */
#include "editor/start_message.h"

#include <string>

#include "dialogs/prompts.h"
#include "editor/display.h"
#include "keyboard/command_ids.h"
#include "keyboard/keyboard.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

void show_explanation(std::string_view explanation) {
    const ScreenState& sc = screen_state();
    const int rows = sc.screen_rows;
    const int columns = sc.screen_columns;
    open_window(rows / 2 - 8, rows / 2 + 6, columns / 2 - 37, columns / 2 + 36, 0x07, true,
                temporary_window_number(), 0x07, kExplanationTitle);
    clear_window();
    const int text_rows = screen_state().bottom - screen_state().top + 1;
    int row = 0;
    // Shows at most text_rows - 1 lines and drops the rest; the piece after the last newline is
    // shown too, then npos ends the loop.
    for (std::size_t start = 0; row < text_rows - 1; ++row) {
        const std::size_t end = explanation.find('\n', start);
        set_window_cursor(row, 0);
        put_string(explanation.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // "Press the SPACE bar" goes on the box's last row.
    set_window_cursor(text_rows - 2, 0);
    wait_for_space();
    remove_window();
}

}  // namespace

void show_start_message(std::string_view message, std::string_view explanation) {
    const auto previous_bottom = swap_bottom_line(kStartMessageBottomLine);
    auto restore_bottom_line = [&] {
        if (previous_bottom.second)
            set_bottom_line(previous_bottom.first);
        else
            remove_bottom_line();
    };
    const ScreenState& sc = screen_state();
    const int per_row = sc.right - sc.left;  // window width - 1
    // Rounds up: with 79 per row, 79 characters need (79 + 78) / 79 = 1 row and 80 need 2.
    const int n = per_row > 0 ? static_cast<int>((message.size() + per_row - 1) / per_row) : 1;
    bool opened = false;
    int cursor_row = sc.cursor_row;
    int cursor_column = sc.cursor_column;
    try {
        make_room_at_bottom(n);
        // Read again because making room can move the cursor; the values taken earlier would then
        // point at the wrong row.
        cursor_row = sc.cursor_row;
        cursor_column = sc.cursor_column;
        open_window(sc.top, sc.bottom, sc.left, sc.right, 0, false, kPopupWindow,
                    static_cast<std::uint8_t>(get_attribute() ^ kIntensityBit));
        opened = true;
        for (int i = 0; i < n; ++i) {
            goto_cell(sc.bottom - n + 1 + i, sc.left);
            put_string(message.substr(std::size_t(i) * per_row, per_row));
        }
        goto_cell(cursor_row, cursor_column);
        // Keys typed before the message appeared would otherwise dismiss it unread.
        flush_typeahead();
        // The key that takes the message away is then the run's own; a
        // paste too.
        const KeyCode c = read_editor_command_or_paste();
        if (c == kPopupHelpMenu && !explanation.empty())
            show_explanation(explanation);
        else
            push_command_keys(c, TableOrder::editor_first);
    } catch (...) {
        // An error goes to the run's trap with the window as it was.
        if (opened && current_window_number() == kPopupWindow) remove_window();
        restore_bottom_line();
        throw;
    }
    remove_window();
    restore_bottom_line();
    goto_cell(cursor_row, cursor_column);
    place_cursor();
}

}  // namespace kalm

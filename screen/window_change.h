// Interactive resize, move and zoom of the current window. The screen as it
// would look without the window is composed once when a change begins and
// pasted back wherever the window no longer lies, so the background is right
// at every step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/heap.h"
#include "screen/windows.h"

namespace kalm {

// What a key does to the window while it is being changed. The keyboard
// lives above the screen, so the keys arrive already translated.
enum class WindowChangeKey : std::uint8_t {
    move_up,
    move_down,
    move_left,
    move_right,
    move_to_first_column,
    move_to_last_column,
    move_to_first_row,
    move_to_last_row,
    move_to_top_left,
    move_to_bottom_left,
    move_to_top_right,
    move_to_bottom_right,
    grow_down,
    shrink_up,
    grow_right,
    shrink_left,
    grow_right_8,
    shrink_left_8,
    top_to_first_row,
    bottom_to_last_row,
    left_to_first_column,
    right_to_last_column,
    zoom,
    end,
};

// The keyboard as the window change needs it; the program installs it
// before the first change.
struct WindowChangeKeyboard {
    bool (*key_waiting)() = nullptr;
    WindowChangeKey (*read_key)() = nullptr;  // cursor hidden
    bool (*set_break_checking)(bool on) = nullptr;
    void (*set_hot_key_enabled)(bool on) = nullptr;
};
void install_window_change_keyboard(const WindowChangeKeyboard& keyboard);

// The working state between begin_window_change and end_window_change.
struct WindowChange {
    WindowChange();
    bool active = false;
    Rectangle outer;  // absolute, the frame included
    std::uint8_t frame_attribute = 0;
    int cursor_row_offset = 0;
    int cursor_column_offset = 0;
    std::optional<std::string> captured_text;
    std::vector<Cell> background;  // the whole screen without the window
    HeapCharge charge;
    bool break_checking_before = false;
    // How often the window was drawn since the change began.
    int redraws = 0;
};
WindowChange& window_change();

void begin_window_change(bool keep_text);
// The outer rectangle moves there; the background comes back wherever the
// window no longer lies. The window itself is drawn by redraw_changed_window.
void move_window_to(int top, int bottom, int left, int right);
void redraw_changed_window();
void toggle_zoom();
void end_window_change();

// The key loop: false when the change is over (at once for the screen
// window and in a graphics mode); in single-step mode true after each
// redraw, and right after beginning when begin is set too.
bool resize_window_interactive(bool keep_text, bool begin, bool single_step, int minimum_height,
                               int minimum_width);
// Toggles zoom at once.
void zoom_window(bool keep_text);

}  // namespace kalm

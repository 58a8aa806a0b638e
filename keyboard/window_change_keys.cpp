/*
 * Turns key codes into window moves and resizes through one constant table, and gives the screen's
 * window change its keyboard functions. A key read as a command is looked up in that table, and a
 * code without an entry ends the change. Nothing here holds state; typed-ahead keys and flags stay
 * in the keyboard's own.
 */
#include "keyboard/window_change_keys.h"

#include <array>

#include "keyboard/command_ids.h"
#include "keyboard/keyboard.h"

namespace kalm {
namespace {

using K = WindowChangeKey;

// The digits are the keypad's shifted cursor keys on a PC.
constexpr std::array kBindings = {
    WindowChangeBinding{'8', K::move_up},
    WindowChangeBinding{'2', K::move_down},
    WindowChangeBinding{'4', K::move_left},
    WindowChangeBinding{'6', K::move_right},
    WindowChangeBinding{'7', K::move_to_first_column},
    WindowChangeBinding{'1', K::move_to_last_column},
    WindowChangeBinding{'9', K::move_to_first_row},
    WindowChangeBinding{'3', K::move_to_last_row},
    WindowChangeBinding{kStartOfPage, K::move_to_top_left},
    WindowChangeBinding{kEndOfPage, K::move_to_bottom_left},
    WindowChangeBinding{kStartOfText, K::move_to_top_right},
    WindowChangeBinding{kEndOfText, K::move_to_bottom_right},
    WindowChangeBinding{kLineDown, K::grow_down},
    WindowChangeBinding{kLineUp, K::shrink_up},
    WindowChangeBinding{kRight, K::grow_right},
    WindowChangeBinding{kLeft, K::shrink_left},
    WindowChangeBinding{kWordRight, K::grow_right_8},
    WindowChangeBinding{kWordLeft, K::shrink_left_8},
    WindowChangeBinding{kPageUp, K::top_to_first_row},
    WindowChangeBinding{kPageDown, K::bottom_to_last_row},
    WindowChangeBinding{kStartOfLine, K::left_to_first_column},
    WindowChangeBinding{kEndOfLine, K::right_to_last_column},
    WindowChangeBinding{kZoomWindow, K::zoom},
};

}  // namespace

std::span<const WindowChangeBinding> window_change_bindings() {
    // The span stays valid because the table has static storage.
    return kBindings;
}

WindowChangeKey window_change_key_of(KeyCode code) {
    // A digit comes from the command reader as its own character code, so '8' (56) matches the
    // first entry and gives move_up.
    for (const WindowChangeBinding& b : kBindings)
        if (b.code == code) return b.effect;
    return K::end;
}

WindowChangeKey read_window_change_key() {
    // A sequence bound in both key tables gives the editor's command, as that table is searched
    // first.
    return window_change_key_of(read_command_hidden());
}

void install_window_change_keys() {
    install_window_change_keyboard(WindowChangeKeyboard{
        .key_waiting = key_pressed,
        .read_key = read_window_change_key,
        .set_break_checking = set_break_checking,
        .set_hot_key_enabled = set_hot_key_enabled,
    });
}

}  // namespace kalm

// The keys of an interactive window change: which key code does what to the
// window, and the keyboard the screen's window change reads them from.
#pragma once

#include <span>

#include "keyboard/key_binding.h"
#include "screen/window_change.h"

namespace kalm {

struct WindowChangeBinding {
    KeyCode code;
    WindowChangeKey effect;
};

// Every key code that changes the window; any other ends the change.
std::span<const WindowChangeBinding> window_change_bindings();
WindowChangeKey window_change_key_of(KeyCode code);
// Reads a key with the cursor hidden and tells what it does to the window.
WindowChangeKey read_window_change_key();

// Hands this keyboard to the screen's window change; the program does it
// when it starts.
void install_window_change_keys();

}  // namespace kalm

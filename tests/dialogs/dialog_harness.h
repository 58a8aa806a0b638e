// Runs a dialog the way the editor does: on the program thread, over the
// application's framed main window (rows 0..23, text rows 1..22, columns
// 1..78, white on blue), with the keys a test types.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/test_driver.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {

constexpr std::uint8_t kMainAttribute = 0x1F;

// Starts body inside the main window. With hold, the program then waits for
// one more key, so that the screen after the dialog can be looked at.
inline void start_dialog(TestDriver& driver, std::function<void()> body, bool hold = true) {
    driver.start([body, hold] {
        init_video();
        init_windows();
        make_window(1, kMainAttribute, kMainAttribute, "", 0, 0, 24, 80);
        body();
        if (hold) platform().wait_key();
        return 0;
    });
}

// A row of the main window's text area: columns 1..78 of screen row r.
inline std::string inner_row(const TestDriver& driver, int r) {
    return driver.text(r, 1, 78);
}

inline std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

}  // namespace kalm

// A fresh machine whose screen operations the test calls directly, reading
// the video memory as the display would show it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/test_driver.h"
#include "runtime/errors.h"
#include "screen/screen.h"

namespace kalm {

class ScreenTest : public ::testing::Test {
  protected:
    TestDriver driver;

    VideoMemory& video() { return driver.platform().video(); }
    std::string text(int row, int column, int count) {
        std::string s;
        for (int c = column; c < column + count; ++c) s += static_cast<char>(video().at(row, c).ch);
        return s;
    }
    std::string row(int r) { return text(r, 0, kScreenColumns); }
    std::uint8_t attr(int row, int column) { return video().at(row, column).attr; }

    // Every cell shows a letter of its row and column, so that any moved or
    // blanked cell is visible.
    void fill_pattern(std::uint8_t attribute = 0x07) {
        for (int r = 0; r < kScreenRows; ++r)
            for (int c = 0; c < kScreenColumns; ++c)
                video().at(r, c) = Cell{static_cast<std::uint8_t>(pattern(r, c)), attribute};
    }
    static char pattern(int r, int c) { return static_cast<char>('A' + (r + c) % 26); }

    // Makes the text area the given absolute rectangle.
    void area(int top, int bottom, int left, int right) { set_text_area(top, bottom, left, right); }

    std::array<Cell, kScreenRows * kScreenColumns> snapshot() { return video().cells; }
};

}  // namespace kalm

// The character screen: the one ScreenState, the current window's text
// area, and the primitives that write characters, blank and scroll
// rectangles and place or hide the cursor. Nothing else writes to the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kalm {

// Rows and columns are absolute screen coordinates counted from 0.
struct ScreenState {
    std::int16_t screen_rows = 25;
    std::int16_t screen_columns = 80;
    // The current window's text area, inclusive.
    std::int16_t top = 0;
    std::int16_t bottom = 24;
    std::int16_t left = 0;
    std::int16_t right = 79;
    int width() const { return right - left + 1; }
    // The output position; cursor_column may be right + 1.
    std::int16_t cursor_row = 0;
    std::int16_t cursor_column = 0;
    std::uint8_t attribute = 0x07;
};

enum class CursorHiding { off_screen, empty_shape };

struct AdapterInfo {
    bool monochrome = false;
    bool ega = false;
    bool vga = false;
    bool mcga = false;
    bool video_seven = false;
    std::uint8_t flags = 0;  // 1 mono, 2 colour, 4 video ROM, 8 VGA, 0x10 Video Seven, 0x20 MCGA
    CursorHiding hiding = CursorHiding::off_screen;
    std::uint16_t normal_cursor_shape = 0x0607;
    int video_class = 3;
};

ScreenState& screen_state();
AdapterInfo& adapter_info();

void init_video();
void detect_screen_size();
void set_screen_size(int rows, int columns);
void reset_screen();
// Makes the rectangle (absolute, inclusive) the text area.
void set_text_area(int top, int bottom, int left, int right);

void goto_cell(int row, int column);          // absolute
void set_window_cursor(int row, int column);  // relative to the text area
void home_cursor();
void clamp_cursor();
void show_cursor();
void hide_cursor();

void put_char(std::uint8_t b);
void put_char_n(std::uint8_t b, unsigned count);
// Strings end at their end or at a NUL, whichever comes first.
void put_string(std::string_view s);
void put_string_attr(std::string_view s, std::uint8_t attribute);
void put_text(std::string_view s);
void put_string_chars(std::string_view s);
void new_line();
void clear_to_end_of_line();
void clear_to_end_of_window();
void clear_rows(int first_row, int last_row);  // absolute
void clear_window();
void scroll_up(int n);
void scroll_down(int n);
void insert_line();

// The attribute bit that makes the foreground bright.
constexpr std::uint8_t kIntensityBit = 0x08;

void set_attribute(std::uint8_t attribute);
std::uint8_t get_attribute();
std::uint8_t reverse_attribute(std::uint8_t attribute);
std::uint8_t reverse_attribute();  // of the current attribute
void toggle_intensity();
void colour_field(int row, int column, int count, std::uint8_t attribute);  // relative

Cell read_cell();
std::uint8_t read_char();
std::string capture_window_text();
std::size_t capture_window_text_size();

void copy_cells_to_screen(const Cell* cells, int count);
void copy_cells_from_screen(Cell* cells, int count);
void fill_cells(Cell cell, int count);

}  // namespace kalm

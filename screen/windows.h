// Numbered, framed, overlapping text windows on a stack, each keeping a
// private image of its cells so that it can be covered, raised and removed
// without its owner redrawing anything.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "runtime/heap.h"

namespace kalm {

// top-left, top-right, bottom-left, bottom-right, horizontal, vertical
using FrameChars = std::array<std::uint8_t, 6>;
constexpr FrameChars kSingleFrame = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameChars kDoubleFrame = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

constexpr int kMaxWindows = 49;
constexpr int kPopupWindow = 205;
constexpr int kFileNameDialogWindow = 243;
constexpr int kPickerWindow = 244;
constexpr int kScreenWindow = 248;
constexpr int kBottomLineWindow = 249;
constexpr std::uint8_t kTitleCentred = 255;

struct Rectangle {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};

struct TextWindow {
    int image_top = 0;
    int text_top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    int saved_cursor_row = 0;
    int saved_cursor_column = 0;
    std::uint8_t zoom_frame_attribute = 0;
    Rectangle saved_rectangle;
    int number = 0;
    int previous_window = 0;
    std::uint8_t frame_attribute = 0;
    std::uint8_t text_attribute = 0x07;
    bool image_saved = false;
    std::string title;
    std::uint8_t title_position = kTitleCentred;
    FrameChars frame_chars = kSingleFrame;
    std::vector<Cell> image;  // outer rectangle from image_top, row by row
    bool has_image = false;
    // The heap memory the image and the title copy take.
    HeapCharge image_charge;
    HeapCharge title_charge;
    // Tells records apart when numbers repeat (never shown, never reused).
    int serial = 0;

    // The outer rectangle as the image covers it (from image_top).
    Rectangle outer() const;
    bool has_frame() const { return frame_attribute != 0; }
};

struct WindowStack {
    WindowStack();
    std::vector<TextWindow> windows;  // bottom to top; entry 0 is the screen
    int current = 0;
    int temporary_counter = 235;
    std::uint8_t background_attribute = 0x07;
    int next_serial = 1;
};

// The stack of this run; made from the screen (init_windows) on first use.
WindowStack& window_stack();
TextWindow& current_window();
// Whether any window besides the screen exists.
bool window_stack_exists();
// After the screen size changed: reloads the current window into the
// ScreenState and recomposes the whole screen from the images.
void reload_after_screen_change();

void init_windows();
// Short form: clears, centres the title, single-line frame.
void make_window(int number, std::uint8_t text_attribute, std::uint8_t frame_attribute,
                 std::string_view title, int row, int column, int height, int width);
// Long form.
void make_window(int number, std::uint8_t text_attribute, std::uint8_t frame_attribute,
                 std::string_view title, int row, int column, int height, int width, bool clear,
                 std::uint8_t title_position, const FrameChars& frame_chars);
// Internal form; the text area is not cleared. Error 1201 for a rectangle
// that does not lie on the screen (or is too small for its frame).
void open_window(int outer_top, int outer_bottom, int outer_left, int outer_right,
                 std::uint8_t frame_attribute, bool keep_image, int number,
                 std::uint8_t text_attribute, std::string_view title = "",
                 std::uint8_t title_position = kTitleCentred,
                 const FrameChars& frame_chars = kSingleFrame);
// Removes the current window, whatever its number.
void remove_window();
// The public form: error 1209 unless the current window is numbered 1..127.
void remove_public_window();
void drop_window(int number, bool repaint);
void goto_window(int number, bool restore_image = true, bool raise = true);
bool window_exists(int number);
int current_window_number();
int temporary_window_number();
int free_window_slots();
std::uint8_t window_text_attribute(int number);
std::uint8_t window_frame_attribute(int number);
void set_text_top(int row);
void restore_window_attribute();
void set_window_frame(std::uint8_t frame_attribute,
                      std::optional<std::string_view> new_title = std::nullopt);
// Draws the frame in the window's frame attribute, with its own frame
// characters unless others are given.
void draw_window_frame(const TextWindow& window, const Rectangle& outer,
                       std::optional<FrameChars> frame_chars = std::nullopt);
// Copies the window's outer rectangle (from image_top) from the screen into
// its image / from its image onto the screen.
void save_window_image(TextWindow& window);
void restore_window_image(const TextWindow& window);
// A fresh image buffer for the window's outer rectangle, charged to the
// heap (error_number when it does not fit); release_window_image frees it.
void allocate_window_image(TextWindow& window, int error_number = 1002);
void release_window_image(TextWindow& window);
// Recomposes the rectangle from the images; into `destination` (a whole
// screen of cells) instead of the screen when given.
void redraw_region(const Rectangle& outer, Cell* destination = nullptr);

void set_bottom_line(std::string_view text);
// Shows the text; returns the text shown before and whether the window existed.
std::pair<std::string, bool> swap_bottom_line(std::string_view text);
void remove_bottom_line();

}  // namespace kalm

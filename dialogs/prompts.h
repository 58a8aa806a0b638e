// Every question and message the editor puts to the user: yes/no questions
// on a screen line or in a small box, message boxes that wait for a key, the
// numbered error box, and the prompt for a number within a range. Boxes are
// opened and removed within each call; positions are absolute screen cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "keyboard/key_binding.h"

namespace kalm {

enum class YesNoAnswer : std::uint8_t { cancelled = 0, yes = 1, no = 2 };

struct PromptState {
    // The letter that answers yes; no is always 'n'.
    std::uint8_t yes_letter = 'y';
    // Used by every box of the dialogs and by the pop-up menus; a frame
    // attribute of 0 draws boxes without a frame.
    std::uint8_t dialog_text_attribute = 0x07;
    std::uint8_t dialog_frame_attribute = 0x07;
};

PromptState& prompt_state();

// Message and question boxes are opened under this number, one at a time.
constexpr int kBoxWindowNumber = 205;

constexpr std::string_view kPressSpaceText = "Press the SPACE bar";

// Asks on the given screen line in the current attribute with its intensity
// toggled; the question stays on the screen. Keys typed ahead are discarded;
// a key that is not y, n or Esc beeps and asks again.
YesNoAnswer ask_yes_no_at(int row, int column, std::string_view question);
// The question in a one-row box just under the cursor line.
YesNoAnswer ask_yes_no(std::string_view question);
// line1 and line2 above the question in a box over rows top..bottom (moved
// up to fit on the screen), centred on the current window.
YesNoAnswer question_box(std::string_view line1, std::string_view line2, std::string_view question,
                         int top_row, int bottom_row);
// The three texts one after the other in a box under the cursor line, then
// "Press the SPACE bar"; waits for one key.
void message_box(std::string_view text1, std::string_view text2, std::string_view text3);
// Ends the current row, writes "Press the SPACE bar" on the next one and
// waits for one key.
void wait_for_space();
// The error's text, ": " and the name in a message box; nothing for code 0.
void show_error(int code, std::string_view name);
// Reads a number of digits only within minimum..maximum, asking again with
// a beep while the entry is wrong; nullopt when Esc cancelled it. The field
// holds as many characters as the maximum has digits; end_key and
// "Terminate input" end the entry.
std::optional<std::uint16_t> ask_number(int row, int column, std::string_view prompt,
                                        std::uint16_t minimum, std::uint16_t maximum,
                                        KeyCode end_key);
// Opens a pop-up window over the rectangle in the dialog attributes. Without
// a frame the rectangle loses a row at top and bottom and two columns at the
// right, so that the text area has the size it would have inside a frame.
void open_box(int top_row, int bottom_row, int left_column, int right_column,
              std::string_view title, int window_number);

struct BoxColumns {
    int left = 0;
    int right = 0;
};
// The columns of a box of this width centred on the current window, moved
// sideways to stay on the screen.
BoxColumns place_box(int width);

}  // namespace kalm

#include "dialogs/prompts.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "dialogs/line_input.h"
#include "keyboard/command_ids.h"
#include "keyboard/keyboard.h"
#include "platform/bios_keys.h"
#include "runtime/case_mapping.h"
#include "runtime/machine.h"
#include "runtime/messages.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

using bios::kEsc;
constexpr std::uint8_t kNoLetter = 'n';

// A box is as wide as its longest text plus a margin, but never wider than
// the screen: longer texts wrap inside it (or are cut at its edge on the
// question's own row).
int box_width(std::initializer_list<std::string_view> texts) {
    std::size_t longest = 0;
    for (std::string_view t : texts) longest = std::max(longest, t.size());
    const int screen_columns = screen_state().screen_columns;
    return static_cast<int>(std::min<std::size_t>(longest + 4, screen_columns - 1));
}

// Moves rows top..bottom up so that the bottom is on the screen.
void fit_rows(int& top_row, int& bottom_row) {
    const int rows = screen_state().screen_rows;
    if (bottom_row >= rows) {
        top_row -= bottom_row - rows + 1;
        bottom_row = rows - 1;
    }
    top_row = std::max(top_row, 0);
}

// Opens the cleared box for a question or message.
void open_message_box(int top_row, int bottom_row, int width) {
    fit_rows(top_row, bottom_row);
    const BoxColumns columns = place_box(width);
    open_box(top_row, bottom_row, columns.left, columns.right, "", kBoxWindowNumber);
    clear_window();
}

// Writes text from the output position, continuing on the next row where it
// reaches the window's right edge.
void put_wrapped(std::string_view text) {
    for (char c : text) {
        if (c == '\0') break;
        if (screen_state().cursor_column > screen_state().right) new_line();
        put_char(static_cast<std::uint8_t>(c));
    }
}

// Writes a question, cut so that the cursor after it still stands on its
// row: a cursor past the right edge would wrap and wipe the row (or scroll
// the window) when it is shown.
void put_question(std::string_view question) {
    for (char c : question) {
        if (c == '\0') break;
        const ScreenState& s = screen_state();
        if (c != '\n' && c != '\r' && s.cursor_column >= s.right) break;
        put_char(static_cast<std::uint8_t>(c));
    }
}

int decimal_digits(unsigned value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

std::optional<unsigned> parse_digits(std::string_view s) {
    if (s.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

}  // namespace

PromptState& prompt_state() {
    return run_state<PromptState>();
}

YesNoAnswer ask_yes_no_at(int row, int column, std::string_view question) {
    for (;;) {
        const std::uint8_t attribute = get_attribute();
        const int cursor_row = screen_state().cursor_row;
        const int cursor_column = screen_state().cursor_column;
        const bool break_checking = set_break_checking(false);

        toggle_intensity();
        goto_cell(row, column);
        put_question(question);
        clear_to_end_of_line();
        // Nothing typed or pushed back before the question may answer it.
        flush_typeahead();
        const KeyCode key = read_global_command();

        goto_cell(cursor_row, cursor_column);
        set_attribute(attribute);
        set_break_checking(break_checking);

        if (key == kEsc) return YesNoAnswer::cancelled;
        if (key < kFirstEditorCommand) {
            const std::uint8_t letter = to_lower_case(static_cast<std::uint8_t>(key));
            if (letter == prompt_state().yes_letter) return YesNoAnswer::yes;
            if (letter == kNoLetter) return YesNoAnswer::no;
        }
        error_beep();
    }
}

YesNoAnswer question_box(std::string_view line1, std::string_view line2, std::string_view question,
                         int top_row, int bottom_row) {
    open_message_box(top_row, bottom_row, box_width({line1, line2, question}));
    put_wrapped(line1);
    put_wrapped(line2);
    const ScreenState& s = screen_state();
    const YesNoAnswer answer = ask_yes_no_at(s.bottom, s.left, question);
    remove_window();
    return answer;
}

YesNoAnswer ask_yes_no(std::string_view question) {
    const int row = screen_state().cursor_row;
    return question_box("", "", question, row + 1, row + 3);
}

void message_box(std::string_view text1, std::string_view text2, std::string_view text3) {
    const int row = screen_state().cursor_row;
    // Wide enough for the prompt under the texts, however short they are.
    const int width =
        std::max(box_width({text1, text2, text3}), static_cast<int>(kPressSpaceText.size()) + 1);
    open_message_box(row + 1, row + 7, width);
    put_wrapped(text1);
    put_wrapped(text2);
    put_wrapped(text3);
    const ScreenState& s = screen_state();
    goto_cell(std::max<int>(s.top, s.bottom - 1), s.left);
    wait_for_space();
    flush_typeahead();
    remove_window();
}

void wait_for_space() {
    new_line();
    const int row = screen_state().cursor_row;
    const int column = screen_state().cursor_column;
    hide_cursor();
    flush_typeahead();
    put_string_attr(kPressSpaceText, get_attribute() ^ kIntensityBit);
    goto_cell(row, column);
    read_command_hidden();
}

void show_error(int code, std::string_view name) {
    if (code == 0) return;
    // One text, so that the box is sized for the whole line and the name
    // does not wrap away from its message.
    std::string line = error_message_text(code);
    line += ": ";
    line += name;
    message_box(line, "", "");
}

std::optional<std::uint16_t> ask_number(int row, int column, std::string_view prompt,
                                        std::uint16_t minimum, std::uint16_t maximum,
                                        KeyCode end_key) {
    const int size = decimal_digits(maximum) + 1;
    // Kept across attempts, so that F8 recalls the entry just refused.
    std::array<char, 8> entry{};
    for (;;) {
        const int cursor_row = screen_state().cursor_row;
        const int cursor_column = screen_state().cursor_column;
        const bool break_checking = set_break_checking(true);

        goto_cell(row, column);
        put_string(prompt);
        const std::uint8_t attribute = get_attribute();
        set_attribute(current_window().text_attribute);
        clear_to_end_of_line();
        set_attribute(attribute);
        const int field_row = screen_state().cursor_row;
        const int field_column = screen_state().cursor_column;

        bool entered = false;
        do {
            goto_cell(field_row, field_column);
            entered = edit_line(entry.data(), size, nullptr, end_key, kTerminateInput);
        } while (entered && entry[0] == '\0');

        set_break_checking(break_checking);
        goto_cell(cursor_row, cursor_column);
        if (!entered) return std::nullopt;

        const std::optional<unsigned> value = parse_digits(entry.data());
        if (value && *value >= minimum && *value <= maximum) {
            return static_cast<std::uint16_t>(*value);
        }
        error_beep();
    }
}

void open_box(int top_row, int bottom_row, int left_column, int right_column,
              std::string_view title, int window_number) {
    const PromptState& p = prompt_state();
    if (p.dialog_frame_attribute == 0) {
        ++top_row;
        --bottom_row;
        right_column -= 2;
    }
    open_window(top_row, bottom_row, left_column, right_column, p.dialog_frame_attribute, true,
                window_number, p.dialog_text_attribute, title);
}

BoxColumns place_box(int width) {
    const ScreenState& s = screen_state();
    const int centre = s.left + s.width() / 2;
    BoxColumns box{centre - (width + 1) / 2, centre + width / 2};
    if (box.right >= s.screen_columns) {
        box.left -= box.right - (s.screen_columns - 1);
        box.right = s.screen_columns - 1;
    }
    if (box.left < 0) {
        box.right -= box.left;
        box.left = 0;
    }
    return box;
}

}  // namespace kalm

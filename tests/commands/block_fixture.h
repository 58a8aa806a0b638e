// What the block tests read: the block's bounds, the cells the screen shows
// in the block's attribute, and the cells that should show it, worked out
// from the text, the block and the window on their own.
#pragma once

#include <string>

#include "editor/edit_fixture.h"
#include "editor/editor_state.h"
#include "editor/motion_fixture.h"
#include "editor/paste_buffer.h"
#include "screen/screen.h"

namespace kalm::test {

// The main window's text attribute with its intensity bit flipped.
constexpr std::uint8_t kBlockAttribute = kMainAttribute ^ 0x08;

// Starts a run of the main window with the paste buffer holding `pasted`.
inline void start_edit_pasted(TestDriver& d, const EditArgs& a, EditResults& r,
                              std::string pasted) {
    start_dialog(
        d,
        [a, &r, pasted] {
            if (!pasted.empty()) copy_string_to_paste_buffer(pasted);
            run_edit(a, r);
        },
        false);
}

inline std::string pasted_now() {
    return paste_buffer().storage;
}

// "start,end" of the block, with " hidden" when it is not shown.
inline std::string block_now() {
    const EditorState& s = editor_state();
    return std::to_string(s.block_start) + "," + std::to_string(s.block_end) +
           (s.block_hidden ? " hidden" : "");
}

// The window's text rows, one line each: '#' for a cell in the block's
// attribute, '.' for any other.
inline std::string shown_block_cells(const TestDriver& d) {
    const ScreenState& sc = screen_state();
    std::string cells;
    for (int r = sc.top; r <= sc.bottom; ++r) {
        for (int c = sc.left; c <= sc.right; ++c)
            cells += d.attr(r, c) == kBlockAttribute ? '#' : '.';
        cells += '\n';
    }
    return cells;
}

// The same as it should be: each text byte in the block covers its cells
// (a TAB all of its blanks), in the columns the sideways scroll shows.
inline std::string expected_block_cells() {
    const EditorState& s = editor_state();
    const ScreenState& sc = screen_state();
    const TextBuffer& t = editor_text();
    const int width = sc.width();
    TextPos p = s.window_top;
    bool ended = false;
    std::string cells;
    for (int r = sc.top; r <= sc.bottom; ++r) {
        std::string row(static_cast<std::size_t>(width), '.');
        int column = 0;
        while (!ended && p < t.length() && !is_line_break(t.at(p))) {
            const int cells_of_byte = t.at(p) == kTab ? 8 - column % 8 : 1;
            const bool in_block = !s.block_hidden && s.block_start <= p && p < s.block_end;
            for (int k = column; k < column + cells_of_byte; ++k) {
                const int shown = k - s.scroll_column;
                if (in_block && shown >= 0 && shown < width)
                    row[static_cast<std::size_t>(shown)] = '#';
            }
            column += cells_of_byte;
            ++p;
        }
        if (p < t.length())
            ++p;  // past the line break
        else
            ended = true;
        cells += row + '\n';
    }
    return cells;
}

}  // namespace kalm::test

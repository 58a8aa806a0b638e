// What the motion, display and entry tests read besides the screen rows:
// the line and column the status line shows, the text as it stands, and
// runs in windows of other sizes.
#pragma once

#include <string>

#include "edit_fixture.h"
#include "editor/editor_state.h"

namespace kalm::test {

// The numbers in the status line of the main window ("Line n", "Col n").
inline int shown_number(const TestDriver& d, int inner_column) {
    const std::string field = trimmed(inner_row(d, 1).substr(inner_column, 5));
    return field.empty() ? -1 : std::stoi(field);
}
inline int shown_line(const TestDriver& d) {
    return shown_number(d, 19);
}
inline int shown_column(const TestDriver& d) {
    return shown_number(d, 29);
}

// The text being edited, read while the program waits for a key.
inline std::string text_now() {
    return editor_text().str();
}

// "line 1" .. "line n", one per line, without a final line break.
inline std::string numbered_lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) text += '\n';
        text += "line " + std::to_string(i);
    }
    return text;
}

// A run in a framed window of the given outer size at the top-left corner.
inline void start_edit_in(TestDriver& d, const EditArgs& a, EditResults& r, int width, int height) {
    d.start([a, &r, width, height] {
        make_window(1, 0x1F, 0x1F, "", 0, 0, height, width);
        run_edit(a, r);
        return 0;
    });
}

}  // namespace kalm::test

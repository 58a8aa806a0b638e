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

struct EntryCase {
    const char* what;
    const char* text;
    const char* keys;
    const char* expected;  // the text afterwards
    int line;              // the cursor afterwards
    int column;
};

// Each case typed into a fresh run: the text, the cursor, the record's
// check and the window's rows afterwards.
inline void expect_entries(const EntryCase* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const EntryCase& c = cases[i];
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = c.text}, r);
        d.type(c.keys);
        EXPECT_EQ(text_now(), c.expected) << c.what;
        EXPECT_EQ(shown_line(d), c.line) << c.what;
        EXPECT_EQ(shown_column(d), c.column) << c.what;
        EXPECT_EQ(check_invariant(), "") << c.what;
        // The screen shows the text as it now stands.
        std::string text = c.expected;
        std::size_t start = 0;
        for (int row = 2; row <= 22 && start <= text.size(); ++row) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            std::string line = text.substr(start, end - start);
            std::string shown_line_text;
            for (char ch : line) {
                if (ch == '\t') {
                    shown_line_text.resize((shown_line_text.size() / 8 + 1) * 8, ' ');
                } else {
                    shown_line_text += ch;
                }
            }
            EXPECT_EQ(trimmed(inner_row(d, row)), trimmed(shown_line_text))
                << c.what << ", row " << row;
            start = end + 1;
        }
    }
}

}  // namespace kalm::test

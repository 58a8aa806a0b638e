// What the editor shows: the status line with its numbers and modes, TABs,
// sideways scrolling and its snap back, windows narrower than the status
// line, and the message line.
#include "editor/display.h"

#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "motion_fixture.h"

namespace kalm {
namespace {

using test::EditResults;
using test::inner_row;
using test::shown_column;
using test::shown_line;
using test::start_edit;
using test::start_edit_in;
using test::trimmed;

TEST(Display, TheStatusLineShowsNumbersAndModes) {
    struct Case {
        const char* keys;
        const char* row;  // the status line after the frame, trimmed
    } cases[] = {
        {"", "KALMit V1.0   Line 1     Col 1     notes.txt  Indent  Insert"},
        {"<Down><End>", "KALMit V1.0   Line 2     Col 12    notes.txt  Indent  Insert"},
        {"<Ins>", "KALMit V1.0   Line 1     Col 1     notes.txt  Indent  Overwrite"},
        {"<Ctrl-V><Ctrl-V>", "KALMit V1.0   Line 1     Col 1     notes.txt  Indent  Insert"},
        {"<Alt-I>", "KALMit V1.0   Line 1     Col 1     notes.txt  Insert"},
        {"<Ctrl-Q>i<Ins>", "KALMit V1.0   Line 1     Col 1     notes.txt  Overwrite"},
        {"<Ctrl-Q>w", "KALMit V1.0   Line 1     Col 1     notes.txt  Indent  Insert  Text mode"},
        {"<Ctrl-Q>w<Ctrl-Q>w", "KALMit V1.0   Line 1     Col 1     notes.txt  Indent  Insert"},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "first\nsecond line"}, r);
        d.type(c.keys);
        EXPECT_EQ(trimmed(inner_row(d, 1)), c.row) << c.keys;
        // The whole status row, to the frame, is in the reversed colours.
        for (int column = 1; column <= 78; ++column) {
            EXPECT_EQ(d.attr(1, column), 0x79) << c.keys << " at " << column;
        }
    }
}

TEST(Display, TheStatusLineOfAFreshRunReadsExactly) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "x"}, r);
    EXPECT_EQ(d.row(1).substr(1, 62),
              "KALMit V1.0   Line 1     Col 1     notes.txt  Indent  Insert  ");
}

TEST(Display, ATabIsShownAsBlanksToTheNextStop) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "a\tb\n12345678\tc\n\t\tx"}, r);
    EXPECT_EQ(trimmed(inner_row(d, 2)), "a       b");
    EXPECT_EQ(trimmed(inner_row(d, 3)), "12345678        c");
    EXPECT_EQ(trimmed(inner_row(d, 4)), "                x");
    d.type("<Right><Right>");
    EXPECT_EQ(shown_column(d), 9);
    EXPECT_EQ(d.cursor_column(), 9);
    d.type("<Tab>");  // a typed TAB shows the same way and pushes the rest on
    EXPECT_EQ(trimmed(inner_row(d, 2)), "a               b");
    EXPECT_EQ(shown_column(d), 17);
}

// Types a key n times, one at a time (a burst would overflow the
// typeahead buffer).
void type_times(TestDriver& d, const char* key, int n) {
    for (int i = 0; i < n; ++i) d.type(key);
}

// A line of 200 digits (column k holds the digit k mod 10) in a window 78
// columns wide.
TEST(Display, ScrollingSidewaysAndTheSnapBack) {
    std::string line;
    for (int k = 0; k < 200; ++k) line += static_cast<char>('0' + k % 10);
    struct Case {
        const char* what;
        const char* first_key;
        const char* key;
        int times;
        const char* typed;
        int first_column;  // text column shown at the window's left edge
        int cursor_column;
    } cases[] = {
        {"the window shows columns 0..77", "", "<Right>", 77, "", 0, 78},
        {"moving right past the last visible column scrolls by one", "", "<Right>", 78, "", 1, 78},
        {"End shows the cursor on the last column", "<End>", "", 0, "", 123, 78},
        {"moving left inside the view does not scroll", "<End>", "<Left>", 50, "", 123, 28},
        {"moving left past the left edge scrolls by one", "<End>", "<Left>", 78, "", 122, 1},
        {"at column 70 the view still follows the cursor", "<End>", "<Left>", 130, "", 70, 1},
        {"below column 70 the view snaps back to column 0 at once", "<End>", "<Left>", 131, "", 0,
         70},
        {"Home snaps back", "<End>", "<Home>", 1, "", 0, 1},
        {"a line down onto a short line snaps back", "<End>", "<Down>", 1, "", 0, 6},
        {"typing at the end scrolls on", "<End>", "", 0, "xy", 125, 78},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = line + "\nshort"}, r);
        d.type(c.first_key);
        type_times(d, c.key, c.times);
        d.type(c.typed);
        std::string expected = (line + c.typed).substr(c.first_column);
        expected.resize(78, ' ');
        EXPECT_EQ(inner_row(d, 2), expected) << c.what;
        EXPECT_EQ(d.cursor_column(), c.cursor_column) << c.what;
        EXPECT_EQ(check_invariant(), "") << c.what;
    }
}

TEST(Display, ATabAcrossTheLeftEdgeShowsOnlyItsVisibleBlanks) {
    // 25 letters, a TAB over columns 25..31, then 73 letters: End scrolls
    // the view to start at column 28, inside the TAB.
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = std::string(25, 'x') + "\t" + std::string(73, 'y')}, r);
    d.type("<End>");
    EXPECT_EQ(inner_row(d, 2), "    " + std::string(73, 'y') + " ");
    EXPECT_EQ(d.cursor_column(), 78);
}

TEST(Display, AWindowNarrowerThanTheStatusLineLeavesOutWhatDoesNotFit) {
    struct Case {
        int width;  // outer width of the window
        const char* status;
    } cases[] = {
        {20, "KALMit V1.0   Line"},                    // the numbers start beyond the edge
        {22, "KALMit V1.0   Line 2"},                  // the line number starts at the edge
        {30, "KALMit V1.0   Line 2     Col"},          // the column number starts beyond it
        {37, "KALMit V1.0   Line 2     Col 4"},        // the modes start beyond the edge
        {38, "KALMit V1.0   Line 2     Col 4     a"},  // the modes start at the edge
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit_in(d, {.text = "abc\ndefg", .file_name = "a.txt"}, r, c.width, 24);
        d.type("<Down><Right><Right><Right>");
        const int inner = c.width - 2;
        EXPECT_EQ(trimmed(d.text(1, 1, inner)), c.status) << c.width;
        EXPECT_EQ(d.cell(1, c.width - 1).ch, 0xB3) << c.width;  // the frame is intact
        EXPECT_EQ(check_invariant(), "") << c.width;
    }
}

// The message line: the external copy marking shows its message on the
// window's last row; the text works in a window one row shorter.
TEST(Display, TheMessageLineTakesTheLastRow) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = test::numbered_lines(40), .mode = EditMode::external_copy_marks}, r);
    EXPECT_EQ(trimmed(inner_row(d, 22)), "External copy, Mark blockstart");
    EXPECT_EQ(d.attr(22, 1), 0x79);
    d.type("<Ctrl-End>");  // the last row above the message
    EXPECT_EQ(shown_line(d), 20);
    EXPECT_EQ(d.cursor_row(), 21);
    d.type("<Down>");  // scrolls inside the shorter window
    EXPECT_EQ(shown_line(d), 21);
    EXPECT_EQ(trimmed(inner_row(d, 21)), "line 21");
    EXPECT_EQ(trimmed(inner_row(d, 2)), "line 2");
    EXPECT_EQ(trimmed(inner_row(d, 22)), "External copy, Mark blockstart");
    d.type("<Ctrl-K>b");
    EXPECT_EQ(trimmed(inner_row(d, 22)), "External copy, Mark blockend");
    d.type("<Down><Ctrl-K>k");
    ASSERT_TRUE(r.returned);
}

// The block marking message (open flag 1), shown while the run waits for a
// key: the window above it keeps editing, and removing it leaves what was
// edited meanwhile and shows the text line on its row again.
TEST(Display, TheMessageLineComesAndGoesWithoutLosingEdits) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = test::numbered_lines(40)}, r);
    d.type("<Ctrl-End>");  // line 21 on the last row
    show_message_line("Block marking", 1);
    d.type("<F6>");  // an ignored key: the screen is presented
    EXPECT_EQ(trimmed(inner_row(d, 22)), "Block marking");
    // The cursor moved up with its line.
    EXPECT_EQ(shown_line(d), 21);
    EXPECT_EQ(d.cursor_row(), 21);
    EXPECT_EQ(trimmed(inner_row(d, 2)), "line 2");
    EXPECT_EQ(trimmed(inner_row(d, 21)), "line 21");
    d.type("xy<Ctrl-PgUp>z");
    EXPECT_EQ(trimmed(inner_row(d, 2)), "zline 1");
    EXPECT_EQ(trimmed(inner_row(d, 22)), "Block marking");
    remove_message_line();
    d.type("<F6>");
    EXPECT_EQ(editor_state().message_text, "");
    EXPECT_EQ(trimmed(inner_row(d, 2)), "zline 1");
    for (int row = 3; row <= 22; ++row) {
        const int line = row - 1;
        EXPECT_EQ(trimmed(inner_row(d, row)),
                  line == 21 ? "line 21xy" : "line " + std::to_string(line))
            << row;
    }
    EXPECT_EQ(shown_line(d), 1);
    EXPECT_EQ(shown_column(d), 2);
    EXPECT_EQ(check_invariant(), "");
}

TEST(Display, MakeRoomAtBottomScrollsTheCursorLineUp) {
    struct Case {
        int rows;
        int cursor_row;
        int top_line;
    } cases[] = {
        {1, 20, 1},   // already room enough
        {3, 19, 2},   // one row up
        {5, 17, 4},   // three rows up
        {21, 2, 19},  // more rows than the window has: the cursor line goes to the top
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = test::numbered_lines(40)}, r);
        d.type("<Ctrl-End><Up><Up>");  // line 19 on row 20
        make_room_at_bottom(c.rows);
        d.type("<F6>");
        EXPECT_EQ(d.cursor_row(), c.cursor_row) << c.rows;
        EXPECT_EQ(shown_line(d), 19) << c.rows;
        EXPECT_EQ(trimmed(inner_row(d, 2)), "line " + std::to_string(c.top_line)) << c.rows;
        EXPECT_EQ(trimmed(inner_row(d, c.cursor_row)), "line 19") << c.rows;
        EXPECT_EQ(check_invariant(), "") << c.rows;
    }
}

// F5 takes the main window's frame for two more rows and all 80 columns;
// F5 again gives it back. The text keeps its top line and the cursor.
TEST(Display, F5ZoomsTheMainWindowAndF5AgainGivesItBack) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = test::numbered_lines(40)}, r);
    d.type("<PgDn><Down><Down><End>");
    d.type("<F5>");
    EXPECT_EQ(trimmed(d.row(0)), "KALMit V1.0   Line 23    Col 8     notes.txt  Indent  Insert");
    EXPECT_EQ(trimmed(d.row(1)), "line 3");
    EXPECT_EQ(trimmed(d.row(23)), "line 25");
    EXPECT_EQ(d.cursor_row(), 21);
    EXPECT_EQ(d.cursor_column(), 7);
    EXPECT_EQ(d.attr(23, 0), kMainAttribute);
    EXPECT_EQ(check_invariant(), "");
    d.type("<F5>");
    EXPECT_EQ(d.text(0, 0, 2), "\xDA\xC4");
    EXPECT_EQ(trimmed(inner_row(d, 1)),
              "KALMit V1.0   Line 23    Col 8     notes.txt  Indent  Insert");
    EXPECT_EQ(trimmed(inner_row(d, 2)), "line 3");
    EXPECT_EQ(trimmed(inner_row(d, 22)), "line 23");
    EXPECT_EQ(d.cursor_row(), 22);
    EXPECT_EQ(d.cursor_column(), 8);
    EXPECT_EQ(check_invariant(), "");
}

// Shift-F10 and Up three times: the window is three rows shorter, the rows
// it gave up show what lay behind it, and the cursor, below the new last
// row, goes to the end of the last line shown.
TEST(Display, ShiftF10ResizesTheEditorWindow) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = test::numbered_lines(40)}, r);
    d.type("<PgDn><Down><Down><End>");
    d.type("<Shift-F10>");
    for (int i = 0; i < 3; ++i) d.type("<Up>");
    EXPECT_EQ(d.text(20, 0, 2), "\xC0\xC4") << d.dump();
    EXPECT_EQ(trimmed(inner_row(d, 19)), "line 20");
    d.type("<F10>");
    EXPECT_EQ(d.text(20, 0, 2), "\xC0\xC4") << d.dump();
    for (int row = 21; row <= 23; ++row) {
        EXPECT_EQ(trimmed(d.row(row)), "") << row;
        EXPECT_EQ(d.attr(row, 40), 0x07) << row;
    }
    EXPECT_EQ(trimmed(inner_row(d, 1)),
              "KALMit V1.0   Line 20    Col 8     notes.txt  Indent  Insert");
    EXPECT_EQ(d.cursor_row(), 19);
    EXPECT_EQ(d.cursor_column(), 8);
    d.type("!");
    EXPECT_EQ(trimmed(inner_row(d, 19)), "line 20!");
    EXPECT_EQ(check_invariant(), "");
}

}  // namespace
}  // namespace kalm

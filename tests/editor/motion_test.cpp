// Cursor movement seen from the keyboard: every motion through its PC key
// and its WordStar key, the window scrolling and re-centring, word motion,
// the numeric prompts and block dragging.
#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "motion_fixture.h"

namespace kalm {
namespace {

using test::EditResults;
using test::inner_row;
using test::numbered_lines;
using test::shown_column;
using test::shown_line;
using test::start_edit;
using test::trimmed;

struct MotionCase {
    const char* what;
    const char* setup;     // keys that bring the cursor to the starting place
    const char* pc;        // the motion through the PC key
    const char* wordstar;  // and through the WordStar key
    int line;              // where it ends, as the status line shows it
    int column;
};

// Plays one case twice, once with each key. Each pass builds its own driver and run, because the
// second key would otherwise start from where the first one had left the cursor and the text. The
// key goes into every failure text, since the case name alone would not tell which pass failed.
void expect_motion(const std::string& text, const MotionCase& c) {
    for (const char* keys : {c.pc, c.wordstar}) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = text}, r);
        d.type(c.setup);
        d.type(keys);
        EXPECT_EQ(shown_line(d), c.line) << c.what << " with " << keys;
        EXPECT_EQ(shown_column(d), c.column) << c.what << " with " << keys;
        // The check returns a string, and the empty one means that nothing was found wrong.
        // Comparing it with "" instead of testing a bool makes gtest print the returned text when
        // the expectation fails.
        EXPECT_EQ(check_invariant(), "") << c.what << " with " << keys;
        // The hardware cursor stands where the numbers say (a short text,
        // so the window has not moved).
        EXPECT_EQ(d.cursor_row(), 1 + c.line) << c.what << " with " << keys;
        EXPECT_EQ(d.cursor_column(), c.column) << c.what << " with " << keys;
    }
}

// The cases stress the edges of the text: first and last line, column 0, line ends, a leading TAB
// and words next to a line break. At the very start and end of the text, Left and Right must leave
// the cursor alone instead of wrapping or failing.
TEST(Motion, EachCommandThroughBothKeyConventions) {
    const std::string text = "one two three\nfour\n\tfive six\nseven";
    const MotionCase cases[] = {
        {"Line up on the first line goes to its start", "<Right><Right>", "<Up>", "<Ctrl-E>", 1, 1},
        {"Line up keeps the column", "<Down><Right><Right><Right>", "<Up>", "<Ctrl-E>", 1, 4},
        {"Line down on the last line goes to its end", "<Ctrl-PgDn><Home>", "<Down>", "<Ctrl-X>", 4,
         6},
        {"Line down onto a TAB spanning the column lands after it", "<Down><Right><Right>",
         "<Down>", "<Ctrl-X>", 3, 9},
        {"Line up onto a TAB spanning the column lands before it",
         "<Ctrl-PgDn><Home><Right><Right>", "<Up>", "<Ctrl-E>", 3, 1},
        {"Line down onto a shorter line stops at its end", "<End>", "<Down>", "<Ctrl-X>", 2, 5},
        {"Left at the text start does nothing", "", "<Left>", "<Ctrl-S>", 1, 1},
        {"Left at column 0 goes to the end of the line above", "<Down>", "<Left>", "<Ctrl-S>", 1,
         14},
        {"Left over a TAB", "<Down><Down><Right>", "<Left>", "<Ctrl-S>", 3, 1},
        {"Right over a TAB", "<Down><Down>", "<Right>", "<Ctrl-D>", 3, 9},
        {"Right at a line end goes to the next line", "<End>", "<Right>", "<Ctrl-D>", 2, 1},
        {"Right at the text end does nothing", "<Ctrl-PgDn>", "<Right>", "<Ctrl-D>", 4, 6},
        {"Word right to the next word", "", "<Ctrl-Right>", "<Ctrl-F>", 1, 5},
        {"Word right on a line break steps to the next line", "<End>", "<Ctrl-Right>", "<Ctrl-F>",
         2, 1},
        {"Word right from the last word stops at the line end",
         "<Right><Right><Right><Right>"
         "<Right><Right><Right><Right>",
         "<Ctrl-Right>", "<Ctrl-F>", 1, 14},
        {"Word left from inside a word goes to the previous word",
         "<Right><Right><Right><Right><Right><Right><Right><Right><Right>", "<Ctrl-Left>",
         "<Ctrl-A>", 1, 5},
        {"Word left from a word's start goes to the previous word",
         "<Right><Right><Right><Right><Right><Right><Right><Right>", "<Ctrl-Left>", "<Ctrl-A>", 1,
         5},
        {"Word left at column 0 steps onto the end of the line above", "<Down>", "<Ctrl-Left>",
         "<Ctrl-A>", 1, 14},
        {"Word left at a line end goes to the start of its last word", "<End>", "<Ctrl-Left>",
         "<Ctrl-A>", 1, 9},
        {"Word left over a leading TAB goes to the line start", "<Down><Down><Right><Right>",
         "<Ctrl-Left>", "<Ctrl-A>", 3, 1},
        {"Start of line", "<End>", "<Home>", "<Ctrl-Q>s", 1, 1},
        {"Start of line at column 0 goes to the start of the line above", "<Down>", "<Home>",
         "<Ctrl-Q>s", 1, 1},
        {"End of line", "", "<End>", "<Ctrl-Q>d", 1, 14},
        {"End of line at a line end goes to the end of the next line", "<End>", "<End>",
         "<Ctrl-Q>d", 2, 5},
        {"Page down on the last line goes to its start", "<Ctrl-PgDn><Left>", "<PgDn>", "<Ctrl-C>",
         4, 1},
        {"Page down on a short text's last line goes to its start", "<Down><Down><Down><Right>",
         "<PgDn>", "<Ctrl-C>", 4, 1},
        {"End of text", "", "<Ctrl-PgDn>", "<Ctrl-Q>c", 4, 6},
        {"Start of text", "<Ctrl-PgDn>", "<Ctrl-PgUp>", "<Ctrl-Q>r", 1, 1},
        {"Start of page", "<Down><Down><End>", "<Ctrl-Home>", "<Ctrl-Q>e", 1, 1},
        {"End of page in a short text is the text end", "", "<Ctrl-End>", "<Ctrl-Q>x", 4, 6},
        {"Previous position goes back to where the last command started", "<Down><End>",
         "<Ctrl-Q>p", "<Ctrl-Q>p", 2, 1},
        {"Previous position twice comes back", "<Down><End>", "<Ctrl-Q>p<Ctrl-Q>p",
         "<Ctrl-Q>p<Ctrl-Q>p", 2, 5},
    };
    for (const MotionCase& c : cases) expect_motion(text, c);
}

// The window over a text of 100 lines: 21 text rows (screen rows 2..22),
// jumps shown 11 rows below the top.
struct WindowCase {
    const char* what;
    const char* keys;
    // Line and column count from 1, as in the status line, while cursor_row below is a screen row
    // counted from 0.
    int line;        // cursor line
    int column;      // cursor column
    int cursor_row;  // screen row of the cursor
    int top_line;    // the line shown on the top text row
};

// Pairs each case with both modes, first the whole table for the edit run and then the whole table
// again for the view run. Taking the array by reference lets the compiler deduce N, so a case
// added to the table is picked up without a count to maintain.
template <std::size_t N>
std::vector<std::pair<WindowCase, EditMode>> cases_in_both_modes(const WindowCase (&cases)[N]) {
    std::vector<std::pair<WindowCase, EditMode>> all;
    for (EditMode mode : {EditMode::edit_in_place, EditMode::view}) {
        for (const WindowCase& c : cases) all.emplace_back(c, mode);
    }
    return all;
}

// Checks the cursor and the scroll position together, because a motion can reach the right line
// and still leave the wrong part of the text in the window.
TEST(Motion, TheWindowFollowsTheCursor) {
    const WindowCase cases[] = {
        {"Page down from the top row goes to the last row without scrolling", "<PgDn>", 21, 1, 22,
         1},
        {"A second Page down makes the cursor's line the top line", "<PgDn><PgDn>", 41, 1, 22, 21},
        {"Page down through the WordStar key", "<Ctrl-C><Ctrl-C>", 41, 1, 22, 21},
        {"Page up on the last row only goes to the top row", "<PgDn><PgDn><PgUp>", 21, 1, 2, 21},
        {"A second Page up scrolls a window back", "<PgDn><PgDn><PgUp><PgUp>", 1, 1, 2, 1},
        {"Page up in the middle makes the cursor's line the bottom line",
         "<PgDn><PgDn><PgDn><Up><Up><Up><Ctrl-R>", 38, 1, 2, 38},
        {"Page down near the text end goes to the last line", "<Ctrl-PgDn><Up><Up><Up><PgDn>", 100,
         1, 22, 80},
        {"Page down at the text end does nothing", "<Ctrl-PgDn><PgDn>", 100, 9, 22, 80},
        {"Page down on the last line goes to its start", "<Ctrl-PgDn><Left><Left><PgDn>", 100, 1,
         22, 80},
        {"Line down on the last row scrolls one row", "<PgDn><Down>", 22, 1, 22, 2},
        {"Right at the end of the last row scrolls one row", "<PgDn><End><Right>", 22, 1, 22, 2},
        {"Line up on the top row scrolls back one row", "<PgDn><PgDn><PgUp><Up>", 20, 1, 2, 20},
        {"Left at column 0 on the top row scrolls back", "<PgDn><PgDn><PgUp><Left>", 20, 8, 2, 20},
        {"End of text shows the last line on the last row", "<Ctrl-PgDn>", 100, 9, 22, 80},
        {"Start of text", "<Ctrl-PgDn><Ctrl-PgUp>", 1, 1, 2, 1},
        {"End of page", "<Ctrl-End>", 21, 8, 22, 1},
        {"Start of page after scrolling", "<PgDn><PgDn><Down><Ctrl-Home>", 22, 1, 2, 22},
        {"Scroll down keeps the cursor's screen row", "<Down><Down><Ctrl-Z>", 4, 1, 4, 2},
        {"Scroll down on the last row moves like Line down", "<PgDn><Ctrl-Z>", 22, 1, 22, 2},
        {"Scroll up keeps the cursor's screen row", "<PgDn><PgDn><PgUp><Down><Down><Ctrl-W>", 22, 1,
         4, 20},
        {"Scroll up at the text start only moves the cursor", "<Down><Ctrl-W>", 1, 1, 2, 1},
        {"Goto line shows the line 11 rows below the top", "<Ctrl-F2>50<Enter>", 50, 1, 13, 39},
        {"Goto line beyond the last line goes to the last line", "<Ctrl-F2>500<Enter>", 100, 1, 13,
         89},
        {"Goto line near the start shows it where the text allows", "<PgDn><Ctrl-F2>3<Enter>", 3, 1,
         4, 1},
        {"Goto position goes to the byte offset", "<Ctrl-F2>60<Enter><Shift-F2>14<Enter>", 3, 1, 4,
         1},
        {"Goto position beyond the text goes to its end", "<Shift-F2>65520<Enter>", 100, 9, 13, 89},
        {"A cancelled Goto line moves nothing", "<Down><Ctrl-F2>5<Esc>", 2, 1, 3, 1},
        {"A cancelled Goto line on the last row shows that row's line again",
         "<PgDn><End><Ctrl-F2>5<Esc>", 21, 8, 22, 1},
        {"A cancelled Goto position on the last row", "<PgDn><Right><Right><Shift-F2><Esc>", 21, 3,
         22, 1},
        {"Goto line back up", "<Ctrl-PgDn><Ctrl-F2>20<Enter>", 20, 1, 13, 9},
    };
    // The same in a view run, where nothing waits for the keyboard to be idle.
    for (const auto& [c, mode] : cases_in_both_modes(cases)) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = numbered_lines(100), .mode = mode}, r);
        d.type(c.keys);
        const std::string what = std::string(c.what) + (mode == EditMode::view ? " (view)" : "");
        EXPECT_EQ(shown_line(d), c.line) << what;
        EXPECT_EQ(shown_column(d), c.column) << what;
        EXPECT_EQ(d.cursor_row(), c.cursor_row) << what;
        EXPECT_EQ(trimmed(inner_row(d, 2)), "line " + std::to_string(c.top_line)) << what;
        // Every row shows its line: the window was drawn, not just moved.
        for (int row = 2; row <= 22; ++row) {
            const int line = c.top_line + row - 2;
            const std::string expected = line <= 100 ? "line " + std::to_string(line) : "";
            EXPECT_EQ(trimmed(inner_row(d, row)), expected) << what << ", row " << row;
        }
        EXPECT_EQ(check_invariant(), "") << what;
    }
}

// Keys typed faster than the editor handles them wait in the typeahead
// buffer; a Ctrl-S among them is "Left" like any other, and the key after it
// is not lost.
TEST(Motion, WordStarKeysTypedAheadAreCommandsToo) {
    // Tracing the first case over "abc": a and b give "ababc" with the cursor at offset 2, Ctrl-S
    // steps back to 1, then c and d go in there, giving "acdbabc" with the cursor at offset 3,
    // shown as column 4. A lost or misread Ctrl-S would change both the text and the column.
    struct Case {
        const char* keys;  // typed as one burst
        const char* text;  // the text afterwards
        int column;
    } cases[] = {
        {"ab<Ctrl-S>cd", "acdbabc", 4},
        {"<End><Ctrl-S><Ctrl-S>x<Ctrl-D>y", "axbyc", 5},
        {"<Ctrl-D><Ctrl-D><Ctrl-S>z", "azbc", 3},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "abc"}, r);
        d.type(c.keys);
        // The text, the cursor and the screen row are compared separately, so a key that reached
        // the text but was not drawn, or the reverse, is noticed.
        EXPECT_EQ(test::text_now(), c.text) << c.keys;
        EXPECT_EQ(shown_column(d), c.column) << c.keys;
        EXPECT_EQ(trimmed(inner_row(d, 2)), c.text) << c.keys;
    }
}

TEST(Motion, NumericPromptsAskOnTheLastRowAndRejectWrongNumbers) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = numbered_lines(100)}, r);
    d.type("<Ctrl-F2>");
    EXPECT_EQ(d.text(22, 1, 12), "Go to line: ");
    EXPECT_EQ(d.attr(22, 1), 0x79);  // the status line's colours
    // The count is taken after the prompt has opened and before the wrong number is entered, so
    // only a beep caused by the rejected 0 can satisfy the comparison. The test asks for more
    // beeps, not for an exact number.
    const int beeps = d.beeps();
    d.type("0<Enter>");
    EXPECT_GT(d.beeps(), beeps);  // line 0 does not exist: asked again
    EXPECT_EQ(d.text(22, 1, 12), "Go to line: ");
    d.type("7<Enter>");
    EXPECT_EQ(shown_line(d), 7);
    d.type("<Shift-F2>");
    // Unlike line numbers, positions are byte offsets counted from 0, so the 0 that the line
    // prompt refused is a valid answer here.
    EXPECT_EQ(d.text(22, 1, 10), "Position: ");
    d.type("0<Enter>");  // position 0 is the text start
    EXPECT_EQ(shown_line(d), 1);
    EXPECT_EQ(shown_column(d), 1);
    d.type("<Ctrl-F2><Esc>");
    // The cancelled prompt's row shows the text again.
    EXPECT_EQ(trimmed(inner_row(d, 22)), "line 21");
    EXPECT_EQ(check_invariant(), "");
}

TEST(Motion, LineNumbersAbove32767AreShownUnsigned) {
    TestDriver d;
    EditResults r;
    // 40000 line breaks make 40001 lines, as the last break is followed by an empty one. Both
    // numbers tested lie above the largest signed 16-bit value: read as signed, 33000 would come
    // out as -32536. Five digits also fill the whole field that shown_line reads.
    start_edit(d, {.text = std::string(40000, '\n')}, r);
    d.type("<Ctrl-PgDn>");
    EXPECT_EQ(shown_line(d), 40001);
    d.type("<Ctrl-F2>33000<Enter>");
    EXPECT_EQ(shown_line(d), 33000);
    EXPECT_EQ(check_invariant(), "");
}

// Block select is carried by the block commands; the dragging itself is the
// motion code's, seen here with the marking switched on by hand.
TEST(Motion, AMarkedBlockFollowsTheCursor) {
    // The block runs from block_start up to but not including block_end, and the two stay in order
    // whichever way the cursor goes. The anchor is offset 5: two Rights give 5 to 7, then three
    // Lefts bring the cursor to 4, so the anchor becomes the end and the block is 4 to 5.
    struct Case {
        const char* what;
        const char* keys;
        TextPos block_start;
        TextPos block_end;
    } cases[] = {
        {"moving right extends the block", "<Right><Right>", 5, 7},
        {"moving left past the anchor makes it the block end", "<Right><Right><Left><Left><Left>",
         4, 5},
        {"word right", "<Ctrl-Right>", 5, 10},
        {"line down", "<Down>", 5, 19},
        {"line down and back up", "<Down><Up>", 5, 5},
        {"end of line then start of line", "<End><Home>", 0, 5},
    };
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "abcd efgh ijk\nlmnop qrs"}, r);
        // The cursor has to reach offset 5, the "e" of "efgh", before marking is switched on. With
        // marking already on, these keys would drag the block themselves.
        d.type("<Right><Right><Right><Right><Right>");
        EditorState& s = editor_state();
        // Both bounds start at the cursor, which makes an empty block and sets the anchor for the
        // dragging. The state is changed directly while the program waits for a key, so the next
        // key typed already sees it.
        s.block_start = s.block_end = s.cursor;
        s.block_marking = true;
        d.type(c.keys);
        EXPECT_EQ(s.block_start, c.block_start) << c.what;
        EXPECT_EQ(s.block_end, c.block_end) << c.what;
        // The block is shown with the intensity flipped, the rest is not.
        for (TextPos p = 0; p < 13; ++p) {
            // The character at block_end is outside the block, so after Down and Up, with both
            // bounds at 5, no character may be highlighted.
            const bool inside = p >= c.block_start && p < c.block_end;
            EXPECT_EQ(d.attr(2, 1 + p), inside ? 0x17 : 0x1F) << c.what << " at " << p;
        }
        EXPECT_EQ(check_invariant(), "") << c.what;
    }
}

}  // namespace
}  // namespace kalm

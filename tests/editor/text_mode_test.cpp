// Text mode: wrapping at blanks with soft breaks, re-wrapping while typing
// and deleting, switching it off, and the width of the window it wraps to.
#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "motion_fixture.h"

namespace kalm {
namespace {

using test::EditResults;
using test::inner_row;
using test::shown_column;
using test::shown_line;
using test::start_edit_in;
using test::text_now;
using test::trimmed;

// A window 12 columns wide outside: 10 text columns, lines wrap to hold at
// most 9 characters.
constexpr int kNarrow = 12;

struct WrapCase {
    const char* what;
    const char* text;
    const char* keys;
    const char* expected;  // the text with its soft breaks (CR)
};

TEST(TextMode, WrapsEachLineAtItsLastBlankBeforeTheWidth) {
    const WrapCase cases[] = {
        {"a blank at the width becomes the break", "aaaa bbbb cccc", "<Ctrl-Q>w",
         "aaaa bbbb\rcccc"},
        {"a line one longer than the width breaks at its blank", "aaaa bbbbb\nx", "<Ctrl-Q>w",
         "aaaa\rbbbbb\nx"},
        {"a line that fits the width exactly stays", "aaaa bbbb\nx", "<Ctrl-Q>w", "aaaa bbbb\nx"},
        {"a word longer than the width stays whole", "aaaaaaaaaaaaa bb cc", "<Ctrl-Q>w",
         "aaaaaaaaaaaaa\rbb cc"},
        {"several breaks", "aa bb cc dd ee ff gg", "<Ctrl-Q>w", "aa bb cc\rdd ee ff\rgg"},
        {"a TAB counts to its stop", "\tab cd ef", "<Ctrl-Q>w", "\tab\rcd ef"},
        {"every paragraph wraps on its own", "aa bb cc dd\nee ff gg hh", "<Ctrl-Q>w",
         "aa bb cc\rdd\nee ff gg\rhh"},
        {"switching it off joins the lines with blanks", "aa bb cc dd ee ff gg",
         "<Ctrl-Q>w<Ctrl-Q>w", "aa bb cc dd ee ff gg"},
        {"typing past the width wraps the last word", "", "<Ctrl-Q>waaaa bbbb cc", "aaaa bbbb\rcc"},
        {"deleting pulls the next word back when it fits", "aaaa bbbb cc",
         "<Ctrl-Q>w<Right><Del><Del><Del>", "a bbbb cc"},
        {"a word that does not fit stays where it is", "aaaa bbbb cc", "<Ctrl-Q>w<Right><Del><Del>",
         "aa bbbb\rcc"},
        {"Enter in a wrapped line ends the paragraph; the rest keeps its breaks", "aa bb cc dd ee",
         "<Ctrl-Q>w<Right><Right><Right><Enter>", "aa \nbb cc\rdd ee"},
    };
    for (const WrapCase& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit_in(d, {.text = c.text}, r, kNarrow, 24);
        d.type(c.keys);
        EXPECT_EQ(text_now(), c.expected) << c.what;
        EXPECT_EQ(check_invariant(), "") << c.what;
        // The screen shows each display line on its own row.
        std::string rows;
        for (int row = 2; row <= 22; ++row) {
            const std::string shown = trimmed(d.text(row, 1, 10));
            if (!rows.empty() || !shown.empty()) rows += shown + "|";
        }
        std::string expected_rows;
        std::string line;
        for (char ch : std::string(c.expected) + "\n") {
            if (ch == '\n' || ch == '\r') {
                std::string expanded;
                for (char x : line) {
                    if (x == '\t')
                        expanded.resize((expanded.size() / 8 + 1) * 8, ' ');
                    else
                        expanded += x;
                }
                expected_rows += trimmed(expanded.substr(0, 10)) + "|";
                line.clear();
            } else {
                line += ch;
            }
        }
        while (rows.size() > expected_rows.size() && rows.ends_with("|")) rows.pop_back();
        EXPECT_EQ(rows.substr(0, expected_rows.size()), expected_rows) << c.what;
    }
}

TEST(TextMode, ARunStartedInTextModeWrapsAndHandsBackBlanks) {
    const std::string text =
        "The quick brown fox jumps over the lazy dog and keeps running far away from the "
        "farm, past the river and the old mill, until the night falls.\nSecond paragraph.";
    TestDriver d;
    EditResults r;
    start_edit_in(d, {.text = text, .text_mode = true}, r, 42, 24);  // wraps to 39
    EXPECT_EQ(trimmed(d.text(2, 1, 40)), "The quick brown fox jumps over the lazy");
    EXPECT_EQ(trimmed(d.text(3, 1, 40)), "dog and keeps running far away from the");
    EXPECT_EQ(trimmed(d.text(4, 1, 40)), "farm, past the river and the old mill,");
    EXPECT_EQ(trimmed(d.text(5, 1, 40)), "until the night falls.");
    EXPECT_EQ(trimmed(d.text(6, 1, 40)), "Second paragraph.");
    for (int row = 2; row <= 22; ++row) EXPECT_EQ(d.text(row, 40, 1), " ") << row;
    // Each display line has its own number.
    d.type("<Down><Down><Down><Down>");
    EXPECT_EQ(trimmed(d.text(1, 1, 40)).substr(0, 20), "KALMit V1.0   Line 5");
    d.type("<F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.text, text);
}

TEST(TextMode, MovingOntoALineWithRoomPullsTheNextWordBack) {
    TestDriver d;
    EditResults r;
    start_edit_in(d, {.text = "aaaa bbbb cc dd"}, r, kNarrow, 24);
    d.type("<Ctrl-Q>w");
    ASSERT_EQ(text_now(), "aaaa bbbb\rcc dd");
    // A break after "aaaa" leaves "bbbb" a short display line with room for
    // "cc"; moving onto it re-wraps the paragraph.
    editor_text().set(4, '\r');
    d.type("<Down>");
    EXPECT_EQ(text_now(), "aaaa bbbb\rcc dd");
    EXPECT_EQ(trimmed(d.text(2, 1, 10)), "aaaa bbbb");
    EXPECT_EQ(trimmed(d.text(3, 1, 10)), "cc dd");
    EXPECT_EQ(check_invariant(), "");
}

// A soft break deleted with "Delete word" joins its display lines; when the
// joined line fits, nothing is re-wrapped but the rows below move up.
TEST(TextMode, DeletingASoftBreakJoinsTheRows) {
    TestDriver d;
    EditResults r;
    start_edit_in(d, {.text = "ab\rcd\nlast", .text_mode = true}, r, kNarrow, 24);
    EXPECT_EQ(trimmed(d.text(3, 1, 10)), "cd");
    d.type("<End><Ctrl-T>");
    EXPECT_EQ(text_now(), "abcd\nlast");
    EXPECT_EQ(trimmed(d.text(2, 1, 10)), "abcd");
    EXPECT_EQ(trimmed(d.text(3, 1, 10)), "last");
    EXPECT_EQ(trimmed(d.text(4, 1, 10)), "");
    EXPECT_EQ(check_invariant(), "");
}

}  // namespace
}  // namespace kalm

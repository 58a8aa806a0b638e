// A paste from the terminal (its marks around the pasted keys): into the
// text whole, in one step and one redraw; in fields and while marking, as
// typed keys.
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
using test::text_now;
using test::trimmed;

TEST(Paste, GoesIntoTheTextExactlyAsPasted) {
    const test::EntryCase cases[] = {
        {"indented lines keep their own indent, none is added", "    abc\nend",
         "<End><PasteStart>\r    one\r\ttwo\r<PasteEnd>", "    abc\n    one\n\ttwo\n\nend", 4, 1},
        {"CR LF and CR are line ends", "", "<PasteStart>a\r\nb\rc\nd<PasteEnd>", "a\nb\nc\nd", 4,
         2},
        {"overwrite mode overwrites nothing", "abc", "<Ins><PasteStart>xy<PasteEnd>", "xyabc", 1,
         3},
        {"tabs are kept", "x", "<PasteStart>\ta\t<PasteEnd>", "\ta\tx", 1, 17},
        {"keys in the paste that give no character are left out", "",
         "<PasteStart>a<Up>b<F10>c<PasteEnd>", "abc", 1, 4},
        {"an empty paste changes nothing", "abc", "<PasteStart><PasteEnd>", "abc", 1, 1},
        {"editing goes on after it", "", "<PasteStart>ab\r<PasteEnd>x<Enter>", "ab\nx\n", 3, 1},
    };
    test::expect_entries(cases, std::size(cases));
}

TEST(Paste, FortyLinesComeInOneStepAndOneRedraw) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "end"}, r);
    std::string keys = "<PasteStart>";
    std::string expected;
    for (int i = 1; i <= 40; ++i) {
        const std::string line = std::string(i % 5, ' ') + "line " + std::to_string(i);
        keys += line + "\r";
        expected += line + "\n";
    }
    keys += "<PasteEnd>";
    const int before = d.presentations();
    d.type(keys);
    EXPECT_EQ(d.presentations() - before, 1);
    EXPECT_EQ(text_now(), expected + "end");
    // The window follows the cursor to the end of the paste.
    EXPECT_EQ(shown_line(d), 41);
    EXPECT_EQ(shown_column(d), 1);
    EXPECT_EQ(trimmed(inner_row(d, d.cursor_row())), "end") << d.dump();
    EXPECT_EQ(trimmed(inner_row(d, d.cursor_row() - 1)), "line 40");
    EXPECT_EQ(trimmed(inner_row(d, d.cursor_row() - 2)), "    line 39");
    d.type("<F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.text, expected + "end");
}

TEST(Paste, TakesTheStartMessageAwayAndGoesIntoTheText) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "  x", .message = "Welcome"}, r);
    ASSERT_NE(d.dump().find("Welcome"), std::string::npos);
    // Longer than the typeahead buffer, which the paste fills meanwhile.
    std::string keys = "<PasteStart>";
    std::string expected;
    for (int i = 1; i <= 20; ++i) {
        keys += "  pasted line " + std::to_string(i) + "\r";
        expected += "  pasted line " + std::to_string(i) + "\n";
    }
    d.type(keys + "<PasteEnd>");
    EXPECT_EQ(d.dump().find("Welcome"), std::string::npos) << d.dump();
    EXPECT_EQ(text_now(), expected + "  x");
    EXPECT_EQ(check_invariant(), "");
}

TEST(Paste, ThatPassesTheTextLimitIsRefusedWholeWith1501) {
    std::string text(65500, 'a');
    for (std::size_t i = 70; i < text.size(); i += 71) text[i] = '\n';
    for (const std::size_t n : {std::size_t{19}, std::size_t{20}, std::size_t{70000}}) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = text}, r);
        d.type("<PasteStart>" + std::string(n, 'p') + "<PasteEnd>");
        const bool fits = text.size() + n <= 65519;
        EXPECT_EQ(d.dump().find("Text buffer full") != std::string::npos, !fits) << n;
        EXPECT_EQ(text_now(), fits ? std::string(n, 'p') + text : text) << n;
        if (fits) {
            EXPECT_EQ(check_invariant(), "") << n;
            continue;
        }
        // Nothing of a refused paste comes later as typed keys: the text is
        // unchanged, so F10 ends the run at once.
        d.type(" ");
        EXPECT_EQ(check_invariant(), "") << n;
        d.type("<F10>");
        ASSERT_TRUE(r.returned) << n << d.dump();
        EXPECT_EQ(r.text, text) << n;
    }
}

TEST(Paste, InTextModeItsParagraphsAreWrappedOnceAfterwards) {
    TestDriver d;
    EditResults r;
    // 10 text columns: lines wrap to hold at most 9 characters.
    start_edit_in(d, {.text = "xx yy"}, r, 12, 24);
    d.type("<Ctrl-Q>w<PasteStart>aa bb cc dd\ree ff gg hh <PasteEnd>");
    EXPECT_EQ(text_now(), "aa bb cc\rdd\nee ff gg\rhh xx yy");
    EXPECT_EQ(check_invariant(), "");
    EXPECT_EQ(trimmed(d.text(2, 1, 10)), "aa bb cc");
    EXPECT_EQ(trimmed(d.text(3, 1, 10)), "dd");
    EXPECT_EQ(trimmed(d.text(4, 1, 10)), "ee ff gg");
    EXPECT_EQ(trimmed(d.text(5, 1, 10)), "hh xx yy");
}

// A paste on a later line of a wrapped paragraph re-wraps it from its
// first line: here that line can now take the pasted word.
TEST(Paste, InTextModeTheWholeParagraphIsWrappedAgain) {
    TestDriver d;
    EditResults r;
    start_edit_in(d, {.text = "aaaa bbbbbbb"}, r, 12, 24);
    d.type("<Ctrl-Q>w<Down><PasteStart>cc\r<PasteEnd>");
    EXPECT_EQ(text_now(), "aaaa cc\nbbbbbbb");
    EXPECT_EQ(check_invariant(), "");
    EXPECT_EQ(trimmed(d.text(2, 1, 10)), "aaaa cc");
    EXPECT_EQ(trimmed(d.text(3, 1, 10)), "bbbbbbb");
}

TEST(Paste, InAFieldComesAsTypedKeys) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "one\ntwo\nthree"}, r);
    // The line number prompt takes the pasted digit as typed.
    d.type("<Ctrl-F2><PasteStart>3<PasteEnd>");
    d.type("<Enter>");
    EXPECT_EQ(text_now(), "one\ntwo\nthree");
    EXPECT_EQ(shown_line(d), 3);
}

TEST(Paste, InARunWhereEnterEndsItComesAsTypedKeys) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "", .enter_ends = true}, r);
    d.type("<PasteStart>ab\rcd<PasteEnd>");
    // The pasted Enter ended the run as a typed one does.
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.text, "ab");
}

}  // namespace
}  // namespace kalm

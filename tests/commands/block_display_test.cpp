// The block on the screen: every cell of a block byte, and only those, in
// the window's attribute with its intensity flipped, through edits,
// scrolling up and down, sideways scrolling and the marking itself.
#include <gtest/gtest.h>

#include "block_fixture.h"

namespace kalm {
namespace {

using test::EditResults;
using test::expected_block_cells;
using test::shown_block_cells;
using test::start_edit_pasted;

// 40 lines; line 10 is longer than the window and line 12 holds TABs.
std::string block_text() {
    std::string text;
    for (int i = 1; i <= 40; ++i) {
        // The separator goes before every line but the first, so the text ends in "words" with no
        // line break and has exactly 40 lines, not an empty 41st.
        if (i > 1) text += '\n';
        if (i == 10)
            text += "line 10 " + std::string(110, 'w') + " end";
        else if (i == 12)
            text += "\tline\t12" + std::string(62, 'x') + "\t\tfar";
        else
            text += "line " + std::to_string(i) + " with some words";
    }
    return text;
}

// The block from line 3, column 3 to line 30, column 6; the cursor back at
// the text start.
constexpr const char* kMarkBlock =
    "<Down><Down><Right><Right><Ctrl-K>b<Ctrl-F2>30<Enter><Right><Right><Right><Right><Right>"
    "<Ctrl-K>k<Ctrl-PgUp>";

TEST(BlockDisplay, TheBlockIsShownThroughEditsAndScrolls) {
    struct Case {
        const char* what;
        const char* keys;  // after the block is marked
    } cases[] = {
        {"as marked", ""},
        {"typing inside it", "<Down><Down><Down><Down>abc"},
        {"typing at its first character", "<Down><Down><Right><Right>XY"},
        {"typing just after its end", "<Ctrl-Q>kZZ"},
        {"Enter inside it", "<Down><Down><Down><Right><Enter>"},
        {"Enter at its first character", "<Down><Down><Right><Right><Enter>"},
        {"Backspace joining two of its lines", "<Down><Down><Down><Down><Down><BS>"},
        {"Delete character at its end", "<Ctrl-Q>k<Left><Del><Del>"},
        {"Delete line on its first line", "<Down><Down><Ctrl-Y>"},
        {"Delete word inside it", "<Down><Down><Down><Ctrl-T>"},
        {"word case inside it", "<Down><Down><Down><Ctrl-B>u"},
        {"overwrite inside it", "<Ins><Down><Down><Down>XYZ"},
        {"line down scrolling one row at a time",
         "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><"
         "Down>"
         "<Down><Down><Down><Down><Down><Down><Down><Down><Down>"},
        {"line up scrolling back",
         "<PgDn><PgDn><Up><Up><Up><Up><Up><Up><Up><Up><Up><Up><Up><Up>"
         "<Up><Up><Up><Up><Up><Up><Up><Up><Up><Up><Up>"},
        {"page down", "<PgDn>"},
        {"page down twice", "<PgDn><PgDn>"},
        {"page down and up", "<PgDn><PgDn><PgUp>"},
        {"end of text", "<Ctrl-Q>c"},
        {"scroll up and down", "<Ctrl-Z><Ctrl-Z><Ctrl-Z><Ctrl-W>"},
        {"goto block end", "<Ctrl-Q>k"},
        {"sideways on its long line", "<Ctrl-F2>10<Enter><End>"},
        {"sideways and back", "<Ctrl-F2>10<Enter><End><Home>"},
        {"sideways on the line with TABs", "<Ctrl-F2>12<Enter><End>"},
        {"sideways, the TABs straddling the left edge",
         "<Ctrl-F2>12<Enter><End><Left><Left><Left><Left><Left><Left><Left>"},
        {"hidden", "<Ctrl-K>h"},
        {"hidden and shown again", "<Ctrl-K>h<Ctrl-K>h"},
        {"a paste inside it", "<Down><Down><Down><Ctrl-K>i<Ctrl-U>"},
        {"a new block marked by Block select", "<Down><Right><Ctrl-K>m<Down><Down><Right><Right>"},
        {"Block select dragging back past the anchor",
         "<Down><Down><Down><Ctrl-K>m<Up><Up><Up><Left>"},
        {"Block select dragging down past the window",
         "<Ctrl-K>m<PgDn><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"
         "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit_pasted(d, {.text = block_text()}, r, "");
        d.type(kMarkBlock);
        // The marking left the cursor at the text start, so a case counts from there:
        // <Down><Down><Right><Right> lands on the block's first byte.
        d.type(c.keys);
        // Taken only after the keys, since it reads the current block bounds, window top and
        // sideways scroll. The comparison thus judges the painting, not where an edit should have
        // moved the block.
        const std::string expected = expected_block_cells();
        EXPECT_EQ(shown_block_cells(d), expected) << c.what << "\n" << d.dump();
        // The case names steer this check: "hidden" expects no block cell, "hidden and shown
        // again" expects some. Renaming a case can change its result.
        const bool hidden = std::string_view(c.what).starts_with("hidden") &&
                            !std::string_view(c.what).ends_with("again");
        // Two grids of nothing but dots would also compare equal, so every case not hidden must
        // leave part of the block in the window.
        EXPECT_EQ(expected.find('#') == std::string::npos, hidden) << c.what;
        EXPECT_EQ(check_invariant(), "") << c.what;
    }
}

// The same in a narrow window, where every line of the block is wider
// than the window.
TEST(BlockDisplay, TheBlockIsShownInANarrowWindow) {
    const char* keys[] = {"", "<End>", "<End><Home>", "<PgDn><End>", "<Down><Down><Ctrl-T>"};
    for (const char* k : keys) {
        TestDriver d;
        EditResults r;
        d.start([&r] {
            // The window is made before run_edit, a step start_edit_pasted has no place for. It
            // needs kMainAttribute because shown_block_cells looks for that attribute with bit
            // 0x08 flipped.
            make_window(1, kMainAttribute, kMainAttribute, "", 0, 0, 12, 20);
            test::run_edit({.text = block_text()}, r);
            return 0;
        });
        d.type(kMarkBlock);
        d.type(k);
        // With a scroll column of 10, for example, cell 12 of a line belongs in column 2 of the
        // row, and cells 0 to 9 are left out.
        EXPECT_EQ(shown_block_cells(d), expected_block_cells()) << k << "\n" << d.dump();
        EXPECT_EQ(check_invariant(), "") << k;
    }
}

}  // namespace
}  // namespace kalm

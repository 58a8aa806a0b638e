// Typing and deleting seen from the keyboard: insert and overwrite, line
// breaks with auto-indent, every deletion through both key conventions,
// word case, and the screen after each.
#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "editor/paste_buffer.h"
#include "motion_fixture.h"
#include "runtime/heap.h"

namespace kalm {
namespace {

using test::EditResults;
using test::EntryCase;
using test::expect_entries;
using test::inner_row;
using test::numbered_lines;
using test::shown_column;
using test::shown_line;
using test::start_edit;
using test::text_now;
using test::trimmed;

TEST(TextEntry, TypingInInsertAndOverwriteMode) {
    // Each case gives a name, the starting text, the keys, the expected text, and the line and
    // column the status line shows. Those two count from 1: after "a" and a TAB the cursor is in
    // column 8 counted from 0, shown as 9. Overwriting at a line end inserts, because replacing
    // there would eat the break and join the lines.
    const EntryCase cases[] = {
        {"typing inserts at the cursor", "world", "hello ", "hello world", 1, 7},
        {"typing at the line end", "ab\ncd", "<End>xyz", "abxyz\ncd", 1, 6},
        {"typing at the text end", "ab", "<Ctrl-PgDn>!", "ab!", 1, 4},
        {"a TAB is one byte", "ab", "<Right><Tab>", "a\tb", 1, 9},
        {"overwrite replaces", "abcd", "<Ins>XY", "XYcd", 1, 3},
        {"overwrite at a line end inserts", "ab\ncd", "<Ins><End>XY", "abXY\ncd", 1, 5},
        {"overwrite at the text end inserts", "ab", "<Ins><Ctrl-PgDn>XY", "abXY", 1, 5},
        {"overwrite replaces a TAB byte", "a\tb", "<Ins><Right>X", "aXb", 1, 3},
        {"overwrite Enter goes to the next line and inserts nothing", "abc\ndef",
         "<Ins><Right><Enter>", "abc\ndef", 2, 1},
        {"overwrite Enter on the last line goes to its start", "abc\ndef",
         "<Ins><Down><Right><Enter>", "abc\ndef", 2, 1},
        {"overwrite Enter at the text end inserts the break", "abc", "<Ins><End><Enter>", "abc\n",
         2, 1},
        {"Ctrl-V switches overwrite on too", "abcd", "<Ctrl-V>Z", "Zbcd", 1, 2},
    };
    expect_entries(cases, std::size(cases));
}

TEST(TextEntry, LineBreaksAndAutoIndent) {
    // The copied indent keeps its bytes: a TAB and two blanks reach column 10, "x" moves the
    // cursor to 11, shown as 12. In the split of "  ab  cd" the blanks before the cursor stay on
    // the first line, and the new line gets the two that start the line above. Ctrl-N leaves the
    // cursor before the break, so the "x" typed next lands on the first line.
    const EntryCase cases[] = {
        {"Enter splits the line", "abcdef", "<Right><Right><Right><Enter>", "abc\ndef", 2, 1},
        {"Enter copies a TAB and two blanks of indent", "\t  foo", "<End><Enter>x",
         "\t  foo\n\t  x", 2, 12},
        {"an unindented line gives no indent", "foo", "<End><Enter>x", "foo\nx", 2, 2},
        {"the indent is that of the line above, not of the split part", "  ab  cd",
         "<End><Left><Left><Enter>", "  ab  \n  cd", 2, 3},
        {"auto-indent off copies nothing", "  foo", "<Alt-I><End><Enter>x", "  foo\nx", 2, 2},
        {"Ctrl-Q I switches it off too", "  foo", "<Ctrl-Q>i<End><Enter>x", "  foo\nx", 2, 2},
        {"Insert new line keeps the cursor at the end of the first part", "abcdef",
         "<Right><Right><Right><Ctrl-N>", "abc\ndef", 1, 4},
        {"Insert new line with an indent", "  abcd", "<End><Left><Left><Ctrl-N>x", "  abx\n  cd", 1,
         6},
    };
    expect_entries(cases, std::size(cases));
}

TEST(TextEntry, Deletions) {
    const EntryCase cases[] = {
        {"Backspace deletes before the cursor", "abc", "<End><BS>", "ab", 1, 3},
        {"Backspace at column 0 joins the lines", "ab\ncd", "<Down><BS>", "abcd", 1, 3},
        {"Backspace at the text start does nothing", "ab", "<BS>", "ab", 1, 1},
        {"Ctrl-H is Backspace", "abc", "<End><Ctrl-H>", "ab", 1, 3},
        {"Del deletes under the cursor", "abc", "<Del>", "bc", 1, 1},
        {"Del at a line end joins the next line", "ab\ncd", "<End><Del>", "abcd", 1, 3},
        {"Del at the text end does nothing", "ab", "<Ctrl-PgDn><Del>", "ab", 1, 3},
        {"Ctrl-G is Del", "abc", "<Ctrl-G>", "bc", 1, 1},
        {"Delete word takes the word", "foo   bar\nbaz", "<Ctrl-T>", "   bar\nbaz", 1, 1},
        {"Delete word on blanks takes them up to the next word", "foo   bar\nbaz",
         "<Right><Right><Right><Ctrl-T>", "foobar\nbaz", 1, 4},
        {"Delete word on trailing blanks keeps the line break", "foo   \nbaz",
         "<Right><Right><Right><Ctrl-T>", "foo\nbaz", 1, 4},
        {"Delete word on a line break does nothing", "foo\nbaz", "<End><Ctrl-T>", "foo\nbaz", 1, 4},
        {"Delete word takes punctuation up to the word", "a.,;b", "<Right><Ctrl-T>", "ab", 1, 2},
        {"Delete line", "one\ntwo\nthree", "<Down><Right><Ctrl-Y>", "one\nthree", 2, 1},
        {"Ctrl-Backspace is Delete line", "one\ntwo", "<Ctrl-BS>", "two", 1, 1},
        {"Delete line on the last line", "one\ntwo", "<Down><Ctrl-Y>", "one\n", 2, 1},
        {"Delete to end of line", "one two\nx", "<Right><Right><Right><Ctrl-Q>y", "one\nx", 1, 4},
        {"Delete to start of line", "one two\nx", "<Right><Right><Right><Ctrl-Q>t", " two\nx", 1,
         1},
    };
    expect_entries(cases, std::size(cases));
}

TEST(TextEntry, DeletionsFillThePasteBuffer) {
    struct Case {
        // What the deletion must leave in the paste buffer. A deleted line brings its break along,
        // while deletions within a line copy just their own characters: with the cursor on the "w"
        // of "two", deleting to the line end stores "wo".
        const char* keys;
        const char* pasted;
    } cases[] = {
        {"<Down><Ctrl-Y>", "two\n"},
        {"<Down><Right><Ctrl-Q>y", "wo"},
        {"<Down><Right><Right><Ctrl-Q>t", "tw"},
        {"<Ctrl-T>", "one"},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "one\ntwo\nthree"}, r);
        d.type(c.keys);
        // The run is still open here, so the buffer is read as the deletion left it.
        EXPECT_EQ(paste_buffer().storage, c.pasted) << c.keys;
    }
}

TEST(TextEntry, WordCase) {
    // The cursor stays where it was in each case. In the national letters case byte \x82 becomes a
    // plain "E" while \x84 becomes \x8E, so upper case is not a fixed offset between bytes. On
    // blanks the run ends before the next word, which is why the "B" in "a  Bc" keeps its case.
    const EntryCase cases[] = {
        {"Reverse case word", "aBc def", "<Ctrl-B>r", "AbC def", 1, 1},
        {"Upper case word maps the national letters", "\x82t\x84 x", "<Ctrl-B>u", "ET\x8E x", 1, 1},
        {"Lower case word", "ABC DEF", "<Ctrl-B>l", "abc DEF", 1, 1},
        {"from inside a word to its end", "ABCDEF", "<Right><Right><Ctrl-B>l", "ABcdef", 1, 3},
        {"on blanks the run up to the next word", "a  Bc", "<Right><Ctrl-B>l", "a  Bc", 1, 2},
        {"on a line break nothing", "ab\ncd", "<End><Ctrl-B>u", "ab\ncd", 1, 3},
    };
    expect_entries(cases, std::size(cases));
}

// Enter, Insert new line and Delete character on the window's last row
// scroll the window, and the status line keeps the right numbers.
TEST(TextEntry, EditingOnTheLastRowScrollsTheWindow) {
    struct Case {
        const char* what;
        const char* keys;
        int line;
        int column;
        // Number of the text line expected on the window's top row; 2 means that it scrolled by
        // one.
        int top_line;
        const char* last_row;
    } cases[] = {
        {"Enter", "<Ctrl-End><Enter>", 22, 1, 2, ""},
        {"Enter splitting a line", "<Ctrl-End><Left><Enter>", 22, 1, 2, "1"},
        {"Insert new line", "<Ctrl-End><Left><Ctrl-N>", 21, 7, 2, "1"},
        {"Delete character at the line end", "<Ctrl-End><Del>", 21, 8, 2, "line 23"},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = numbered_lines(30)}, r);
        d.type(c.keys);
        EXPECT_EQ(shown_line(d), c.line) << c.what;
        EXPECT_EQ(shown_column(d), c.column) << c.what;
        EXPECT_EQ(trimmed(inner_row(d, 2)), "line " + std::to_string(c.top_line)) << c.what;
        EXPECT_EQ(trimmed(inner_row(d, 22)), c.last_row) << c.what;
        EXPECT_EQ(check_invariant(), "") << c.what;
    }
}

TEST(TextEntry, BackspaceAtTheTopRowJoinsWithTheLineAbove) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = numbered_lines(60)}, r);
    d.type("<PgDn><PgDn><PgUp>");  // line 21 on the top row
    EXPECT_EQ(trimmed(inner_row(d, 2)), "line 21");
    d.type("<BS>");
    EXPECT_EQ(shown_line(d), 20);
    EXPECT_EQ(shown_column(d), 8);
    EXPECT_EQ(d.cursor_row(), 2);
    EXPECT_EQ(trimmed(inner_row(d, 2)), "line 20line 21");
    EXPECT_EQ(trimmed(inner_row(d, 3)), "line 22");
    EXPECT_EQ(trimmed(inner_row(d, 22)), "line 41");
    EXPECT_EQ(check_invariant(), "");
}

TEST(TextEntry, TypingInsideTheBlockExtendsItAndAtItsEdgesDoesNot) {
    struct Case {
        const char* keys;
        TextPos start;
        TextPos end;
    } cases[] = {
        {"x", 3, 5},                              // before the block: it moves
        {"<Right><Right>x", 3, 5},                // at its first character: outside
        {"<Right><Right><Right>x", 2, 5},         // inside: it grows
        {"<Right><Right><Right><Right>x", 2, 4},  // right after it: outside
        {"<Right><Right><Right><BS>", 2, 3},
        {"<Right><Right><Del>", 2, 3},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "abcdef"}, r);
        EditorState& s = editor_state();
        // The block is set straight in the state, not marked with keys, so the screen does not
        // show it until the next redraw. It covers "cd".
        s.block_start = 2;
        s.block_end = 4;
        d.type("<Ctrl-PgUp>");  // redraws the window with the block
        d.type(c.keys);
        EXPECT_EQ(s.block_start, c.start) << c.keys;
        EXPECT_EQ(s.block_end, c.end) << c.keys;
        // One line without TABs shows position p at screen column 1 + p. Cells of the block have
        // attribute 0x17 and the others 0x1F. Seven cells cover the longest result, "abcdef" with
        // one character added; after a deletion the last ones lie behind the text and must look
        // unmarked.
        for (int p = 0; p < 7; ++p) {
            const bool inside = p >= c.start && p < c.end;
            EXPECT_EQ(d.attr(2, 1 + p), inside ? 0x17 : 0x1F) << c.keys << " at " << p;
        }
    }
}

TEST(TextEntry, DeleteWordRemovesABlockInsideTheWord) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "abcdef ghi"}, r);
    EditorState& s = editor_state();
    s.block_start = 2;
    s.block_end = 4;
    d.type("<Ctrl-T>");
    EXPECT_EQ(text_now(), " ghi");
    // The deleted word [0, 6) held the whole block [2, 4), so both ends fall back to 0, where the
    // deletion began, and the block is empty.
    EXPECT_EQ(s.block_start, 0);
    EXPECT_EQ(s.block_end, 0);
}

// A deletion whose text the paste buffer cannot hold asks first; no keeps
// the text, yes deletes it without a copy.
TEST(TextEntry, ADeletionThePasteBufferCannotHoldAsksFirst) {
    struct Case {
        const char* keys;
        const char* answer;
        bool deleted;
    } cases[] = {
        {"<Ctrl-Y>", "n", false},
        {"<Ctrl-Y>", "y", true},
        {"<Ctrl-Q>y", "n", false},
        {"<Ctrl-T>", "y", true},
    };
    // Room for the question's box, not for the line.
    const std::string line(20000, 'w');
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = line + "\nrest"}, r);
        // Taken after start_edit, so that the run opens with its memory available and just the
        // deletion runs short. 8000 bytes stay free against a line of 20000.
        HeapCharge hog(heap_available() - 8000);
        d.type(c.keys);
        // The run is waiting for its answer at this point, so the question is still on the screen.
        EXPECT_NE(d.dump().find("Not enough storage for paste-buffer, continue (y/n):"),
                  std::string::npos)
            << d.dump();
        d.type(c.answer);
        // Ctrl-Y removes the line with its break, leaving "rest". The other two keys stop at the
        // break, so "\nrest" stays.
        const std::string after = std::string(c.keys) == "<Ctrl-Y>" ? "rest" : "\nrest";
        EXPECT_EQ(text_now(), c.deleted ? after : line + "\nrest") << c.keys << c.answer;
        // The buffer is empty after either answer: going on with the deletion does not store a
        // part of the line.
        EXPECT_EQ(paste_buffer().length(), 0u) << c.keys << c.answer;
        EXPECT_EQ(check_invariant(), "") << c.keys;
    }
}

}  // namespace
}  // namespace kalm

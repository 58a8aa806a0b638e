// Search and replace seen from the keyboard: where the cursor lands, what
// the text becomes, what the prompt line shows, and the limits.
#include "commands/search_replace.h"

#include <gtest/gtest.h>

#include <random>

#include "commands/block_fixture.h"
#include "editor/edit_fixture.h"
#include "editor/editor_run.h"
#include "editor/editor_state.h"
#include "editor/motion_fixture.h"

namespace kalm {
namespace {

using test::EditArgs;
using test::EditResults;
using test::inner_row;
using test::shown_column;
using test::shown_line;
using test::start_edit;
using test::text_now;
using test::trimmed;

constexpr int kPromptRow = 22;  // the main window's last text row

struct SearchCase {
    const char* what;
    const char* text;
    const char* keys;
    int line;  // where the cursor then stands
    int column;
};

void expect_searches(const SearchCase* cases, std::size_t n, bool text_mode = false) {
    for (std::size_t i = 0; i < n; ++i) {
        const SearchCase& c = cases[i];
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = c.text, .text_mode = text_mode}, r);
        const std::string before = text_now();
        d.type(c.keys);
        EXPECT_EQ(shown_line(d), c.line) << c.what;
        EXPECT_EQ(shown_column(d), c.column) << c.what;
        EXPECT_EQ(d.cursor_row(), 1 + c.line) << c.what;
        EXPECT_EQ(text_now(), before) << c.what;
        EXPECT_EQ(check_invariant(), "") << c.what;
        // The prompt is gone again.
        EXPECT_EQ(inner_row(d, kPromptRow).find("text: "), std::string::npos) << c.what;
    }
}

TEST(Search, FindsForwardFromThePositionAfterTheCursor) {
    const SearchCase cases[] = {
        {"the occurrence under the cursor is skipped", "abc x abc y abc", "<Ctrl-F3>abc<Ctrl-F3>",
         1, 7},
        {"Search again steps on", "abc x abc y abc", "<Ctrl-F3>abc<Ctrl-F3><Shift-F3>", 1, 13},
        {"and then stays on the last one", "abc x abc y abc",
         "<Ctrl-F3>abc<Ctrl-F3><Shift-F3><Shift-F3><Shift-F3>", 1, 13},
        {"F10 ends the entry too", "x\ny\nz found", "<Ctrl-F3>found<F10>", 3, 3},
        {"on another line", "one\ntwo\nthree two", "<Ctrl-F3>two<Ctrl-F3><Shift-F3>", 3, 7},
        {"not found: the cursor stays", "one two", "<Right><Ctrl-F3>zzz<Ctrl-F3>", 1, 2},
        {"an empty search text finds nothing", "one two", "<Right><Ctrl-F3><Ctrl-F3>", 1, 2},
        {"at the text end nothing is found", "ab ab", "<Ctrl-PgDn><Ctrl-F3>ab<Ctrl-F3>", 1, 6},
        {"a text running past the end is no occurrence", "x abc ab", "<Ctrl-F3>abcd<Ctrl-F3>", 1,
         1},
        {"letters match either case", "x ABC", "<Ctrl-F3>abc<Ctrl-F3>", 1, 3},
        {"mixed case too", "x aBc", "<Ctrl-F3>AbC<Ctrl-F3>", 1, 3},
        {"u with diaeresis finds its capital", "x \x9A", "<Ctrl-F3><#129><Ctrl-F3>", 1, 3},
        {"and the capital finds the small letter", "x \x81", "<Ctrl-F3><#154><Ctrl-F3>", 1, 3},
        {"a digit does not find its shifted key", "x ! 1", "<Ctrl-F3>1<Ctrl-F3>", 1, 5},
        {"Enter in the entry is a line break", "ab cd\nab\ncd", "<Ctrl-F3>b<Enter>c<Ctrl-F3>", 2,
         2},
        {"a TAB in the search text", "a b\ta\tb", "<Ctrl-F3>a<Tab>b<Ctrl-F3>", 1, 9},
        {"Ctrl-Q F: Enter ends the entry", "one\ntwo", "<Ctrl-Q>ftwo<Enter>", 2, 1},
        {"Ctrl-O searches again", "a.a.a", "<Ctrl-Q>fa<Enter><Ctrl-O>", 1, 5},
        {"the previous search text is proposed", "ab ab ab", "<Ctrl-F3>ab<Ctrl-F3><Ctrl-Q>f<Enter>",
         1, 7},
        {"typing replaces the proposal", "ab cd", "<Ctrl-F3>ab<Ctrl-F3><Ctrl-F3>cd<Ctrl-F3>", 1, 4},
        {"an editing key keeps it", "abc abcd abcd",
         "<Ctrl-F3>abc<Ctrl-F3><Ctrl-F3><End>d<Ctrl-F3>", 1, 10},
    };
    expect_searches(cases, std::size(cases));
}

// The scan that skips to candidates finds exactly what trying every
// position with text_matches_at finds: texts long enough for the wide
// steps, occurrences at every offset, near the end, national letters.
TEST(Search, TheScanFindsWhatTheComparisonFinds) {
    TestDriver d;
    int mismatches = 0;
    int found = 0;
    d.start([&] {
        std::mt19937 random(7);
        const std::string alphabet = "aAbB\x81\x9A \n.";
        const auto pick = [&](std::size_t n) {
            std::string t;
            for (std::size_t i = 0; i < n; ++i) t += alphabet[random() % alphabet.size()];
            return t;
        };
        for (int round = 0; round < 300; ++round) {
            // Mostly dots, so that the wide steps have room between candidates.
            std::string text(random() % 700, '.');
            for (int k = 0; k < 6; ++k)
                if (!text.empty()) text[random() % text.size()] = alphabet[random() % 8];
            const std::string needle = pick(1 + random() % (round % 10 == 0 ? 44 : 5));
            if (!text.empty() && round % 2 == 0)
                text.replace(random() % text.size(), 0, needle);  // at least one occurrence
            TextBuffer buffer(text);
            EditorState& s = editor_state();
            s.text = &buffer;
            s.text_end = s.buffer_end = buffer.length();
            for (TextPos start = 0; start < buffer.length(); start += 1 + random() % 97) {
                TextPos expected = s.text_end;
                for (TextPos p = start + 1; p < s.text_end && expected == s.text_end; ++p)
                    if (text_matches_at(p, needle)) expected = p;
                s.cursor = start;
                const bool hit = find_forward(needle);
                if (hit != (expected != s.text_end) || (hit && s.cursor != expected)) ++mismatches;
                found += hit;
            }
            s.text = nullptr;
        }
        return 0;
    });
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(found, 100);
}

// In text mode a wrapped line ends in a soft break, which a blank of the
// search text does not match.
TEST(Search, ABlankDoesNotMatchASoftBreak) {
    const std::string words =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
        "fifteen sixteen";
    const SearchCase cases[] = {
        {"across the wrap", words.c_str(), "<Ctrl-F3>thirteen fourteen<Ctrl-F3>", 1, 1},
        {"beside it", words.c_str(), "<Ctrl-F3>fourteen fifteen<Ctrl-F3>", 2, 1},
    };
    expect_searches(cases, std::size(cases), true);
}

// The prompt on the window's last row in the status line's colours, the
// text cursor's cell marked, and the cursor line kept above the prompt.
TEST(Search, AsksOnTheLastRowWithTheCursorCellMarked) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = test::numbered_lines(40)}, r);
    // Line 21 stands on the last row; the prompt takes that row.
    for (int i = 0; i < 20; ++i) d.type("<Down>");
    ASSERT_EQ(d.cursor_row(), kPromptRow);
    d.type("<Right><Ctrl-F3>xy");
    const std::uint8_t status = d.attr(1, 1);
    EXPECT_EQ(inner_row(d, kPromptRow).substr(0, 21), "Search text, text: xy");
    EXPECT_EQ(d.attr(kPromptRow, 1), status);
    EXPECT_EQ(trimmed(inner_row(d, kPromptRow - 1)), "line 21");
    EXPECT_EQ(d.attr(kPromptRow - 1, 2), status);  // the cell under the text cursor
    EXPECT_EQ(d.attr(kPromptRow - 1, 3), kMainAttribute);
    EXPECT_EQ(d.cursor_row(), kPromptRow);
    EXPECT_EQ(d.cursor_column(), 22);
    d.type("<Esc>");
    EXPECT_EQ(trimmed(inner_row(d, kPromptRow)), "line 22");
    EXPECT_EQ(d.attr(kPromptRow - 1, 2), kMainAttribute);
    EXPECT_EQ(shown_line(d), 21);
    EXPECT_EQ(shown_column(d), 2);
    EXPECT_EQ(d.cursor_row(), kPromptRow - 1);
    EXPECT_EQ(check_invariant(), "");
}

// In a window narrower than the prompts the prompt is cut at the right
// edge and the field takes the last cell; searching and replacing work
// as anywhere.
TEST(Search, AWindowNarrowerThanThePrompt) {
    TestDriver d;
    EditResults r;
    test::start_edit_in(d, {.text = "one\ntwo\nthree two"}, r, 16, 6);
    d.type("<Ctrl-F3>");
    EXPECT_EQ(d.text(4, 1, 14), "Search text, t");
    d.type("two<Ctrl-F3><Shift-F3>");
    EXPECT_EQ(editor_state().cursor, 14);
    d.type("<Ctrl-F4>two<Ctrl-F4>2<Ctrl-F4>n");
    EXPECT_EQ(text_now(), "one\ntwo\nthree two");  // nothing after the cursor
    d.type("<Ctrl-PgUp><Shift-F4>yy");
    EXPECT_EQ(text_now(), "one\n2\nthree 2");
    EXPECT_EQ(check_invariant(), "");
    EXPECT_EQ(d.error_number(), 0);
}

// Found far below the window, the occurrence is brought into view.
TEST(Search, FindsThroughALongText) {
    TestDriver d;
    EditResults r;
    std::string text = test::numbered_lines(3000) + "\nthe needle here";
    start_edit(d, {.text = text}, r);
    d.type("<Ctrl-F3>NEEDLE<Ctrl-F3>");
    EXPECT_EQ(shown_line(d), 3001);
    EXPECT_EQ(shown_column(d), 5);
    EXPECT_EQ(inner_row(d, d.cursor_row()).substr(0, 15), "the needle here");
    EXPECT_EQ(d.cursor_column(), 5);
    EXPECT_EQ(check_invariant(), "");
}

// A search text of 44 characters, the most the field takes, holding line
// breaks and tabs.
TEST(Search, TheLongestSearchTextWithBreaksAndTabs) {
    const std::string needle = "alpha\tbeta\ngamma\tdelta\nepsilon zeta eta th";  // 42
    ASSERT_EQ(needle.size(), 42u);
    const std::string longest = needle + "et";
    const std::string text = "start\n" + longest + "a\n" + longest + "X";
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = text}, r);
    std::string keys = "<Ctrl-F3>";
    for (char c : longest + "zzz") {
        if (c == '\t')
            keys += "<Tab>";
        else if (c == '\n')
            keys += "<Enter>";
        else
            keys += c;
    }
    d.type(keys + "<Ctrl-F3>");
    EXPECT_EQ(search_text(), longest);  // the 45th character and on were not taken
    EXPECT_EQ(shown_line(d), 2);
    EXPECT_EQ(shown_column(d), 1);
    d.type("<Shift-F3>");
    EXPECT_EQ(shown_line(d), 5);
    EXPECT_EQ(shown_column(d), 1);
    d.type("<Shift-F3>");
    EXPECT_EQ(shown_line(d), 5);
    EXPECT_EQ(check_invariant(), "");
}

// The texts live for the program run: a nested run offers them, and a run
// after it searches with them.
TEST(Search, TheSearchTextOutlivesTheRun) {
    TestDriver d;
    d.start([] {
        init_video();
        init_windows();
        make_window(1, kMainAttribute, kMainAttribute, "", 0, 0, 24, 80);
        std::string result;
        std::uint16_t position = 0, status = 0;
        edit_text_basic("a b a", result, "KALMit V1.0 ", "one", "", 0, "", EditMode::edit_copy,
                        true, true, false, position, status);
        edit_text_basic("xx b", result, "KALMit V1.0 ", "two", "", 0, "", EditMode::edit_copy, true,
                        true, false, position, status);
        return 0;
    });
    d.type("<Ctrl-F3>b<Ctrl-F3><F10><Shift-F3>");
    EXPECT_EQ(shown_column(d), 4);
    d.type("<Ctrl-F3>");
    EXPECT_EQ(inner_row(d, kPromptRow).substr(0, 20), "Search text, text: b");
    d.type("<Esc><F10>");
    EXPECT_TRUE(d.finished());
}

// A view run's status line has no status text before "  Line ".
int view_line(const TestDriver& d) {
    return test::shown_number(d, 7);
}
int view_column(const TestDriver& d) {
    return test::shown_number(d, 17);
}

// In view mode a typed character is searched for; the stored search text
// stays as it was.
TEST(Search, ViewModeSearchesForATypedCharacter) {
    TestDriver d;
    d.start([] {
        init_video();
        init_windows();
        make_window(1, kMainAttribute, kMainAttribute, "", 0, 0, 24, 80);
        view_text("topics:\nalpha\nbeta\n\nwhat is kalm?\n");
        return 0;
    });
    d.type("k");
    EXPECT_EQ(view_line(d), 5);
    EXPECT_EQ(view_column(d), 9);
    d.type("<Enter>");
    EXPECT_EQ(view_line(d), 5);
    EXPECT_EQ(view_column(d), 14);
    d.type("A");  // letters match either case
    EXPECT_EQ(view_line(d), 5);
    EXPECT_EQ(view_column(d), 14);
    d.type("<Ctrl-PgUp>b<Enter><Enter>");
    EXPECT_EQ(view_line(d), 4);
    EXPECT_EQ(view_column(d), 1);
    EXPECT_EQ(search_text(), "");
    d.type("<Ctrl-Q>fs<Enter>");
    EXPECT_EQ(view_line(d), 5);
    EXPECT_EQ(view_column(d), 7);
    d.type("<Esc>");
    EXPECT_TRUE(d.finished());
}

// While a block is marked, a typed character and the search commands
// carry the block's end along.
TEST(Search, MarkingABlockFollowsTheSearch) {
    const struct {
        const char* keys;
        const char* block;
    } cases[] = {
        {"<Ctrl-K>mf", "0,14"},
        {"<Ctrl-K>mf<Enter>", "0,18"},
        {"<Ctrl-K>m<Ctrl-F3>ee<Ctrl-F3>", "0,11"},
        {"<Ctrl-K>m<Ctrl-F3>zz<Ctrl-F3>", "0,0"},
        {"<Down><Ctrl-K>m<Ctrl-Q>fO<Enter><Ctrl-O>", "8,15"},
        {"<Ctrl-K>m<Ctrl-F3><Esc>f", "0,14"},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "one two\nthree four\nfive"}, r);
        d.type(c.keys);
        EXPECT_EQ(test::block_now(), c.block) << c.keys;
        EXPECT_EQ(editor_state().cursor, editor_state().block_end) << c.keys;
        EXPECT_EQ(test::shown_block_cells(d), test::expected_block_cells()) << c.keys;
        EXPECT_EQ(check_invariant(), "") << c.keys;
        d.type("<Ctrl-K>i");
        EXPECT_FALSE(editor_state().block_marking) << c.keys;
    }
}

// --- Replace ---------------------------------------------------------------

struct ReplaceCase {
    const char* what;
    const char* text;
    const char* keys;
    const char* expected;
    int line;  // where the cursor then stands
    int column;
};

void expect_replaces(const ReplaceCase* cases, std::size_t n, bool text_mode = false) {
    for (std::size_t i = 0; i < n; ++i) {
        const ReplaceCase& c = cases[i];
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = c.text, .text_mode = text_mode}, r);
        d.type(c.keys);
        EXPECT_EQ(text_now(), c.expected) << c.what;
        EXPECT_EQ(shown_line(d), c.line) << c.what;
        EXPECT_EQ(shown_column(d), c.column) << c.what;
        EXPECT_EQ(d.cursor_row(), 1 + c.line) << c.what;
        EXPECT_EQ(check_invariant(), "") << c.what;
        EXPECT_EQ(search_state().replace_answer[0], 'y') << c.what;
        d.type("<F10>");
        ASSERT_TRUE(r.returned) << c.what;
        EXPECT_EQ(r.text, c.expected) << c.what;
    }
}

TEST(Replace, ReplacesForwardAsAnswered) {
    const ReplaceCase cases[] = {
        {"n: every occurrence, each search after the last replacement", "xaaaa",
         "<Ctrl-F4>aa<Ctrl-F4>a<Ctrl-F4>n", "xaa", 1, 1},
        {"y, n and r at the questions", "x a a a a a", "<Ctrl-F4>a<Ctrl-F4>b<Ctrl-F4>yynr",
         "x b a b b b", 1, 7},
        {"the cursor goes back to the last occurrence asked about", "x a\na\na",
         "<Ctrl-F4>a<Ctrl-F4>b<Ctrl-F4>yynn", "x b\na\na", 3, 1},
        {"without asking it goes back where it started", "x a\na\na",
         "<Down><Ctrl-F4>a<Ctrl-F4>b<Ctrl-F4>n", "x a\na\nb", 2, 1},
        {"the occurrence under the cursor is never one", "aXa", "<Ctrl-F4>a<Ctrl-F4>b<Ctrl-F4>n",
         "aXb", 1, 1},
        {"letters match either case", "x Foo FOO", "<Ctrl-F4>foo<Ctrl-F4>bar<Ctrl-F4>N",
         "x bar bar", 1, 1},
        {"Y answers yes", "x a", "<Ctrl-F4>a<Ctrl-F4>b<Ctrl-F4>yY", "x b", 1, 3},
        {"a wrong answer to the prompting question asks again", "x a",
         "<Ctrl-F4>a<Ctrl-F4>b<Ctrl-F4>qn", "x b", 1, 1},
        {"any other answer leaves the occurrence", "x a a", "<Ctrl-F4>a<Ctrl-F4>b<Ctrl-F4>yqy",
         "x a b", 1, 5},
        {"an empty new text removes", "xaaa", "<Ctrl-F4>a<Ctrl-F4><Ctrl-F4>n", "x", 1, 1},
        {"an empty old text finds nothing", "xaaa", "<Ctrl-F4><Ctrl-F4>b<Ctrl-F4>n", "xaaa", 1, 1},
        {"a longer new text", "x.y.z", "<Ctrl-F4>.<Ctrl-F4>---<Ctrl-F4>n", "x---y---z", 1, 1},
        {"Enter in an entry is a line break", "one two", "<Ctrl-F4> <Ctrl-F4><Enter><F10>n",
         "one\ntwo", 1, 1},
        {"WordStar: Enter ends the entries", "one two", "<Ctrl-Q>atwo<Enter>2<Enter>n", "one 2", 1,
         1},
        {"r asks no more", "x a a a", "<Ctrl-F4>a<Ctrl-F4>aa<Ctrl-F4>yr", "x aa aa aa", 1, 3},
    };
    expect_replaces(cases, std::size(cases));
}

TEST(Replace, AgainUsesTheStoredTextsAndAlwaysAsks) {
    const ReplaceCase cases[] = {
        {"Replace again asks even after n", "x a a a",
         "<Ctrl-F4>a<Ctrl-F4>b<Ctrl-F4>n<Ctrl-PgUp>aaa<Ctrl-PgUp><Shift-F4>yn", "abax b b b", 1, 3},
        {"Ctrl-L is the same", "x a a", "<Ctrl-Q>aa<Enter>b<Enter>y<Esc><Ctrl-PgUp><Ctrl-L>ny",
         "x a b", 1, 5},
        {"Search again looks for the old text", "x a b a",
         "<Ctrl-F4>a<Ctrl-F4>c<Ctrl-F4>y<Esc><Shift-F3>", "x a b a", 1, 7},
        {"before any replace, Replace again asks with the empty texts", "x a", "<Shift-F4>", "x a",
         1, 1},
    };
    expect_replaces(cases, std::size(cases));
}

// Text mode wraps the paragraph again after each replacement.
TEST(Replace, TextModeRewrapsAfterEachReplacement) {
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    const std::string text = words + "\nnext";
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = text, .text_mode = true}, r);
    d.type("<Ctrl-F4>e<Ctrl-F4>EEE<Ctrl-F4>n");
    const std::string changed = text_now();
    EXPECT_NE(changed.find('\r'), std::string::npos);
    std::string expected;
    for (char c : text) expected += c == 'e' ? std::string("EEE") : std::string(1, c);
    std::string blanked = changed;
    for (char& c : blanked)
        if (c == '\r') c = ' ';
    EXPECT_EQ(blanked, expected);
    // No display line is longer than the wrap width.
    std::size_t start = 0;
    while (start < changed.size()) {
        std::size_t end = changed.find_first_of("\r\n", start);
        if (end == std::string::npos) end = changed.size();
        EXPECT_LE(end - start, 77u);
        start = end + 1;
    }
    EXPECT_EQ(check_invariant(), "");
}

// While the question is open the occurrence's first character blinks in
// the status line's colours, and the window shows it.
TEST(Replace, TheOccurrenceBlinksWhileAsked) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = test::numbered_lines(200) + "\nthe target"}, r);
    d.type("<Ctrl-F4>target<Ctrl-F4>goal<Ctrl-F4>y");
    const std::uint8_t status = d.attr(1, 1);
    EXPECT_EQ(inner_row(d, kPromptRow).substr(0, 29), "Replace Yes/No/Rest (y/n/r): ");
    EXPECT_EQ(d.attr(kPromptRow, 1), status);
    // Find the occurrence on the screen.
    int found_row = -1;
    for (int r2 = 2; r2 < kPromptRow; ++r2)
        if (inner_row(d, r2).substr(0, 10) == "the target") found_row = r2;
    ASSERT_NE(found_row, -1) << d.dump();
    EXPECT_EQ(d.attr(found_row, 5), status | 0x80);
    EXPECT_EQ(d.attr(found_row, 6), kMainAttribute);
    d.type("y");
    EXPECT_EQ(inner_row(d, found_row).substr(0, 8), "the goal");
    EXPECT_EQ(d.attr(found_row, 5), kMainAttribute);
    EXPECT_EQ(shown_line(d), 201);
    EXPECT_EQ(shown_column(d), 5);
}

// An occurrence beyond the window's right edge is scrolled into view
// before it is asked about, and the view comes back at the end.
TEST(Replace, AnOccurrenceOffTheRightEdgeIsScrolledIntoView) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "x\n" + std::string(100, '.') + "target"}, r);
    d.type("<Ctrl-F4>target<Ctrl-F4>goal<Ctrl-F4>y");
    // The cursor's column is the window's last: text column 100 at screen
    // column 78.
    EXPECT_EQ(inner_row(d, 3).substr(71, 6), "......");
    EXPECT_EQ(d.text(3, 78, 1), "t");
    EXPECT_EQ(d.attr(3, 78), d.attr(1, 1) | 0x80);
    d.type("y");
    EXPECT_EQ(text_now(), "x\n" + std::string(100, '.') + "goal");
    EXPECT_EQ(shown_line(d), 2);
    EXPECT_EQ(shown_column(d), 101);
    EXPECT_EQ(d.text(3, 78, 1), "g");
    EXPECT_EQ(check_invariant(), "");
    d.type("<Home>");
    EXPECT_EQ(trimmed(inner_row(d, 3)), std::string(78, '.'));
}

// Esc at any prompt: the text, the cursor and the changed flags stay; the
// window is whole again. A text whose entry was ended before stays taken.
TEST(Replace, EscAtEveryPromptChangesNothing) {
    const struct {
        const char* keys;
        const char* search_text;
        const char* replacement_text;
    } cases[] = {
        {"<Ctrl-F3><Esc>", "", ""},
        {"<Ctrl-F3>zz<Esc>", "", ""},
        {"<Ctrl-Q>f<Esc>", "", ""},
        {"<Ctrl-F4><Esc>", "", ""},
        {"<Ctrl-F4>b<Esc>", "", ""},
        {"<Ctrl-F4>b<Ctrl-F4><Esc>", "b", ""},
        {"<Ctrl-F4>b<Ctrl-F4>c<Ctrl-F4><Esc>", "b", "c"},
        {"<Ctrl-Q>a<Esc>", "", ""},
        {"<Ctrl-Q>ab<Enter><Esc>", "b", ""},
        {"<Ctrl-Q>ab<Enter>c<Enter><Esc>", "b", "c"},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "ab\nab\nab"}, r);
        d.type("<Down><Right>");
        d.type(c.keys);
        EXPECT_EQ(text_now(), "ab\nab\nab") << c.keys;
        EXPECT_EQ(shown_line(d), 2) << c.keys;
        EXPECT_EQ(shown_column(d), 2) << c.keys;
        EXPECT_FALSE(editor_state().changed_since_save) << c.keys;
        for (int row = 2; row <= 4; ++row) EXPECT_EQ(trimmed(inner_row(d, row)), "ab") << c.keys;
        EXPECT_EQ(trimmed(inner_row(d, kPromptRow)), "") << c.keys;
        EXPECT_EQ(d.attr(3, 2), kMainAttribute) << c.keys;  // the cursor cell's mark is gone
        EXPECT_EQ(check_invariant(), "") << c.keys;
        EXPECT_EQ(search_text(), c.search_text) << c.keys;
        EXPECT_EQ(replacement_text(), c.replacement_text) << c.keys;
        d.type("<Esc>");
        EXPECT_TRUE(r.returned) << c.keys;
    }
}

// Esc at the question leaves that occurrence and ends the loop; what was
// replaced before stays.
TEST(Replace, EscAtTheQuestionEndsTheLoop) {
    const ReplaceCase cases[] = {
        {"at the first question", "x a a", "<Ctrl-F4>a<Ctrl-F4>b<Ctrl-F4>y<Esc>", "x a a", 1, 3},
        {"after a replacement", "x a a a", "<Ctrl-F4>a<Ctrl-F4>b<Ctrl-F4>yy<Esc>", "x b a a", 1, 5},
    };
    expect_replaces(cases, std::size(cases));
}

// The second prompt follows the old text only in a window wider than the
// screen allows; here it always takes the row's start.
TEST(Replace, TheNewTextPromptStartsAtTheLeftColumn) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "x"}, r);
    d.type("<Ctrl-F4>twenty characters...<Ctrl-F4>");
    EXPECT_EQ(inner_row(d, kPromptRow).substr(0, 10), "New text: ");
    EXPECT_EQ(trimmed(inner_row(d, kPromptRow)), "New text:");
    d.type("new<Ctrl-F4>");
    EXPECT_EQ(trimmed(inner_row(d, kPromptRow)), "Prompt before replacing (y/n):");
    d.type("<Esc>");
}

// Replacing a by aa with r ends: each search goes on after the new text.
TEST(Replace, ABecomingAaEnds) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = std::string(30000, 'a')}, r);
    d.type("<Ctrl-F4>a<Ctrl-F4>aa<Ctrl-F4>yr");
    // The a under the cursor is no occurrence.
    EXPECT_EQ(text_now(), std::string(59999, 'a'));
    EXPECT_EQ(shown_line(d), 1);
    EXPECT_EQ(shown_column(d), 2);
    EXPECT_EQ(check_invariant(), "");
}

// Without prompting the screen is drawn once, at the end.
TEST(Replace, WithoutPromptingTheScreenIsShownOnce) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "ab\n";
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = text}, r);
    d.type("<Ctrl-F4>b<Ctrl-F4>cd<Ctrl-F4>");
    const int before = d.presentations();
    d.type("n");
    EXPECT_EQ(d.presentations(), before + 1);
    std::string expected;
    for (int i = 0; i < 2000; ++i) expected += "acd\n";
    EXPECT_EQ(text_now(), expected);
    EXPECT_EQ(trimmed(inner_row(d, 2)), "acd");
}

// A replacement that would take the text past 65,519 bytes: message 1501,
// that occurrence as it was, every replacement before it kept.
TEST(Replace, AReplacementThatDoesNotFitEndsWith1501) {
    const std::string long_new(44, 'N');
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "x" + std::to_string(i % 10) + "\n";
    text += std::string(40000 - text.size(), '.');
    const std::size_t room = 65519 - (text.size() + 1);
    const std::size_t fitting = room / 43;
    std::string expected;
    int seen = 0;
    for (char c : text) {
        if (c == 'x' && static_cast<std::size_t>(seen++) < fitting)
            expected += long_new;
        else
            expected += c;
    }
    for (const char* answer : {"n", "yr"}) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "." + text}, r);
        d.type(std::string("<Ctrl-F4>x<Ctrl-F4>") + long_new + "<Ctrl-F4>" + answer);
        EXPECT_NE(d.dump().find("Text buffer full"), std::string::npos) << answer << d.dump();
        d.type(" ");
        EXPECT_EQ(text_now(), "." + expected) << answer;
        // The cursor stands on the occurrence that did not fit.
        EXPECT_EQ(shown_line(d), static_cast<int>(fitting) + 1) << answer;
        EXPECT_EQ(shown_column(d), 1) << answer;
        EXPECT_EQ(check_invariant(), "") << answer;
        EXPECT_EQ(search_state().replace_answer[0], 'y');
    }
}

// The same with prompting, near the limit: the first fits, the second not.
TEST(Replace, APromptedReplacementThatDoesNotFit) {
    std::string text = "start x x";
    text += std::string(65519 - 50 - text.size(), '-');
    ASSERT_EQ(65519 - text.size(), 50u);
    const std::string long_new(44, 'N');
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = text}, r);
    d.type("<Ctrl-F4>x<Ctrl-F4>" + long_new + "<Ctrl-F4>yy");
    EXPECT_EQ(d.dump().find("Text buffer full"), std::string::npos);
    d.type("y");
    EXPECT_NE(d.dump().find("Text buffer full"), std::string::npos) << d.dump();
    d.type(" ");
    EXPECT_EQ(text_now(), "start " + long_new + " x" + text.substr(9));
    EXPECT_EQ(shown_line(d), 1);
    EXPECT_EQ(shown_column(d), 52);
    EXPECT_EQ(check_invariant(), "");
    // The command has ended: the next key is the editor's.
    d.type("q");
    EXPECT_EQ(text_now().substr(0, 53), "start " + long_new + " qx");
}

// The block keeps its positions through replacements; a text that got
// shorter holds it still.
TEST(Replace, TheBlockKeepsItsPositions) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "x aaaa bbbb"}, r);
    editor_state().block_start = 2;
    editor_state().block_end = 11;
    d.type("<Ctrl-F4>a<Ctrl-F4><Ctrl-F4>n");
    EXPECT_EQ(text_now(), "x  bbbb");
    EXPECT_EQ(editor_state().block_start, 2);
    EXPECT_EQ(editor_state().block_end, 7);
    EXPECT_EQ(check_invariant(), "");
}

}  // namespace
}  // namespace kalm

/*
 * Drives a line input field with typed keys and checks three things: the cells on the screen, the
 * cursor, and what edit_line leaves in the caller's buffer. Most tests describe their case with a
 * chained Field, which start_field turns into a prompt, a zero-filled buffer and an edit_line call
 * on the program thread. Tests that need a window of their own or another attribute call
 * start_dialog directly. The program thread reports through an Outcome that the test holds, so
 * screen checks can run between keys while edit_line is still waiting, and the result is read once
 * a terminator or Esc has ended it.
 */
#include "dialogs/line_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/dialog_harness.h"
#include "keyboard/command_ids.h"

namespace kalm {
namespace {

constexpr int kEnter = 13;
constexpr int kPromptRow = 22;
constexpr std::string_view kPrompt = "Name: ";
// The prompt starts in column 1 and has six characters, so the field's first cell is column 7.
// Tests that use another prompt or window give their own columns.
constexpr int kFieldColumn = 1 + static_cast<int>(kPrompt.size());  // 7

// One test case for start_field. The defaults give an empty field after "Name: " that Enter or F10
// ends; a test changes only what it is about.
struct Field {
    int prompt_row = kPromptRow;
    std::string prompt = std::string(kPrompt);
    std::string entry;  // the buffer's content at entry
    // The size counts the terminating null, so a field of size n takes n - 1 characters: 63 with
    // this default.
    int size = 64;
    std::optional<std::string> initial;  // the proposal
    // Takes precedence over initial when both are set.
    bool initial_is_buffer = false;
    int first = kEnter;
    int second = kTerminateInput;

    // The setters return the object itself, so they can be chained on a temporary. That temporary
    // lives until the start_field call ends, which is long enough because start_field copies it.
    Field& after_prompt(int row, std::string text) {
        prompt_row = row;
        prompt = std::move(text);
        return *this;
    }
    Field& with_entry(std::string text) {
        entry = std::move(text);
        return *this;
    }
    Field& with_size(int bytes) {
        size = bytes;
        return *this;
    }
    Field& with_proposal(std::string text) {
        initial = std::move(text);
        return *this;
    }
    // The proposal is the buffer itself, as the editor's prompt line has it.
    Field& proposing_the_buffer() {
        initial_is_buffer = true;
        return *this;
    }
    Field& ending_with(int first_key, int second_key) {
        first = first_key;
        second = second_key;
        return *this;
    }
};

// Written by the program thread through a reference, so it must outlive the edit_line call. The
// field sets returned last; once it is true, the other members are final.
struct Outcome {
    bool returned = false;
    bool result = false;
    std::string buffer;
};

// Opens the field after its prompt, by default on the main window's bottom
// text row.
void start_field(TestDriver& d, const Field& f, Outcome& out) {
    // The Field is captured by value because the dialog goes on running after this function has
    // returned and the caller's temporary is gone.
    start_dialog(d, [f, &out] {
        goto_cell(f.prompt_row, 1);
        // Leaves the cursor behind the prompt; edit_line opens its field at the cursor.
        put_string(f.prompt);
        // Room for the larger of the field and the entry content. With entry "abcdefgh" and size 6
        // the buffer gets 9 bytes, not 6, so the whole entry and its null fit. The zero fill
        // supplies that null after the copy.
        std::vector<char> buffer(std::max<std::size_t>(f.size, f.entry.size() + 1), '\0');
        std::copy(f.entry.begin(), f.entry.end(), buffer.begin());
        // A null proposal opens the field empty even when the buffer has content; that content can
        // then still be recalled with F8.
        const char* initial = f.initial_is_buffer ? buffer.data()
                              : f.initial         ? f.initial->c_str()
                                                  : nullptr;
        out.result = edit_line(buffer.data(), f.size, initial, f.first, f.second);
        out.buffer = buffer.data();
        out.returned = true;
    });
}

std::string field_text(const TestDriver& d, int count) {
    return d.text(kPromptRow, kFieldColumn, count);
}

// The proposal is shown with the cursor on its first cell, not behind it. A character as the first
// key clears the whole proposal, so the two cells after the x must be blank again.
TEST(LineInput, FirstTypedCharacterReplacesTheProposal) {
    TestDriver d;
    Outcome out;
    start_field(d, Field{}.with_proposal("*.*"), out);
    EXPECT_EQ(field_text(d, 5), "*.*  ");
    EXPECT_EQ(d.cursor_column(), kFieldColumn);
    d.type("x");
    EXPECT_EQ(field_text(d, 5), "x    ");
    EXPECT_EQ(d.cursor_row(), kPromptRow);
    EXPECT_EQ(d.cursor_column(), kFieldColumn + 1);
    d.type("<Enter>");
    ASSERT_TRUE(out.returned);
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.buffer, "x");
}

// End moves behind the three characters and x becomes the fourth, so the cursor stands at column 7
// + 4 = 11.
TEST(LineInput, AnEditingKeyFirstKeepsTheProposal) {
    TestDriver d;
    Outcome out;
    start_field(d, Field{}.with_proposal("*.*"), out);
    d.type("<End>x");
    EXPECT_EQ(field_text(d, 5), "*.*x ");
    EXPECT_EQ(d.cursor_column(), kFieldColumn + 4);
    d.type("<Enter>");
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(out.buffer, "*.*x");
    EXPECT_EQ(d.beeps(), 0);
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
struct KeyCase {
    const char* name;
    const char* keys;
    const char* expected;
};

class LineInputKeys : public ::testing::TestWithParam<KeyCase> {};

// Each key sequence starts with something other than a character, so the ten-letter proposal stays
// and is edited in place.
TEST_P(LineInputKeys, EditTheProposal) {
    TestDriver d;
    Outcome out;
    start_field(d, Field{}.with_proposal("abcdefghij"), out);
    d.type(GetParam().keys);
    d.type("<Enter>");
    ASSERT_TRUE(out.returned) << GetParam().name;
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.buffer, GetParam().expected);
    // The screen shows what was returned, and nothing after it.
    const std::string expected = GetParam().expected;
    // The longest expected text has 11 characters, so comparing 12 cells also proves that the cell
    // behind it is blank. A case expecting more than 12 would make the blank count wrap around.
    EXPECT_EQ(field_text(d, 12), expected + blanks(12 - expected.size()));
}

// An X typed after the moves marks where the cursor was. The word keys jump eight characters
// whatever the text is: from 0 to 8 gives "abcdefghXij", from 10 back to 2 gives "abXcdefghij",
// and a second jump right from 8 stops at 10. The ignored keys still count as the first key, which
// is why the X after Ctrl-E or F9 is inserted instead of replacing the proposal.
INSTANTIATE_TEST_SUITE_P(
    Table, LineInputKeys,
    ::testing::Values(KeyCase{"Del", "<Home><Del>", "bcdefghij"},
                      KeyCase{"Backspace", "<End><BS><BS>", "abcdefgh"},
                      KeyCase{"BackspaceAtStart", "<BS>X", "Xabcdefghij"},
                      KeyCase{"LeftRight", "<Right><Right><Left>X", "aXbcdefghij"},
                      KeyCase{"RightStopsAtEnd", "<End><Right>X", "abcdefghijX"},
                      KeyCase{"WordRight", "<Ctrl-Right>X", "abcdefghXij"},
                      KeyCase{"WordRightStopsAtEnd", "<Ctrl-Right><Ctrl-Right>X", "abcdefghijX"},
                      KeyCase{"WordLeft", "<End><Ctrl-Left>X", "abXcdefghij"},
                      KeyCase{"WordLeftStopsAtStart", "<Ctrl-Right><Ctrl-Left><Ctrl-Left>X",
                              "Xabcdefghij"},
                      KeyCase{"WordStarEndThenStart", "<Ctrl-Q>d<Ctrl-Q>sX", "Xabcdefghij"},
                      KeyCase{"EndOfPage", "<Ctrl-End>X", "abcdefghijX"},
                      KeyCase{"DeleteToEnd", "<Right><Right><Right><Ctrl-Q>y", "abc"},
                      KeyCase{"DeleteToStart", "<Right><Right><Right><Ctrl-Q>t", "defghij"},
                      KeyCase{"DeleteLine", "<Right><Ctrl-Y>Z", "Z"},
                      KeyCase{"DeleteWordIgnored", "<Ctrl-T>", "abcdefghij"},
                      KeyCase{"GlobalCtrlEIgnored", "<Ctrl-E>X", "Xabcdefghij"},
                      KeyCase{"UnlistedCommandIgnored", "<F9>X", "Xabcdefghij"}),
    [](const auto& info) { return std::string(info.param.name); });

// Size 5 leaves four characters beside the null; e, f and g are dropped without a beep.
TEST(LineInput, TypingBeyondTheSizeIsIgnored) {
    TestDriver d;
    Outcome out;
    start_field(d, Field{}.with_size(5), out);
    d.type("abcdefg");
    EXPECT_EQ(field_text(d, 6), "abcd  ");
    d.type("<Enter>");
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(out.buffer, "abcd");
    EXPECT_EQ(d.beeps(), 0);
}

TEST(LineInput, TheProposalIsCutToTheFieldSize) {
    TestDriver d;
    Outcome out;
    start_field(d, Field{}.with_size(4).with_proposal("abcdef"), out);
    EXPECT_EQ(field_text(d, 5), "abc  ");
    d.type("<Enter>");
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(out.buffer, "abc");
}

// The 78 dashes fill columns 1 to 78 of row 21, so the field begins at row 22, column 1, and two
// characters put the cursor in column 3.
TEST(LineInput, AfterAPromptThatFillsItsRowTheFieldStartsOnTheNext) {
    TestDriver d;
    Outcome out;
    start_field(d, Field{}.after_prompt(21, std::string(78, '-')), out);
    d.type("ok");
    EXPECT_EQ(d.text(21, 1, 78), std::string(78, '-'));
    EXPECT_EQ(d.text(22, 1, 3), "ok ");
    EXPECT_EQ(d.cursor_row(), 22);
    EXPECT_EQ(d.cursor_column(), 3);
    d.type("<Enter>");
    EXPECT_EQ(out.buffer, "ok");
}

// Here there is no next row to move to. The cursor stays in column 78, yet the typed characters
// still reach the buffer.
TEST(LineInput, AfterAPromptThatFillsTheLastRowNothingIsWrittenBelowIt) {
    TestDriver d;
    Outcome out;
    start_field(d, Field{}.after_prompt(22, std::string(78, '-')), out);
    d.type("ab");
    EXPECT_EQ(d.cell(23, 1).ch, 0xC4);  // the window's bottom frame
    EXPECT_EQ(d.cell(23, 2).ch, 0xC4);
    EXPECT_EQ(d.cursor_row(), 22);
    EXPECT_EQ(d.cursor_column(), 78);
    d.type("<Enter>");
    EXPECT_EQ(out.buffer, "ab");
}

// Recall goes by index: after "abc" it appends the entry content from index 3, "vious". After
// eight characters the index is at the end of "previous", so nothing is added.
struct RecallCase {
    const char* typed;
    const char* expected;
};

class LineInputRecall : public ::testing::TestWithParam<RecallCase> {};

// The field starts empty; F8 brings back the buffer's entry content from
// the cursor's index on.
TEST_P(LineInputRecall, PreviousLine) {
    TestDriver d;
    Outcome out;
    start_field(d, Field{}.with_entry("previous"), out);
    EXPECT_EQ(field_text(d, 8), blanks(8));
    // The typed text and F8 go in together; with nothing typed, F8 is the first key.
    d.type(std::string(GetParam().typed) + "<F8>");
    const std::string expected = GetParam().expected;
    EXPECT_EQ(field_text(d, 10), expected + blanks(10 - expected.size()));
    // The cursor stays where it was.
    EXPECT_EQ(d.cursor_column(),
              kFieldColumn + static_cast<int>(std::string(GetParam().typed).size()));
    d.type("<Enter>");
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(out.buffer, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LineInputRecall,
                         ::testing::Values(RecallCase{"", "previous"},
                                           RecallCase{"abc", "abcvious"},
                                           RecallCase{"abcdefgh", "abcdefgh"}));

TEST(LineInput, RecallIsCutToTheFieldSize) {
    TestDriver d;
    Outcome out;
    // The buffer holds more than the field takes, as a caller's work field
    // may: only size - 1 characters come back.
    start_field(d, Field{}.with_entry("abcdefgh").with_size(6), out);
    d.type("<F8><Enter>");
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(out.buffer, "abcde");
}

TEST(LineInput, EscAfterEditingRestoresTheBufferWithTabAndLineFeed) {
    TestDriver d;
    Outcome out;
    // The proposal and the result share one buffer here, so Esc must bring back the old content
    // although the field was shown from that same memory.
    start_field(d, Field{}.with_entry("a\tb\nc").proposing_the_buffer(), out);
    // TAB and LF show as the glyphs 0x10 and 0x11 while editing.
    EXPECT_EQ(field_text(d, 6),
              "a\x10"
              "b\x11"
              "c ");
    d.type("<End>zz<Home><Del>");
    // The literals are split because a hex escape takes every hex digit that follows: "\x10b"
    // would be one character, not the glyph and a b.
    EXPECT_EQ(field_text(d, 7),
              "\x10"
              "b\x11"
              "czz ");
    d.type("<Esc>");
    ASSERT_TRUE(out.returned);
    EXPECT_FALSE(out.result);
    EXPECT_EQ(out.buffer, "a\tb\nc");
}

// Esc puts back what the buffer held at entry, which was nothing; neither the proposal nor the
// typed x may remain in it.
TEST(LineInput, EscOnAnEmptyEntryLeavesAnEmptyBuffer) {
    TestDriver d;
    Outcome out;
    start_field(d, Field{}.with_proposal("proposal"), out);
    d.type("x<Esc>");
    ASSERT_TRUE(out.returned);
    EXPECT_FALSE(out.result);
    EXPECT_EQ(out.buffer, "");
}

// A terminator takes precedence over the cancelling meaning of Esc: the call succeeds and "new" is
// kept instead of "old" being restored.
TEST(LineInput, EscAsTerminatorEndsSuccessfully) {
    TestDriver d;
    Outcome out;
    start_field(d, Field{}.with_entry("old").ending_with(27, kTerminateInput), out);
    d.type("new<Esc>");
    ASSERT_TRUE(out.returned);
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.buffer, "new");
}

TEST(LineInput, GlyphsTypedOrEnteredComeBackAsTabAndLineFeed) {
    TestDriver d;
    Outcome out;
    // Enter is no terminator here: it is inserted as a line end.
    start_field(d, Field{}.ending_with(kGotoLine, kTerminateInput), out);
    // Character 16 is the glyph that stands for TAB, so typing it directly also comes back as a
    // TAB, just like the Tab key.
    d.type("1<Enter>2<Tab>3<#16>");
    EXPECT_EQ(field_text(d, 7),
              "1\x11"
              "2\x10"
              "3\x10 ");
    d.type("<F10>");
    ASSERT_TRUE(out.returned);
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.buffer, "1\n2\t3\t");
}

TEST(LineInput, EitherTerminatorEndsTheInput) {
    for (const char* key : {"<Enter>", "<F10>"}) {
        TestDriver d;
        Outcome out;
        start_field(d, Field{}, out);
        d.type(std::string("ok") + key);
        ASSERT_TRUE(out.returned) << key;
        EXPECT_TRUE(out.result);
        EXPECT_EQ(out.buffer, "ok");
    }
}

// With -1 as first terminator no ending key is needed: size 2 holds one character, and the call
// returns as soon as it is typed.
TEST(LineInput, FixedWidthFieldEndsByItself) {
    TestDriver d;
    Outcome out;
    start_field(d, Field{}.with_size(2).ending_with(-1, -1), out);
    EXPECT_FALSE(out.returned);
    d.type("q");
    ASSERT_TRUE(out.returned);
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.buffer, "q");
}

TEST(LineInput, FixedWidthFieldKeepsAnAnswerThatFillsIt) {
    TestDriver d;
    Outcome out;
    // An editing key first keeps the proposal; Right then reaches the end.
    start_field(d, Field{}.with_size(2).with_proposal("u").ending_with(-1, -2), out);
    // A full field alone does not end the input; the cursor has to get behind the last character,
    // which Right does here.
    EXPECT_FALSE(out.returned);
    d.type("<Right>");
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(out.buffer, "u");
}

// A field of exactly 20 cells: a one-row window 20 columns wide.
void start_twenty_cell_field(TestDriver& d, Outcome& out) {
    start_dialog(d, [&out] {
        // The frame takes rows 4 and 6 and columns 9 and 30, which leaves row 5, columns 10 to 29,
        // for text.
        open_window(4, 6, 9, 30, 0x07, true, 240, 0x07);
        char buffer[64] = {};
        out.result = edit_line(buffer, 64, nullptr, kEnter, kTerminateInput);
        out.buffer = buffer;
        out.returned = true;
    });
}

TEST(LineInput, TwentyCellFieldScrollsOneCharacterPerKeyBeyondTheNineteenth) {
    const std::string typed = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
    TestDriver d;
    Outcome out;
    start_twenty_cell_field(d, out);
    ASSERT_EQ(d.cursor_row(), 5);
    ASSERT_EQ(d.cursor_column(), 10);
    d.type(typed.substr(0, 19));
    EXPECT_EQ(d.text(5, 10, 20), typed.substr(0, 19) + " ");
    EXPECT_EQ(d.cursor_column(), 29);  // the last cell
    for (int n = 20; n <= 25; ++n) {
        d.type(typed.substr(static_cast<std::size_t>(n - 1), 1));
        // The cursor needs a cell behind the text, so only 19 characters fit beside it. After the
        // 20th the view starts at index 1 and shows B to T; after the 25th it starts at 6 and
        // shows G to Y.
        const std::size_t view = static_cast<std::size_t>(n - 19);
        EXPECT_EQ(d.text(5, 10, 20), typed.substr(view, 19) + " ") << n << " characters";
        EXPECT_EQ(d.cursor_column(), 29) << n << " characters";
    }
    // The frame was never touched.
    EXPECT_EQ(d.cell(5, 30).ch, 0xB3);
    d.type("<Home>");
    // With the cursor at the start no cell is kept free behind the text, so all twenty cells show
    // characters.
    EXPECT_EQ(d.text(5, 10, 20), typed.substr(0, 20));
    EXPECT_EQ(d.cursor_column(), 10);
    d.type("<End>");
    EXPECT_EQ(d.text(5, 10, 20), typed.substr(6, 19) + " ");
    EXPECT_EQ(d.cursor_column(), 29);
    d.type("<Enter>");
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(out.buffer, typed);
}

// Line up and Line down over a field of three rows of ten cells holding 45
// characters: the cursor moves a row at a time inside the view, and the view
// follows where it must.
TEST(LineInput, LineUpAndDownOverSeveralRows) {
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs";
    TestDriver d;
    Outcome out;
    start_dialog(d, [&out, text] {
        open_window(2, 6, 19, 30, 0x07, true, 240, 0x07);  // text rows 3..5, columns 20..29
        char buffer[64] = {};
        out.result = edit_line(buffer, 64, text.c_str(), kEnter, kTerminateInput);
        out.buffer = buffer;
        out.returned = true;
    });
    struct Step {
        const char* key;
        int cursor;  // index into the text
        int view;    // first visible index
    };
    // Down from 20 reaches 30, so the view moves to 1 to keep it in the last of the 30 cells; near
    // the end Down stops on the last character, 44. Up on the top row moves the view back by up to
    // ten and keeps the cursor's cell: from 14 with view 5 the view can only go to 0, so the
    // cursor lands on 9, not 4.
    const Step steps[] = {
        {"<Down>", 10, 0},   {"<Down>", 20, 0},  {"<Down>", 30, 1}, {"<Down>", 40, 11},
        {"<Down>", 44, 15},  {"<Down>", 44, 15}, {"<Up>", 34, 15},  {"<Up>", 24, 15},
        {"<Up>", 14, 5},     {"<Up>", 9, 0},     {"<Up>", 9, 0},    {"<Ctrl-X>", 19, 0},
        {"<Ctrl-E>", 19, 0},  // Ctrl-E is a global command here, not Line up
        {"<Home>", 0, 0},    {"<Down>", 10, 0},  {"<Up>", 0, 0},
    };
    for (const Step& step : steps) {
        d.type(step.key);
        // For cursor 30 and view 1 the cell is 29, which is row 3 + 2 = 5 and column 20 + 9 = 29.
        const int cell = step.cursor - step.view;
        EXPECT_EQ(d.cursor_row(), 3 + cell / 10) << step.key << " to " << step.cursor;
        EXPECT_EQ(d.cursor_column(), 20 + cell % 10) << step.key << " to " << step.cursor;
        std::string shown = d.text(3, 20, 10) + d.text(4, 20, 10) + d.text(5, 20, 10);
        std::string visible = text.substr(static_cast<std::size_t>(step.view), 30);
        visible.resize(30, ' ');
        EXPECT_EQ(shown, visible) << step.key << " to " << step.cursor;
    }
    d.type("<Enter>");
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(out.buffer, text);
}

TEST(LineInput, TextWrapsAcrossRowsAndTheCursorEndsAfterIt) {
    TestDriver d;
    Outcome out;
    std::pair<int, int> after{};
    start_dialog(d, [&out, &after] {
        open_window(2, 6, 19, 30, 0x07, true, 240, 0x07);
        goto_cell(3, 25);  // five cells left on the first row
        char buffer[64] = {};
        out.result = edit_line(buffer, 64, nullptr, kEnter, kTerminateInput);
        out.buffer = buffer;
        out.returned = true;
        // Taken before the harness waits for its last key, so this is the position edit_line
        // itself left behind.
        after = {screen_state().cursor_row, screen_state().cursor_column};
    });
    // Five characters fill columns 25 to 29, and the other five continue at the window's left text
    // column, 20, not under the field's start.
    d.type("0123456789");
    EXPECT_EQ(d.text(3, 25, 5), "01234");
    EXPECT_EQ(d.text(4, 20, 10), "56789     ");
    EXPECT_EQ(d.cursor_row(), 4);
    EXPECT_EQ(d.cursor_column(), 25);
    // Six deletions leave four characters, so the cursor returns to the first row, and the cells
    // used on the second row must be blanked.
    d.type("<BS><BS><BS><BS><BS><BS>");
    EXPECT_EQ(d.text(3, 25, 5), "0123 ");
    EXPECT_EQ(d.text(4, 20, 10), blanks(10));
    EXPECT_EQ(d.cursor_row(), 3);
    EXPECT_EQ(d.cursor_column(), 29);
    d.type("<Enter>");
    ASSERT_TRUE(out.returned);
    EXPECT_EQ(out.buffer, "0123");
    EXPECT_EQ(after, std::make_pair(3, 29));
}

TEST(LineInput, FieldIsDrawnInTheCurrentAttribute) {
    TestDriver d;
    Outcome out;
    start_dialog(d, [&out] {
        goto_cell(kPromptRow, 1);
        put_string(kPrompt);
        // Set after the prompt is written, so the prompt keeps the window's attribute and only the
        // field's cells take the new one.
        set_attribute(0x4E);
        char buffer[64] = {};
        out.result = edit_line(buffer, 64, "ab", kEnter, kTerminateInput);
        out.returned = true;
    });
    EXPECT_EQ(d.attr(kPromptRow, kFieldColumn), 0x4E);
    EXPECT_EQ(d.attr(kPromptRow, kFieldColumn + 1), 0x4E);
    EXPECT_EQ(d.attr(kPromptRow, kFieldColumn - 1), kMainAttribute);
}

}  // namespace
}  // namespace kalm

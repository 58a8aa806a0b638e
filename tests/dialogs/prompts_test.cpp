/*
 * Checks the prompts that interrupt the editor: yes/no questions on a screen line or in a box,
 * message and error boxes, and number entry. A dialog runs one prompt and stores its result, while
 * the test inspects the waiting screen, types keys and then looks at the result and at what the
 * prompt restored. Beeps are counted over the whole life of a driver, so they show how many
 * entries were refused. Box positions are worked out from the centre column, and the last test
 * checks that placement directly.
 */
#include "dialogs/prompts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialogs/dialog_harness.h"
#include "keyboard/keyboard.h"
#include "platform/key_notation.h"

namespace kalm {
namespace {

// Single-line box characters of the PC character set.
constexpr std::uint8_t kFrameTopLeft = 0xDA;
constexpr std::uint8_t kFrameTopRight = 0xBF;
constexpr std::uint8_t kFrameBottomLeft = 0xC0;
constexpr std::uint8_t kFrameVertical = 0xB3;
// The main window's centre column: 1 + 78 / 2.
constexpr int kCentre = 40;

// beeps is the total for the whole key string, one for each key that is not an answer.
struct AnswerCase {
    const char* keys;
    YesNoAnswer answer;
    int beeps;
};

class YesNoKeys : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(YesNoKeys, AnswerOnAScreenLine) {
    TestDriver d;
    std::optional<YesNoAnswer> answer;
    // Starts at a value other than the expected attribute, so the check at the end proves that it
    // was stored.
    std::uint8_t attribute_after = 0;
    std::pair<int, int> cursor_after;
    start_dialog(d, [&] {
        goto_cell(5, 10);
        answer = ask_yes_no_at(22, 1, "Are you sure (y/n): ");
        attribute_after = get_attribute();
        cursor_after = {screen_state().cursor_row, screen_state().cursor_column};
    });
    // The question in the toggled attribute, the rest of the row cleared
    // in it, the cursor after the question.
    EXPECT_EQ(inner_row(d, 22), "Are you sure (y/n): " + blanks(58));
    // XOR with 0x08 flips the brightness bit of the foreground and leaves the colours as they are.
    EXPECT_EQ(d.attr(22, 1), kMainAttribute ^ 0x08);
    EXPECT_EQ(d.attr(22, 78), kMainAttribute ^ 0x08);
    EXPECT_EQ(d.cursor_row(), 22);
    // The question has 20 characters starting in column 1, so the cursor waits in column 21.
    EXPECT_EQ(d.cursor_column(), 21);
    EXPECT_TRUE(d.cursor_visible());

    // One key at a time, as a user answers after the beep: each new asking
    // discards what was typed ahead.
    for (const BiosKey& key : parse_key_notation(GetParam().keys)) {
        d.keyboard_device().queue({key});
        d.run();
    }
    ASSERT_TRUE(answer.has_value()) << GetParam().keys;
    EXPECT_EQ(*answer, GetParam().answer) << GetParam().keys;
    EXPECT_EQ(d.beeps(), GetParam().beeps) << GetParam().keys;
    // The question stays; attribute and cursor are the caller's again.
    EXPECT_EQ(d.text(22, 1, 20), "Are you sure (y/n): ");
    EXPECT_EQ(attribute_after, kMainAttribute);
    EXPECT_EQ(cursor_after, std::make_pair(5, 10));
}

// Only y, n and <Esc> end the question, in either case for the letters. <Enter> is not a default
// answer, and <F10> does not cancel here as it does in a menu: both beep and ask again.
INSTANTIATE_TEST_SUITE_P(Table, YesNoKeys,
                         ::testing::Values(AnswerCase{"y", YesNoAnswer::yes, 0},
                                           AnswerCase{"Y", YesNoAnswer::yes, 0},
                                           AnswerCase{"n", YesNoAnswer::no, 0},
                                           AnswerCase{"N", YesNoAnswer::no, 0},
                                           AnswerCase{"<Esc>", YesNoAnswer::cancelled, 0},
                                           AnswerCase{"<Enter>y", YesNoAnswer::yes, 1},
                                           AnswerCase{" n", YesNoAnswer::no, 1},
                                           AnswerCase{"<F4>y", YesNoAnswer::yes, 1},
                                           AnswerCase{"<F10>N", YesNoAnswer::no, 1},
                                           AnswerCase{"<Up>xq<Esc>", YesNoAnswer::cancelled, 3}));

// The y arrives together with the wrong x and is thrown away by the second asking, so a hasty
// burst of keys cannot confirm anything. Only the n typed afterwards counts.
TEST(YesNo, KeysTypedWithAWrongKeyAreDiscardedWhenItAsksAgain) {
    TestDriver d;
    std::optional<YesNoAnswer> answer;
    start_dialog(d, [&] { answer = ask_yes_no_at(22, 1, "Are you sure (y/n): "); });
    d.type("xy");
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(d.beeps(), 1);
    d.type("n");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, YesNoAnswer::no);
}

TEST(YesNo, AWrongKeyAsksAgainWithTheQuestionRewritten) {
    TestDriver d;
    std::optional<YesNoAnswer> answer;
    start_dialog(d, [&] { answer = ask_yes_no_at(22, 1, "Are you sure (y/n): "); });
    d.type("x");
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(d.beeps(), 1);
    EXPECT_EQ(d.text(22, 1, 20), "Are you sure (y/n): ");
    // The question is written over the old one from the same column and not appended, so the
    // cursor is back in column 21.
    EXPECT_EQ(d.cursor_column(), 21);
    d.type("y");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, YesNoAnswer::yes);
}

TEST(YesNo, KeysTypedAheadOrPushedBackAreDiscarded) {
    TestDriver d;
    std::optional<YesNoAnswer> answer;
    // Two answers wait in the keyboard and a third is pushed back inside the dialog, which covers
    // both places where a key could be left over. All of them go without a beep, because they are
    // discarded and not judged as answers.
    d.queue("yy");
    start_dialog(d, [&] {
        unread_key_byte('y');
        answer = ask_yes_no("File does not exist, Create (y/n):");
    });
    EXPECT_FALSE(answer.has_value());
    d.type("n");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, YesNoAnswer::no);
    EXPECT_EQ(d.beeps(), 0);
}

// box_top is the row of the top frame. The box needs three rows and the screen ends at row 24, so
// it cannot start below row 22.
struct BoxCase {
    int cursor_row;
    int box_top;
};

class YesNoBox : public ::testing::TestWithParam<BoxCase> {};

// A one-row box centred on the window, just under the cursor line, or moved
// up so that its bottom frame is on the screen's last row.
TEST_P(YesNoBox, OpensUnderTheCursorLine) {
    const std::string question = "File does not exist, Create (y/n):";  // 34 characters
    const int left = kCentre - 19;                                      // box width 38
    // A box width of w covers w + 1 columns, frame included: 38 gives columns 21 to 59, with 37
    // text cells between the frame sides.
    const int right = kCentre + 19;
    const int top = GetParam().box_top;
    TestDriver d;
    std::optional<YesNoAnswer> answer;
    std::string under_before;
    start_dialog(d, [&] {
        // The table also puts the cursor on rows 23 and 24, below the main window's text rows, and
        // the box must still fit.
        goto_cell(GetParam().cursor_row, 30);
        answer = ask_yes_no(question);
    });
    EXPECT_EQ(d.cell(top, left).ch, kFrameTopLeft);
    EXPECT_EQ(d.cell(top, right).ch, kFrameTopRight);
    EXPECT_EQ(d.cell(top + 1, left).ch, kFrameVertical);
    // The text area is three cells wider than the question, which leaves room for the cursor after
    // it.
    EXPECT_EQ(d.text(top + 1, left + 1, 37), question + "   ");
    EXPECT_EQ(d.attr(top + 1, left + 1), 0x0F);  // the dialog attribute, brighter
    EXPECT_EQ(d.cell(top + 2, left).ch, kFrameBottomLeft);
    EXPECT_EQ(d.cursor_row(), top + 1);
    EXPECT_EQ(d.cursor_column(), left + 1 + static_cast<int>(question.size()));
    d.type("y");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, YesNoAnswer::yes);
    // The box is gone and the window under it is as it was.
    for (int r = top; r <= top + 2 && r <= 22; ++r) EXPECT_EQ(inner_row(d, r), blanks(78)) << r;
    // Row 23 is the main window's bottom frame. A box starting on row 22 covers it, so removing
    // the box must bring the line character back.
    if (top + 2 >= 23) {
        EXPECT_EQ(d.cell(23, 40).ch, 0xC4);
    }
}

// From row 21 the box still fits directly below; from row 22 on it stays at 22 and covers the
// cursor's own row if need be.
INSTANTIATE_TEST_SUITE_P(Table, YesNoBox,
                         ::testing::Values(BoxCase{10, 11}, BoxCase{21, 22}, BoxCase{22, 22},
                                           BoxCase{23, 22}, BoxCase{24, 22}));

TEST(YesNo, QuestionStartingWithALineEndStartsAtTheBoxEdge) {
    const std::string question = "\nNot enough storage for paste-buffer, continue (y/n):";
    // The line end counts as a character in the width although it takes up no cell: 53 + 4 = 57,
    // which puts the left frame at column 11.
    const int width = static_cast<int>(question.size()) + 4;
    const int left = kCentre - (width + 1) / 2;
    TestDriver d;
    std::optional<YesNoAnswer> answer;
    start_dialog(d, [&] {
        goto_cell(10, 1);
        answer = ask_yes_no(question);
    });
    // The text is on the box's first text row, so the leading line end does not push it down to
    // row 13.
    EXPECT_EQ(d.text(12, left + 1, static_cast<int>(question.size()) - 1), question.substr(1));
    d.type("n");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, YesNoAnswer::no);
}

TEST(QuestionBox, LinesRunOnAboveTheQuestion) {
    TestDriver d;
    std::optional<YesNoAnswer> answer;
    // The last two arguments are the rows of the top and bottom frame, which leaves three text
    // rows.
    start_dialog(d, [&] { answer = question_box("Line one", "Line two", "Go (y/n): ", 5, 9); });
    // Width 14 (the question is the longest): columns 33..47, text columns
    // 34..46.
    EXPECT_EQ(d.cell(5, 33).ch, kFrameTopLeft);
    EXPECT_EQ(d.cell(5, 47).ch, kFrameTopRight);
    // The two lines are written one after the other with no break between them: 8 characters of
    // the first and 5 of the second fill the 13 cells, and "two" goes on below. The question
    // starts a row of its own.
    EXPECT_EQ(d.text(6, 34, 13), "Line oneLine ");
    EXPECT_EQ(d.text(7, 34, 13), "two" + blanks(10));
    EXPECT_EQ(d.text(8, 34, 13), "Go (y/n): " + blanks(3));
    EXPECT_EQ(d.cell(9, 33).ch, kFrameBottomLeft);
    d.type("<Esc>");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, YesNoAnswer::cancelled);
    EXPECT_EQ(inner_row(d, 5), blanks(78));
}

TEST(YesNo, BoxWithoutFrameHasTheSameTextArea) {
    TestDriver d;
    std::optional<YesNoAnswer> answer;
    start_dialog(d, [&] {
        // A frame attribute of 0 means that no frame is drawn.
        prompt_state().dialog_frame_attribute = 0;
        goto_cell(10, 1);
        answer = ask_yes_no("Q (y/n): ");
    });
    // Width 13: columns 33..46 framed; unframed the text area is 33..44.
    EXPECT_EQ(inner_row(d, 11), blanks(78));
    EXPECT_EQ(inner_row(d, 13), blanks(78));
    // The text area is 12 cells, as with a frame, but starts one column further left, where the
    // frame would have been. The text stays on row 12, and the rows for the top and bottom frame
    // are left untouched.
    EXPECT_EQ(d.text(12, 32, 14), " " + std::string("Q (y/n): ") + blanks(3) + " ");
    EXPECT_EQ(d.attr(12, 32), kMainAttribute);
    EXPECT_EQ(d.attr(12, 33), 0x0F);
    EXPECT_EQ(d.attr(12, 44), 0x0F);
    EXPECT_EQ(d.attr(12, 45), kMainAttribute);
    d.type("y");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(inner_row(d, 12), blanks(78));
}

// Cut so that the cursor stays on the row after it.
TEST(YesNo, QuestionWiderThanTheScreenGetsAFullWidthBoxAndIsCut) {
    const std::string question(90, 'q');
    TestDriver d;
    std::optional<YesNoAnswer> answer;
    start_dialog(d, [&] {
        goto_cell(10, 1);
        answer = ask_yes_no(question);
    });
    EXPECT_EQ(d.cell(11, 0).ch, kFrameTopLeft);
    EXPECT_EQ(d.cell(11, 79).ch, kFrameTopRight);
    // The full-width box has 78 text cells. The question gets 77 of them and the last one is kept
    // for the cursor; a longer text would push the cursor off the row.
    EXPECT_EQ(d.text(12, 1, 78), std::string(77, 'q') + " ");
    EXPECT_EQ(d.cursor_row(), 12);
    EXPECT_EQ(d.cursor_column(), 78);
    EXPECT_EQ(d.cell(12, 79).ch, kFrameVertical);
    d.type("y");
    ASSERT_TRUE(answer.has_value());
}

TEST(MessageBox, ShowsTheTextsAndWaitsForOneKey) {
    TestDriver d;
    bool done = false;
    // Filled by a read that follows the box, so it shows whether a key typed at the box leaks
    // through to the caller.
    int next_key = -1;
    start_dialog(d, [&] {
        goto_cell(5, 1);
        message_box("Cannot remove current directory", ": ", "C:\\WORK");
        done = true;
        next_key = read_key_byte();
    });
    // Width 35: columns 22..57, text rows 7..11.
    const int left = kCentre - 18;
    EXPECT_EQ(d.cell(6, left).ch, kFrameTopLeft);
    EXPECT_EQ(d.cell(6, kCentre + 17).ch, kFrameTopRight);
    EXPECT_EQ(d.cell(12, left).ch, kFrameBottomLeft);
    // The box is sized for its longest piece, 31 characters, not for the three together. They are
    // joined without a break, so 31 + 2 + 1 characters fill the 34 cells and the rest of the path
    // wraps.
    EXPECT_EQ(d.text(7, left + 1, 34), "Cannot remove current directory: C");
    EXPECT_EQ(d.text(8, left + 1, 34), ":\\WORK" + blanks(28));
    EXPECT_EQ(d.text(10, left + 1, 34), blanks(34));
    // The prompt is on the last text row however few rows the message takes.
    EXPECT_EQ(d.text(11, left + 1, 34), "Press the SPACE bar" + blanks(15));
    EXPECT_EQ(d.attr(11, left + 1), 0x0F);
    EXPECT_FALSE(d.cursor_visible());
    EXPECT_FALSE(done);
    // Any key ends the wait; what was typed with it is discarded.
    d.type("ab");
    EXPECT_TRUE(done);
    // The a closed the box and the b was dropped with it, so the read that follows is still
    // waiting until z comes.
    EXPECT_EQ(next_key, -1);
    for (int r = 6; r <= 12; ++r) EXPECT_EQ(inner_row(d, r), blanks(78)) << r;
    d.type("z");
    EXPECT_EQ(next_key, 'z');
}

TEST(WaitForSpace, WritesThePromptOnTheNextLine) {
    TestDriver d;
    bool done = false;
    start_dialog(d, [&] {
        goto_cell(5, 1);
        put_string("Saved.");
        wait_for_space();
        done = true;
    });
    EXPECT_EQ(inner_row(d, 5), "Saved." + blanks(72));
    EXPECT_EQ(inner_row(d, 6), "Press the SPACE bar" + blanks(59));
    // Only the 19 characters of the prompt are in the toggled attribute; column 20 already has the
    // window's own.
    EXPECT_EQ(d.attr(6, 1), kMainAttribute ^ 0x08);
    EXPECT_EQ(d.attr(6, 20), kMainAttribute);
    EXPECT_FALSE(d.cursor_visible());
    EXPECT_FALSE(done);
    d.type("<F3>");  // any key, a command key too
    EXPECT_TRUE(done);
}

// The prompt needs a line below the cursor and there is none, so the window moves up by one: the
// text goes to row 21 and the prompt takes row 22.
TEST(WaitForSpace, OnTheBottomRowTheWindowScrolls) {
    TestDriver d;
    start_dialog(d, [&] {
        goto_cell(22, 1);
        put_string("last line");
        wait_for_space();
    });
    EXPECT_EQ(inner_row(d, 21), "last line" + blanks(69));
    EXPECT_EQ(inner_row(d, 22), "Press the SPACE bar" + blanks(59));
    EXPECT_EQ(d.cell(23, 1).ch, 0xC4);  // the frame did not move
    d.type(" ");
}

struct WrapCase {
    const char* second;
    const char* row7_end;  // the last three cells of the first text row
    const char* row8_start;
};

class MessageBoxWrap : public ::testing::TestWithParam<WrapCase> {};

// A text of exactly the box's text width fills one row; one character more
// continues on the next.
TEST_P(MessageBoxWrap, AtTheRightEdge) {
    const std::string first(30, '=');  // width 34: text columns 24..56, 33 cells
    TestDriver d;
    start_dialog(d, [&] {
        goto_cell(5, 1);
        message_box(first, GetParam().second, "");
    });
    // The first text takes columns 24 to 53, which leaves exactly three cells, 54 to 56, for the
    // second.
    EXPECT_EQ(d.text(7, 24, 30), first);
    EXPECT_EQ(d.text(7, 54, 3), GetParam().row7_end);
    EXPECT_EQ(d.text(8, 24, 2), GetParam().row8_start);
    EXPECT_EQ(d.cell(7, 57).ch, kFrameVertical);
    d.type(" ");
}

// "abc" is the edge case: the row is full, yet row 8 must stay blank and the frame in column 57
// must not be overwritten. With "abcd" just the d goes to the next row.
INSTANTIATE_TEST_SUITE_P(Table, MessageBoxWrap,
                         ::testing::Values(WrapCase{"abc", "abc", "  "},
                                           WrapCase{"abcd", "abc", "d "},
                                           WrapCase{"ab", "ab ", "  "}));

TEST(MessageBox, ShortTextsStillShowTheWholePrompt) {
    TestDriver d;
    start_dialog(d, [&] {
        goto_cell(5, 1);
        message_box("Break", "", "");
    });
    // At least as wide as "Press the SPACE bar": columns 30..50.
    EXPECT_EQ(d.text(7, 31, 19), "Break" + blanks(14));
    // The prompt fills all 19 text cells exactly, so a box any narrower would break it over two
    // rows.
    EXPECT_EQ(d.text(11, 31, 19), "Press the SPACE bar");
    EXPECT_EQ(d.cell(11, 50).ch, kFrameVertical);
    d.type(" ");
}

// Unlike a question, a message that is too wide is not cut: 78 characters go on the first row and
// the other 22 on the second.
TEST(MessageBox, TextWiderThanTheScreenWrapsInAFullWidthBox) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
    TestDriver d;
    start_dialog(d, [&] {
        goto_cell(5, 1);
        message_box(text, "", "");
    });
    EXPECT_EQ(d.cell(6, 0).ch, kFrameTopLeft);
    EXPECT_EQ(d.cell(6, 79).ch, kFrameTopRight);
    EXPECT_EQ(d.text(7, 1, 78), text.substr(0, 78));
    EXPECT_EQ(d.text(8, 1, 22), text.substr(78));
    d.type(" ");
}

TEST(MessageBox, OpensHigherUpNearTheBottom) {
    TestDriver d;
    start_dialog(d, [&] {
        goto_cell(20, 1);
        message_box("Disk full", "", "");
    });
    // Seven rows under row 20 would reach row 27, so the box is moved up to end on row 24: 24 - 7
    // + 1 = 18.
    EXPECT_EQ(d.cell(18, 30).ch, kFrameTopLeft);
    EXPECT_EQ(d.cell(24, 30).ch, kFrameBottomLeft);
    EXPECT_EQ(d.text(23, 31, 19), "Press the SPACE bar");
    d.type(" ");
}

struct ErrorCase {
    int code;
    const char* name;
    const char* line;  // what the box's first text row reads
};

// Sized differently from a plain message box, which looks at its pieces one by one. "Disk full:
// notes.txt" has 20 characters, giving width 24 and columns 28 to 52.
class ShowErrorBox : public ::testing::TestWithParam<ErrorCase> {};

// The message, ": " and the name read as one line: the box is sized for all
// of it, not for its longest piece.
TEST_P(ShowErrorBox, TheErrorTextAndTheNameOnOneRow) {
    const std::string line = GetParam().line;
    const int width = static_cast<int>(line.size()) + 4;
    const int left = kCentre - (width + 1) / 2;
    const int right = kCentre + width / 2;
    TestDriver d;
    bool done = false;
    start_dialog(d, [&] {
        goto_cell(5, 1);
        show_error(GetParam().code, GetParam().name);
        done = true;
    });
    EXPECT_EQ(d.cell(6, left).ch, kFrameTopLeft);
    EXPECT_EQ(d.cell(6, right).ch, kFrameTopRight);
    EXPECT_EQ(d.text(7, left + 1, width - 1), line + blanks(3));
    EXPECT_EQ(d.text(8, left + 1, width - 1), blanks(static_cast<std::size_t>(width - 1)));
    EXPECT_EQ(d.text(11, left + 1, 19), "Press the SPACE bar");
    EXPECT_FALSE(done);
    d.type(" ");
    EXPECT_TRUE(done);
}

// An empty name still leaves the colon and the blank after the message, and these count in the
// width.
INSTANTIATE_TEST_SUITE_P(Table, ShowErrorBox,
                         ::testing::Values(ErrorCase{1112, "notes.txt", "Disk full: notes.txt"},
                                           ErrorCase{7002, "C:\\TMP\\LETTER.TXT",
                                                     "File not found: C:\\TMP\\LETTER.TXT"},
                                           ErrorCase{1501, "", "Text buffer full: "}));

// Zero stands for no error, so callers can pass on a result without testing it first. Neither a
// box nor a wait may follow.
TEST(ShowError, CodeZeroShowsNothing) {
    TestDriver d;
    bool done = false;
    start_dialog(d, [&] {
        goto_cell(5, 1);
        show_error(0, "C:\\X.TXT");
        done = true;
    });
    EXPECT_TRUE(done);  // it did not wait for a key
    for (int r = 1; r <= 22; ++r) EXPECT_EQ(inner_row(d, r), blanks(78)) << r;
}

struct NumberRun {
    // The two levels tell apart three states: outer empty while the question is still open, inner
    // empty when it was left with <Esc>, and a number once one was accepted.
    std::optional<std::optional<std::uint16_t>> result;
    std::pair<int, int> cursor_after;
};

void start_number(TestDriver& d, NumberRun& run, std::string_view prompt, std::uint16_t minimum) {
    // prompt is only a view and is read after start_number has returned, so the characters behind
    // it must outlive the dialog; the string literals used here do.
    start_dialog(d, [&run, prompt, minimum] {
        goto_cell(5, 5);
        run.result = ask_number(22, 1, prompt, minimum, 65520, 13);
        run.cursor_after = {screen_state().cursor_row, screen_state().cursor_column};
    });
}

TEST(AskNumber, GotoLineRefusesWhatIsOutOfRangeOrNotANumber) {
    TestDriver d;
    NumberRun run;
    start_number(d, run, "Go to line: ", 1);
    EXPECT_EQ(inner_row(d, 22), "Go to line: " + blanks(66));
    EXPECT_EQ(d.cursor_column(), 13);
    struct Refused {
        const char* keys;
        int beeps;
    };
    // One driver serves the whole loop, so the beeps add up. The lone <Enter> keeps the count at
    // 4: an empty entry asks again silently. 99999 does not fit in 16 bits and would wrap to
    // 34463, a number within the range, so it has to be refused before it is narrowed.
    for (const Refused& r :
         {Refused{"0<Enter>", 1}, Refused{"65521<Enter>", 2}, Refused{"99999<Enter>", 3},
          Refused{"12a<Enter>", 4}, Refused{"<Enter>", 4}}) {
        d.type(r.keys);
        EXPECT_FALSE(run.result.has_value()) << r.keys;
        EXPECT_EQ(d.beeps(), r.beeps) << r.keys;
        // Asked again in an empty field.
        EXPECT_EQ(inner_row(d, 22), "Go to line: " + blanks(66)) << r.keys;
        EXPECT_EQ(d.cursor_column(), 13) << r.keys;
    }
    // The field takes five digits and no sixth.
    d.type("123456");
    // The 6 is dropped without a beep, and the cell after the fifth digit stays blank.
    EXPECT_EQ(d.text(22, 13, 6), "12345 ");
    d.type("<Enter>");
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(*run.result, std::optional<std::uint16_t>(12345));
    EXPECT_EQ(d.beeps(), 4);
    // The prompt works on row 22 but gives the caller back the cursor position it had before.
    EXPECT_EQ(run.cursor_after, std::make_pair(5, 5));
}

struct NumberCase {
    const char* prompt;
    std::uint16_t minimum;
    const char* keys;
    std::optional<std::uint16_t> expected;
};

class AskNumberAccepts : public ::testing::TestWithParam<NumberCase> {};

TEST_P(AskNumberAccepts, Entry) {
    TestDriver d;
    NumberRun run;
    start_number(d, run, GetParam().prompt, GetParam().minimum);
    d.type(GetParam().keys);
    ASSERT_TRUE(run.result.has_value()) << GetParam().keys;
    EXPECT_EQ(*run.result, GetParam().expected) << GetParam().keys;
    EXPECT_EQ(d.beeps(), 0);
}

// Both limits belong to the range, and 0 is accepted when the minimum is 0. Leading zeros are
// allowed, <F10> accepts like <Enter>, and <Esc> drops digits already typed.
INSTANTIATE_TEST_SUITE_P(Table, AskNumberAccepts,
                         ::testing::Values(NumberCase{"Go to line: ", 1, "1<Enter>", 1},
                                           NumberCase{"Go to line: ", 1, "65520<Enter>", 65520},
                                           NumberCase{"Go to line: ", 1, "007<Enter>", 7},
                                           NumberCase{"Go to line: ", 1, "42<F10>", 42},
                                           NumberCase{"Go to line: ", 1, "<Esc>", std::nullopt},
                                           NumberCase{"Go to line: ", 1, "12<Esc>", std::nullopt},
                                           NumberCase{"Position: ", 0, "0<Enter>", 0},
                                           NumberCase{"Position: ", 0, "65520<Enter>", 65520}));

TEST(AskNumber, PromptKeepsTheCurrentAttributeAndClearsInTheWindowAttribute) {
    TestDriver d;
    start_dialog(d, [] {
        set_attribute(0x70);
        ask_number(22, 1, "Position: ", 0, 65520, 13);
    });
    // The prompt has 10 characters, so columns 1 to 10 have the caller's attribute and clearing
    // begins at column 11. The digit typed there turns that cell to the caller's attribute.
    EXPECT_EQ(d.attr(22, 1), 0x70);
    EXPECT_EQ(d.attr(22, 10), 0x70);
    EXPECT_EQ(d.attr(22, 11), kMainAttribute);
    EXPECT_EQ(d.attr(22, 78), kMainAttribute);
    d.type("5");
    EXPECT_EQ(d.attr(22, 11), 0x70);  // the entry in the caller's attribute
}

TEST(AskNumber, PreviousLineRecallsTheRefusedEntry) {
    TestDriver d;
    NumberRun run;
    start_number(d, run, "Go to line: ", 1);
    d.type("70000<Enter>");
    EXPECT_EQ(d.beeps(), 1);
    // A refused entry is cleared from the field but can be called back, so that it can be
    // corrected instead of typed again.
    d.type("<F8>");
    EXPECT_EQ(d.text(22, 13, 6), "70000 ");
    // <End> puts the cursor after the last digit so that <BS> removes a zero: 70000 becomes 7000,
    // which is in range.
    d.type("<End><BS><Enter>");
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(*run.result, std::optional<std::uint16_t>(7000));
}

// The numeric prompts let Ctrl-Break through; the yes/no questions do not.
TEST(AskNumber, BreakDuringTheEntryIsTheRunTimeBreak) {
    TestDriver d;
    NumberRun run;
    start_number(d, run, "Go to line: ", 1);
    d.send_break();
    d.type("1");
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.error_number(), kBreakError);
    // The error ends the dialog inside ask_number, so the lines after the call do not run and the
    // result stays empty.
    EXPECT_FALSE(run.result.has_value());
}

TEST(YesNo, BreakDuringTheQuestionIsIgnored) {
    TestDriver d;
    std::optional<YesNoAnswer> answer;
    // Starts as true so that the final check for false shows that the line after the question was
    // reached and stored the state.
    bool checking_after = true;
    start_dialog(d, [&] {
        answer = ask_yes_no_at(22, 1, "Are you sure (y/n): ");
        checking_after = keyboard_state().break_checking;
    });
    d.send_break();
    d.type("y");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, YesNoAnswer::yes);
    EXPECT_FALSE(d.finished());
    // The question must also leave break checking off for whatever runs next.
    EXPECT_FALSE(checking_after);
}

TEST(AskNumber, BreakCheckingIsPutBackAfterTheEntry) {
    TestDriver d;
    NumberRun run;
    bool checking_after = true;
    // Written out here instead of using start_number because the state has to be read inside the
    // dialog, directly after the entry.
    start_dialog(d, [&] {
        run.result = ask_number(22, 1, "Go to line: ", 1, 65520, 13);
        checking_after = keyboard_state().break_checking;
    });
    d.type("7<Enter>");
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(*run.result, std::optional<std::uint16_t>(7));
    EXPECT_FALSE(checking_after);
}

TEST(PlaceBox, CentresOnTheWindowAndStaysOnTheScreen) {
    TestDriver d;
    std::vector<BoxColumns> boxes;
    // Runs without the usual dialog setup, so screen and windows are initialised here, in that
    // order. No key is needed: the function runs to its end and returns.
    d.start([&] {
        init_video();
        init_windows();
        for (int width : {10, 11, 79}) boxes.push_back(place_box(width));
        open_window(2, 10, 60, 79, 0x07, true, 240, 0x07);  // text columns 61..78
        // place_box centres on the window opened last, here on column 61 + 18 / 2 = 70. Width 40
        // would reach from 50 to 90, so the box is shifted left until it ends at column 79.
        for (int width : {10, 40}) boxes.push_back(place_box(width));
        open_window(2, 10, 0, 12, 0x07, true, 241, 0x07);  // text columns 1..11
        // The centre is column 1 + 11 / 2 = 6, which would put the left side at -4; the box is
        // shifted right to start at column 0.
        boxes.push_back(place_box(20));
        return 0;
    });
    ASSERT_TRUE(d.finished());
    ASSERT_EQ(boxes.size(), 6u);
    // For an odd width the extra column goes to the left: 10 gives 35 to 45, and 11 gives 34 to
    // 45. Width 79 takes exactly the whole screen.
    const std::pair<int, int> expected[] = {{35, 45}, {34, 45}, {0, 79},
                                            {65, 75}, {39, 79}, {0, 20}};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(std::make_pair(boxes[i].left, boxes[i].right), expected[i]) << i;
    }
}

}  // namespace
}  // namespace kalm

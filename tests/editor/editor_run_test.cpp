// Editor runs driven headless: entries, results, leaving, the Esc question,
// the error trap, nesting and type-ahead.
#include "editor/editor_run.h"

#include <gtest/gtest.h>

#include "edit_fixture.h"
#include "editor/paste_buffer.h"
#include "editor/start_message.h"
#include "platform/platform.h"
#include "runtime/errors.h"
#include "runtime/heap.h"
#include "runtime/machine.h"
#include "screen/windows.h"

namespace kalm {
namespace {

using test::EditArgs;
using test::EditResults;
using test::inner_row;
using test::start_edit;
using test::trimmed;

TEST(EditorRun, StatusLineShowsTextNameAndModes) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "hello\nworld"}, r);
    EXPECT_EQ(trimmed(inner_row(d, 1)),
              "KALMit V1.0   Line 1     Col 1     notes.txt  Indent  Insert");
    EXPECT_EQ(inner_row(d, 2).substr(0, 5), "hello");
    EXPECT_EQ(inner_row(d, 3).substr(0, 5), "world");
    EXPECT_EQ(trimmed(d.row(24)), std::string(kEditBottomLine));
    EXPECT_EQ(d.cursor_row(), 2);
    EXPECT_EQ(d.cursor_column(), 1);
    EXPECT_EQ(check_invariant(), "");
}

TEST(EditorRun, StartPositionBeyondTheTextPutsTheCursorAtItsEnd) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "ab\ncd", .start_position = 500}, r);
    EXPECT_EQ(trimmed(inner_row(d, 1)),
              "KALMit V1.0   Line 2     Col 3     notes.txt  Indent  Insert");
    EXPECT_EQ(check_invariant(), "");
    d.type("<F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.position, 5);
    EXPECT_EQ(r.exit_status, 0);
}

// What a mode-2 run hands back: the caller's string unless the text changed,
// and never a soft break.
TEST(EditorRun, ResultTextIsTheCallersUnlessChangedAndHasNoSoftBreaks) {
    const std::string words =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
        "fifteen sixteen";
    struct Case {
        const char* keys;
        std::string expected;
    } cases[] = {
        {"<Right><Left><F10>", words},
        {"x<F10>", "x" + words},
    };
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = words, .text_mode = true}, r);
        // Text mode wrapped the long line with a soft break.
        EXPECT_NE(trimmed(inner_row(d, 3)), "") << d.dump();
        d.type(c.keys);
        ASSERT_TRUE(r.returned) << c.keys;
        EXPECT_EQ(r.text, c.expected) << c.keys;
        EXPECT_EQ(r.text.find('\r'), std::string::npos);
    }
}

TEST(EditorRun, F10LeavesAChangedTextWithoutAQuestion) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "abc"}, r);
    d.type("xy<F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.text, "xyabc");
}

TEST(EditorRun, EscWithoutChangesEndsAtOnceAsAbandoned) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "abc"}, r);
    d.type("<Right><Esc>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.text, "abc");
}

TEST(EditorRun, EscAfterChangesAsksAndOnlyYesEndsTheRun) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "abc"}, r);
    d.type("x<Esc>");
    EXPECT_FALSE(r.returned);
    EXPECT_EQ(d.text(22, 1, 20), "Are you sure (y/n): ");
    d.type("n");
    EXPECT_FALSE(r.returned);
    // The run goes on and the question is gone after the redraw.
    EXPECT_EQ(trimmed(inner_row(d, 22)), "");
    d.type("z<Esc>");
    EXPECT_EQ(d.text(22, 1, 20), "Are you sure (y/n): ");
    d.type("<Esc>");  // cancelling the question continues too
    EXPECT_FALSE(r.returned);
    // The question discards keys typed ahead of it, so the answer comes
    // on its own.
    d.type("<Esc>");
    d.type("y");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.exit_status, 1);
}

TEST(EditorRun, EscDoesNotAskWhenConfirmationIsOff) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "abc", .confirm_abandon = false}, r);
    d.type("x<Esc>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.exit_status, 1);
}

TEST(EditorRun, EnterEndsTheRunWithoutABreakWhenAsked) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "abc", .enter_ends = true}, r);
    d.type("x<Enter>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.text, "xabc");
}

// View runs (mode 0): Esc ends at once with status 1, "Exit editor" with 0,
// and typing changes nothing.
TEST(EditorRun, ViewRunEndsWithEscOrExit) {
    struct Case {
        const char* keys;
        int status;
    } cases[] = {
        {"<Esc>", 1},
        {"abc<F10>", 0},
        {"<Ctrl-K>d", 0},
        {"<Down>x<Esc>", 1},
        // No deletion, mode switch or line break reaches the text.
        {"<Del><Ctrl-Y><Ctrl-T><BS><Ctrl-Q>y<Enter><Ctrl-N><Tab><Ctrl-B>u<Ctrl-Q>w<F10>", 0}};
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "line one\nline two", .mode = EditMode::view}, r);
        d.type(c.keys);
        ASSERT_TRUE(r.returned) << c.keys;
        EXPECT_EQ(r.exit_status, c.status) << c.keys;
        EXPECT_EQ(r.text, "line one\nline two") << c.keys;
    }
}

// A nested run puts the whole record back: the outer run's fields are
// exactly as they were.
TEST(EditorRun, RunEditorRestoresTheWholeStateAroundARun) {
    TestDriver d;
    std::string outer_name;
    TextPos outer_cursor = 0;
    bool outer_insert = false;
    std::string outer_bottom;
    d.start([&] {
        make_window(1, 0x1F, 0x1F, "", 0, 0, 24, 80);
        EditorState& s = editor_state();
        s.file_name = "OUTER.TXT";
        s.cursor = 7;
        s.insert_mode = false;
        s.help_file_name = "HELP";
        set_bottom_line("Outer keys");
        view_text("inner\ntext");
        // The bottom line the run found is back.
        const VideoMemory& v = platform().video();
        for (int x = 0; x < 10; ++x) outer_bottom += static_cast<char>(v.at(24, x).ch);
        outer_name = s.file_name;
        outer_cursor = s.cursor;
        outer_insert = s.insert_mode;
        return 0;
    });
    // The nested run shows its own text and bottom line.
    EXPECT_EQ(inner_row(d, 2).substr(0, 5), "inner");
    EXPECT_EQ(trimmed(d.row(24)), std::string(kViewBottomLine));
    d.type("<Down><F10>");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(outer_name, "OUTER.TXT");
    EXPECT_EQ(outer_cursor, 7);
    EXPECT_FALSE(outer_insert);
    EXPECT_EQ(outer_bottom, "Outer keys");
}

TEST(EditorRun, AnErrorEscapingARunLeavesTheStateAsItWas) {
    TestDriver d;
    int error = 0;
    std::string name_after;
    d.start([&] {
        make_window(1, 0x1F, 0x1F, "", 0, 0, 24, 80);
        editor_state().file_name = "KEEP.TXT";
        const std::string big(3000, 'a');
        // Leave too little memory for the run's own copy of the text.
        HeapCharge hog(heap_available() - 1000);
        std::string result;
        error = trap_errors([&] { edit_string(big, result); });
        name_after = editor_state().file_name;
        return 0;
    });
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(error, 1001);
    EXPECT_EQ(name_after, "KEEP.TXT");
}

// A view run shows the caller's text itself: it needs no memory for a
// copy, where an edit run must have it.
TEST(EditorRun, OnlyEditRunsTakeMemoryForTheirText) {
    struct Case {
        EditMode mode;
        int error;
    } cases[] = {{EditMode::view, 0}, {EditMode::edit_copy, 1001}};
    for (const Case& c : cases) {
        TestDriver d;
        int error = -1;
        d.start([&] {
            make_window(1, 0x1F, 0x1F, "", 0, 0, 24, 80);
            const std::string big(20000, 'a');
            // Room for the run's windows, not for a copy of the text.
            HeapCharge hog(heap_available() - 8000);
            std::string result;
            error = trap_errors([&] { edit_in_mode(c.mode, big, result, kEditBottomLine); });
            return 0;
        });
        d.type("<Esc>");
        ASSERT_TRUE(d.finished());
        EXPECT_EQ(error, c.error);
    }
}

// Type-ahead: a burst of keys is worked off with one presentation of the
// screen at the end, and that screen is complete.
TEST(EditorRun, ABurstOfTypedAheadKeysIsShownOnce) {
    TestDriver d;
    EditResults r;
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\n";
    start_edit(d, {.text = text}, r);
    const int before = d.presentations();
    d.queue("abc<Enter>def<PgDn><PgDn>xyz<Enter><Enter><Ctrl-PgUp>q");
    d.run();
    EXPECT_EQ(d.presentations() - before, 1);
    EXPECT_EQ(inner_row(d, 2).substr(0, 4), "qabc");
    EXPECT_EQ(trimmed(inner_row(d, 1)),
              "KALMit V1.0   Line 1     Col 2     notes.txt  Indent  Insert");
    EXPECT_EQ(check_invariant(), "");
}

TEST(EditorRun, AFullTextRefusesATypedCharacterWithMessage1501) {
    TestDriver d;
    EditResults r;
    std::string text(65519, 'a');
    for (std::size_t i = 70; i < text.size(); i += 71) text[i] = '\n';
    start_edit(d, {.text = text}, r);
    d.type("x");
    EXPECT_NE(d.dump().find("Text buffer full"), std::string::npos) << d.dump();
    d.type(" ");
    EXPECT_EQ(check_invariant(), "");
    d.type("<F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.text, text);  // nothing changed
    EXPECT_EQ(r.exit_status, 0);
}

TEST(EditorRun, OneByteLessThanFullTakesOneCharacter) {
    TestDriver d;
    EditResults r;
    std::string text(65518, 'a');
    for (std::size_t i = 70; i < text.size(); i += 71) text[i] = '\n';
    start_edit(d, {.text = text}, r);
    d.type("xy");
    EXPECT_NE(d.dump().find("Text buffer full"), std::string::npos);
    d.type(" ");
    d.type("<F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.text, "x" + text);
}

// The start message: over the window's bottom with the intensity flipped,
// its own bottom line, gone at the first key, which then acts.
TEST(StartMessage, ShowsUntilTheFirstKeyWhichThenActs) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "abc", .message = "Welcome to the editor", .explanation = "\nWhy"}, r);
    EXPECT_EQ(d.text(22, 1, 21), "Welcome to the editor");
    EXPECT_EQ(d.attr(22, 1), 0x17);
    EXPECT_EQ(trimmed(d.row(24)), std::string(kStartMessageBottomLine));
    d.type("x");
    EXPECT_EQ(trimmed(inner_row(d, 22)), "");
    EXPECT_EQ(inner_row(d, 2).substr(0, 4), "xabc");
    EXPECT_EQ(trimmed(d.row(24)), std::string(kEditBottomLine));
}

TEST(StartMessage, F1OpensTheExplanationWindow) {
    TestDriver d;
    EditResults r;
    start_edit(d,
               {.text = "abc",
                .message = "Welcome",
                .explanation = "\nFirst line of the story\nSecond line"},
               r);
    d.type("<F1>");
    EXPECT_NE(d.row(4).find(" Error explanation "), std::string::npos) << d.dump();
    EXPECT_NE(d.row(6).find("First line of the story"), std::string::npos) << d.dump();
    EXPECT_NE(d.row(17).find("Press the SPACE bar"), std::string::npos) << d.dump();
    d.type(" ");
    EXPECT_EQ(d.row(4).find(" Error explanation "), std::string::npos);
    EXPECT_EQ(trimmed(inner_row(d, 22)), "");
    EXPECT_EQ(inner_row(d, 2).substr(0, 3), "abc");
}

TEST(StartMessage, ALongMessageTakesTwoRows) {
    TestDriver d;
    EditResults r;
    const std::string message(100, 'm');
    start_edit(d, {.text = "abc", .message = message}, r);
    EXPECT_EQ(d.text(21, 1, 77), std::string(77, 'm'));
    EXPECT_EQ(d.text(22, 1, 23), std::string(23, 'm'));
    EXPECT_EQ(inner_row(d, 2).substr(0, 3), "abc");
}

// A numbered error inside a run is shown and editing goes on: here the
// start message cannot get its window for want of memory.
TEST(EditorRun, ANumberedErrorIsShownAndEditingGoesOn) {
    TestDriver d;
    test::EditResults r;
    start_dialog(
        d,
        [&] {
            // Room for a message box, not for a window over the whole text area.
            HeapCharge hog(heap_available() - 2600);
            edit_text("abc", r.text, "KALMit V1.0 ", "notes.txt", "A start message", 0, "",
                      EditMode::edit_copy, true, true, false, r.position, r.exit_status, true, true,
                      true, false, true, "", std::string(kEditBottomLine));
            r.returned = true;
        },
        false);
    EXPECT_NE(d.dump().find("Not enough memory for window"), std::string::npos) << d.dump();
    d.type(" ");
    EXPECT_EQ(d.dump().find("Not enough memory for window"), std::string::npos) << d.dump();
    // The start message is not tried again, its bottom line is gone, and
    // the text is there to edit.
    EXPECT_EQ(d.dump().find("A start message"), std::string::npos) << d.dump();
    EXPECT_EQ(test::trimmed(d.row(24)), std::string(kEditBottomLine));
    d.type("x");
    EXPECT_EQ(test::inner_row(d, 2).substr(0, 4), "xabc");
    EXPECT_EQ(check_invariant(), "");
    d.type("<F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.text, "xabc");
    EXPECT_EQ(r.exit_status, 0);
}

// The external copy runs (modes 4 and 5): two marking steps on the message
// line, then the marked text goes to the paste buffer.
TEST(ExternalCopyRun, MarksABlockInTwoStepsIntoThePasteBuffer) {
    struct Case {
        EditMode mode;
        const char* keys;
        const char* pasted;
    } cases[] = {
        {EditMode::external_copy_twice, "<Right><Right><F7><Right><Right><F7>", "cd"},
        {EditMode::external_copy_marks, "<Right><Ctrl-K>b<Right><Right><Right><Ctrl-K>k", "bcd"},
        // "Exit editor" ends a step as its terminator would.
        {EditMode::external_copy_twice, "<Right><F7><Right><F10>", "b"},
        {EditMode::external_copy_twice, "<F10><Right><Right><Right><F10>", "abc"},
        // Marked backwards: the block as it was shown.
        {EditMode::external_copy_twice, "<End><F7><Left><Left><F7>", "ef"},
        // Esc abandons the marking: the paste buffer keeps what it had.
        {EditMode::external_copy_twice, "<Right><F7><Right><Esc>", "old"},
        {EditMode::external_copy_twice, "<Esc>", "old"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        std::string pasted = "<untouched>";
        std::string message;
        start_dialog(
            d,
            [&] {
                copy_string_to_paste_buffer("old");
                std::string result;
                edit_in_mode(c.mode, "abcdef", result, kEditBottomLine);
                pasted = paste_buffer().storage;
            },
            false);
        EXPECT_EQ(test::trimmed(test::inner_row(d, 22)), "External copy, Mark blockstart")
            << c.keys;
        EXPECT_EQ(test::inner_row(d, 1).substr(0, 19), "External copy  Line") << c.keys;
        d.type(c.keys);
        ASSERT_TRUE(d.finished()) << c.keys << "\n" << d.dump();
        EXPECT_EQ(pasted, c.pasted) << c.keys;
    }
}

TEST(ExternalCopyRun, TheSecondStepAsksForTheBlockEnd) {
    TestDriver d;
    start_dialog(
        d,
        [&] {
            std::string result;
            edit_in_mode(EditMode::external_copy_twice, "abcdef", result, kEditBottomLine);
        },
        false);
    d.type("<Right><F7><Right>");
    EXPECT_EQ(test::trimmed(test::inner_row(d, 22)), "External copy, Mark blockend");
    EXPECT_EQ(check_invariant(), "");
}

// The key that takes the start message away is pushed back whole and then
// acts as usual, whichever convention it comes in; F1 without an
// explanation is such a key too.
TEST(StartMessage, TheKeyThatRemovesItActsAfterwards) {
    struct Case {
        const char* keys;
        const char* explanation;
        const char* text;  // after the key, then "q" and F10
        int cursor_column;
    } cases[] = {
        {"<End>", "\nWhy", "abcq\ndef", 5},     {"<Ctrl-Q>d", "\nWhy", "abcq\ndef", 5},
        {"<Ctrl-X>", "\nWhy", "abc\nqdef", 2},  {"<Del>", "\nWhy", "qbc\ndef", 2},
        {"<Enter>", "\nWhy", "\nqabc\ndef", 2}, {"<F1><Esc>", "", "qabc\ndef", 2},
        {"<Ctrl-K>d", "\nWhy", nullptr, 0},
    };
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "abc\ndef", .message = "Welcome", .explanation = c.explanation}, r);
        d.type(c.keys);
        if (c.text == nullptr) {
            // "Exit editor" ends the run at once.
            ASSERT_TRUE(r.returned) << c.keys;
            EXPECT_EQ(r.exit_status, 0) << c.keys;
            continue;
        }
        ASSERT_FALSE(r.returned) << c.keys;
        EXPECT_EQ(d.dump().find("Welcome"), std::string::npos) << c.keys << "\n" << d.dump();
        EXPECT_EQ(d.dump().find("Error explanation"), std::string::npos) << c.keys;
        EXPECT_EQ(trimmed(d.row(24)), std::string(kEditBottomLine)) << c.keys;
        d.type("q");
        EXPECT_EQ(d.cursor_column(), c.cursor_column) << c.keys;
        d.type("<F10>");
        ASSERT_TRUE(r.returned) << c.keys;
        EXPECT_EQ(r.text, c.text) << c.keys;
    }
}

// A numbered error in the middle of editing (here a break in the Goto line
// prompt) is shown, and the run goes on from its loop head: the cursor
// where it was, the window and the status line drawn afresh.
TEST(EditorRun, ABreakInAPromptIsShownAndEditingGoesOnWhereItWas) {
    TestDriver d;
    EditResults r;
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
    start_edit(d, {.text = text}, r);
    d.type("<PgDn><PgDn><Down><Right><Right><Ctrl-F2>");
    EXPECT_EQ(d.text(22, 1, 12), "Go to line: ");
    d.type("3");
    // The break ends the prompt's wait for a key at once.
    d.send_break();
    d.run();
    ASSERT_FALSE(r.returned);
    EXPECT_NE(d.dump().find("Break"), std::string::npos) << d.dump();
    d.type(" ");
    EXPECT_EQ(d.dump().find("Break"), std::string::npos) << d.dump();
    EXPECT_EQ(d.dump().find("Go to line"), std::string::npos) << d.dump();
    EXPECT_EQ(trimmed(inner_row(d, 1)),
              "KALMit V1.0   Line 42    Col 3     notes.txt  Indent  Insert");
    EXPECT_EQ(check_invariant(), "");
    d.type("x");
    EXPECT_EQ(trimmed(inner_row(d, d.cursor_row())), "lixne 42");
    d.type("<F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.text.find("lixne 42\n"), std::string::npos);
}

// While a block is being marked in an edit run, keys move the cursor and
// drag the bound, a typed character does not reach the text, and Esc
// abandons the marking (no block, the highlight gone) but not the run.
TEST(EditorRun, EscWhileMarkingAbandonsTheMarkingAndTheRunGoesOn) {
    TestDriver d;
    EditResults r;
    start_edit(d, {.text = "abcdef\nghi"}, r);
    // The marking as "Block select" starts it.
    EditorState& s = editor_state();
    s.block_marking = true;
    s.block_hidden = false;
    s.block_start = s.block_end = 0;
    d.type("<Right><Right><Right>");
    EXPECT_EQ(s.block_end, 3);
    EXPECT_EQ(d.attr(2, 1), 0x17) << "the marked characters are highlighted";
    d.type("x");
    EXPECT_EQ(test::inner_row(d, 2).substr(0, 6), "abcdef");
    d.type("<Esc>");
    ASSERT_FALSE(r.returned);
    EXPECT_FALSE(s.block_marking);
    EXPECT_TRUE(s.block_hidden);
    EXPECT_EQ(s.block_start, 0);
    EXPECT_EQ(s.block_end, 0);
    EXPECT_EQ(d.attr(2, 1), 0x1F);
    d.type("y<F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.text, "abcydef\nghi");
    EXPECT_EQ(r.exit_status, 0);
}

// The paste buffer that a deletion filled is emptied after the run only
// when the caller asks for it.
TEST(EditorRun, ThePasteBufferIsEmptiedAfterTheRunOnlyWhenAsked) {
    for (const bool discard : {true, false}) {
        TestDriver d;
        std::string during = "<unread>";
        std::string after = "<unread>";
        d.start([&] {
            make_window(1, 0x1F, 0x1F, "", 0, 0, 24, 80);
            std::string result;
            std::uint16_t position = 0;
            std::uint16_t status = 0;
            edit_text_with_flags("first\nsecond", result, "S ", "", "", 0, "", EditMode::edit_copy,
                                 true, true, false, position, status, true, false, discard);
            after = paste_buffer().storage;
            return 0;
        });
        d.type("<Ctrl-Y>");
        during = paste_buffer().storage;
        d.type("<F10>");
        ASSERT_TRUE(d.finished());
        EXPECT_EQ(during, "first\n");
        EXPECT_EQ(after, discard ? "" : "first\n") << discard;
    }
}

// When the terminal goes away, a run with unsaved changes leaves its text
// for the rescue, with or without a name; a saved or unchanged one does not.
TEST(EditorRun, AChangedTextIsLeftForTheRescueWhenTheTerminalGoesAway) {
    struct Case {
        const char* name;
        const char* keys;
        std::size_t rescued;
    } cases[] = {{"notes.txt", "ab", 1}, {"", "ab", 1}, {"notes.txt", "<Right>", 0}};
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "x\ty\r", .file_name = c.name}, r);
        d.type(c.keys);
        d.close_input();
        ASSERT_TRUE(d.finished());
        EXPECT_TRUE(d.terminal_gone());
        ASSERT_EQ(rescued_texts().size(), c.rescued) << c.name << c.keys;
        if (c.rescued == 0) continue;
        EXPECT_EQ(rescued_texts()[0].file_name, c.name);
        // Soft breaks leave as blanks.
        EXPECT_EQ(rescued_texts()[0].text, "abx\ty ");
    }
}

}  // namespace
}  // namespace kalm

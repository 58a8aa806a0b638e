// "Aux edit" and "Copy block from file": another file in a window of its
// own over the text, chosen from the recent files, edited and saved on
// leaving, or marked and pasted at the cursor of the text underneath.
#include "commands/external_copy.h"

#include <gtest/gtest.h>

#include "app/program_fixture.h"
#include "commands/file_actions.h"
#include "editor/edit_fixture.h"
#include "files/file_test_support.h"
#include "runtime/heap.h"
#include "screen/windows.h"

namespace kalm {
namespace {

using test::EditResults;
using test::trimmed;

// The text of the outer run, and the other file the nested runs open.
constexpr const char* kOuterText = "abc\ndef\nghi";
constexpr const char* kOther = "one\ntwo\nthree\nfour\n";

class NestedRun : public ::testing::Test {
  protected:
    void start(std::string text = kOuterText) {
        test::start_edit(d, {.text = std::move(text)}, r);
    }
    // The first text row of the nested window (rows 3..22, the status line
    // on row 4), from its left text column.
    std::string nested_row(int r) const { return trimmed(d.text(r, 6, 69)); }
    bool nested_open() const { return d.cell(3, 5).ch == 0xDA && d.cell(22, 75).ch == 0xD9; }
    // Leaves the outer run with F10 and returns its text.
    std::string outer_text() {
        d.type("<F10>");
        EXPECT_TRUE(r.returned) << d.dump();
        return r.text;
    }
    TestDriver d;
    EditResults r;
};

// The menu opens with "    -- load file --  " preselected; Esc there
// changes nothing and the screen is as it was.
TEST(NestedRunMenu, EscInTheMenuChangesNothing) {
    for (const char* key : {"<F8>", "<F7>", "<Ctrl-K>r"}) {
        TestDriver d;
        EditResults r;
        test::start_edit(d, {.text = kOuterText}, r);
        d.type("<Down>");
        const std::string before = d.dump();
        d.type(key);
        EXPECT_EQ(d.text(5, 2, 21), std::string(kLoadFileItem)) << key;
        EXPECT_EQ(d.attr(5, 2), 0x70) << key << ": the first item is preselected";
        d.type("<Esc>");
        EXPECT_EQ(d.dump(), before) << key;
        d.type("<F10>");
        EXPECT_EQ(r.text, kOuterText) << key;
    }
}

// F8 on a new name, yes to the create question, some text, F10: the save
// dialog proposes the name and Enter writes the new file, without asking
// about overwriting. The outer text is untouched.
TEST_F(NestedRun, AuxEditOfANewFileIsSavedOnLeaving) {
    start();
    d.type("<F8><Enter>new.txt<Enter>");
    EXPECT_TRUE(d.shows("File does not exist, Create (y/n):")) << d.dump();
    d.type("y");
    ASSERT_TRUE(nested_open()) << d.dump();
    EXPECT_EQ(d.text(3, 37, 8), "Aux edit");
    EXPECT_EQ(d.text(4, 6, 8), "Aux edit");
    EXPECT_EQ(trimmed(d.row(24)), std::string(kEditBottomLine));
    EXPECT_FALSE(std::filesystem::exists(d.dir() / "NEW.TXT"));
    d.type("hello<Enter>world<F10>");
    EXPECT_TRUE(d.shows(" File name ")) << d.dump();
    EXPECT_TRUE(d.shows("\\NEW.TXT")) << d.dump();
    d.type("<Enter>");
    EXPECT_FALSE(d.shows("Overwrite"));
    EXPECT_FALSE(nested_open());
    EXPECT_EQ(d.read_file("NEW.TXT"), "hello\nworld");
    EXPECT_EQ(recent_files().slots[1].substr(recent_files().slots[1].size() - 8), "\\NEW.TXT");
    EXPECT_EQ(outer_text(), kOuterText);
}

// A file loaded with F3 inside the aux run is the one saved on leaving;
// the file the run started on keeps its text.
TEST_F(NestedRun, AuxEditSavesUnderTheNameItEndsWith) {
    d.write_file("other.txt", kOther);
    d.write_file("third.txt", "3rd\n");
    start();
    d.type("<F8><Enter>other.txt<Enter>");
    ASSERT_TRUE(nested_open()) << d.dump();
    d.type("<F3>third.txt<Enter>");
    EXPECT_EQ(nested_row(5), "3rd") << d.dump();
    d.type("x<F10>");
    EXPECT_TRUE(d.shows("\\THIRD.TXT")) << d.dump();
    d.type("<Enter>");
    EXPECT_FALSE(nested_open()) << d.dump();
    EXPECT_EQ(d.read_file("third.txt"), "x3rd\n");
    EXPECT_EQ(d.read_file("other.txt"), kOther);
    EXPECT_EQ(outer_text(), kOuterText);
}

// An existing file left unchanged is not written; its position is
// remembered and the next F8 opens it there.
TEST_F(NestedRun, AuxEditWithoutChangesWritesNothingAndRemembersThePosition) {
    d.write_file("other.txt", kOther);
    start();
    d.type("<F8><Enter>other.txt<Enter>");
    ASSERT_TRUE(nested_open()) << d.dump();
    EXPECT_EQ(nested_row(5), "one");
    d.type("<Down><Down><Right><F10>");
    EXPECT_FALSE(nested_open());
    EXPECT_FALSE(d.shows(" File name "));
    EXPECT_FALSE(std::filesystem::exists(d.dir() / "other.BAK"));
    EXPECT_EQ(recent_files().positions[1], 9);
    d.type("<F8><Down><Enter>");  // the recent file, chosen directly
    ASSERT_TRUE(nested_open()) << d.dump();
    EXPECT_EQ(d.cursor_row(), 7);
    EXPECT_EQ(d.cursor_column(), 7);
    d.type("<F10>");
    EXPECT_EQ(d.read_file("other.txt"), kOther);
    EXPECT_EQ(outer_text(), kOuterText);
}

// Esc with changes asks first; yes leaves without saving.
TEST_F(NestedRun, AuxEditLeftWithEscAsksAndSavesNothing) {
    d.write_file("other.txt", kOther);
    start();
    d.type("<F8><Enter>other.txt<Enter>x<Esc>");
    EXPECT_EQ(d.text(21, 6, 20), std::string(kAbandonQuestion));
    d.type("n");
    EXPECT_TRUE(nested_open());
    d.type("<Esc>");
    d.type("y");  // typed before the question it would be discarded
    EXPECT_FALSE(nested_open());
    EXPECT_EQ(d.read_file("other.txt"), kOther);
    EXPECT_EQ(outer_text(), kOuterText);
}

// A save that fails (the disk is full) keeps asking: the dialog again after
// the error, "Are you sure" after Esc; yes gives up the aux changes only.
TEST_F(NestedRun, AFailingAuxSaveKeepsAskingAndYesGivesUpOnlyTheAuxChanges) {
    d.write_file("other.txt", kOther);
    start();
    d.type("<End>!");  // the outer text has changes of its own
    d.type("<F8><Enter>other.txt<Enter>x<F10>");
    set_disk_capacity(0);
    d.type("<Enter>");
    EXPECT_TRUE(d.shows("Disk full: ")) << d.dump();
    d.type(" ");
    EXPECT_TRUE(d.shows(" File name ")) << d.dump();
    EXPECT_FALSE(d.shows("Disk full")) << d.dump();
    d.type("<Esc>");
    EXPECT_EQ(d.text(21, 6, 20), std::string(kAbandonQuestion)) << d.dump();
    d.type("n");
    EXPECT_TRUE(d.shows(" File name ")) << "any answer but yes tries again\n" << d.dump();
    d.type("<Enter>");
    EXPECT_TRUE(d.shows("Disk full: ")) << d.dump();
    d.type(" ");
    d.type("<Esc>");
    d.type("y");
    EXPECT_FALSE(nested_open()) << d.dump();
    set_disk_capacity(std::nullopt);
    EXPECT_EQ(d.read_file("other.txt"), kOther);
    EXPECT_EQ(trimmed(d.text(2, 1, 78)), "abc!");
    // The outer run still holds its own unsaved changes.
    d.type("<Esc>");
    EXPECT_EQ(d.text(22, 1, 20), std::string(kAbandonQuestion));
    d.type("n");
    EXPECT_EQ(outer_text(), "abc!\ndef\nghi");
}

// An aux file that was cut short on loading (a NUL) is put over the file
// only when the user says so.
TEST_F(NestedRun, AnAuxTextCutShortAsksBeforeItIsSavedOverItsFile) {
    d.write_file("cut.txt", std::string("kept\0lost\n", 10));
    start();
    d.type("<F8><Enter>cut.txt<Enter>");
    EXPECT_TRUE(d.shows("CUT.TXT")) << "the load tells what it left out\n" << d.dump();
    d.type(" ");
    d.type("x<F10>");
    EXPECT_TRUE(d.shows(std::string(kCutFileQuestion))) << d.dump();
    d.type("n");
    EXPECT_EQ(d.text(21, 6, 20), std::string(kAbandonQuestion)) << d.dump();
    d.type("n");
    EXPECT_TRUE(d.shows(std::string(kCutFileQuestion))) << "asked again\n" << d.dump();
    d.type("y");
    d.type("<Enter>");
    EXPECT_FALSE(nested_open()) << d.dump();
    EXPECT_EQ(d.read_file("cut.txt"), "xkept");
    EXPECT_EQ(outer_text(), kOuterText);
}

// F7, F7 at the start, three lines down, F7: the three lines are inserted
// at the outer cursor, which stays in front of them; the outer text counts
// as changed.
TEST_F(NestedRun, ExternalCopyPastesTheMarkedLinesAtTheOuterCursor) {
    d.write_file("other.txt", kOther);
    start();
    d.type("<Down><Right>");
    d.type("<F7><Enter>other.txt<Enter>");
    ASSERT_TRUE(nested_open()) << d.dump();
    EXPECT_EQ(d.text(3, 34, 13), "External copy");
    EXPECT_TRUE(d.shows("External copy, Mark blockstart")) << d.dump();
    d.type("<Down><F7>");
    EXPECT_TRUE(d.shows("External copy, Mark blockend")) << d.dump();
    d.type("<Down><Down><Down><F7>");
    EXPECT_FALSE(nested_open());
    EXPECT_EQ(trimmed(d.text(3, 1, 78)), "dtwo");
    EXPECT_EQ(d.cursor_row(), 3);
    EXPECT_EQ(d.cursor_column(), 2);
    d.type("<Esc>");
    EXPECT_EQ(d.text(22, 1, 20), std::string(kAbandonQuestion)) << "the outer text changed";
    d.type("n");
    EXPECT_EQ(outer_text(), "abc\ndtwo\nthree\nfour\nef\nghi");
    EXPECT_EQ(d.read_file("other.txt"), kOther);
}

// Esc at either marking step, or in the dialog, leaves the outer text as it
// was; F10 ends a marking step as the terminator would.
TEST_F(NestedRun, ExternalCopyAbandonedWithEscChangesNothing) {
    struct Case {
        const char* keys;  // after the file is open
        const char* text;
    } cases[] = {
        {"<Down><Esc>", kOuterText},
        {"<F7><Down><Esc>", kOuterText},
        {"<F10><Down><F10>", "one\nabc\ndef\nghi"},
        {"t<F7>e<F7>", "two\nthrabc\ndef\nghi"},  // typed letters search
    };
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        d.write_file("other.txt", kOther);
        test::start_edit(d, {.text = kOuterText}, r);
        d.type("<F7><Enter>other.txt<Enter>");
        d.type(c.keys);
        EXPECT_NE(d.cell(3, 5).ch, 0xDA) << c.keys << "\n" << d.dump();
        d.type("<F10>");
        ASSERT_TRUE(r.returned) << c.keys << "\n" << d.dump();
        EXPECT_EQ(r.text, c.text) << c.keys;
    }
}

// While a block is being marked, F7 does nothing.
TEST_F(NestedRun, ExternalCopyIsIgnoredWhileABlockIsMarked) {
    d.write_file("other.txt", kOther);
    start();
    d.type("<Ctrl-K>m<Right><F7>");
    EXPECT_FALSE(d.shows(std::string(kLoadFileItem))) << d.dump();
    d.type("<Ctrl-K>i<F7>");
    EXPECT_TRUE(d.shows(std::string(kLoadFileItem))) << "marking over, F7 works\n" << d.dump();
    d.type("<Esc>");
    EXPECT_EQ(outer_text(), kOuterText);
}

// A missing file is not created for the external copy: its error box, and
// the menu again.
TEST_F(NestedRun, ExternalCopyOfAMissingFileShowsTheErrorAndTheMenuAgain) {
    start();
    d.type("<F7><Enter>gone.txt<Enter>");
    EXPECT_TRUE(d.shows("File not found: ")) << d.dump();
    EXPECT_FALSE(d.shows("Create"));
    d.type(" ");
    d.type("<Esc>");
    EXPECT_TRUE(d.shows(std::string(kLoadFileItem))) << d.dump();
    // A recent file that has gone since: the menu has it under
    // "    -- load file --  ".
    remember_file("gone.txt", 0);
    d.type("<Esc><F7><Down><Enter>");
    EXPECT_TRUE(d.shows("File not found: ")) << d.dump();
    d.type(" ");
    EXPECT_TRUE(d.shows(std::string(kLoadFileItem))) << "the menu again\n" << d.dump();
    d.type("<Esc>");
    EXPECT_FALSE(std::filesystem::exists(d.dir() / "gone.txt"));
    EXPECT_EQ(outer_text(), kOuterText);
}

// F7 inside an aux edit copies into the auxiliary text, which is then
// saved; the outermost text is not touched.
TEST_F(NestedRun, ExternalCopyInsideAnAuxEditCopiesIntoTheAuxText) {
    d.write_file("other.txt", kOther);
    d.write_file("source.txt", "first\nsecond\n");
    start();
    d.type("<F8><Enter>other.txt<Enter>");
    d.type("<F7><Enter>source.txt<Enter>");
    EXPECT_EQ(d.text(4, 6, 13), "External copy") << d.dump();
    d.type("<F7><Down><F7>");
    EXPECT_EQ(d.text(4, 6, 8), "Aux edit") << d.dump();
    EXPECT_EQ(nested_row(5), "first");
    EXPECT_EQ(nested_row(6), "one");
    d.type("<F10>");
    d.type("<Enter>");  // the save dialog's proposal
    EXPECT_EQ(d.read_file("other.txt"), "first\none\ntwo\nthree\nfour\n");
    EXPECT_EQ(outer_text(), kOuterText);
}

// When the terminal goes away during an aux edit, the aux text and the
// outer text are both kept (.SAV beside each file); the files themselves
// stay as they were saved.
TEST(NestedRunRescue, AHangUpKeepsTheAuxTextAndTheOuterText) {
    TestDriver d;
    d.write_file("notes.txt", "old\r\n");
    d.write_file("other.txt", "one\n");
    test::start_program(d, "notes.txt");
    d.type("new");
    d.type("<F8><Enter>other.txt<Enter>aux");
    ASSERT_TRUE(d.shows("Aux edit")) << d.dump();
    d.close_input();
    ASSERT_TRUE(d.finished());
    EXPECT_TRUE(d.terminal_gone());
    EXPECT_EQ(d.read_file("notes.txt"), "old\r\n");
    EXPECT_EQ(d.read_file("other.txt"), "one\n");
    EXPECT_EQ(d.read_file("notes.txt.SAV"), "newold\r\n");
    EXPECT_EQ(d.read_file("other.txt.SAV"), "auxone\n");
}

// The terminal going away while the aux text's save dialog is up: the aux
// text is kept too, though its run has ended.
TEST(NestedRunRescue, AHangUpInTheSaveOnLeavingKeepsTheAuxText) {
    TestDriver d;
    d.write_file("notes.txt", "old\r\n");
    d.write_file("other.txt", "one\r\n");
    test::start_program(d, "notes.txt");
    d.type("new");
    d.type("<F8><Enter>other.txt<Enter>aux<F10>");
    ASSERT_TRUE(d.shows(" File name ")) << d.dump();
    d.close_input();
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(d.read_file("other.txt"), "one\r\n");
    EXPECT_EQ(d.read_file("other.txt.SAV"), "auxone\r\n");
    EXPECT_EQ(d.read_file("notes.txt.SAV"), "newold\r\n");
}

// A stack too short for one more run refuses before anything is opened:
// the box with the message, then the text and screen exactly as they were.
TEST(NestedRunStack, AShortStackRefusesWithItsMessageAndChangesNothing) {
    TestDriver d;
    EditResults r;
    d.write_file("other.txt", kOther);
    start_dialog(
        d,
        [&r] {
            set_stack_limit(16 * 1024);
            test::run_edit({.text = kOuterText}, r);
        },
        false);
    const std::string main_screen = d.dump();
    const std::size_t heap_at_start = heap_available();
    for (const char* keys : {"<F8>", "<F7>"}) {
        d.type(keys);
        EXPECT_TRUE(d.shows("Not enough stack space")) << keys << "\n" << d.dump();
        EXPECT_FALSE(d.shows("-- load file --")) << keys;
        d.type(" ");
        EXPECT_EQ(d.dump(), main_screen) << keys;
        EXPECT_EQ(heap_available(), heap_at_start) << keys;
    }
    d.type("<F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.text, kOuterText);
}

struct NestingLimit {
    std::size_t heap_budget;  // 0: the default
    const char* refusal;
};

class NestedRunLimit : public ::testing::TestWithParam<NestingLimit> {};

// F8 inside F8 inside F8 ... until a refusal; then Esc back out to the main
// text: every window, the outer texts and the screen as they were, and all
// memory given back.
TEST_P(NestedRunLimit, NestsUntilRefusedAndUnwindsExactly) {
    TestDriver d;
    EditResults r;
    d.write_file("other.txt", kOther);
    const std::size_t budget = GetParam().heap_budget;
    start_dialog(
        d,
        [&r, budget] {
            if (budget != 0) set_heap_budget(budget);
            test::run_edit({.text = kOuterText}, r);
        },
        false);
    const std::string main_screen = d.dump();
    const std::size_t heap_at_start = heap_available();
    const int slots_at_start = free_window_slots();
    std::vector<std::string> screens{main_screen};
    d.type("<F8><Enter>other.txt<Enter>");
    int depth = 1;
    for (; depth < 60; ++depth) {
        ASSERT_EQ(d.text(4, 6, 8), "Aux edit") << depth << "\n" << d.dump();
        d.type(std::string(depth % 2 == 0 ? "" : "<Down>"));  // each level leaves its mark
        screens.push_back(d.dump());
        d.type("<F8>");
        if (d.shows(GetParam().refusal)) break;
        d.type("<Down><Enter>");  // the recent file
    }
    ASSERT_LT(depth, 60) << "never refused";
    // Each level takes one window slot; the last leaves 3 of them, too few.
    if (budget == 0) {
        EXPECT_EQ(depth, slots_at_start - 3);
    }
    EXPECT_GT(depth, 3);
    d.type(" ");  // the refusal's box goes
    while (depth > 0) {
        EXPECT_EQ(d.dump(), screens[static_cast<std::size_t>(depth)]) << depth;
        d.type("<Esc>");
        --depth;
    }
    EXPECT_EQ(d.dump(), main_screen);
    EXPECT_EQ(heap_available(), heap_at_start);
    EXPECT_EQ(free_window_slots(), slots_at_start);
    d.type("<F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.text, kOuterText);
}

INSTANTIATE_TEST_SUITE_P(Refusals, NestedRunLimit,
                         ::testing::Values(NestingLimit{0, "Too many windows: "},
                                           NestingLimit{96 * 1024,
                                                        "Not enough memory for window: "}));

}  // namespace
}  // namespace kalm

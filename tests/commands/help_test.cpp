// The pop-up help: the "Edit help" menu, the key lists that run the command
// chosen, and the help file shown read-only in a window of its own.
#include "commands/help.h"

#include <gtest/gtest.h>

#include "commands/file_actions.h"
#include "editor/edit_fixture.h"
#include "runtime/heap.h"
#include "screen/windows.h"

namespace kalm {
namespace {

using test::EditArgs;
using test::EditResults;
using test::start_edit;
using test::trimmed;

constexpr const char* kHelpText = "kalm help\nfirst topic\nsecond topic\nthird topic\n";

EditArgs help_args(std::string text = "abc\ndef\nghi") {
    return {.text = std::move(text), .help_file_name = "kalm.hlp"};
}

// F1 opens "Edit help" under the cursor line; Esc closes it and the screen
// is as it was.
TEST(HelpMenu, OpensUnderTheCursorAndLeavesTheScreenAsItWas) {
    TestDriver d;
    EditResults r;
    start_edit(d, help_args(), r);
    const std::string before = d.dump();
    d.type("<F1>");
    // Rows 3..16 below the cursor on row 2: title, separator, ten items.
    EXPECT_EQ(d.text(4, 2, 23), "       Edit help       ");
    EXPECT_EQ(d.cell(5, 1).ch, 0xC3);
    const char* items[] = {"Show help file",  "Cursor movement",  "Insert & Delete",
                           "Searching",       "Block functions",  "Special block functions",
                           "File functions",  "Application keys", "Miscellaneous",
                           "Global functions"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(trimmed(d.text(6 + i, 2, 23)), items[i]) << i;
    EXPECT_EQ(d.cell(16, 1).ch, 0xC0);
    d.type("<Esc>");
    EXPECT_EQ(d.dump(), before);
    d.type("<F10>");
    EXPECT_EQ(r.text, "abc\ndef\nghi");
}

// A key list shows each command of the group with its primary and its
// alternate keys, in the columns of the help lines.
TEST(HelpMenu, KeyListShowsBothKeysOfEachCommand) {
    TestDriver d;
    EditResults r;
    start_edit(d, help_args(), r);
    d.type("<F1>c");  // "Cursor movement" by its hot key
    // 21 lines and a title do not fit below row 2: the box ends on row 24.
    EXPECT_EQ(d.cell(0, 1).ch, 0xDA);
    EXPECT_EQ(trimmed(d.text(1, 2, 69)), std::string(27, ' ') + "Cursor movement");
    struct Line {
        int row;
        std::string text;
    } lines[] = {
        {3, "Line up                    \x18                    Ctrl-E"},
        {9, "Start of line              Home                 Ctrl-Q Ctrl-S"},
        {13, "Scroll up                                       Ctrl-W"},
        {20, "Goto line                  Ctrl-F2"},
        {23, "Goto blockend                                   Ctrl-Q Ctrl-K"},
    };
    for (const Line& l : lines) EXPECT_EQ(trimmed(d.text(l.row, 2, 69)), l.text) << l.row;
    EXPECT_EQ(d.cell(24, 1).ch, 0xC0);
    d.type("<Esc><Esc>");
    d.type("<F1>g");  // "Global functions": the global table's keys
    EXPECT_TRUE(d.shows("Terminate input            F10")) << d.dump();
    EXPECT_TRUE(d.shows("Previous line              F8")) << d.dump();
}

// Choosing a line runs its command: its keys are pushed back and the run
// reads them. The next F1 opens the same list at once, on that line; Esc
// there goes back to the top menu.
TEST(HelpMenu, ChosenLineRunsItsCommandAndTheNextF1ReopensTheList) {
    TestDriver d;
    EditResults r;
    start_edit(d, help_args(), r);
    d.type("<F1>c<Down>");  // the bar on "Line down"
    d.type("<Enter>");
    EXPECT_EQ(d.cursor_row(), 3);  // one line down in the text
    EXPECT_FALSE(d.shows("Cursor movement"));
    d.type("<F1>");
    EXPECT_TRUE(d.shows("Cursor movement")) << d.dump();
    EXPECT_EQ(d.attr(4, 2), 0x70) << "the bar stays on Line down";
    d.type("<Enter>");
    EXPECT_EQ(d.cursor_row(), 4);
    d.type("<F1><Esc>");
    EXPECT_TRUE(d.shows("Edit help")) << d.dump();
    EXPECT_FALSE(d.shows("Goto line")) << "the list is closed";
    // Right from the top menu: it closes, then the run moves the cursor.
    d.type("<Right>");
    EXPECT_FALSE(d.shows("Edit help"));
    EXPECT_EQ(d.cursor_column(), 2);
    // The list was left without a choice: F1 opens the top menu again.
    d.type("<F1>");
    EXPECT_TRUE(d.shows("Edit help"));
    d.type("<Esc><F10>");
    EXPECT_EQ(r.text, "abc\ndef\nghi");
}

// F1 on a start message without an explanation removes the message and,
// pushed back, opens the help menu.
TEST(HelpMenu, F1OnAStartMessageWithoutExplanationOpensTheMenu) {
    TestDriver d;
    EditResults r;
    EditArgs args = help_args();
    args.message = "Welcome";
    start_edit(d, args, r);
    EXPECT_TRUE(d.shows("Welcome"));
    d.type("<F1>");
    EXPECT_FALSE(d.shows("Welcome"));
    EXPECT_TRUE(d.shows("Edit help")) << d.dump();
    d.type("<Esc><F10>");
    EXPECT_TRUE(r.returned);
}

// A key list's lines have no hot key: letters choose nothing.
TEST(HelpMenu, LettersChooseNoKeyListLine) {
    TestDriver d;
    EditResults r;
    start_edit(d, help_args(), r);
    d.type("<F1>cleg");
    EXPECT_TRUE(d.shows("Cursor movement")) << d.dump();
    EXPECT_EQ(d.attr(3, 2), 0x70) << "the bar stays on the first line";
    d.type("<Esc><Esc><F10>");
    EXPECT_EQ(r.text, "abc\ndef\nghi");
}

// Left in a key list closes the help and moves the cursor in the text.
TEST(HelpMenu, LeftInAKeyListClosesTheHelpAndMovesTheCursor) {
    TestDriver d;
    EditResults r;
    start_edit(d, help_args(), r);
    d.type("<End><F1>c<Left>");
    EXPECT_FALSE(d.shows("Cursor movement"));
    EXPECT_FALSE(d.shows("Edit help"));
    EXPECT_EQ(d.cursor_column(), 3);
    d.type("<F10>");
    EXPECT_EQ(r.text, "abc\ndef\nghi");
}

// Commands with keys of several kinds come back as those keys; one without
// keys pushes nothing.
TEST(HelpMenu, ChosenCommandsActAsTheirKeys) {
    struct Case {
        const char* keys;
        const char* text;
    } cases[] = {
        // "Insert & Delete", "Delete line" (Ctrl-BackSpace)
        {"<F1>i<Up><Enter>", "def\nghi"},
        // "Miscellaneous", "Upper case word" (Ctrl-B U)
        {"<F1>m<Down><Down><Down><Down><Down><Down><Down><Down><Enter>", "ABC\ndef\nghi"},
        // "File functions", "Rename" has no keys: nothing happens
        {"<F1>f<Up><Up><Enter>q", "qabc\ndef\nghi"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, help_args(), r);
        d.type(c.keys);
        d.type("<F10>");
        EXPECT_TRUE(r.returned) << c.keys;
        EXPECT_EQ(r.text, c.text) << c.keys;
    }
}

// Both "Show help file" keys show the help file read-only in a window of
// rows 3..22, columns 5..75, titled " Help "; F10 closes it and the screen
// is as it was.
TEST(HelpFile, ShowsTheFileReadOnlyInAWindowOfItsOwn) {
    for (const char* keys : {"<Shift-F1>", "<F1>s"}) {
        TestDriver d;
        EditResults r;
        d.write_file("kalm.hlp", kHelpText);
        start_edit(d, help_args(), r);
        const std::string before = d.dump();
        d.type(keys);
        EXPECT_EQ(d.cell(3, 5).ch, 0xDA) << keys;
        EXPECT_EQ(d.cell(22, 75).ch, 0xD9) << keys;
        EXPECT_EQ(d.text(3, 38, 6), " Help ") << keys;
        EXPECT_EQ(d.text(5, 6, 9), "kalm help") << keys;
        EXPECT_EQ(d.text(6, 6, 11), "first topic") << keys;
        EXPECT_EQ(trimmed(d.row(24)), std::string(kEditBottomLine));
        d.type("xy<Del><Enter>");  // nothing changes the text
        d.type("<F10>");
        EXPECT_EQ(d.dump(), before) << keys;
        EXPECT_EQ(d.read_file("kalm.hlp"), kHelpText);
        d.type("<F10>");
        EXPECT_EQ(r.text, "abc\ndef\nghi");
    }
}

// Without a help file name the file-name dialog asks for the file first.
TEST(HelpFile, WithoutANameTheDialogAsksForTheFile) {
    TestDriver d;
    EditResults r;
    d.write_file("mine.hlp", kHelpText);
    start_edit(d, {.text = "abc"}, r);
    d.type("<Shift-F1>");
    EXPECT_TRUE(d.shows(" File name ")) << d.dump();
    d.type("mine.hlp<Enter>");
    EXPECT_EQ(d.text(3, 38, 6), " Help ") << d.dump();
    EXPECT_EQ(d.text(5, 6, 9), "kalm help");
    d.type("<F10><F10>");
    EXPECT_TRUE(r.returned);
}

// Leaving the help file remembers its position; the next view starts there.
TEST(HelpFile, ReopensWhereItWasLeft) {
    TestDriver d;
    EditResults r;
    d.write_file("kalm.hlp", kHelpText);
    start_edit(d, help_args(), r);
    d.type("<Shift-F1><Down><Down><Right><F10>");
    ASSERT_GE(recent_files().count, 2);
    EXPECT_EQ(recent_files().slots[1], "kalm.hlp");
    EXPECT_EQ(recent_files().positions[1], 23);
    d.type("<Shift-F1>");
    EXPECT_EQ(d.cursor_row(), 7);
    EXPECT_EQ(d.cursor_column(), 7);
    d.type("<Esc><F10>");
}

// A help file that is missing or cannot be read: its error box with the
// name, no window, and nothing created.
TEST(HelpFile, MissingOrUnreadableGivesTheErrorBoxAndCreatesNothing) {
    struct Case {
        const char* what;
        bool make_directory;
        const char* message;
    } cases[] = {
        {"missing", false, "File not found: kalm.hlp"},
        {"a directory", true, "Access denied: kalm.hlp"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        if (c.make_directory) std::filesystem::create_directory(d.dir() / "kalm.hlp");
        start_edit(d, help_args(), r);
        const std::string before = d.dump();
        d.type("<Shift-F1>");
        EXPECT_TRUE(d.shows(c.message)) << c.what << "\n" << d.dump();
        d.type(" ");
        EXPECT_EQ(d.dump(), before) << c.what;
        EXPECT_EQ(std::filesystem::exists(d.dir() / "kalm.hlp"), c.make_directory) << c.what;
        EXPECT_EQ(recent_files().count, 1) << c.what;
        d.type("<F10>");
        EXPECT_EQ(r.text, "abc\ndef\nghi") << c.what;
    }
}

// Opens windows under the main window until `free` slots are left while the
// run is on (its bottom line takes one), then runs the editor in window 1.
void start_edit_with_free_slots(TestDriver& d, EditResults& r, int free, std::size_t memory = 0) {
    const EditArgs args = help_args();
    start_dialog(
        d,
        [args, &r, free, memory] {
            while (free_window_slots() > free + 1) open_window(0, 0, 0, 0, 0, false, 100, 0x07);
            goto_window(1);
            if (memory != 0) set_heap_budget(kDefaultHeapBudget - heap_available() + memory);
            test::run_edit(args, r);
        },
        false);
}

// The nested run's refusals, tested in their order: window slots first,
// then memory.
TEST(HelpFile, RefusedWithTooFewWindowSlotsOrTooLittleMemory) {
    struct Case {
        int free_slots;
        std::size_t memory;
        const char* message;  // nullptr: the help window opens
    } cases[] = {
        {3, 0, "Too many windows: "},
        {4, 0, nullptr},
        {3, 4000, "Too many windows: "},
        {10, 4900, "Not enough memory for window: "},
        {10, 8000, nullptr},
    };
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        d.write_file("kalm.hlp", kHelpText);
        start_edit_with_free_slots(d, r, c.free_slots, c.memory);
        const std::string before = d.dump();
        d.type("<Shift-F1>");
        if (c.message == nullptr) {
            EXPECT_EQ(d.text(3, 38, 6), " Help ") << c.free_slots << " " << c.memory;
            d.type("<F10>");
        } else {
            EXPECT_TRUE(d.shows(c.message)) << c.message << "\n" << d.dump();
            d.type(" ");
        }
        EXPECT_EQ(d.dump(), before);
        d.type("<F10>");
        EXPECT_TRUE(r.returned);
    }
}

// The view takes its memory back: the heap is where it was before.
TEST(HelpFile, GivesBackAllItsMemory) {
    TestDriver d;
    EditResults r;
    d.write_file("kalm.hlp", kHelpText);
    start_edit(d, help_args(), r);
    const std::size_t before = heap_available();
    d.type("<Shift-F1><Down><F1>c<Esc><Esc><F10>");
    EXPECT_EQ(heap_available(), before);
    d.type("<Shift-F1>");
    d.type("<Esc>");
    EXPECT_EQ(heap_available(), before);
    d.type("<F10>");
}

}  // namespace
}  // namespace kalm

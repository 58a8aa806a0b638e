// The block commands from the keyboard: the editor's own keys, WordStar
// and MultiMate, each seen in the text, the paste buffer, the block and
// the cursor afterwards.
#include "commands/block_commands.h"

#include <gtest/gtest.h>

#include "block_fixture.h"
#include "runtime/heap.h"

namespace kalm {
namespace {

using test::block_now;
using test::EditResults;
using test::expected_block_cells;
using test::inner_row;
using test::pasted_now;
using test::shown_block_cells;
using test::shown_column;
using test::shown_line;
using test::start_edit_pasted;
using test::text_now;
using test::trimmed;

// Positions: "one two" 0..6, LF 7, "three four" 8..17, LF 18, "five" 19..22.
constexpr const char* kText = "one two\nthree four\nfive";

// One key sequence and the whole state it must leave. Block positions are offsets into the text
// counted from 0, with the end just past the last character, so "0,3" covers "one". Line and
// column are those shown on the screen and count from 1.
struct BlockCase {
    const char* what;
    const char* keys;
    const char* pasted_before;
    const char* text;    // afterwards; nullptr: kText unchanged
    const char* pasted;  // the paste buffer afterwards
    const char* block;   // "start,end" with " hidden"
    int line;
    int column;
};

// Runs each case in an editor of its own, so no block or paste buffer carries over. It takes a
// pointer and a count because the tables differ in length.
void expect_block_cases(const BlockCase* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const BlockCase& c = cases[i];
        TestDriver d;
        EditResults r;
        start_edit_pasted(d, {.text = kText}, r, c.pasted_before);
        d.type(c.keys);
        // The checks below read the state of the running editor, so a run that has ended must stop
        // here. ASSERT leaves the whole function, and the remaining cases of the table are then
        // not run.
        ASSERT_FALSE(d.finished()) << c.what;
        EXPECT_EQ(text_now(), c.text != nullptr ? c.text : kText) << c.what;
        EXPECT_EQ(pasted_now(), c.pasted) << c.what;
        EXPECT_EQ(block_now(), c.block) << c.what;
        EXPECT_EQ(shown_line(d), c.line) << c.what;
        EXPECT_EQ(shown_column(d), c.column) << c.what;
        EXPECT_EQ(check_invariant(), "") << c.what;
        // Compares the cells highlighted on the screen with those that follow from the editor's
        // state, which catches a right block that was drawn wrongly or not redrawn.
        EXPECT_EQ(shown_block_cells(d), expected_block_cells()) << c.what;
        EXPECT_FALSE(editor_state().block_marking) << c.what;
        // No marking message is left behind.
        EXPECT_EQ(current_window_number(), 1) << c.what;
        EXPECT_EQ(trimmed(inner_row(d, 22)), "") << c.what;
    }
}

// Ctrl-K M starts a marking that the next block command uses up, while Ctrl-K B and Ctrl-K K set a
// block that outlives a copy. That is why copying after a marking ends with "0,0 hidden", but
// copying a set block leaves "0,2".
TEST(BlockCommands, TheEditorsOwnKeys) {
    // The paste cases fix what happens at the edges of a block. With "1,3" set and two characters
    // pasted, a paste at 1 counts as inside and gives "1,5", a paste at 0 shifts the block to
    // "3,5", and a paste at 3 counts as outside and leaves it. The cursor stays in front of the
    // pasted text, so a second paste lands before the first.
    const BlockCase cases[] = {
        {"Block select, three steps, Ctrl-K I copies and ends the marking",
         "<Ctrl-K>m<Right><Right><Right><Ctrl-K>i", "", nullptr, "one", "0,0 hidden", 1, 4},
        {"marked backwards past the anchor, the anchor becomes the end",
         "<Right><Right><Right><Ctrl-K>m<Left><Left><Ctrl-K>i", "", nullptr, "ne", "0,0 hidden", 1,
         2},
        {"Block select over a line break", "<Right><Right><Right><Right><Ctrl-K>m<Down><Ctrl-K>i",
         "", nullptr, "two\nthre", "0,0 hidden", 2, 5},
        {"Block select twice leaves no block", "<Ctrl-K>m<Right><Right><Ctrl-K>m", "old", nullptr,
         "old", "0,0 hidden", 1, 3},
        {"Esc abandons the marking", "<Ctrl-K>m<Right><Right><Esc>", "old", nullptr, "old",
         "0,0 hidden", 1, 3},
        {"Ctrl-K I without a block keeps the paste buffer", "<Right><Ctrl-K>i", "old", nullptr,
         "old", "0,0", 1, 2},
        {"Ctrl-K I with a hidden block keeps the paste buffer",
         "<Ctrl-K>b<Right><Right><Ctrl-K>k<Ctrl-K>h<Ctrl-K>i", "old", nullptr, "old", "0,2 hidden",
         1, 3},
        {"Ctrl-K I on a marked block keeps the block", "<Ctrl-K>b<Right><Right><Ctrl-K>k<Ctrl-K>i",
         "old", nullptr, "on", "0,2", 1, 3},
        {"Ctrl-K Y after the block: the cursor stays on its character",
         "<Right><Ctrl-K>b<Right><Right><Ctrl-K>k<Down><Ctrl-K>y", "", "o two\nthree four\nfive",
         "ne", "0,0 hidden", 2, 4},
        {"Ctrl-K Y inside the block: the cursor goes to the block start",
         "<Ctrl-K>b<End><Ctrl-K>k<Left><Left><Ctrl-K>y", "", "\nthree four\nfive", "one two",
         "0,0 hidden", 1, 1},
        {"Ctrl-K Y while marking cuts the marked text",
         "<Ctrl-K>m<Right><Right><Right><Right><Ctrl-K>y", "", "two\nthree four\nfive", "one ",
         "0,0 hidden", 1, 1},
        {"Ctrl-K Y with a hidden block does nothing", "<Ctrl-K>b<Right><Ctrl-K>k<Ctrl-K>h<Ctrl-K>y",
         "old", nullptr, "old", "0,1 hidden", 1, 2},
        {"paste at the block's first character extends the block",
         "<Right><Ctrl-K>b<Right><Right><Ctrl-K>k<Left><Left><Ctrl-U>", "XY",
         "oXYne two\nthree four\nfive", "XY", "1,5", 1, 2},
        {"paste before the block moves it", "<Right><Ctrl-K>b<Right><Right><Ctrl-K>k<Home><Ctrl-U>",
         "XY", "XYone two\nthree four\nfive", "XY", "3,5", 1, 1},
        {"paste at the block's end leaves it", "<Right><Ctrl-K>b<Right><Right><Ctrl-K>k<Ctrl-F7>",
         "XY", "oneXY two\nthree four\nfive", "XY", "1,3", 1, 4},
        {"two pastes insert twice, the cursor in front of the second", "<Ctrl-F7><Ctrl-U>", "XY",
         "XYXYone two\nthree four\nfive", "XY", "0,0", 1, 1},
        {"a paste with a line break", "<Down><Ctrl-U>", "a\nb", "one two\na\nbthree four\nfive",
         "a\nb", "0,0", 2, 1},
        {"an empty paste buffer pastes nothing", "<Right><Ctrl-U>", "", nullptr, "", "0,0", 1, 2},
        {"paste does nothing while marking", "<Ctrl-K>m<Right><Ctrl-U><Ctrl-K>i", "XY", nullptr,
         "o", "0,0 hidden", 1, 2},
    };
    expect_block_cases(cases, std::size(cases));
}

// Copy and move both go through the paste buffer, which holds the block's text afterwards. A copy
// keeps the block set, and a move ends with none, even when there was nothing to move.
TEST(BlockCommands, WordStarKeys) {
    const BlockCase cases[] = {
        {"Ctrl-K B and Ctrl-K K mark a block", "<Right><Ctrl-K>b<Down><Ctrl-K>k", "", nullptr, "",
         "1,9", 2, 2},
        {"Ctrl-K K while marking ends the marking and keeps the block",
         "<Ctrl-K>m<Right><Right><Ctrl-K>k", "", nullptr, "", "0,2", 1, 3},
        {"Ctrl-K H hides and shows again", "<Ctrl-K>b<Right><Ctrl-K>k<Ctrl-K>h<Ctrl-K>h", "",
         nullptr, "", "0,1", 1, 2},
        {"Ctrl-K H while marking ends the marking and drops the block", "<Ctrl-K>m<Right><Ctrl-K>h",
         "", nullptr, "", "0,0 hidden", 1, 2},
        {"a start marked after the end holds nothing",
         "<Right><Right><Ctrl-K>k<Right><Right><Ctrl-K>b<Ctrl-K>i<Ctrl-K>y", "old", nullptr, "old",
         "0,0 hidden", 1, 5},
        {"Ctrl-K C copies the block to the cursor",
         "<Ctrl-K>b<Right><Right><Right><Ctrl-K>k<Ctrl-Q>c<Ctrl-K>c", "",
         "one two\nthree four\nfiveone", "one", "0,3", 3, 5},
        {"Ctrl-K C inside the block extends it", "<Ctrl-K>b<Right><Right><Ctrl-K>k<Left><Ctrl-K>c",
         "", "oonne two\nthree four\nfive", "on", "0,4", 1, 2},
        {"Ctrl-K C without a block inserts nothing", "<Ctrl-K>c", "old", nullptr, "old", "0,0", 1,
         1},
        {"Ctrl-K C with a hidden block inserts nothing",
         "<Ctrl-K>b<Right><Ctrl-K>k<Ctrl-K>h<Ctrl-K>c", "old", nullptr, "old", "0,1 hidden", 1, 2},
        {"Ctrl-K V moves the block forward to the cursor",
         "<Ctrl-K>b<Right><Right><Right><Right><Ctrl-K>k<Down><End><Ctrl-K>v", "",
         "two\nthree fourone \nfive", "one ", "0,0 hidden", 2, 11},
        {"Ctrl-K V moves the block back to the cursor",
         "<Down><Ctrl-K>b<Right><Right><Right><Right><Right><Ctrl-K>k<Up><Ctrl-K>v", "",
         "one tthreewo\n four\nfive", "three", "0,0 hidden", 1, 6},
        {"Ctrl-K V with the cursor inside the block puts it back",
         "<Ctrl-K>b<Right><Right><Right><Ctrl-K>k<Left><Ctrl-K>v", "", nullptr, "one", "0,0 hidden",
         1, 1},
        {"Ctrl-K V without a block inserts nothing", "<Ctrl-K>v", "old", nullptr, "old",
         "0,0 hidden", 1, 1},
    };
    expect_block_cases(cases, std::size(cases));
}

// These commands repeat one key for each step: the first press sets the start, the second the end,
// and for copy and move a third gives the insert point. Deletion is done at the second. F10 can
// stand in for the key when a marking step ends.
TEST(BlockCommands, MultiMateKeys) {
    // In the search case 'w' moves the cursor from 0 to the w of "two" at offset 5. The cursor
    // stops on the character, not after it, so "one t" is cut and the w stays. An abandoned
    // command leaves the paste buffer alone and the block at "0,0", whereas a finished one leaves
    // "0,0 hidden".
    const BlockCase cases[] = {
        {"copy: mark, insert point, key again",
         "<Ctrl-F5><Right><Right><Right><Ctrl-F5><Down><Ctrl-F5>", "",
         "one two\nthroneee four\nfive", "one", "0,0 hidden", 2, 4},
        {"move forward", "<Alt-F6><Right><Right><Right><Right><Alt-F6><Down><End><Alt-F6>", "",
         "two\nthree fourone \nfive", "one ", "0,0 hidden", 2, 11},
        {"move marked backwards",
         "<Down><End><Alt-F6><Left><Left><Left><Left><Alt-F6><Up><Home><Alt-F6>", "",
         "fourone two\nthree \nfive", "four", "0,0 hidden", 1, 1},
        {"move with the insert point inside the block changes nothing",
         "<Alt-F6><Right><Right><Right><Alt-F6><Left><Alt-F6>", "", nullptr, "one", "0,0 hidden", 1,
         1},
        {"delete cuts into the paste buffer", "<Alt-F7><End><Alt-F7>", "old", "\nthree four\nfive",
         "one two", "0,0 hidden", 1, 1},
        {"a typed character searches for itself while marking", "<Alt-F7>w<Alt-F7>", "",
         "wo\nthree four\nfive", "one t", "0,0 hidden", 1, 1},
        {"F10 ends a marking step as the key would", "<Alt-F7><Right><Right><F10>", "",
         "e two\nthree four\nfive", "on", "0,0 hidden", 1, 1},
        {"copy of an empty block inserts nothing", "<Ctrl-F5><Ctrl-F5><Right><Ctrl-F5>", "old",
         nullptr, "old", "0,0 hidden", 1, 2},
        {"a MultiMate key ends a Block select marking and marks afresh",
         "<Right><Ctrl-K>m<Right><Ctrl-F5><Right><Ctrl-F5><Down><Ctrl-F5>", "",
         "one two\nthreee four\nfive", "e", "0,0 hidden", 2, 4},
        {"Esc while marking the copy", "<Ctrl-F5><Right><Esc>", "old", nullptr, "old", "0,0", 1, 2},
        {"Esc at the copy's insert point", "<Ctrl-F5><Right><Ctrl-F5><Down><Esc>", "old", nullptr,
         "old", "0,0", 2, 2},
        {"Esc while marking the move", "<Alt-F6><Right><Right><Esc>", "old", nullptr, "old", "0,0",
         1, 3},
        {"Esc at the move's insert point", "<Alt-F6><Right><Alt-F6><Down><Esc>", "old", nullptr,
         "old", "0,0", 2, 2},
        {"Esc while marking the deletion", "<Alt-F7><End><Esc>", "old", nullptr, "old", "0,0", 1,
         8},
    };
    expect_block_cases(cases, std::size(cases));
}

// The marking steps say what they wait for on the window's last row.
TEST(BlockCommands, MarkingStepsShowTheirMessage) {
    // The keys of a case stop in the middle of a command, so the message belongs to the step still
    // waiting. Copy and move show a second message once the end is marked.
    struct Case {
        const char* keys;
        const char* message;
    } cases[] = {
        {"<Ctrl-K>m", "Block marking"},
        {"<Ctrl-F5>", "Copy block, mark blockend"},
        {"<Ctrl-F5><Right><Ctrl-F5>", "Copy block, mark insert"},
        {"<Alt-F6>", "Move block, mark blockend"},
        {"<Alt-F6><Right><Alt-F6>", "Move block, mark insert"},
        {"<Alt-F7>", "Delete block, mark blockend"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit_pasted(d, {.text = kText}, r, "");
        d.type(c.keys);
        // Row 22 is the last row inside the window, the same one that must be blank again after
        // Esc.
        EXPECT_EQ(trimmed(inner_row(d, 22)), c.message) << c.keys;
        // Esc abandons the step, and the message goes.
        d.type("<Esc>");
        EXPECT_EQ(trimmed(inner_row(d, 22)), "") << c.keys;
        EXPECT_EQ(text_now(), kText) << c.keys;
        EXPECT_FALSE(d.finished()) << c.keys;
    }
}

// Cutting with the window scrolled below the block or into it keeps the
// window on the text it showed.
TEST(BlockCommands, CuttingKeepsTheWindowOnItsText) {
    struct Case {
        const char* what;
        const char* keys;
        const char* top_row;  // the window's first text row afterwards
        int line;
    } cases[] = {
        {"window below the block", "<Down><Ctrl-K>b<Down><Ctrl-K>k<PgDn><PgDn><PgDn><Ctrl-K>y",
         "line 43", 62},
        {"window top inside a block that starts mid-line",
         "<Right><Right><Ctrl-K>b<Ctrl-F2>60<Enter><Ctrl-K>k<Down><Down><Ctrl-K>y", "liline 60", 3},
    };
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit_pasted(d, {.text = test::numbered_lines(80)}, r, "");
        d.type(c.keys);
        EXPECT_EQ(check_invariant(), "") << c.what;
        EXPECT_EQ(trimmed(inner_row(d, 2)), c.top_row) << c.what << "\n" << d.dump();
        EXPECT_EQ(shown_line(d), c.line) << c.what;
        // Moving on from the cut position checks that the text and window state left by the cut
        // also hold up under a further jump.
        d.type("<Ctrl-PgUp>");
        EXPECT_EQ(check_invariant(), "") << c.what;
    }
}

// The byte 0x82 is a small letter whose capital is a plain E, so both 'u' and 'r' turn it into one
// byte of ordinary text, and 'l' leaves it as it is. The answer itself may be given in either
// case.
TEST(BlockCommands, ChangeCaseForABlock) {
    struct Case {
        const char* keys;  // after the block over "aB1 \x82z" is marked
        const char* answers;
        const char* text;
        const char* block;
    } cases[] = {
        {"<Ctrl-K>k", "r", "Ab1 EZ\nCd", "0,6"},
        {"<Ctrl-K>k", "u", "AB1 EZ\nCd", "0,6"},
        {"<Ctrl-K>k", "L", "ab1 \x82z\nCd", "0,6"},
        {"<Ctrl-K>k", "x", "aB1 \x82z\nCd", "0,6"},  // asked again, then Esc
        {"<Ctrl-K>k", "<Esc>", "aB1 \x82z\nCd", "0,6"},
        {"<Ctrl-K>k<Ctrl-K>h", "u", "AB1 EZ\nCd", "0,6"},
        {"<Ctrl-K>k<Left><Left><Left><Ctrl-K>b", "u", "aB1 EZ\nCd", "3,6"},
        {"<Ctrl-K>k<Left><Left><Left><Ctrl-K>b<Ctrl-K>h", "u", "aB1 EZ\nCd", "3,6"},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit_pasted(d, {.text = "aB1 \x82z\nCd"}, r, "");
        // Sets only the start and moves to offset 6, the line break. The keys of the case finish
        // the block: they set its end there, and some then hide it or move its start back to
        // offset 3.
        d.type("<Ctrl-K>b<End>");
        d.type(c.keys);
        d.type("<Ctrl-K>e");
        EXPECT_EQ(trimmed(inner_row(d, 22)), "Upper/Lower or Reverse case (u/l/r):") << c.answers;
        d.type(c.answers);
        // The string_view makes this a comparison of characters; two const char pointers would be
        // compared by address.
        if (std::string_view(c.answers) == "x") {
            EXPECT_EQ(trimmed(inner_row(d, 22)), "Upper/Lower or Reverse case (u/l/r):");
            d.type("<Esc>");
        }
        EXPECT_EQ(trimmed(inner_row(d, 22)), "") << c.answers;
        EXPECT_EQ(text_now(), c.text) << c.keys << c.answers;
        // The change swaps bytes one for one, so the block keeps its offsets. A block that was
        // hidden is expected without " hidden", so the command also shows it again.
        EXPECT_EQ(block_now(), c.block) << c.keys << c.answers;
        EXPECT_EQ(shown_block_cells(d), expected_block_cells()) << c.keys << c.answers;
        // This holds for the Esc answers too: asking for the change sets the flag, even though the
        // text stays the same.
        EXPECT_TRUE(editor_state().changed_since_save) << c.answers;
        EXPECT_EQ(check_invariant(), "") << c.answers;
    }
    // While marking: the case changes and the marking ends without a block.
    TestDriver d;
    EditResults r;
    start_edit_pasted(d, {.text = "abc def"}, r, "");
    // Ctrl-F6 asks the same question as Ctrl-K E. The cursor has moved two characters from the
    // start of the marking, so "ab" changes and the c does not.
    d.type("<Ctrl-K>m<Right><Right><Ctrl-F6>u");
    EXPECT_EQ(text_now(), "ABc def");
    EXPECT_EQ(block_now(), "0,0 hidden");
    EXPECT_FALSE(editor_state().block_marking);
    EXPECT_EQ(trimmed(inner_row(d, 22)), "");
}

// A view run marks and copies blocks but never changes its text: the
// cutting, pasting and MultiMate keys do nothing there.
TEST(BlockCommands, AViewRunMarksAndCopiesOnly) {
    // In the fourth case the cut, paste, move and copy to the cursor all leave text, block and
    // paste buffer alone. In the last one the MultiMate keys do not even start a marking, so the
    // block stays "0,0".
    struct Case {
        const char* keys;
        const char* pasted;
        const char* block;
    } cases[] = {
        {"<Ctrl-K>m<Right><Right><Ctrl-K>i", "on", "0,0 hidden"},
        {"<Right><Ctrl-K>b<Right><Right><Ctrl-K>k<Ctrl-K>i", "ne", "1,3"},
        {"<Right><Ctrl-K>b<Right><Right><Ctrl-K>k<Ctrl-K>h", "old", "1,3 hidden"},
        {"<Right><Ctrl-K>b<Right><Right><Ctrl-K>k<Ctrl-K>y<Ctrl-U><Ctrl-K>v<Ctrl-K>c", "old",
         "1,3"},
        {"<Alt-F6><Right><Alt-F6><Alt-F7><Right><Alt-F7><Ctrl-F5><Ctrl-K>e", "old", "0,0"},
    };
    for (const auto& c : cases) {
        TestDriver d;
        start_dialog(
            d,
            [] {
                // The paste buffer has to be filled before view_text(), which does not return
                // until the view run ends. The old content shows whether a key replaced it.
                copy_string_to_paste_buffer("old");
                view_text(kText);
            },
            false);
        d.type(c.keys);
        ASSERT_FALSE(d.finished()) << c.keys;
        EXPECT_EQ(text_now(), kText) << c.keys;
        EXPECT_EQ(pasted_now(), c.pasted) << c.keys;
        EXPECT_EQ(block_now(), c.block) << c.keys;
        EXPECT_EQ(shown_block_cells(d), expected_block_cells()) << c.keys;
        EXPECT_EQ(check_invariant(), "") << c.keys;
    }
}

// A paste into a full text is refused with message 1501 and changes
// nothing but the changed flags; a paste that just fits is taken.
TEST(BlockCommands, APasteIntoAFullTextIsRefused) {
    // The rows put the limit at 65519 characters: 65518 and one more is taken, 65518 and two is
    // refused whole, not cut to fit. An empty paste counts as fitting.
    struct Case {
        std::size_t length;
        const char* pasted;
        bool fits;
    } cases[] = {
        {65519, "x", false},
        {65518, "xy", false},
        {65518, "x", true},
        {65000, "", true},
    };
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        const std::string text(c.length, 'a');
        start_edit_pasted(d, {.text = text}, r, c.pasted);
        // With no block set Ctrl-K C inserts nothing, so the Ctrl-U alone decides whether the text
        // grows.
        d.type("<Ctrl-K>c<Ctrl-U>");
        const bool refused = d.dump().find("Text buffer full") != std::string::npos;
        EXPECT_EQ(refused, !c.fits) << c.length << c.pasted;
        // The refusal waits for a key, and the blank dismisses it without reaching the text.
        if (refused) d.type(" ");
        // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of some 65,000
        // characters.
        EXPECT_TRUE(text_now() == (c.fits ? c.pasted + text : text)) << c.length << c.pasted;
        EXPECT_EQ(shown_column(d), 1) << c.length;
        EXPECT_EQ(check_invariant(), "") << c.length;
        // Asked for as a paste, it counts as a change even when refused.
        EXPECT_EQ(editor_state().changed_since_save, std::string(c.pasted) != "" || c.fits)
            << c.length;
    }
}

// When the paste buffer cannot take the block, the question comes: a cut
// goes on without a copy on yes, a move never loses its block, no and Esc
// change nothing.
TEST(BlockCommands, ABlockThePasteBufferCannotTakeAsksFirst) {
    // Only a plain cut or deletion answered with yes removes the block. A move answered with yes
    // leaves it in place, because without the copy there would be nothing to insert at the other
    // end.
    struct Case {
        const char* keys;
        const char* answer;
        bool removed;
    } cases[] = {
        {"<Ctrl-K>y", "y", true},
        {"<Ctrl-K>y", "n", false},
        {"<Ctrl-K>y", "<Esc>", false},
        {"<Alt-F7><Down><Alt-F7>", "y", true},
        {"<Alt-F7><Down><Alt-F7>", "n", false},
        {"<Ctrl-K>v", "y", false},
        {"<Ctrl-K>v", "n", false},
        {"<Alt-F6><Down><Alt-F6><Ctrl-PgDn><Alt-F6>", "y", false},
        {"<Ctrl-K>c", "y", false},
        {"<Ctrl-K>i", "y", false},
    };
    // With its line break the block is 20001 characters long, far more than the 8000 bytes of heap
    // left free below, so the paste buffer cannot hold it.
    const std::string line(20000, 'w');
    const std::string text = line + "\nrest";
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit_pasted(d, {.text = text}, r, "old");
        // The block (the long line and its break) for the commands that use one.
        if (std::string_view(c.keys).substr(0, 5) != "<Alt-")
            d.type("<Ctrl-K>b<Down><Ctrl-K>k<Up>");
        // The heap is filled only now, after the text is loaded and the block marked, so that the
        // shortage hits the command under test. Being declared last in the loop body, the charge
        // is destroyed before the results and the driver.
        HeapCharge hog(heap_available() - 8000);
        d.type(c.keys);
        EXPECT_NE(d.dump().find("Not enough storage for paste-buffer, continue (y/n):"),
                  std::string::npos)
            << c.keys << "\n"
            << d.dump();
        d.type(c.answer);
        // When the block goes, its line break goes with it, so "rest" becomes the whole text.
        EXPECT_EQ(text_now(), c.removed ? "rest" : text) << c.keys << c.answer;
        // The former content "old" is gone whatever the answer, no and Esc included: the buffer is
        // expected to be empty in each row.
        EXPECT_EQ(pasted_now(), "") << c.keys << c.answer;
        EXPECT_EQ(check_invariant(), "") << c.keys << c.answer;
        EXPECT_FALSE(d.finished()) << c.keys;
    }
}

}  // namespace
}  // namespace kalm

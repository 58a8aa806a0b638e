/*
 * Checks the window layer against a simulated text screen by making, stacking, switching and
 * removing windows, then reading back cells, attributes, screen state and heap use. The fixture
 * lays a known pattern first and starts the video and window layers on top of it, so a cell equal
 * to pattern(row, column) means that no window shows there. The stack runs from back to front with
 * the screen itself at the bottom, and the current window is tracked apart from that order. What
 * the current window writes is live on the screen and reaches its saved image later; uncovered
 * areas are rebuilt from such images. Failing calls are wrapped in trap_errors, which yields the
 * error number, or 0 when nothing was raised.
 */
#include "screen/windows.h"

#include <gtest/gtest.h>

#include "runtime/heap.h"
#include "screen/screen_fixture.h"

namespace kalm {
namespace {

class Windows : public ScreenTest {
  protected:
    // The screen as the command line left it, then the window layer.
    void SetUp() override {
        // The pattern has to be on the screen before init_windows, because later tests expect
        // these cells to come back once the windows above them are gone.
        fill_pattern();
        init_video();
        init_windows();
    }
    // 24 of the 25 rows: row 24 stays outside the window, so tests can use it to see whether
    // something wrote beyond the frame.
    void main_window() { make_window(1, 0x1F, 0x1F, "", 0, 0, 24, 80); }
    // Writes a letter into every text cell of the current window.
    void fill_window(char ch) {
        clear_window();
        const ScreenState& s = screen_state();
        // The bounds are inclusive and exclude the frame. In the main window left is 1 and right
        // is 78, so 78 letters go into each of rows 1 to 22 and the frame is left intact.
        for (int r = s.top; r <= s.bottom; ++r) {
            goto_cell(r, s.left);
            put_char_n(static_cast<std::uint8_t>(ch), s.right - s.left + 1);
        }
    }
    std::string frame_top(int r, int left, int width) { return text(r, left, width); }
};

// The frame's horizontal stroke. The cast is needed because 0xC4 does not fit a signed char, and
// the expected rows are built as std::string.
constexpr char kH = static_cast<char>(0xC4);

TEST_F(Windows, TheMainWindowHasASingleLineFrameAndLeavesTheLastRowFree) {
    main_window();
    EXPECT_EQ(current_window_number(), 1);
    EXPECT_EQ(row(0), "\xDA" + std::string(78, kH) + "\xBF");
    EXPECT_EQ(row(23), "\xC0" + std::string(78, kH) + "\xD9");
    for (int r = 1; r <= 22; ++r) {
        EXPECT_EQ(text(r, 0, 1), "\xB3");
        EXPECT_EQ(text(r, 79, 1), "\xB3");
        EXPECT_EQ(text(r, 1, 78), std::string(78, ' '));
        EXPECT_EQ(attr(r, 0), 0x1F);
        EXPECT_EQ(attr(r, 40), 0x1F);
    }
    EXPECT_EQ(video().at(24, 5).ch, pattern(24, 5));
    const ScreenState& s = screen_state();
    // The screen state describes the text area, not the outer rectangle: a frame on rows 0 to 23
    // and columns 0 to 79 leaves rows 1 to 22 and columns 1 to 78, with the cursor in their first
    // cell.
    EXPECT_EQ(s.top, 1);
    EXPECT_EQ(s.bottom, 22);
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.right, 78);
    EXPECT_EQ(s.cursor_row, 1);
    EXPECT_EQ(s.cursor_column, 1);
    EXPECT_EQ(s.attribute, 0x1F);
}

TEST_F(Windows, MakeWindowChecksGeometryAndNumber) {
    struct Case {
        int number, frame, row, column, height, width, error;
    };
    // Pairs on either side of each limit. Row 20 with height 6 would end at row 25 and fails,
    // while row 19 ends at 24 and fits; column 70 takes width 10 but not 11. Numbers 1 and 127 are
    // accepted, while 0, 128 and 248 give 1203 instead of the geometry error 1201.
    const Case cases[] = {
        {1, 0x1F, 0, 0, 2, 10, 1201},  // a frame needs three rows
        {1, 0, 0, 0, 2, 10, 0},        // without one two are fine
        {1, 0x1F, 0, 0, 10, 2, 1201},  {1, 0, 0, 0, 1, 1, 0},      {1, 0, 0, 0, 0, 5, 1201},
        {1, 0, -1, 0, 3, 3, 1201},     {1, 0, 0, -1, 3, 3, 1201},  {1, 0, 20, 0, 6, 3, 1201},
        {1, 0, 19, 0, 6, 3, 0},        {1, 0, 0, 70, 3, 11, 1201}, {1, 0, 0, 70, 3, 10, 0},
        {0, 0, 0, 0, 3, 3, 1203},      {128, 0, 0, 0, 3, 3, 1203}, {127, 0, 0, 0, 3, 3, 0},
        {248, 0x1F, 0, 0, 3, 3, 1203},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "number " << c.number << " at " << c.row << ","
                                        << c.column << " size " << c.height << "x" << c.width);
        const int before = free_window_slots();
        EXPECT_EQ(trap_errors([&] {
                      make_window(c.number, 0x1F, static_cast<std::uint8_t>(c.frame), "", c.row,
                                  c.column, c.height, c.width);
                  }),
                  c.error);
        // A refused window must not use up a slot, so the count may drop by one only when no error
        // was raised.
        EXPECT_EQ(free_window_slots(), before - (c.error == 0 ? 1 : 0));
        // Gives the slot back so that each case starts from the same stack.
        if (c.error == 0) remove_window();
    }
}

TEST_F(Windows, TitlesAreCentredPlacedAndCut) {
    struct Case {
        int width;
        std::string title;
        std::uint8_t position;
        // The expected literals are split after a hex escape when the next letter is a to f,
        // because the compiler would otherwise read that letter as another digit of the escape.
        std::string top;  // the frame's top row
    };
    auto hs = [&](int n) { return std::string(n, kH); };
    // The title has the width less the two corners. At width 80 that is 78 cells, so the six of "
    // Help " leave 72, or 36 on each side. At width 40 it is 38: position 35 leaves room for three
    // letters and position 70 lies outside, so nothing of the title appears. Tab and newline each
    // take one cell as a visible glyph rather than moving the output.
    const Case cases[] = {
        {80, " Help ", kTitleCentred, "\xDA" + hs(36) + " Help " + hs(36) + "\xBF"},
        {10, "abcdefghijkl", kTitleCentred,
         "\xDA"
         "abcdefgh"
         "\xBF"},
        {40, "Title", 70, "\xDA" + hs(38) + "\xBF"},
        {40, "Title", 35,
         "\xDA" + hs(35) +
             "Tit"
             "\xBF"},
        {12, "a\tb\nc", 0,
         "\xDA"
         "a\x10"
         "b\x11"
         "c" +
             hs(5) + "\xBF"},
        {12, "", kTitleCentred, "\xDA" + hs(10) + "\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        make_window(5, 0x07, 0x4E, c.title, 2, 0, 5, c.width, true, c.position, kSingleFrame);
        EXPECT_EQ(text(2, 0, c.width), c.top);
        // Where the title is cut or placed at 0, column 1 holds title text, so this also shows
        // that a title is drawn in the frame's attribute.
        EXPECT_EQ(attr(2, 1), 0x4E);
        remove_window();
    }
}

TEST_F(Windows, AnUnframedWindowShowsNoTitle) {
    // A frame attribute of 0 means no frame, so row 2 is an ordinary text row and must be blank.
    make_window(5, 0x07, 0, "Title", 2, 0, 5, 20);
    EXPECT_EQ(text(2, 0, 20), std::string(20, ' '));
}

TEST_F(Windows, RemovingADialogRestoresTheEditorCellsItCoveredFrameIncluded) {
    main_window();
    fill_window('e');
    const auto before = snapshot();
    // open_window takes top, bottom, left and right, all inclusive and including the frame,
    // whereas make_window takes row, column, height and width. This dialog covers editor text, the
    // editor's right and bottom frame, and part of row 24, which belongs to the screen behind;
    // removal has to bring back all three.
    open_window(15, 24, 60, 79, 0x70, true, kPopupWindow, 0x70, " Dialog ");
    fill_window('d');
    EXPECT_EQ(video().at(20, 79).ch, 0xB3);
    EXPECT_EQ(attr(20, 79), 0x70);
    remove_window();
    EXPECT_EQ(current_window_number(), 1);
    EXPECT_TRUE(snapshot() == before) << driver.dump();
    // The editor's own state came back with it.
    EXPECT_EQ(screen_state().top, 1);
    EXPECT_EQ(screen_state().right, 78);
    EXPECT_EQ(screen_state().attribute, 0x1F);
}

TEST_F(Windows, RemovingTheLastApplicationWindowShowsTheScreenFromBeforeTheStart) {
    const auto start = snapshot();
    make_window(6, 0x1F, 0x1F, "", 3, 10, 14, 60);
    fill_window('6');
    // The main window hides window 6 completely, so the sixes seen after the first removal can
    // only come from the image kept for window 6.
    main_window();
    fill_window('1');
    remove_public_window();
    EXPECT_EQ(current_window_number(), 6);
    EXPECT_EQ(text(4, 11, 58), std::string(58, '6'));
    remove_public_window();
    EXPECT_EQ(current_window_number(), kScreenWindow);
    EXPECT_TRUE(snapshot() == start);
    EXPECT_EQ(screen_state().bottom, 24);
    EXPECT_EQ(screen_state().attribute, 0x07);
    remove_window();  // the screen itself is never removed
    // One slot stays taken by the screen's own entry.
    EXPECT_EQ(free_window_slots(), kMaxWindows - 1);
}

TEST_F(Windows, TheFrontMostWindowOfANumberAnswers) {
    make_window(3, 0x17, 0x1E, "", 0, 0, 10, 20);
    // Two windows may share a number. Lookups by number must then pick the one nearer the front,
    // here with text attribute 0x47 and a text area starting at row 6.
    make_window(3, 0x47, 0x4E, "", 5, 5, 10, 20);
    make_window(4, 0x70, 0, "", 12, 40, 5, 20);
    EXPECT_EQ(window_text_attribute(3), 0x47);
    EXPECT_EQ(window_frame_attribute(3), 0x4E);
    EXPECT_EQ(window_frame_attribute(4), 0);
    goto_window(3);
    EXPECT_EQ(screen_state().top, 6);
    EXPECT_EQ(screen_state().attribute, 0x47);
    EXPECT_EQ(trap_errors([] { window_text_attribute(9); }), 1203);
    EXPECT_EQ(trap_errors([] { goto_window(9); }), 1203);
}

TEST_F(Windows, GotoWindowBringsACoveredWindowBackToTheFront) {
    make_window(1, 0x1F, 0x1F, "", 0, 0, 10, 30);
    fill_window('a');
    goto_cell(3, 4);
    make_window(2, 0x4F, 0x4F, "", 5, 20, 10, 30);
    fill_window('b');
    // The windows overlap on rows 5 to 9 and columns 20 to 29. Cell (7,25) lies in that overlap,
    // while (7,35) belongs to window 2 alone.
    EXPECT_EQ(video().at(7, 25).ch, 'b');
    goto_window(1);
    EXPECT_EQ(video().at(7, 25).ch, 'a');     // restored over window 2
    EXPECT_EQ(video().at(7, 35).ch, 'b');     // window 2 outside window 1 stays
    EXPECT_EQ(screen_state().cursor_row, 3);  // its cursor came back
    EXPECT_EQ(screen_state().cursor_column, 4);
    EXPECT_FALSE(video().cursor_visible);
    EXPECT_EQ(window_stack().windows.back().number, 1);  // raised
    // Removing window 1 now shows window 2 whole again.
    remove_window();
    EXPECT_EQ(current_window_number(), 2);
    EXPECT_EQ(video().at(7, 25).ch, 'b');
    EXPECT_EQ(video().at(2, 5).ch, pattern(2, 5));
}

TEST_F(Windows, GotoWithoutRaiseKeepsTheStackingOrder) {
    make_window(1, 0x1F, 0, "", 0, 0, 10, 30);
    make_window(2, 0x4F, 0, "", 5, 20, 10, 30);
    // With both flags false only the current window changes: window 2 stays last in the stack and
    // its cells stay on the screen.
    goto_window(1, false, false);
    EXPECT_EQ(current_window_number(), 1);
    EXPECT_EQ(window_stack().windows.back().number, 2);
    EXPECT_EQ(video().at(7, 25).attr, 0x4F);  // not restored
}

TEST_F(Windows, AnUnframedWindowLeavesTheCellsAroundItAndIsRecomposedAway) {
    main_window();
    fill_window('e');
    // Without a frame the rectangle is all text area, here rows 5 to 7 and columns 10 to 30. The
    // cells checked next lie just outside it, above, left and right.
    open_window(5, 7, 10, 30, 0, true, 210, 0x70);
    fill_window('u');
    EXPECT_EQ(video().at(4, 10).ch, 'e');
    EXPECT_EQ(video().at(5, 9).ch, 'e');
    EXPECT_EQ(video().at(5, 31).ch, 'e');
    EXPECT_EQ(video().at(6, 20).ch, 'u');
    remove_window();
    for (int r = 5; r <= 7; ++r) EXPECT_EQ(text(r, 10, 21), std::string(21, 'e'));
}

TEST_F(Windows, WindowsWithoutAnImageAreTransparentWhenRecomposed) {
    main_window();
    fill_window('e');
    // The sixth argument says whether the window keeps an image. Without one there is nothing to
    // repaint its cells from, so rebuilding row 6, columns 20 to 30, passes over this window and
    // shows the editor's letters instead of 'n'.
    open_window(5, 7, 10, 30, 0, false, 211, 0x70);
    fill_window('n');
    open_window(6, 10, 20, 40, 0, true, 212, 0x70);
    fill_window('t');
    remove_window();
    // The image-less window lies under the removed one: the editor shows.
    EXPECT_EQ(text(6, 20, 11), std::string(11, 'e'));
    EXPECT_EQ(text(8, 20, 21), std::string(21, 'e'));
}

TEST_F(Windows, TemporaryNumbersGoRoundFrom235To241) {
    std::vector<int> numbers;
    for (int i = 0; i < 8; ++i) numbers.push_back(temporary_window_number());
    // The counter advances before it is used and wraps from 241 to 235. Seven numbers are in
    // circulation, so the eighth call returns the first one again.
    EXPECT_EQ(numbers, (std::vector<int>{236, 237, 238, 239, 240, 241, 235, 236}));
}

TEST_F(Windows, AFiftiethWindowRaises1205) {
    EXPECT_EQ(free_window_slots(), 48);
    // One-cell windows side by side on row 0, numbered 100 to 147. Together with the screen's
    // entry they fill the table.
    for (int i = 0; i < 48; ++i) open_window(0, 0, i, i, 0, true, 100 + i, 0x07);
    EXPECT_EQ(free_window_slots(), 0);
    EXPECT_EQ(trap_errors([] { open_window(5, 6, 5, 6, 0, true, 99, 0x07); }), 1205);
    // The failed call leaves window 147 current even though the screen state no longer describes
    // it.
    EXPECT_EQ(current_window_number(), 147);
    // The whole screen's rectangle is loaded for the error's report.
    EXPECT_EQ(screen_state().bottom, 24);
    EXPECT_EQ(screen_state().right, 79);
}

TEST_F(Windows, NotEnoughMemoryRaises1002BeforeTheScreenChanges) {
    main_window();
    fill_window('e');
    const auto before = snapshot();
    // A copy, not a reference, so the values from before the failed call can be compared
    // afterwards.
    const ScreenState state = screen_state();
    const std::size_t used = kDefaultHeapBudget - heap_available();
    // A 10 x 20 window titled "Title" needs 400 bytes of image, 6 of title
    // and 1000 of head room.
    set_heap_budget(used + 400 + 6 + 999);
    EXPECT_EQ(trap_errors([] { open_window(5, 14, 10, 29, 0x70, true, 205, 0x70, "Title"); }),
              1002);
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(current_window_number(), 1);
    EXPECT_EQ(screen_state().cursor_row, state.cursor_row);
    EXPECT_EQ(screen_state().attribute, state.attribute);
    EXPECT_EQ(free_window_slots(), 47);
    EXPECT_EQ(heap_available(), 1405u);
    // One byte more and it fits; removing it gives the memory back.
    set_heap_budget(used + 400 + 6 + 1000);
    open_window(5, 14, 10, 29, 0x70, true, 205, 0x70, "Title");
    // The head room is only required to be free, not charged: 1406 less the 406 for image and
    // title leaves 1000.
    EXPECT_EQ(heap_available(), 1000u);
    remove_window();
    EXPECT_EQ(heap_available(), 1406u);
}

TEST_F(Windows, RemovePublicWindowRefusesInternalWindows) {
    open_window(5, 10, 5, 10, 0, true, kPopupWindow, 0x70);
    // The refusal comes before anything is removed, so the popup is still current; remove_window
    // has no such restriction.
    EXPECT_EQ(trap_errors([] { remove_public_window(); }), 1209);
    EXPECT_EQ(current_window_number(), kPopupWindow);
    remove_window();
    EXPECT_EQ(current_window_number(), kScreenWindow);
}

TEST_F(Windows, RemovedWindowsHandOverToTheirPredecessor) {
    struct Case {
        const char* name;
        std::vector<int> make;  // numbers made in order
        int drop;               // dropped before the removal (0: none)
        int next;               // current after removing the top one
    };
    // A removed window hands over to its predecessor if that still exists. Failing that, an
    // application window passes to the front-most application window, but an internal one such as
    // 230 passes to the screen even though window 1 is still open.
    const Case cases[] = {
        {"back to the window it was opened from", {1, 2, 3}, 0, 2},
        {"predecessor gone: front-most application window", {1, 2, 3}, 2, 1},
        {"predecessor the screen: front-most application window", {}, 0, 0},
        {"internal window, predecessor gone: the screen", {1, 2, 230}, 2, kScreenWindow},
        {"internal window back to its predecessor", {1, 230}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Windows left over from the previous case would take part in choosing the successor, so
        // the stack is started afresh.
        init_windows();
        int r = 0;
        for (int n : c.make) {
            open_window(r, r + 2, r, r + 10, 0, true, n, 0x07);
            ++r;
        }
        if (c.make.empty()) {
            // Window 1 made, then 2 from the screen while 1 lies behind.
            open_window(0, 2, 0, 10, 0, true, 1, 0x07);
            // Makes the screen the predecessor of window 2. Removing window 2 must still lead to
            // window 1, because an application window prefers another application window to the
            // screen.
            goto_window(kScreenWindow);
            open_window(3, 5, 0, 10, 0, true, 2, 0x07);
            remove_window();
            EXPECT_EQ(current_window_number(), 1);
            continue;
        }
        if (c.drop != 0) drop_window(c.drop, true);
        remove_window();
        EXPECT_EQ(current_window_number(), c.next);
    }
}

TEST_F(Windows, DropWindowRepaintsItsAreaAndKeepsTheCurrentOne) {
    make_window(1, 0x1F, 0x1F, "", 0, 0, 10, 30);
    fill_window('a');
    make_window(2, 0x4F, 0x4F, "", 12, 0, 10, 30);
    fill_window('b');
    make_window(3, 0x2F, 0, "", 5, 40, 10, 30);
    fill_window('c');
    // Without the repaint flag the entry leaves the stack but its letters stay on the screen.
    drop_window(1, false);
    EXPECT_EQ(video().at(3, 3).ch, 'a');  // not repainted
    drop_window(2, true);
    EXPECT_EQ(video().at(14, 3).ch, pattern(14, 3));
    EXPECT_EQ(video().at(12, 0).ch, pattern(12, 0));
    EXPECT_EQ(current_window_number(), 3);
    // This is an index into the stack, not a window number. Window 3 was at index 3; with windows
    // 1 and 2 gone it sits directly above the screen at index 1, so dropping a window below the
    // current one must move the index down.
    EXPECT_EQ(window_stack().current, 1);
    drop_window(77, true);  // absent: nothing
    EXPECT_EQ(current_window_number(), 3);
}

TEST_F(Windows, RecomposingLeavesTheCurrentWindowsLiveCells) {
    make_window(1, 0x1F, 0, "", 0, 0, 10, 30);
    fill_window('a');
    make_window(2, 0x4F, 0, "", 5, 20, 10, 30);
    fill_window('b');
    goto_window(1);
    goto_cell(7, 25);
    put_char('z');  // live on the screen, not yet in window 1's image
    // The repaint covers window 2's rectangle, which overlaps window 1. Painting window 1 from its
    // image there would put the older 'a' back over the 'z'.
    drop_window(2, true);
    EXPECT_EQ(video().at(7, 25).ch, 'z');
    EXPECT_EQ(video().at(7, 35).ch, pattern(7, 35));
}

TEST_F(Windows, DroppingAWindowWithAMovedTextTopRepaintsItsWholeImage) {
    make_window(1, 0x1F, 0x1F, "", 0, 0, 10, 30);
    // Moves the text area's top from row 1 to row 2, while the window still occupies rows 0 to 9.
    // A repaint area worked out from the text top less one frame row would begin at row 1 and
    // leave the old frame in row 0.
    set_text_top(2);
    EXPECT_EQ(screen_state().top, 2);
    fill_window('a');
    make_window(2, 0x4F, 0, "", 12, 0, 5, 30);
    drop_window(1, true);
    for (int r = 0; r <= 9; ++r) EXPECT_EQ(video().at(r, 5).ch, pattern(r, 5)) << r;
}

TEST_F(Windows, SetWindowFrameChangesAttributeAndRemovesTheFrame) {
    main_window();
    fill_window('e');
    open_window(5, 10, 10, 30, 0x4F, true, kPopupWindow, 0x4F, "T");
    fill_window('p');
    set_window_frame(0x2F, std::string_view("New"));
    EXPECT_EQ(attr(5, 10), 0x2F);
    // The new title is centred again: columns 11 to 29 give 19 cells, three letters leave 16, so
    // eight come before it and it starts at column 19.
    EXPECT_EQ(text(5, 19, 3), "New");
    EXPECT_EQ(attr(6, 15), 0x4F);
    set_window_frame(0);
    // The frame's cells show the editor behind; the text area is kept.
    EXPECT_EQ(text(5, 10, 21), std::string(21, 'e'));
    EXPECT_EQ(video().at(7, 10).ch, 'e');
    EXPECT_EQ(video().at(7, 30).ch, 'e');
    EXPECT_EQ(text(7, 11, 19), std::string(19, 'p'));
    // Removing the frame shrinks the window to its former text area instead of letting the text
    // grow into the frame's cells.
    EXPECT_EQ(screen_state().top, 6);
    remove_window();
    for (int r = 6; r <= 9; ++r) EXPECT_EQ(text(r, 11, 19), std::string(19, 'e')) << r;
}

TEST_F(Windows, AFrameAddedAtTheScreensEdgesMovesTheWindowInward) {
    struct Case {
        const char* name;
        int top, bottom, left, right;                  // unframed text area
        int new_top, new_bottom, new_left, new_right;  // framed text area
        int shift;                                     // rows the content moves
    };
    // The frame goes around the existing text area, so it needs a free row and column on each
    // side. Text at rows 0 to 5 and columns 0 to 20 has none above or to the left and moves to
    // rows 1 to 6 and columns 1 to 21; at the opposite corner the shift is one up and one left.
    const Case cases[] = {
        {"inside", 5, 10, 5, 20, 5, 10, 5, 20, 0},
        {"top-left corner", 0, 5, 0, 20, 1, 6, 1, 21, 1},
        {"bottom-right corner", 19, 24, 60, 79, 18, 23, 59, 78, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init_windows();
        open_window(c.top, c.bottom, c.left, c.right, 0, true, 1, 0x1F);
        fill_window('x');
        goto_cell(c.top, c.left + 1);
        // A marker one column in from the left edge, used to see where the content ends up after
        // the window has moved.
        put_string("top");
        goto_cell(c.top + 2, c.left + 1);
        set_window_frame(0x1E);
        const ScreenState& s = screen_state();
        EXPECT_EQ(s.top, c.new_top);
        EXPECT_EQ(s.bottom, c.new_bottom);
        EXPECT_EQ(s.left, c.new_left);
        EXPECT_EQ(s.right, c.new_right);
        // The cursor follows its row: in the top-left case it was placed on row 2 and must be on
        // row 3 afterwards.
        EXPECT_EQ(s.cursor_row, c.top + 2 + c.shift);
        EXPECT_EQ(video().at(c.new_top - 1, c.new_left - 1).ch, 0xDA);
        EXPECT_EQ(video().at(c.new_bottom + 1, c.new_right + 1).ch, 0xD9);
        EXPECT_EQ(attr(c.new_top - 1, c.new_left - 1), 0x1E);
        // Rows move with the window; columns do not.
        EXPECT_EQ(text(c.top + c.shift, c.left + 1, 3), "top");
        EXPECT_EQ(current_window().outer().top, c.new_top - 1);
    }
}

TEST_F(Windows, RedrawRegionIntoABufferIncludesTheCurrentWindow) {
    main_window();
    fill_window('e');
    open_window(5, 10, 10, 30, 0, true, kPopupWindow, 0x4F);
    fill_window('p');
    // The letters just written exist only on the screen. They have to be saved into the image
    // first, since the redraw into a buffer takes the window from there.
    save_window_image(current_window());
    // Filled with '?' so that a cell the redraw fails to write cannot pass for a composed one. The
    // buffer is addressed as row * 80 + column.
    std::vector<Cell> buffer(kScreenRows * kScreenColumns, Cell{'?', 0});
    redraw_region(Rectangle{0, 24, 0, 79}, buffer.data());
    EXPECT_EQ(buffer[5 * 80 + 10].ch, 'p');
    EXPECT_EQ(buffer[4 * 80 + 10].ch, 'e');
    EXPECT_EQ(buffer[0].ch, 0xDA);
    EXPECT_EQ(buffer[24 * 80 + 3].ch, pattern(24, 3));
    // The screen itself is untouched by a redraw into a buffer.
    video().at(6, 12).ch = '*';
    redraw_region(Rectangle{0, 24, 0, 79}, buffer.data());
    EXPECT_EQ(video().at(6, 12).ch, '*');
}

TEST_F(Windows, RedrawRegionShowsTheBackgroundWhereNoImageLies) {
    open_window(0, 24, 0, 79, 0, false, 200, 0x07);
    // Index 0 is the screen's own entry. With its image gone and window 200 opened without one,
    // the redraw finds no source for any cell and must use blanks in the background attribute.
    window_stack().windows[0].has_image = false;  // nothing behind at all
    window_stack().background_attribute = 0x30;
    goto_window(kScreenWindow, false, false);
    redraw_region(Rectangle{2, 3, 5, 9});
    EXPECT_EQ(text(2, 5, 5), "     ");
    EXPECT_EQ(attr(3, 9), 0x30);
    // Column 10 is one past the region's inclusive right edge and must keep its old content.
    EXPECT_EQ(video().at(3, 10).ch, pattern(3, 10));
}

TEST_F(Windows, TheBottomLineIsItsOwnWindowOnTheLastRow) {
    main_window();
    fill_window('e');
    goto_cell(5, 7);
    set_bottom_line("F1 Help  F2 Save");
    EXPECT_EQ(text(24, 0, 16), "F1 Help  F2 Save");
    EXPECT_EQ(text(24, 16, 64), std::string(64, ' '));
    EXPECT_EQ(attr(24, 0), 0x70);
    EXPECT_EQ(attr(24, 79), 0x70);
    // Writing the bottom line goes through another window, so the editor must afterwards be
    // current again, front-most, and have its own cursor and attribute.
    EXPECT_EQ(current_window_number(), 1);
    EXPECT_EQ(screen_state().cursor_row, 5);
    EXPECT_EQ(screen_state().cursor_column, 7);
    EXPECT_EQ(screen_state().attribute, 0x1F);
    EXPECT_EQ(window_stack().windows.back().number, 1);

    // The swap returns the former text and whether a bottom line existed, which lets a caller put
    // back exactly what was there.
    const auto [old, existed] = swap_bottom_line("Search text");
    EXPECT_EQ(old, "F1 Help  F2 Save");
    EXPECT_TRUE(existed);
    EXPECT_EQ(text(24, 0, 16), "Search text     ");

    set_bottom_line(std::string(90, 'x'));  // cut at the right edge
    EXPECT_EQ(row(24), std::string(80, 'x'));
    EXPECT_EQ(video().at(23, 0).ch, 0xC0);

    set_bottom_line("");
    EXPECT_FALSE(window_exists(kBottomLineWindow));
    for (int c = 0; c < 80; ++c) EXPECT_EQ(video().at(24, c).ch, pattern(24, c));
    const auto [none, existed_after] = swap_bottom_line("again");
    EXPECT_EQ(none, "");
    EXPECT_FALSE(existed_after);
    remove_bottom_line();
    EXPECT_EQ(video().at(24, 0).ch, pattern(24, 0));
    remove_bottom_line();  // absent: nothing
}

TEST_F(Windows, RestoreWindowAttributeAndWindowStackOwnership) {
    main_window();
    // Changes the attribute in use without altering the one recorded for the window, which is what
    // the restore goes back to.
    set_attribute(0x70);
    restore_window_attribute();
    EXPECT_EQ(get_attribute(), 0x1F);
    // Each window's image and title are charged to the heap until removed.
    const std::size_t before = heap_available();
    make_window(2, 0x07, 0x07, "abc", 2, 2, 5, 10);
    // 5 x 10 cells at two bytes each make 100, and "abc" is charged as four.
    EXPECT_EQ(heap_available(), before - 2 * 5 * 10 - 4);
    remove_window();
    EXPECT_EQ(heap_available(), before);
}

}  // namespace
}  // namespace kalm

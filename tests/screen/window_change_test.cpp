// Resizing, moving and zooming a window with the keys a user types, over a
// screen whose every cell shows where it came from.
#include "screen/window_change.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "platform/test_driver.h"
#include "runtime/errors.h"
#include "runtime/heap.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

using Cells = std::array<Cell, kScreenRows * kScreenColumns>;

// The letter alone would miss a shift of one row down and one column left, which keeps r + c. The
// attribute, 1 + r % 6, changes with the row and catches it.
Cell pattern(int r, int c) {
    return Cell{static_cast<std::uint8_t>('A' + (r + c) % 26),
                static_cast<std::uint8_t>(1 + r % 6)};
}

// The outer rectangle of a window, with all four bounds inside it, and its frame attribute. The
// defaulted comparison covers all five fields, so a lost frame fails a test just as a wrong edge
// does.
struct Geometry {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    // Zero stands for no frame, as a zoomed window has.
    std::uint8_t frame = 0;
    bool operator==(const Geometry&) const = default;
};

// Lets the test library print a readable rectangle on failure; without int() the attribute would
// come out as a character.
std::ostream& operator<<(std::ostream& o, const Geometry& g) {
    return o << "rows " << g.top << ".." << g.bottom << ", columns " << g.left << ".." << g.right
             << ", frame " << int(g.frame);
}

Geometry geometry_of_current() {
    const TextWindow& w = current_window();
    const Rectangle o = w.outer();
    return Geometry{o.top, o.bottom, o.left, o.right, w.frame_attribute};
}

// Results that the program under the driver leaves for the test. `returned` is set after the other
// fields, so a test that finds it true can rely on them.
struct ChangeRun {
    bool returned = false;
    Geometry geometry;
    int redraws = 0;
    Cells background{};  // the screen before the window was made
};

// The screen shows the pattern, then one window numbered `number` over
// outer rows top..bottom and columns left..right; then `change` runs.
void start_change(TestDriver& d, ChangeRun& run, Geometry at, std::function<void()> change,
                  int number = 1) {
    // The program outlives this call, since it goes on waiting for keys, so the parameters are
    // copied in. Only `run` is a reference and must stay alive in the test while the change runs.
    d.start([&run, at, change, number] {
        VideoMemory& v = platform().video();
        for (int r = 0; r < kScreenRows; ++r)
            for (int c = 0; c < kScreenColumns; ++c) v.at(r, c) = pattern(r, c);
        run.background = v.cells;
        init_video();
        init_windows();
        // The two calls take the rectangle differently: make_window() wants height and width, 11
        // and 41 for rows 5..15 and columns 10..50, while open_window() wants the bounds
        // themselves.
        if (number >= 1 && number <= 127)
            make_window(number, 0x1F, at.frame, "", at.top, at.left, at.bottom - at.top + 1,
                        at.right - at.left + 1);
        else
            open_window(at.top, at.bottom, at.left, at.right, at.frame, true, number, 0x1F);
        change();
        run.geometry = geometry_of_current();
        run.redraws = window_change().redraws;
        run.returned = true;
        // Keeps the program waiting instead of ending, so that the test can still look at the
        // window and the screen as the change left them.
        platform().wait_key();
        return 0;
    });
}

// The interactive loop until its ending key.
std::function<void()> resize_loop(int minimum_height = 2, int minimum_width = 1) {
    // The first argument keeps the window's text. The second is true when a change begins and
    // false when it goes on, and the third asks for single steps, which return to the caller after
    // each one.
    return [=] { resize_window_interactive(false, true, false, minimum_height, minimum_width); };
}

// Every cell outside the rectangle shows the background.
::testing::AssertionResult background_outside(const TestDriver& d, const ChangeRun& run,
                                              const Geometry& g) {
    // Both character and attribute are compared, and the first difference is reported. The frame
    // field of `g` plays no part.
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenColumns; ++c) {
            if (r >= g.top && r <= g.bottom && c >= g.left && c <= g.right) continue;
            const Cell want = run.background[r * kScreenColumns + c];
            if (d.cell(r, c).ch != want.ch || d.cell(r, c).attr != want.attr)
                return ::testing::AssertionFailure() << "cell " << r << "," << c;
        }
    return ::testing::AssertionSuccess();
}

constexpr Geometry kFramed{5, 15, 10, 50, 0x1F};

TEST(WindowChange, AFramedWindowKeepsThreeRowsAndTwoColumns) {
    TestDriver d;
    ChangeRun run;
    start_change(d, run, kFramed, resize_loop());
    // More keys than needed: six bring the bottom row from 15 to 9 and 37 bring the right column
    // from 50 to 13. The rest must do nothing.
    for (int i = 0; i < 12; ++i) d.type("<Up>");
    for (int i = 0; i < 50; ++i) d.type("<Left>");
    d.type("<F10>");
    ASSERT_TRUE(run.returned);
    // Rows 5..9 and columns 10..13 make 5 by 4 outside, which leaves 3 by 2 within the frame.
    EXPECT_EQ(run.geometry, (Geometry{5, 9, 10, 13, 0x1F}));
    EXPECT_TRUE(background_outside(d, run, run.geometry));
    // The frame is drawn at its new size.
    EXPECT_EQ(d.text(5, 10, 4), "\xDA\xC4\xC4\xBF");
    EXPECT_EQ(d.text(9, 10, 4), "\xC0\xC4\xC4\xD9");
}

TEST(WindowChange, CtrlLeftStepsEightColumnsButNotBelowTheMinimum) {
    for (const int width : {10, 12, 20}) {
        TestDriver d;
        ChangeRun run;
        start_change(d, run, Geometry{5, 15, 10, 10 + width - 1, 0x1F}, resize_loop());
        d.type("<Ctrl-Left><F10>");
        ASSERT_TRUE(run.returned);
        // Width 20 loses the full eight columns and 12 just reaches the minimum of 4. From 10 the
        // step would lead to 2, so it stops at 4.
        EXPECT_EQ(run.geometry.right - run.geometry.left + 1, width == 20 ? 12 : 4) << width;
    }
}

// Digits move the window and keep its size, by one cell or to an edge. The cursor keys and PgUp,
// PgDn, Home and End move one edge and so change the size, and with Ctrl, Home, End, PgUp and PgDn
// move the window into a corner. After two `<Down>` the window has 13 rows, so "3" must put its
// top at 24 - 12 = 12, not at the 14 that fits the original height.
TEST(WindowChange, TheKeysMoveAndSizeTheOuterRectangle) {
    struct Case {
        const char* keys;
        Geometry expected;
    };
    const Case cases[] = {
        {"8", {4, 14, 10, 50, 0x1F}},
        {"2", {6, 16, 10, 50, 0x1F}},
        {"4", {5, 15, 9, 49, 0x1F}},
        {"6", {5, 15, 11, 51, 0x1F}},
        {"7", {5, 15, 0, 40, 0x1F}},
        {"1", {5, 15, 39, 79, 0x1F}},
        {"9", {0, 10, 10, 50, 0x1F}},
        {"3", {14, 24, 10, 50, 0x1F}},
        {"<Ctrl-Home>", {0, 10, 0, 40, 0x1F}},
        {"<Ctrl-End>", {14, 24, 0, 40, 0x1F}},
        {"<Ctrl-PgUp>", {0, 10, 39, 79, 0x1F}},
        {"<Ctrl-PgDn>", {14, 24, 39, 79, 0x1F}},
        {"<Down>", {5, 16, 10, 50, 0x1F}},
        {"<Up>", {5, 14, 10, 50, 0x1F}},
        {"<Right>", {5, 15, 10, 51, 0x1F}},
        {"<Left>", {5, 15, 10, 49, 0x1F}},
        {"<Ctrl-Right>", {5, 15, 10, 58, 0x1F}},
        {"<Ctrl-Left>", {5, 15, 10, 42, 0x1F}},
        {"<PgUp>", {0, 15, 10, 50, 0x1F}},
        {"<PgDn>", {5, 24, 10, 50, 0x1F}},
        {"<Home>", {5, 15, 0, 50, 0x1F}},
        {"<End>", {5, 15, 10, 79, 0x1F}},
        // At the edges nothing moves.
        {"99888", {0, 10, 10, 50, 0x1F}},
        {"<End><Ctrl-Right><Right>6", {5, 15, 10, 79, 0x1F}},
        {"<PgDn><Down>2", {5, 24, 10, 50, 0x1F}},
        {"<Home>4", {5, 15, 0, 50, 0x1F}},
        // The largest top of a window that grew in the same burst.
        {"<Down><Down>3", {12, 24, 10, 50, 0x1F}},
        {"<Right><Right>1", {5, 15, 37, 79, 0x1F}},
    };
    for (const Case& c : cases) {
        // Each case gets a new machine, so the keys always act on the same starting rectangle.
        TestDriver d;
        ChangeRun run;
        start_change(d, run, kFramed, resize_loop());
        d.type(c.keys);
        d.type("<F10>");
        ASSERT_TRUE(run.returned) << c.keys;
        EXPECT_EQ(run.geometry, c.expected) << c.keys;
        EXPECT_TRUE(background_outside(d, run, run.geometry)) << c.keys;
    }
}

// Moving down one row gives back only the old top row; the window covers
// the rest again.
TEST(WindowChange, TheBackgroundComesBackCellForCell) {
    TestDriver d;
    ChangeRun run;
    start_change(d, run, kFramed, resize_loop());
    // Read before the move, while the frame's top is still on row 5.
    const std::string old_top = d.text(5, 10, 41);
    d.type("2");
    EXPECT_TRUE(background_outside(d, run, Geometry{6, 16, 10, 50, 0}));
    EXPECT_EQ(d.text(6, 10, 41), old_top);  // the frame, drawn one row lower
    // The two corner positions share no cell, so no part of the first may remain when the window
    // ends in the second.
    d.type("<Ctrl-PgDn><Ctrl-Home><F10>");
    ASSERT_TRUE(run.returned);
    EXPECT_TRUE(background_outside(d, run, Geometry{0, 10, 0, 40, 0}));
}

TEST(WindowChange, ZoomTwiceOnTheMainWindowTakesAndGivesBackItsFrame) {
    TestDriver d;
    ChangeRun run;
    Geometry zoomed, back;
    // The window already fills rows 0 to 23, so zooming can change nothing but the frame: 0x1F
    // goes to 0 and comes back.
    start_change(d, run, Geometry{0, 23, 0, 79, 0x1F}, [&] {
        zoom_window(false);
        zoomed = geometry_of_current();
        zoom_window(false);
        back = geometry_of_current();
    });
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(zoomed, (Geometry{0, 23, 0, 79, 0}));
    EXPECT_EQ(back, (Geometry{0, 23, 0, 79, 0x1F}));
    EXPECT_EQ(d.text(0, 0, 2), "\xDA\xC4");
    EXPECT_TRUE(background_outside(d, run, back));
}

TEST(WindowChange, ZoomTwiceReturnsToTheSameRectangle) {
    TestDriver d;
    ChangeRun run;
    Geometry zoomed;
    start_change(d, run, kFramed, [&] {
        zoom_window(false);
        zoomed = geometry_of_current();
        zoom_window(false);
    });
    ASSERT_TRUE(run.returned);
    // Zooming stops at row 23 and leaves row 24 alone, although moving and sizing can reach it.
    EXPECT_EQ(zoomed, (Geometry{0, 23, 0, 79, 0}));
    EXPECT_EQ(run.geometry, kFramed);
    EXPECT_TRUE(background_outside(d, run, kFramed));
    // The text area follows the outer rectangle.
    const TextWindow& w = current_window();
    // The frame takes one cell on each side: the text begins at row 5 + 1 and ends at column 50 -
    // 1.
    EXPECT_EQ(w.text_top, 6);
    EXPECT_EQ(w.right, 49);
}

TEST(WindowChange, MovingAZoomedWindowGivesItsFrameBack) {
    TestDriver d;
    ChangeRun run;
    start_change(d, run, kFramed, resize_loop());
    // The zoomed window covers rows 0..23 without a frame, so the "2" can move it one row, to
    // 1..24. It keeps the zoomed size but gets its frame back.
    d.type("<F5>");
    d.type("2<F10>");
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.geometry, (Geometry{1, 24, 0, 79, 0x1F}));
    EXPECT_TRUE(background_outside(d, run, run.geometry));
}

// In single steps the caller redraws after each step; keys typed ahead are
// applied first and the window is drawn once.
TEST(WindowChange, TypedAheadKeysAreAppliedBeforeOneRedraw) {
    TestDriver d;
    ChangeRun run;
    std::vector<int> steps;
    start_change(d, run, kFramed, [&] {
        // The first call only begins the change and returns with nothing drawn, which records the
        // 0. The next applies the six keys and records 1. The call that meets `<F10>` returns
        // false, so its redraw is not recorded.
        bool going = resize_window_interactive(false, true, true, 2, 1);
        while (going) {
            steps.push_back(window_change().redraws);
            going = resize_window_interactive(false, false, true, 2, 1);
        }
    });
    // All six keys are waiting before the program runs again; typed one by one, they could each
    // cause a redraw.
    d.queue("<Down><Down><Down><Down><Down><Down>");
    d.type("");
    d.type("<F10>");
    ASSERT_TRUE(run.returned);
    // Drawn not at all at the start, once after the six keys, once at the end.
    EXPECT_EQ(steps, (std::vector<int>{0, 1}));
    EXPECT_EQ(run.redraws, 2);
    // Six rows were added, 15 + 6 = 21, so drawing once lost none of the keys.
    EXPECT_EQ(run.geometry, (Geometry{5, 21, 10, 50, 0x1F}));
}

// An internal window is framed with double lines while it changes, and
// with its own again afterwards.
TEST(WindowChange, AnInternalWindowShowsADoubleFrameWhileChanging) {
    TestDriver d;
    ChangeRun run;
    // 244 is outside 1..127, so start_change() creates this window with open_window().
    start_change(d, run, Geometry{5, 15, 10, 50, 0x07}, resize_loop(), 244);
    d.type("2");
    // These bytes are the double corner and line of the code page; 0xDA and 0xC4 below are the
    // single ones.
    EXPECT_EQ(d.text(6, 10, 2), "\xC9\xCD");
    d.type("<F10>");
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(d.text(6, 10, 2), "\xDA\xC4");
    EXPECT_EQ(d.text(16, 50, 1), "\xD9");
}

TEST(WindowChange, KeptTextMovesWithTheWindow) {
    TestDriver d;
    ChangeRun run;
    start_change(d, run, kFramed, [] {
        // Clearing first leaves a blank after "hello", which the six-character check below relies
        // on.
        clear_window();
        put_string("hello");
        resize_window_interactive(true, true, false, 2, 1);
    });
    d.type("<Ctrl-Home><F10>");
    ASSERT_TRUE(run.returned);
    // The window now starts at 0,0 and its frame takes the first row and column, so the text
    // begins at 1,1.
    EXPECT_EQ(d.text(1, 1, 6), "hello ");
}

TEST(WindowChange, TooLittleMemoryIs1001BeforeAnythingChanges) {
    TestDriver d;
    ChangeRun run;
    int error = 0;
    Cells before{};
    start_change(d, run, kFramed, [&] {
        // The budget minus what is available is the amount already in use; adding 3999 leaves
        // exactly that much free, whatever the window took.
        set_heap_budget(kDefaultHeapBudget - heap_available() + 3999);
        // Copied just before the attempt, so that even one cell drawn ahead of the error would
        // differ.
        before = platform().video().cells;
        error = trap_errors([] { zoom_window(false); });
    });
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(error, 1001);
    EXPECT_EQ(run.geometry, kFramed);
    EXPECT_EQ(platform().video().cells == before, true);
}

TEST(WindowChange, TheScreenWindowNeverChanges) {
    TestDriver d;
    // Starts as true so that only the call's own answer can make it false.
    bool result = true;
    d.start([&] {
        init_video();
        init_windows();
        // No window was made, so the screen's own window is current. The call must refuse without
        // waiting for a key: none is typed, and the program still has to finish.
        result = resize_window_interactive(false, true, true, 2, 1);
        zoom_window(false);
        return 0;
    });
    ASSERT_TRUE(d.finished());
    EXPECT_FALSE(result);
}

}  // namespace
}  // namespace kalm

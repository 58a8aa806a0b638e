/*
 * Drives the screen operations directly and compares the resulting cells, attributes and cursor
 * with expected values. Two positions matter: the output position in screen_state(), which writing
 * moves, and the displayed cursor in video(), which follows when the cursor is shown. Rows and
 * columns are absolute except in set_window_cursor() and colour_field(), which count from the text
 * area's top left corner. Most tests fill the screen with a pattern and then narrow the text area,
 * so that a write outside the area shows up as a changed letter.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include "screen/screen_fixture.h"

namespace kalm {
namespace {

using ScreenOutput = ScreenTest;

// Column 80 is a valid output position although the last cell is column 79. Writing there does
// nothing; only showing the cursor turns the position into the start of the next row.
TEST_F(ScreenOutput, TheEightiethCharacterLeavesTheCursorPastTheEdgeAndShowCursorWraps) {
    fill_pattern();
    goto_cell(3, 0);
    put_char_n('x', 80);
    EXPECT_EQ(screen_state().cursor_column, 80);
    put_char('y');  // dropped: no wrap
    EXPECT_EQ(row(3), std::string(80, 'x'));
    EXPECT_EQ(row(4)[0], pattern(4, 0));
    show_cursor();
    EXPECT_EQ(video().cursor_row, 4);
    EXPECT_EQ(video().cursor_column, 0);
    EXPECT_TRUE(video().cursor_visible);
    // The wrap is a newline, but nothing was left to erase on row 3.
    EXPECT_EQ(row(3), std::string(80, 'x'));
}

// Stops lie every eight columns from the left edge of the area. With left 10, column 15 is the
// area's column 5, the next stop is its column 8, and the cursor ends at 18. From column 37 the
// stop would be 42, but output ends at 40, one past the right edge.
TEST_F(ScreenOutput, TabStopsCountFromTheWindowsLeftEdge) {
    struct Case {
        int left, right, start_column;  // absolute
        int end_column;
    };
    const Case cases[] = {
        {0, 79, 5, 8},     // 3 blanks
        {0, 79, 0, 8},     // a full tab
        {0, 79, 79, 80},   // one blank at the last column
        {0, 79, 80, 80},   // past the edge: nothing
        {10, 39, 15, 18},  // column 5 of the window
        {10, 39, 37, 40},  // blanks past the right edge are dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.left << " start " << c.start_column);
        // The pattern is laid down again for each case, because the check below expects a letter
        // wherever this tab did not write.
        fill_pattern();
        area(0, 24, c.left, c.right);
        goto_cell(2, c.start_column);
        put_char('\t');
        EXPECT_EQ(screen_state().cursor_column, c.end_column);
        for (int col = 0; col < 80; ++col) {
            const bool blanked = col >= c.start_column && col < c.end_column;
            EXPECT_EQ(video().at(2, col).ch, blanked ? ' ' : pattern(2, col)) << "column " << col;
        }
    }
}

TEST_F(ScreenOutput, NewLineErasesTheRestOfTheRowItLeaves) {
    area(0, 24, 0, 79);
    goto_cell(5, 0);
    put_string("abcdefgh");
    // The second pass starts over the old text, so the letters d to h are still there for the
    // newline to erase.
    goto_cell(5, 0);
    set_attribute(0x1F);
    put_string("abc\n");
    EXPECT_EQ(text(5, 0, 10), "abc       ");
    EXPECT_EQ(attr(5, 3), 0x1F);  // blanks in the current attribute
    EXPECT_EQ(screen_state().cursor_row, 6);
    EXPECT_EQ(screen_state().cursor_column, 0);
}

// The line feed first blanks columns 12 to 19 of row 9 and then scrolls. Row 8 thus ends up with
// the two letters left of the cursor, from columns 10 and 11, followed by blanks, and row 9 is
// empty.
TEST_F(ScreenOutput, LineFeedOnTheBottomRowScrollsOnlyTheWindow) {
    fill_pattern();
    area(5, 9, 10, 19);
    goto_cell(9, 12);
    put_char('\n');
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            char expected = pattern(r, c);
            if (r >= 5 && r <= 9 && c >= 10 && c <= 19) expected = r == 9 ? ' ' : pattern(r + 1, c);
            // The bottom row lost its tail before it moved up.
            if (r == 8 && c >= 12 && c <= 19) expected = ' ';
            ASSERT_EQ(video().at(r, c).ch, expected) << r << "," << c;
        }
    // The cursor stays on the bottom row, since the text moved instead, and goes to the area's
    // left edge, column 10.
    EXPECT_EQ(screen_state().cursor_row, 9);
    EXPECT_EQ(screen_state().cursor_column, 10);
}

// Erasing from the cursor alone would leave columns 20 to 24. Scrolling a single row has nothing
// to bring up, so the whole row goes blank, while its neighbours at 19 and 30 stay.
TEST_F(ScreenOutput, NewLineInAOneRowWindowBlanksItFromTheLeftEdge) {
    fill_pattern();
    area(7, 7, 20, 29);
    goto_cell(7, 25);
    new_line();
    EXPECT_EQ(text(7, 20, 10), std::string(10, ' '));
    EXPECT_EQ(video().at(7, 19).ch, pattern(7, 19));
    EXPECT_EQ(video().at(7, 30).ch, pattern(7, 30));
    EXPECT_EQ(screen_state().cursor_row, 7);
    EXPECT_EQ(screen_state().cursor_column, 20);
}

// Unlike a newline, a carriage return erases nothing: "ab" stays at column 45 while the X lands at
// column 30.
TEST_F(ScreenOutput, CarriageReturnGoesToTheWindowsLeftEdge) {
    area(0, 24, 30, 60);
    goto_cell(4, 45);
    put_string("ab\rX");
    EXPECT_EQ(screen_state().cursor_column, 31);
    EXPECT_EQ(video().at(4, 30).ch, 'X');
    EXPECT_EQ(text(4, 45, 2), "ab");
}

// Tab, newline and carriage return act on the cursor in put_string(); these three codes are
// instead stored as they are, one cell each.
TEST_F(ScreenOutput, ControlCodesShowAsGlyphs) {
    goto_cell(0, 0);
    put_string(std::string_view("\x01\x1b\x7f", 3));
    EXPECT_EQ(video().at(0, 0).ch, 0x01);
    EXPECT_EQ(video().at(0, 1).ch, 0x1B);
    EXPECT_EQ(video().at(0, 2).ch, 0x7F);
}

// Rows 3 to 8 move down to 4 to 9 and the old row 9 is lost. The new row 3 is blank over its full
// width although the cursor stands at column 7. The cursor keeps its column and moves to row 4,
// where its old line now is.
TEST_F(ScreenOutput, InsertLineLosesTheBottomRowAndTheCursorFollowsItsLine) {
    fill_pattern();
    area(0, 9, 0, 79);
    goto_cell(3, 7);
    insert_line();
    EXPECT_EQ(screen_state().cursor_row, 4);
    EXPECT_EQ(screen_state().cursor_column, 7);
    EXPECT_EQ(row(3), std::string(80, ' '));
    for (int r = 4; r <= 9; ++r) EXPECT_EQ(video().at(r, 0).ch, pattern(r - 1, 0)) << r;
    EXPECT_EQ(video().at(10, 0).ch, pattern(10, 0));  // below the window: untouched
    EXPECT_EQ(video().at(2, 0).ch, pattern(2, 0));
}

// On the bottom row there is no room to push the line down, so only columns 7 to 79 are blanked,
// which is 73 cells. The cursor stays on row 9, since row 10 lies outside the area.
TEST_F(ScreenOutput, InsertLineOnTheBottomRowBlanksFromTheCursorAndStaysInside) {
    fill_pattern();
    area(0, 9, 0, 79);
    goto_cell(9, 7);
    insert_line();
    EXPECT_EQ(video().at(9, 6).ch, pattern(9, 6));
    EXPECT_EQ(text(9, 7, 73), std::string(73, ' '));
    EXPECT_EQ(screen_state().cursor_row, 9);
    EXPECT_EQ(video().at(8, 0).ch, pattern(8, 0));
}

TEST_F(ScreenOutput, ScrollingMovesRowsInsideTheRectangleOnly) {
    struct Case {
        bool up;
        int n;
    };
    // Rows 4..8 (height 5), columns 10..14.
    const Case cases[] = {{true, 1},  {true, 2},  {true, 0},  {true, 5}, {true, 9},
                          {false, 1}, {false, 3}, {false, 0}, {false, 5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << (k.up ? "up " : "down ") << k.n);
        fill_pattern();
        area(4, 8, 10, 14);
        goto_cell(6, 11);
        // A colour other than the pattern's 0x07 tells cells blanked by the scroll from cells that
        // were moved, which keep their own attribute.
        set_attribute(0x4E);
        if (k.up)
            scroll_up(k.n);
        else
            scroll_down(k.n);
        // The case 0 needs this flag: `from` would equal r there and predict an unchanged
        // rectangle.
        const bool all = k.n == 0 || k.n >= 5;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                Cell expected{static_cast<std::uint8_t>(pattern(r, c)), 0x07};
                if (r >= 4 && r <= 8 && c >= 10 && c <= 14) {
                    // The row that ends up at r came from below when scrolling up and from above
                    // when scrolling down. Up by 2, row 4 takes row 6, while row 7 would need row
                    // 9 and is blank.
                    const int from = k.up ? r + k.n : r - k.n;
                    if (all || from < 4 || from > 8)
                        expected = Cell{' ', 0x4E};
                    else
                        expected.ch = static_cast<std::uint8_t>(pattern(from, c));
                }
                ASSERT_EQ(video().at(r, c), expected) << r << "," << c;
            }
        EXPECT_EQ(screen_state().cursor_row, 6);
        EXPECT_EQ(screen_state().cursor_column, 11);
    }
}

// The two colours change places, the intensity bit 0x08 stays where it is and the blink bit 0x80
// is cleared. For 0x9E, background 1 and foreground 6 swap to give 0x61, and the kept 0x08 makes
// 0x69.
TEST_F(ScreenOutput, ReverseAttributeSwapsColoursKeepsIntensityDropsBlink) {
    const std::pair<int, int> cases[] = {{0x1F, 0x79}, {0x07, 0x70}, {0x9E, 0x69}, {0x70, 0x07}};
    for (auto [in, out] : cases) EXPECT_EQ(reverse_attribute(static_cast<std::uint8_t>(in)), out);
    set_attribute(0x1F);
    EXPECT_EQ(reverse_attribute(), 0x79);
    // The call without an argument only reads the current attribute: toggling 0x1F gives 0x17,
    // where a stored 0x79 would have given 0x71.
    toggle_intensity();
    EXPECT_EQ(get_attribute(), 0x17);
}

// Blanks at the end of a row are dropped but leading ones stay, and each row ends in a newline, so
// the empty middle row adds just "\n".
TEST_F(ScreenOutput, CaptureWindowTextKeepsEachRowUpToItsLastNonBlank) {
    area(10, 12, 5, 14);
    clear_window();
    put_string("ab\n\n x");
    EXPECT_EQ(capture_window_text(), "ab\n\n x\n");
    // That is 182 for a text of 7 characters, so this size must not be taken for the text's
    // length.
    EXPECT_EQ(capture_window_text_size(), static_cast<std::size_t>(3 * 5 * 12 + 2));
}

// Valid rows are 0 to 4, but valid columns are 0 to 10, one more than the area has, because a full
// row leaves the cursor past its edge.
TEST_F(ScreenOutput, WindowCursorPositionsOutsideTheWindowRaise1202) {
    area(4, 8, 10, 19);  // 5 rows, 10 columns
    struct Case {
        int row, column, error;
    };
    const Case cases[] = {{0, 0, 0},    {4, 9, 0},     {4, 10, 0},   {-1, 0, 1202},
                          {5, 0, 1202}, {0, -1, 1202}, {0, 11, 1202}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        // trap_errors() gives the number of the error raised, or 0 when the call went through.
        EXPECT_EQ(trap_errors([&] { set_window_cursor(c.row, c.column); }), c.error);
        if (c.error == 0) {
            // This holds for 4,10 as well: the wrap on the bottom row scrolls the area and leaves
            // the cursor on row 8.
            EXPECT_EQ(screen_state().cursor_row, 4 + c.row);
            EXPECT_TRUE(video().cursor_visible);
        }
    }
    // Column 10 is just past the right edge: showing the cursor wraps it.
    set_window_cursor(2, 10);
    // Window row 2 is screen row 6, so the wrap leads to row 7 and to the area's left edge.
    EXPECT_EQ(video().cursor_row, 7);
    EXPECT_EQ(video().cursor_column, 10);
}

TEST_F(ScreenOutput, ColourFieldChangesAttributesOnlyAndChecksItsRange) {
    fill_pattern();
    area(4, 8, 10, 19);
    goto_cell(5, 12);
    struct Case {
        int row, column, count, error;
    };
    // A field may fill the row exactly or have length zero, but must not be one cell too long.
    // Column 10 is refused even for an empty field, whereas set_window_cursor() accepts it.
    const Case cases[] = {{0, 0, 10, 0},    {4, 9, 1, 0},     {1, 3, 0, 0},
                          {0, 0, 11, 1202}, {0, 5, -1, 1202}, {5, 0, 1, 1202},
                          {0, -1, 1, 1202}, {0, 10, 0, 1202}, {-1, 0, 1, 1202}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column << "," << c.count);
        EXPECT_EQ(trap_errors([&] { colour_field(c.row, c.column, c.count, 0x4F); }), c.error);
    }
    EXPECT_EQ(attr(4, 10), 0x4F);
    EXPECT_EQ(attr(4, 19), 0x4F);
    // The refused field of 11 cells would have reached column 20, so this cell shows that nothing
    // ran over the edge.
    EXPECT_EQ(attr(4, 20), 0x07);
    EXPECT_EQ(attr(8, 19), 0x4F);
    EXPECT_EQ(attr(5, 13), 0x07);  // the zero-length field
    EXPECT_EQ(video().at(4, 10).ch, pattern(4, 10));
    // colour_field() takes its own position and leaves the output position where goto_cell() put
    // it.
    EXPECT_EQ(screen_state().cursor_row, 5);
    EXPECT_EQ(screen_state().cursor_column, 12);
}

// Clearing starts at the cursor, so columns 0 to 39 of row 3 keep their letters. The cursor then
// goes to the start of row 4.
TEST_F(ScreenOutput, ClearToEndOfWindowMovesToTheNextRowOnlyWhenOneRemains) {
    fill_pattern();
    area(2, 4, 0, 79);
    goto_cell(3, 40);
    clear_to_end_of_window();
    EXPECT_EQ(text(3, 0, 40), row(3).substr(0, 40));
    EXPECT_EQ(video().at(3, 39).ch, pattern(3, 39));
    EXPECT_EQ(text(3, 40, 40), std::string(40, ' '));
    EXPECT_EQ(row(4), std::string(80, ' '));
    EXPECT_EQ(video().at(5, 0).ch, pattern(5, 0));
    EXPECT_EQ(screen_state().cursor_row, 4);
    EXPECT_EQ(screen_state().cursor_column, 0);

    // Row 4 is the last of the area, so this time the cursor stays where it was.
    goto_cell(4, 10);
    clear_to_end_of_window();
    EXPECT_EQ(screen_state().cursor_row, 4);
    EXPECT_EQ(screen_state().cursor_column, 10);
}

// A newline on the last row ends the output instead of scrolling, so "one" stays at the top and
// "four" is never written. The rest of each row is blanked, but only inside the area's ten
// columns.
TEST_F(ScreenOutput, PutTextStopsAtANewlineOnTheBottomRowAndClearsTheRest) {
    fill_pattern();
    area(0, 2, 0, 9);
    home_cursor();
    put_text("one\ntwo\nthree\nfour");
    EXPECT_EQ(text(0, 0, 10), "one       ");
    EXPECT_EQ(text(1, 0, 10), "two       ");
    EXPECT_EQ(text(2, 0, 10), "three     ");
    EXPECT_EQ(video().at(3, 0).ch, pattern(3, 0));
    EXPECT_EQ(video().at(0, 10).ch, pattern(0, 10));
}

// Here even a newline is stored as a character. Starting at column 2 with the right edge at 4, the
// newline, x and y fit and z is dropped, so column 5 keeps its dot.
TEST_F(ScreenOutput, PutStringCharsKeepsEachCellsAttributeAndDropsPastTheEdge) {
    area(0, 24, 0, 4);
    // Attributes 1 to 6 differ from cell to cell, so one that was overwritten or shifted would
    // show.
    for (int c = 0; c < 6; ++c) video().at(0, c) = Cell{'.', static_cast<std::uint8_t>(c + 1)};
    goto_cell(0, 2);
    put_string_chars("\nxyz");
    EXPECT_EQ(text(0, 0, 6), "..\nxy.");
    for (int c = 0; c < 6; ++c) EXPECT_EQ(attr(0, c), c + 1);
}

// The given attribute applies to that string only; the '!' that follows is written in the current
// 0x1F.
TEST_F(ScreenOutput, PutStringAttrLeavesTheCurrentAttribute) {
    set_attribute(0x1F);
    goto_cell(0, 0);
    put_string_attr("hi", 0x70);
    put_char('!');
    EXPECT_EQ(attr(0, 0), 0x70);
    EXPECT_EQ(attr(0, 2), 0x1F);
}

TEST_F(ScreenOutput, ClampCursorFindsTheNearestCellInside) {
    area(4, 8, 10, 19);
    // Each entry holds a row and column to go to, then the row and column expected. Column 20, the
    // position past the right edge, is pulled back to 19 as well.
    const std::array<std::array<int, 4>, 4> cases = {
        {{0, 0, 4, 10}, {20, 20, 8, 19}, {6, 20, 6, 19}, {6, 12, 6, 12}}};
    for (const auto& c : cases) {
        goto_cell(c[0], c[1]);
        clamp_cursor();
        EXPECT_EQ(screen_state().cursor_row, c[2]);
        EXPECT_EQ(screen_state().cursor_column, c[3]);
    }
}

// Showing the cursor also brings the displayed cursor to the output position.
TEST_F(ScreenOutput, HideCursorMakesItInvisibleUntilShown) {
    goto_cell(3, 4);
    hide_cursor();
    EXPECT_FALSE(video().cursor_visible);
    show_cursor();
    EXPECT_TRUE(video().cursor_visible);
    EXPECT_EQ(video().cursor_row, 3);
    EXPECT_EQ(video().cursor_column, 4);
}

TEST_F(ScreenOutput, ResetScreenGivesTheWholeScreenAndTheBottomLeftCursor) {
    // A small area and another attribute are set first, so that a reset which skipped one of them
    // would be noticed.
    area(3, 4, 5, 6);
    set_attribute(0x1F);
    reset_screen();
    const ScreenState& s = screen_state();
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.bottom, 24);
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.right, 79);
    EXPECT_EQ(s.cursor_row, 24);
    EXPECT_EQ(s.cursor_column, 0);
    EXPECT_EQ(s.attribute, 0x07);
}

TEST_F(ScreenOutput, InitVideoTakesTheCursorWhereTheCommandLineLeftIt) {
    // The displayed cursor is set directly because init_video() reads it as the starting output
    // position; goto_cell() would set the output position itself.
    video().cursor_row = 17;
    video().cursor_column = 9;
    init_video();
    EXPECT_EQ(screen_state().cursor_row, 17);
    EXPECT_EQ(screen_state().cursor_column, 9);
    EXPECT_EQ(screen_state().screen_rows, 25);
    EXPECT_EQ(screen_state().screen_columns, 80);
    EXPECT_EQ(adapter_info().video_class, 3);
    EXPECT_FALSE(adapter_info().monochrome);
}

TEST_F(ScreenOutput, SetScreenSizeFailsWhenTheDisplayCannotShowIt) {
    EXPECT_EQ(trap_errors([] { set_screen_size(25, 80); }), 0);
    // Being one row or one column short is enough to refuse 25 by 80, so each is tried alone.
    driver.screen_device().set_size(24, 80);
    EXPECT_EQ(trap_errors([] { set_screen_size(25, 80); }), 1208);
    driver.screen_device().set_size(25, 79);
    EXPECT_EQ(trap_errors([] { set_screen_size(25, 80); }), 1208);
}

// Video memory is treated as one run of cells. Four cells from 1,78 are 1,78 and 1,79 followed by
// 2,0 and 2,1.
TEST_F(ScreenOutput, CellCopiesWorkFromTheOutputPosition) {
    fill_pattern();
    goto_cell(1, 78);
    std::array<Cell, 4> cells{};
    copy_cells_from_screen(cells.data(), 4);  // no wrap: runs into row 2
    EXPECT_EQ(cells[2].ch, pattern(2, 0));
    goto_cell(5, 0);
    copy_cells_to_screen(cells.data(), 4);
    EXPECT_EQ(text(5, 0, 4), text(1, 78, 2) + text(2, 0, 2));
    // None of these calls moves the output position, so the fill starts at 5,0 again. It covers
    // three of the four copied cells and leaves the last, which came from 2,1.
    fill_cells(Cell{'#', 0x4F}, 3);
    EXPECT_EQ(text(5, 0, 4), "###" + std::string(1, static_cast<char>(pattern(2, 1))));
    EXPECT_EQ(read_cell(), (Cell{'#', 0x4F}));
    EXPECT_EQ(screen_state().cursor_column, 0);  // no cursor update
}

}  // namespace
}  // namespace kalm

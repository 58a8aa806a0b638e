// The text buffer's primitives on a text of their own: the block rule,
// insertion at the cursor, growing and trimming against the heap, counting.
#include "editor/text_buffer.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor/editor_state.h"
#include "platform/test_driver.h"
#include "runtime/heap.h"

namespace kalm {
namespace {

// Runs `body` inside a machine with `text` as the current run's text.
void with_text(TestDriver& d, std::string text, EditMode mode,
               std::function<void(EditorState&, TextBuffer&)> body) {
    // The lambda captures text, mode and body by value because the run can outlast this call: in
    // the full-block test the body is still waiting at a message box when with_text returns. What
    // the body itself refers to has to stay alive until the run ends.
    d.start([text, mode, body] {
        TextBuffer buffer(text);
        // One byte more than the text, for its NUL, so "abc" charges 4. The capacity set below has
        // to agree with this charge.
        buffer.charge().resize(std::size_t(buffer.length()) + 1);
        EditorState& s = editor_state();
        s.text = &buffer;
        s.mode = mode;
        s.text_end = s.buffer_end = buffer.length();
        s.capacity = static_cast<std::uint16_t>(buffer.length() + 1);
        body(s, buffer);
        // The buffer is local to this lambda, so the global editor state must let go of it before
        // the return destroys it.
        s.text = nullptr;
        return 0;
    });
}

// One change to the text and the block expected after it. Ranges are half-open: a block [3, 6)
// covers the characters at 3, 4 and 5.
struct BlockCase {
    const char* what;
    bool insertion;
    TextPos from;  // insertion point, or deletion start
    TextPos to;    // insertion end (from + n), or deletion end
    TextPos block_start;
    TextPos block_end;
};

// The block [3, 6) of "0123456789" after each change.
TEST(TextBuffer, BlockStaysOnItsTextAcrossChanges) {
    const BlockCase cases[] = {
        {"typed at the block's first character lands outside", true, 3, 4, 4, 7},
        {"typed inside lands inside", true, 4, 6, 3, 8},
        {"typed right after its end lands outside", true, 6, 7, 3, 6},
        {"typed before it moves it", true, 0, 2, 5, 8},
        {"deleting its first character", false, 3, 4, 3, 5},
        {"deleting before it moves it down", false, 0, 2, 1, 4},
        {"deleting a range over the whole block leaves it empty there", false, 2, 7, 2, 2},
        {"deleting inside shrinks it", false, 4, 5, 3, 5},
        {"deleting after it changes nothing", false, 6, 8, 3, 6},
        {"deleting over its end cuts it", false, 5, 7, 3, 5},
    };
    for (const BlockCase& c : cases) {
        TestDriver d;
        // No case expects 99, so a body that did not run cannot pass.
        TextPos start = 99, end = 99;
        std::string invariant;
        with_text(d, "0123456789", EditMode::edit_copy, [&](EditorState& s, TextBuffer& t) {
            s.block_start = 3;
            s.block_end = 6;
            grow_text_block();
            if (c.insertion) {
                // Insertion leaves the cursor in front of the new bytes, so the cursor is moved
                // behind them by hand, as typing would leave it.
                s.cursor = c.from;
                insert_text_at_cursor(std::string(c.to - c.from, 'x'));
                s.cursor = c.to;
            } else {
                remove_text(c.from, c.to);
                s.cursor = c.from;
            }
            // The argument is where the text behind the change began before it; the cursor is
            // already where that text begins now. Inserting [4, 6) passes 4 with the cursor at 6,
            // a shift of +2. Deleting [5, 7) passes 7 with the cursor at 5, a shift of -2. Hence
            // the cursor must be set before this call.
            adjust_block_after_edit(c.insertion ? c.from : c.to);
            trim_text_block();
            start = s.block_start;
            end = s.block_end;
            (void)t;
        });
        EXPECT_EQ(start, c.block_start) << c.what;
        EXPECT_EQ(end, c.block_end) << c.what;
    }
}

TEST(TextBuffer, InsertingFromTheTextItself) {
    struct Case {
        const char* what;
        TextPos cursor, source_start, source_end;
        // The number of bytes inserted; 0 when the cursor lies strictly inside the source.
        int result;
        const char* text;
    } cases[] = {
        {"source after the cursor is read from its moved place", 1, 3, 5, 2,
         "a"
         "de"
         "bcdef"},
        {"source before the cursor", 5, 0, 2, 2,
         "abcde"
         "ab"
         "f"},
        {"cursor strictly inside the source inserts nothing", 2, 1, 4, 0, "abcdef"},
        {"cursor at the source start is not inside", 1, 1, 3, 2,
         "a"
         "bc"
         "bcdef"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        int result = -5;
        std::string text;
        TextPos cursor = 0;
        with_text(d, "abcdef", EditMode::edit_copy, [&](EditorState& s, TextBuffer& t) {
            grow_text_block();
            s.cursor = c.cursor;
            // In the first case two bytes open up at 1, which moves "de" from [3, 5) to [5, 7).
            // Reading the old place after the move would give "bc" instead.
            result = insert_text_at_cursor(c.source_start, c.source_end);
            trim_text_block();
            text = t.str();
            cursor = s.cursor;
        });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(cursor, c.cursor) << c.what;  // stays in front of the inserted bytes
    }
}

// Only modes 1 and 2 grow their block; every other mode keeps exactly the
// text and its NUL, so nothing more fits.
TEST(TextBuffer, GrowingAndTrimmingFollowTheMode) {
    struct Case {
        EditMode mode;
        bool fits;
    } cases[] = {
        {EditMode::edit_in_place, true},
        {EditMode::edit_copy, true},
        {EditMode::view, false},
        {EditMode::external_copy_twice, false},
        {EditMode::external_copy_marks, false},
    };
    for (const Case& c : cases) {
        TestDriver d;
        bool fits = !c.fits;
        std::size_t grown = 0, trimmed = 0, charge = 0;
        with_text(d, "abc", c.mode, [&](EditorState& s, TextBuffer& t) {
            grow_text_block();
            // Capacity and room are read between growing and trimming, since trimming takes the
            // spare room away again.
            grown = s.capacity;
            fits = text_has_room(1);
            trim_text_block();
            trimmed = s.capacity;
            charge = t.charge().size();
        });
        EXPECT_EQ(fits, c.fits) << int(c.mode);
        EXPECT_EQ(grown, c.fits ? kMaxTextBlock : 4u) << int(c.mode);
        // Trimming brings the block back to "abc" and its NUL in each mode, whether or not it had
        // grown, and the heap charge follows the capacity.
        EXPECT_EQ(trimmed, 4u);
        EXPECT_EQ(charge, 4u);
    }
}

TEST(TextBuffer, GrowingTakesOnlyTheFreeMemory) {
    TestDriver d;
    std::size_t capacity = 0;
    bool fits_two = true, fits_one = false;
    with_text(d, "abc", EditMode::edit_copy, [&](EditorState& s, TextBuffer&) {
        // Leave 5 bytes free beside the block's 4.
        HeapCharge hog(heap_available() - 5);
        grow_text_block();
        capacity = s.capacity;
        // The NUL counts too: 3 + 5 + 1 = 9 bytes just fill the block, while 6 more characters
        // would need 10.
        fits_one = text_has_room(5);
        fits_two = text_has_room(6);
        trim_text_block();
    });
    // The 4 bytes already held plus the 5 left free.
    EXPECT_EQ(capacity, 9u);
    EXPECT_TRUE(fits_one);
    EXPECT_FALSE(fits_two);
}

TEST(TextBuffer, AFullBlockRefusesWith1501AndChangesNothing) {
    TestDriver d;
    int result = 0;
    std::string text;
    // 65519 characters is the most a text may hold, so a single further byte has to be refused.
    with_text(d, std::string(65519, 'a'), EditMode::edit_copy, [&](EditorState& s, TextBuffer& t) {
        grow_text_block();
        s.cursor = 3;
        // This call does not return until the message box is answered, so the trim and the copy of
        // the text below wait for the key typed further down.
        result = insert_text_at_cursor("x");
        trim_text_block();
        text = t.str();
    });
    // The message box waits for its key.
    EXPECT_NE(d.dump().find("Text buffer full"), std::string::npos) << d.dump();
    d.type(" ");
    // The results may be read only from here on; before the key, result and text still have their
    // starting values.
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(result, kInsertRefused);
    EXPECT_EQ(text, std::string(65519, 'a'));
}

TEST(TextBuffer, CountingLinesAndColumns) {
    TestDriver d;
    // Line breaks are LF and CR alike; TAB goes to the next multiple of 8.
    const std::string text = "ab\tc\nxy\rz\t\tq";
    std::vector<int> starts, ends, columns, lines;
    with_text(d, text, EditMode::edit_copy, [&](EditorState&, TextBuffer& t) {
        // The loop includes t.length(), the position behind the last character, where the cursor
        // can also stand. Twelve characters therefore give 13 entries.
        for (TextPos p = 0; p <= t.length(); ++p) {
            starts.push_back(line_start_of(p));
            ends.push_back(line_end_of(p));
            columns.push_back(column_of(p));
            lines.push_back(line_number_of(p));
        }
    });
    // A line break belongs to the line it ends: position 4, the LF, still has start 0, and
    // position 5 begins the next line.
    EXPECT_EQ(starts, (std::vector<int>{0, 0, 0, 0, 0, 5, 5, 5, 8, 8, 8, 8, 8}));
    EXPECT_EQ(ends, (std::vector<int>{4, 4, 4, 4, 4, 7, 7, 7, 12, 12, 12, 12, 12}));
    // Columns count from 0. The TAB at column 2 puts "c" at 8; in the last line the TABs at
    // columns 1 and 8 lead to 8 and 16, and the text end is at 17.
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 8, 9, 0, 1, 2, 0, 1, 8, 16, 17}));
    EXPECT_EQ(lines, (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3}));
}

TEST(TextBuffer, ColumnRule) {
    EXPECT_EQ(column_after(0, '\t'), 8);
    EXPECT_EQ(column_after(7, '\t'), 8);
    // A TAB that already stands on a multiple of 8 still moves on by a full 8 columns.
    EXPECT_EQ(column_after(8, '\t'), 16);
    EXPECT_EQ(column_after(5, '\n'), 0);
    EXPECT_EQ(column_after(5, '\r'), 0);
    EXPECT_EQ(column_after(5, 'a'), 6);
}

}  // namespace
}  // namespace kalm

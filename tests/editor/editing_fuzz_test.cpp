// Random editing from a fixed seed: after every key the editor state keeps
// its invariant and the window shows exactly the text from its top line,
// scrolled sideways as the state says.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "motion_fixture.h"

namespace kalm {
namespace {

using test::EditResults;
using test::start_edit_in;

// The attributes the rows must have: the block's characters (and a TAB's
// blanks) with the intensity flipped.
std::vector<std::vector<std::uint8_t>> expected_attributes(const EditorState& s,
                                                           const std::string& text, int rows,
                                                           int width) {
    std::vector<std::vector<std::uint8_t>> out;
    // Both functions here walk the text the same way from window_top, so a change to how one
    // splits lines must be made in the other too.
    std::size_t p = s.window_top;
    for (int row = 0; row < rows; ++row) {
        std::vector<std::uint8_t> shown;
        // Position text.size() still counts as a line, the empty one after a final line break.
        // Only text.size() + 1 means that nothing is left and the row is blank.
        if (p <= text.size()) {
            std::size_t end = p;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
            for (std::size_t q = p; q < end; ++q) {
                // The block is half open: with bounds 250 and 370, positions 250 to 369 are lit,
                // and equal bounds light nothing. The line break gets no cell, so a block running
                // over it colours nothing past the last character.
                const bool lit = !s.block_hidden && q >= s.block_start && q < s.block_end;
                // TAB stops are counted from the start of the line, before the sideways scroll is
                // cut off: a TAB after 3 cells fills up to 8, one after 8 cells fills up to 16.
                const std::size_t cells =
                    text[q] == '\t' ? (shown.size() / 8 + 1) * 8 : shown.size() + 1;
                // Growing the vector sets only the new cells, so earlier ones keep their colour
                // and a TAB's blanks all take the TAB's.
                shown.resize(cells, lit ? 0x17 : 0x1F);
            }
            p = end < text.size() ? end + 1 : text.size() + 1;
        }
        // The min keeps the erase inside the row: a line of 20 cells scrolled by 28 just becomes
        // empty.
        shown.erase(shown.begin(),
                    shown.begin() + std::min<std::size_t>(shown.size(), s.scroll_column));
        shown.resize(static_cast<std::size_t>(width), 0x1F);
        out.push_back(shown);
    }
    return out;
}

// The rows the window must show: the display lines from window_top, TABs
// expanded, cut to the visible columns.
std::vector<std::string> expected_rows(const EditorState& s, const std::string& text, int rows,
                                       int width) {
    std::vector<std::string> out;
    std::size_t p = s.window_top;
    for (int row = 0; row < rows; ++row) {
        std::string shown;
        if (p <= text.size()) {
            std::size_t end = p;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
            for (std::size_t q = p; q < end; ++q) {
                if (text[q] == '\t')
                    shown.resize((shown.size() / 8 + 1) * 8, ' ');
                else
                    shown += text[q];
            }
            p = end < text.size() ? end + 1 : text.size() + 1;
        }
        // substr throws when its start lies beyond the end, so a line shorter than the scroll is
        // replaced by an empty one.
        shown = shown.size() > s.scroll_column ? shown.substr(s.scroll_column) : "";
        shown.resize(static_cast<std::size_t>(width), ' ');
        out.push_back(shown);
    }
    return out;
}

// With bursts, several keys are typed ahead at once, so that the editor
// defers its redraws until the keyboard is idle.
void fuzz(int outer_width, bool text_mode, unsigned seed, int keys, bool with_block = false,
          bool bursts = false) {
    // An entry is one pick even when it holds several keys, and a prompt brings its own Enter, so
    // it is answered before the checks run. Picks are taken modulo the size of the list, so adding
    // or removing an entry changes what each seed types.
    const std::vector<std::string> choices = {
        "<Up>",
        "<Down>",
        "<Left>",
        "<Right>",
        "<Home>",
        "<End>",
        "<PgUp>",
        "<PgDn>",
        "<Ctrl-Left>",
        "<Ctrl-Right>",
        "<Ctrl-Home>",
        "<Ctrl-End>",
        "<Ctrl-PgUp>",
        "<Ctrl-PgDn>",
        "<Ctrl-W>",
        "<Ctrl-Z>",
        "<Ctrl-Q>p",
        "<Del>",
        "<BS>",
        "<Enter>",
        "<Ctrl-N>",
        "<Tab>",
        "a",
        "b",
        " ",
        " ",
        "word ",
        "<Ctrl-T>",
        "<Ctrl-Y>",
        "<Ctrl-Q>y",
        "<Ctrl-Q>t",
        "<Ctrl-B>u",
        "<Ctrl-B>r",
        "<Ins>",
        "<Alt-I>",
        "<Ctrl-Q>w",
        "xxxxxxxxxx",
        "<Ctrl-E>",
        "<Ctrl-X>",
        "<Ctrl-Q>s",
        "<Ctrl-Q>d",
        "<F5><F5>",  // zoom and back: the same window, the same text
        "<Ctrl-F2>7<Enter>",
        "<Ctrl-F2>45<Enter>",
        "<Shift-F2>300<Enter>",
    };
    // One generator supplies the text, the block and the keys in turn, so an extra draw anywhere
    // changes everything after it for the same seed.
    std::mt19937 random(seed);
    std::string text;
    for (int line = 0; line < 60; ++line) {
        // Up to 13 words of at most 9 letters and a blank, after a possible TAB, make lines of 0
        // to 138 cells.
        const int words = static_cast<int>(random() % 14);
        if (random() % 4 == 0) text += '\t';
        for (int w = 0; w < words; ++w) text += std::string(1 + random() % 9, 'a' + w % 26) + " ";
        text += '\n';
    }
    TestDriver d;
    EditResults r;
    start_edit_in(d, {.text = text, .text_mode = text_mode}, r, outer_width, 24);
    const int width = outer_width - 2;
    if (with_block) {
        // A block over a few lines in the middle, drawn by a first redraw.
        editor_state().block_start = static_cast<TextPos>(100 + random() % 200);
        // The length is 0 to 299, so the block can also be empty.
        editor_state().block_end =
            static_cast<TextPos>(editor_state().block_start + random() % 300);
        d.type("<Ctrl-PgUp>");
    }
    std::string history;
    for (int i = 0; i < keys; ++i) {
        std::string key = choices[random() % choices.size()];
        if (bursts) {
            // Few enough bytes for the typeahead buffer.
            for (int more = static_cast<int>(random() % 5); more > 0; --more)
                key += choices[random() % choices.size()];
        }
        // Past 400 characters only the last 300 are kept, so the history in a failure message may
        // begin in the middle of a key name.
        history = history.size() > 400 ? history.substr(history.size() - 300) : history;
        history += key;
        d.type(key);
        ASSERT_FALSE(r.returned) << history;
        const EditorState& s = editor_state();
        ASSERT_EQ(check_invariant(), "") << "seed " << seed << " key " << i << ": " << history;
        const std::string now = editor_text().str();
        // Row 0 is the frame and row 1 the status line, so the 21 text rows are screen rows 2 to
        // 22.
        const auto rows = expected_rows(s, now, 21, width);
        for (int row = 0; row < 21; ++row) {
            ASSERT_EQ(d.text(2 + row, 1, width), rows[row])
                << "seed " << seed << " key " << i << " row " << 2 + row << " after " << history
                << "\n"
                << d.dump();
        }
        const auto attributes = expected_attributes(s, now, 21, width);
        for (int row = 0; row < 21; ++row) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(d.attr(2 + row, 1 + x), attributes[row][x])
                    << "seed " << seed << " key " << i << " row " << 2 + row << " column " << 1 + x
                    << " after " << history << "\n"
                    << d.dump();
            }
        }
        // The cursor is shown at its column.
        const int column = s.column < s.scroll_column ? 0 : s.column - s.scroll_column;
        // The extra 1 steps over the frame: column 200 with a scroll of 123 is shown at 78. A
        // cursor left of the view is expected at its first column, one beyond it at its last.
        ASSERT_EQ(d.cursor_column(), 1 + std::min(column, width - 1)) << history;
    }
}

TEST(EditingFuzz, TheWindowAlwaysShowsTheText) {
    for (unsigned seed = 10; seed < 13; ++seed) {
        fuzz(80, false, seed, 300);
        // A failed ASSERT inside fuzz leaves only fuzz, so the loop has to stop itself.
        if (HasFatalFailure()) return;
    }
}

// An outer width of 30 leaves 28 text columns.
TEST(EditingFuzz, TheWindowAlwaysShowsTheTextScrolledSideways) {
    for (unsigned seed = 100; seed < 103; ++seed) {
        fuzz(30, false, seed, 300);
        if (HasFatalFailure()) return;
    }
}

// The expected colours use the bounds the state holds after each key, so this compares the screen
// with the state.
TEST(EditingFuzz, TheBlockIsAlwaysShownWhereItIs) {
    for (unsigned seed = 200; seed < 203; ++seed) {
        fuzz(80, false, seed, 300, true);
        if (HasFatalFailure()) return;
    }
}

// Each turn types one to five picks before anything is compared, so redraws put off during the
// burst must be done by then.
TEST(EditingFuzz, TypedAheadKeysLeaveTheSameScreen) {
    for (unsigned seed = 300; seed < 303; ++seed) {
        fuzz(80, false, seed, 150, true, true);
        if (HasFatalFailure()) return;
    }
    fuzz(42, true, 303, 150, false, true);
}

TEST(EditingFuzz, TheWindowAlwaysShowsTheTextInTextMode) {
    for (unsigned seed = 56; seed < 59; ++seed) {
        fuzz(42, true, seed, 1100);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace kalm

// Random block work: after every key of a random mix of block commands,
// edits and moves, the record must hold and the screen must show exactly
// the block's cells in the block's attribute.
#include <gtest/gtest.h>

#include <random>

#include "block_fixture.h"

namespace kalm {
namespace {

using test::EditResults;
using test::expected_block_cells;
using test::shown_block_cells;
using test::start_edit_pasted;

const char* const kKeys[] = {
    // Blocks, in every family.
    "<Ctrl-K>b", "<Ctrl-K>k", "<Ctrl-K>h", "<Ctrl-K>c", "<Ctrl-K>v", "<Ctrl-K>y", "<Ctrl-K>i",
    "<Ctrl-U>", "<Ctrl-F7>", "<Ctrl-K>m", "<Ctrl-K>eu", "<Ctrl-K>er", "<Ctrl-K>e<Esc>",
    "<Ctrl-F5><Down><Ctrl-F5><Up><Ctrl-F5>", "<Alt-F6><Right><Right><Alt-F6><PgDn><Alt-F6>",
    "<Alt-F6><Down><Alt-F6><Ctrl-PgUp><Alt-F6>", "<Alt-F7><Right><Alt-F7>", "<Alt-F7><Down><Esc>",
    "<Ctrl-F5><Esc>", "<Alt-F1>1", "<Ctrl-Q>b", "<Ctrl-Q>k",
    // Edits.
    "x", "<Tab>", "<Enter>", "<BS>", "<Del>", "<Ctrl-Y>", "<Ctrl-T>", "<Ctrl-Q>y", "<Ctrl-Q>t",
    "<Ctrl-B>u", "<Ins>", "<Ctrl-N>",
    // Moves, vertical and sideways.
    "<Left>", "<Right>", "<Up>", "<Down>", "<Home>", "<End>", "<PgUp>", "<PgDn>", "<Ctrl-PgUp>",
    "<Ctrl-PgDn>", "<Ctrl-W>", "<Ctrl-Z>", "<Ctrl-Left>", "<Ctrl-Right>", "<Ctrl-Q>p",
    // Esc abandons a marking (and would end the run otherwise).
    "<Ctrl-K>m<Right><Esc>"};

std::string fuzz_text() {
    std::string text;
    for (int i = 1; i <= 50; ++i) {
        text += "line " + std::to_string(i) + (i % 7 == 0 ? "\twith a tab" : " of words");
        if (i % 11 == 0) text += std::string(90, 'z');
        text += '\n';
    }
    return text;
}

TEST(BlockFuzz, EveryKeyKeepsTheRecordAndTheScreenRight) {
    for (unsigned seed = 1; seed <= 16; ++seed) {
        // Every other run wraps its lines in text mode.
        const bool text_mode = seed % 2 == 0;
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::size_t> pick(0, std::size(kKeys) - 1);
        TestDriver d;
        EditResults r;
        start_edit_pasted(d, {.text = fuzz_text(), .text_mode = text_mode}, r,
                          "pasted text for a paste\nand its second line");
        std::string keys;
        for (int step = 0; step < 120; ++step) {
            const char* key = kKeys[pick(random)];
            keys += key;
            d.type(key);
            // An Esc that found no marking to end asks before leaving.
            if (d.dump().find("Are you sure (y/n):") != std::string::npos) d.type("n");
            ASSERT_FALSE(d.finished()) << seed << ": " << keys;
            ASSERT_EQ(check_invariant(), "") << seed << ": " << keys;
            // The message window is open exactly while a block is marked.
            ASSERT_EQ(current_window_number(), editor_state().block_marking ? kPopupWindow : 1)
                << seed << ": " << keys;
            ASSERT_EQ(shown_block_cells(d), expected_block_cells()) << seed << ": " << keys << "\n"
                                                                    << d.dump();
        }
    }
}

}  // namespace
}  // namespace kalm

// Random editing, key by key, with the state checked against its text and
// window after every key: no sequence of commands may leave the record
// inconsistent, and the text handed back must match what the screen shows.
#include <gtest/gtest.h>

#include <random>

#include "edit_fixture.h"

namespace kalm {
namespace {

constexpr const char* kKeys[] = {
    "a",           "b",           " ",
    "<Tab>",       "<Enter>",     "<BS>",
    "<Del>",       "<Left>",      "<Right>",
    "<Up>",        "<Down>",      "<Home>",
    "<End>",       "<PgUp>",      "<PgDn>",
    "<Ctrl-PgUp>", "<Ctrl-PgDn>", "<Ctrl-Home>",
    "<Ctrl-End>",  "<Ctrl-Left>", "<Ctrl-Right>",
    "<Ctrl-Y>",    "<Ctrl-T>",    "<Ctrl-Q>y",
    "<Ctrl-Q>t",   "<Ctrl-N>",    "<Ins>",
    "<Ctrl-W>",    "<Ctrl-Z>",    "<Ctrl-Q>p",
    "<Ctrl-B>u",   "<Ctrl-B>r",   "<Alt-I>",
    "xyz",
};

std::string sample_text() {
    std::string text;
    for (int i = 0; i < 60; ++i) {
        text += std::string(i % 5, ' ') + "line " + std::to_string(i);
        if (i % 7 == 0) text += "\twith a tab";
        if (i % 11 == 0) text += std::string(90, '-');  // wider than the window
        text += "\n";
    }
    return text;
}

TEST(EditFuzz, EveryKeyLeavesTheStateConsistent) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        TestDriver d;
        test::EditResults r;
        test::start_edit(d, {.text = sample_text(), .confirm_abandon = false}, r);
        std::string typed;
        for (int i = 0; i < 600; ++i) {
            const char* key = kKeys[random() % std::size(kKeys)];
            typed += key;
            d.type(key);
            ASSERT_FALSE(r.returned) << typed;
            const std::string fault = check_invariant();
            ASSERT_EQ(fault, "") << "seed " << seed << " after " << typed;
        }
        d.type("<F10>");
        ASSERT_TRUE(r.returned);
    }
}

}  // namespace
}  // namespace kalm

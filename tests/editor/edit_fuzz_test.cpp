// Random editing, key by key, with the state checked against its text and
// window after every key: no sequence of commands may leave the record
// inconsistent, and the text handed back must match what the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "edit_fixture.h"

namespace kalm {
namespace {

// Every editing key of both conventions (all but the ones that end the
// run or open a dialog that waits), the numeric prompts with an answer,
// and keys that are no command at all.
constexpr const char* kKeys[] = {
    // Characters, Tab, Enter and the keys that are no command.
    "a",
    "b",
    " ",
    "xyz",
    "<Tab>",
    "<Enter>",
    "<Ctrl-P>",
    "<#255>",
    "<Alt-Z>",
    "<F6>",
    "<Ctrl-K>z",
    // Motion, PC keys.
    "<Up>",
    "<Down>",
    "<Left>",
    "<Right>",
    "<Ctrl-Left>",
    "<Ctrl-Right>",
    "<Home>",
    "<End>",
    "<Ctrl-Home>",
    "<Ctrl-End>",
    "<PgUp>",
    "<PgDn>",
    "<Ctrl-PgUp>",
    "<Ctrl-PgDn>",
    "<Ctrl-F2>3<Enter>",
    "<Ctrl-F2>40<Enter>",
    "<Ctrl-F2>999<Enter>",
    "<Ctrl-F2>5<Esc>",
    // A refused number is asked again; Esc then cancels the prompt.
    "<Ctrl-F2>0<Enter><Esc>",
    "<Shift-F2>0<Enter>",
    "<Shift-F2>250<Enter>",
    "<Shift-F2>65521<Enter><Esc>",
    // Motion, WordStar keys.
    "<Ctrl-E>",
    "<Ctrl-X>",
    "<Ctrl-S>",
    "<Ctrl-D>",
    "<Ctrl-A>",
    "<Ctrl-F>",
    "<Ctrl-Q>s",
    "<Ctrl-Q>d",
    "<Ctrl-Q>e",
    "<Ctrl-Q>x",
    "<Ctrl-W>",
    "<Ctrl-Z>",
    "<Ctrl-R>",
    "<Ctrl-C>",
    "<Ctrl-Q>r",
    "<Ctrl-Q>c",
    "<Ctrl-Q>p",
    "<Ctrl-Q>b",
    "<Ctrl-Q>k",
    // Entry and deletion.
    "<Ctrl-N>",
    "<BS>",
    "<Ctrl-H>",
    "<Del>",
    "<Ctrl-G>",
    "<Ctrl-T>",
    "<Ctrl-Q>t",
    "<Ctrl-Q>y",
    "<Ctrl-Y>",
    // Modes and word case.
    "<Ins>",
    "<Ctrl-V>",
    "<Alt-I>",
    "<Ctrl-Q>i",
    "<Ctrl-Q>w",
    "<Ctrl-B>l",
    "<Ctrl-B>u",
    "<Ctrl-B>r",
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
        std::string shown = editor_text().str();
        std::replace(shown.begin(), shown.end(), '\r', ' ');
        d.type("<F10>");
        ASSERT_TRUE(r.returned);
        EXPECT_EQ(r.text, shown) << "seed " << seed;
    }
}

}  // namespace
}  // namespace kalm

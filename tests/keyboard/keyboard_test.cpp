#include "keyboard/keyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/program.h"
#include "keyboard/key_tables.h"
#include "platform/test_driver.h"
#include "runtime/errors.h"
#include "screen/screen.h"

namespace kalm {
namespace {

using Codes = std::vector<int>;

// Runs one reader in a loop on the program thread and collects what it
// returns; each step types keys and gives the codes they produced.
class Reader {
  public:
    explicit Reader(std::function<int()> read, std::function<void()> before = {}) {
        driver_.start([this, read = std::move(read), before = std::move(before)] {
            if (before) before();
            for (;;) got_.push_back(read());
            return 0;
        });
    }
    Codes codes(std::string_view keys) {
        driver_.type(keys);
        return take();
    }
    Codes take() {
        Codes c = std::move(got_);
        got_.clear();
        return c;
    }
    TestDriver& driver() { return driver_; }

  private:
    Codes got_;
    TestDriver driver_;
};

int editor_command() {
    return read_editor_command();
}
int global_command() {
    return read_global_command();
}
int hidden_command() {
    return read_command_hidden();
}
int key_byte() {
    return read_key_byte();
}

TEST(CommandReader, EditorTableFirst) {
    struct Case {
        std::string_view keys;
        Codes codes;
    };
    const Case cases[] = {
        {"<Up>", {kLineUp}},
        {"<Ctrl-E>", {kLineUp}},
        {"<Ctrl-Q>S", {kStartOfLine}},
        {"<Ctrl-Q>s", {kStartOfLine}},
        {"<Ctrl-Q><Ctrl-S>", {kStartOfLine}},
        {"<Alt-F1>1", {kApplicationKey1}},
        {"<Alt-F1>8", {kApplicationKey8}},
        {"<Alt-F1>9x", {'x'}},  // Alt-F1 with another key is discarded
        {"<Alt-F1><Up>x", {'x'}},
        {"<F1>", {kPopupHelpMenu}},
        {"<Ctrl-P>", {16}},
        {"<Alt-A>", {}},  // unbound extended key: nothing
        {"<Alt-Z>b", {'b'}},
        {"<Esc>", {27}},
        {"<Esc>S", {27, 'S'}},  // Esc never starts a sequence
        {"<Ctrl-K>M", {kBlockSelect}},
        {"<Ctrl-K>m", {kBlockSelect}},
        {"<Ctrl-K><Ctrl-M>", {kBlockSelect}},
        {"<Ctrl-K><Enter>", {kBlockSelect}},
        {"<Ctrl-K>Z", {}},
        {"<Ctrl-K>Zq", {'q'}},
        {"<Ctrl-K>1q", {'q'}},  // digits are not reduced to control codes
        {"<Ctrl-Q>Zx", {'x'}},
        {"<Ctrl-Q>A<Ctrl-Q>a<Ctrl-Q>@", {kWordStarReplace, kWordStarReplace}},
        {"<Ctrl-Q><Ctrl-Q>", {}},
        {"<F10>", {kExitEditor}},
        {"<F8>", {kAuxEdit}},
        {"<F6>", {kGlobalF6}},
        {"<F5>", {kZoomWindow}},
        {"<Shift-F10>", {kResizeWindow}},
        {"<Ctrl-S>", {kLeft}},  // no pause while the editor reads
        {"<Tab>", {9}},
        {"<BS>", {kBackspace}},
        {"<Ctrl-H>", {kBackspace}},
        {"<Ctrl-BS>", {kDeleteLine}},
        {"<#255>", {255}},
        {"<#128>", {128}},  // a control-range byte that no binding starts with
        {"a<Enter>Z", {'a', 13, 'Z'}},
        {"<Ctrl-B>l<Ctrl-B>U<Ctrl-B><Ctrl-R>", {kLowerCaseWord, kUpperCaseWord, kReverseCaseWord}},
        {"<Ctrl-K>D", {kExitEditor}},
        {"<Ctrl-K><Ctrl-K>", {kMarkBlockEnd}},
    };
    Reader r(editor_command);
    for (const Case& c : cases) EXPECT_EQ(r.codes(c.keys), c.codes) << c.keys;
}

TEST(CommandReader, GlobalTableFirst) {
    struct Case {
        std::string_view keys;
        Codes codes;
    };
    const Case cases[] = {
        {"<Ctrl-E>", {kGlobalCtrlE}},
        {"<F10>", {kTerminateInput}},
        {"<F8>", {kPreviousLine}},
        {"<F4>", {kFileMask}},
        {"<Alt-F3>", {kGlobalAltF3}},
        {"<Up>", {kLineUp}},  // the editor table comes second
        {"<Ctrl-Q>S", {kStartOfLine}},
        {"<Esc>", {27}},
        {"<Enter>", {13}},
        {"<Alt-A>x", {'x'}},
        {"<Ctrl-S>", {kLeft}},
    };
    Reader r(global_command);
    for (const Case& c : cases) EXPECT_EQ(r.codes(c.keys), c.codes) << c.keys;
}

// A prefix found in the first table is followed up without consulting the
// second table, even where the second holds the typed bytes as a whole.
TEST(CommandReader, PrefixInFirstTableHidesSecondTable) {
    static constexpr std::array<KeyBinding, 2> first_entries = {{
        {400, {0x0B, 0x18, 0xFF, 0xFF}, kNoKeys},  // Ctrl-K X
        {401, {0x01, 0x02, 0x03, 0x04}, kNoKeys},  // four key bytes, no terminator
    }};
    static constexpr std::array<KeyBinding, 2> second_entries = {{
        {500, {0x0B, 0xFF, 0xFF, 0xFF}, kNoKeys},  // Ctrl-K alone
        {501, kNoKeys, {0x0C, 0xFF, 0xFF, 0xFF}},  // Ctrl-L as an alternate
    }};
    static constexpr KeyTable first{first_entries, 400, 401};
    static constexpr KeyTable second{second_entries, 500, 501};
    struct Case {
        std::string_view keys;
        Codes codes;
    };
    const Case cases[] = {
        {"<Ctrl-K>x", {400}},
        {"<Ctrl-K>yq", {'q'}},  // not 500
        {"<Ctrl-L>", {501}},
        {"<Ctrl-A><Ctrl-B><Ctrl-C><Ctrl-D>", {401}},
        {"<Ctrl-A>bcdq", {401, 'q'}},                  // letters count as control codes
        {"<Ctrl-A><Ctrl-B><Ctrl-C><Ctrl-E>q", {'q'}},  // four bytes, no match: dropped
        {"<Ctrl-A><Ctrl-B><Ctrl-C><Up>q", {'q'}},      // the scan code goes with its key
        {"<Ctrl-A><Ctrl-C>q", {'q'}},
    };
    Reader r([] { return static_cast<int>(read_command_keys(false, first, second)); });
    for (const Case& c : cases) EXPECT_EQ(r.codes(c.keys), c.codes) << c.keys;
}

TEST(CommandReader, CursorWhileWaiting) {
    struct Case {
        std::function<int()> read;
        bool visible;
    };
    const Case cases[] = {
        {editor_command, true},
        {global_command, true},
        {hidden_command, false},
    };
    for (const Case& c : cases) {
        Reader r(c.read, [] { show_cursor(); });
        EXPECT_EQ(r.driver().cursor_visible(), c.visible);
        r.codes("<Up>");
        EXPECT_EQ(r.driver().cursor_visible(), c.visible);
    }
}

TEST(KeyBytes, ExtendedKeysAreZeroThenScanCode) {
    Reader r(key_byte);
    EXPECT_EQ(r.codes("<Alt-A>"), (Codes{0, 30}));
    EXPECT_EQ(r.codes("<Up>a<F10>"), (Codes{0, 72, 'a', 0, 68}));
    EXPECT_EQ(r.codes("<Esc><Enter><Ctrl-BS>"), (Codes{27, 13, 127}));
}

TEST(KeyBytes, ReadKeyByteLeavesTheCursorButVisibleShowsIt) {
    Reader plain(key_byte, [] { hide_cursor(); });
    EXPECT_FALSE(plain.driver().cursor_visible());
    Reader visible([] { return static_cast<int>(read_key_byte_visible()); }, [] { hide_cursor(); });
    EXPECT_TRUE(visible.driver().cursor_visible());
    EXPECT_EQ(visible.codes("<Up>"), (Codes{0, 72}));
}

TEST(KeyBytes, PushBackOrder) {
    Reader r(key_byte, [] {
        unread_key_byte('x');
        unread_key_byte('y');
        push_key_sequence({0x11, 0x13, 0xFF, 0xFF});
        push_key_sequence({0x01, 0x02, 0x03, 0x04});  // all four bytes
    });
    EXPECT_EQ(r.take(), (Codes{1, 2, 3, 4, 17, 19, 'y', 'x'}));
}

TEST(KeyBytes, PushedBackBytesComeBeforeTypedAhead) {
    TestDriver d;
    Codes got;
    d.queue("ab");
    d.start([&] {
        key_pressed();
        unread_key_byte('z');
        for (;;) got.push_back(read_key_byte());
        return 0;
    });
    EXPECT_EQ(got, (Codes{'z', 'a', 'b'}));
}

TEST(KeyBytes, PushCommandKeys) {
    struct Case {
        KeyCode code;
        TableOrder order;
        Codes bytes;
    };
    const Case cases[] = {
        {kZoomWindow, TableOrder::editor_first, {0, 63}},
        {kZoomWindow, TableOrder::global_first, {0, 63}},
        {kLineUp, TableOrder::editor_first, {0, 72}},  // the primary
        {kScrollUp, TableOrder::editor_first, {23}},   // no primary: the alternate
        {kApplicationKey3, TableOrder::global_first, {0, 104, 51}},
        {kGlobalCtrlE, TableOrder::editor_first, {5}},
        {kUnused313, TableOrder::editor_first, {}},  // no keys: nothing
        {kNewFile, TableOrder::editor_first, {}},
        {'a', TableOrder::editor_first, {'a'}},
        {0, TableOrder::editor_first, {0}},
        {255, TableOrder::editor_first, {255}},
    };
    for (const Case& c : cases) {
        Reader r(key_byte, [&] { push_command_keys(c.code, c.order); });
        EXPECT_EQ(r.take(), c.bytes) << c.code;
    }
}

// What push_command_keys pushes back reads as that command again.
TEST(KeyBytes, PushedCommandReadsAsTheCommand) {
    for (CommandId c : {kZoomWindow, kSaveFile, kStartOfLine, kApplicationKey8, kBlockSelect}) {
        Reader r(editor_command, [c] { push_command_keys(c, TableOrder::editor_first); });
        EXPECT_EQ(r.take(), (Codes{c})) << c;
    }
}

std::string letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

// Keys beyond the 128 bytes wait in the terminal until there is room: a
// paste comes all at once, and none of it may be lost.
TEST(Typeahead, FullBufferLeavesTheRestWaiting) {
    TestDriver d;
    Codes got;
    d.queue(letters(128) + "XYZ");
    bool pressed = false;
    int in_buffer = 0;
    d.start([&] {
        pressed = key_pressed();
        const TypeaheadBuffer& t = keyboard_state().typeahead;
        in_buffer = (t.write - t.read + 129) % 129;
        for (;;) got.push_back(read_key_byte());
        return 0;
    });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(in_buffer, 128);
    EXPECT_EQ(d.beeps(), 0);
    Codes expected;
    for (char ch : letters(128) + "XYZ") expected.push_back(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(got, expected);
    d.type("q");
    EXPECT_EQ(got.back(), 'q');
    EXPECT_EQ(d.beeps(), 0);
}

TEST(Typeahead, HoldsExactly128Bytes) {
    TestDriver d;
    Codes got;
    d.queue(letters(128));
    d.start([&] {
        key_pressed();
        for (;;) got.push_back(read_key_byte());
        return 0;
    });
    EXPECT_EQ(d.beeps(), 0);
    EXPECT_EQ(got.size(), 128u);
}

// An extended key needs two positions; with one left it waits whole rather
// than being split, and comes next once there is room.
TEST(Typeahead, ExtendedKeyIsNotSplitAtTheEnd) {
    TestDriver d;
    Codes got;
    int in_buffer = 0;
    d.queue(letters(127) + "<Up>b");
    d.start([&] {
        key_pressed();
        const TypeaheadBuffer& t = keyboard_state().typeahead;
        in_buffer = (t.write - t.read + 129) % 129;
        for (;;) got.push_back(read_key_byte());
        return 0;
    });
    EXPECT_EQ(in_buffer, 127);
    EXPECT_EQ(d.beeps(), 0);
    ASSERT_EQ(got.size(), 130u);
    EXPECT_EQ(got[126], letters(127).back());
    EXPECT_EQ(got[127], 0);
    EXPECT_EQ(got[128], 72);
    EXPECT_EQ(got[129], 'b');
}

// Discarding the keys typed ahead takes those still waiting behind a full
// buffer too: none of them may answer the question that follows.
TEST(Typeahead, FlushAlsoDropsWhatWaitsBehindAFullBuffer) {
    TestDriver d;
    Codes got;
    d.queue(letters(300));
    d.start([&] {
        key_pressed();
        flush_typeahead();
        for (;;) got.push_back(read_key_byte());
        return 0;
    });
    EXPECT_TRUE(got.empty());
    d.type("q");
    EXPECT_EQ(got, Codes{'q'});
}

TEST(Typeahead, PushBackIntoAFullBufferDropsTheLastTypedByte) {
    TestDriver d;
    Codes got;
    d.queue(letters(128));
    d.start([&] {
        key_pressed();
        unread_key_byte('!');
        for (;;) got.push_back(read_key_byte());
        return 0;
    });
    Codes expected{'!'};
    for (char ch : letters(127)) expected.push_back(ch);
    EXPECT_EQ(got, expected);
}

TEST(Typeahead, FlushDropsTypedAheadAndPushedBack) {
    TestDriver d;
    Codes got;
    d.queue("abc");
    bool before = false, after = true;
    d.start([&] {
        unread_key_byte('z');
        before = key_pressed();
        flush_typeahead();
        after = key_pressed();
        for (;;) got.push_back(read_key_byte());
        return 0;
    });
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_EQ(got, Codes{});
    d.type("d");
    EXPECT_EQ(got, Codes{'d'});
}

TEST(Typeahead, ReturnTypeaheadLeavesKeysUnread) {
    TestDriver d;
    Codes got;
    d.queue("ab");
    d.start([&] {
        key_pressed();
        return_typeahead();
        for (;;) got.push_back(read_key_byte());
        return 0;
    });
    EXPECT_EQ(got, (Codes{'a', 'b'}));
}

TEST(CtrlSPause, PollingPausesAndLosesBothKeys) {
    TestDriver d;
    Codes got;
    d.queue("a<Ctrl-S>");
    d.start([&] {
        hide_cursor();
        key_pressed();
        for (;;) got.push_back(read_key_byte());
        return 0;
    });
    EXPECT_TRUE(got.empty());  // still in the pause
    EXPECT_TRUE(d.cursor_visible());
    d.type("b");
    EXPECT_EQ(got, (Codes{'a'}));
    EXPECT_FALSE(d.cursor_visible());
    d.type("c");
    EXPECT_EQ(got, (Codes{'a', 'c'}));
}

TEST(CtrlSPause, OffWhileTheEditorReadsAndRestoredAfter) {
    TestDriver d;
    Codes got;
    bool pause_after = false;
    d.queue("<Ctrl-S>");
    d.start([&] {
        got.push_back(read_editor_command());
        pause_after = keyboard_state().pause_on_ctrl_s;
        platform().wait_key();  // lets the test queue the next keys at once
        key_pressed();
        for (;;) got.push_back(read_key_byte());
        return 0;
    });
    EXPECT_EQ(got, (Codes{kLeft}));
    EXPECT_TRUE(pause_after);
    d.type("!<Ctrl-S>ab");
    EXPECT_EQ(got, (Codes{kLeft, 'b'}));
}

// A Ctrl-S that arrives while the program waits for it is a key like any other.
TEST(CtrlSPause, NoPauseForAKeyReadWhileWaiting) {
    Reader r(key_byte);
    EXPECT_EQ(r.codes("<Ctrl-S>"), (Codes{19}));
}

TEST(HotKey, AltPIsConsumedUnlessTheHookIsOff) {
    TestDriver d;
    Codes got;
    d.queue("<Alt-P>a");
    d.start([&] {
        key_pressed();
        for (;;) {
            got.push_back(read_key_byte());
            if (got.back() == 'h') set_hot_key_enabled(false);
        }
        return 0;
    });
    EXPECT_EQ(got, (Codes{'a'}));
    d.type("<Alt-P>b");  // read while waiting
    EXPECT_EQ(got, (Codes{'a', 'b'}));
    d.type("h<Alt-P>");
    EXPECT_EQ(got, (Codes{'a', 'b', 'h', 0, 25}));
}

TEST(Break, ForgottenWhileCheckingIsOff) {
    TestDriver d;
    Codes got;
    d.start([&] {
        install_break_handlers();
        for (;;) {
            got.push_back(read_key_byte());
            if (got.back() == 'c') set_break_checking(true);
        }
        return 0;
    });
    d.send_break();
    d.type("a");
    d.type("b");
    d.type("c");
    d.type("d");
    EXPECT_FALSE(d.finished());
    EXPECT_EQ(got, (Codes{'a', 'b', 'c', 'd'}));
}

TEST(Break, CheckingOnRaisesBreakAndEmptiesTypeahead) {
    TestDriver d;
    Codes got;
    bool typed_ahead_left = true;
    d.start([&] {
        set_break_checking(true);
        try {
            for (;;) got.push_back(read_key_byte());
        } catch (const RunError&) {
            typed_ahead_left = key_pressed();
            throw;
        }
        return 0;
    });
    d.type("a");
    EXPECT_EQ(got, (Codes{'a'}));
    d.send_break();
    d.type("b");
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.error_number(), kBreakError);
    EXPECT_EQ(got, (Codes{'a'}));
    EXPECT_FALSE(typed_ahead_left);
}

TEST(Break, SwitchingOnServesAPendingBreak) {
    TestDriver d;
    bool previous = true;
    d.send_break();
    d.start([&] {
        previous = set_break_checking(false);
        key_pressed();  // the break becomes pending, unserved
        set_break_checking(true);
        return 0;
    });
    EXPECT_FALSE(previous);
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.error_number(), kBreakError);
}

TEST(Break, SwitchingOffServesABreakThatCameWhileOn) {
    TestDriver d;
    bool checking_after = true;
    d.send_break();
    d.start([&] {
        keyboard_state().break_checking = true;  // on, the break not yet seen
        try {
            set_break_checking(false);
        } catch (const RunError&) {
            checking_after = keyboard_state().break_checking;
            throw;
        }
        return 0;
    });
    EXPECT_EQ(d.error_number(), kBreakError);
    EXPECT_FALSE(checking_after);
}

TEST(Break, SetBreakCheckingReturnsThePreviousSetting) {
    TestDriver d;
    std::vector<bool> got;
    d.start([&] {
        got.push_back(set_break_checking(true));
        got.push_back(set_break_checking(true));
        got.push_back(set_break_checking(false));
        got.push_back(set_break_checking(false));
        return 0;
    });
    EXPECT_EQ(got, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(d.error_number(), 0);
}

TEST(Break, AnsweredKeyReadClearsThePendingBreak) {
    TestDriver d;
    d.send_break();
    d.queue("a");
    d.start([&] {
        read_key_byte();
        set_break_checking(true);  // nothing left to serve
        return 0;
    });
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.error_number(), 0);
}

TEST(Break, VisibleReadChecksAfterwards) {
    TestDriver d;
    d.start([&] {
        set_break_checking(true);
        for (;;) read_key_byte_visible();
        return 0;
    });
    d.send_break();
    d.type("a");
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.error_number(), kBreakError);
}

TEST(ErrorBeep, Beeps) {
    TestDriver d;
    d.start([] {
        error_beep();
        return 0;
    });
    EXPECT_EQ(d.beeps(), 1);
}

// A break from outside wakes a program that waits for a key only when it
// would be served: with checking off it waits to be forgotten at the next key.
TEST(Break, AWaitIsEndedByABreakOnlyWhileCheckingIsOn) {
    TestDriver d;
    Codes got;
    d.start([&] {
        for (;;) {
            got.push_back(read_key_byte());
            if (got.back() == 'c') set_break_checking(true);
        }
        return 0;
    });
    const int shown = d.presentations();
    d.send_break();
    EXPECT_FALSE(d.finished());
    EXPECT_EQ(d.presentations(), shown);
    d.type("c");
    EXPECT_EQ(got, (Codes{'c'}));
    EXPECT_FALSE(d.finished());
    d.send_break();  // no key follows
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.error_number(), kBreakError);
    EXPECT_EQ(got, (Codes{'c'}));
}

// The editor's numeric prompt lets the break through while it waits: the
// prompt is left and the editor shows the run-time error "Break".
TEST(Break, WhileTheEditorAsksForALineNumberLeavesThePromptWithBreak) {
    TestDriver d;
    d.write_file("notes.txt", "one\r\ntwo\r\n");
    d.platform().start_data().arguments = {"notes.txt"};
    d.start([] {
        run_program();
        return 99;
    });
    d.type(" ");
    d.type("<Right>");
    d.type("<Ctrl-F2>");
    ASSERT_EQ(d.text(22, 1, 11), "Go to line:") << d.dump();
    d.send_break();  // no key follows
    EXPECT_FALSE(d.finished());
    EXPECT_NE(d.text(19, 31, 19).find("Break"), std::string::npos) << d.dump();
    // After the message the editor goes on where it was.
    d.type(" ");
    d.type("x");
    EXPECT_EQ(d.text(2, 1, 5), "oxne ") << d.dump();
}

}  // namespace
}  // namespace kalm

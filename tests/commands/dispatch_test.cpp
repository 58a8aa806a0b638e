// The dispatchers seen from the keyboard: what each kind of key does to the
// text and the status line, through both key conventions.
#include <gtest/gtest.h>

#include "editor/edit_fixture.h"

namespace kalm {
namespace {

using test::EditResults;
using test::inner_row;
using test::start_edit;
using test::trimmed;

// Types key strings into a running editor and checks what comes back: the text handed over, the
// modes on the status line, or a file on disk. Each table case gets its own TestDriver and
// EditResults, so no text or mode carries over to the next. A run must have returned before its
// text is compared, while the status line is read with the run still open. The last test calls
// edit_text itself instead of start_edit, to pass its own flags.
struct KeyCase {
    const char* what;
    const char* keys;
    const char* expected;  // the text handed back after F10
};

// Keys that are characters, bound sequences or nothing at all.
TEST(Dispatch, KeysReachTheTextAsCharactersCommandsOrNothing) {
    // The cursor starts on the a of "abc\ndef". Many cases end with q as a probe, whose place
    // shows where the cursor was: "<Right><Ctrl-N>q" giving "aq\nbc\ndef" means it stayed before
    // the new break. The "\x10" stands in a literal of its own because a, b and c are hex digits
    // and would be read as part of the escape.
    const KeyCase cases[] = {
        {"an unbound control character is inserted", "<Ctrl-P>",
         "\x10"
         "abc\ndef"},
        {"Ctrl-K and an unbound key are both discarded", "<Ctrl-K>zq", "qabc\ndef"},
        {"an unbound extended key does nothing", "<Alt-Z>q", "qabc\ndef"},
        {"Tab inserts a TAB byte", "<Tab>", "\tabc\ndef"},
        {"F6 is ignored by the editor", "<F6>q", "qabc\ndef"},
        {"Backspace and Ctrl-H are one key", "<Right><Right><BS><Ctrl-H>", "c\ndef"},
        {"Backspace at the text start does nothing", "<BS>q", "qabc\ndef"},
        {"the byte 255 is an ordinary character", "<#255>",
         "\xFF"
         "abc\ndef"},
        {"Enter breaks the line", "<Right><Enter>", "a\nbc\ndef"},
        {"Ctrl-N splits the line, cursor stays", "<Right><Ctrl-N>q", "aq\nbc\ndef"},
        {"Del and Ctrl-G delete", "<Del><Ctrl-G>", "c\ndef"},
        {"Ctrl-E is Line up, not a character", "<Down><Ctrl-E>q", "qabc\ndef"},
        {"Ctrl-X is Line down", "<Ctrl-X>q", "abc\nqdef"},
        {"WordStar Ctrl-Q D is End of line", "<Ctrl-Q>dq", "abcq\ndef"},
        {"Ctrl-Q and a lower-case letter is the control code", "<Ctrl-Q>Dq", "abcq\ndef"},
        {"Ctrl-Y deletes the line", "<Ctrl-Y>", "def"},
        {"Ctrl-Q Y deletes to the line end", "<Right><Ctrl-Q>y", "a\ndef"},
        {"Ctrl-T deletes a word", "<Ctrl-T>", "\ndef"},
        {"Ctrl-B U upper-cases the word", "<Ctrl-B>u", "ABC\ndef"},
        {"Ins switches to overwrite", "<Ins>xy", "xyc\ndef"},
        {"Ctrl-V switches to overwrite", "<Ctrl-V>x", "xbc\ndef"},
        {"Ctrl-K D is Exit editor", "q<Ctrl-K>dz", "qabc\ndef"},
        {"Alt-F1 and a digit is an application key", "<Alt-F1>1q", "qabc\ndef"},
        {"Alt-F1 and another key is discarded", "<Alt-F1>xq", "qabc\ndef"},
    };
    for (const KeyCase& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "abc\ndef"}, r);
        d.type(c.keys);
        // Ctrl-K D ends the run by itself, and the z typed after it must not reach the text; a run
        // that is still open needs F10 to hand its text back.
        if (!r.returned) d.type("<F10>");
        ASSERT_TRUE(r.returned) << c.what;
        EXPECT_EQ(r.text, c.expected) << c.what;
        EXPECT_EQ(r.exit_status, 0) << c.what;
    }
}

// The mode toggles rewrite the mode part of the status line.
TEST(Dispatch, ModeTogglesShowInTheStatusLine) {
    struct Case {
        const char* keys;
        const char* modes;
    } cases[] = {
        {"", "notes.txt  Indent  Insert"},
        {"<Ins>", "notes.txt  Indent  Overwrite"},
        {"<Ins><Ctrl-V>", "notes.txt  Indent  Insert"},
        {"<Alt-I>", "notes.txt  Insert"},
        {"<Ctrl-Q>i", "notes.txt  Insert"},
        {"<Ctrl-Q>w", "notes.txt  Indent  Insert  Text mode"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit(d, {.text = "abc"}, r);
        d.type(c.keys);
        // The first 35 characters come before the file name and are cut off; substr throws
        // std::out_of_range if the trimmed row is shorter than that.
        EXPECT_EQ(trimmed(inner_row(d, 1)).substr(35), c.modes) << c.keys;
        EXPECT_EQ(check_invariant(), "") << c.keys;
    }
}

// File commands act only when the run allows them; F2 saves the file.
TEST(Dispatch, SaveActsOnlyWithFileCommandsEnabled) {
    TestDriver d;
    EditResults r;
    // Saving "xabc" would replace this content, so finding it unchanged after F2 shows that
    // nothing was written.
    d.write_file("notes.txt", "old\r\n");
    d.start([&] {
        make_window(1, 0x1F, 0x1F, "", 0, 0, 24, 80);
        std::uint16_t position = 0;
        edit_text("abc", r.text, "S ", "notes.txt", "", 0, "", EditMode::edit_copy, true, true,
                  false, position, r.exit_status, true, false, false, false, false, "", "");
        r.returned = true;
        return 0;
    });
    d.type("x<F2><F10>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(d.read_file("notes.txt"), "old\r\n");
    EXPECT_EQ(r.text, "xabc");
}

}  // namespace
}  // namespace kalm

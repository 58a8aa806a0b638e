// Where a block goes besides the paste buffer: the printer, and the paste
// buffer's own editor; and the application keys with their hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "block_fixture.h"
#include "commands/block_commands.h"
#include "files/disk_error.h"
#include "runtime/errors.h"

namespace kalm {
namespace {

using test::block_now;
using test::EditResults;
using test::inner_row;
using test::pasted_now;
using test::shown_column;
using test::shown_line;
using test::start_edit_pasted;
using test::text_now;
using test::trimmed;

constexpr const char* kText = "one two\nthree four\nfive";

// KALM_PRINTER names a file in the test's directory while the test runs.
class PrinterFile {
  public:
    explicit PrinterFile(const std::filesystem::path& path) : path_(path) {
        if (const char* old = std::getenv("KALM_PRINTER")) saved_ = old;
        ::setenv("KALM_PRINTER", path.c_str(), 1);
    }
    ~PrinterFile() {
        if (saved_.empty())
            ::unsetenv("KALM_PRINTER");
        else
            ::setenv("KALM_PRINTER", saved_.c_str(), 1);
    }
    bool exists() const { return std::filesystem::exists(path_); }

  private:
    std::filesystem::path path_;
    std::string saved_;
};

TEST(CopyBlockToPrinter, ThePrinterGetsExactlyTheBlockWithCrLf) {
    struct Case {
        const char* keys;
        const char* printed;  // nullptr: nothing reaches the printer
        const char* block;
    } cases[] = {
        {"<Right><Right><Ctrl-K>b<Down><Ctrl-K>k<Ctrl-K>p", "e two\r\nth", "2,10"},
        {"<Right><Ctrl-K>b<Right><Right><Ctrl-K>k<Alt-F8>", "ne", "1,3"},
        {"<Ctrl-K>m<Right><Right><Right><Ctrl-K>p", "one", "0,0 hidden"},
        {"<Ctrl-K>b<Right><Ctrl-K>k<Ctrl-K>h<Ctrl-K>p", nullptr, "0,1 hidden"},
        {"<Ctrl-K>p", nullptr, "0,0"},
        {"<Right><Ctrl-K>k<Right><Ctrl-K>b<Ctrl-K>p", nullptr, "2,1"},
    };
    for (const auto& c : cases) {
        TestDriver d;
        PrinterFile printer(d.dir() / "printer.out");
        EditResults r;
        start_edit_pasted(d, {.text = kText}, r, "");
        d.type(c.keys);
        EXPECT_EQ(printer.exists(), c.printed != nullptr) << c.keys;
        if (c.printed != nullptr) {
            EXPECT_EQ(d.read_file("printer.out"), c.printed) << c.keys;
        }
        EXPECT_EQ(block_now(), c.block) << c.keys;
        EXPECT_EQ(text_now(), kText) << c.keys;
        EXPECT_FALSE(editor_state().changed_since_save) << c.keys;
    }
}

// A printer that is not ready is asked about as every device is; whatever
// the answer, nothing is reported and the text is as it was.
TEST(CopyBlockToPrinter, PrinterErrorsAreNotReported) {
    for (const char* answer : {"c", "i"}) {
        TestDriver d;
        std::filesystem::create_directory(d.dir() / "not-a-printer");
        PrinterFile printer(d.dir() / "not-a-printer");
        EditResults r;
        start_dialog(
            d,
            [&r] {
                install_disk_error_handler();
                test::run_edit({.text = kText}, r);
            },
            false);
        d.type("<Ctrl-K>b<Right><Ctrl-K>k<Ctrl-K>p");
        EXPECT_NE(d.dump().find("Retry, Cancel or Ignore"), std::string::npos) << d.dump();
        d.type(answer);
        EXPECT_EQ(d.dump().find("Press the SPACE bar"), std::string::npos) << d.dump();
        EXPECT_EQ(text_now(), kText);
        EXPECT_EQ(trimmed(inner_row(d, 2)), "one two");
        EXPECT_FALSE(d.finished());
    }
}

#define kWords                                                                                 \
    "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt " \
    "ut labore et dolore magna aliqua"

// Ctrl-K W and Alt-F5: the block to a file named in the dialog, the text
// keeping its own name and changed flags.
TEST(CopyBlockToFile, TheBlockGoesToTheFileNamedInTheDialog) {
    struct Case {
        const char* mark;
        const char* keys;  // after the key
        const char* file;  // what must be in it; nullptr: no such file
        const char* block;
    } cases[] = {
        {"<Right><Right><Ctrl-K>b<Down><Ctrl-K>k<Ctrl-K>w", "blk.txt<Enter>", "e two\nth", "2,10"},
        {"<Ctrl-K>b<Right><Ctrl-K>k<Alt-F5>", "blk.txt<Enter>", "o", "0,1"},
        {"<Ctrl-K>m<Right><Right><Ctrl-K>w", "blk.txt<Enter>", "on", "0,0 hidden"},
        {"<Ctrl-K>b<Right><Ctrl-K>k<Ctrl-K>w", "<Esc>", nullptr, "0,1"},
        {"<Ctrl-K>m<Right><Right><Ctrl-K>w", "<Esc>", nullptr, "0,0 hidden"},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit_pasted(d, {.text = kText}, r, "");
        d.type(c.mark);
        EXPECT_TRUE(d.shows(" File name ")) << c.mark;
        d.type(c.keys);
        EXPECT_FALSE(d.shows(" File name ")) << c.mark << c.keys;
        EXPECT_EQ(std::filesystem::exists(d.dir() / "BLK.TXT"), c.file != nullptr) << c.mark;
        if (c.file != nullptr) {
            EXPECT_EQ(d.read_file("BLK.TXT"), c.file) << c.mark;
        }
        EXPECT_EQ(block_now(), c.block) << c.mark << c.keys;
        EXPECT_EQ(text_now(), kText);
        EXPECT_FALSE(editor_state().changed_since_save) << c.mark;
        EXPECT_EQ(d.text(1, 36, 9), "notes.txt") << c.mark;
        EXPECT_FALSE(editor_state().block_marking) << c.mark;
    }
}

TEST(CopyBlockToFile, AnExistingFileIsOverwrittenOnlyOnYes) {
    TestDriver d;
    d.write_file("old.txt", "first\r\nsecond\r\n");
    EditResults r;
    start_edit_pasted(d, {.text = kText}, r, "");
    d.type("<Ctrl-K>b<Down><Ctrl-K>k<Ctrl-K>wold.txt<Enter>");
    EXPECT_TRUE(d.shows("File already exist, Overwrite (y/n):"));
    d.type("n");
    EXPECT_TRUE(d.shows(" File name "));
    d.type("<Esc>");
    EXPECT_EQ(d.read_file("old.txt"), "first\r\nsecond\r\n");
    // The question discards keys typed ahead: the answer comes after it.
    d.type("<Ctrl-K>wold.txt<Enter>");
    d.type("y");
    // A DOS file keeps its line ends; the old version is the backup.
    EXPECT_EQ(d.read_file("old.txt"), "one two\r\n");
    EXPECT_EQ(d.read_file("OLD.BAK"), "first\r\nsecond\r\n");
    EXPECT_EQ(d.text(1, 36, 9), "notes.txt");
    EXPECT_FALSE(editor_state().changed_since_save);
    // A printer named in the dialog gets the block with CR LF.
    PrinterFile printer(d.dir() / "printer.out");
    d.type("<Ctrl-K>wprn<Enter>");
    EXPECT_EQ(d.read_file("printer.out"), "one two\r\n");
    EXPECT_EQ(d.text(1, 36, 9), "notes.txt");
}

// Without a shown block there is nothing to write and no dialog.
TEST(CopyBlockToFile, WithoutABlockNothingIsAsked) {
    for (const char* keys : {"<Ctrl-K>w", "<Ctrl-K>b<Right><Ctrl-K>k<Ctrl-K>h<Alt-F5>",
                             "<Right><Ctrl-K>k<Right><Ctrl-K>b<Ctrl-K>w", "<Ctrl-K>m<Alt-F5>"}) {
        TestDriver d;
        EditResults r;
        start_edit_pasted(d, {.text = kText}, r, "");
        d.type(keys);
        EXPECT_FALSE(d.shows(" File name ")) << keys;
    }
}

TEST(EditPasteBuffer, ThePasteBufferIsEditedInAWindowOfItsOwn) {
    struct Case {
        const char* pasted;
        const char* keys;
        const char* after;
    } cases[] = {
        {"abc\ndef", "X<F10>", "Xabc\ndef"},
        {"abc\ndef", "<Esc>", "abc\ndef"},
        {"abc\ndef", "<Down><Ctrl-Y><F10>", "abc\n"},
        {"", "hi<F10>", "hi"},
        // Text mode's soft breaks come back as the blanks they stood for.
        {kWords, "<Ctrl-Q>wX<F10>", "X" kWords},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        start_edit_pasted(d, {.text = kText}, r, c.pasted);
        d.type("<Down><Right><Ctrl-F8>");
        // Rows 3..22 and columns 5..75, framed, titled, in grey on black.
        EXPECT_NE(d.text(3, 5, 71).find("Edit pastebuffer"), std::string::npos) << d.dump();
        EXPECT_EQ(d.attr(3, 5), 0x07);
        EXPECT_EQ(d.text(4, 6, 12), "  Line 1    ") << d.dump();
        const std::string first_line =
            std::string(c.pasted).substr(0, std::string(c.pasted).find('\n'));
        EXPECT_EQ(trimmed(d.text(5, 6, 69)), first_line.substr(0, 69)) << c.keys;
        d.type(c.keys);
        EXPECT_TRUE(text_now() == kText) << c.keys;
        EXPECT_EQ(pasted_now(), c.after) << c.keys;
        // The editor below is back as it was, on its text and cursor.
        EXPECT_EQ(trimmed(inner_row(d, 3)), "three four") << c.keys;
        EXPECT_EQ(d.text(3, 0, 1), "\xB3") << c.keys;
        EXPECT_EQ(shown_line(d), 2) << c.keys;
        EXPECT_EQ(shown_column(d), 2) << c.keys;
        EXPECT_EQ(text_now(), kText) << c.keys;
        EXPECT_EQ(check_invariant(), "") << c.keys;
    }
}

// With no hook installed the application keys change nothing.
TEST(ApplicationKeys, WithoutAHookTheKeysChangeNothing) {
    const char* marks[] = {"", "<Ctrl-K>b<Right><Right><Ctrl-K>k",
                           "<Ctrl-K>b<Right><Right><Ctrl-K>k<Ctrl-K>h", "<Ctrl-K>m<Right>",
                           "<Right><Right><Ctrl-K>k<Ctrl-K>b"};
    for (const char* m : marks) {
        for (char key = '1'; key <= '8'; ++key) {
            TestDriver d;
            EditResults r;
            start_edit_pasted(d, {.text = kText}, r, "");
            d.type(m);
            const std::string block = block_now();
            const bool marking = editor_state().block_marking;
            const std::string screen = d.dump();
            d.type("<Alt-F1>" + std::string(1, key));
            EXPECT_EQ(block_now(), block) << m << key;
            EXPECT_EQ(editor_state().block_marking, marking) << m << key;
            EXPECT_EQ(d.dump(), screen) << m << key;
            EXPECT_EQ(text_now(), kText) << m << key;
        }
    }
}

// A hook's requests, each on its own and in the order delete, paste,
// block, cursor, marking.
TEST(ApplicationKeys, AHooksRequestsAreCarriedOut) {
    struct Case {
        const char* what;
        ApplicationKeyRequests asked;
        const char* text;
        const char* block;
        int line;
        int column;
    } cases[] = {
        {"nothing", {}, kText, "1,3", 1, 4},
        {"the cursor", {.cursor = 10}, kText, "1,3", 2, 2},
        {"the cursor beyond the text goes to its end", {.cursor = 900}, kText, "1,3", 3, 5},
        {"a block", {.block_start = 9, .block_length = 5}, kText, "8,13", 1, 4},
        {"a block beyond the text is not taken",
         {.block_start = 20, .block_length = 9},
         kText,
         "1,3",
         1,
         4},
        // The cut drops the block, which then takes back the bounds it had.
        {"a deletion",
         {.delete_start = 1, .delete_length = 4},
         "two\nthree four\nfive",
         "1,3 hidden",
         1,
         1},
        {"a deletion may not reach the last byte",
         {.delete_start = 20, .delete_length = 4},
         kText,
         "1,3",
         1,
         4},
        {"a paste", {.paste_position = 9}, "one two\nXYthree four\nfive", "1,3", 2, 1},
        {"a paste at the text end",
         {.paste_position = 24},
         "one two\nthree four\nfiveXY",
         "1,3",
         3,
         5},
        {"a paste beyond the text is not taken", {.paste_position = 25}, kText, "1,3", 1, 4},
        {"marking on", {.marking = 1}, kText, "3,3", 1, 4},
    };
    for (const auto& c : cases) {
        TestDriver d;
        EditResults r;
        ApplicationKeyInputs seen;
        start_dialog(
            d,
            [&] {
                copy_string_to_paste_buffer("XY");
                install_application_key_hook(
                    [&](const ApplicationKeyInputs& in, ApplicationKeyRequests& out) {
                        seen = in;
                        out = c.asked;
                    });
                test::run_edit({.text = kText}, r);
            },
            false);
        d.type("<Right><Ctrl-K>b<Right><Right><Ctrl-K>k<Alt-F1>3");
        EXPECT_EQ(seen.key, 3) << c.what;
        EXPECT_EQ(seen.cursor, 4) << c.what;
        EXPECT_EQ(seen.block_start, 2) << c.what;
        EXPECT_EQ(seen.block_length, 2) << c.what;
        EXPECT_EQ(seen.marking, false) << c.what;
        EXPECT_EQ(text_now(), c.text) << c.what;
        EXPECT_EQ(block_now(), c.block) << c.what;
        EXPECT_EQ(shown_line(d), c.line) << c.what;
        EXPECT_EQ(shown_column(d), c.column) << c.what;
        EXPECT_EQ(check_invariant(), "") << c.what;
    }
}

// A block start marked after its end makes an empty block: the hook is
// given no block start and no length, not the difference wrapped round.
TEST(ApplicationKeys, ABlockStartAfterItsEndIsGivenAsNoBlock) {
    TestDriver d;
    EditResults r;
    ApplicationKeyInputs seen;
    start_dialog(
        d,
        [&] {
            install_application_key_hook(
                [&](const ApplicationKeyInputs& in, ApplicationKeyRequests&) { seen = in; });
            test::run_edit({.text = kText}, r);
        },
        false);
    d.type("<Right><Ctrl-K>k<Right><Right><Ctrl-K>b<Alt-F1>3");
    EXPECT_EQ(seen.key, 3);
    EXPECT_EQ(seen.block_start, 0);
    EXPECT_EQ(seen.block_length, 0);
    EXPECT_EQ(text_now(), kText);
}

// In a view run the hook may move the cursor and the block, but its
// deletion and paste are refused.
TEST(ApplicationKeys, AViewRunRefusesTheHooksChanges) {
    TestDriver d;
    start_dialog(
        d,
        [] {
            copy_string_to_paste_buffer("XY");
            install_application_key_hook(
                [](const ApplicationKeyInputs&, ApplicationKeyRequests& out) {
                    out = {.cursor = 10,
                           .block_start = 2,
                           .block_length = 3,
                           .delete_start = 1,
                           .delete_length = 2,
                           .paste_position = 1};
                });
            view_text(kText);
        },
        false);
    d.type("<Alt-F1>8");
    EXPECT_EQ(text_now(), kText);
    EXPECT_EQ(block_now(), "1,4");
    EXPECT_EQ(editor_state().cursor, 9);
    EXPECT_EQ(test::shown_block_cells(d), test::expected_block_cells());
}

// A hook that fails: with a number the error is shown, without one nothing
// happens; its requests are not carried out either way.
TEST(ApplicationKeys, AFailingHookChangesNothing) {
    for (int number : {1501, 0}) {
        TestDriver d;
        EditResults r;
        start_dialog(
            d,
            [&] {
                install_application_key_hook(
                    [number](const ApplicationKeyInputs&, ApplicationKeyRequests& out) {
                        out.cursor = 5;
                        raise_error(number);
                    });
                test::run_edit({.text = kText}, r);
            },
            false);
        d.type("<Alt-F1>1");
        EXPECT_EQ(d.dump().find("Text buffer full") != std::string::npos, number != 0);
        if (number != 0) d.type(" ");
        EXPECT_EQ(shown_column(d), 1) << number;
        EXPECT_EQ(text_now(), kText);
        EXPECT_FALSE(d.finished());
    }
}

}  // namespace
}  // namespace kalm

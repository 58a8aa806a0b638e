/*
 * Checks the wording of disk and device errors and the question Retry, Cancel or Ignore that a
 * failing write puts on the screen. The prompt tests start a small program that installs the
 * handler, opens a window and saves a text; the save stops inside the question until the test
 * types an answer. Faults are set before the program starts and may be cleared while it waits,
 * which is how a retry can succeed. The program stores its outcome through a reference, so it can
 * be compared once the driver reports it finished.
 */
#include "files/disk_error.h"

#include <gtest/gtest.h>

#include "files/backup.h"
#include "files/file_test_support.h"
#include "files/whole_file.h"
#include "keyboard/keyboard.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

TEST(DescribeDiskError, GivesTheTextsOfEveryCode) {
    struct Case {
        int code;
        DiskErrorKind kind;
        int drive;
        const char* device;
        std::vector<std::string> lines;
    };
    const std::string flawed = "The disk media seems to be flawed.";
    const std::string general = "General failure of the drive.";
    const std::string write_c = "Disk write error on drive C:";
    // Drives count from 0, so 2 is C:. Disk errors give two lines, and a code without a text of
    // its own falls back to the general one. Device errors give one line, with the name stripped
    // of trailing blanks and cut to 8 characters, and read the codes differently: 9 is a general
    // failure on a disk but out of paper on a device.
    const Case cases[] = {
        {0, DiskErrorKind::disk_write, 2, "", {write_c, "Disk is write protected."}},
        {1, DiskErrorKind::disk_write, 2, "", {write_c, general}},
        {2,
         DiskErrorKind::disk_read,
         1,
         "",
         {"Disk read error on drive B:", "Drive door may be open."}},
        {3, DiskErrorKind::disk_write, 2, "", {write_c, general}},
        {4, DiskErrorKind::disk_read, 0, "", {"Disk read error on drive A:", flawed}},
        {5, DiskErrorKind::disk_write, 2, "", {write_c, general}},
        {6, DiskErrorKind::disk_write, 2, "", {write_c, flawed}},
        {7, DiskErrorKind::disk_write, 2, "", {write_c, flawed}},
        {8, DiskErrorKind::disk_write, 2, "", {write_c, flawed}},
        {9, DiskErrorKind::disk_write, 2, "", {write_c, general}},
        {10, DiskErrorKind::disk_write, 2, "", {write_c, general}},
        {11, DiskErrorKind::disk_write, 2, "", {write_c, general}},
        {12, DiskErrorKind::disk_write, 2, "", {write_c, general}},
        {15, DiskErrorKind::disk_write, 2, "", {write_c, general}},
        {9, DiskErrorKind::device, 0, "PRN     ", {"Printer out of paper on device 'PRN'"}},
        {10, DiskErrorKind::device, 0, "LPT1", {"Error writing to device 'LPT1'"}},
        {11, DiskErrorKind::device, 0, "COM2    ", {"Error reading from device 'COM2'"}},
        {2, DiskErrorKind::device, 0, "PRN", {"General failure on device 'PRN'"}},
        {12, DiskErrorKind::device, 0, "ABCDEFGHIJ", {"General failure on device 'ABCDEFGH'"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe_disk_error(c.code, c.kind, c.drive, c.device), c.lines) << c.code;
}

// A program that saves a text from an editor-like window, with the prompt
// installed as at program start.
struct SaveRun {
    // Holds -1 until the save has ended, so a program still waiting cannot be mistaken for a
    // success, which is 0.
    int result = -1;
};

std::function<int()> save_program(SaveRun& run, std::string name, std::string text) {
    // The name and text are copied because the returned function outlives these parameters. The
    // run is held by reference and must outlive the program.
    return [&run, name, text] {
        init_video();
        init_windows();
        install_disk_error_handler();
        make_window(1, 0x17, 0x1F, " Edit ", 0, 0, 24, 80);
        put_string("Editing");
        run.result =
            trap_errors([&] { write_string_to_file_with_backup(name, text, LineEnds::cr_lf); });
        remove_disk_error_handler();
        return 0;
    };
}

class DiskErrorPrompt : public ::testing::Test {
  protected:
    // The question goes into the current window below "Editing" on row 1, taking rows 2 to 4. It
    // is 33 characters long, so the cursor waits in column 34.
    void expect_write_protected_prompt() {
        EXPECT_EQ(d.text(1, 1, 7), "Editing");
        EXPECT_EQ(d.text(2, 1, 29), "Disk write error on drive C: ") << d.dump();
        EXPECT_EQ(d.text(3, 1, 25), "Disk is write protected. ");
        EXPECT_EQ(d.text(4, 1, 34), "Retry, Cancel or Ignore (r/c/i):  ");
        // Flipping the intensity bit 0x08 turns 0x17 into 0x1F.
        EXPECT_EQ(d.attr(4, 1), 0x1F);  // the window's attribute, intensity flipped
        EXPECT_EQ(d.attr(3, 1), 0x17);
        EXPECT_EQ(d.cursor_row(), 4);
        EXPECT_EQ(d.cursor_column(), 34);
        EXPECT_TRUE(d.cursor_visible());
    }

    TestDriver d;
    SaveRun run;
};

TEST_F(DiskErrorPrompt, CancelFailsAWriteProtectedSave) {
    d.write_file("MAIN.C", "old\r\n");
    test::write_protect_disk();
    d.start(save_program(run, "MAIN.C", "new\n"));
    ASSERT_FALSE(d.finished());
    expect_write_protected_prompt();
    // Only r, c and i answer, in either case; each key is read afresh.
    for (const char* key : {"x", "<Enter>", "<Esc>", "<F1>"}) d.type(key);
    EXPECT_EQ(d.beeps(), 4);
    EXPECT_FALSE(d.finished());
    d.type("C");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(run.result, 7019);
    EXPECT_EQ(d.read_file("MAIN.C"), "old\r\n");
    EXPECT_EQ(test::names_in(d.dir()), (std::set<std::string>{"MAIN.C"}));
}

TEST_F(DiskErrorPrompt, RetryAfterTheProtectionIsRemovedCompletesTheSave) {
    d.write_file("MAIN.C", "old\r\n");
    test::write_protect_disk();
    d.start(save_program(run, "MAIN.C", "new\n"));
    expect_write_protected_prompt();
    // The repeated question starts below the first one, which ended on row 4, so its first line is
    // on row 5.
    d.type("r");  // still protected: the same question again
    EXPECT_FALSE(d.finished());
    EXPECT_EQ(d.text(5, 1, 28), "Disk write error on drive C:");
    clear_host_faults();
    d.type("R");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(d.read_file("MAIN.C"), "new\r\n");
    EXPECT_EQ(d.read_file("MAIN.BAK"), "old\r\n");
    EXPECT_EQ(d.beeps(), 0);
}

TEST_F(DiskErrorPrompt, KeysTypedBeforeTheQuestionAreThrownAway) {
    d.write_file("MAIN.C", "old\r\n");
    test::write_protect_disk();
    // Had the typed-ahead "c" been taken as the answer, the save would already have been cancelled
    // and the program finished.
    d.queue("cic");
    d.start(save_program(run, "MAIN.C", "new\n"));
    ASSERT_FALSE(d.finished());
    expect_write_protected_prompt();
    clear_host_faults();
    d.type("r");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(d.read_file("MAIN.C"), "new\r\n");
}

TEST_F(DiskErrorPrompt, ABreakDuringTheQuestionIsNotActedUpon) {
    d.write_file("MAIN.C", "old\r\n");
    test::write_protect_disk();
    bool checking_after = false;
    d.start([&] {
        init_video();
        init_windows();
        install_break_handlers();
        install_disk_error_handler();
        make_window(1, 0x17, 0x1F, " Edit ", 0, 0, 24, 80);
        // Checking is switched on so that the break sent below would count if the question did not
        // hold it off.
        set_break_checking(true);
        run.result = trap_errors(
            [] { write_string_to_file_with_backup("MAIN.C", "new\n", LineEnds::cr_lf); });
        // Read inside the program, before the handlers are removed, to show that the question
        // leaves break checking switched on as it found it.
        checking_after = keyboard_state().break_checking;
        remove_disk_error_handler();
        remove_break_handlers();
        return 0;
    });
    ASSERT_EQ(d.text(4, 1, 33), "Retry, Cancel or Ignore (r/c/i): ") << d.dump();
    d.send_break();
    EXPECT_FALSE(d.finished());
    d.type("c");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(run.result, 7019);
    EXPECT_TRUE(checking_after);
}

// Ignore lets the write go on, but a write that was let go never counts as
// saved: the save fails with the error a Cancel would have given, and the
// file stays as it was.
TEST_F(DiskErrorPrompt, AnIgnoredWriteFailsTheSave) {
    d.write_file("MAIN.C", "old\r\n");
    // The fault strikes a single write. Even if everything after it works, the ignored failure
    // must still surface at the end of the save.
    inject_host_fault(HostCall::write, EIO);
    d.start(save_program(run, "MAIN.C", "new\n"));
    EXPECT_EQ(d.text(2, 1, 28), "Disk write error on drive C:");
    EXPECT_EQ(d.text(3, 1, 34), "The disk media seems to be flawed.");
    d.type("i");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(run.result, 7000 + 19 + kCriticalDataError);
    EXPECT_EQ(d.read_file("MAIN.C"), "old\r\n");
    EXPECT_EQ(test::names_in(d.dir()), (std::set<std::string>{"MAIN.C"}));
}

TEST_F(DiskErrorPrompt, APrinterOutOfPaperIsAskedAbout) {
    const auto out = d.dir() / "printer.out";
    ::setenv("KALM_PRINTER", out.c_str(), 1);
    // On a printer a full device means out of paper. The fault strikes once, so "r" alone lets the
    // page through without clearing anything.
    inject_host_fault(HostCall::write, ENOSPC);
    d.start(save_program(run, "prn", "page\n"));
    EXPECT_EQ(d.text(2, 1, 37), "Printer out of paper on device 'PRN' ") << d.dump();
    EXPECT_EQ(d.text(3, 1, 33), "Retry, Cancel or Ignore (r/c/i): ");
    d.type("r");  // paper put in: the page prints
    ASSERT_TRUE(d.finished());
    ::unsetenv("KALM_PRINTER");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(d.read_file("printer.out"), "page\r\n");
    EXPECT_EQ(test::names_in(d.dir()), (std::set<std::string>{"printer.out"}));
}

TEST_F(DiskErrorPrompt, CancelOnAPrinterFailsWithTheDevicesError) {
    const auto out = d.dir() / "printer.out";
    ::setenv("KALM_PRINTER", out.c_str(), 1);
    inject_host_fault(HostCall::write, ENOSPC);
    d.start(save_program(run, "LPT1:", "page\n"));
    // The colon typed after the device name does not appear in the message.
    EXPECT_EQ(d.text(2, 1, 37), "Printer out of paper on device 'LPT1'");
    d.type("c");
    ::unsetenv("KALM_PRINTER");
    ASSERT_TRUE(d.finished());
    // 7028 is 7000 plus the DOS code 28, printer out of paper, where a general write fault would
    // be 29.
    EXPECT_EQ(run.result, 7028);
}

TEST(DiskErrorPromptWindow, TextWrapsAtTheWindowEdgeAndScrollsAtItsBottom) {
    TestDriver d;
    // Starts as retry so that the ignore expected at the end can only come from the key typed.
    DiskErrorAnswer answer = DiskErrorAnswer::retry;
    d.start([&] {
        init_video();
        init_windows();
        // Four text rows of 20 columns, the output position on the last.
        make_window(1, 0x07, 0x07, "", 5, 10, 6, 22);
        set_window_cursor(3, 4);
        put_string("tail");
        set_attribute(0x07);
        // The first message has 28 characters, the second 24 and the question 33, so at 20 columns
        // each takes two rows. Of these six rows and "tail", the window keeps the last four.
        answer = ask_disk_error(0, DiskErrorKind::disk_write, 2, "");
        return 0;
    });
    // Lines wrap after 20 columns; every new line at the bottom scrolls
    // the window, so its four rows end with the question.
    EXPECT_EQ(d.text(6, 11, 20), "Disk is write protec");
    EXPECT_EQ(d.text(7, 11, 20), "ted.                ");
    EXPECT_EQ(d.text(8, 11, 20), "Retry, Cancel or Ign");
    EXPECT_EQ(d.text(9, 11, 20), "ore (r/c/i):        ");
    EXPECT_EQ(d.cursor_row(), 9);
    // The question leaves 13 characters on its second row, which starts in screen column 11, so
    // the cursor stands in column 24.
    EXPECT_EQ(d.cursor_column(), 24);
    // The bottom border must survive the scrolling, which is confined to the text rows.
    EXPECT_EQ(d.text(10, 11, 20), std::string(20, '\xC4')) << d.dump();
    d.type("i");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(answer, DiskErrorAnswer::ignore);
}

}  // namespace
}  // namespace kalm

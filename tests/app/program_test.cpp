// The whole program on a file named on the command line: start-up backup,
// the run's texts and status line, saving, leaving, and the rescue when the
// terminal goes away.
#include "app/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>

#include "app/program_fixture.h"
#include "editor/edit_fixture.h"
#include "editor/editor_run.h"
#include "editor/start_message.h"
#include "platform/host_files.h"
#include "platform/test_driver.h"

namespace kalm {
namespace {

using test::start_program;
using test::trimmed;

bool exists(const TestDriver& d, const std::string& name) {
    return std::filesystem::exists(d.dir() / name);
}

TEST(Program, StatusLineAfterTheFrameReadsExactly) {
    TestDriver d;
    d.write_file("notes.txt", "first line\r\nsecond\r\n");
    start_program(d, "notes.txt");
    EXPECT_EQ(d.row(1).substr(1, 62),
              "KALMit V1.0   Line 1     Col 1     notes.txt  Indent  Insert  ");
    EXPECT_EQ(static_cast<unsigned char>(d.row(1)[0]), 0xB3);
    EXPECT_EQ(d.row(2).substr(1, 10), "first line");
    // The start message sits on the window's last text row until a key,
    // with its own bottom line.
    EXPECT_EQ(d.text(22, 1, kStartMessage.size()), std::string(kStartMessage));
    EXPECT_EQ(trimmed(d.row(24)), std::string(kStartMessageBottomLine));
    d.type("<Right>");
    EXPECT_EQ(trimmed(d.text(22, 1, 78)), "");
    EXPECT_EQ(trimmed(d.row(24)), std::string(kCommandLineBottomLine));
    EXPECT_EQ(d.text(1, 30, 5), "2    ");
    // The main window's text and frame in bright white on blue, the bottom
    // line in black on light grey.
    EXPECT_EQ(d.attr(2, 1), 0x1F);
    EXPECT_EQ(d.attr(0, 0), 0x1F);
    EXPECT_EQ(d.attr(24, 0), 0x70);
    EXPECT_EQ(d.attr(24, 79), 0x70);
}

// F1 while the start message is up shows the explanation.
TEST(Program, F1OnTheStartMessageShowsTheExplanation) {
    TestDriver d;
    d.write_file("notes.txt", "old\r\n");
    start_program(d, "notes.txt");
    d.type("<F1>");
    EXPECT_NE(d.row(4).find(" Error explanation "), std::string::npos) << d.dump();
    EXPECT_EQ(d.text(5, 4, 72), std::string(72, ' '));
    EXPECT_EQ(d.text(6, 4, 50), "For Additional Help, please read the KALM.DOC File");
    d.type(" ");
    EXPECT_EQ(d.row(4).find(" Error explanation "), std::string::npos) << d.dump();
    EXPECT_EQ(trimmed(d.row(24)), std::string(kCommandLineBottomLine));
    d.type("x<F10>");
    EXPECT_TRUE(d.finished());
}

TEST(Program, MakesTheStartUpBackupBeforeEditing) {
    struct Case {
        const char* name;
        const char* backup;
    } cases[] = {{"notes.txt", "notes.bak"}, {"MAIN", "MAIN.bak"}, {"A.B.C", "A.bak"}};
    for (const Case& c : cases) {
        TestDriver d;
        d.write_file(c.name, "contents\r\n");
        start_program(d, c.name);
        EXPECT_EQ(d.read_file(c.backup), "contents\r\n") << c.name;
        d.type("<F10>");
        EXPECT_TRUE(d.finished());
        EXPECT_EQ(d.exit_status(), 0);
        EXPECT_EQ(d.read_file(c.name), "contents\r\n") << c.name;
    }
}

TEST(Program, BackupNamesCountOnlyTheLastFourCharacters) {
    struct Case {
        const char* name;
        const char* backup;
    } cases[] = {
        {"..\\SRC\\MAIN.C", "..\\SRC\\MAIN.bak"},
        {"MAIN", "MAIN.bak"},
        {"A.B.C", "A.bak"},
        {"NOTES.TXT", "NOTES.bak"},
        {"DIR.X\\READ", "DIR.X\\READ.bak"},
        // A short last component: the dot of the directory is not its own.
        {"D.X\\A", "D.X\\A.bak"},
        {"d.x/ab", "d.x/ab.bak"},
        {"D.X\\A.C", "D.X\\A.bak"},
        {"X.", "X..bak"},
        {"abc", "abc.bak"},
    };
    for (const Case& c : cases) EXPECT_EQ(startup_backup_name(c.name), c.backup) << c.name;
}

// A .bak file is its own start-up backup: it is read as it is, not copied
// onto itself (which would empty it).
TEST(Program, ABakFileIsNotDestroyedByItsOwnBackup) {
    for (const char* name : {"old.bak", "OLD.BAK"}) {
        TestDriver d;
        d.write_file(name, "precious\r\n");
        start_program(d, name);
        EXPECT_EQ(d.row(2).substr(1, 8), "precious") << name;
        d.type("<F10>");
        EXPECT_TRUE(d.finished());
        EXPECT_EQ(d.read_file(name), "precious\r\n") << name;
    }
}

// Saving a .bak file: the backup rule has no other name for it, and the
// text must still be written.
TEST(Program, ABakFileCanBeSaved) {
    TestDriver d;
    d.write_file("old.bak", "precious\r\n");
    start_program(d, "old.bak");
    d.type("new ");
    d.type("<F2>");
    EXPECT_EQ(d.read_file("old.bak"), "new precious\r\n") << d.dump();
    d.type("<Esc>");
    EXPECT_TRUE(d.finished());
}

TEST(Program, ANewNameCreatesAnEmptyFileThatStaysWithoutASave) {
    TestDriver d;
    start_program(d, "new.txt");
    EXPECT_TRUE(exists(d, "new.txt"));
    EXPECT_TRUE(exists(d, "new.bak"));
    d.type("some text<F10>");
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.exit_status(), 0);
    EXPECT_EQ(d.read_file("new.txt"), "");
}

TEST(Program, SaveWritesCrLfAndKeepsThePreviousVersionAsBackup) {
    TestDriver d;
    d.write_file("notes.txt", "old\r\n");
    start_program(d, "notes.txt");
    d.type("x");  // removes the start message and is typed
    d.type("<Enter>y<F2>");
    EXPECT_EQ(d.read_file("notes.txt"), "x\r\nyold\r\n");
    EXPECT_EQ(d.read_file("notes.bak"), "old\r\n");
    // A second save through the WordStar keys: the backup is the first save.
    d.type("z<Ctrl-K>s");
    EXPECT_EQ(d.read_file("notes.txt"), "x\r\nyzold\r\n");
    EXPECT_EQ(d.read_file("notes.bak"), "x\r\nyold\r\n");
    // Saved: Esc no longer asks.
    d.type("<Esc>");
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.exit_status(), 0);
}

TEST(Program, EscAsksWhenChangedAndEndsOnYes) {
    TestDriver d;
    d.write_file("notes.txt", "old\r\n");
    start_program(d, "notes.txt");
    d.type("x<Esc>");
    EXPECT_EQ(d.text(22, 1, 20), "Are you sure (y/n): ");
    EXPECT_FALSE(d.finished());
    d.type("y");
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.read_file("notes.txt"), "old\r\n");
}

TEST(Program, TheEndLeavesABlankScreenWithTheCursorHome) {
    TestDriver d;
    d.write_file("notes.txt", "old\r\n");
    start_program(d, "notes.txt");
    d.type("<F10>");
    ASSERT_TRUE(d.finished());
    // The last screen, as the terminal is given it at the end.
    const VideoMemory& v = d.platform().video();
    for (const Cell& cell : v.cells) ASSERT_EQ(cell, (Cell{' ', 0x07}));
    EXPECT_EQ(v.cursor_row, 0);
    EXPECT_EQ(v.cursor_column, 0);
    EXPECT_TRUE(v.cursor_visible);
}

// When the terminal goes away, the unsaved text is kept beside the file,
// and the file itself is not touched.
TEST(Program, UnsavedTextIsRescuedWhenTheTerminalGoesAway) {
    TestDriver d;
    d.write_file("notes.txt", "old\r\n");
    start_program(d, "notes.txt");
    d.type("new <Enter>");
    d.close_input();
    ASSERT_TRUE(d.finished());
    EXPECT_TRUE(d.terminal_gone());
    EXPECT_EQ(d.read_file("notes.txt"), "old\r\n");
    EXPECT_EQ(d.read_file("notes.txt.SAV"), "new \r\nold\r\n");
}

// The rescue is named on the host, where a name may be longer than the
// program's 63 characters: a long name keeps its own extension too.
TEST(Program, ARescueOfALongNameAppendsTheExtension) {
    TestDriver d;
    const std::string name = std::string(56, 'n') + ".txt";  // 60 characters
    d.write_file(name, "old\r\n");
    start_program(d, name);
    d.type("new");
    d.close_input();
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(d.read_file(name), "old\r\n");
    EXPECT_EQ(d.read_file(name + ".SAV"), "newold\r\n");
}

TEST(Program, NothingIsRescuedWhenTheTextWasSaved) {
    TestDriver d;
    d.write_file("notes.txt", "old\r\n");
    start_program(d, "notes.txt");
    d.type("new<F2>");
    d.close_input();
    ASSERT_TRUE(d.finished());
    EXPECT_FALSE(exists(d, "notes.txt.SAV"));
    EXPECT_EQ(d.read_file("notes.txt"), "newold\r\n");
}

// The start-up copy keeps the file's date and time, lies beside the file
// (dots in directory names do not count), and exists before the text shows.
TEST(Program, TheStartUpCopyLiesBesideTheFileWithItsTime) {
    TestDriver d;
    std::filesystem::create_directories(d.dir() / "src.d");
    d.write_file("src.d/MAIN.C", "int main;\r\n");
    const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(d.dir() / "src.d/MAIN.C", old_time);
    start_program(d, "src.d\\MAIN.C");
    EXPECT_EQ(d.row(2).substr(1, 9), "int main;");
    EXPECT_EQ(d.read_file("src.d/MAIN.bak"), "int main;\r\n");
    EXPECT_EQ(std::filesystem::last_write_time(d.dir() / "src.d/MAIN.bak"), old_time);
    EXPECT_FALSE(exists(d, "MAIN.bak"));
    EXPECT_FALSE(exists(d, "src.bak"));
}

// A file with a short name in a directory with a dot in its name: the
// copy still lies beside the file, and no file of the directory's base
// name is written (or overwritten) in the parent.
TEST(Program, TheStartUpCopyOfAShortNameStaysInItsDirectory) {
    TestDriver d;
    std::filesystem::create_directories(d.dir() / "d.x");
    d.write_file("d.x/a", "text\r\n");
    d.write_file("d.bak", "someone else's\r\n");
    start_program(d, "d.x/a");
    EXPECT_EQ(d.read_file("d.x/a.bak"), "text\r\n");
    EXPECT_EQ(d.read_file("d.bak"), "someone else's\r\n");
}

// A paste arrives faster than anyone types: far more keys wait at once than
// the typeahead buffer holds. They wait their turn; none is lost. (The
// empty file has no line ends of its own and is saved with LF.)
TEST(Program, APasteLongerThanTheTypeaheadBufferIsKeptWhole) {
    TestDriver d;
    d.write_file("paste.txt", "");
    start_program(d, "paste.txt");
    std::string keys;
    std::string expected;
    for (int line = 1; line <= 40; ++line) {
        const std::string text = "line " + std::to_string(line) + " of the paste";
        keys += text + "<Enter>";
        expected += text + "\n";
    }
    ASSERT_GT(expected.size(), 3 * 128u);
    d.type(keys + "<F2>");
    EXPECT_EQ(d.read_file("paste.txt"), expected);
    EXPECT_EQ(d.beeps(), 0);
    d.type("<F10>");
    EXPECT_TRUE(d.finished());
}

// The whole command line is one name, inner blank included.
TEST(Program, TwoWordsOnTheCommandLineAreOneName) {
    TestDriver d;
    d.platform().start_data().arguments = {"MAIN.C", "OTHER.C"};
    d.start([] {
        run_program();
        return 99;
    });
    d.type(" ");
    EXPECT_TRUE(exists(d, "MAIN.C OTHER.C"));
    EXPECT_NE(d.row(1).find("MAIN.C OTHER.C  Indent"), std::string::npos) << d.row(1);
    d.type("<F10>");
    EXPECT_TRUE(d.finished());
}

// A pattern that matches a file takes the existing-file case and then fails
// at the copy: the program ends with the run time's error report.
TEST(Program, AWildcardNameEndsWithFileNotFound) {
    TestDriver d;
    d.write_file("A.C", "x");
    start_program(d, "*.C");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(d.error_number(), 7002);
    EXPECT_EQ(d.exit_status(), 1);
    EXPECT_EQ(d.read_file("A.C"), "x");
}

// What goes wrong while the run is being prepared is not caught: the
// program ends with the run time's error report, the windows still shown.
TEST(Program, AFailureBeforeTheRunEndsWithTheErrorReport) {
    struct Case {
        const char* what;
        const char* name;
        std::function<void(TestDriver&)> arrange;
        int error;
    } cases[] = {
        {"a text too long for one string", "big.txt",
         [](TestDriver& d) { d.write_file("big.txt", std::string(70000, 'x')); }, 1110},
        {"a name the system cannot create (a directory's)", "sub",
         [](TestDriver& d) { std::filesystem::create_directory(d.dir() / "sub"); }, 7005},
        {"a start-up copy that cannot be written", "notes.txt",
         [](TestDriver& d) {
             d.write_file("notes.txt", "old\r\n");
             inject_host_fault(HostCall::open, EACCES, -1, "notes.bak");
         },
         7005},
        {"a full disk under the start-up copy", "notes.txt",
         [](TestDriver& d) {
             d.write_file("notes.txt", "old text\r\n");
             set_disk_capacity(2);
         },
         1112},
    };
    for (const Case& c : cases) {
        TestDriver d;
        c.arrange(d);
        start_program(d, c.name);
        ASSERT_TRUE(d.finished()) << c.what << "\n" << d.dump();
        EXPECT_EQ(d.error_number(), c.error) << c.what;
        EXPECT_EQ(d.exit_status(), 1) << c.what;
        // The main window's frame is still on the screen the terminal is
        // given at the end.
        EXPECT_EQ(d.platform().video().at(1, 0).ch, 0xB3) << c.what;
        clear_host_faults();
        set_disk_capacity(std::nullopt);
    }
}

// A text saved in text mode keeps its words apart: the soft breaks that
// wrap its long line reach the disk as the blanks they stand for.
TEST(Program, SavingInTextModeWritesSoftBreaksAsBlanks) {
    std::string line;
    for (int i = 1; i <= 30; ++i) line += "word" + std::to_string(i) + " ";
    line += "end";
    TestDriver d;
    d.write_file("notes.txt", line + "\r\n");
    start_program(d, "notes.txt");
    d.type("<Right><Ctrl-Q>w");
    // Wrapped over several rows.
    EXPECT_NE(trimmed(d.text(3, 1, 78)), "") << d.dump();
    d.type("<F2>");
    EXPECT_EQ(d.read_file("notes.txt"), line + "\r\n");
    d.type("<F10>");
    EXPECT_TRUE(d.finished());
}

// Every rescued text gets a place of its own: texts without a name go to
// KALM.SAV and then KALM.SAV.1, a second text of the same file to its
// name's next number.
TEST(Program, EachRescuedTextGetsAPlaceOfItsOwn) {
    TestDriver d;
    d.start([] {
        rescued_texts() = {{"notes.txt", "inner\n", LineEnds::cr_lf},
                           {"", "unnamed\n"},
                           {"", "another\n"},
                           {"notes.txt", "outer\n"}};
        save_rescued_texts();
        return 0;
    });
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(d.read_file("notes.txt.SAV"), "inner\r\n");
    EXPECT_EQ(d.read_file("KALM.SAV"), "unnamed\n");
    EXPECT_EQ(d.read_file("KALM.SAV.1"), "another\n");
    EXPECT_EQ(d.read_file("notes.txt.SAV.1"), "outer\n");
    EXPECT_FALSE(exists(d, "notes.txt"));
    EXPECT_FALSE(d.platform().end_data().text_lost);
    ASSERT_EQ(d.platform().end_data().messages.size(), 4u);
    EXPECT_EQ(d.platform().end_data().messages[1],
              "kalm: an unsaved text without a name is kept in " + (d.dir() / "KALM.SAV").string());
}

}  // namespace
}  // namespace kalm

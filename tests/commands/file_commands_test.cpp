// The file commands in an editor run: the file-name dialog, Load with the
// create question, Pick, Save, Write to, Change dir, Rename, New and the
// file menu, as a user meets them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "commands/file_actions.h"
#include "editor/edit_fixture.h"
#include "files/file_test_support.h"
#include "platform/host_files.h"
#include "platform/test_driver.h"

namespace kalm {
namespace {

namespace fs = std::filesystem;
using test::dos_dir;

// The test directory as the program names it: C:\TMP\KALM-TEST-....
// The status line's file name, from column 36 to the next blank.
std::string status_name(const TestDriver& d) {
    const std::string row = d.text(1, 36, 44);
    return row.substr(0, row.find(' '));
}

// The dialog box under the first text line: its entry row.
std::string dialog_entry(const TestDriver& d) {
    return test::trimmed(d.text(4, 23, 34));
}

// Cells of a box row up to its right frame, trailing blanks dropped.
std::string box_text(const TestDriver& d, int row, int column) {
    std::string s = d.text(row, column, 80 - column);
    s = s.substr(0, s.find('\xB3'));
    return test::trimmed(s);
}

class FileCommands : public ::testing::Test {
  protected:
    void start(std::string text = "abc\ndef", std::string name = "notes.txt",
               LineEnds line_ends = LineEnds::lf) {
        test::start_edit(
            d, {.text = std::move(text), .file_name = std::move(name), .file_form = {line_ends}},
            r);
    }
    // Leaves the run with Esc: true when it asked first (unsaved changes).
    bool esc_asks() {
        d.type("<Esc>");
        const bool asked = d.text(22, 1, 20) == "Are you sure (y/n): ";
        if (asked) d.type("y");
        return asked;
    }

    TestDriver d;
    test::EditResults r;
};

TEST_F(FileCommands, LoadProposesTheMaskAndLoadsATypedName) {
    d.write_file("other.txt", "other text\r\nline 2\r\n");
    start();
    d.type("<F3>");
    EXPECT_EQ(d.text(3, 22, 36),
              "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 File name "
              "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(dialog_entry(d), "*.*");
    // Typing replaces the proposal; F8 would recall the text's own name.
    d.type("oth<F8>");
    EXPECT_EQ(dialog_entry(d), "othes.txt");
    d.type("<Ctrl-Y>other.txt<Enter>");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "other text");
    EXPECT_EQ(status_name(d), dos_dir(d) + "\\OTHER.TXT");
    EXPECT_FALSE(d.shows("File name"));
    // The file left is remembered, the one loaded is on top.
    const RecentFiles& recent = recent_files();
    ASSERT_EQ(recent.count, 3);
    EXPECT_EQ(recent.slots[1], dos_dir(d) + "\\OTHER.TXT");
    EXPECT_EQ(recent.slots[2], "notes.txt");
    // A loaded text counts as saved: Esc leaves without asking.
    EXPECT_FALSE(esc_asks());
    EXPECT_EQ(r.text, "other text\nline 2\n");
}

TEST_F(FileCommands, EnterOnTheProposedMaskBrowsesThePicker) {
    fs::create_directory(d.dir() / "sub");
    d.write_file("abc.txt", "abc text\n");
    d.write_file("b.txt", "b text\n");
    start("x");
    d.type("<F3><Enter>");
    // The picker in its own window over the dialog, its keys on the bottom line.
    EXPECT_NE(d.row(5).find(" Directory: " + dos_dir(d) + "\\*.* "), std::string::npos) << d.dump();
    EXPECT_EQ(d.text(6, 12, 45), "ABC.TXT        B.TXT          SUB\\           ");
    EXPECT_EQ(test::trimmed(d.row(24)),
              "F2-Save  F3-Load  F4-File mask  F5-Zoom  Shift-F10-Resize  F10-End");
    // Esc there returns to the name field.
    d.type("<Esc>");
    EXPECT_FALSE(d.shows(" Directory: "));
    EXPECT_TRUE(d.shows(" File name "));
    EXPECT_EQ(test::trimmed(d.row(24)), std::string(kEditBottomLine));
    d.type("<Ctrl-Y><Enter><Right><Enter>");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "b text");
    EXPECT_EQ(status_name(d), dos_dir(d) + "\\B.TXT");
    EXPECT_FALSE(d.shows(" File name "));
    EXPECT_EQ(test::trimmed(d.row(24)), std::string(kEditBottomLine));
}

// A directory too big for the list: its message, then the name again.
TEST_F(FileCommands, ADirectoryTooBigForThePickerAsksForTheNameAgain) {
    fs::create_directory(d.dir() / "big");
    for (int i = 0; i < 7000; ++i) std::ofstream(d.dir() / "big" / ("F" + std::to_string(i)));
    start();
    d.type("<F3>big\\<Enter>");
    EXPECT_TRUE(d.shows("Not enough memory for directory: " + dos_dir(d) + "\\BIG\\*.*"))
        << d.dump();
    d.type(" ");
    EXPECT_FALSE(d.shows(" Directory: "));
    EXPECT_EQ(dialog_entry(d), "notes.txt");
    d.type("<Esc>");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "abc");
    EXPECT_EQ(status_name(d), "notes.txt");
}

TEST_F(FileCommands, ATypedPatternBecomesTheMaskAndGivesItsExtension) {
    d.write_file("abc.txt", "abc text\n");
    d.write_file("b.doc", "b doc\n");
    start("x");
    d.type("<F3>*.txt<Enter>");
    EXPECT_NE(d.row(5).find(" Directory: " + dos_dir(d) + "\\*.TXT "), std::string::npos)
        << d.dump();
    EXPECT_EQ(d.text(6, 12, 15), "ABC.TXT        ");
    d.type("<Esc>");
    // A name without extension takes the mask's.
    d.type("<Ctrl-Y>abc<Enter>");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "abc text");
    EXPECT_EQ(status_name(d), dos_dir(d) + "\\ABC.TXT");
    // The mask stays the run's.
    d.type("<F3>");
    EXPECT_EQ(dialog_entry(d), "*.TXT");
}

TEST_F(FileCommands, ChangeDirBrowsesDirectoriesAndEscTakesTheOneShown) {
    fs::create_directories(d.dir() / "sub" / "deep");
    d.write_file("file.txt", "not listed");
    d.write_file("sub/deep/x.txt", "deep x\n");
    start();
    // An empty entry browses the directories only, from the current one.
    d.type("<Ctrl-K>l<Ctrl-Y><Enter>");
    EXPECT_NE(d.row(5).find(" Directory: " + dos_dir(d) + "\\*.* "), std::string::npos) << d.dump();
    EXPECT_EQ(d.text(6, 12, 30), "SUB\\           ..\\            ") << d.dump();
    d.type("<Enter>");
    EXPECT_EQ(d.text(6, 12, 30), "DEEP\\          ..\\            ") << d.dump();
    d.type("<Esc>");
    EXPECT_FALSE(d.shows(" File name "));
    d.type("<F3>deep\\x.txt<Enter>");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "deep x");
    EXPECT_EQ(status_name(d), dos_dir(d) + "\\SUB\\DEEP\\X.TXT");
}

TEST_F(FileCommands, AMissingFileIsCreatedOnlyWhenTheUserSaysSo) {
    start();
    d.type("<F3>new.txt<Enter>");
    EXPECT_TRUE(d.shows("File does not exist, Create (y/n):"));
    // No: the dialog again, proposing the name just tried.
    d.type("n");
    EXPECT_EQ(dialog_entry(d), (dos_dir(d) + "\\NEW.TXT").substr(0, 34));
    // Esc there gives up: the text and its name as they were.
    d.type("<Esc>");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "abc");
    EXPECT_EQ(status_name(d), "notes.txt");
    // Esc at the question cancels the whole load as well.
    d.type("<F3>new.txt<Enter>");
    d.type("<Esc>");
    EXPECT_FALSE(d.shows("File name"));
    EXPECT_EQ(status_name(d), "notes.txt");
    // Yes: an empty text under the new name, nothing on the disk yet.
    d.type("<F3>new.txt<Enter>");
    d.type("y");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "");
    EXPECT_EQ(status_name(d), dos_dir(d) + "\\NEW.TXT");
    EXPECT_FALSE(fs::exists(d.dir() / "NEW.TXT"));
    d.type("hello<F2>");
    EXPECT_EQ(d.read_file("NEW.TXT"), "hello");
}

TEST_F(FileCommands, AChangedTextIsOfferedForSavingFirst) {
    d.write_file("notes.txt", "abc\r\ndef");
    d.write_file("other.txt", "other\r\n");
    start("abc\ndef", "notes.txt", LineEnds::cr_lf);
    d.type("x<F3>other.txt<Enter>");
    EXPECT_TRUE(d.shows("Save current text (y/n): "));
    // Esc: nothing loaded, the change still unsaved.
    d.type("<Esc>");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "xabc");
    EXPECT_EQ(status_name(d), "notes.txt");
    // Yes: saved with its backup, then the other file comes.
    d.type("<F3>other.txt<Enter>");
    d.type("y");
    EXPECT_EQ(d.read_file("notes.txt"), "xabc\r\ndef");
    EXPECT_EQ(d.read_file("notes.BAK"), "abc\r\ndef");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "other");
    // No: the change is given up.
    d.type("y<F3>notes.txt<Enter>");
    d.type("n");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "xabc");
    EXPECT_EQ(d.read_file("other.txt"), "other\r\n");
}

// Saving an unnamed text before a load asks for its name in a second box
// over the first; both go, and the load goes on.
TEST_F(FileCommands, AnUnnamedTextIsNamedWhenSavedBeforeALoad) {
    d.write_file("other.txt", "other\n");
    start("typed", "");
    d.type("x<F3>other.txt<Enter>");
    EXPECT_TRUE(d.shows("Save current text (y/n): "));
    d.type("y");
    EXPECT_TRUE(d.shows(" File name ")) << d.dump();
    d.type("kept.txt<Enter>");
    EXPECT_EQ(d.read_file("KEPT.TXT"), "xtyped");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "other");
    EXPECT_FALSE(d.shows(" File name "));
    EXPECT_EQ(recent_files().slots[2], dos_dir(d) + "\\KEPT.TXT");
}

// Bad entries get a message box with the entry; afterwards the dialog asks
// again and nothing on the disk or in the editor has changed.
TEST_F(FileCommands, BadNamesAreShownAndAskedAgain) {
    fs::create_directory(d.dir() / "sub");
    d.write_file("sub/inner.txt", "inner");
    d.write_file("notes.txt", "abc\r\ndef");
    start();
    const std::string up = "..\\..\\..\\..\\..\\..\\..\\..";
    const struct {
        std::string entry;
        std::string message;
    } cases[] = {
        {"1:X", "Invalid drive or directory: 1:X"},
        {up, "Path not found: " + up},
        {"sub", "Access denied: " + dos_dir(d) + "\\SUB"},
        {"nosuch\\x.txt", "Path not found: " + dos_dir(d) + "\\NOSUCH\\X.TXT"},
    };
    for (const auto& c : cases) {
        d.type("<F3>" + c.entry + "<Enter>");
        EXPECT_TRUE(d.shows(c.message)) << c.entry << "\n" << d.dump();
        d.type(" ");
        EXPECT_FALSE(d.shows(c.message));
        EXPECT_TRUE(d.shows(" File name ")) << c.entry;
        d.type("<Esc>");
        EXPECT_EQ(test::trimmed(inner_row(d, 2)), "abc");
        EXPECT_EQ(status_name(d), "notes.txt");
    }
    EXPECT_EQ(d.read_file("notes.txt"), "abc\r\ndef");
    EXPECT_EQ(d.read_file("sub/inner.txt"), "inner");
    EXPECT_EQ(test::names_in(d.dir()), (std::set<std::string>{"notes.txt", "sub"}));
    EXPECT_FALSE(esc_asks());
}

// A load that failed leaves the run counted as changed, as a load does;
// only the run's caller sees that.
TEST(FileCommandsChanged, AFailedLoadCountsAsAChange) {
    for (const char* entry : {"sub", "missing.txt"}) {
        TestDriver d;
        fs::create_directory(d.dir() / "sub");
        bool changed = false;
        start_dialog(
            d,
            [&] {
                bool since_save = false;
                std::uint8_t status = 0;
                std::uint16_t position = 0;
                std::string result;
                run_editor(EditMode::edit_copy, "abc", result, "notes.txt", "*.*", "", false, "",
                           true, false, true, 0, "", "", "", false, true, true, false, changed,
                           since_save, status, position);
            },
            false);
        d.type("<F3>" + std::string(entry) + "<Enter>");
        // The directory's error, or No to the create question (not a failure).
        d.type(std::string(entry) == "sub" ? " " : "n");
        d.type("<Esc>");
        d.type("<F10>");
        ASSERT_TRUE(d.finished());
        EXPECT_EQ(changed, std::string(entry) == "sub") << entry;
    }
}

TEST_F(FileCommands, PickPreselectsTheFileBeforeAndReturnsToItsPosition) {
    for (const char* n : {"one", "two", "three"}) d.write_file(n, "line 1\nline 2\nline 3\n");
    start();
    d.type("<F3>one<Enter><Down>");
    d.type("<F3>two<Enter><Down><Down><Right>");
    d.type("<F3>three<Enter>");
    d.type("<Alt-F3>");
    const std::string dir = dos_dir(d) + "\\";
    // Under the cursor line, as wide as the longest name.
    EXPECT_EQ(box_text(d, 4, 2), "    -- load file --");
    EXPECT_EQ(box_text(d, 5, 2), dir + "THREE");
    EXPECT_EQ(box_text(d, 6, 2), dir + "TWO");
    EXPECT_EQ(box_text(d, 7, 2), dir + "ONE");
    EXPECT_EQ(box_text(d, 8, 2), "notes.txt");
    // TWO, the file used before THREE, carries the bar.
    EXPECT_EQ(d.attr(6, 2), 0x70);
    EXPECT_EQ(d.attr(5, 2), 0x07);
    d.type("<Enter>");
    EXPECT_FALSE(d.shows("load file"));
    EXPECT_EQ(status_name(d), dir + "TWO");
    EXPECT_EQ(d.cursor_row(), 4);
    EXPECT_EQ(d.cursor_column(), 2);
    // Esc in the menu changes nothing.
    d.type("<Alt-F3><Esc>");
    EXPECT_EQ(status_name(d), dir + "TWO");
    EXPECT_FALSE(d.shows("load file"));
}

TEST_F(FileCommands, PickOfferTheChangedTextForSavingAndTheFirstItemLoads) {
    d.write_file("other.txt", "other\n");
    start();
    d.type("<F3>other.txt<Enter>");
    d.type("x<Alt-F3>");
    // The menu's second item is notes.txt: a missing file, so the create
    // question comes after the save question.
    d.type("<Enter>");
    EXPECT_TRUE(d.shows("Save current text (y/n): "));
    d.type("n");
    EXPECT_TRUE(d.shows("File does not exist, Create (y/n):"));
    // No: the menu again.
    d.type("n");
    EXPECT_TRUE(d.shows("-- load file --"));
    // Its first item is the file-name dialog.
    d.type("<Up><Up><Enter>");
    EXPECT_TRUE(d.shows(" File name "));
    d.type("other.txt<Enter>");
    // Still unsaved, so asked again.
    EXPECT_TRUE(d.shows("Save current text (y/n): "));
    d.type("n");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "other");
    EXPECT_FALSE(d.shows("-- load file --"));
}

TEST_F(FileCommands, F2WithoutANameAsksForOne) {
    start("text", "");
    d.type("<F2>");
    EXPECT_TRUE(d.shows(" File name "));
    d.type("<Esc>");
    EXPECT_FALSE(d.shows(" File name "));
    EXPECT_TRUE(test::names_in(d.dir()).empty());
    d.type("<F2>named.txt<Enter>");
    EXPECT_EQ(d.read_file("NAMED.TXT"), "text");
    EXPECT_EQ(status_name(d), dos_dir(d) + "\\NAMED.TXT");
}

TEST_F(FileCommands, WriteToAnExistingFileAsksAndTheTextTakesTheNewName) {
    d.write_file("copy.txt", "old copy\r\n");
    start("abc\ndef");
    d.type("x<Alt-F>w");
    EXPECT_TRUE(d.shows(" File name "));
    d.type("copy.txt<Enter>");
    EXPECT_TRUE(d.shows("File already exist, Overwrite (y/n):"));
    // No: the name again; Esc then keeps the text's own name.
    d.type("n");
    EXPECT_TRUE(d.shows(" File name "));
    d.type("<Esc>");
    EXPECT_EQ(status_name(d), "notes.txt");
    EXPECT_EQ(d.read_file("copy.txt"), "old copy\r\n");
    d.type(
        "<Alt-F>w"
        "copy.txt<Enter>");
    d.type("y");
    EXPECT_EQ(d.read_file("copy.txt"), "xabc\r\ndef");
    EXPECT_EQ(d.read_file("COPY.BAK"), "old copy\r\n");
    EXPECT_EQ(status_name(d), dos_dir(d) + "\\COPY.TXT");
    EXPECT_FALSE(fs::exists(d.dir() / "notes.txt"));
    // Written counts as saved.
    EXPECT_FALSE(esc_asks());
}

// A text is written back with the line ends its file had: a loaded file's,
// the target's for Write to, LF for a new file.
TEST_F(FileCommands, LoadAndWriteToKeepTheFilesLineEnds) {
    d.write_file("dos.txt", "one\r\ntwo\r\n");
    d.write_file("unix.txt", "one\ntwo\n");
    start("abc\n", "notes.txt", LineEnds::lf);
    d.type("<F3>dos.txt<Enter>x<F2>");
    EXPECT_EQ(d.read_file("dos.txt"), "xone\r\ntwo\r\n");
    d.type("<F3>unix.txt<Enter>y<F2>");
    EXPECT_EQ(d.read_file("unix.txt"), "yone\ntwo\n");
    // Write to an existing DOS file: CR LF there, and from then on.
    d.type(
        "<Alt-F>w"
        "dos.txt<Enter>");
    d.type("y");
    EXPECT_EQ(d.read_file("dos.txt"), "yone\r\ntwo\r\n");
    d.type("z<F2>");
    EXPECT_EQ(d.read_file("dos.txt"), "yzone\r\ntwo\r\n");
    // A new file gets LF.
    d.type(
        "<Alt-F>w"
        "new.txt<Enter>");
    EXPECT_EQ(d.read_file("NEW.TXT"), "yzone\ntwo\n");
}

// A full disk under Write to: the message, the name asked again, and the
// file that was there, the text and its name all as they were.
TEST_F(FileCommands, WriteToAFullDiskKeepsEverything) {
    d.write_file("copy.txt", "old copy\r\n");
    start("abc\n");
    d.type(
        "x<Alt-F>w"
        "copy.txt<Enter>");
    set_disk_capacity(0);
    d.type("y");
    EXPECT_TRUE(d.shows("Disk full: " + dos_dir(d) + "\\COPY.TXT")) << d.dump();
    d.type(" ");
    set_disk_capacity(std::nullopt);
    EXPECT_TRUE(d.shows(" File name "));
    d.type("<Esc>");
    EXPECT_EQ(d.read_file("copy.txt"), "old copy\r\n");
    EXPECT_EQ(status_name(d), "notes.txt");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "xabc");
    EXPECT_TRUE(esc_asks());
}

TEST_F(FileCommands, WriteToADirectoryNameMovesNothing) {
    fs::create_directory(d.dir() / "sub");
    d.write_file("sub/inner.txt", "inner");
    start();
    d.type(
        "<Alt-F>w"
        "sub<Enter>");
    EXPECT_TRUE(d.shows("Access denied: " + dos_dir(d) + "\\SUB")) << d.dump();
    d.type(" ");
    d.type("<Esc>");
    EXPECT_EQ(test::names_in(d.dir()), (std::set<std::string>{"sub"}));
    EXPECT_EQ(d.read_file("sub/inner.txt"), "inner");
    EXPECT_EQ(status_name(d), "notes.txt");
}

class PrinterFile {
  public:
    explicit PrinterFile(const fs::path& file) {
        if (const char* p = std::getenv("KALM_PRINTER")) saved_ = p;
        ::setenv("KALM_PRINTER", file.c_str(), 1);
    }
    ~PrinterFile() {
        if (saved_)
            ::setenv("KALM_PRINTER", saved_->c_str(), 1);
        else
            ::unsetenv("KALM_PRINTER");
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(FileCommands, WriteToThePrinterKeepsTheTextsName) {
    const PrinterFile printer(d.dir() / "printer.out");
    d.write_file("printer.out", "before\r\n");
    start("abc\ndef\n");
    d.type(
        "x<Alt-F>w"
        "prn<Enter>");
    EXPECT_EQ(d.read_file("printer.out"), "before\r\nxabc\r\ndef\r\n");
    EXPECT_EQ(status_name(d), "notes.txt");
    EXPECT_FALSE(d.shows(" File name "));
    // A device name in any directory and with any extension is the device.
    d.type(
        "<Alt-F>w"
        "sub\\lpt1.txt<Enter>");
    EXPECT_EQ(d.read_file("printer.out"), "before\r\nxabc\r\ndef\r\nxabc\r\ndef\r\n");
    EXPECT_EQ(test::names_in(d.dir()), (std::set<std::string>{"printer.out"}));
    // Still unsaved.
    EXPECT_TRUE(esc_asks());
}

TEST_F(FileCommands, NewAsksAboutAChangedTextThenStartsEmptyWithoutAName) {
    start();
    d.type("x<Alt-F>n");
    EXPECT_TRUE(d.shows("Save current text (y/n): "));
    d.type("<Esc>");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "xabc");
    d.type("<Alt-F>n");
    d.type("n");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "");
    EXPECT_EQ(test::trimmed(inner_row(d, 3)), "");
    EXPECT_EQ(d.text(1, 36, 8), "  Indent");
    EXPECT_TRUE(test::names_in(d.dir()).empty());
    EXPECT_FALSE(esc_asks());
    EXPECT_EQ(r.text, "");
}

TEST_F(FileCommands, RenameMarksTheTextChangedAndSavesUnderTheNewName) {
    d.write_file("notes.txt", "abc\r\ndef");
    start();
    d.type(
        "<Alt-F>r"
        "renamed.txt<Enter>");
    EXPECT_EQ(status_name(d), dos_dir(d) + "\\RENAMED.TXT");
    EXPECT_EQ(test::names_in(d.dir()), (std::set<std::string>{"notes.txt"}));
    d.type("<Esc>");
    EXPECT_EQ(d.text(22, 1, 20), "Are you sure (y/n): ");
    d.type("n<F2>");
    // The text keeps its own line ends under its new name.
    EXPECT_EQ(d.read_file("RENAMED.TXT"), "abc\ndef");
    EXPECT_EQ(d.read_file("notes.txt"), "abc\r\ndef");
}

TEST_F(FileCommands, ChangeDirProposesTheCurrentDirectoryAndNamesLoadFromTheNewOne) {
    fs::create_directory(d.dir() / "sub");
    d.write_file("sub/x.txt", "in sub\n");
    start();
    d.type("<Ctrl-K>l");
    EXPECT_EQ(dialog_entry(d), dos_dir(d).substr(0, 34));
    d.type("nosuch<Enter>");
    EXPECT_TRUE(d.shows("Path not found: NOSUCH")) << d.dump();
    d.type(" ");
    EXPECT_FALSE(d.shows(" File name "));
    d.type("<Ctrl-K>lsub<Enter>");
    EXPECT_FALSE(d.shows(" File name "));
    d.type("<F3>x.txt<Enter>");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "in sub");
    EXPECT_EQ(status_name(d), dos_dir(d) + "\\SUB\\X.TXT");
}

// The root is a directory too: "C:\" stays whole, as "C:" alone would
// leave the current directory where it is.
TEST_F(FileCommands, ChangeDirToTheRootThroughThePicker) {
    start();
    d.type("<Ctrl-K>l<Ctrl-Y><Enter>");
    for (int up = 0; up < 8 && !d.shows(" Directory: C:\\*.* "); ++up)
        d.type("<Ctrl-PgDn><Enter>");
    ASSERT_TRUE(d.shows(" Directory: C:\\*.* ")) << d.dump();
    d.type("<Esc>");
    d.type("<Ctrl-K>l");
    EXPECT_EQ(dialog_entry(d), "C:\\");
}

// The directory of the text (and the current one) goes away under the
// editor: every command says so and the text stays.
TEST_F(FileCommands, APathThatVanishedIsReportedAndTheTextKept) {
    fs::create_directory(d.dir() / "sub");
    d.write_file("sub/x.txt", "in sub\n");
    start();
    d.type("<Ctrl-K>lsub<Enter><F3>x.txt<Enter>");
    fs::remove_all(d.dir() / "sub");
    d.type("typed ");
    d.type("<F2>");
    EXPECT_TRUE(d.shows("Path not found: " + dos_dir(d) + "\\SUB\\X.TXT")) << d.dump();
    d.type(" ");
    d.type("<F3>y.txt<Enter>");
    EXPECT_TRUE(d.shows("Save current text (y/n): "));
    d.type("n");
    EXPECT_TRUE(d.shows("Path not found: " + dos_dir(d) + "\\SUB\\Y.TXT")) << d.dump();
    d.type(" ");
    d.type("<Esc>");
    EXPECT_EQ(test::trimmed(inner_row(d, 2)), "typed in sub");
    EXPECT_TRUE(esc_asks());
    EXPECT_EQ(test::names_in(d.dir()), std::set<std::string>{});
}

TEST_F(FileCommands, TheFileMenuOpensUnderTheCursorAndChoosesByLetter) {
    start();
    d.type("<Alt-F>");
    const char* items[] = {"Load", "Pick", "New", "Save", "Write as", "Change dir", "Rename"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(test::trimmed(d.text(4 + i, 2, 10)), items[i]);
    d.type("<Esc>");
    EXPECT_EQ(test::trimmed(inner_row(d, 3)), "def");
    d.type("<Alt-F>l");
    EXPECT_EQ(dialog_entry(d), "*.*");
    d.type("<Esc>");
    EXPECT_FALSE(d.shows(" File name "));
}

}  // namespace
}  // namespace kalm

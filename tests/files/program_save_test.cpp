// The file services as a user meets them: saving from the editor with F2.
#include <gtest/gtest.h>

#include "app/program_fixture.h"
#include "commands/file_actions.h"
#include "files/file_test_support.h"
#include "platform/host_files.h"

namespace kalm {
namespace {

using test::names_in;
using test::start_program;

// MAIN.C ("old") edited to "xold" and saved onto a write-protected disk.
void save_onto_a_write_protected_disk(TestDriver& d) {
    d.write_file("MAIN.C", "old\r\n");
    start_program(d, "MAIN.C");
    test::write_protect_disk();
    d.type("x<F2>");
}

TEST(ProgramSave, ANameKeepsItsSpellingOnDiskThroughSaves) {
    TestDriver d;
    d.write_file("notes.txt", "old\r\n");
    start_program(d, "NOTES.TXT");
    d.type("a<F2>");
    d.type("b<F2>");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"notes.txt", "NOTES.bak"})) << d.dump();
    EXPECT_EQ(d.read_file("notes.txt"), "abold\r\n");
    EXPECT_EQ(d.read_file("NOTES.bak"), "aold\r\n");
}

TEST(ProgramSave, AWriteProtectedDiskAsksAndCancelLeavesTheTextUnsaved) {
    TestDriver d;
    save_onto_a_write_protected_disk(d);
    ASSERT_TRUE(d.shows("Disk write error on drive C:")) << d.dump();
    EXPECT_TRUE(d.shows("Disk is write protected."));
    EXPECT_TRUE(d.shows("Retry, Cancel or Ignore (r/c/i): "));
    d.type("c");
    // The save's own error report names the failure and the file.
    // (the box wraps the long line).
    EXPECT_TRUE(d.shows("Disk is write protected: M")) << d.dump();
    EXPECT_TRUE(d.shows("AIN.C "));
    EXPECT_EQ(d.read_file("MAIN.C"), "old\r\n");
    EXPECT_FALSE(d.finished());
}

TEST(ProgramSave, RetryAfterTheProtectionIsRemovedSaves) {
    TestDriver d;
    save_onto_a_write_protected_disk(d);
    ASSERT_TRUE(d.shows("Retry, Cancel or Ignore (r/c/i): ")) << d.dump();
    clear_host_faults();
    d.type("r");
    EXPECT_EQ(d.read_file("MAIN.C"), "xold\r\n");
    EXPECT_EQ(d.read_file("MAIN.bak"), "old\r\n");
    // The editor draws its window again over the question.
    EXPECT_FALSE(d.shows("Retry, Cancel or Ignore")) << d.dump();
    EXPECT_EQ(d.text(2, 1, 4), "xold");
}

// A full disk fails the save before anything is touched; the text stays
// unsaved, and a second save once there is room saves it, the original
// becoming the backup. (A second F2 used to put the cut file in the
// backup's place, leaving no whole copy anywhere.)
TEST(ProgramSave, AFullDiskLeavesEverythingAsItWasAndASecondSaveWorks) {
    TestDriver d;
    d.write_file("MAIN.C", "previous\r\n");
    start_program(d, "MAIN.C");
    set_disk_capacity(3);
    d.type("new text<F2>");
    EXPECT_TRUE(d.shows("Disk full: MAIN.C")) << d.dump();
    EXPECT_EQ(d.read_file("MAIN.C"), "previous\r\n");
    EXPECT_EQ(d.read_file("MAIN.bak"), "previous\r\n");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"MAIN.C", "MAIN.bak"}));
    d.type(" ");  // the message box
    d.type("<F2>");
    EXPECT_EQ(d.read_file("MAIN.C"), "previous\r\n");
    EXPECT_EQ(d.read_file("MAIN.bak"), "previous\r\n");
    set_disk_capacity(std::nullopt);
    d.type(" ");
    d.type("<F2>");
    EXPECT_EQ(d.read_file("MAIN.C"), "new textprevious\r\n") << d.dump();
    EXPECT_EQ(d.read_file("MAIN.bak"), "previous\r\n");
    // Saved: Esc leaves without a question.
    d.type("<Esc>");
    EXPECT_TRUE(d.finished()) << d.dump();
}

// Ignore at the disk error prompt does not make a save: the save reports
// the failure and the text stays unsaved, so Esc still asks.
TEST(ProgramSave, AnIgnoredWriteLeavesTheTextUnsaved) {
    TestDriver d;
    save_onto_a_write_protected_disk(d);
    ASSERT_TRUE(d.shows("Retry, Cancel or Ignore (r/c/i): ")) << d.dump();
    d.type("iiiiiiii");
    EXPECT_TRUE(d.shows("Disk is write protected: M")) << d.dump();
    clear_host_faults();
    EXPECT_EQ(d.read_file("MAIN.C"), "old\r\n");
    d.type(" ");
    d.type("<Esc>");
    EXPECT_TRUE(d.shows("Are you sure (y/n): ")) << d.dump();
    EXPECT_FALSE(d.finished());
}

// A file is saved with the line ends it came with: a Linux file stays a
// Linux file, a DOS file a DOS file; a file without line ends of its own
// gets the host's LF. The start-up copy stays the file's bytes.
TEST(ProgramSave, LineEndsFollowTheFile) {
    struct Case {
        const char* what;
        std::string on_disk;
        std::string keys;
        std::string saved;
    };
    const Case cases[] = {
        {"DOS file unchanged", "one\r\ntwo\r\n", "", "one\r\ntwo\r\n"},
        {"DOS file with a typed line", "one\r\ntwo\r\n", "new<Enter>", "new\r\none\r\ntwo\r\n"},
        {"Linux file unchanged", "#!/bin/sh\necho hi\n", "", "#!/bin/sh\necho hi\n"},
        {"Linux file with a typed line", "#!/bin/sh\necho hi\n", "<Down>echo new<Enter>",
         "#!/bin/sh\necho new\necho hi\n"},
        {"CR LF first", "a\r\nb\nc\n", "", "a\r\nb\r\nc\r\n"},
        {"LF first", "a\nb\r\nc\r\n", "", "a\nb\nc\n"},
        {"no line end", "single", "<End><Enter>x", "single\nx"},
        {"empty", "", "a<Enter>b", "a\nb"},
        {"lone CR is no line end", "a\rb\nc", "", "ab\nc"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        d.write_file("file.txt", c.on_disk);
        start_program(d, "file.txt");
        EXPECT_EQ(d.read_file("file.bak"), c.on_disk) << c.what;
        d.type(c.keys + "<F2>");
        EXPECT_EQ(d.read_file("file.txt"), c.saved) << c.what << "\n" << d.dump();
        EXPECT_EQ(d.read_file("file.bak"), c.on_disk) << c.what;
    }
}

// The text of a file with a NUL or bytes after a Ctrl-Z ends there, whatever
// its line ends; what is saved is the text and its line ends.
TEST(ProgramSave, CutsAtCtrlZAndNulKeepTheLineEnds) {
    struct Case {
        std::string on_disk;
        std::string saved;
        bool cut;  // told at the start, and the save asks
    };
    const Case cases[] = {
        {std::string("a\r\nb\r\n\x1A", 7), "a\r\nb\r\n", false},
        {std::string("a\nb\n\x1A", 5), "a\nb\n", false},
        {std::string("a\nb\0c\n", 6), "a\nb", true},
        {std::string("a\r\nb\x1A"
                     "c\n",
                     7),
         "a\r\nb", true},
    };
    for (const Case& c : cases) {
        TestDriver d;
        d.write_file("file.txt", c.on_disk);
        start_program(d, "file.txt");
        if (c.cut) d.type(" ");
        d.type("<F2>");
        if (c.cut) d.type("y");
        EXPECT_EQ(d.read_file("file.txt"), c.saved) << d.dump();
    }
}

// A file named on the command line that does not exist is made and saved
// with LF.
TEST(ProgramSave, ANewFileGetsLf) {
    TestDriver d;
    start_program(d, "new.sh");
    d.type("echo one<Enter>echo two<F2>");
    EXPECT_EQ(d.read_file("new.sh"), "echo one\necho two");
}

// A file with a NUL (or bytes after a Ctrl-Z) cannot be edited whole: a
// message box says how much was not loaded, and the first save asks before
// the shorter text goes over the file. (They used to be cut without a word,
// and two saves left no copy of the lost bytes.)
TEST(ProgramSave, ACutFileIsToldAndItsFirstSaveAsks) {
    TestDriver d;
    const std::string original("keep\r\n\0lost bytes\r\n", 19);
    d.write_file("MAIN.C", original);
    start_program(d, "MAIN.C");
    EXPECT_TRUE(d.shows("MAIN.C: 13 bytes after a NUL or Ctrl-Z were not loaded."))
        << d.dump();
    d.type(" ");
    EXPECT_FALSE(d.shows("were not loaded.")) << d.dump();
    d.type("x<F2>");
    ASSERT_TRUE(d.shows(std::string(kCutFileQuestion))) << d.dump();
    d.type("n");
    EXPECT_EQ(d.read_file("MAIN.C"), original);
    d.type("<F2>");
    ASSERT_TRUE(d.shows(std::string(kCutFileQuestion))) << d.dump();
    d.type("y");
    EXPECT_EQ(d.read_file("MAIN.C"), "xkeep\r\n");
    EXPECT_EQ(d.read_file("MAIN.bak"), original);
    // Asked once: the file is now the text.
    d.type("y<F2>");
    EXPECT_FALSE(d.shows(std::string(kCutFileQuestion))) << d.dump();
    EXPECT_EQ(d.read_file("MAIN.C"), "xykeep\r\n");
}

// A whole file, with its Ctrl-Z end mark, is read and saved without a word.
TEST(ProgramSave, AFileWithAnEndMarkIsNotCut) {
    TestDriver d;
    d.write_file("MAIN.C", "text\r\n\x1A");
    start_program(d, "MAIN.C");
    EXPECT_FALSE(d.shows("not loaded")) << d.dump();
    d.type("<F2>");
    EXPECT_FALSE(d.shows(std::string(kCutFileQuestion))) << d.dump();
    EXPECT_EQ(d.read_file("MAIN.C"), "text\r\n");
}

// A dotfile kept in a repository and linked into place: the save writes the
// file the link points to, backs it up beside it, and the link stays.
TEST(ProgramSave, ASymbolicLinkIsFollowedAndStays) {
    TestDriver d;
    std::filesystem::create_directory(d.dir() / "dotfiles");
    d.write_file("dotfiles/bashrc", "alias ll='ls -l'\n");
    std::filesystem::create_symlink("dotfiles/bashrc", d.dir() / ".bashrc");
    start_program(d, ".bashrc");
    d.type("# mine<Enter><F2>");
    EXPECT_TRUE(std::filesystem::is_symlink(d.dir() / ".bashrc"));
    EXPECT_EQ(std::filesystem::read_symlink(d.dir() / ".bashrc"), "dotfiles/bashrc");
    EXPECT_EQ(d.read_file("dotfiles/bashrc"), "# mine\nalias ll='ls -l'\n");
    EXPECT_EQ(d.read_file("dotfiles/bashrc.BAK"), "alias ll='ls -l'\n");
    EXPECT_EQ(names_in(d.dir() / "dotfiles"), (std::set<std::string>{"bashrc", "bashrc.BAK"}));
}

// A file with a second name (a hard link) stays one file: both names see
// the saved text, and the backup is a copy of the old one.
TEST(ProgramSave, AHardLinkedFileIsWrittenInPlace) {
    TestDriver d;
    d.write_file("a.txt", "shared\n");
    std::filesystem::create_hard_link(d.dir() / "a.txt", d.dir() / "b.txt");
    start_program(d, "a.txt");
    d.type("new <F2>");
    EXPECT_EQ(d.read_file("a.txt"), "new shared\n");
    EXPECT_EQ(d.read_file("b.txt"), "new shared\n");
    EXPECT_EQ(std::filesystem::hard_link_count(d.dir() / "a.txt"), 2u);
    EXPECT_EQ(d.read_file("a.bak"), "shared\n");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"a.txt", "a.bak", "b.txt"}));
    // A full disk fails the save before either name is touched.
    set_disk_capacity(3);
    d.type("x<F2>");
    EXPECT_TRUE(d.shows("Disk full")) << d.dump();
    EXPECT_EQ(d.read_file("b.txt"), "new shared\n");
    EXPECT_EQ(d.read_file("a.bak"), "shared\n");
    set_disk_capacity(std::nullopt);
    // A disk that fills up only while the file itself is written leaves
    // the file's old content in the backup.
    d.type(" ");
    inject_host_fault(HostCall::write, ENOSPC, 1, "/a.txt");
    d.type("<F2>");
    EXPECT_TRUE(d.shows("Disk full")) << d.dump();
    EXPECT_EQ(d.read_file("a.bak"), "new shared\n");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"a.txt", "a.bak", "b.txt"}));
    clear_host_faults();
}

}  // namespace
}  // namespace kalm

// The file services as a user meets them: saving from the editor with F2.
#include <gtest/gtest.h>

#include "app/program_fixture.h"
#include "files/file_test_support.h"
#include "platform/host_files.h"

namespace kalm {
namespace {

using test::names_in;
using test::start_program;

bool screen_shows(const TestDriver& d, const std::string& text) {
    return d.dump().find(text) != std::string::npos;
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
    d.write_file("MAIN.C", "old\r\n");
    start_program(d, "MAIN.C");
    test::write_protect_disk();
    d.type("x<F2>");
    ASSERT_TRUE(screen_shows(d, "Disk write error on drive C:")) << d.dump();
    EXPECT_TRUE(screen_shows(d, "Disk is write protected."));
    EXPECT_TRUE(screen_shows(d, "Retry, Cancel or Ignore (r/c/i): "));
    d.type("c");
    // The save's own error report names the failure and the file.
    // (the box wraps the long line).
    EXPECT_TRUE(screen_shows(d, "Disk is write protected: M")) << d.dump();
    EXPECT_TRUE(screen_shows(d, "AIN.C "));
    EXPECT_EQ(d.read_file("MAIN.C"), "old\r\n");
    EXPECT_FALSE(d.finished());
}

TEST(ProgramSave, RetryAfterTheProtectionIsRemovedSaves) {
    TestDriver d;
    d.write_file("MAIN.C", "old\r\n");
    start_program(d, "MAIN.C");
    test::write_protect_disk();
    d.type("x<F2>");
    ASSERT_TRUE(screen_shows(d, "Retry, Cancel or Ignore (r/c/i): ")) << d.dump();
    clear_host_faults();
    d.type("r");
    EXPECT_EQ(d.read_file("MAIN.C"), "xold\r\n");
    EXPECT_EQ(d.read_file("MAIN.bak"), "old\r\n");
    // The editor draws its window again over the question.
    EXPECT_FALSE(screen_shows(d, "Retry, Cancel or Ignore")) << d.dump();
    EXPECT_EQ(d.text(2, 1, 4), "xold");
}

TEST(ProgramSave, AFullDiskKeepsThePreviousContentInTheBackup) {
    TestDriver d;
    d.write_file("MAIN.C", "previous\r\n");
    start_program(d, "MAIN.C");
    set_disk_capacity(3);
    d.type("new text<F2>");
    EXPECT_TRUE(screen_shows(d, "Disk full: MAIN.C")) << d.dump();
    EXPECT_EQ(d.read_file("MAIN.bak"), "previous\r\n");
    EXPECT_EQ(d.read_file("MAIN.C"), "new");
}

}  // namespace
}  // namespace kalm

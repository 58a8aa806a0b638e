// The crash recovery copy: kept in the state directory while the text has
// unsaved changes, gone once it is saved or left, and offered after the
// start-up box when kalm starts on a file whose copy is newer.
#include "editor/recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/program.h"
#include "app/program_fixture.h"
#include "files/file_test_support.h"
#include "files/recovery_copy.h"
#include "platform/test_driver.h"
#include "runtime/machine.h"

namespace kalm {
namespace {

using test::contents_of;
using test::names_in;
using test::set_mtime;
using test::start_program;

// Where the copy of the test's notes.txt lives.
std::filesystem::path copy_of_notes(const TestDriver& d) {
    return test::recovery_copy_of(d, d.dir() / "notes.txt");
}

TEST(Recovery, ACopyIsKeptWhileTheTextIsUnsavedAndGoesWithTheSaveOrTheEnd) {
    struct Case {
        const char* what;
        const char* keys;
        std::string file_after;
    } cases[] = {
        {"saved with F2", "<F2>", "new old\r\n"},
        {"left with F10", "<F10>", "old\r\n"},
        {"abandoned with Esc", "<Esc>", "old\r\n"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        d.write_file("notes.txt", "old\r\n");
        start_program(d, "notes.txt");
        // Nothing is kept for a text without changes.
        EXPECT_FALSE(std::filesystem::exists(d.state_dir())) << c.what;
        d.type("new ");
        EXPECT_EQ(contents_of(copy_of_notes(d)), "new old\n") << c.what;
        d.type(c.keys);
        // The question throws away the keys typed ahead of it.
        if (!d.finished() && d.text(22, 1, 20) == "Are you sure (y/n): ") d.type("y");
        EXPECT_FALSE(std::filesystem::exists(copy_of_notes(d))) << c.what << d.dump();
        EXPECT_EQ(d.read_file("notes.txt"), c.file_after) << c.what;
        if (!d.finished()) d.type("<F10>");
        EXPECT_TRUE(d.finished()) << c.what;
        EXPECT_EQ(names_in(d.state_dir()), std::set<std::string>{}) << c.what;
    }
}

// Keys that wait are typed first: the copy is written once they are all
// done, not at every 300th change on the way.
TEST(Recovery, NoCopyIsWrittenWhileKeysWait) {
    TestDriver d;
    d.write_file("notes.txt", "old\r\n");
    start_program(d, "notes.txt");
    d.type(std::string(1000, 'x'));
    EXPECT_EQ(contents_of(copy_of_notes(d)), std::string(1000, 'x') + "old\n");
    EXPECT_EQ(recovery_state().copies_written, 1u);
    d.type("<F10>");
}

// Writes a copy newer than the file, as a run that never ended leaves it.
void leave_copy(TestDriver& d, std::string_view text) {
    d.write_file("notes.txt", "old\r\n");
    set_mtime(d.dir() / "notes.txt", 1000000000, 0);
    std::filesystem::create_directories(d.state_dir());
    std::ofstream(copy_of_notes(d), std::ios::binary) << text;
    set_mtime(copy_of_notes(d), 1000000100, 0);
}

void start_past_box(TestDriver& d) {
    d.platform().start_data().arguments = {"notes.txt"};
    d.start([] {
        run_program();
        return 99;
    });
    d.type(" ");
}

TEST(Recovery, ANewerCopyIsOfferedAfterTheStartUpBoxAndYesEditsIt) {
    TestDriver d;
    leave_copy(d, "recovered\nold\n");
    start_past_box(d);
    EXPECT_NE(d.dump().find("A recovery copy of notes.txt from 2001-09-0"), std::string::npos)
        << d.dump();
    EXPECT_NE(d.dump().find("holds changes that were never saved."), std::string::npos) << d.dump();
    EXPECT_NE(d.dump().find("Edit the recovery copy (y/n): "), std::string::npos);
    d.type("y");
    EXPECT_EQ(d.row(2).substr(1, 9), "recovered") << d.dump();
    EXPECT_EQ(d.row(3).substr(1, 3), "old");
    // The text is not the file's: leaving asks, the copy stays meanwhile.
    d.type("<Esc>");
    EXPECT_EQ(d.text(22, 1, 20), "Are you sure (y/n): ");
    d.type("n");
    d.type("<F2>");
    EXPECT_EQ(d.read_file("notes.txt"), "recovered\r\nold\r\n");
    EXPECT_FALSE(std::filesystem::exists(copy_of_notes(d)));
    d.type("<Esc>");
    EXPECT_TRUE(d.finished());
}

TEST(Recovery, NoKeepsTheCopyAsideAndEditsTheFileAsItIs) {
    TestDriver d;
    leave_copy(d, "recovered\nold\n");
    start_past_box(d);
    d.type("n");
    EXPECT_NE(d.dump().find("The recovery copy is kept as"), std::string::npos) << d.dump();
    EXPECT_EQ(d.read_file("notes.txt.SAV"), "recovered\r\nold\r\n");
    EXPECT_FALSE(std::filesystem::exists(copy_of_notes(d)));
    d.type(" ");
    EXPECT_EQ(d.row(2).substr(1, 3), "old") << d.dump();
    d.type("<Esc>");
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.read_file("notes.txt"), "old\r\n");
}

// A copy that cannot be kept aside stays where it is, said so, and this
// run keeps its own copy elsewhere or not at all: never over that one.
TEST(Recovery, ACopyThatCannotBeKeptAsideIsNeverWrittenOver) {
    TestDriver d;
    leave_copy(d, "recovered\nold\n");
    start_past_box(d);
    inject_host_fault(HostCall::open, EACCES, -1);
    d.type("n");
    clear_host_faults();
    EXPECT_NE(d.dump().find("The recovery copy could not be moved:"), std::string::npos)
        << d.dump();
    EXPECT_FALSE(std::filesystem::exists(d.dir() / "notes.txt.SAV"));
    d.type(" ");
    d.type("x");
    EXPECT_EQ(d.row(2).substr(1, 4), "xold") << d.dump();
    EXPECT_EQ(contents_of(copy_of_notes(d)), "recovered\nold\n");
    d.type("<Esc>");
    d.type("y");
    EXPECT_TRUE(d.finished()) << d.dump();
    EXPECT_EQ(contents_of(copy_of_notes(d)), "recovered\nold\n");
}

// A copy older than the file (written since, by another program) is not
// offered; it is moved out of the way of this run's own copy.
TEST(Recovery, AnOlderCopyIsNotOfferedButKept) {
    TestDriver d;
    leave_copy(d, "stale\n");
    set_mtime(copy_of_notes(d), 999999000, 0);
    start_past_box(d);
    EXPECT_EQ(d.row(2).substr(1, 3), "old") << d.dump();
    d.type("x");
    EXPECT_EQ(contents_of(copy_of_notes(d)), "xold\n");
    const std::filesystem::path aside = copy_of_notes(d).string() + ".old";
    EXPECT_EQ(contents_of(aside), "stale\n");
    d.type("<F10>");
}

// A copy that holds the file's own text has nothing to offer: it goes, and
// the screens are those of a start without one.
TEST(Recovery, ACopyEqualToTheFileIsNotOffered) {
    TestDriver d;
    leave_copy(d, "old\n");
    start_past_box(d);
    EXPECT_EQ(d.dump().find("recovery copy"), std::string::npos) << d.dump();
    EXPECT_EQ(d.row(2).substr(1, 3), "old");
    EXPECT_FALSE(std::filesystem::exists(copy_of_notes(d)));
    d.type("<F10>");
    EXPECT_TRUE(d.finished());
}

}  // namespace
}  // namespace kalm

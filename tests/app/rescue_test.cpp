// The rescue when the terminal goes away with unsaved text: never over an
// earlier file, never half written, somewhere else when the file's
// directory cannot take it, and said on standard error and in the exit
// status, also when it fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "app/program.h"
#include "app/program_fixture.h"
#include "files/file_test_support.h"
#include "platform/host_files.h"
#include "platform/test_driver.h"

namespace kalm {
namespace {

using test::contents_of;
using test::names_in;
using test::start_program;

// A directory that was never made counts as an empty one, so the sets below can be compared
// without knowing first whether the program created it.
std::set<std::string> names_or_none(const std::filesystem::path& dir) {
    return std::filesystem::exists(dir) ? names_in(dir) : std::set<std::string>{};
}

// Each case names the one place where the text must end up. The loop turns that into the full list
// of names expected in three directories, so a stray partial file fails the test just as a missing
// rescue does.
TEST(Rescue, KeepsTheTextWhereverItCanAndNeverOverAFile) {
    enum class Where { beside, state, temporary, lost };
    struct Case {
        const char* what;
        std::function<void(TestDriver&)> arrange;
        Where where;
    } cases[] = {
        {"an earlier rescue beside the file", [](TestDriver&) {}, Where::beside},
        {"a write-protected directory",
         [](TestDriver& d) { inject_host_fault(HostCall::open, EROFS, -1, d.dir().string()); },
         Where::state},
        {"a full disk under the file",
         [](TestDriver& d) { inject_host_fault(HostCall::write, ENOSPC, -1, d.dir().string()); },
         Where::state},
        {"a flush that fails with EIO",
         [](TestDriver& d) { inject_host_fault(HostCall::sync, EIO, -1, d.dir().string()); },
         Where::state},
        {"a rename that fails",
         [](TestDriver& d) { inject_host_fault(HostCall::rename, EACCES, -1, d.dir().string()); },
         Where::state},
        {"no state directory either",
         [](TestDriver& d) {
             // With the state directory unset and opens beside the file refused, the temporary
             // directory is the next place to try.
             d.platform().start_data().state_directory.clear();
             inject_host_fault(HostCall::open, EACCES, -1, d.dir().string());
         },
         Where::temporary},
        {"a state directory that cannot be made",
         [](TestDriver& d) {
             // Both faults are bound to a directory by its path, so an open in the temporary
             // directory still succeeds.
             inject_host_fault(HostCall::open, EACCES, -1, d.dir().string());
             inject_host_fault(HostCall::open, EACCES, -1, d.state_dir().string());
         },
         Where::temporary},
        {"a full disk everywhere", [](TestDriver&) { set_disk_capacity(0); }, Where::lost},
    };
    for (const Case& c : cases) {
        TestDriver d;
        d.write_file("notes.txt", "old\r\n");
        d.write_file("notes.txt.SAV", "an earlier rescue\r\n");
        start_program(d, "notes.txt");
        d.type("new");
        // The faults must come after the start and the typing. Loading notes.txt and writing the
        // recovery copy then succeed, and the rescue set off by close_input() is what meets them.
        // The lost case depends on this, because its recovery copy has to be on the disk before
        // the disk is full.
        c.arrange(d);
        d.close_input();
        ASSERT_TRUE(d.finished()) << c.what;
        // The file and the earlier rescue are as they were, and no empty or
        // half-written file is left anywhere.
        EXPECT_EQ(d.read_file("notes.txt"), "old\r\n") << c.what;
        EXPECT_EQ(d.read_file("notes.txt.SAV"), "an earlier rescue\r\n") << c.what;
        // The test does not write notes.bak itself. It is there even when opens in this directory
        // fail, so the program must have made it before the faults were set.
        std::set<std::string> beside = {"notes.txt", "notes.bak", "notes.txt.SAV"};
        std::set<std::string> in_state;
        std::set<std::string> in_temporary;
        std::filesystem::path kept;
        switch (c.where) {
            case Where::beside:
                // The plain .SAV name is taken by the earlier rescue, so a number is added. The
                // other directories hold no such file and get the plain name.
                beside.insert("notes.txt.SAV.1");
                kept = d.dir() / "notes.txt.SAV.1";
                break;
            case Where::state:
                in_state.insert("notes.txt.SAV");
                kept = d.state_dir() / "notes.txt.SAV";
                break;
            case Where::temporary:
                in_temporary.insert("notes.txt.SAV");
                kept = d.temporary_dir() / "notes.txt.SAV";
                break;
            case Where::lost:
                // The recovery copy of the last quiet moment is all there is.
                kept = test::recovery_copy_of(d, d.dir() / "notes.txt");
                in_state.insert(kept.filename().string());
                break;
        }
        EXPECT_EQ(names_in(d.dir()), beside) << c.what;
        // Typing left a recovery copy in the state directory. Its name is not in the expected set
        // unless the text is lost, so a successful rescue must also remove the copy.
        EXPECT_EQ(names_or_none(d.state_dir()), in_state) << c.what;
        EXPECT_EQ(names_or_none(d.temporary_dir()), in_temporary) << c.what;
        const EndData& end = d.platform().end_data();
        ASSERT_EQ(end.messages.size(), 1u) << c.what;
        if (c.where == Where::lost) {
            EXPECT_TRUE(end.text_lost) << c.what;
            EXPECT_EQ(d.exit_status(), 1) << c.what;
            EXPECT_EQ(end.messages[0],
                      "kalm: the unsaved text of notes.txt could not be kept: No space left on "
                      "device; its last recovery copy is " +
                          kept.string())
                << c.what;
            // The recovery copy has bare line feeds, while a rescue is written with the file's own
            // CR LF, as the check for the kept text shows.
            EXPECT_EQ(contents_of(kept), "newold\n") << c.what;
            continue;
        }
        EXPECT_FALSE(end.text_lost) << c.what;
        EXPECT_EQ(d.exit_status(), 0) << c.what;
        EXPECT_EQ(contents_of(kept), "newold\r\n") << c.what;
        EXPECT_EQ(end.messages[0],
                  "kalm: the unsaved text of notes.txt is kept in " + kept.string())
            << c.what;
    }
}

// Every run on the stack of nested runs keeps its own text: here the main
// run on notes.txt and, inside it, the paste buffer's editor.
TEST(Rescue, EveryNestedRunKeepsItsText) {
    TestDriver d;
    d.write_file("notes.txt", "old\r\n");
    start_program(d, "notes.txt");
    d.type("outer <Ctrl-F8>");
    ASSERT_NE(d.dump().find("Edit pastebuffer"), std::string::npos) << d.dump();
    d.type("inner");
    d.close_input();
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(d.read_file("notes.txt"), "old\r\n");
    EXPECT_EQ(d.read_file("notes.txt.SAV"), "outer old\r\n");
    // The paste buffer has no file to be named after, so its text goes to KALM.SAV, and no line
    // break is added at its end.
    EXPECT_EQ(d.read_file("KALM.SAV"), "inner");
    EXPECT_EQ(d.platform().end_data().messages.size(), 2u);
    EXPECT_EQ(d.exit_status(), 0);
}

}  // namespace
}  // namespace kalm

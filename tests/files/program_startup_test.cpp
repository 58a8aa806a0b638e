// The start-up copy as a user meets it: the disk error prompt is in place
// before the first file operation, and a cancelled copy ends the program.
#include <gtest/gtest.h>

#include "app/program_fixture.h"
#include "files/file_test_support.h"
#include "platform/host_files.h"

namespace kalm {
namespace {

using test::names_in;
using test::start_program;

TEST(ProgramStartup, AWriteProtectedDiskAsksAndCancelEndsTheProgram) {
    TestDriver d;
    d.write_file("MAIN.C", "old\r\n");
    // The fault is tied to the name MAIN.bak, so it is the backup copy that meets the read-only
    // disk, not MAIN.C.
    inject_host_fault(HostCall::open, EROFS, -1, "MAIN.bak");
    start_program(d, "MAIN.C");
    ASSERT_FALSE(d.finished());
    EXPECT_EQ(d.text(2, 1, 28), "Disk write error on drive C:") << d.dump();
    EXPECT_EQ(d.text(3, 1, 24), "Disk is write protected.");
    EXPECT_EQ(d.text(4, 1, 33), "Retry, Cancel or Ignore (r/c/i): ");
    d.type("c");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(d.error_number(), 7019);
    // The whole listing is compared, so an empty MAIN.bak or a temporary file left by the
    // cancelled copy fails here too.
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"MAIN.C"}));
    EXPECT_EQ(d.read_file("MAIN.C"), "old\r\n");
}

TEST(ProgramStartup, RetryAfterTheProtectionIsRemovedMakesTheCopyAndEdits) {
    TestDriver d;
    d.write_file("MAIN.C", "old\r\n");
    // The source gets a date well in the past; a copy that merely kept its time of creation could
    // not pass the check on MAIN.bak below.
    test::set_mtime(d.dir() / "MAIN.C", 1100000000, 0);
    inject_host_fault(HostCall::open, EROFS, -1, "MAIN.bak");
    start_program(d, "MAIN.C");
    ASSERT_EQ(d.text(4, 1, 33), "Retry, Cancel or Ignore (r/c/i): ") << d.dump();
    // The fault must go before the key is typed, because typing r runs the failed step again at
    // once.
    clear_host_faults();
    d.type("r");
    ASSERT_FALSE(d.finished());
    EXPECT_EQ(d.read_file("MAIN.bak"), "old\r\n");
    EXPECT_EQ(test::mtime_of(d.dir() / "MAIN.bak").tv_sec, 1100000000);
    EXPECT_EQ(d.text(2, 1, 3), "old");
}

TEST(ProgramStartup, ANameOverSixtyThreeCharactersEndsTheProgramAndTouchesNothing) {
    TestDriver d;
    // 60 letters and the four characters of .TXT make 64, one over the limit.
    const std::string name = std::string(60, 'n') + ".TXT";
    start_program(d, name);
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(d.error_number(), 7206);
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{}));
}

}  // namespace
}  // namespace kalm

/*
 * Checks how a name gets the extension .BAK and how a save keeps the previous contents under that
 * name. A typical test puts files in the driver's directory, saves through
 * write_string_to_file_with_backup, then compares contents and the full list of names, so that a
 * stray temporary file or an unwanted backup shows up as an extra name. Failing saves run inside
 * trap_errors, which hands back the error number, or 0 for success. Their failures are injected,
 * come from a limited disk or arise from the names and permissions used, with AsOrdinaryUser
 * dropping root where real permissions matter.
 */
#include "files/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_test_support.h"
#include "files/whole_file.h"

namespace kalm {
namespace {

using test::names_in;

TEST(ReplaceExtension, ReplacesFromTheFirstDotOfTheLastComponent) {
    struct Case {
        const char* path;
        const char* result;
    };
    // The search for the dot starts after the last slash or backslash, so the dots in "..", "V1.0"
    // and "src.d" are left alone. From there the first dot counts: "MAIN.TAR.OLD" loses ".TAR.OLD"
    // as a whole. Without a dot in the last component the extension is appended.
    const Case cases[] = {
        {"MAIN.C", "MAIN.BAK"},
        {"MAIN", "MAIN.BAK"},
        {"MAIN.", "MAIN.BAK"},
        {"..\\SRC\\MAIN.C", "..\\SRC\\MAIN.BAK"},
        {".\\MAIN.PAS", ".\\MAIN.BAK"},
        {"MAIN.TAR.OLD", "MAIN.BAK"},
        {"C:\\V1.0\\MAIN.C", "C:\\V1.0\\MAIN.BAK"},
        {"C:MAIN.C", "C:MAIN.BAK"},
        {"..\\V1.0\\MAIN", "..\\V1.0\\MAIN.BAK"},
        {"src.d/main.c", "src.d/main.BAK"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        replace_extension(path, ".BAK");
        EXPECT_EQ(path, c.result) << c.path;
    }
}

TEST(SaveWithBackup, TheBackupHoldsThePreviousSave) {
    TestDriver d;
    d.write_file("MAIN.C", "original\r\n");
    // The old date tells a renamed file from one written during the test, which would carry the
    // present time.
    test::set_mtime(d.dir() / "MAIN.C", 1200000000, 5);
    write_string_to_file_with_backup("MAIN.C", "first\n", LineEnds::cr_lf);
    EXPECT_EQ(d.read_file("MAIN.C"), "first\r\n");
    EXPECT_EQ(d.read_file("MAIN.BAK"), "original\r\n");
    // The backup is the old file itself, date and all.
    EXPECT_EQ(test::mtime_of(d.dir() / "MAIN.BAK").tv_sec, 1200000000);
    // The second save has to replace an existing backup: MAIN.BAK moves on from "original" to
    // "first", so one earlier version is kept.
    write_string_to_file_with_backup("MAIN.C", "second\n", LineEnds::cr_lf);
    EXPECT_EQ(d.read_file("MAIN.C"), "second\r\n");
    EXPECT_EQ(d.read_file("MAIN.BAK"), "first\r\n");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"MAIN.C", "MAIN.BAK"}));
}

TEST(SaveWithBackup, ANewFileGetsNoBackup) {
    TestDriver d;
    write_string_to_file_with_backup("NEW.TXT", "new\n", LineEnds::cr_lf);
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"NEW.TXT"}));
    EXPECT_EQ(d.read_file("NEW.TXT"), "new\r\n");
}

TEST(SaveWithBackup, AReadOnlyBackupFailsTheSaveBeforeAnythingChanges) {
    TestDriver d;
    d.write_file("MAIN.C", "current\r\n");
    d.write_file("MAIN.BAK", "older\r\n");
    // Tests run as root, who may delete anything: the refusal is injected.
    inject_host_fault(HostCall::remove, EACCES, -1, "MAIN.BAK");
    // 7005 is 7000 plus the DOS code 5, access denied. The old backup must go before MAIN.C can
    // take its name, so a refusal there has to stop the save while MAIN.C still holds its text.
    EXPECT_EQ(trap_errors(
                  [] { write_string_to_file_with_backup("MAIN.C", "edited\n", LineEnds::cr_lf); }),
              7005);
    EXPECT_EQ(d.read_file("MAIN.C"), "current\r\n");
    EXPECT_EQ(d.read_file("MAIN.BAK"), "older\r\n");
}

// Runs the rest of a test as an ordinary user (root may write anything),
// and is root again at its end.
class AsOrdinaryUser {
  public:
    AsOrdinaryUser() {
        // The group changes first, because a process that has given up user 0 may no longer change
        // its group. The saved ids stay 0, which is what lets the destructor become root again.
        ok_ = ::setresgid(65534, 65534, 0) == 0 && ::setresuid(65534, 65534, 0) == 0;
    }
    ~AsOrdinaryUser() {
        // Root comes back in the opposite order, user before group. Failing here ends the whole
        // run, since later tests would otherwise go on with the wrong permissions.
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0) std::abort();
    }
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

TEST(SaveWithBackup, AReadOnlyBackupIsNotDeletedEvenWhereTheHostWouldAllowIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become an ordinary user";
    TestDriver d;
    d.write_file("MAIN.C", "current\r\n");
    d.write_file("MAIN.BAK", "older\r\n");
    // The directory is anyone's, so the host would let the backup go.
    std::filesystem::permissions(d.dir(), std::filesystem::perms::all);
    ASSERT_EQ(::chmod((d.dir() / "MAIN.C").c_str(), 0666), 0);
    // Unix asks the directory, not the file, whether a name may be deleted. The refusal expected
    // below must therefore come from a look at the backup's own 0444 mode.
    ASSERT_EQ(::chmod((d.dir() / "MAIN.BAK").c_str(), 0444), 0);
    {
        // The inner block ends the user's lifetime before the files are read back, and a failed
        // ASSERT that leaves the test early still runs the destructor.
        AsOrdinaryUser user;
        ASSERT_TRUE(user.ok());
        EXPECT_EQ(trap_errors([] {
                      write_string_to_file_with_backup("MAIN.C", "edited\n", LineEnds::cr_lf);
                  }),
                  7005);
        EXPECT_EQ(trap_errors([] { delete_file("main.bak"); }), 7005);
    }
    EXPECT_EQ(d.read_file("MAIN.C"), "current\r\n");
    EXPECT_EQ(d.read_file("MAIN.BAK"), "older\r\n");
}

// A directory that takes no new names has no room for a temporary file:
// a writable file in it is written in place, as it always was, without a
// backup (the file cannot be renamed there).
TEST(SaveWithBackup, AFileInADirectoryThatTakesNoNewNamesIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become an ordinary user";
    TestDriver d;
    d.write_file("MAIN.C", "current\r\n");
    ASSERT_EQ(::chmod((d.dir() / "MAIN.C").c_str(), 0666), 0);
    // Mode 0555 lets names be found but not created, renamed or removed, while the file's own 0666
    // still allows opening it for writing.
    ASSERT_EQ(::chmod(d.dir().c_str(), 0555), 0);
    {
        AsOrdinaryUser user;
        ASSERT_TRUE(user.ok());
        EXPECT_EQ(trap_errors([] {
                      write_string_to_file_with_backup("MAIN.C", "edited\n", LineEnds::cr_lf);
                  }),
                  0);
    }
    ASSERT_EQ(::chmod(d.dir().c_str(), 0700), 0);
    EXPECT_EQ(d.read_file("MAIN.C"), "edited\r\n");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"MAIN.C"}));
}

// The new text is written whole before the backup rule touches anything:
// a full disk leaves the file and its backup as they were.
TEST(SaveWithBackup, AFullDiskLeavesTheFileAndItsBackupAsTheyWere) {
    TestDriver d;
    d.write_file("MAIN.C", "previous content\r\n");
    d.write_file("MAIN.BAK", "older content\r\n");
    // The new text needs 14 bytes with its CR LF, so a capacity of 4 runs out part way through the
    // write.
    set_disk_capacity(4);
    EXPECT_EQ(trap_errors([] {
                  write_string_to_file_with_backup("MAIN.C", "the new text\n", LineEnds::cr_lf);
              }),
              1112);
    EXPECT_EQ(d.read_file("MAIN.C"), "previous content\r\n");
    EXPECT_EQ(d.read_file("MAIN.BAK"), "older content\r\n");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"MAIN.C", "MAIN.BAK"}));
}

TEST(SaveWithBackup, TheBackupLiesBesideTheFile) {
    TestDriver d;
    d.write_file("SRC/MAIN.C", "old\r\n");
    std::filesystem::create_directory(d.dir() / "work");
    // The current directory differs from the file's directory, so a backup built from the bare
    // name would land in "work", which must stay empty.
    set_current_directory("work");
    write_string_to_file_with_backup("..\\SRC\\MAIN.C", "new\n", LineEnds::cr_lf);
    EXPECT_EQ(d.read_file("SRC/MAIN.BAK"), "old\r\n");
    EXPECT_EQ(d.read_file("SRC/MAIN.C"), "new\r\n");
    EXPECT_EQ(names_in(d.dir() / "work"), (std::set<std::string>{}));
}

TEST(SaveWithBackup, AMissingDirectoryFailsBeforeAnythingIsTouched) {
    TestDriver d;
    EXPECT_EQ(trap_errors(
                  [] { write_string_to_file_with_backup("nodir\\MAIN.C", "x", LineEnds::cr_lf); }),
              7003);
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{}));
}

TEST(SaveWithBackup, ADeviceGetsTheTextAndNoBackup) {
    TestDriver d;
    const auto out = d.dir() / "printer.out";
    ::setenv("KALM_PRINTER", out.c_str(), 1);
    // A file that looks like the device's backup is no business of a save.
    d.write_file("PRN.BAK", "not a backup\r\n");
    // A device is recognised in lower case and with a colon. Taken for a plain file, PRN would
    // have PRN.BAK as its backup, and the save would replace that file.
    write_string_to_file_with_backup("lpt1:", "to print\n", LineEnds::cr_lf);
    write_string_to_file_with_backup("PRN", "more\n", LineEnds::cr_lf);
    ::unsetenv("KALM_PRINTER");
    // The second save adds to the printer's output instead of replacing it, as paper would.
    EXPECT_EQ(d.read_file("printer.out"), "to print\r\nmore\r\n");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"printer.out", "PRN.BAK"}));
    EXPECT_EQ(d.read_file("PRN.BAK"), "not a backup\r\n");
}

TEST(SaveWithBackup, NamesKeepTheirSpellingOnDisk) {
    TestDriver d;
    d.write_file("notes.txt", "as found\n");
    // The start-up copy, named from the name the user typed.
    copy_file("NOTES.TXT", "NOTES.bak");
    write_string_to_file_with_backup("NOTES.TXT", "first save\n", LineEnds::cr_lf);
    write_string_to_file_with_backup("NOTES.TXT", "second save\n", LineEnds::cr_lf);
    // Names match without regard to case. A save that created files under the spelling it was
    // given would leave NOTES.TXT or NOTES.BAK as additional names here.
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"notes.txt", "NOTES.bak"}));
    EXPECT_EQ(d.read_file("notes.txt"), "second save\r\n");
    EXPECT_EQ(d.read_file("NOTES.bak"), "first save\r\n");
}

TEST(SaveWithBackup, TheNewFileKeepsTheOwnerAndPermissionsOfTheOld) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    TestDriver d;
    d.write_file("run.sh", "echo old\n");
    const auto script = d.dir() / "run.sh";
    ASSERT_EQ(::chmod(script.c_str(), 0750), 0);
    ASSERT_EQ(::chown(script.c_str(), 1234, 5678), 0);  // tests run as root
    // The old file becomes the backup and run.sh is a new file, so owner, group and mode have to
    // be carried over to it.
    write_string_to_file_with_backup("RUN.SH", "echo new\n", LineEnds::cr_lf);
    struct stat st {};
    ASSERT_EQ(::stat(script.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    // A file that is new gets the usual permissions.
    write_string_to_file_with_backup("other.sh", "x\n", LineEnds::cr_lf);
    ASSERT_EQ(::stat((d.dir() / "other.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// Here the file and its backup share one name. Clearing away the old backup would delete the very
// file being saved, so the save goes without one.
TEST(SaveWithBackup, AFileNamedLikeItsBackupIsWrittenOver) {
    TestDriver d;
    d.write_file("OLD.BAK", "before\r\n");
    write_string_to_file_with_backup("old.bak", "after\n", LineEnds::cr_lf);
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"OLD.BAK"}));
    EXPECT_EQ(d.read_file("OLD.BAK"), "after\r\n");
}

TEST(SaveWithBackup, ABackupNameOverSixtyThreeCharactersIsRefused) {
    TestDriver d;
    const std::string name = std::string(61, 'm') + ".C";  // 63: its backup would be 65
    d.write_file(name, "keep\r\n");
    EXPECT_EQ(trap_errors([&] { write_string_to_file_with_backup(name, "x", LineEnds::cr_lf); }),
              7206);
    EXPECT_EQ(d.read_file(name), "keep\r\n");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{name}));
}

TEST(SaveWithBackup, AFailedRenameOtherThanAccessDeniedStopsTheSave) {
    TestDriver d;
    d.write_file("MAIN.C", "keep\r\n");
    // 7017 is 7000 plus the DOS code 17, not the same device. A rename failing this way stops the
    // save, unlike the access denied tried further down.
    inject_host_fault(HostCall::rename, EXDEV);
    EXPECT_EQ(trap_errors([] { write_string_to_file_with_backup("MAIN.C", "x", LineEnds::cr_lf); }),
              7017);
    EXPECT_EQ(d.read_file("MAIN.C"), "keep\r\n");
    // Access denied is let go: the text is written without a new backup.
    inject_host_fault(HostCall::rename, EACCES);
    write_string_to_file_with_backup("MAIN.C", "saved\n", LineEnds::cr_lf);
    EXPECT_EQ(d.read_file("MAIN.C"), "saved\r\n");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"MAIN.C"}));
}

}  // namespace
}  // namespace kalm

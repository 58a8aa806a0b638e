/*
 * Runs DOS-style file calls against a real host directory. A test puts files there through its
 * TestDriver, calls the library with DOS names and then often looks at the host side, where
 * spelling and leftovers show. Failures come back through trap_errors as a number, with 0 for
 * success. Where a real disk would not fail on demand, inject_host_fault makes a chosen host call
 * fail, and a disk error handler, if one is set, answers retry, ignore or cancel. The printer
 * tests change the process environment, which their fixture puts back afterwards.
 */
#include "platform/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "files/backup.h"
#include "files/file_test_support.h"
#include "files/whole_file.h"
#include "runtime/messages.h"

namespace kalm {
namespace {

using test::names_in;

// Gives the form the library reports for a host path: /tmp/Ab becomes C:\TMP\AB. Links are
// resolved first, and the path must exist, since realpath returns null otherwise. Only a to z are
// folded.
std::string dos_form_of(const std::filesystem::path& host) {
    char resolved[PATH_MAX];
    std::string s = "C:" + std::string(realpath(host.c_str(), resolved));
    for (char& c : s) {
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

TEST(DosNameMatches, FollowsDosWildcards) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A pattern without a dot matches names without an extension, so * takes README but not
    // MAIN.C, while *.* takes both. The extension starts at the last dot: NOTES.TXT.BAK matches
    // *.BAK, not *.TXT. Whatever follows a * within its part is ignored, so MA*X.C matches MAIN.C.
    // A ? needs a character to stand for.
    const Case cases[] = {
        {"*.*", "MAIN.C", true},
        {"*.*", "README", true},
        {"*", "README", true},
        {"*", "MAIN.C", false},
        {"*.c", "MAIN.C", true},
        {"*.C", "main.c", true},
        {"M?IN.C", "MAIN.C", true},
        {"M?IN.C", "MIN.C", false},
        {"MA*.C", "MAIN.C", true},
        {"MA*X.C", "MAIN.C", true},
        {"*.TXT", "NOTES.TXT.BAK", false},
        {"*.BAK", "NOTES.TXT.BAK", true},
        {"NOTES.TXT.*", "notes.txt.bak", true},
        {"MAIN.", "MAIN", true},
        {"MAIN.", "MAIN.C", false},
        {"MAIN", "MAIN.C", false},
        {"*.*", "..", true},
        {"*", "..", true},
        {"*.C", "..", false},
        {"a-long-name*.text", "A-LONG-NAME-2.TEXT", true},
        {"?.C", "AB.C", false},
        {"MAIN.C?", "MAIN.C", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

TEST(HostFiles, SameNameIgnoresOnlyLetterCase) {
    EXPECT_TRUE(dos_same_name("notes.bak", "NOTES.BAK"));
    EXPECT_TRUE(dos_same_name("", ""));
    EXPECT_FALSE(dos_same_name("NOTES.BAK", "NOTES.BA"));
    EXPECT_FALSE(dos_same_name("NOTES.BAK", "NOTES.BAT"));
    // Only a..z fold: bytes above 127 compare as they are.
    EXPECT_FALSE(dos_same_name("\x84.C", "\x8E.C"));
}

TEST(HostFiles, CurrentDirectoryIsProgramStateInUpperCase) {
    TestDriver d;
    std::filesystem::create_directories(d.dir() / "Sub" / "deeper");
    const auto host_before = std::filesystem::current_path();
    EXPECT_EQ(dos_current_directory(), dos_form_of(d.dir()));
    dos_change_directory("sub/DEEPER");
    EXPECT_EQ(dos_current_directory(), dos_form_of(d.dir()) + "\\SUB\\DEEPER");
    dos_change_directory("..");
    EXPECT_EQ(dos_current_directory(), dos_form_of(d.dir()) + "\\SUB");
    dos_change_directory("\\");
    EXPECT_EQ(dos_current_directory(), "C:\\");
    // A failed change reports 7003 and leaves the current directory as it was, here still the root
    // from the step before.
    EXPECT_EQ(trap_errors([] { dos_change_directory("C:\\no-such-dir"); }), 7003);
    EXPECT_EQ(dos_current_directory(), "C:\\");
    // The host's own current directory never moves.
    EXPECT_EQ(std::filesystem::current_path(), host_before);
}

TEST(HostFiles, OnlyDriveCExists) {
    TestDriver d;
    d.write_file("x.txt", "x");
    // Drives count from 1 here: 1 is A, 3 is C, 4 is D. DiskErrorInfo counts from 0 instead, so
    // there C is 2. Selecting a missing drive gives 1108, but a file name on one gives 7003.
    EXPECT_EQ(dos_current_drive(), 3);
    EXPECT_EQ(trap_errors([] { dos_set_current_drive(1); }), 1108);
    EXPECT_EQ(trap_errors([] { dos_set_current_drive(4); }), 1108);
    EXPECT_EQ(trap_errors([] { dos_set_current_drive(3); }), 0);
    EXPECT_EQ(trap_errors([] { read_file_to_string("A:\\x.txt"); }), 7003);
    EXPECT_EQ(trap_errors([] { read_file_to_string("d:x.txt"); }), 7003);
    EXPECT_EQ(read_file_to_string("c:x.txt"), "x");
    EXPECT_EQ(read_file_to_string(dos_form_of(d.dir()) + "\\X.TXT"), "x");
}

TEST(HostFiles, NamesResolveWithoutRegardToCase) {
    TestDriver d;
    d.write_file("a/b/c.txt", "abc");
    EXPECT_EQ(read_file_to_string("a/b/c.txt"), "abc");
    EXPECT_EQ(read_file_to_string("a\\b\\c.txt"), "abc");
    EXPECT_EQ(read_file_to_string("A\\B\\C.TXT"), "abc");
    // The name resolves to the existing file, so its contents are replaced and the host spelling
    // c.txt stays; no second file in another case may appear.
    write_string_to_file("A/b\\C.Txt", "new", LineEnds::cr_lf);
    EXPECT_EQ(d.read_file("a/b/c.txt"), "new");
    EXPECT_EQ(names_in(d.dir() / "a" / "b"), (std::set<std::string>{"c.txt"}));
    // A trailing dot names no extension, as on DOS.
    write_string_to_file("MAIN.", "m", LineEnds::cr_lf);
    EXPECT_EQ(read_file_to_string("main"), "m");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"a", "MAIN"}));
}

TEST(HostFiles, ExactSpellingWinsThenTheFirstInSortedOrder) {
    TestDriver d;
    d.write_file("readme", "lower");
    d.write_file("Readme", "mixed");
    d.write_file("README", "upper");
    // All three files have the same DOS name. A spelling that exists on the host is taken as it
    // is; ReadMe does not, and capitals sort before small letters.
    EXPECT_EQ(read_file_to_string("readme"), "lower");
    EXPECT_EQ(read_file_to_string("Readme"), "mixed");
    EXPECT_EQ(read_file_to_string("ReadMe"), "upper");  // "README" sorts first
}

TEST(HostFiles, ANewFileIsCreatedAsSpelledUnlessItsNameWasVacated) {
    TestDriver d;
    d.write_file("notes.txt", "1");
    d.write_file("old.txt", "2");
    create_empty_file("New.Txt");
    // Deleting a file or renaming it away leaves its host spelling remembered. Creating NOTES.TXT
    // therefore brings back notes.txt, and OLD.TXT brings back old.txt, whereas New.Txt had no
    // predecessor and keeps the spelling given.
    delete_file("NOTES.TXT");
    create_empty_file("NOTES.TXT");
    rename_file("OLD.TXT", "moved.txt");
    create_empty_file("OLD.TXT");
    EXPECT_EQ(names_in(d.dir()),
              (std::set<std::string>{"New.Txt", "notes.txt", "moved.txt", "old.txt"}));
}

TEST(HostFiles, ListingsAreUpperCaseAndShowOnlyFilesAndDirectories) {
    TestDriver d;
    d.write_file("b.txt", "bb");
    d.write_file("ABC.TXT", "a");
    d.write_file(".hidden", "h");
    std::filesystem::create_directory(d.dir() / "sub");
    ASSERT_EQ(::mkfifo((d.dir() / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(d.dir() / "b.txt", d.dir() / "link.txt");
    std::filesystem::create_symlink(d.dir() / "gone", d.dir() / "dangling");

    // The attributes widen a search rather than filter it: plain files are listed even with 0, and
    // directories or hidden names join them when their bit is given.
    const auto list = [](std::string_view pattern, std::uint8_t attributes) {
        std::vector<std::string> names;
        DosDirectorySearch search;
        DosFindEntry e;
        for (bool more = search.find_first(pattern, attributes, e); more;
             more = search.find_next(e))
            names.push_back(e.name);
        return names;
    };
    EXPECT_EQ(list("*.*", 0), (std::vector<std::string>{"ABC.TXT", "B.TXT", "LINK.TXT"}));
    // The FIFO and the dangling link are left out whatever the attributes, while a link to a file
    // counts as a file. The dot name stays out too, because a wildcard does not reach it.
    EXPECT_EQ(list("*.*", kAttrDirectory | kAttrHidden | kAttrSystem),
              (std::vector<std::string>{".", "..", "ABC.TXT", "B.TXT", "LINK.TXT", "SUB"}));
    EXPECT_EQ(list("*.txt", kAttrDirectory),
              (std::vector<std::string>{"ABC.TXT", "B.TXT", "LINK.TXT"}));
    // A dot name is hidden, but found when named exactly.
    EXPECT_EQ(list(".hidden", kAttrHidden), (std::vector<std::string>{".HIDDEN"}));
    EXPECT_EQ(list(".hidden", 0), (std::vector<std::string>{}));
    EXPECT_EQ(list("pipe", kAttrHidden | kAttrSystem), (std::vector<std::string>{}));
    EXPECT_EQ(list("sub\\*.*", kAttrDirectory), (std::vector<std::string>{".", ".."}));
    // A missing directory is an error, unlike a pattern that matches nothing, which gives an empty
    // list.
    EXPECT_EQ(trap_errors([&] { list("nodir\\*.*", 0); }), 7003);

    DosDirectorySearch search;
    DosFindEntry e;
    ASSERT_TRUE(search.find_first("B.TXT", 0, e));
    EXPECT_EQ(e.size, 2u);
    EXPECT_EQ(e.attributes & (kAttrDirectory | kAttrHidden), 0);
    ASSERT_TRUE(search.find_first("SUB", kAttrDirectory, e));
    EXPECT_EQ(e.attributes & kAttrDirectory, kAttrDirectory);
    ASSERT_TRUE(search.find_first(".HIDDEN", kAttrHidden, e));
    EXPECT_EQ(e.attributes & kAttrHidden, kAttrHidden);
    // The root has no . and .. entries.
    ASSERT_TRUE(search.find_first("C:\\*.*", kAttrDirectory, e));
    EXPECT_NE(e.name, ".");
}

// Read-only is what the system would answer when asked whether this
// process may write the file, whoever runs the tests.
TEST(HostFiles, AListingMarksWhatThisProcessMayNotWrite) {
    TestDriver d;
    for (const char* n : {"mine", "locked", "others"}) d.write_file(n, "x");
    ASSERT_EQ(::chmod((d.dir() / "locked").c_str(), 0444), 0);
    // With 0464 the group may write but the owner may not. For the owner the system looks at the
    // owner bits alone, so the file is read-only to an ordinary user although a write bit is set;
    // root may write it anyway.
    ASSERT_EQ(::chmod((d.dir() / "others").c_str(), 0464), 0);
    DosDirectorySearch search;
    DosFindEntry e;
    for (bool more = search.find_first("*.*", 0, e); more; more = search.find_next(e)) {
        // Listings are in upper case but the host files are in lower case, so the name is folded
        // back before the host is asked.
        std::string lower = e.name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool writable = ::access((d.dir() / lower).c_str(), W_OK) == 0;
        EXPECT_EQ((e.attributes & kAttrReadOnly) != 0, !writable) << e.name;
    }
}

TEST(HostFiles, AFifoOrDeviceIsRefusedAndNeverOpened) {
    TestDriver d;
    const auto fifo = d.dir() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Any open of the FIFO, even one that would not block, shows here.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch must stand before the first call under test. Being non-blocking, it makes the read
    // at the end return -1 when no open was recorded, where it would otherwise wait.
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);
    EXPECT_EQ(trap_errors([] { write_string_to_file("PIPE", "text\n", LineEnds::cr_lf); }), 7005);
    EXPECT_EQ(trap_errors([] { read_file_to_string("pipe"); }), 7005);
    EXPECT_EQ(trap_errors([] { copy_file("pipe", "copy.txt"); }), 7005);
    // The refused copy above left no copy.txt, so the missing source is reported with 7002. Once
    // source.txt exists, the same kind of copy gets as far as the target and is refused with 7005.
    EXPECT_EQ(trap_errors([] { copy_file("copy.txt", "pipe"); }), 7002);
    d.write_file("source.txt", "s");
    EXPECT_EQ(trap_errors([] { copy_file("source.txt", "PIPE"); }), 7005);
    EXPECT_EQ(trap_errors([] { write_string_to_file_with_backup("pipe", "x", LineEnds::cr_lf); }),
              7005);
    EXPECT_EQ(trap_errors([] { create_empty_file("Pipe"); }), 7005);
    EXPECT_EQ(trap_errors([] { rename_file("pipe", "moved"); }), 7005);
    EXPECT_EQ(trap_errors([] { delete_file("pipe"); }), 7005);
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"pipe", "source.txt"}));
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the FIFO was opened";
    ::close(watch);
    EXPECT_EQ(trap_errors([] { read_file_to_string("C:\\dev\\null"); }), 7005);
    EXPECT_EQ(trap_errors([] { write_string_to_file("C:\\DEV\\NULL", "x", LineEnds::cr_lf); }),
              7005);
    // A directory is no file either.
    std::filesystem::create_directory(d.dir() / "sub");
    EXPECT_EQ(trap_errors([] { read_file_to_string("SUB"); }), 7005);
    EXPECT_EQ(trap_errors([] { write_string_to_file("sub", "x", LineEnds::cr_lf); }), 7005);
    EXPECT_EQ(trap_errors([] { delete_file("sub"); }), 7005);
}

TEST(HostFiles, ANameOverSixtyThreeCharactersIsRefusedAndNothingIsTouched) {
    TestDriver d;
    d.write_file("keep.txt", "k");
    // With the four characters of .TXT these make 63, the longest name allowed, and 64, the first
    // one refused.
    const std::string longest(59, 'n');
    const std::string too_long(60, 'n');
    write_string_to_file(longest + ".TXT", "fits", LineEnds::cr_lf);
    const auto before = names_in(d.dir());
    const std::string name = too_long + ".TXT";
    ASSERT_EQ(name.size(), 64u);
    EXPECT_EQ(trap_errors([&] { write_string_to_file(name, "x", LineEnds::cr_lf); }), 7206);
    EXPECT_EQ(trap_errors([&] { create_empty_file(name); }), 7206);
    EXPECT_EQ(trap_errors([&] { read_file_to_string(name); }), 7206);
    EXPECT_EQ(trap_errors([&] { delete_file(name); }), 7206);
    EXPECT_EQ(trap_errors([&] { rename_file("keep.txt", name); }), 7206);
    EXPECT_EQ(trap_errors([&] { copy_file("keep.txt", name); }), 7206);
    // Even a mere question about a name that is too long raises the error instead of answering
    // false.
    EXPECT_EQ(trap_errors([&] { file_exists(name); }), 7206);
    EXPECT_EQ(names_in(d.dir()), before);
    EXPECT_EQ(d.read_file("keep.txt"), "k");
    EXPECT_EQ(error_message_text(7206), "File name too long");
}

TEST(HostFiles, RenameNeverReplacesAnExistingFile) {
    TestDriver d;
    d.write_file("a.txt", "a");
    d.write_file("b.txt", "b");
    EXPECT_EQ(trap_errors([] { rename_file("a.txt", "B.TXT"); }), 7005);
    EXPECT_EQ(d.read_file("a.txt"), "a");
    EXPECT_EQ(d.read_file("b.txt"), "b");
    EXPECT_EQ(trap_errors([] { rename_file("missing.txt", "c.txt"); }), 7002);
    EXPECT_EQ(trap_errors([] { rename_file("a.txt", "nodir\\c.txt"); }), 7003);
    std::filesystem::create_directory(d.dir() / "sub");
    // The old name and the directory are found without regard to case, but the new file keeps the
    // spelling given: MOVED.TXT inside sub.
    rename_file("A.TXT", "SUB\\MOVED.TXT");
    EXPECT_EQ(d.read_file("sub/MOVED.TXT"), "a");
}

TEST(HostFiles, HostErrorsBecomeDosErrorCodes) {
    struct Case {
        HostCall call;
        int error;
        int expected;
    };
    // No handler is set in this test, so a host error turns straight into its code. Hardware
    // failures give 7000 + 19 + the critical code: EROFS is critical code 0 and gives 7019, ENXIO
    // is 2 and gives 7021, EIO is 4 and gives 7023. EMFILE and EACCES become the plain DOS errors
    // 4 and 5.
    const Case cases[] = {
        {HostCall::open, EMFILE, 7004},    {HostCall::open, EACCES, 7005},
        {HostCall::rename, EXDEV, 7017},   {HostCall::open, EROFS, 7019},
        {HostCall::open, ENOMEDIUM, 7021}, {HostCall::open, ENXIO, 7021},
        {HostCall::open, EIO, 7023},       {HostCall::write, EROFS, 7019},
        {HostCall::remove, EPERM, 7005},
    };
    for (const Case& c : cases) {
        TestDriver d;
        d.write_file("a.txt", "a");
        inject_host_fault(c.call, c.error);
        // The operation is picked so that it reaches the host call that was set to fail.
        const int got = trap_errors([&] {
            if (c.call == HostCall::rename)
                rename_file("a.txt", "b.txt");
            else if (c.call == HostCall::remove)
                delete_file("a.txt");
            else
                write_string_to_file("a.txt", "new", LineEnds::cr_lf);
        });
        EXPECT_EQ(got, c.expected) << "errno " << c.error;
    }
}

TEST(HostFiles, TheDiskErrorHandlerDecidesOnHardwareFailures) {
    TestDriver d;
    d.write_file("a.txt", "old\r\n");
    std::vector<DiskErrorInfo> asked;
    std::vector<DiskErrorAnswer> answers;
    // Answers are used up from the front, one per question, so a step must supply as many as it
    // expects questions; front on an empty vector is undefined.
    set_disk_error_handler([&](const DiskErrorInfo& info) {
        asked.push_back(info);
        const DiskErrorAnswer a = answers.front();
        answers.erase(answers.begin());
        return a;
    });
    // Retry repeats the call; it then succeeds.
    inject_host_fault(HostCall::write, EROFS, 2);
    // The third argument of the fault is how many calls fail. Two writes fail, two retries answer
    // them, and the third write goes through, so the handler is asked twice.
    answers = {DiskErrorAnswer::retry, DiskErrorAnswer::retry};
    write_string_to_file("a.txt", "new\n", LineEnds::cr_lf);
    EXPECT_EQ(d.read_file("a.txt"), "new\r\n");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, DiskErrorKind::disk_write);
    EXPECT_EQ(asked[0].drive, 2);
    EXPECT_EQ(asked[0].code, 0);
    // Ignore lets a failed read count as the end of the file.
    asked.clear();
    inject_host_fault(HostCall::read, EIO);
    answers = {DiskErrorAnswer::ignore};
    // The ignored read ends the file before any byte has arrived, so the result is empty and no
    // error is raised.
    EXPECT_EQ(read_file_to_string("a.txt"), "");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, DiskErrorKind::disk_read);
    EXPECT_EQ(asked[0].code, 4);
    // Cancel fails the call with 19 + the critical code.
    inject_host_fault(HostCall::remove, ENODEV);
    answers = {DiskErrorAnswer::cancel};
    // ENODEV is critical code 2, so the result is 7000 + 19 + 2. The file must still be there, as
    // the remove was not carried out.
    EXPECT_EQ(trap_errors([] { delete_file("a.txt"); }), 7021);
    EXPECT_TRUE(std::filesystem::exists(d.dir() / "a.txt"));
}

TEST(HostFiles, AFaultCanBeAimedAtOneFile) {
    TestDriver d;
    d.write_file("a.txt", "a");
    d.write_file("b.txt", "b");
    // A count of -1 keeps the fault in force until it is cleared, which is why b.txt fails twice
    // in a row. Opens of other names go through.
    inject_host_fault(HostCall::open, EACCES, -1, "b.txt");
    EXPECT_EQ(read_file_to_string("a.txt"), "a");
    EXPECT_EQ(trap_errors([] { read_file_to_string("b.txt"); }), 7005);
    EXPECT_EQ(trap_errors([] { read_file_to_string("b.txt"); }), 7005);
    clear_host_faults();
    EXPECT_EQ(read_file_to_string("b.txt"), "b");
}

// The printer is the file KALM_PRINTER names, else lpr, else not ready.
class Printer : public ::testing::Test {
  protected:
    // Leaves PATH with nothing but an empty directory, so an lpr installed on the host cannot be
    // found and no test prints on real paper. The old values are kept for TearDown.
    void SetUp() override {
        const char* path = std::getenv("PATH");
        saved_path_ = path ? path : "";
        const char* printer = std::getenv("KALM_PRINTER");
        had_printer_ = printer != nullptr;
        if (printer) saved_printer_ = printer;
        ::unsetenv("KALM_PRINTER");
        bin_ = d_.dir() / "bin";
        std::filesystem::create_directory(bin_);
        ::setenv("PATH", bin_.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", saved_path_.c_str(), 1);
        // An unset variable must become unset again, not empty, so whether it existed is
        // remembered apart from its value.
        if (had_printer_)
            ::setenv("KALM_PRINTER", saved_printer_.c_str(), 1);
        else
            ::unsetenv("KALM_PRINTER");
    }
    void install_lpr(const std::string& body) {
        const auto lpr = bin_ / "lpr";
        // The script sets its own PATH because the one it inherits holds only the test's bin
        // directory, where cat and rm are not found. The temporary stream closes at the end of the
        // statement, so the script is complete on disk before it can run.
        std::ofstream(lpr) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << body << "\n";
        std::filesystem::permissions(lpr, std::filesystem::perms::owner_all);
    }

    TestDriver d_;
    std::filesystem::path bin_;
    std::string saved_path_;
    std::string saved_printer_;
    bool had_printer_ = false;
};

TEST_F(Printer, PrintedTextIsAppendedToTheKalmPrinterFile) {
    const auto out = d_.dir() / "printer.out";
    ::setenv("KALM_PRINTER", out.c_str(), 1);
    write_string_to_file("lpt1:", "A\nB", LineEnds::cr_lf);
    // The printer gets CR LF whatever the text's own line ends.
    write_string_to_file("prn", "C\n", LineEnds::lf);
    // The second write continues right after the B: nothing is put between two writes, and the
    // first text, which had no final line end, does not gain one.
    EXPECT_EQ(d_.read_file("printer.out"), "A\r\nBC\r\n");
    // Device names must not turn into files of that name in the current directory.
    EXPECT_EQ(names_in(d_.dir()), (std::set<std::string>{"bin", "printer.out"}));
}

TEST_F(Printer, WithoutAPrinterFileTheTextGoesToLpr) {
    const auto out = d_.dir() / "spooled";
    install_lpr("cat > '" + out.string() + "'");
    write_string_to_file("PRN", "one\ntwo\n", LineEnds::cr_lf);
    EXPECT_EQ(d_.read_file("spooled"), "one\r\ntwo\r\n");
}

TEST_F(Printer, AFailingLprIsAWriteFaultThatCanBeRetried) {
    const auto out = d_.dir() / "spooled";
    const auto flag = d_.dir() / "fail-once";
    std::ofstream(flag) << "";
    // The flag file makes the first run fail before it reads any text: it removes the flag and
    // exits with 1. The second run finds no flag and stores the page, so the page must be sent
    // whole again on a retry.
    install_lpr("if [ -e '" + flag.string() + "' ]; then rm '" + flag.string() +
                "'; exit 1; fi; cat > '" + out.string() + "'");
    std::vector<DiskErrorInfo> asked;
    set_disk_error_handler([&](const DiskErrorInfo& info) {
        asked.push_back(info);
        // Two retries at most, then cancel, so a spooler that keeps failing ends the test instead
        // of looping.
        return asked.size() < 3 ? DiskErrorAnswer::retry : DiskErrorAnswer::cancel;
    });
    write_string_to_file("LPT2", "page\n", LineEnds::cr_lf);
    EXPECT_EQ(d_.read_file("spooled"), "page\r\n");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, DiskErrorKind::device);
    EXPECT_EQ(asked[0].device, "LPT2");
    EXPECT_EQ(asked[0].code, 10);
}

TEST_F(Printer, WithNeitherThePrinterIsNotReady) {
    std::vector<DiskErrorInfo> asked;
    set_disk_error_handler([&](const DiskErrorInfo& info) {
        asked.push_back(info);
        return DiskErrorAnswer::cancel;
    });
    // Not ready is critical code 2, and cancel turns it into 7000 + 19 + 2.
    EXPECT_EQ(trap_errors([] { write_string_to_file("PRN", "x", LineEnds::cr_lf); }), 7021);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, DiskErrorKind::device);
    EXPECT_EQ(asked[0].device, "PRN");
    EXPECT_EQ(asked[0].code, 2);
    EXPECT_EQ(names_in(d_.dir()), (std::set<std::string>{"bin"}));
}

TEST_F(Printer, APrinterOutOfPaperAsksAndAnIgnoredFailureCountsAsDone) {
    const auto out = d_.dir() / "printer.out";
    ::setenv("KALM_PRINTER", out.c_str(), 1);
    std::vector<DiskErrorInfo> asked;
    set_disk_error_handler([&](const DiskErrorInfo& info) {
        asked.push_back(info);
        return DiskErrorAnswer::ignore;
    });
    inject_host_fault(HostCall::write, ENOSPC);
    // Called without trap_errors because ignore must let the write return as if it had worked,
    // although the text is lost and the file stays empty.
    write_string_to_file("PRN", "lost\n", LineEnds::cr_lf);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].code, 9);
    EXPECT_EQ(d_.read_file("printer.out"), "");
}

TEST(HostFiles, SerialPortsAreTheHostsTtyS) {
    TestDriver d;
    // DOS counts serial ports from 1 and the host from 0, so COM9 is ttyS8. Where that device
    // exists the open could succeed and the test would prove nothing.
    if (std::filesystem::exists("/dev/ttyS8")) GTEST_SKIP() << "a ninth serial port exists here";
    std::vector<DiskErrorInfo> asked;
    set_disk_error_handler([&](const DiskErrorInfo& info) {
        asked.push_back(info);
        return DiskErrorAnswer::cancel;
    });
    EXPECT_EQ(trap_errors([] { write_string_to_file("com9:", "x", LineEnds::cr_lf); }), 7021);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, DiskErrorKind::device);
    EXPECT_EQ(asked[0].device, "COM9");
    EXPECT_EQ(asked[0].code, 2);
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{}));
}

}  // namespace
}  // namespace kalm

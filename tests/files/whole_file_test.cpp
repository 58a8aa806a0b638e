/*
 * Runs the functions that read, write, copy and manage whole files against real files in the
 * directory of a TestDriver. Text loses its CRs on the way in and gets the chosen line ends on the
 * way out, while a copy keeps the bytes as they are. Most tests walk a table of cases, with a new
 * TestDriver for each case so that no file is carried over. Errors are compared as numbers through
 * trap_errors, where 0 stands for no error. Memory, disk space and host failures are set through
 * shared limits and injected faults, so the order of those calls within a test matters.
 */
#include "files/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files/file_test_support.h"
#include "runtime/heap.h"

namespace kalm {
namespace {

using test::names_in;

// A CR is dropped wherever it stands, not just before an LF: "lone\rCR" becomes "loneCR". The text
// ends before the first Ctrl-Z or NUL, so "AB\r\nCD\r\n", Ctrl-Z, "X" gives "AB\nCD\n".
TEST(ReadFileToString, RemovesCarriageReturnsAndCutsAtCtrlZAndNul) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Strings that hold a NUL are given their length, because std::string would otherwise stop at
    // the NUL and the case would lose its point.
    const Case cases[] = {
        {std::string("AB\r\nCD\r\n\x1AX", 10), "AB\nCD\n"},
        {"lone\rCR\nlone LF\n", "loneCR\nlone LF\n"},
        {std::string("before\0after", 12), "before"},
        {std::string("\x1A\0", 2), ""},
        {"\r\r\r\rtext", "text"},
        {"", ""},
    };
    for (const Case& c : cases) {
        TestDriver d;
        d.write_file("t.txt", c.bytes);
        EXPECT_EQ(read_file_to_string("t.txt"), c.text);
    }
}

// The first LF decides the line ends: cr_lf if the byte just before it is a CR, otherwise lf,
// whatever follows later. A file without any LF counts as lf.
TEST(ReadFileToString, TellsTheFirstLineEndAndWhatWasCut) {
    struct Case {
        std::string bytes;
        LineEnds line_ends;
        std::size_t not_loaded;
    };
    // A Ctrl-Z that ends the text is not counted itself, but a NUL is. "text\n", Ctrl-Z, " tail\n"
    // leaves 6 bytes unloaded, those after the mark; "te", NUL, "xt\n" leaves 4, the NUL included.
    // A run of Ctrl-Z at the end counts as 0.
    const Case cases[] = {
        {"a\r\nb\n", LineEnds::cr_lf, 0},
        {"a\nb\r\n", LineEnds::lf, 0},
        {"\r\r\n", LineEnds::cr_lf, 0},
        {"a\rb\n", LineEnds::lf, 0},  // the CR before the line end is not its own
        {"no line end", LineEnds::lf, 0},
        {"", LineEnds::lf, 0},
        {std::string(5000, 'a') + "\r\n", LineEnds::cr_lf, 0},
        {std::string("text\r\n\x1A", 7), LineEnds::cr_lf, 0},     // the end mark
        {std::string("text\n\x1A\x1A\x1A", 8), LineEnds::lf, 0},  // and its padding
        {std::string("text\n\x1A tail\n", 12), LineEnds::lf, 6},
        {std::string("text\n\x1A tail\r\n", 13), LineEnds::lf, 7},  // counted on disk
        {std::string("te\0xt\n", 6), LineEnds::lf, 4},
        {std::string("\0", 1), LineEnds::lf, 1},
    };
    for (const Case& c : cases) {
        TestDriver d;
        d.write_file("t.txt", c.bytes);
        FileForm form;
        read_file_to_string("t.txt", form);
        EXPECT_EQ(form.line_ends, c.line_ends) << c.bytes;
        EXPECT_EQ(form.bytes_not_loaded, c.not_loaded) << c.bytes;
        // The function that tells just the line ends has to agree with the full read for the same
        // file.
        EXPECT_EQ(line_ends_of_file("t.txt"), c.line_ends) << c.bytes;
    }
}

TEST(LineEndsOfFile, ANewFileIsLfAndDevicesAreCrLf) {
    TestDriver d;
    // A CR at the end of one read and its LF at the start of the next.
    d.write_file("long.txt", std::string(4095, 'a') + "\r\n");
    // The CR is byte 4096 of the file and the LF byte 4097, so a check that looks at one read of
    // 4096 bytes by itself would miss the pair.
    EXPECT_EQ(line_ends_of_file("long.txt"), LineEnds::cr_lf);
    // A missing file or directory gives lf here and raises no error, whereas read_file_to_string
    // raises 7002 or 7003 for the same names.
    EXPECT_EQ(line_ends_of_file("missing.txt"), LineEnds::lf);
    EXPECT_EQ(line_ends_of_file("nodir\\missing.txt"), LineEnds::lf);
    EXPECT_EQ(line_ends_of_file("PRN"), LineEnds::cr_lf);
    EXPECT_EQ(line_ends_of_file("com1:"), LineEnds::cr_lf);
}

// The longest text that loads is 65519 bytes; one more raises 1110. What counts is the size after
// the CRs are gone: with_crs holds 32759 times "a\r\n" and a "z", 98278 bytes on disk but 65519 in
// memory. Three more CRs change nothing, one more letter is too much.
TEST(ReadFileToString, TheTextMustStayBelowTheBuffer) {
    struct Case {
        std::string bytes;
        int error;
    };
    std::string early_ctrl_z(70 * 1024, 'x');
    // The text would be 99 characters long, yet the case expects 1110: the size is judged before
    // the cut at Ctrl-Z, so an early end mark does not make a large file loadable.
    early_ctrl_z[99] = '\x1A';
    std::string with_crs;
    for (int i = 0; i < 65519 / 2; ++i) with_crs += "a\r\n";  // 65518 bytes without CRs
    with_crs += "z";
    const Case cases[] = {
        {std::string(65519, 'a'), 0}, {std::string(65520, 'a'), 1110},
        {early_ctrl_z, 1110},         {with_crs, 0},
        {with_crs + "\r\r\r", 0},     {with_crs + "y", 1110},
    };
    for (const Case& c : cases) {
        TestDriver d;
        d.write_file("big.txt", c.bytes);
        std::string text;
        EXPECT_EQ(trap_errors([&] { text = read_file_to_string("big.txt"); }), c.error)
            << c.bytes.size();
        if (c.error == 0) {
            EXPECT_EQ(text.size(), 65519u);
        }
        // Checked after the failing cases as well, so a buffer that is not given back when 1110 is
        // raised shows up here.
        EXPECT_EQ(free_memory(), kMaxFreeMemory);
    }
}

TEST(ReadFileToString, MemoryRunningOutIsErrorOneThousandAndOne) {
    TestDriver d;
    d.write_file("t.txt", std::string(3000, 'a'));
    set_heap_budget(3000);
    EXPECT_EQ(trap_errors([] { read_file_to_string("t.txt"); }), 1001);
    // The reader needs one byte more than the text: 3000 characters fail with a budget of 3000 and
    // load with 3001.
    set_heap_budget(3001);
    EXPECT_EQ(read_file_to_string("t.txt").size(), 3000u);
    // The budget is the cap plus a little: the cap limits, so 1110.
    d.write_file("t.txt", std::string(65520, 'a'));
    set_heap_budget(65520 + 1025);
    EXPECT_EQ(trap_errors([] { read_file_to_string("t.txt"); }), 1110);
    // One byte less than before and the other error wins: memory now runs out before the size
    // limit is reached.
    set_heap_budget(65520 + 1024);
    EXPECT_EQ(trap_errors([] { read_file_to_string("t.txt"); }), 1001);
}

TEST(ReadFileToString, MissingFilesAndDirectories) {
    TestDriver d;
    // A missing file is 7002 and a missing directory on the way to it 7003. A name with a wildcard
    // is reported like a missing file.
    EXPECT_EQ(trap_errors([] { read_file_to_string("missing.txt"); }), 7002);
    EXPECT_EQ(trap_errors([] { read_file_to_string("nodir\\missing.txt"); }), 7003);
    EXPECT_EQ(trap_errors([] { read_file_to_string("*.txt"); }), 7002);
}

// An LF becomes CR LF and a CR inside the text, the soft break, becomes one blank. The text ends
// at the first NUL, so "cut", NUL, "here" writes just "cut".
TEST(WriteStringToFile, WritesCrLfAndSoftBreaksAsBlanks) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"AB\nCD", "AB\r\nCD"},
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"soft\rbreak\n", "soft break\r\n"},
        {std::string("cut\0here", 8), "cut"},
        {"\n\n", "\r\n\r\n"},
        {"", ""},
        {"\xB3\xDB\x1A", "\xB3\xDB\x1A"},  // every other byte unchanged, no Ctrl-Z added
    };
    for (const Case& c : cases) {
        TestDriver d;
        // The old content is longer than each new text, so a file that was overwritten but not
        // shortened would show its old tail.
        d.write_file("out.txt", "old content that is longer");
        write_string_to_file("out.txt", c.text, LineEnds::cr_lf);
        EXPECT_EQ(d.read_file("out.txt"), c.bytes);
    }
}

// The LF form changes the line ends alone: a soft break is still written as a blank and a NUL
// still ends the text, here together with the LF behind it.
TEST(WriteStringToFile, LfLineEndsStayLf) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"AB\nCD", "AB\nCD"},
        {"soft\rbreak\n", "soft break\n"},
        {std::string("cut\0here\n", 9), "cut"},
        {"", ""},
    };
    for (const Case& c : cases) {
        TestDriver d;
        // The file being replaced has CR LF line ends, which shows that the argument decides the
        // form and not the old content.
        d.write_file("out.txt", "old\r\ncontent\r\n");
        write_string_to_file("out.txt", c.text, LineEnds::lf);
        EXPECT_EQ(d.read_file("out.txt"), c.bytes);
    }
}

TEST(WriteStringToFile, LargeTextsKeepEveryLineEndWhole) {
    TestDriver d;
    std::string text;
    // An LF stands at every seventh place, 4286 in all, so the 30000 characters grow to 34286
    // bytes on disk. A line end lost or doubled where one write stops and the next begins would
    // break the comparison.
    for (int i = 0; i < 30000; ++i) text += i % 7 == 0 ? "\n" : "x";
    std::string expected;
    for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    write_string_to_file("big.txt", text, LineEnds::cr_lf);
    EXPECT_EQ(d.read_file("big.txt"), expected);
    // The round trip is exact because the text holds no CR, NUL or Ctrl-Z, which reading or
    // writing would change.
    EXPECT_EQ(read_file_to_string("big.txt"), text);
}

// A write that does not fit leaves the file as it was: the text goes to a
// temporary file first, which a failure removes.
TEST(WriteStringToFile, AFullDiskRaisesDiskFullAndLeavesTheFileAsItWas) {
    TestDriver d;
    d.write_file("old.txt", "old\n");
    // The text has 17 characters, 18 bytes with CR LF, so neither form fits into 10.
    set_disk_capacity(10);
    EXPECT_EQ(
        trap_errors([] { write_string_to_file("out.txt", "0123456789abcdef\n", LineEnds::cr_lf); }),
        1112);
    EXPECT_EQ(
        trap_errors([] { write_string_to_file("old.txt", "0123456789abcdef\n", LineEnds::lf); }),
        1112);
    // A host disk that fills up mid-write does the same.
    set_disk_capacity(std::nullopt);
    inject_host_fault(HostCall::write, ENOSPC);
    EXPECT_EQ(trap_errors([] { write_string_to_file("old.txt", "abc", LineEnds::lf); }), 1112);
    // And so does one that finds it full only when the data reach the disk.
    inject_host_fault(HostCall::sync, ENOSPC);
    EXPECT_EQ(trap_errors([] { write_string_to_file("old.txt", "abc", LineEnds::lf); }), 1112);
    EXPECT_EQ(d.read_file("old.txt"), "old\n");
    // None of the four failed writes may leave out.txt or a temporary file behind.
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"old.txt"}));
}

TEST(CopyFile, CopiesBytesAndKeepsDateAndTime) {
    struct Case {
        std::string bytes;
    };
    std::string big(200000, 'q');
    // The CR and the Ctrl-Z would be dropped or end the text in a text read; a copy has to carry
    // them and all that follows.
    big[100] = '\r';
    big[150000] = '\x1A';
    const Case cases[] = {{""}, {"a\r\nb\x1A tail"}, {big}};
    for (const Case& c : cases) {
        TestDriver d;
        d.write_file("src.txt", c.bytes);
        d.write_file("dst.txt", "something older and longer");
        test::set_mtime(d.dir() / "src.txt", 1000000000, 123456789);
        copy_file("SRC.TXT", "dst.txt");
        EXPECT_EQ(d.read_file("dst.txt"), c.bytes);
        const timespec t = test::mtime_of(d.dir() / "dst.txt");
        EXPECT_EQ(t.tv_sec, 1000000000);
        // The part below a second is kept too, not just the whole seconds.
        EXPECT_EQ(t.tv_nsec, 123456789);
    }
}

// Emptying the target before reading would destroy the source here. The two names differ in case,
// and then in path, so comparing them as strings does not reveal that they mean one file.
TEST(CopyFile, AFileCopiedOntoItselfKeepsItsContent) {
    TestDriver d;
    d.write_file("main.c", "precious\r\n");
    std::filesystem::create_directory(d.dir() / "sub");
    copy_file("MAIN.C", "main.c");
    copy_file("main.c", "sub\\..\\MAIN.C");
    EXPECT_EQ(d.read_file("main.c"), "precious\r\n");
    EXPECT_EQ(test::names_in(d.dir()), (std::set<std::string>{"main.c", "sub"}));
}

TEST(CopyFile, WorksWithLittleMemoryAndReportsAFullDisk) {
    TestDriver d;
    d.write_file("src.txt", std::string(10000, 'z'));
    // The budget is smaller than the 10000 bytes of the file, so the copy has to go through memory
    // in pieces.
    set_heap_budget(4096);
    copy_file("src.txt", "dst.txt");
    EXPECT_EQ(d.read_file("dst.txt"), std::string(10000, 'z'));
    set_heap_budget(100);  // too little even for the small chunk
    EXPECT_EQ(trap_errors([] { copy_file("src.txt", "dst2.txt"); }), 1001);
    // The budget is restored first, so that the next failure can come from the disk alone: 10000
    // bytes do not fit into 5000.
    set_heap_budget(kDefaultHeapBudget);
    set_disk_capacity(5000);
    d.write_file("dst3.txt", "older copy");
    EXPECT_EQ(trap_errors([] { copy_file("src.txt", "dst3.txt"); }), 1112);
    EXPECT_EQ(d.read_file("dst3.txt"), "older copy");
    EXPECT_EQ(trap_errors([] { copy_file("missing.txt", "dst4.txt"); }), 7002);
    // A missing source must be noticed before the target is created.
    EXPECT_FALSE(std::filesystem::exists(d.dir() / "dst4.txt"));
}

TEST(FileExists, MatchesFilesWithWildcardsButNotDirectories) {
    TestDriver d;
    d.write_file("main.c", "x");
    d.write_file(".profile", "x");
    std::filesystem::create_directory(d.dir() / "sub");
    struct Case {
        const char* name;
        bool exists;
    };
    // Names match without regard to case, and a directory does not count, whether named itself or
    // searched while empty. A missing directory or another drive gives false, not an error.
    const Case cases[] = {
        {"MAIN.C", true},    {"main.c", true},   {"*.C", true},       {"m?in.*", true},
        {"*.H", false},      {"SUB", false},     {"sub\\*.*", false}, {"nodir\\main.c", false},
        {"A:MAIN.C", false}, {".profile", true}, {"missing", false},
    };
    for (const Case& c : cases) EXPECT_EQ(file_exists(c.name), c.exists) << c.name;
    // A search that the host refuses is different from one that finds nothing: it raises 7005
    // instead of giving false.
    inject_host_fault(HostCall::find, EACCES);
    EXPECT_EQ(trap_errors([] { file_exists("*.*"); }), 7005);
}

TEST(SmallFileOperations, CreateDeleteAndRename) {
    TestDriver d;
    d.write_file("full.txt", "content");
    // The name finds full.txt despite its case and empties it; the listing at the end would show a
    // second file otherwise.
    create_empty_file("FULL.TXT");
    create_empty_file("new.txt");
    EXPECT_EQ(d.read_file("full.txt"), "");
    EXPECT_EQ(d.read_file("new.txt"), "");
    // Deleting a file that is not there is no error, but a missing directory in its path is.
    delete_file("missing.txt");
    EXPECT_EQ(trap_errors([] { delete_file("nodir\\missing.txt"); }), 7003);
    delete_file("NEW.TXT");
    EXPECT_FALSE(std::filesystem::exists(d.dir() / "new.txt"));
    rename_file("full.txt", "renamed.txt");
    EXPECT_EQ(names_in(d.dir()), (std::set<std::string>{"renamed.txt"}));
    EXPECT_EQ(trap_errors([] { create_empty_file("nodir\\x.txt"); }), 7003);
}

TEST(IsPrinterOrPort, KnowsTheDeviceNames) {
    struct Case {
        const char* name;
        bool device;
    };
    // LPT and COM take one digit from 1 to 9, and one colon may follow. An extension, a path or a
    // second colon makes it an ordinary name.
    const Case cases[] = {
        {"PRN", true},      {"prn", true},    {"prn:", true}, {"LPT1", true},
        {"lpt2:", true},    {"LPT9", true},   {"COM1", true}, {"com9:", true},
        {"LPT0", false},    {"LPT10", false}, {"COM", false}, {"PRN::", false},
        {"PRN.TXT", false}, {"\\PRN", false}, {"AUX", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_printer_or_port(c.name), c.device) << c.name;
}

TEST(SetCurrentDirectory, ChangesDriveAndDirectory) {
    TestDriver d;
    std::filesystem::create_directories(d.dir() / "src" / "lib");
    const std::string start = dos_current_directory();
    set_current_directory("src");
    EXPECT_EQ(dos_current_directory(), start + "\\SRC");
    // Without a backslash after the colon the path starts from the current directory of the drive,
    // so this goes from SRC to SRC\LIB. A drive alone, as in the next call, changes nothing.
    set_current_directory("C:lib");
    EXPECT_EQ(dos_current_directory(), start + "\\SRC\\LIB");
    set_current_directory("c:");
    set_current_directory(".");
    EXPECT_EQ(dos_current_directory(), start + "\\SRC\\LIB");
    set_current_directory("..\\..");
    EXPECT_EQ(dos_current_directory(), start);
    EXPECT_EQ(trap_errors([] { set_current_directory("D:\\"); }), 1108);
    EXPECT_EQ(trap_errors([] { set_current_directory("a:"); }), 1108);
    EXPECT_EQ(trap_errors([] { set_current_directory("nowhere"); }), 7003);
    d.write_file("file.txt", "");
    EXPECT_EQ(trap_errors([] { set_current_directory("file.txt"); }), 7003);
    // The failed changes above must leave the current directory where it was.
    EXPECT_EQ(dos_current_directory(), start);
    set_current_directory("C:\\");
    EXPECT_EQ(dos_current_directory(), "C:\\");
}

// The file has 9 bytes, read 4 at a time: three CRs and "a" keep 1, "b\r\nc" keeps 3, and "d" is
// left for the third read. The end shows as read being 0; kept is no test for it, since a chunk of
// nothing but CRs keeps nothing either.
TEST(Chunks, ReadChunkRemovesCrsAndWriteChunkChecksTheCount) {
    TestDriver d;
    d.write_file("t.txt", "\r\r\rab\r\ncd");
    DosFile file = dos_open("t.txt", OpenMode::read);
    char place[4];
    ChunkRead r = read_chunk(file, place, 4);
    EXPECT_EQ(r.read, 4u);
    EXPECT_EQ(r.kept, 1u);
    EXPECT_EQ(place[0], 'a');
    r = read_chunk(file, place, 4);
    EXPECT_EQ(r.read, 4u);
    EXPECT_EQ(std::string(place, r.kept), "b\nc");
    r = read_chunk(file, place, 4);
    EXPECT_EQ(std::string(place, r.kept), "d");
    EXPECT_EQ(read_chunk(file, place, 4).read, 0u);
    file.close();

    DosFile out = dos_open("o.txt", OpenMode::write);
    // Writing no bytes is no error, though the count written is 0.
    write_chunk(out, "", 0);
    write_chunk(out, "xyz", 3);
    set_disk_capacity(1);
    // With room for one byte the write comes back short, and the short count raises 1112. The "u"
    // that fitted stays in the file: at this level nothing is undone.
    EXPECT_EQ(trap_errors([&] { write_chunk(out, "uvw", 3); }), 1112);
    out.close();
    EXPECT_EQ(d.read_file("o.txt"), "xyzu");
}

}  // namespace
}  // namespace kalm

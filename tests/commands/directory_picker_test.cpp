// The directory picker driven as a user meets it: in its own window over
// the main window, or in the main window itself at start-up.
#include "commands/directory_picker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/dialog_harness.h"
#include "editor/edit_fixture.h"
#include "files/whole_file.h"
#include "platform/host_files.h"
#include "platform/test_driver.h"
#include "runtime/heap.h"
#include "screen/windows.h"

namespace kalm {
namespace {

namespace fs = std::filesystem;

// The picker's own window: text rows 6..14, columns 11..59.
constexpr int kTop = 6;
constexpr int kLeft = 11;
constexpr int kWidth = 49;
constexpr int kRows = 9;
constexpr std::uint8_t kHighlight = 0x70;

struct PickerRun {
    bool returned = false;
    bool chosen = false;
    std::string result;
    std::string dos_directory;  // the directory the test runs in, as DOS names it
};

struct PickerArgs {
    std::string mask = "*.*";
    PickerKind kind = PickerKind::files_and_directories;
    bool own_window = true;
    bool wait = true;
    bool mask_key = true;
    bool title = true;
};

void start_picker(TestDriver& d, PickerRun& r, const PickerArgs& a = {}) {
    start_dialog(d, [&r, a] {
        r.dos_directory = dos_current_directory();
        r.chosen = pick_from_directory(a.mask, r.result, a.kind, a.own_window, a.wait, a.mask_key,
                                       a.title);
        r.returned = true;
    });
}

void touch(const TestDriver& d, const std::string& name, std::string_view bytes = "") {
    d.write_file(name, bytes);
}

using test::trimmed;

// The names on a row of the picker's window, as shown.
std::vector<std::string> row_names(const TestDriver& d, int row, int left = kLeft,
                                   int width = kWidth) {
    std::vector<std::string> names;
    const std::string text = d.text(row, left, width);
    for (std::size_t at = 1; at < text.size(); at += 15) {
        const std::string name = trimmed(text.substr(at, 15));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::vector<std::string> shown_names(const TestDriver& d, int top = kTop, int rows = kRows,
                                     int left = kLeft, int width = kWidth) {
    std::vector<std::string> names;
    for (int r = top; r < top + rows; ++r)
        for (const std::string& n : row_names(d, r, left, width)) names.push_back(n);
    return names;
}

// The highlighted name, found by its attribute.
std::string selected_name(const TestDriver& d, int top = kTop, int rows = kRows, int left = kLeft,
                          int width = kWidth) {
    for (int r = top; r < top + rows; ++r) {
        for (int c = left; c < left + width; ++c) {
            if (d.attr(r, c) != kHighlight) continue;
            int end = c;
            while (end < left + width && d.attr(r, end) == kHighlight) ++end;
            return trimmed(d.text(r, c, end - c));
        }
    }
    return "";
}

std::string picker_title_row(const TestDriver& d) {
    return d.text(5, 10, 51);
}

using Names = std::vector<std::string>;

TEST(DirectoryPicker, ListsFilesThenDirectoriesWithTheParentLast) {
    TestDriver d;
    PickerRun r;
    touch(d, "B.TXT");
    touch(d, "ABC.TXT");
    fs::create_directory(d.dir() / "SUB");
    start_picker(d, r);
    EXPECT_EQ(shown_names(d), (Names{"ABC.TXT", "B.TXT", "SUB\\", "..\\"})) << d.dump();
    // Three to a row in the picker's own window, the first one selected.
    EXPECT_EQ(row_names(d, kTop), (Names{"ABC.TXT", "B.TXT", "SUB\\"}));
    EXPECT_EQ(selected_name(d), "ABC.TXT");
    EXPECT_EQ(d.attr(kTop, kLeft + 1), kHighlight);
    EXPECT_EQ(d.attr(kTop, kLeft + 12), kHighlight);
    EXPECT_EQ(d.attr(kTop, kLeft + 13), 0x07);
    EXPECT_FALSE(d.cursor_visible());
    EXPECT_NE(picker_title_row(d).find(" Directory: " + r.dos_directory + "\\*.* "),
              std::string::npos)
        << picker_title_row(d);
}

TEST(DirectoryPicker, SortsByteByByteAndListsOnlyWhatTheMaskMatches) {
    TestDriver d;
    PickerRun r;
    for (const char* n : {"zeta.c", "_x.c", "Alpha.c", "beta.h", "B.c"}) touch(d, n);
    fs::create_directory(d.dir() / "src");
    fs::create_directory(d.dir() / "Lib");
    start_picker(d, r, {.mask = "*.C"});
    // Upper case as the system gives names; '_' sorts after the letters.
    EXPECT_EQ(shown_names(d), (Names{"ALPHA.C", "B.C", "ZETA.C", "_X.C", "LIB\\", "SRC\\", "..\\"}))
        << d.dump();
}

// A mask that ends with a backslash lists every file of that directory.
TEST(DirectoryPicker, AMaskWithoutAPatternListsEveryFile) {
    TestDriver d;
    PickerRun r;
    fs::create_directory(d.dir() / "sub");
    touch(d, "sub/one.txt");
    touch(d, "sub/two");
    start_picker(d, r, {.mask = "SUB\\"});
    EXPECT_EQ(shown_names(d), (Names{"ONE.TXT", "TWO", "..\\"})) << d.dump();
    EXPECT_NE(picker_title_row(d).find("\\SUB\\*.* "), std::string::npos) << picker_title_row(d);
}

TEST(DirectoryPicker, EnterOnAFileChoosesItsFullNameAndRemovesTheWindow) {
    TestDriver d;
    PickerRun r;
    touch(d, "a.txt");
    touch(d, "b.txt", "bee");
    start_picker(d, r);
    d.type("<Right><Enter>");
    ASSERT_TRUE(r.returned);
    EXPECT_TRUE(r.chosen);
    EXPECT_EQ(r.result, r.dos_directory + "\\B.TXT");
    EXPECT_EQ(read_file_to_string(r.result), "bee");
    // The main window shows again where the picker was.
    EXPECT_EQ(d.text(10, 1, 78), blanks(78));
    EXPECT_EQ(d.attr(10, 20), kMainAttribute);
}

TEST(DirectoryPicker, EscGivesTheDirectoryShownWithoutItsBackslash) {
    TestDriver d;
    PickerRun r;
    fs::create_directory(d.dir() / "sub");
    start_picker(d, r);
    d.type("<Enter>");  // into SUB
    EXPECT_NE(picker_title_row(d).find("\\SUB\\*.* "), std::string::npos) << picker_title_row(d);
    d.type("<Esc>");
    ASSERT_TRUE(r.returned);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(r.result, r.dos_directory + "\\SUB");
}

// ..\ goes up and keeps the pattern; the title follows.
TEST(DirectoryPicker, TheParentKeepsThePattern) {
    TestDriver d;
    PickerRun r;
    fs::create_directory(d.dir() / "sub");
    touch(d, "top.c");
    touch(d, "top.h");
    start_picker(d, r, {.mask = "SUB\\*.C"});
    EXPECT_EQ(shown_names(d), (Names{"..\\"}));
    d.type("<Enter>");
    EXPECT_EQ(shown_names(d), (Names{"TOP.C", "SUB\\", "..\\"})) << d.dump();
    EXPECT_NE(picker_title_row(d).find(" Directory: " + r.dos_directory + "\\*.C "),
              std::string::npos)
        << picker_title_row(d);
}

// In the root there is no parent to list.
TEST(DirectoryPicker, TheRootHasNoParentEntry) {
    TestDriver d;
    PickerRun r;
    start_picker(d, r, {.mask = "C:\\", .kind = PickerKind::directories_only});
    d.type("<Ctrl-PgDn>");
    EXPECT_NE(selected_name(d), "");
    EXPECT_NE(selected_name(d), "..\\") << d.dump();
    d.type("<Esc>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.result, "C:\\");
}

// Sixty files: three to a row, nine rows shown, F00 .. F59.
TEST(DirectoryPicker, TheMovementKeys) {
    struct Case {
        const char* keys;
        const char* selected;
        const char* first_shown;
    };
    const Case cases[] = {
        {"<Right>", "F01", "F00"},
        {"<Right><Right><Right>", "F03", "F00"},
        {"<Down>", "F03", "F00"},
        {"<Down><Right><Up>", "F01", "F00"},
        {"<Left>", "F00", "F00"},
        {"<Up>", "F00", "F00"},
        {"<Right><Up>", "F00", "F00"},
        {"<Right><End>", "F02", "F00"},
        {"<Right><End><Home>", "F00", "F00"},
        // Past the last row shown the display moves up one row.
        {"<Ctrl-End>", "F00", "F00"},
        {"<Down><Down><Down><Down><Down><Down><Down><Down><Down>", "F27", "F03"},
        {"<Down><Down><Down><Down><Down><Down><Down><Down><Down><Up><Up><Up><Up><Up><Up><Up><Up><"
         "Up>",
         "F00", "F00"},
        // Eight rows on: the page's first entry of its last row.
        {"<PgDn>", "F48", "F24"},
        {"<PgDn><PgUp>", "F00", "F00"},
        // Past the end: as Ctrl-PgDn.
        {"<PgDn><PgDn>", "F59", "F33"},
        {"<Ctrl-PgDn>", "F59", "F33"},
        {"<Ctrl-PgDn><Ctrl-PgUp>", "F00", "F00"},
        {"<Ctrl-PgDn><Right>", "F59", "F33"},
        {"<Ctrl-PgDn><Down>", "F59", "F33"},
        {"<Ctrl-PgDn><End>", "F59", "F33"},
        {"<Ctrl-PgDn><PgUp>", "F09", "F09"},
        {"<Ctrl-PgDn><Home><Up><Up><Up><Up><Up><Up><Up><Up><Up>", "F30", "F30"},
        {"<Ctrl-PgDn><Home><Left>", "F56", "F33"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        PickerRun r;
        for (int i = 0; i < 60; ++i) touch(d, (i < 10 ? "F0" : "F") + std::to_string(i));
        start_picker(d, r, {.kind = PickerKind::files_only});
        d.type(c.keys);
        EXPECT_EQ(selected_name(d), c.selected) << c.keys << "\n" << d.dump();
        EXPECT_EQ(row_names(d, kTop).front(), c.first_shown) << c.keys << "\n" << d.dump();
        // Every entry shown is there once, in order from the first.
        const Names names = shown_names(d);
        EXPECT_EQ(names.front(), c.first_shown) << c.keys;
        for (std::size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]) << c.keys;
    }
}

TEST(DirectoryPicker, ACharacterJumpsToTheFirstNameThatStartsWithIt) {
    struct Case {
        const char* keys;
        const char* selected;
    };
    // Lower case looks among the files, anything else among the directories.
    const Case cases[] = {
        {"b", "B.TXT"},         {"bb", "BB.TXT"},
        {"bbb", "B.TXT"},       {"S", "SUB\\"},
        {"s", "SUB.C"},         {"B", "BIN\\"},
        {"x", "ABC.TXT"},  // no match: nothing moves
        {"<Right>b", "BB.TXT"}, {"<Right><Right><Right>b", "B.TXT"},
        {"bbs", "SUB.C"},       {".", "..\\"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        PickerRun r;
        for (const char* n : {"ABC.TXT", "B.TXT", "BB.TXT", "SUB.C"}) touch(d, n);
        fs::create_directory(d.dir() / "SUB");
        fs::create_directory(d.dir() / "BIN");
        start_picker(d, r);
        d.type(c.keys);
        EXPECT_EQ(selected_name(d), c.selected) << c.keys << "\n" << d.dump();
    }
}

// The last file starting with the letter, followed by a directory with it:
// the letter for the files starts over among the files.
TEST(DirectoryPicker, AJumpAmongTheFilesNeverLandsOnADirectory) {
    TestDriver d;
    PickerRun r;
    touch(d, "B.TXT");
    fs::create_directory(d.dir() / "BIN");
    start_picker(d, r);
    d.type("b");
    EXPECT_EQ(selected_name(d), "B.TXT") << d.dump();
    d.type("b");
    EXPECT_EQ(selected_name(d), "B.TXT") << d.dump();
}

// A jump redraws the display from the row that holds the name.
TEST(DirectoryPicker, AJumpShowsItsRowFirst) {
    TestDriver d;
    PickerRun r;
    for (int i = 0; i < 40; ++i) touch(d, "A" + std::to_string(100 + i));
    touch(d, "Z");
    start_picker(d, r);
    d.type("z");
    EXPECT_EQ(selected_name(d), "Z");
    EXPECT_EQ(row_names(d, kTop).front(), "A139") << d.dump();
}

// A name of twelve characters fills the highlight exactly; a directory's
// thirteenth, its backslash, runs past it.
TEST(DirectoryPicker, TwelveCharactersFillTheHighlight) {
    TestDriver d;
    PickerRun r;
    touch(d, "ABCDEFGH.TXT");
    fs::create_directory(d.dir() / "DIRECTOR.IES");
    start_picker(d, r);
    EXPECT_EQ(d.text(kTop, kLeft + 1, 13), "ABCDEFGH.TXT ");
    EXPECT_EQ(d.attr(kTop, kLeft + 12), kHighlight);
    EXPECT_EQ(d.attr(kTop, kLeft + 13), 0x07);
    d.type("<Right>");
    EXPECT_EQ(d.text(kTop, kLeft + 16, 14), "DIRECTOR.IES\\ ");
    EXPECT_EQ(d.attr(kTop, kLeft + 28), kHighlight);
    EXPECT_EQ(d.attr(kTop, kLeft + 29), 0x07);
    EXPECT_EQ(d.attr(kTop, kLeft + 12), 0x07);
}

// A name longer than its cell shows its start and a mark in the grid, and
// whole while it is selected.
TEST(DirectoryPicker, ALongNameShowsWholeWhileSelected) {
    TestDriver d;
    PickerRun r;
    touch(d, "a_rather_long_name.txt");
    touch(d, "b.txt");
    start_picker(d, r);
    EXPECT_EQ(d.text(kTop, kLeft + 1, 23), "A_RATHER_LONG_NAME.TXT ");
    d.type("<Right>");
    EXPECT_EQ(d.text(kTop, kLeft + 1, 30), "A_RATHER_LONG~ B.TXT          ");
    d.type("<Left><Enter>");
    EXPECT_EQ(r.result, r.dos_directory + "\\A_RATHER_LONG_NAME.TXT");
}

TEST(DirectoryPicker, AnEmptyListWaitsForEscOrTheMaskKey) {
    TestDriver d;
    PickerRun r;
    touch(d, "a.txt");
    start_picker(d, r, {.mask = "*.C", .kind = PickerKind::files_only});
    EXPECT_EQ(d.text(kTop, kLeft, 20), "No files found.     ") << d.dump();
    d.type("<Enter><Down><F5><Shift-F10>x<F10>");
    EXPECT_FALSE(r.returned);
    EXPECT_EQ(d.text(kTop, kLeft, 20), "No files found.     ") << d.dump();
    d.type("<Esc>");
    ASSERT_TRUE(r.returned);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(r.result, r.dos_directory);
}

TEST(DirectoryPicker, WithoutWaitingAnEmptyListEndsAtOnce) {
    TestDriver d;
    PickerRun r;
    start_picker(d, r, {.mask = "*.C", .kind = PickerKind::files_only, .wait = false});
    ASSERT_TRUE(r.returned);
    EXPECT_FALSE(r.chosen);
}

// Change dir: only directories; Esc hands back the one shown.
TEST(DirectoryPicker, DirectoriesOnly) {
    TestDriver d;
    PickerRun r;
    touch(d, "file.txt");
    fs::create_directory(d.dir() / "one");
    fs::create_directory(d.dir() / "one" / "two");
    start_picker(d, r, {.kind = PickerKind::directories_only});
    EXPECT_EQ(shown_names(d), (Names{"ONE\\", "..\\"}));
    d.type("<Enter>");
    EXPECT_EQ(shown_names(d), (Names{"TWO\\", "..\\"}));
    d.type("<Esc>");
    ASSERT_TRUE(r.returned);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(r.result, r.dos_directory + "\\ONE");
}

TEST(DirectoryPicker, F4ChangesTheMaskInTheDirectoryShown) {
    TestDriver d;
    PickerRun r;
    for (const char* n : {"a.c", "b.h", "c.c"}) touch(d, n);
    start_picker(d, r);
    d.type("<F4>");
    // The whole path is proposed in the mask box.
    EXPECT_NE(d.dump().find(" Enter file mask "), std::string::npos) << d.dump();
    EXPECT_NE(d.dump().find(r.dos_directory + "\\*.*"), std::string::npos) << d.dump();
    d.type("*.c<Enter>");
    EXPECT_EQ(shown_names(d), (Names{"A.C", "C.C", "..\\"})) << d.dump();
    EXPECT_NE(picker_title_row(d).find("\\*.C "), std::string::npos) << picker_title_row(d);
    d.type("<F4><Esc>");
    EXPECT_EQ(shown_names(d), (Names{"A.C", "C.C", "..\\"})) << d.dump();
    d.type("<Right><Enter>");
    EXPECT_EQ(r.result, r.dos_directory + "\\C.C");
}

TEST(DirectoryPicker, F4IsOnlyTakenWhenAllowed) {
    TestDriver d;
    PickerRun r;
    touch(d, "a.c");
    start_picker(d, r, {.mask_key = false});
    d.type("<F4>");
    EXPECT_EQ(d.dump().find(" Enter file mask "), std::string::npos) << d.dump();
    EXPECT_EQ(selected_name(d), "A.C");
}

// ---- bad input ------------------------------------------------------------

void make_files(const TestDriver& d, const std::string& dir, int n) {
    fs::create_directories(d.dir() / dir);
    for (int i = 0; i < n; ++i) std::ofstream(d.dir() / dir / ("F" + std::to_string(10000 + i)));
}

// 512 entries fit the first tables, then 6552 fit the enlarged ones (the
// parent counts); beyond, the list is refused with 1901.
TEST(DirectoryPicker, TheListHolds6552Entries) {
    struct Case {
        int files;
        bool listed;
    };
    for (const Case c : {Case{511, true}, Case{512, true}, Case{6551, true}, Case{6552, false},
                         Case{7000, false}}) {
        TestDriver d;
        PickerRun r;
        make_files(d, "big", c.files);
        start_picker(d, r, {.mask = "BIG\\*.*"});
        if (c.listed) {
            d.type("<Ctrl-PgDn>");
            EXPECT_EQ(selected_name(d), "..\\") << c.files << "\n" << d.dump();
            d.type("<Left><Enter>");
            EXPECT_EQ(r.result, r.dos_directory + "\\BIG\\F" + std::to_string(10000 + c.files - 1))
                << c.files;
        } else {
            EXPECT_NE(
                d.dump().find("Not enough memory for directory: " + r.dos_directory + "\\BIG\\*.*"),
                std::string::npos)
                << c.files << "\n"
                << d.dump();
            d.type(" ");
            ASSERT_TRUE(r.returned) << c.files;
            EXPECT_FALSE(r.chosen);
            // The window is gone and the memory given back.
            EXPECT_FALSE(window_exists(kPickerWindow));
        }
    }
}

TEST(DirectoryPicker, TooLittleMemoryForTheListIs1901) {
    TestDriver d;
    PickerRun r;
    make_files(d, "some", 20);
    std::size_t free_before = 0;
    start_dialog(d, [&] {
        // Room for the window and a few names, not for the tables.
        set_heap_budget(kDefaultHeapBudget - heap_available() + 6000);
        free_before = free_memory();
        r.dos_directory = dos_current_directory();
        r.chosen = pick_from_directory("SOME\\", r.result, PickerKind::files_and_directories, true,
                                       true, true, true);
        r.returned = true;
    });
    EXPECT_NE(d.dump().find("Not enough memory for directory"), std::string::npos) << d.dump();
    d.type(" ");
    ASSERT_TRUE(r.returned);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(free_memory(), free_before);
}

TEST(DirectoryPicker, ADirectoryThatCannotBeReadIsShownWithItsPath) {
    TestDriver d;
    PickerRun r;
    fs::create_directory(d.dir() / "locked");
    inject_host_fault(HostCall::find, EACCES, -1, "locked");
    start_picker(d, r, {.mask = "LOCKED\\"});
    EXPECT_NE(d.dump().find("Access denied: " + r.dos_directory + "\\LOCKED\\*.*"),
              std::string::npos)
        << d.dump();
    d.type(" ");
    clear_host_faults();
    ASSERT_TRUE(r.returned);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(r.result, r.dos_directory + "\\LOCKED");
}

// A directory removed while the picker shows it: stepping into it is
// "path not found", and the directory shown before is handed back.
TEST(DirectoryPicker, APathThatVanishedWhileShown) {
    TestDriver d;
    PickerRun r;
    fs::create_directory(d.dir() / "gone");
    start_picker(d, r);
    fs::remove(d.dir() / "gone");
    d.type("<Enter>");
    EXPECT_NE(d.dump().find("Path not found: " + r.dos_directory + "\\GONE\\*.*"),
              std::string::npos)
        << d.dump();
    d.type(" ");
    ASSERT_TRUE(r.returned);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(r.result, r.dos_directory);
}

TEST(DirectoryPicker, AMissingDirectoryInTheMask) {
    TestDriver d;
    PickerRun r;
    start_picker(d, r, {.mask = "NOWHERE\\*.C"});
    EXPECT_NE(d.dump().find("Path not found: " + r.dos_directory + "\\NOWHERE\\*.C"),
              std::string::npos)
        << d.dump();
    d.type(" ");
    ASSERT_TRUE(r.returned);
    EXPECT_FALSE(r.chosen);
}

// Names a DOS directory never had. Listed: blanks, UTF-8 bytes (shown as
// their code page 437 glyphs), one of two names that differ only in case
// (the one the name finds). Left out: a name too long for the 63-character
// limit, a dot file, a FIFO, a dangling symbolic link, a name with a
// backslash, a wildcard or a line break in it.
TEST(DirectoryPicker, LinuxNamesAreListedOnlyWhenTheyOpenTheirFile) {
    TestDriver d;
    PickerRun r;
    fs::create_directory(d.dir() / "mix");
    const auto in = [&](const std::string& n) { return (d.dir() / "mix" / n).string(); };
    const auto put = [&](const std::string& n, const std::string& bytes) {
        std::ofstream(in(n), std::ios::binary) << bytes;
    };
    put("my notes.txt", "blanks\r\n");
    put("caf\xC3\xA9.txt", "utf-8\r\n");
    put("Readme", "mixed case\r\n");
    put("README", "upper case\r\n");
    put(std::string(64, 'x'), "long\r\n");
    put(".hidden", "dot\r\n");
    put("back\\slash", "backslash\r\n");
    put("star*", "star\r\n");
    put("line\nbreak", "line break\r\n");
    ASSERT_EQ(mkfifo(in("pipe").c_str(), 0600), 0);
    fs::create_symlink(in("nowhere"), in("dangling"));
    fs::create_symlink(in("README"), in("link"));
    start_picker(d, r, {.mask = "MIX\\"});
    EXPECT_EQ(shown_names(d), (Names{"CAF\xC3\xA9.TXT", "LINK", "MY NOTES.TXT", "README", "..\\"}))
        << d.dump();
    d.type("<Enter>");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(read_file_to_string(r.result), "utf-8\n");
    const struct {
        const char* keys;
        const char* text;
    } opened[] = {
        {"<Right><Right><Enter>", "blanks\n"},
        {"<Right><Right><Right><Enter>", "upper case\n"},
        {"<Right><Enter>", "upper case\n"},
    };
    for (const auto& o : opened) {
        TestDriver d2;
        PickerRun r2;
        fs::create_directory(d2.dir() / "mix");
        for (const char* n : {"my notes.txt", "caf\xC3\xA9.txt", "Readme", "README"})
            fs::copy_file(in(n), d2.dir() / "mix" / n);
        fs::create_symlink(d2.dir() / "mix" / "README", d2.dir() / "mix" / "link");
        start_picker(d2, r2, {.mask = "MIX\\"});
        d2.type(o.keys);
        ASSERT_TRUE(r2.returned) << o.keys;
        EXPECT_EQ(read_file_to_string(r2.result), o.text) << o.keys << " " << r2.result;
    }
}

// A directory whose path with the pattern would pass 63 characters cannot
// be entered, so it is not listed; a file whose full name fits is.
TEST(DirectoryPicker, NamesBeyondTheLengthLimitAreLeftOut) {
    const std::string directory = "C:\\" + std::string(40, 'D') + "\\";  // 44 characters
    EXPECT_TRUE(is_listable_name(directory, std::string(19, 'F'), false, "*.*"));
    EXPECT_FALSE(is_listable_name(directory, std::string(20, 'F'), false, "*.*"));
    EXPECT_TRUE(is_listable_name(directory, std::string(15, 'S'), true, "*.*"));
    EXPECT_FALSE(is_listable_name(directory, std::string(16, 'S'), true, "*.*"));
    EXPECT_TRUE(is_listable_name(directory, "..", true, "*.*"));
}

// ---- the window ----------------------------------------------------------

// F5 zooms the picker's window to 80 columns: five names to a row, from the
// first entry; F5 again gives back the window with its frame and title.
TEST(DirectoryPicker, F5ZoomsThePickerWindow) {
    TestDriver d;
    PickerRun r;
    for (int i = 0; i < 12; ++i) touch(d, "N" + std::to_string(10 + i));
    start_picker(d, r);
    d.type("<Right><Right><Right><Right>");
    d.type("<F5>");
    EXPECT_EQ(row_names(d, 0, 0, 80), (Names{"N10", "N11", "N12", "N13", "N14"})) << d.dump();
    EXPECT_EQ(selected_name(d, 0, 24, 0, 80), "N14");
    d.type("<F5>");
    EXPECT_EQ(row_names(d, kTop), (Names{"N10", "N11", "N12"})) << d.dump();
    EXPECT_EQ(selected_name(d), "N14");
    EXPECT_NE(picker_title_row(d).find(" Directory: "), std::string::npos);
    // What the zoom covered is the main window again.
    EXPECT_EQ(d.attr(20, 40), kMainAttribute);
    EXPECT_EQ(d.text(0, 0, 1), "\xDA");
}

// Shift-F10: the list is drawn again at every step; a window made smaller
// keeps the selection in sight.
TEST(DirectoryPicker, ShiftF10ReshapesThePickerWindow) {
    TestDriver d;
    PickerRun r;
    for (int i = 0; i < 30; ++i) touch(d, "N" + std::to_string(10 + i));
    start_picker(d, r);
    d.type("<Ctrl-PgDn>");
    EXPECT_EQ(selected_name(d), "..\\");
    d.type("<Shift-F10>");
    for (int i = 0; i < 4; ++i) d.type("<Up>");
    // Outer rows 5..11: five text rows; the double frame while it changes.
    EXPECT_EQ(d.text(11, 10, 2), "\xC8\xCD") << d.dump();
    EXPECT_EQ(selected_name(d, kTop, 5), "..\\") << d.dump();
    for (int i = 0; i < 15; ++i) d.type("<Ctrl-Left>");
    d.type("<F10>");
    // Two columns wide now: one name a row, cut at the edge; the window's
    // own frame is back.
    EXPECT_EQ(d.text(11, 10, 4), "\xC0\xC4\xC4\xD9") << d.dump();
    EXPECT_EQ(d.text(kTop, kLeft, 2), " N") << d.dump();
    d.type("<Up><Enter>");
    ASSERT_TRUE(r.returned);
    EXPECT_TRUE(r.chosen);
    EXPECT_EQ(r.result, r.dos_directory + "\\N39");
}

// At start-up the picker runs in the main window: five names to a row, the
// window's title showing the directory.
TEST(DirectoryPicker, ChooseFileRunsInTheMainWindow) {
    TestDriver d;
    std::optional<std::string> chosen;
    std::string here;
    bool returned = false;
    for (int i = 0; i < 7; ++i) touch(d, "M" + std::to_string(i), "m" + std::to_string(i));
    fs::create_directory(d.dir() / "sub");
    start_dialog(d, [&] {
        here = dos_current_directory();
        chosen = choose_file(here, "*.*", true, true, true);
        returned = true;
    });
    EXPECT_EQ(row_names(d, 1, 1, 78), (Names{"M0", "M1", "M2", "M3", "M4"})) << d.dump();
    EXPECT_EQ(row_names(d, 2, 1, 78), (Names{"M5", "M6", "SUB\\", "..\\"})) << d.dump();
    EXPECT_NE(d.row(0).find(" Directory: " + here + "\\*.* "), std::string::npos) << d.row(0);
    EXPECT_EQ(d.attr(1, 2), reverse_attribute(kMainAttribute));
    d.type("<Down><Enter>");
    ASSERT_TRUE(returned);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, here + "\\M5");
}

TEST(DirectoryPicker, ChooseFileWithoutDirectoriesFailsOnEsc) {
    TestDriver d;
    std::optional<std::string> chosen = "x";
    bool returned = false;
    touch(d, "only.txt");
    fs::create_directory(d.dir() / "sub");
    start_dialog(d, [&] {
        chosen = choose_file(dos_current_directory(), "*.*", false, false, false);
        returned = true;
    });
    EXPECT_EQ(row_names(d, 1, 1, 78), (Names{"ONLY.TXT"})) << d.dump();
    // No title was asked for: the frame is as it was.
    EXPECT_EQ(d.row(0).find("Directory"), std::string::npos);
    d.type("<Esc>");
    ASSERT_TRUE(returned);
    EXPECT_FALSE(chosen.has_value());
}

}  // namespace
}  // namespace kalm

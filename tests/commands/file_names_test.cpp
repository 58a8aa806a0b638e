// The name rules of the file dialogs: patterns, the default extension and
// the full path.
#include "commands/file_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host_files.h"
#include "platform/test_driver.h"
#include "runtime/errors.h"

namespace kalm {
namespace {

// A colon or slash makes a pattern only at the end of the name: "C:" is one, "C:\SRC" is not. A
// forward slash counts like a backslash, while the empty name and ".." are plain names.
TEST(FileNames, PatternsEndInABackslashOrColonOrHoldAWildcard) {
    const struct {
        const char* name;
        bool pattern;
    } cases[] = {
        {"", false},  {"MAIN.C", false}, {"*.*", true},      {"MAIN.?", true}, {"..\\SRC\\", true},
        {"C:", true}, {"SRC/", true},    {"C:\\SRC", false}, {"A*B", true},    {"..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_file_pattern(c.name), c.pattern) << c.name;
}

// A mask whose extension is itself a wildcard adds nothing, so "TEST" with "*.*" stays "TEST". An
// extension that would not fit is left out whole, never cut: 59 characters plus ".PRO" make
// exactly 63 and pass, 60 would make 64 and the name stays as it is.
TEST(FileNames, ANameWithoutExtensionTakesTheMasks) {
    const struct {
        const char* name;
        const char* mask;
        const char* result;
    } cases[] = {
        {"TEST", "*.PRO", "TEST.PRO"},
        {"TEST.TXT", "*.PRO", "TEST.TXT"},
        {"TEST", "*.*", "TEST"},
        {"TEST", "*", "TEST"},
        {"MAIN.", "*.PRO", "MAIN."},  // a final dot means "no extension"
        {"..\\TEST", "*.C", "..\\TEST.C"},
        {".\\TEST", "*.C", ".\\TEST.C"},
        {"C:\\V1.0\\TEST", "*.C", "C:\\V1.0\\TEST"},  // a dot in a directory counts
        // Only the mask's file part gives the extension.
        {"TEST", "..\\V1.0\\*.C", "TEST.C"},
        {"TEST", "C:\\SRC\\", "TEST"},
        // Never past 63 characters.
        {"A23456789012345678901234567890123456789012345678901234567890", "*.PRO",
         "A23456789012345678901234567890123456789012345678901234567890"},
        {"A2345678901234567890123456789012345678901234567890123456789", "*.PRO",
         "A2345678901234567890123456789012345678901234567890123456789.PRO"},
    };
    for (const auto& c : cases) {
        // The extension is added in place, so each case works on its own copy.
        std::string name = c.name;
        add_default_extension(name, c.mask);
        EXPECT_EQ(name, c.result) << c.name << " with " << c.mask;
    }
}

// Without its backslash the root would become "C:", which full_path takes as the current directory
// of the drive.
TEST(FileNames, ADirectoryLosesItsFinalBackslashButTheRootKeepsIt) {
    EXPECT_EQ(without_trailing_backslash("C:\\SRC\\"), "C:\\SRC");
    EXPECT_EQ(without_trailing_backslash("C:\\SRC"), "C:\\SRC");
    EXPECT_EQ(without_trailing_backslash("C:\\"), "C:\\");
}

TEST(FileNames, FullPathFillsInTheDriveAndTheCurrentDirectory) {
    TestDriver d;
    std::filesystem::create_directories(d.dir() / "sub" / "deep");
    std::string here;
    std::vector<std::pair<std::string, std::string>> results;
    std::vector<std::pair<std::string, int>> errors;
    d.start([&] {
        // The change comes before the read, so that "here" is the directory the relative names
        // below start from.
        dos_change_directory("SUB");
        here = dos_current_directory();
        for (const char* name : {"main.c", "deep\\x.c", ".\\a\\.\\b", "..\\up.c", "..", "\\root.c",
                                 "c:rel.c", "C:\\abs\\Z.C", "deep/slash.c", "deep\\",
                                 "c:", "D:\\OTHER.C", "deep\\..\\..\\sub\\y", "x\\\\y"}) {
            results.emplace_back(name, full_path(name));
        }
        std::string too_long(70, 'A');
        for (std::string name :
             {std::string("..\\..\\..\\..\\..\\..\\..\\..\\..\\.."), std::string("..x\\a"),
              std::string("...\\a"), std::string("1:X"), std::string("D:REL"), too_long}) {
            errors.emplace_back(name, trap_errors([&] { full_path(name); }));
        }
        return 0;
    });
    // The lists are filled inside the run, so they are complete only once it has finished.
    ASSERT_TRUE(d.finished());
    // Must hold before the next line, which cuts the four characters of "\SUB" off the end to get
    // the parent.
    ASSERT_TRUE(here.ends_with("\\SUB")) << here;
    const std::string parent = here.substr(0, here.size() - 4);
    // Same order as the names in the run, since the lists are compared element by element. Dots
    // are resolved from left to right: "deep\..\..\sub\y" goes down to DEEP, back to SUB, up to
    // the parent, then into SUB again, giving Y there.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"main.c", here + "\\MAIN.C"},
        {"deep\\x.c", here + "\\DEEP\\X.C"},
        {".\\a\\.\\b", here + "\\A\\B"},
        {"..\\up.c", parent + "\\UP.C"},
        {"..", parent},
        {"\\root.c", "C:\\ROOT.C"},
        {"c:rel.c", here + "\\REL.C"},
        {"C:\\abs\\Z.C", "C:\\ABS\\Z.C"},
        {"deep/slash.c", here + "\\DEEP\\SLASH.C"},
        {"deep\\", here + "\\DEEP\\"},
        {"c:", here + "\\"},
        {"D:\\OTHER.C", "D:\\OTHER.C"},
        {"deep\\..\\..\\sub\\y", here + "\\Y"},
        {"x\\\\y", here + "\\X\\Y"},
    };
    EXPECT_EQ(results, expected);
    // "..x" and "..." fail although they only begin like "..". "D:REL" fails where "D:\OTHER.C"
    // above passes: only the relative name depends on a current directory on D.
    const std::vector<std::pair<std::string, int>> expected_errors = {
        {"..\\..\\..\\..\\..\\..\\..\\..\\..\\..", 7003},
        {"..x\\a", 7003},
        {"...\\a", 7003},
        {"1:X", 1108},
        {"D:REL", 7015},
        {std::string(70, 'A'), 7206},
    };
    EXPECT_EQ(errors, expected_errors);
}

}  // namespace
}  // namespace kalm

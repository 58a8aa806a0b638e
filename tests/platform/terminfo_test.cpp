// Parameterised capabilities filled in: the common forms by our own hand,
// everything else by the library, both giving the library's bytes.
#include "platform/terminfo.h"

#include <gtest/gtest.h>

#include <string>

namespace kalm {
namespace {

// `%i` adds one to both parameters before they are printed, so cell 0,0 gives "1;1" and cell 24,79
// gives "25;80". ASSERT_EQ ends the test at the first wrong cell.
TEST(TerminfoFormat, FillsInEveryCellOfACursorMove) {
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            ASSERT_EQ(terminfo_format("\x1b[%i%p1%d;%p2%dH", row, column),
                      "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
}

TEST(TerminfoFormat, FillsInTheCommonForms) {
    struct Case {
        const char* format;
        int p1, p2;
        const char* bytes;
    };
    // Without `%i` a number goes out as given, and p2 may come before p1. A format without
    // parameters ignores the values passed.
    const Case cases[] = {
        {"\x1b[%p1%dC", 7, 0, "\x1b[7C"},
        {"\x1b[%p1%dX", 80, 0, "\x1b[80X"},
        {"\x1b[%i%p1%dG", 0, 0, "\x1b[1G"},
        {"\x1b[%i%p1%dd", 24, 0, "\x1b[25d"},
        {"\x1b[%i%p1%d;%p2%dr", 0, 24, "\x1b[1;25r"},
        {"\x1b[%p2%d;%p1%dH", 3, 4, "\x1b[4;3H"},
        {"100%%%p1%d", -5, 0, "100%-5"},
        {"\x1b[H", 9, 9, "\x1b[H"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminfo_format(c.format, c.p1, c.p2), c.bytes) << c.bytes;
}

TEST(TerminfoFormat, LeavesOtherOperatorsToTheLibrary) {
    // The nested conditional picks one of three forms: 1 is below 8 and gives "3" and "1"; 9 is
    // below 16 and gives "9" and 9 - 8 = 1; 100 takes the last branch.
    const std::string setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    EXPECT_EQ(terminfo_format(setaf, 1), "\x1b[31m");
    EXPECT_EQ(terminfo_format(setaf, 9), "\x1b[91m");
    EXPECT_EQ(terminfo_format(setaf, 100), "\x1b[38;5;100m");
    EXPECT_EQ(terminfo_format("\x1b[%p1%{1}%+%dA", 4), "\x1b[5A");
    EXPECT_EQ(terminfo_format("", 1), "");
}

}  // namespace
}  // namespace kalm

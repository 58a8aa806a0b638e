/*
 * Checks the character classes and the upper and lower case mappings over single bytes of the code
 * page. Class counts over all 256 bytes are combined with samples from the groups and their
 * borders, so a byte that slips into a neighbouring group changes a total or fails a sample. The
 * last test ties the two parts together by using the class of a byte to decide which mapping may
 * change it.
 */
#include "runtime/char_class.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/case_mapping.h"

namespace kalm {
namespace {

TEST(CharClass, EveryByteHasTheClassOfItsGroup) {
    // These are 22 different characters. With the count of 22 below, the check of each one proves
    // that the class holds exactly this set.
    const std::string punctuation = "!\"$%'()*+,-./:;<=>[]_|";
    std::map<CharClass, int> counts;
    for (int b = 0; b < 256; ++b) ++counts[char_class(static_cast<std::uint8_t>(b))];
    EXPECT_EQ(counts[CharClass::digit], 10);
    // The sum is 55: the 26 plain letters and 29 national ones, the latter in runs broken by
    // capitals and other signs.
    EXPECT_EQ(counts[CharClass::lower], 26 + 13 + 1 + 6 + 1 + 6 + 1 + 1);
    EXPECT_EQ(counts[CharClass::upper], 26 + 11);
    EXPECT_EQ(counts[CharClass::punctuation], 22);
    EXPECT_EQ(counts[CharClass::terminator], 2);
    EXPECT_EQ(counts[CharClass::line_end], 4);
    // Tab and space are both among the samples below, so a count of two leaves no room for another
    // blank.
    EXPECT_EQ(counts[CharClass::blank], 2);
    for (char c : punctuation) {
        // The cast comes first because plain char may be signed, while the classes are defined on
        // byte values 0 to 255.
        EXPECT_EQ(char_class(static_cast<std::uint8_t>(c)), CharClass::punctuation) << c;
    }
    struct Case {
        std::uint8_t byte;
        CharClass cls;
    };
    // Many samples sit on both sides of a border: 0x8D is the last small letter before the capital
    // 0x8E, and 0xA8 and 0xAB enclose the pair 0xA9 and 0xAA.
    const Case cases[] = {
        {'0', CharClass::digit},    {'9', CharClass::digit},     {'a', CharClass::lower},
        {0x81, CharClass::lower},   {0x8D, CharClass::lower},    {0x8E, CharClass::upper},
        {0x90, CharClass::upper},   {0x91, CharClass::lower},    {0x92, CharClass::upper},
        {0x9C, CharClass::other},   {0xA8, CharClass::other},    {0xA9, CharClass::lower},
        {0xAA, CharClass::upper},   {0xAB, CharClass::other},    {'#', CharClass::other},
        {'\\', CharClass::other},   {'@', CharClass::other},     {'~', CharClass::other},
        {0, CharClass::terminator}, {26, CharClass::terminator}, {10, CharClass::line_end},
        {13, CharClass::line_end},  {9, CharClass::blank},       {' ', CharClass::blank},
        {0xFF, CharClass::other},   {0x7F, CharClass::other},
    };
    for (const Case& c : cases) EXPECT_EQ(char_class(c.byte), c.cls) << int(c.byte);
}

// The underscore is punctuation here, so it ends a word, unlike in C identifiers. National letters
// such as 0x84 and 0x99 count as word characters.
TEST(CharClass, WordCharactersAreDigitsAndLetters) {
    EXPECT_TRUE(is_word_char('7'));
    EXPECT_TRUE(is_word_char('q'));
    EXPECT_TRUE(is_word_char('Q'));
    EXPECT_TRUE(is_word_char(0x84));
    EXPECT_TRUE(is_word_char(0x99));
    EXPECT_FALSE(is_word_char('_'));
    EXPECT_FALSE(is_word_char(' '));
    EXPECT_FALSE(is_word_char('\n'));
    EXPECT_FALSE(is_word_char(0xE1));
}

TEST(CaseMapping, NationalLettersMapAsTheCodePageDoes) {
    struct Case {
        std::uint8_t byte;
        std::uint8_t upper;
        std::uint8_t lower;
    };
    // Some small letters have no capital of their own and go to the plain one: 0xA0 becomes 'A',
    // which lowers to 'a' and not back to 0xA0. Raising and then lowering is therefore no round
    // trip. The capital 0x90 has no small partner and lowers to itself.
    const Case cases[] = {
        {'a', 'A', 'a'},    {'z', 'Z', 'z'},    {'A', 'A', 'a'},    {'Z', 'Z', 'z'},
        {0x81, 0x9A, 0x81}, {0x82, 'E', 0x82},  {0x84, 0x8E, 0x84}, {0x87, 'C', 0x87},
        {0x91, 0x92, 0x91}, {0x94, 0x99, 0x94}, {0x98, 'Y', 0x98},  {0x9B, 0x9D, 0x9B},
        {0x9F, 0x9E, 0x9F}, {0xA0, 'A', 0xA0},  {0xA4, 0xA5, 0xA4}, {0xA9, 0xAA, 0xA9},
        {0x8E, 0x8E, 0x84}, {0x8F, 0x8F, 0x86}, {0x90, 0x90, 0x90}, {0x9A, 0x9A, 0x81},
        {0x9E, 0x9E, 0x9F}, {0xA5, 0xA5, 0xA4}, {0xAA, 0xAA, 0xA9}, {'5', '5', '5'},
        {'_', '_', '_'},    {0xE1, 0xE1, 0xE1}, {'@', '@', '@'},    {'[', '[', '['},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_upper_case(c.byte), c.upper) << int(c.byte);
        EXPECT_EQ(to_lower_case(c.byte), c.lower) << int(c.byte);
    }
}

TEST(CaseMapping, OnlyLettersOfTheOtherCaseChange) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        if (char_class(byte) != CharClass::lower) {
            EXPECT_EQ(to_upper_case(byte), byte) << b;
        }
        if (char_class(byte) != CharClass::upper) {
            EXPECT_EQ(to_lower_case(byte), byte) << b;
        }
        // This holds in one direction only: a small letter always rises to a capital, but the
        // capital 0x90 lowers to itself and stays a capital.
        if (char_class(byte) == CharClass::lower) {
            EXPECT_EQ(char_class(to_upper_case(byte)), CharClass::upper) << b;
        }
    }
}

}  // namespace
}  // namespace kalm

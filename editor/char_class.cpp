/*
 * Classifies single bytes and changes their case through three 256-entry tables, each worked out
 * at compile time from a short list of ranges or pairs. The table builders first give every byte a
 * default (class "other", or the byte itself) and then overwrite the bytes their lists name. At
 * run time the three lookups only index a table, and a byte cannot index outside 256 entries, so
 * they need no range check and hold no changing state.
 */
#include "editor/char_class.h"

#include <array>

namespace kalm {
namespace {

// Both ends belong to the range, so a single byte is written with first equal to last, as 0x91 is.
struct ClassRange {
    std::uint8_t first;
    std::uint8_t last;
    CharClass cls;
};

// Byte ranges that are not "other"; everything not listed is class 5.
constexpr std::array kClassRanges = {
    ClassRange{'0', '9', CharClass::digit},       ClassRange{'a', 'z', CharClass::lower},
    ClassRange{0x81, 0x8D, CharClass::lower},     ClassRange{0x91, 0x91, CharClass::lower},
    ClassRange{0x93, 0x98, CharClass::lower},     ClassRange{0x9B, 0x9B, CharClass::lower},
    ClassRange{0x9F, 0xA4, CharClass::lower},     ClassRange{0xA6, 0xA6, CharClass::lower},
    ClassRange{0xA9, 0xA9, CharClass::lower},     ClassRange{'A', 'Z', CharClass::upper},
    ClassRange{0x8E, 0x90, CharClass::upper},     ClassRange{0x92, 0x92, CharClass::upper},
    ClassRange{0x99, 0x9A, CharClass::upper},     ClassRange{0x9D, 0x9E, CharClass::upper},
    ClassRange{0xA5, 0xA5, CharClass::upper},     ClassRange{0xA7, 0xA7, CharClass::upper},
    ClassRange{0xAA, 0xAA, CharClass::upper},     ClassRange{'!', '"', CharClass::punctuation},
    ClassRange{'$', '%', CharClass::punctuation}, ClassRange{'\'', '/', CharClass::punctuation},
    ClassRange{':', '>', CharClass::punctuation}, ClassRange{'[', '[', CharClass::punctuation},
    ClassRange{']', ']', CharClass::punctuation}, ClassRange{'_', '_', CharClass::punctuation},
    ClassRange{'|', '|', CharClass::punctuation}, ClassRange{0, 0, CharClass::terminator},
    ClassRange{26, 26, CharClass::terminator},    ClassRange{10, 13, CharClass::line_end},
    ClassRange{9, 9, CharClass::blank},           ClassRange{' ', ' ', CharClass::blank},
};

// Ranges are applied in list order, so if two overlapped the later one would win; the present ones
// do not overlap. Bytes left out, such as '#' or 0x9C, stay "other".
constexpr std::array<CharClass, 256> make_class_table() {
    std::array<CharClass, 256> table{};
    for (auto& c : table) c = CharClass::other;
    for (const ClassRange& r : kClassRanges) {
        // An int counter, since a byte counter could never pass a range that ended at 255.
        for (int b = r.first; b <= r.last; ++b) table[b] = r.cls;
    }
    return table;
}

constexpr std::array<CharClass, 256> kClassTable = make_class_table();

// One direction only: a pair in the upper-case list says nothing about the way back.
struct CaseMapping {
    std::uint8_t from;
    std::uint8_t to;
};

// National lower-case letters and their capitals; letters without a capital
// of their own lose their accent.
constexpr std::array kUpperMappings = {
    CaseMapping{0x81, 0x9A}, CaseMapping{0x82, 'E'},  CaseMapping{0x83, 'A'},
    CaseMapping{0x84, 0x8E}, CaseMapping{0x85, 'A'},  CaseMapping{0x86, 0x8F},
    CaseMapping{0x87, 'C'},  CaseMapping{0x88, 'E'},  CaseMapping{0x89, 'E'},
    CaseMapping{0x8A, 'E'},  CaseMapping{0x8B, 'I'},  CaseMapping{0x8C, 'I'},
    CaseMapping{0x8D, 'I'},  CaseMapping{0x91, 0x92}, CaseMapping{0x93, 'O'},
    CaseMapping{0x94, 0x99}, CaseMapping{0x95, 'O'},  CaseMapping{0x96, 'U'},
    CaseMapping{0x97, 'U'},  CaseMapping{0x98, 'Y'},  CaseMapping{0x9B, 0x9D},
    CaseMapping{0x9F, 0x9E}, CaseMapping{0xA0, 'A'},  CaseMapping{0xA1, 'I'},
    CaseMapping{0xA2, 'O'},  CaseMapping{0xA3, 'U'},  CaseMapping{0xA4, 0xA5},
    CaseMapping{0xA6, 0xA7}, CaseMapping{0xA9, 0xAA},
};

// 0x90 (E acute) has no small letter in the code page and stays as it is.
constexpr std::array kLowerMappings = {
    CaseMapping{0x8E, 0x84}, CaseMapping{0x8F, 0x86}, CaseMapping{0x92, 0x91},
    CaseMapping{0x99, 0x94}, CaseMapping{0x9A, 0x81}, CaseMapping{0x9D, 0x9B},
    CaseMapping{0x9E, 0x9F}, CaseMapping{0xA5, 0xA4}, CaseMapping{0xA7, 0xA6},
    CaseMapping{0xAA, 0xA9},
};

// Starts from the identity, shifts the letters first..last, then writes the national pairs over
// the result. With 'a', 'z' and -32, byte 97 ('a') becomes 65 ('A'), 0x84 becomes 0x8E, and '5'
// stays as it is.
template <std::size_t N>
constexpr std::array<std::uint8_t, 256> make_case_table(
    char first, char last, int shift, const std::array<CaseMapping, N>& national) {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<std::uint8_t>(b);
    for (int b = first; b <= last; ++b) table[b] = static_cast<std::uint8_t>(b + shift);
    for (const CaseMapping& m : national) table[m.from] = m.to;
    return table;
}

// The two tables are not inverses: 0x82 goes up to 'E', and 'E' comes down as a plain 'e', so
// changing case twice can lose an accent.
constexpr auto kUpperTable = make_case_table('a', 'z', -32, kUpperMappings);
constexpr auto kLowerTable = make_case_table('A', 'Z', 32, kLowerMappings);

}  // namespace

CharClass char_class(std::uint8_t b) {
    return kClassTable[b];
}

std::uint8_t to_upper_437(std::uint8_t b) {
    return kUpperTable[b];
}

std::uint8_t to_lower_437(std::uint8_t b) {
    return kLowerTable[b];
}

}  // namespace kalm

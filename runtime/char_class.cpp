/*
 * Expands a short list of byte ranges into a 256-entry class table at compile time, so classifying
 * a byte is one lookup. The ranges do not overlap, so their order in the list has no effect; if
 * two ever did, the later one would win.
 */
#include "runtime/char_class.h"

#include <array>

namespace kalm {
namespace {

// Both ends are inclusive; a single byte has first equal to last.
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

// The fill with other is needed because a zeroed table would class every unlisted byte, such as
// '#' or '@', as digit, whose value is 0.
constexpr std::array<CharClass, 256> make_class_table() {
    std::array<CharClass, 256> table{};
    for (auto& c : table) c = CharClass::other;
    for (const ClassRange& r : kClassRanges) {
        // An int counter lets a range that ends at 0xFF finish; a byte counter would wrap to 0.
        for (int b = r.first; b <= r.last; ++b) table[b] = r.cls;
    }
    return table;
}

constexpr std::array<CharClass, 256> kClassTable = make_class_table();

}  // namespace

CharClass char_class(std::uint8_t b) {
    return kClassTable[b];
}

}  // namespace kalm

// The character classes of the 256 code-page-437 bytes, which word motion
// and word deletion share. The national letters of the code page count as
// letters (their case mapping is runtime/case_mapping.h).
#pragma once

#include <cstdint>

namespace kalm {

enum class CharClass : std::uint8_t {
    digit = 0,
    lower = 1,
    upper = 2,
    punctuation = 3,
    terminator = 4,  // NUL and Ctrl-Z
    other = 5,
    line_end = 6,  // LF, VT, FF, CR
    blank = 7,     // TAB and blank
};

CharClass char_class(std::uint8_t b);

// Digits and letters, national letters included; the underscore is not one.
inline bool is_word_char(std::uint8_t b) {
    const CharClass c = char_class(b);
    return c == CharClass::digit || c == CharClass::lower || c == CharClass::upper;
}

}  // namespace kalm

// The character classes of the 256 code-page-437 bytes and the case mapping
// that word motion, word case, block case and the yes/no prompts share. The
// national letters of the code page count as letters.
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

// Bytes outside the lower-case class come back unchanged.
std::uint8_t to_upper_437(std::uint8_t b);
// Bytes outside the upper-case class come back unchanged.
std::uint8_t to_lower_437(std::uint8_t b);

}  // namespace kalm

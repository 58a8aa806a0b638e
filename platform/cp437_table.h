// Code page 437: the Unicode character that shows each of the 256 bytes,
// and a plain ASCII stand-in for terminals without UTF-8.
#pragma once

#include <array>
#include <cstdint>

namespace kalm {

// Byte 0 shows as a blank, as on the PC screen.
inline constexpr std::array<char32_t, 256> kCp437Unicode = {
    // clang-format off
    /* 0x00 */ U' ', U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    /* 0x08 */ U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    /* 0x10 */ U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    /* 0x18 */ U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    /* 0x20 */ U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'',
    /* 0x28 */ U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    /* 0x30 */ U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7',
    /* 0x38 */ U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    /* 0x40 */ U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G',
    /* 0x48 */ U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    /* 0x50 */ U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W',
    /* 0x58 */ U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    /* 0x60 */ U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g',
    /* 0x68 */ U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    /* 0x70 */ U'p', U'q', U'r', U's', U't', U'u', U'v', U'w',
    /* 0x78 */ U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    /* 0x80 */ U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    /* 0x88 */ U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    /* 0x90 */ U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    /* 0x98 */ U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    /* 0xA0 */ U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    /* 0xA8 */ U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    /* 0xB0 */ U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    /* 0xB8 */ U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    /* 0xC0 */ U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    /* 0xC8 */ U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    /* 0xD0 */ U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    /* 0xD8 */ U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    /* 0xE0 */ U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    /* 0xE8 */ U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    /* 0xF0 */ U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    /* 0xF8 */ U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
    // clang-format on
};

// Characters typed that have a near twin in the code page (the Greek beta
// for the sharp s it is drawn with, and the like).
struct UnicodeAlias {
    char32_t unicode;
    std::uint8_t code;
};
inline constexpr std::array kCp437Aliases = {
    UnicodeAlias{U'\u03B2', 0xE1},  // beta
    UnicodeAlias{U'\u03BC', 0xE6},  // mu
    UnicodeAlias{U'\u2126', 0xEA},  // ohm sign
    UnicodeAlias{U'\u2211', 0xE4},  // n-ary summation
    UnicodeAlias{U'\u03D5', 0xED},  // phi symbol
    UnicodeAlias{U'\u2205', 0xED},  // empty set
    UnicodeAlias{U'\u2208', 0xEE},  // element of
};

// ASCII stand-ins: letters without their accents, lines as + - |, shades
// and blocks as #, symbols by their nearest printable look.
inline constexpr std::array<char, 256> kCp437Ascii = {
    // clang-format off
    /* 0x00 */ ' ', 'o', 'o', 'v', 'o', 'o', 'o', '*',
    /* 0x08 */ '#', 'o', '#', 'm', 'f', 'd', 'd', '*',
    /* 0x10 */ '>', '<', '|', '!', 'P', 'S', '_', '|',
    /* 0x18 */ '^', 'v', '>', '<', 'L', '-', '^', 'v',
    /* 0x20 */ ' ', '!', '"', '#', '$', '%', '&', '\'',
    /* 0x28 */ '(', ')', '*', '+', ',', '-', '.', '/',
    /* 0x30 */ '0', '1', '2', '3', '4', '5', '6', '7',
    /* 0x38 */ '8', '9', ':', ';', '<', '=', '>', '?',
    /* 0x40 */ '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G',
    /* 0x48 */ 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    /* 0x50 */ 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W',
    /* 0x58 */ 'X', 'Y', 'Z', '[', '\\', ']', '^', '_',
    /* 0x60 */ '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g',
    /* 0x68 */ 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',
    /* 0x70 */ 'p', 'q', 'r', 's', 't', 'u', 'v', 'w',
    /* 0x78 */ 'x', 'y', 'z', '{', '|', '}', '~', '^',
    /* 0x80 */ 'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c',
    /* 0x88 */ 'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A',
    /* 0x90 */ 'E', 'a', 'A', 'o', 'o', 'o', 'u', 'u',
    /* 0x98 */ 'y', 'O', 'U', 'c', 'L', 'Y', 'P', 'f',
    /* 0xA0 */ 'a', 'i', 'o', 'u', 'n', 'N', 'a', 'o',
    /* 0xA8 */ '?', '-', '-', '%', '%', '!', '<', '>',
    /* 0xB0 */ '#', '#', '#', '|', '+', '+', '+', '+',
    /* 0xB8 */ '+', '+', '|', '+', '+', '+', '+', '+',
    /* 0xC0 */ '+', '+', '+', '+', '-', '+', '+', '+',
    /* 0xC8 */ '+', '+', '+', '+', '+', '=', '+', '+',
    /* 0xD0 */ '+', '+', '+', '+', '+', '+', '+', '+',
    /* 0xD8 */ '+', '+', '+', '#', '#', '#', '#', '#',
    /* 0xE0 */ 'a', 'B', 'G', 'p', 'S', 's', 'u', 't',
    /* 0xE8 */ 'F', 'T', 'O', 'd', '8', 'f', 'e', 'n',
    /* 0xF0 */ '=', '+', '>', '<', '(', ')', '/', '~',
    /* 0xF8 */ 'o', '.', '.', 'V', 'n', '2', '#', ' ',
    // clang-format on
};

}  // namespace kalm

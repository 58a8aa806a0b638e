// BIOS key codes: the scan codes of the keys that give no character, and
// the character codes the program names.
#pragma once

#include <cstdint>

namespace kalm::bios {

// Scan codes.
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t kF1 = 59;       // F1..F10 are 59..68
constexpr std::uint8_t kShiftF1 = 84;  // Shift-F1..F10 are 84..93
constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl-F1..F10 are 94..103
constexpr std::uint8_t kAltF1 = 104;   // Alt-F1..F10 are 104..113
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPgUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPgDn = 81;
constexpr std::uint8_t kIns = 82;
constexpr std::uint8_t kDel = 83;
constexpr std::uint8_t kCtrlLeft = 115;
constexpr std::uint8_t kCtrlRight = 116;
constexpr std::uint8_t kCtrlEnd = 117;
constexpr std::uint8_t kCtrlPgDn = 118;
constexpr std::uint8_t kCtrlHome = 119;
constexpr std::uint8_t kAlt1 = 120;  // Alt-1..Alt-9, Alt-0 are 120..129
constexpr std::uint8_t kCtrlPgUp = 132;
// Not the BIOS's: the terminal's marks around a paste (bracketed paste).
// No key table binds them, so wherever keys are read as commands the marks
// vanish and the pasted characters come as typed keys.
constexpr std::uint8_t kPasteStart = 0xF0;
constexpr std::uint8_t kPasteEnd = 0xF1;

// Character codes.
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kCtrlBackspace = 127;

// The scan code of Alt with a letter (by its key row), 0 for a non-letter.
constexpr std::uint8_t alt_letter_scan(char letter) {
    constexpr const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr std::uint8_t first[] = {16, 30, 44};
    const char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i] != 0; ++i)
            if (rows[r][i] == up) return static_cast<std::uint8_t>(first[r] + i);
    return 0;
}

}  // namespace kalm::bios

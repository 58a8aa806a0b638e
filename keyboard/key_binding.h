// Key sequences and the key table entry that binds a command to them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kalm {

// A key code from the command reader: 0..255 a plain character, 261..368 a
// command number.
using KeyCode = std::uint16_t;
using CommandId = std::uint16_t;

// Up to 4 key bytes ended by 0xFF; an extended key takes two (0, scan); a
// sequence starting with 0xFF is unbound.
using KeySequence = std::array<std::uint8_t, 4>;
constexpr std::uint8_t kSequenceEnd = 0xFF;
constexpr KeySequence kNoKeys = {0xFF, 0xFF, 0xFF, 0xFF};

struct KeyBinding {
    CommandId command;
    KeySequence primary;
    KeySequence alternate;
};

// A key table with the command numbers of its first and last entries; the
// entry of command c is entries[c - first].
struct KeyTable {
    std::span<const KeyBinding> entries;
    CommandId first;
    CommandId last;
};

// The editor's two built-in tables (their data lives with the editor).
const KeyTable& editor_key_table();  // commands 261..344
const KeyTable& global_key_table();  // commands 345..368

}  // namespace kalm

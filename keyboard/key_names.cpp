/*
 * Turns stored key bytes into readable text and lays out one help line for a command. The line
 * builder asks for the primary and then the alternate binding; each request searches the given key
 * table, and the sequence found is spelled out key by key, through the scan code table for
 * extended keys and by arithmetic for plain ones. No state is kept between calls, and an unbound
 * or unknown command simply yields empty text, which the line builder fills with blanks.
 */
#include "keyboard/key_names.h"

#include <array>

namespace kalm {
namespace {

constexpr int kFirstNamedScan = 16;
constexpr int kLastNamedScan = 132;

// Names by scan code, 16..132. The arrow keys are shown by their CP437 arrow
// glyphs; 26 is the national letter on that key.
// clang-format off
constexpr std::array<std::string_view, kLastNamedScan - kFirstNamedScan + 1> kScanNames = {
    "Alt-Q", "Alt-W", "Alt-E", "Alt-R", "Alt-T", "Alt-Y", "Alt-U", "Alt-I", "Alt-O", "Alt-P", // 16..25
    "Alt-\x8F",                                                                               // 26
    "???", "???", "???",                                                                      // 27..29
    "Alt-A", "Alt-S", "Alt-D", "Alt-F", "Alt-G", "Alt-H", "Alt-J", "Alt-K", "Alt-L",          // 30..38
    "", "", "", "", "",                                                                       // 39..43
    "Alt-Z", "Alt-X", "Alt-C", "Alt-V", "Alt-B", "Alt-N", "Alt-M",                            // 44..50
    "", "", "", "", "", "", "", "",                                                           // 51..58
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",                              // 59..68
    "", "",                                                                                   // 69, 70
    "Home", "\x18", "PgUp", "", "\x1B", "", "\x1A", "", "End", "\x19", "PgDn", "Ins", "Del",  // 71..83
    "Shift-F1", "Shift-F2", "Shift-F3", "Shift-F4", "Shift-F5",                               // 84..88
    "Shift-F6", "Shift-F7", "Shift-F8", "Shift-F9", "Shift-F10",                              // 89..93
    "Ctrl-F1", "Ctrl-F2", "Ctrl-F3", "Ctrl-F4", "Ctrl-F5",                                    // 94..98
    "Ctrl-F6", "Ctrl-F7", "Ctrl-F8", "Ctrl-F9", "Ctrl-F10",                                   // 99..103
    "Alt-F1", "Alt-F2", "Alt-F3", "Alt-F4", "Alt-F5",                                         // 104..108
    "Alt-F6", "Alt-F7", "Alt-F8", "Alt-F9", "Alt-F10",                                        // 109..113
    "",                                                                                       // 114
    "Ctrl-\x1B", "Ctrl-\x1A",                                                                 // 115, 116
    "Ctrl-End", "Ctrl-PgDn", "Ctrl-Home",                                                     // 117..119
    "", "", "", "", "", "", "", "", "", "", "", "",                                           // 120..131
    "Ctrl-PgUp",                                                                              // 132
};
// clang-format on

// Help line columns: the primary keys start where the command name is cut,
// the alternate keys at the next column, and the line ends at the last.
constexpr std::size_t kPrimaryColumn = 27;
// Each key field is 21 characters wide: 27..47 for the primary keys and 48..68 for the alternate
// ones.
constexpr std::size_t kAlternateColumn = 48;
constexpr std::size_t kLineWidth = 69;

// Only lengthens: text already at or beyond the width is left as it is, so callers that need a cut
// must resize as well.
void pad_to(std::string& s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
}

}  // namespace

// Scan 0x3B is 59, index 59 - 16 = 43, which gives "F1". Scans inside the range that have no name
// give an empty string, while those outside it give "?".
std::string scan_code_name(std::uint8_t scan) {
    // The test must come before the subtraction, because scan 15 would give index -1 and the array
    // access is unchecked.
    if (scan < kFirstNamedScan || scan > kLastNamedScan) return "?";
    return std::string(kScanNames[scan - kFirstNamedScan]);
}

std::string char_key_name(std::uint8_t byte) {
    // Adding 64 maps a control code to its letter: 5 becomes 69, 'E', so the name is "Ctrl-E".
    // Backspace, stored as 8, therefore shows as "Ctrl-H", and 27 shows as "Ctrl-[".
    if (byte <= 27) return std::string("Ctrl-") + static_cast<char>(byte + 64);
    if (byte == 127) return "Ctrl-BackSpace";
    // The remaining bytes, 28..31 and those above 127 included, are passed through unchanged as
    // one character.
    return std::string(1, static_cast<char>(byte));
}

// The bytes 00 68 31 FF become "Alt-F1 1 ": 0 and 0x68 make one key, 0x31 is the character '1',
// and 0xFF stops the loop.
std::string sequence_name(const KeySequence& sequence) {
    std::string name;
    // The size test comes first so that a sequence using all four bytes, with no end mark, stops
    // without reading past the array.
    for (std::size_t i = 0; i < sequence.size() && sequence[i] != kSequenceEnd; ++i) {
        if (sequence[i] == 0) {
            // An extended key: 0 and its scan code are one key.
            if (++i == sequence.size()) break;
            name += scan_code_name(sequence[i]);
        } else {
            name += char_key_name(sequence[i]);
        }
        // Every key is followed by a space, the last one too, and that space counts towards the
        // column widths.
        name += ' ';
    }
    return name;
}

// Searches by command number instead of computing an index, so it does not depend on the order of
// the table it is given.
std::string binding_name(CommandId command, BindingSelector which, const KeyTable& table) {
    const std::size_t count = static_cast<std::size_t>(table.last - table.first + 1);
    // Both limits apply, so a number range larger than the span cannot cause a read past its end.
    for (std::size_t i = 0; i < count && i < table.entries.size(); ++i) {
        const KeyBinding& entry = table.entries[i];
        if (entry.command != command) continue;
        return sequence_name(which == BindingSelector::primary ? entry.primary : entry.alternate);
    }
    // A command not in the table gives the same empty text as one whose sequence is unbound.
    return {};
}

// For kLineUp the result is "Line up" padded to column 27, the up arrow glyph, "Ctrl-E" at column
// 48, then blanks up to 69.
std::string key_list_line(std::string_view item_text, CommandId command, const KeyTable& table) {
    std::string line(item_text);
    // Padding first means the resize below can only shorten the text; growing a string with resize
    // would add zero bytes instead of blanks.
    pad_to(line, kAlternateColumn);
    line.resize(kPrimaryColumn);
    line += binding_name(command, BindingSelector::primary, table);
    pad_to(line, kAlternateColumn);
    // Cuts primary key text longer than 21 characters, so the alternate keys start at the same
    // column on every line.
    line.resize(kAlternateColumn);
    line += binding_name(command, BindingSelector::alternate, table);
    // The last field is padded but not cut, so long alternate key text would make the line longer
    // than 69.
    pad_to(line, kLineWidth);
    return line;
}

}  // namespace kalm

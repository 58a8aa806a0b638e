/*
 * Turns a key script into a vector of BIOS keys in one left-to-right pass. A byte outside angle
 * brackets becomes a character key as it stands, while bracketed text is resolved by a chain of
 * lookups: the fixed table, numeric forms, function keys, then Ctrl and Alt with a single
 * character. The first form that yields a key wins, and a name that none accepts raises
 * std::invalid_argument, so the caller never gets a partial list. No state is kept between calls.
 */
#include "platform/key_notation.h"

#include <array>
#include <stdexcept>
#include <string>

#include "platform/bios_keys.h"

namespace kalm {
namespace {

struct NamedKey {
    std::string_view name;
    BiosKey key;
};

constexpr BiosKey ext(std::uint8_t scan) {
    return BiosKey{0, scan};
}
constexpr BiosKey chr(std::uint8_t ch) {
    return BiosKey{ch, 0};
}

constexpr std::array kNamedKeys = {
    NamedKey{"Enter", chr(bios::kEnter)},
    NamedKey{"Esc", chr(bios::kEsc)},
    NamedKey{"Tab", chr(bios::kTab)},
    NamedKey{"BS", chr(bios::kBackspace)},
    NamedKey{"Ctrl-BS", chr(bios::kCtrlBackspace)},
    NamedKey{"Shift-Tab", ext(bios::kShiftTab)},
    NamedKey{"Up", ext(bios::kUp)},
    NamedKey{"Down", ext(bios::kDown)},
    NamedKey{"Left", ext(bios::kLeft)},
    NamedKey{"Right", ext(bios::kRight)},
    NamedKey{"Home", ext(bios::kHome)},
    NamedKey{"End", ext(bios::kEnd)},
    NamedKey{"PgUp", ext(bios::kPgUp)},
    NamedKey{"PgDn", ext(bios::kPgDn)},
    NamedKey{"Ins", ext(bios::kIns)},
    NamedKey{"Del", ext(bios::kDel)},
    NamedKey{"Ctrl-Left", ext(bios::kCtrlLeft)},
    NamedKey{"Ctrl-Right", ext(bios::kCtrlRight)},
    NamedKey{"Ctrl-Home", ext(bios::kCtrlHome)},
    NamedKey{"Ctrl-End", ext(bios::kCtrlEnd)},
    NamedKey{"Ctrl-PgUp", ext(bios::kCtrlPgUp)},
    NamedKey{"Ctrl-PgDn", ext(bios::kCtrlPgDn)},
    NamedKey{"F11", ext(bios::kF11)},
    NamedKey{"F12", ext(bios::kF12)},
    NamedKey{"lt", chr('<')},
    NamedKey{"PasteStart", ext(bios::kPasteStart)},
    NamedKey{"PasteEnd", ext(bios::kPasteEnd)},
};

int parse_number(std::string_view s) {
    if (s.empty()) throw std::invalid_argument("empty key number");
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') throw std::invalid_argument("bad key number: " + std::string(s));
        n = n * 10 + (c - '0');
    }
    // Callers narrow the result to a byte, so without this limit 256 would silently become 0.
    if (n > 255) throw std::invalid_argument("key number too large: " + std::string(s));
    return n;
}

// F1..F10 with an optional modifier prefix; 0 when not a function key.
std::uint8_t function_key_scan(std::string_view name) {
    // Stays in force when no prefix matches, so a bare F3 counts from the unshifted base.
    std::uint8_t base = bios::kF1;
    for (auto [prefix, first] : {std::pair{std::string_view("Shift-"), bios::kShiftF1},
                                 std::pair{std::string_view("Ctrl-"), bios::kCtrlF1},
                                 std::pair{std::string_view("Alt-"), bios::kAltF1}}) {
        if (name.starts_with(prefix)) {
            name.remove_prefix(prefix.size());
            base = first;
            break;
        }
    }
    if (name.size() < 2 || name[0] != 'F') return 0;
    const std::string_view digits = name.substr(1);
    // Names such as Foo also get here; returning 0 lets the caller go on to its other forms
    // instead of failing with a number error.
    for (char c : digits)
        if (c < '0' || c > '9') return 0;
    const int n = parse_number(digits);
    if (n < 1 || n > 10) return 0;
    // Relies on the ten scan codes of each group being consecutive: Shift-F3 gives kShiftF1 + 2.
    return static_cast<std::uint8_t>(base + n - 1);
}

// The exact table goes first, which is how F11 and F12 are found, since function_key_scan accepts
// only 1 to 10.
BiosKey named_key(std::string_view name) {
    for (const auto& k : kNamedKeys)
        if (k.name == name) return k.key;
    if (name.starts_with("#")) return chr(static_cast<std::uint8_t>(parse_number(name.substr(1))));
    if (name.starts_with("0:")) return ext(static_cast<std::uint8_t>(parse_number(name.substr(2))));
    if (const auto scan = function_key_scan(name)) return ext(scan);
    if (name.size() == 6 && name.starts_with("Ctrl-")) {
        const char c = name[5];
        // Masking to the low five bits makes case irrelevant: K (0x4B) and k (0x6B) both give 11.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '[' && c <= '_') || c == '@')
            return chr(static_cast<std::uint8_t>(c & 0x1F));
    }
    if (name.size() == 5 && name.starts_with("Alt-")) {
        const char c = name[4];
        if (c >= '1' && c <= '9') return ext(static_cast<std::uint8_t>(bios::kAlt1 + (c - '1')));
        // Zero comes after 9, as on the keyboard's digit row, hence offset 9 and not -1.
        if (c == '0') return ext(static_cast<std::uint8_t>(bios::kAlt1 + 9));
        // A scan of 0 means the character has no Alt code, and the name falls through to the
        // error.
        if (const auto scan = bios::alt_letter_scan(c)) return ext(scan);
    }
    throw std::invalid_argument("unknown key name: <" + std::string(name) + ">");
}

}  // namespace

std::vector<BiosKey> parse_key_notation(std::string_view keys) {
    std::vector<BiosKey> out;
    for (std::size_t i = 0; i < keys.size();) {
        if (keys[i] == '<') {
            // In abc<F2>, i is 3 and close is 6, so the name is the 2 characters from index 4 and
            // reading resumes at 7.
            const auto close = keys.find('>', i + 1);
            if (close == std::string_view::npos) throw std::invalid_argument("unclosed <");
            out.push_back(named_key(keys.substr(i + 1, close - i - 1)));
            i = close + 1;
        } else {
            // Bytes are not decoded as UTF-8 here; one above 0x7F becomes that same character
            // code.
            out.push_back(chr(static_cast<std::uint8_t>(keys[i])));
            ++i;
        }
    }
    return out;
}

}  // namespace kalm

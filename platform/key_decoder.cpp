#include "platform/key_decoder.h"

#include <array>
#include <optional>

#include "platform/bios_keys.h"
#include "platform/cp437_table.h"

namespace kalm {
namespace {

constexpr std::uint8_t kEscByte = 0x1B;
// A control sequence longer than this is garbage, not a key.
constexpr std::size_t kMaxSequence = 32;

// Modifier bits of the xterm parameter (value - 1); meta counts as Alt.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

constexpr BiosKey chr(std::uint8_t c) {
    return BiosKey{c, 0};
}
constexpr BiosKey ext(std::uint8_t scan) {
    return BiosKey{0, scan};
}

// The grey cursor and editing keys: plain, with Ctrl, with Alt (the
// enhanced keyboard's codes). Shift gives the plain key.
enum GreyKey : std::uint8_t {
    kUpKey,
    kDownKey,
    kLeftKey,
    kRightKey,
    kHomeKey,
    kEndKey,
    kPgUpKey,
    kPgDnKey,
    kInsKey,
    kDelKey
};
struct GreyCodes {
    std::uint8_t plain, ctrl, alt;
};
constexpr std::array<GreyCodes, 10> kGreyCodes = {{
    {bios::kUp, 141, 152},
    {bios::kDown, 145, 160},
    {bios::kLeft, bios::kCtrlLeft, 155},
    {bios::kRight, bios::kCtrlRight, 157},
    {bios::kHome, bios::kCtrlHome, 151},
    {bios::kEnd, bios::kCtrlEnd, 159},
    {bios::kPgUp, bios::kCtrlPgUp, 153},
    {bios::kPgDn, bios::kCtrlPgDn, 161},
    {bios::kIns, 146, 162},
    {bios::kDel, 147, 163},
}};

// The BIOS lets Alt win over Ctrl, and Ctrl over Shift.
BiosKey grey_key(GreyKey k, int mods) {
    const GreyCodes& c = kGreyCodes[k];
    if (mods & (kAlt | kMeta)) return ext(c.alt);
    if (mods & kCtrl) return ext(c.ctrl);
    return ext(c.plain);
}

// Function key n (1..12) with modifiers.
BiosKey function_key(int n, int mods) {
    if (n >= 11) {
        const std::uint8_t base = n == 11 ? bios::kF11 : bios::kF12;
        if (mods & (kAlt | kMeta)) return ext(base + 6);
        if (mods & kCtrl) return ext(base + 4);
        if (mods & kShift) return ext(base + 2);
        return ext(base);
    }
    const int i = n - 1;
    if (mods & (kAlt | kMeta)) return ext(bios::kAltF1 + i);
    if (mods & kCtrl) return ext(bios::kCtrlF1 + i);
    if (mods & kShift) return ext(bios::kShiftF1 + i);
    return ext(bios::kF1 + i);
}

// Alt with a printable key: the scan code of the key's position; none for
// keys the BIOS gives no Alt code.
std::optional<BiosKey> alt_key(std::uint8_t c) {
    if (const std::uint8_t s = bios::alt_letter_scan(static_cast<char>(c)); s != 0) return ext(s);
    if (c >= '1' && c <= '9') return ext(bios::kAlt1 + (c - '1'));
    if (c == '0') return ext(bios::kAlt1 + 9);
    struct Punct {
        char c;
        std::uint8_t scan;
    };
    constexpr std::array kPunct = {
        Punct{'-', 130}, Punct{'=', 131}, Punct{'[', 26}, Punct{']', 27},
        Punct{';', 39},  Punct{'\'', 40}, Punct{'`', 41}, Punct{'\\', 43},
        Punct{',', 51},  Punct{'.', 52},  Punct{'/', 53},
    };
    for (const Punct& p : kPunct)
        if (p.c == static_cast<char>(c)) return ext(p.scan);
    if (c == ' ') return chr(' ');
    return std::nullopt;
}

// What a sequence names: a grey key or a function key, with the modifiers
// the sequence itself stands for.
struct SequenceKey {
    bool function;
    std::uint8_t index;  // GreyKey, or the function key's number 1..12
    int mods;
};
constexpr SequenceKey grey(GreyKey k, int mods = 0) {
    return {false, k, mods};
}
constexpr SequenceKey fkey(int n, int mods = 0) {
    return {true, static_cast<std::uint8_t>(n), mods};
}

// The numbered keys of the VT220 form CSI n ~, with the Linux console's and
// rxvt's numbers.
struct NumberedKey {
    int number;
    SequenceKey key;
};
constexpr std::array kNumberedKeys = {
    NumberedKey{1, grey(kHomeKey)},
    NumberedKey{2, grey(kInsKey)},
    NumberedKey{3, grey(kDelKey)},
    NumberedKey{4, grey(kEndKey)},
    NumberedKey{5, grey(kPgUpKey)},
    NumberedKey{6, grey(kPgDnKey)},
    NumberedKey{7, grey(kHomeKey)},
    NumberedKey{8, grey(kEndKey)},
    NumberedKey{11, fkey(1)},
    NumberedKey{12, fkey(2)},
    NumberedKey{13, fkey(3)},
    NumberedKey{14, fkey(4)},
    NumberedKey{15, fkey(5)},
    NumberedKey{17, fkey(6)},
    NumberedKey{18, fkey(7)},
    NumberedKey{19, fkey(8)},
    NumberedKey{20, fkey(9)},
    NumberedKey{21, fkey(10)},
    NumberedKey{23, fkey(11)},
    NumberedKey{24, fkey(12)},
    // F13..F20, which the Linux console sends for Shift-F1..Shift-F8.
    NumberedKey{25, fkey(1, kShift)},
    NumberedKey{26, fkey(2, kShift)},
    NumberedKey{28, fkey(3, kShift)},
    NumberedKey{29, fkey(4, kShift)},
    NumberedKey{31, fkey(5, kShift)},
    NumberedKey{32, fkey(6, kShift)},
    NumberedKey{33, fkey(7, kShift)},
    NumberedKey{34, fkey(8, kShift)},
};

// Keys named by the final letter of a CSI or SS3 sequence.
struct LetterKey {
    char final;
    SequenceKey key;
};
constexpr std::array kLetterKeys = {
    LetterKey{'A', grey(kUpKey)},
    LetterKey{'B', grey(kDownKey)},
    LetterKey{'C', grey(kRightKey)},
    LetterKey{'D', grey(kLeftKey)},
    LetterKey{'H', grey(kHomeKey)},
    LetterKey{'F', grey(kEndKey)},
    LetterKey{'P', fkey(1)},
    LetterKey{'Q', fkey(2)},
    LetterKey{'R', fkey(3)},
    LetterKey{'S', fkey(4)},
    // rxvt: CSI a..d are Shift with the arrows (Shift leaves them alone).
    LetterKey{'a', grey(kUpKey)},
    LetterKey{'b', grey(kDownKey)},
    LetterKey{'c', grey(kRightKey)},
    LetterKey{'d', grey(kLeftKey)},
};
// rxvt: SS3 a..d are Ctrl with the arrows.
constexpr std::array kSs3LetterKeys = {
    LetterKey{'a', grey(kUpKey, kCtrl)},
    LetterKey{'b', grey(kDownKey, kCtrl)},
    LetterKey{'c', grey(kRightKey, kCtrl)},
    LetterKey{'d', grey(kLeftKey, kCtrl)},
};

// The keypad in application mode (SS3 and a letter) sends its characters.
struct KeypadKey {
    char final;
    std::uint8_t ch;
};
constexpr std::array kKeypadKeys = {
    KeypadKey{'M', bios::kEnter}, KeypadKey{'X', '='}, KeypadKey{'j', '*'}, KeypadKey{'k', '+'},
    KeypadKey{'l', ','},          KeypadKey{'m', '-'}, KeypadKey{'n', '.'}, KeypadKey{'o', '/'},
    KeypadKey{'p', '0'},          KeypadKey{'q', '1'}, KeypadKey{'r', '2'}, KeypadKey{'s', '3'},
    KeypadKey{'t', '4'},          KeypadKey{'u', '5'}, KeypadKey{'v', '6'}, KeypadKey{'w', '7'},
    KeypadKey{'x', '8'},          KeypadKey{'y', '9'},
};

BiosKey sequence_key(const SequenceKey& k, int mods) {
    mods |= k.mods;
    return k.function ? function_key(k.index, mods) : grey_key(static_cast<GreyKey>(k.index), mods);
}

template <class Table>
std::optional<BiosKey> letter_key(const Table& table, char final, int mods) {
    for (const LetterKey& k : table)
        if (k.final == final) return sequence_key(k.key, mods);
    return std::nullopt;
}

// What one step of decoding found.
struct Step {
    std::size_t used = 0;  // 0: more bytes are needed
    std::optional<BiosKey> key;
    bool rejected = false;
};

Step need_more() {
    return Step{};
}
Step drop(std::size_t used) {
    return Step{used, std::nullopt, false};
}
Step give(std::size_t used, std::optional<BiosKey> key) {
    return Step{used, key, false};
}
Step reject(std::size_t used) {
    return Step{used, std::nullopt, true};
}

// A character code from a key report that names the key by its Unicode
// value (CSI u, and xterm's modifyOtherKeys form CSI 27 ; m ; c ~).
Step character_key(std::size_t used, int code, int mods) {
    const bool alt = mods & (kAlt | kMeta);
    const bool ctrl = mods & kCtrl;
    const bool shift = mods & kShift;
    switch (code) {
        case 127:
        case 8:
            if (ctrl) return give(used, chr(bios::kCtrlBackspace));
            if (alt) return give(used, ext(14));
            return give(used, chr(bios::kBackspace));
        case 13:
            if (alt) return give(used, ext(28));
            return give(used, chr(ctrl ? bios::kLineFeed : bios::kEnter));
        case 9:
            if (alt) return give(used, ext(165));
            if (ctrl) return give(used, ext(148));
            if (shift) return give(used, ext(bios::kShiftTab));
            return give(used, chr(bios::kTab));
        case 27:
            return give(used, alt ? ext(1) : chr(bios::kEsc));
        default:
            break;
    }
    if (code >= 0x80) {
        const int c = cp437_from_unicode(static_cast<char32_t>(code));
        if (c < 0) return reject(used);
        return give(used, chr(static_cast<std::uint8_t>(c)));
    }
    if (code < 0x20 || code > 0x7E) return drop(used);
    const auto c = static_cast<std::uint8_t>(code);
    if (alt) return give(used, alt_key(c));
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (ctrl) {
        if (letter) return give(used, chr(c & 0x1F));
        switch (c) {
            case '2':
            case '@':
            case ' ':
                return give(used, c == ' ' ? chr(' ') : ext(3));
            case '6':
            case '^':
                return give(used, chr(30));
            case '[':
                return give(used, chr(27));
            case '\\':
                return give(used, chr(28));
            case ']':
                return give(used, chr(29));
            case '-':
            case '_':
                return give(used, chr(31));
            default:
                return drop(used);
        }
    }
    if (shift && c >= 'a' && c <= 'z') return give(used, chr(c - 32));
    return give(used, chr(c));
}

Step tilde_key(std::size_t used, int n, int mods) {
    for (const NumberedKey& k : kNumberedKeys)
        if (k.number == n) return give(used, sequence_key(k.key, mods));
    return drop(used);
}

struct Params {
    std::array<int, 4> value{};
    int count = 0;
    bool is_private = false;
    // The xterm modifier bits of parameter i (1 when absent).
    int mods(int i) const { return i < count && value[i] > 1 ? value[i] - 1 : 0; }
    int at(int i, int otherwise) const { return i < count && value[i] > 0 ? value[i] : otherwise; }
};

// Reads parameter bytes from s[start]; returns the index of the final byte,
// 0 when the sequence is not complete yet, or npos when it is broken.
std::size_t read_params(std::string_view s, std::size_t start, Params& p) {
    std::size_t i = start;
    if (i < s.size() && s[i] >= 0x3C && s[i] <= 0x3F) {
        p.is_private = true;
        ++i;
    }
    bool sub = false;  // inside a ':' sub-parameter, which is not needed
    bool any = false;
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= '0' && c <= '9') {
            if (!any) {
                if (p.count < static_cast<int>(p.value.size())) ++p.count;
                any = true;
            }
            if (!sub && p.count <= static_cast<int>(p.value.size())) {
                int& v = p.value[p.count - 1];
                if (v < 100000) v = v * 10 + (c - '0');
            }
        } else if (c == ';') {
            if (!any && p.count < static_cast<int>(p.value.size())) ++p.count;
            any = false;
            sub = false;
        } else if (c == ':') {
            sub = true;
        } else if (c >= 0x3C && c <= 0x3F) {
            p.is_private = true;
        } else if ((c >= 0x40 && c <= 0x7E) || c == '$') {
            return i;
        } else if (c >= 0x20 && c <= 0x2F) {
            // intermediate bytes: only in sequences that are no keys
            p.is_private = true;
        } else {
            return std::string_view::npos;
        }
        if (i >= kMaxSequence) return std::string_view::npos;
    }
    return 0;
}

// s starts with ESC [ (after an optional extra ESC when alt is set).
Step decode_csi(std::string_view s, bool final, int alt) {
    if (s.size() == 2) return final ? give(2, alt_key('[')) : need_more();
    if (s[2] == '[') {
        // The Linux console's F1..F5: ESC [ [ A..E.
        if (s.size() == 3) return final ? drop(3) : need_more();
        const char c = s[3];
        if (c >= 'A' && c <= 'E') return give(4, function_key(c - 'A' + 1, alt));
        return drop(3);
    }
    Params p;
    const std::size_t end = read_params(s, 2, p);
    if (end == std::string_view::npos) {
        std::size_t bad = 2;
        while (bad < s.size() && static_cast<unsigned char>(s[bad]) >= 0x20 &&
               static_cast<unsigned char>(s[bad]) < 0x7F && bad < kMaxSequence)
            ++bad;
        return drop(bad);
    }
    if (end == 0) return final ? drop(s.size()) : need_more();
    const std::size_t used = end + 1;
    if (p.is_private) return drop(used);
    const char f = s[end];
    const int mods = p.mods(1) | alt;
    switch (f) {
        case '~':
            if (p.at(0, 0) == 27) return character_key(used, p.at(2, 0), p.mods(1) | alt);
            if (p.at(0, 0) == 200) return give(used, ext(bios::kPasteStart));
            if (p.at(0, 0) == 201) return give(used, ext(bios::kPasteEnd));
            return tilde_key(used, p.at(0, 0), mods);
        // rxvt marks modified editing keys by the final byte.
        case '^':
            return tilde_key(used, p.at(0, 0), kCtrl | alt);
        case '$':
            return tilde_key(used, p.at(0, 0), kShift | alt);
        case '@':
            return tilde_key(used, p.at(0, 0), kCtrl | kShift | alt);
        case 'u':
            return character_key(used, p.at(0, 0), mods);
        case 'Z':
            return give(used, ext(bios::kShiftTab));
        default:
            return give(used, letter_key(kLetterKeys, f, mods));
    }
}

// s starts with ESC O.
Step decode_ss3(std::string_view s, bool final, int alt) {
    if (s.size() == 2) return final ? give(2, alt_key('O')) : need_more();
    Params p;
    const std::size_t end = read_params(s, 2, p);
    if (end == std::string_view::npos) return drop(2);
    if (end == 0) return final ? drop(s.size()) : need_more();
    const std::size_t used = end + 1;
    const char f = s[end];
    // Older xterms put the modifier as the only parameter: ESC O 5 P.
    const int mods = (p.count >= 2 ? p.mods(1) : p.mods(0)) | alt;
    for (const KeypadKey& k : kKeypadKeys)
        if (k.final == f) return give(used, chr(k.ch));
    if (const auto key = letter_key(kSs3LetterKeys, f, mods)) return give(used, key);
    return give(used, letter_key(kLetterKeys, f, mods));
}

// One UTF-8 character, to its code-page-437 code.
Step decode_utf8(std::string_view s, bool final) {
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t length;
    char32_t c;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return reject(1);
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= s.size()) return final ? reject(s.size()) : need_more();
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return reject(i);
        c = (c << 6) | (b & 0x3F);
    }
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return reject(length);
    const int code = cp437_from_unicode(c);
    if (code < 0) return reject(length);
    return give(length, chr(static_cast<std::uint8_t>(code)));
}

Step decode_plain(std::uint8_t b) {
    if (b == 0x7F || b == 0x08) return give(1, chr(bios::kBackspace));
    // Ctrl-Space and Ctrl-@ send NUL: the PC's Ctrl-2.
    if (b == 0x00) return give(1, ext(3));
    return give(1, chr(b));
}

Step decode_one(std::string_view s, bool final) {
    const auto b = static_cast<unsigned char>(s[0]);
    if (b >= 0x80) return decode_utf8(s, final);
    if (b != kEscByte) return decode_plain(b);
    if (s.size() == 1) return final ? give(1, chr(bios::kEsc)) : need_more();
    const auto next = static_cast<unsigned char>(s[1]);
    if (next == '[') return decode_csi(s, final, 0);
    if (next == 'O') return decode_ss3(s, final, 0);
    if (next == kEscByte) {
        // ESC ESC [ ... is Alt with a cursor key (rxvt); two ESCs alone are
        // two Esc keys.
        if (s.size() == 2) return final ? give(1, chr(bios::kEsc)) : need_more();
        const char third = s[2];
        if (third == '[' || third == 'O') {
            if (s.size() == 3) return final ? give(1, chr(bios::kEsc)) : need_more();
            Step st = third == '[' ? decode_csi(s.substr(1), final, kAlt)
                                   : decode_ss3(s.substr(1), final, kAlt);
            if (st.used == 0) return st;
            st.used += 1;
            return st;
        }
        return give(1, chr(bios::kEsc));
    }
    if (next == 0x7F || next == 0x08) return give(2, ext(14));  // Alt-Backspace
    if (next >= 0x20 && next <= 0x7E) return give(2, alt_key(next));
    // Esc followed by a control key or a non-ASCII character: two keys.
    return give(1, chr(bios::kEsc));
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<BiosKey>& out) {
    held_.append(bytes);
    run(false, out);
}

void KeyDecoder::timeout(std::vector<BiosKey>& out) {
    if (!in_paste_) run(true, out);
}

int KeyDecoder::take_rejected() {
    const int n = rejected_;
    rejected_ = 0;
    return n;
}

void KeyDecoder::run(bool final, std::vector<BiosKey>& out) {
    std::size_t pos = 0;
    while (pos < held_.size()) {
        const Step st = decode_one(std::string_view(held_).substr(pos), final);
        if (st.used == 0) break;
        pos += st.used;
        if (st.key) {
            out.push_back(*st.key);
            if (st.key->ch == 0 && st.key->scan == bios::kPasteStart) in_paste_ = true;
            if (st.key->ch == 0 && st.key->scan == bios::kPasteEnd) in_paste_ = false;
        }
        if (st.rejected) ++rejected_;
    }
    held_.erase(0, pos);
}

std::vector<BiosKey> decode_keys(std::string_view bytes) {
    KeyDecoder d;
    std::vector<BiosKey> out;
    d.feed(bytes, out);
    d.timeout(out);
    return out;
}

int cp437_from_unicode(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) return static_cast<int>(c);
    for (int b = 0x80; b < 0x100; ++b)
        if (kCp437Unicode[b] == c) return b;
    for (int b = 1; b < 0x20; ++b)
        if (kCp437Unicode[b] == c) return b;
    if (c == kCp437Unicode[0x7F]) return 0x7F;
    for (const UnicodeAlias& a : kCp437Aliases)
        if (a.unicode == c) return a.code;
    return -1;
}

char32_t cp437_to_unicode(std::uint8_t b) {
    return kCp437Unicode[b];
}

char cp437_to_ascii(std::uint8_t b) {
    return kCp437Ascii[b];
}

}  // namespace kalm

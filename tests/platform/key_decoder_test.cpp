#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/key_notation.h"

namespace kalm {
namespace {

// The terminal name only labels failure messages. The decoder is never given it, so one set of
// rules has to serve every terminal in the table.
struct Case {
    const char* terminal;
    // A std::string rather than a char pointer because one entry holds a NUL byte, which needs its
    // length given explicitly.
    std::string bytes;
    const char* keys;  // key notation
};

// Makes a failing sequence readable: the bytes of the Up key come out as "ESC [A", so the message
// does not send a live escape sequence to the developer's terminal.
std::string printable(const std::string& s) {
    std::string r;
    // As unsigned char the byte 0xC3 is 195 and falls under the c >= 0x7F test; where char is
    // signed it would be -61.
    for (unsigned char c : s) {
        if (c == 0x1B)
            r += "ESC ";
        else if (c < 0x20 || c >= 0x7F)
            r += "\\x" + std::to_string(c) + " ";
        else
            r += static_cast<char>(c);
    }
    return r;
}

// What real terminals send for the keys the editor binds.
const Case kCases[] = {
    // Function keys.
    {"xterm", "\x1bOP", "<F1>"},
    {"xterm", "\x1bOQ", "<F2>"},
    {"xterm", "\x1bOR", "<F3>"},
    {"xterm", "\x1bOS", "<F4>"},
    {"xterm", "\x1b[15~", "<F5>"},
    {"xterm", "\x1b[17~", "<F6>"},
    {"xterm", "\x1b[18~", "<F7>"},
    {"xterm", "\x1b[19~", "<F8>"},
    {"xterm", "\x1b[20~", "<F9>"},
    {"xterm", "\x1b[21~", "<F10>"},
    {"xterm", "\x1b[23~", "<F11>"},
    {"xterm", "\x1b[24~", "<F12>"},
    {"xterm", "\x1b[1;2P", "<Shift-F1>"},
    {"xterm", "\x1b[1;2Q", "<Shift-F2>"},
    {"xterm", "\x1b[1;2R", "<Shift-F3>"},
    {"xterm", "\x1b[1;2S", "<Shift-F4>"},
    {"xterm", "\x1b[20;2~", "<Shift-F9>"},
    {"xterm", "\x1b[21;2~", "<Shift-F10>"},
    {"xterm", "\x1b[1;5Q", "<Ctrl-F2>"},
    {"xterm", "\x1b[1;5R", "<Ctrl-F3>"},
    {"xterm", "\x1b[1;5S", "<Ctrl-F4>"},
    {"xterm", "\x1b[15;5~", "<Ctrl-F5>"},
    {"xterm", "\x1b[17;5~", "<Ctrl-F6>"},
    {"xterm", "\x1b[18;5~", "<Ctrl-F7>"},
    {"xterm", "\x1b[19;5~", "<Ctrl-F8>"},
    {"xterm", "\x1b[20;5~", "<Ctrl-F9>"},
    {"xterm", "\x1b[1;3P", "<Alt-F1>"},
    {"xterm", "\x1b[1;3R", "<Alt-F3>"},
    {"xterm", "\x1b[15;3~", "<Alt-F5>"},
    {"xterm", "\x1b[17;3~", "<Alt-F6>"},
    {"xterm", "\x1b[18;3~", "<Alt-F7>"},
    {"xterm", "\x1b[19;3~", "<Alt-F8>"},
    {"xterm", "\x1b[20;3~", "<Alt-F9>"},
    {"xterm", "\x1b[1;6Q", "<Ctrl-F2>"},  // Ctrl wins over Shift
    {"xterm", "\x1b[1;7P", "<Alt-F1>"},   // Alt wins over Ctrl
    {"xterm", "\x1b[23;2~", "<0:135>"},   // Shift-F11
    {"xterm", "\x1b[24;5~", "<0:138>"},   // Ctrl-F12
    {"old xterm", "\x1bO5Q", "<Ctrl-F2>"},
    {"old xterm", "\x1bO2P", "<Shift-F1>"},
    {"vt220", "\x1b[11~", "<F1>"},
    {"vt220", "\x1b[12~", "<F2>"},
    {"vt220", "\x1b[13~", "<F3>"},
    {"vt220", "\x1b[14~", "<F4>"},
    {"linux", "\x1b[[A", "<F1>"},
    {"linux", "\x1b[[B", "<F2>"},
    {"linux", "\x1b[[C", "<F3>"},
    {"linux", "\x1b[[D", "<F4>"},
    {"linux", "\x1b[[E", "<F5>"},
    {"linux", "\x1b[25~", "<Shift-F1>"},
    {"linux", "\x1b[26~", "<Shift-F2>"},
    {"linux", "\x1b[28~", "<Shift-F3>"},
    {"linux", "\x1b[29~", "<Shift-F4>"},
    {"linux", "\x1b[34~", "<Shift-F8>"},
    {"rxvt", "\x1b[21^", "<Ctrl-F10>"},
    {"rxvt", "\x1b[3$", "<Del>"},
    // Cursor and editing keys.
    {"xterm", "\x1b[A", "<Up>"},
    {"xterm", "\x1b[B", "<Down>"},
    {"xterm", "\x1b[C", "<Right>"},
    {"xterm", "\x1b[D", "<Left>"},
    {"xterm", "\x1b[H", "<Home>"},
    {"xterm", "\x1b[F", "<End>"},
    {"xterm app", "\x1bOA", "<Up>"},
    {"xterm app", "\x1bOB", "<Down>"},
    {"xterm app", "\x1bOC", "<Right>"},
    {"xterm app", "\x1bOD", "<Left>"},
    {"xterm app", "\x1bOH", "<Home>"},
    {"xterm app", "\x1bOF", "<End>"},
    {"xterm", "\x1b[2~", "<Ins>"},
    {"xterm", "\x1b[3~", "<Del>"},
    {"xterm", "\x1b[5~", "<PgUp>"},
    {"xterm", "\x1b[6~", "<PgDn>"},
    {"vt220", "\x1b[1~", "<Home>"},
    {"vt220", "\x1b[4~", "<End>"},
    {"rxvt", "\x1b[7~", "<Home>"},
    {"rxvt", "\x1b[8~", "<End>"},
    {"xterm", "\x1b[1;5D", "<Ctrl-Left>"},
    {"xterm", "\x1b[1;5C", "<Ctrl-Right>"},
    {"xterm", "\x1b[1;5H", "<Ctrl-Home>"},
    {"xterm", "\x1b[1;5F", "<Ctrl-End>"},
    {"xterm", "\x1b[5;5~", "<Ctrl-PgUp>"},
    {"xterm", "\x1b[6;5~", "<Ctrl-PgDn>"},
    {"tmux", "\x1b[1;5D", "<Ctrl-Left>"},
    {"rxvt", "\x1bOd", "<Ctrl-Left>"},
    {"rxvt", "\x1bOc", "<Ctrl-Right>"},
    {"rxvt", "\x1b[5^", "<Ctrl-PgUp>"},
    {"rxvt", "\x1b[7^", "<Ctrl-Home>"},
    // Shift leaves the grey keys as they are.
    {"xterm", "\x1b[1;2A", "<Up>"},
    {"xterm", "\x1b[1;2D", "<Left>"},
    {"xterm", "\x1b[1;2H", "<Home>"},
    {"xterm", "\x1b[1;2F", "<End>"},
    {"xterm", "\x1b[5;2~", "<PgUp>"},
    {"xterm", "\x1b[6;2~", "<PgDn>"},
    {"rxvt", "\x1b[a", "<Up>"},
    // Ctrl and Alt with the other grey keys: the enhanced keyboard's codes.
    {"xterm", "\x1b[1;5A", "<0:141>"},
    {"xterm", "\x1b[1;3A", "<0:152>"},
    {"xterm", "\x1b[3;5~", "<0:147>"},
    {"xterm", "\x1b[1;3D", "<0:155>"},
    {"rxvt", "\x1b\x1b[A", "<0:152>"},
    // Tab, Enter, Backspace.
    {"any", "\t", "<Tab>"},
    {"xterm", "\x1b[Z", "<Shift-Tab>"},
    {"any", "\r", "<Enter>"},
    {"any", "\n", "<Ctrl-J>"},
    {"xterm", "\x7f", "<BS>"},
    {"vt100", "\x08", "<BS>"},
    {"kitty", "\x1b[127;5u", "<Ctrl-BS>"},
    {"xterm modifyOtherKeys", "\x1b[27;5;127~", "<Ctrl-BS>"},
    {"kitty", "\x1b[127u", "<BS>"},
    {"kitty", "\x1b[13u", "<Enter>"},
    {"kitty", "\x1b[9;2u", "<Shift-Tab>"},
    {"kitty", "\x1b[102;3u", "<Alt-F>"},
    {"kitty", "\x1b[107;5u", "<Ctrl-K>"},
    {"kitty", "\x1b[27u", "<Esc>"},
    {"kitty", "\x1b[97;2u", "A"},
    {"xterm modifyOtherKeys", "\x1b[27;5;105~", "<Ctrl-I>"},
    // Ctrl-letters and the control keys the editor binds, raw bytes.
    {"any", "\x01\x03\x04\x05\x06\x07", "<Ctrl-A><Ctrl-C><Ctrl-D><Ctrl-E><Ctrl-F><Ctrl-G>"},
    {"any", "\x0b\x0c\x0e\x0f\x10\x11", "<Ctrl-K><Ctrl-L><Ctrl-N><Ctrl-O><Ctrl-P><Ctrl-Q>"},
    {"any", "\x12\x13\x14\x15\x16\x17", "<Ctrl-R><Ctrl-S><Ctrl-T><Ctrl-U><Ctrl-V><Ctrl-W>"},
    {"any", "\x18\x19\x1a\x02", "<Ctrl-X><Ctrl-Y><Ctrl-Z><Ctrl-B>"},
    {"any", "\x1c\x1d\x1e\x1f", "<Ctrl-\\><Ctrl-]><Ctrl-^><Ctrl-_>"},
    {"any", std::string("\0", 1), "<0:3>"},
    // Alt as an ESC prefix.
    {"xterm meta",
     "\x1b"
     "f",
     "<Alt-F>"},
    {"xterm meta",
     "\x1b"
     "F",
     "<Alt-F>"},
    {"xterm meta", "\x1bx", "<Alt-X>"},
    {"xterm meta",
     "\x1b"
     "e",
     "<Alt-E>"},
    {"xterm meta", "\x1bs", "<Alt-S>"},
    {"xterm meta", "\x1bv", "<Alt-V>"},
    {"xterm meta", "\x1br", "<Alt-R>"},
    {"xterm meta",
     "\x1b"
     "c",
     "<Alt-C>"},
    {"xterm meta",
     "\x1b"
     "d",
     "<Alt-D>"},
    {"xterm meta", "\x1bh", "<Alt-H>"},
    {"xterm meta", "\x1bi", "<Alt-I>"},
    {"xterm meta", "\x1bq", "<Alt-Q>"},
    {"xterm meta", "\x1bp", "<Alt-P>"},
    {"xterm meta",
     "\x1b"
     "a",
     "<Alt-A>"},
    {"xterm meta", "\x1bl", "<Alt-L>"},
    {"xterm meta", "\x1bz", "<Alt-Z>"},
    {"xterm meta", "\x1bm", "<Alt-M>"},
    {"xterm meta",
     "\x1b"
     "1",
     "<Alt-1>"},
    {"xterm meta",
     "\x1b"
     "0",
     "<Alt-0>"},
    {"xterm meta", "\x1b-", "<0:130>"},
    {"xterm meta", "\x1b\x7f", "<0:14>"},
    {"xterm meta", "\x1b!", ""},  // no BIOS code: nothing
    // A lone ESC (with the timeout at the end), two of them, ESC then a
    // control key.
    {"any", "\x1b", "<Esc>"},
    {"any", "\x1b\x1b", "<Esc><Esc>"},
    {"any", "\x1b\r", "<Esc><Enter>"},
    // A lone ESC [ or ESC O timed out: Alt-[ and Alt-O.
    {"xterm meta", "\x1b[", "<0:26>"},
    {"xterm meta", "\x1bO", "<Alt-O>"},
    // Printable text and code page 437 characters from UTF-8.
    {"any", "abc ~", "abc ~"},
    {"utf-8", "\xc3\xa9", "<#130>"},      // e acute
    {"utf-8", "\xc3\x9c", "<#154>"},      // U umlaut
    {"utf-8", "\xe2\x94\x80", "<#196>"},  // box horizontal
    {"utf-8", "\xe2\x96\x88", "<#219>"},  // full block
    {"utf-8", "\xc2\xa0", "<#255>"},      // no-break space
    {"utf-8", "\xce\xb2", "<#225>"},      // beta as sharp s
    {"utf-8", "\xe2\x82\xac", ""},        // euro sign: none
    {"utf-8", "\xf0\x9f\x98\x80", ""},    // emoji: none
    {"utf-8", "\xff", ""},                // not UTF-8 at all
    // Sequences that are no keys: mouse reports, focus, unknown numbers.
    {"xterm", "\x1b[<0;10;5M", ""},
    {"xterm", "\x1b[I", ""},
    {"xterm", "\x1b[99~x", "x"},
    {"xterm", "\x1b[E", ""},
    // A bracketed paste: its marks around the pasted keys, as typed.
    {"xterm", "\x1b[200~ab\tc\rd\xc3\xa9\x1b[201~", "<PasteStart>ab<Tab>c<Enter>d\x82<PasteEnd>"},
    // Several keys in one read.
    {"tmux",
     "a\x1b[A\x1bOPb\x1b"
     "f\r",
     "a<Up><F1>b<Alt-F><Enter>"},
};

// The one-call form must also settle what is left at the end of the input, as a timeout would: the
// entry holding a bare ESC expects <Esc>, not an empty result.
TEST(KeyDecoder, DecodesWhatTerminalsSend) {
    for (const Case& c : kCases) {
        EXPECT_EQ(decode_keys(c.bytes), parse_key_notation(c.keys))
            << c.terminal << ": " << printable(c.bytes);
    }
}

// A read may end in the middle of a sequence, so the decoder has to carry its state from one feed
// to the next and give the same keys wherever the cut falls.
TEST(KeyDecoder, SequencesSplitAnywhereGiveTheSameKeys) {
    for (const Case& c : kCases) {
        const auto expected = parse_key_notation(c.keys);
        // Both halves are non-empty: the five bytes of F5, ESC [ 1 5 ~, are cut at 1 to 4. Entries
        // of one byte skip this loop and are covered by the byte-by-byte pass below.
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            // A new decoder for each cut, so bytes held after one failing cut cannot spoil the
            // next.
            KeyDecoder d;
            std::vector<BiosKey> out;
            // The substring is gone after this statement, so the decoder has to keep its own copy
            // of the bytes it holds.
            d.feed(c.bytes.substr(0, cut), out);
            d.feed(c.bytes.substr(cut), out);
            // Only after both halves: a timeout between ESC and [A would give the Esc key followed
            // by plain text instead of Up.
            d.timeout(out);
            EXPECT_EQ(out, expected)
                << c.terminal << ": " << printable(c.bytes) << " cut at " << cut;
        }
        // Byte by byte.
        KeyDecoder d;
        std::vector<BiosKey> out;
        for (char b : c.bytes) d.feed(std::string_view(&b, 1), out);
        d.timeout(out);
        EXPECT_EQ(out, expected) << c.terminal << ": " << printable(c.bytes) << " byte by byte";
    }
}

// Both feed and timeout append to out, so comparing the whole vector also proves that no stray key
// came out earlier.
TEST(KeyDecoder, HoldsAnIncompleteSequenceUntilTheRestOrTheTimeout) {
    KeyDecoder d;
    std::vector<BiosKey> out;
    // ESC alone is still ambiguous: it may be the Esc key, an Alt prefix or the start of a longer
    // sequence.
    d.feed("\x1b", out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(d.pending());
    // The parameters name the modifier, but only the final byte tells which key it is: Q makes
    // this Ctrl-F2, R would make it Ctrl-F3.
    d.feed("[1;5", out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(d.pending());
    d.feed("Q", out);
    EXPECT_EQ(out, parse_key_notation("<Ctrl-F2>"));
    EXPECT_FALSE(d.pending());

    out.clear();
    d.feed("\x1b", out);
    d.timeout(out);
    EXPECT_EQ(out, parse_key_notation("<Esc>"));
    EXPECT_FALSE(d.pending());
    // After the timeout the next letter is a plain letter again.
    out.clear();
    // Had the ESC still been held, this byte would have completed <Alt-F>.
    d.feed("f", out);
    EXPECT_EQ(out, parse_key_notation("f"));
}

// Unlike a lone ESC, ESC [ or ESC O, which the table expects to time out into keys, a sequence
// that already has parameters gives no key at all.
TEST(KeyDecoder, AnIncompleteSequenceCutByTheTimeoutIsDropped) {
    KeyDecoder d;
    std::vector<BiosKey> out;
    d.feed("\x1b[1;5", out);
    d.timeout(out);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(d.pending());
    // A leftover prefix would show here, because x could then be taken as the final byte of the
    // sequence and vanish.
    d.feed("x", out);
    EXPECT_EQ(out, parse_key_notation("x"));
}

// Rejected characters leave no key behind, so the count is the only trace of them. It goes by
// characters, not bytes.
TEST(KeyDecoder, CountsCharactersWithoutACodePageCode) {
    KeyDecoder d;
    std::vector<BiosKey> out;
    // The literal is split before the b because b is a hex digit and would otherwise be read as
    // part of the \xac escape.
    d.feed(
        "a\xe2\x82\xac"
        "b\xf0\x9f\x98\x80\xc3\xa9",
        out);
    EXPECT_EQ(out, parse_key_notation("ab<#130>"));
    // The three-byte euro sign and the four-byte emoji count as one each. Taking the count resets
    // it, so the second call gives 0.
    EXPECT_EQ(d.take_rejected(), 2);
    EXPECT_EQ(d.take_rejected(), 0);
    // A UTF-8 character cut off by the timeout is dropped and counted too.
    out.clear();
    // The first two of the three bytes E2 94 80, the horizontal box line in the table above.
    d.feed("\xe2\x94", out);
    EXPECT_TRUE(d.pending());
    d.timeout(out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(d.take_rejected(), 1);
}

TEST(KeyDecoder, GarbageNeverStallsTheDecoder) {
    // A long run of parameter bytes without a final byte must not be held
    // for ever.
    std::string bytes = "\x1b[";
    bytes += std::string(200, '1');
    bytes += "x";
    KeyDecoder d;
    std::vector<BiosKey> out;
    d.feed(bytes, out);
    // Checked before the timeout: the decoder must have given up on the run by itself, within the
    // 203 bytes fed.
    EXPECT_FALSE(d.pending());
    d.timeout(out);
    // Stops the test here on failure, since back() on an empty vector is undefined. Only the last
    // key is compared, which leaves open whether the digits come out as keys.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), parse_key_notation("x")[0]);
}

// Passing also means that no two bytes from 1 to 255 share a Unicode character. Byte 0 is left out
// because it maps to a space, which maps back to 0x20.
TEST(Cp437, EveryByteRoundTripsThroughUnicode) {
    // An int counter, since a std::uint8_t would wrap from 255 to 0 and the loop would never end.
    for (int b = 1; b < 256; ++b) {
        const char32_t u = cp437_to_unicode(static_cast<std::uint8_t>(b));
        EXPECT_EQ(cp437_from_unicode(u), b) << "byte " << b;
    }
    EXPECT_EQ(cp437_to_unicode(0), U' ');
    EXPECT_EQ(cp437_from_unicode(U' '), 0x20);
}

// Fixed points for the table: two swapped entries would still pass the round trip above. Bytes
// below 0x20 and 0x7F stand for glyphs here, not control codes.
TEST(Cp437, KnownGlyphs) {
    const std::pair<std::uint8_t, char32_t> glyphs[] = {
        {0x01, U'\u263A'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x18, U'\u2191'},
        {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x7F, U'\u2302'},
        {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'},
        {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'},
        {'A', U'A'},
    };
    // Printed as a number, because a std::uint8_t would be streamed as a character.
    for (auto [b, u] : glyphs) EXPECT_EQ(cp437_to_unicode(b), u) << int(b);
}

TEST(Cp437, AsciiStandInsArePrintable) {
    for (int b = 0; b < 256; ++b) {
        const char c = cp437_to_ascii(static_cast<std::uint8_t>(b));
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << b;
        // Printable ASCII has to stand for itself; only the other bytes get a substitute.
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(c, b);
        }
    }
    EXPECT_EQ(cp437_to_ascii(0xC4), '-');
    EXPECT_EQ(cp437_to_ascii(0xB3), '|');
    EXPECT_EQ(cp437_to_ascii(0xC9), '+');
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoCode) {
    // U+0100 cut to eight bits would be 0, and U+0080 and U+00A4 fit in a byte without being in
    // the code page, so neither truncation nor a Latin-1 pass-through would give -1.
    for (char32_t u : {U'\u20AC', U'\u0100', U'\U0001F600', U'\u0080', U'\u00A4'})
        EXPECT_EQ(cp437_from_unicode(u), -1) << static_cast<unsigned>(u);
}

}  // namespace
}  // namespace kalm

namespace kalm {
namespace {

// A slow line may split a paste's end mark; inside a paste no timeout cuts
// it into keys.
TEST(KeyDecoder, APastesEndMarkSplitByAPauseStaysWhole) {
    KeyDecoder d;
    std::vector<BiosKey> out;
    // Stops inside the end mark ESC [201~. Those bytes are held, yet pending() is false, so a
    // caller is not told to run a timeout.
    d.feed("\x1b[200~ab\x1b[20", out);
    EXPECT_FALSE(d.pending());
    // Must change nothing: the held ESC [20 has to survive for the next feed to complete it.
    d.timeout(out);
    d.feed("1~\x1b", out);
    // After the paste a lone ESC times out to the Esc key again.
    EXPECT_TRUE(d.pending());
    d.timeout(out);
    // Covers all the feeds together, so keys made from a broken end mark would show up between b
    // and <PasteEnd>.
    EXPECT_EQ(out, parse_key_notation("<PasteStart>ab<PasteEnd><Esc>"));
}

}  // namespace
}  // namespace kalm

// The byte stream of a frame, exactly: what an xterm gets for a typed
// character, a page of new lines, a colour change.
#include "platform/frame_encoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/terminfo.h"

namespace kalm {
namespace {

// Checks the encoder byte by byte: a screen of 25 rows by 80 cells goes in, and the sequences that
// come out are compared, searched or replayed. An encoder remembers the screen it last sent, so a
// test encodes a base frame, clears the string, changes cells and encodes again to see the
// difference alone. The terminal's abilities come from a terminfo entry, read out before the entry
// is freed. Fixed strings pin single changes, while Replay applies random frames one after another
// and compares the whole screen, so errors that build up show too.
TerminalCaps caps_of(const char* type) {
    EXPECT_TRUE(load_terminfo(type, -1)) << type;
    TerminalCaps caps = TerminalCaps::from_terminfo(true);
    free_terminfo();
    return caps;
}

// Makes control bytes printable in failure messages. The number after \x is decimal: a line feed
// shows as \x10, a backspace as \x8. Expected and actual bytes both pass through here, so they
// stay comparable.
std::string visible(const std::string& s) {
    std::string r;
    for (unsigned char c : s) {
        if (c == 0x1B)
            r += "\\e";
        else if (c < 0x20)
            r += "\\x" + std::to_string(c);
        else
            r += static_cast<char>(c);
    }
    return r;
}

// Checks no edge itself, so the text must fit in the row. Cells right of the text keep their
// contents, so a case that shortens a line has to pass the blanks.
void put(VideoMemory& v, int row, int column, std::string_view text, std::uint8_t attr = 0x1F) {
    for (char ch : text) v.at(row, column++) = Cell{static_cast<std::uint8_t>(ch), attr};
}

// A window in white on blue with the column on its status line.
VideoMemory window_screen() {
    VideoMemory v;
    for (Cell& c : v.cells) c = Cell{' ', 0x1F};
    // The digit is at column 34, after the four characters from column 30, and counts from 1:
    // cursor_column 3 shows as 4. A case that moves the cursor rewrites this cell by hand.
    put(v, 1, 30, "Col 4");
    put(v, 5, 0, "abc");
    put(v, 6, 0, "abcdef");
    put(v, 8, 0, "line 10 abc");
    put(v, 9, 0, "line 11 abcdef");
    put(v, 10, 0, "line 12");
    v.cursor_row = 5;
    v.cursor_column = 3;
    return v;
}

struct FrameCase {
    const char* what;
    std::function<void(VideoMemory&)> change;
    std::string bytes;
};

// Literals are split between \x1b and a following 7 or 8 because a hex escape takes in all hex
// digits after it; \x1b7 in one piece would be a single value too large for a char. Positions
// count from 1, so cell (1,34) is addressed as 2;35.
const FrameCase kFrameCases[] = {
    {"a character typed at a line's end: the character, the column digit, and the "
     "cursor saved and restored around it",
     [](VideoMemory& v) {
         put(v, 5, 3, "d");
         put(v, 1, 34, "5");
         v.cursor_column = 4;
     },
     "d\x1b"
     "7\x1b[2;35H5\x1b"
     "8"},
    {"Backspace at a line's end: the cursor saved where it ends, before the blank",
     [](VideoMemory& v) {
         put(v, 5, 2, " ");
         put(v, 1, 34, "3");
         v.cursor_column = 2;
     },
     "\b\x1b"
     "7 \x1b[2;35H3\x1b"
     "8"},
    {"a character typed inside a line: the cells that moved and the digit",
     [](VideoMemory& v) {
         // Row 6 turns from abcdef into abXcdef, so columns 2 to 6 change. After the X the
         // terminal's cursor is at (6,3), where it must end, so it is saved there before the rest
         // is drawn.
         put(v, 6, 2, "Xcdef");
         put(v, 1, 34, "3");
         v.cursor_row = 6;
         v.cursor_column = 3;
     },
     // From (5,3) to (6,2): a line down and a step back.
     "\n\bX\x1b"
     "7cdef\x1b[2;35H3\x1b"
     "8"},
    {"new lines of a page: only the changed digits, the shorter line erased to its end",
     [](VideoMemory& v) {
         // Row 8 differs in column 5 alone. In row 9 the 3 leaves the cursor at column 6, [4C
         // takes it to 10, and one erase removes the old cdef. In row 10 the unchanged 2 and blank
         // before xyz are sent again, two bytes against the four of a move.
         put(v, 8, 0, "line 30 abc");
         put(v, 9, 0, "line 31 ab    ");
         put(v, 10, 0, "line 32 xyz");
         v.cursor_row = 8;
         v.cursor_column = 0;
     },
     "\x1b[9;6H3\n\b3\x1b[4C\x1b[K\n\x1b[6G32 xyz\x1b[9d\r"},
    {"a colour change: one merged sequence, the cursor restored with its colours",
     [](VideoMemory& v) {
         v.at(3, 10) = Cell{'A', 0x4E};
     },
     "\x1b"
     "7\x1b[4;11H\x1b[93;41mA\x1b"
     "8"},
    {"blink added: only the blink",
     [](VideoMemory& v) {
         // 0x9F is 0x1F with the blink bit 0x80 added, so the colours already in force need not be
         // sent.
         v.at(3, 10) = Cell{'A', 0x9F};
     },
     "\x1b"
     "7\x1b[4;11H\x1b[5mA\x1b"
     "8"},
    {"two colours on a row: each sent once",
     [](VideoMemory& v) {
         put(v, 3, 10, "ab", 0x70);
         put(v, 3, 12, "cd", 0x70);
         put(v, 3, 14, "e", 0x1F);
     },
     "\x1b"
     "7\x1b[4;11H\x1b[30;47mabcd\x1b[97;44me\x1b"
     "8"},
    {"the cursor hidden", [](VideoMemory& v) { v.cursor_visible = false; }, "\x1b[?25l"},
    {"nothing changed", [](VideoMemory&) {}, ""},
};

TEST(FrameEncoder, SendsTheShortestByteStreamForAChange) {
    const TerminalCaps caps = caps_of("xterm-256color");
    for (const FrameCase& c : kFrameCases) {
        FrameEncoder encoder(caps, 25, 80);
        VideoMemory video = window_screen();
        std::string out;
        encoder.encode(video, out);
        c.change(video);
        // The first frame serves to give the encoder its picture of the terminal; its bytes are
        // dropped so that the comparison sees the change alone.
        out.clear();
        encoder.encode(video, out);
        EXPECT_EQ(visible(out), visible(c.bytes)) << c.what;
    }
}

TEST(FrameEncoder, RowsThatMovedAreMovedOnTheTerminal) {
    FrameEncoder encoder(caps_of("xterm-256color"), 25, 80);
    VideoMemory video = window_screen();
    // A different letter in each row, d in row 3 to w in row 22, makes a moved row recognisable by
    // its content.
    for (int r = 3; r <= 22; ++r) put(video, r, 0, std::string(40, static_cast<char>('a' + r)));
    std::string out;
    encoder.encode(video, out);
    // A line breaks at row 8: the rows below move down one, the last
    // falls out of the window.
    for (int r = 22; r > 8; --r) put(video, r, 0, std::string(40, static_cast<char>('a' + r - 1)));
    put(video, 8, 0, "x" + std::string(79, ' '));
    video.cursor_row = 8;
    video.cursor_column = 1;
    out.clear();
    encoder.encode(video, out);
    // The margins 9;23 are rows 8 to 22 counted from 1, the band that moves. Setting margins sends
    // the cursor home, so the position is addressed again after both settings. The reset in front
    // leaves a plain pen, so the x needs its colours anew.
    EXPECT_EQ(visible(out), visible("\x1b[0m\x1b[9;23r\x1b[9;1H\x1b[1L\x1b[1;25r"
                                    "\x1b[9;1H\x1b[97;44mx\x1b[K"));
    // Lines that look alike move by the cell diff alone: their few changed
    // cells are cheaper than the move.
    for (int r = 3; r <= 22; ++r) put(video, r, 0, "line " + std::to_string(r + 10));
    out.clear();
    encoder.encode(video, out);
    // Rows 3 to 21 go from numbers 13..31 to 14..32. This is a move up by one, yet a row differs
    // in one digit, or in two where the tens turn, as from 19 to 20.
    for (int r = 3; r <= 21; ++r) put(video, r, 0, "line " + std::to_string(r + 11));
    out.clear();
    encoder.encode(video, out);
    EXPECT_EQ(out.find("\x1b[1L"), std::string::npos) << visible(out);
    // An r ends the sequence that sets margins. Row 18 still holds letters r right of its text,
    // but those cells do not change; the changed cells are digits, so the diff alone yields no r.
    EXPECT_EQ(out.find("r"), std::string::npos) << visible(out);
}

TEST(FrameEncoder, ColoursAreSentOnlyWhenTheyChange) {
    FrameEncoder encoder(caps_of("xterm-256color"), 25, 80);
    VideoMemory video = window_screen();
    video.cursor_row = 3;
    video.cursor_column = 10;
    std::string out;
    encoder.encode(video, out);
    // The encoder and the screen carry over between calls, so each expectation below rests on the
    // pen and cursor left by the frame before it.
    const auto frame = [&] {
        out.clear();
        encoder.encode(video, out);
        return visible(out);
    };
    video.at(3, 10) = Cell{'A', 0x9F};
    EXPECT_EQ(frame(), visible("\x1b[5mA\b"));
    // Blink cannot be taken away alone: a reset with the colours.
    video.at(3, 10) = Cell{'B', 0x1F};
    EXPECT_EQ(frame(), visible("\x1b[0;97;44mB\b"));
    // No reset at the end of an update: the next one goes on in its colours
    // (and writes the B again rather than move over it).
    video.at(3, 11) = Cell{'C', 0x1F};
    // The cursor rests at column 10 and the C belongs at 11. After B and C it stands at 12, hence
    // two steps back, and the pen is still that of 0x1F.
    EXPECT_EQ(frame(), visible("BC\b\b"));
}

// In attr, bit 7 is blink, bits 4 to 6 the background and the low four bits the foreground. 0x8E
// thus becomes 5;93;40 with 16 colours and 1;5;33;40 with 8.
struct PenCase {
    const char* type;
    std::uint8_t attr;
    std::string sequence;  // the clear, then what sets the colour
};

// CGA black, blue, green, cyan, red, magenta, brown, grey are ANSI 0, 4, 2,
// 6, 1, 5, 3, 7; intensity is a bright colour with 16 colours, bold with 8;
// without colours a background is reverse video.
const PenCase kPenCases[] = {
    {"xterm-256color", 0x1F, "\x1b[H\x1b[2J\x1b[?25l\x1b[97;44m"},
    {"xterm-256color", 0x70, "\x1b[H\x1b[2J\x1b[?25l\x1b[30;47m"},
    {"xterm-256color", 0x34, "\x1b[H\x1b[2J\x1b[?25l\x1b[31;46m"},
    {"xterm-256color", 0x08, "\x1b[H\x1b[2J\x1b[?25l\x1b[90;40m"},
    {"xterm-256color", 0x62, "\x1b[H\x1b[2J\x1b[?25l\x1b[32;43m"},
    {"xterm-256color", 0x8E, "\x1b[H\x1b[2J\x1b[?25l\x1b[5;93;40m"},
    {"xterm", 0x1F, "\x1b[H\x1b[2J\x1b[?25l\x1b[1;37;44m"},
    {"xterm", 0x34, "\x1b[H\x1b[2J\x1b[?25l\x1b[31;46m"},
    // No cursor to hide here.
    {"xterm-mono", 0x1F, "\x1b[H\x1b[2J\x1b[1;7m"},
    {"xterm-mono", 0x70, "\x1b[H\x1b[2J\x1b[7m"},
    {"xterm-mono", 0x0F, "\x1b[H\x1b[2J\x1b[1m"},
    {"screen", 0x8E, "\x1b[H\x1b[J\x1b[?25l\x1b[1;5;33;40m"},
    // No colours, no cursor to hide; the reset's padding is left out.
    {"vt100", 0x8F, "\x1b[m\x0f\x1b[H\x1b[J\x1b[1;5m"},
};

TEST(FrameEncoder, MapsCgaColoursToTheTerminalsColours) {
    for (const PenCase& c : kPenCases) {
        FrameEncoder encoder(caps_of(c.type), 25, 80);
        VideoMemory video;
        video.cursor_visible = false;
        video.at(0, 0) = Cell{'X', c.attr};
        std::string out;
        encoder.encode(video, out);
        // The frame opens with the reset and the clear; the first cell in
        // its colour follows.
        const std::size_t x = out.find('X');
        ASSERT_NE(x, std::string::npos) << c.type;
        const std::string before = out.substr(0, x);
        // Compares the end of what precedes the X, so the opening reset may differ between
        // terminals. The size is tested first because the unsigned subtraction would wrap on a
        // shorter output.
        EXPECT_TRUE(
            before.size() >= c.sequence.size() &&
            before.compare(before.size() - c.sequence.size(), c.sequence.size(), c.sequence) == 0)
            << c.type << " " << int(c.attr) << ": " << visible(before);
    }
}

TEST(FrameEncoder, ATerminalWiderThanTheScreenKeepsItsBlankOutsideIt) {
    FrameEncoder encoder(caps_of("xterm-256color"), 30, 100);
    VideoMemory video = window_screen();
    std::string out;
    encoder.encode(video, out);
    // Erase to the end of the line would colour columns 80..99: the blanks
    // are erased by count.
    EXPECT_EQ(out.find("\x1b[K"), std::string::npos) << visible(out);
    // Row 5 holds abc, which leaves 80 - 3 = 77 blanks to erase.
    EXPECT_NE(out.find("\x1b[77X"), std::string::npos) << visible(out);
}

TEST(FrameEncoder, AFullFrameStartsWithAClearedScreen) {
    FrameEncoder encoder(caps_of("xterm-256color"), 25, 80);
    VideoMemory video = window_screen();
    std::string out;
    encoder.encode(video, out);
    EXPECT_EQ(out.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J", 0), 0u) << visible(out);
    // A blue screen with a few words: erased rows, not 2000 blanks.
    EXPECT_LT(out.size(), 400u) << visible(out);
    // The screen itself is unchanged, so without this call the next frame would be empty.
    encoder.invalidate();
    out.clear();
    encoder.encode(video, out);
    EXPECT_EQ(out.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J", 0), 0u);
}

}  // namespace
}  // namespace kalm

namespace kalm {
namespace {

// Just enough of an xterm to replay frames: cursor moves, erases, the
// cursor save, text; colours are taken as the cells' attributes.
class Replay {
  public:
    explicit Replay(const FrameEncoder& encoder) : encoder_(encoder) {}
    // State stays from one call to the next, as frames build on each other. The escape method
    // returns the index of the last byte it used, and the loop's own step moves past it.
    void feed(const std::string& s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c == 0x1B) {
                i = escape(s, i + 1);
            } else if (c == '\n') {
                if (row_ < 24) ++row_;
            } else if (c == '\r') {
                column_ = 0;
            } else if (c == '\b') {
                if (column_ > 0) --column_;
            } else if (c >= 0x20) {
                // The G and H sequences set the column without a limit, so a wrong address is
                // caught here before it could write into the next row.
                ASSERT_LT(column_, 80) << "a character past the edge";
                cells_[row_ * 80 + column_] = Cell{c, 0};
                pens_[row_ * 80 + column_] = pen_;
                if (column_ < 79) ++column_;
            }
        }
    }
    // Pens are compared, not attributes, because a terminal knows only colours and flags; pen_of
    // gives the pen an attribute should end up as. On a mismatch why names the first one found. A
    // hidden cursor may be anywhere.
    bool shows(const VideoMemory& v, std::string& why) const {
        for (int i = 0; i < 2000; ++i) {
            if (cells_[i].ch != v.cells[i].ch || !(pens_[i] == encoder_.pen_of(v.cells[i].attr))) {
                why = "cell " + std::to_string(i / 80) + "," + std::to_string(i % 80);
                return false;
            }
        }
        if (v.cursor_visible && (row_ != v.cursor_row || column_ != v.cursor_column)) {
            why = "cursor at " + std::to_string(row_) + "," + std::to_string(column_);
            return false;
        }
        return true;
    }

  private:
    std::size_t escape(const std::string& s, std::size_t i) {
        if (s[i] == '7') {
            // The pen is saved with the position, as on an xterm, so a restore also brings back
            // the colours.
            saved_row_ = row_, saved_column_ = column_, saved_pen_ = pen_;
            return i;
        }
        if (s[i] == '8') {
            row_ = saved_row_, column_ = saved_column_, pen_ = saved_pen_;
            return i;
        }
        if (s[i] == '(') return i + 1;
        // CSI [?] params final
        ++i;
        bool question = false;
        if (s[i] == '?') question = true, ++i;
        // Starting with one 0 means p[0] exists even without numbers: [m gives {0}, a reset, and
        // [2;35H gives {2, 35}.
        std::vector<int> p{0};
        for (; (s[i] >= '0' && s[i] <= '9') || s[i] == ';'; ++i) {
            if (s[i] == ';')
                p.push_back(0);
            else
                p.back() = p.back() * 10 + (s[i] - '0');
        }
        // A missing or zero count means 1. For colours 0 has its own meaning, so sgr gets the raw
        // list instead.
        const int n = std::max(p[0], 1);
        if (question) return i;
        switch (s[i]) {
            case 'H':
                row_ = n - 1;
                column_ = (p.size() > 1 ? std::max(p[1], 1) : 1) - 1;
                if (p.size() == 1 && p[0] == 0) row_ = column_ = 0;
                break;
            case 'J':
                // Blanks the whole screen whatever the parameter. Erased cells take the current
                // pen, so an erase in the wrong colour shows up as a mismatch.
                for (int k = 0; k < 2000; ++k) cells_[k] = Cell{' ', 0}, pens_[k] = pen_;
                break;
            case 'K':
                for (int c = column_; c < 80; ++c) erase(c);
                break;
            case 'X':
                for (int c = column_; c < std::min(80, column_ + n); ++c) erase(c);
                break;
            case 'G':
                column_ = n - 1;
                break;
            case 'd':
                row_ = n - 1;
                break;
            case 'C':
                column_ = std::min(79, column_ + n);
                break;
            case 'D':
                column_ = std::max(0, column_ - n);
                break;
            case 'A':
                row_ = std::max(0, row_ - n);
                break;
            case 'm':
                sgr(p);
                break;
            case 'r':
                top_ = n - 1;
                bottom_ = (p.size() > 1 ? p[1] : 25) - 1;
                row_ = column_ = 0;
                break;
            case 'L':
            case 'M':
                EXPECT_TRUE(row_ >= top_ && row_ <= bottom_) << "lines moved outside the margins";
                for (int k = 0; k < n; ++k) {
                    if (s[i] == 'L') {
                        // Copies from the bottom up so that a row is read before it is
                        // overwritten: 22 takes 21, then 21 takes 20. Deleting lines shifts the
                        // other way and so runs from the top down.
                        for (int r = bottom_; r > row_; --r) copy_row(r, r - 1);
                        blank_row(row_);
                    } else {
                        for (int r = row_; r < bottom_; ++r) copy_row(r, r + 1);
                        blank_row(bottom_);
                    }
                }
                break;
            default:
                ADD_FAILURE() << "unknown sequence " << s[i];
        }
        return i;
    }
    void copy_row(int to, int from) {
        for (int c = 0; c < 80; ++c) {
            cells_[to * 80 + c] = cells_[from * 80 + c];
            pens_[to * 80 + c] = pens_[from * 80 + c];
        }
    }
    void blank_row(int r) {
        for (int c = 0; c < 80; ++c) cells_[r * 80 + c] = Cell{' ', 0}, pens_[r * 80 + c] = pen_;
    }
    void erase(int c) {
        cells_[row_ * 80 + c] = Cell{' ', 0};
        pens_[row_ * 80 + c] = pen_;
    }
    // Parameters apply in order, so 0;97;44 first resets and then sets white on blue. Bright
    // foregrounds 90 to 97 become 8 to 15. Bold, blink and reverse go off only through a 0.
    void sgr(const std::vector<int>& p) {
        for (int v : p) {
            if (v == 0) pen_ = Pen{};
            if (v == 1) pen_.bold = true;
            if (v == 5) pen_.blink = true;
            if (v == 7) pen_.reverse = true;
            if (v >= 30 && v <= 37) pen_.foreground = v - 30;
            if (v >= 90 && v <= 97) pen_.foreground = v - 90 + 8;
            if (v >= 40 && v <= 47) pen_.background = v - 40;
        }
    }

    const FrameEncoder& encoder_;
    std::array<Cell, 2000> cells_{};
    std::array<Pen, 2000> pens_{};
    int row_ = 0, column_ = 0, saved_row_ = 0, saved_column_ = 0;
    int top_ = 0, bottom_ = 24;
    Pen pen_, saved_pen_;
};

TEST(FrameEncoder, ReplayedFramesShowTheScreenExactly) {
    FrameEncoder encoder(caps_of("xterm-256color"), 25, 80);
    Replay terminal(encoder);
    std::uint32_t seed = 12345;
    const auto random = [&seed](int n) {
        // A fixed seed makes a failing frame repeatable. The result is taken from the upper bits,
        // as the low bits of such a generator repeat after short periods. n must be above 0.
        seed = seed * 1103515245 + 12345;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    VideoMemory video;
    const std::uint8_t attrs[] = {0x1F, 0x1F, 0x1F, 0x70, 0x07, 0x9E, 0x4F};
    for (int frame = 0; frame < 400; ++frame) {
        // Some rows rewritten as lines of text (indented, of any length),
        // some cells here and there, the cursor somewhere.
        for (int k = random(4); k > 0; --k) {
            const int r = random(25);
            const std::uint8_t attr = attrs[random(7)];
            const int indent = random(12), length = random(70);
            for (int c = 0; c < 80; ++c) {
                const bool text = c >= indent && c < indent + length && random(6) != 0;
                video.at(r, c) =
                    Cell{static_cast<std::uint8_t>(text ? 'a' + random(26) : ' '), attr};
            }
        }
        // Now and then a band of rows moved up or down, as a scroll does.
        if (random(3) == 0) {
            // The band is at least three rows and stays on the screen: with top 19 the bottom is
            // 21 to 24, with top 0 it is 2 to 24.
            const int top = random(20), bottom = top + 2 + random(24 - top - 1);
            const int k = 1 + random(3);
            const bool down = random(2) == 0;
            // Rows are read from this copy because the loop overwrites video as it goes. Rows
            // whose source lies outside the band keep their old text.
            const VideoMemory before = video;
            for (int r = top; r <= bottom; ++r) {
                const int from = down ? r - k : r + k;
                if (from >= top && from <= bottom)
                    for (int c = 0; c < 80; ++c) video.at(r, c) = before.at(from, c);
            }
        }
        for (int k = random(6); k > 0; --k)
            video.at(random(25), random(80)) =
                Cell{static_cast<std::uint8_t>('A' + random(26)), attrs[random(7)]};
        video.cursor_row = random(25);
        video.cursor_column = random(80);
        video.cursor_visible = random(8) != 0;
        std::string out;
        encoder.encode(video, out);
        terminal.feed(out);
        std::string why;
        // Stops at the first wrong frame, since later ones are drawn on top of it and would fail
        // for the same cause.
        ASSERT_TRUE(terminal.shows(video, why)) << "frame " << frame << ": " << why << "\n"
                                                << visible(out);
    }
}

}  // namespace
}  // namespace kalm

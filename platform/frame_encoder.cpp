#include "platform/frame_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/cp437_table.h"
#include "platform/terminfo.h"

namespace kalm {
namespace {

// CGA colour numbers to ANSI ones.
constexpr std::array<int, 8> kAnsiOfCga = {0, 4, 2, 6, 1, 5, 3, 7};
// A forward gap this short may be crossed by writing its cells again.
constexpr int kMaxRewrite = 8;
const std::string kResetParams = "0";

std::string utf8_of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The parameters of a sequence of the form CSI params m, or nothing.
bool sgr_params(const std::string& s, std::string& params) {
    if (s.size() < 3 || s.compare(0, 2, "\x1b[") != 0 || s.back() != 'm') return false;
    params = s.substr(2, s.size() - 3);
    return std::all_of(params.begin(), params.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

}  // namespace

TerminalCaps TerminalCaps::from_terminfo(bool utf8) {
    TerminalCaps c;
    c.clear = terminfo_string("clear");
    c.sgr0 = terminfo_string("sgr0");
    c.el = terminfo_string("el");
    c.sc = terminfo_string("sc");
    c.rc = terminfo_string("rc");
    c.civis = terminfo_string("civis");
    c.cnorm = terminfo_string("cnorm");
    c.cr = terminfo_string("cr");
    c.cuf1 = terminfo_string("cuf1");
    c.cub1 = terminfo_string("cub1");
    c.cud1 = terminfo_string("cud1");
    c.cuu1 = terminfo_string("cuu1");
    c.cup = terminfo_string("cup");
    c.cuf = terminfo_string("cuf");
    c.cub = terminfo_string("cub");
    c.hpa = terminfo_string("hpa");
    c.vpa = terminfo_string("vpa");
    c.ech = terminfo_string("ech");
    c.csr = terminfo_string("csr");
    c.il = terminfo_string("il");
    c.dl = terminfo_string("dl");
    c.bold = terminfo_string("bold");
    c.blink = terminfo_string("blink");
    c.reverse = terminfo_string("rev");
    const std::string setaf = terminfo_string("setaf");
    const std::string setab = terminfo_string("setab");
    const int colours = terminfo_number("colors");
    if (!setaf.empty() && !setab.empty() && colours >= 8) {
        c.colours = colours >= 16 ? 16 : 8;
        for (int i = 0; i < c.colours; ++i) c.foreground[i] = terminfo_format(setaf, i);
        for (int i = 0; i < 8; ++i) c.background[i] = terminfo_format(setab, i);
    }
    c.back_colour_erase = terminfo_flag("bce");
    c.auto_margin = terminfo_flag("am");
    c.eat_newline_glitch = terminfo_flag("xenl");
    c.utf8 = utf8;
    return c;
}

FrameEncoder::FrameEncoder(TerminalCaps caps, int rows, int columns)
    : caps_(std::move(caps)), rows_(rows), columns_(columns) {
    for (int b = 0; b < 256; ++b)
        glyph_[b] = caps_.utf8 ? utf8_of(kCp437Unicode[b]) : std::string(1, kCp437Ascii[b]);
    // Pens can be merged into one sequence only when every piece is an SGR
    // sequence and the reset is one too, besides the character set it may
    // also reset (this program never changes it). The pieces' parameters
    // are taken apart here, once.
    std::string reset = caps_.sgr0;
    for (const std::string piece : {"\x1b(B", "\x0f"})
        if (const auto at = reset.find(piece); at != std::string::npos)
            reset.erase(at, piece.size());
    merge_sgr_ = reset == "\x1b[m" || reset == "\x1b[0m";
    const auto take = [this](const std::string& sequence, std::string& params, bool optional) {
        if (!(optional && sequence.empty()) && !sgr_params(sequence, params)) merge_sgr_ = false;
    };
    take(caps_.bold, bold_params_, true);
    take(caps_.blink, blink_params_, true);
    take(caps_.reverse, reverse_params_, true);
    for (int i = 0; i < caps_.colours; ++i) take(caps_.foreground[i], foreground_params_[i], false);
    for (int i = 0; i < 8 && caps_.colours > 0; ++i)
        take(caps_.background[i], background_params_[i], false);
    for (int a = 0; a < 256; ++a) pens_[a] = compute_pen(static_cast<std::uint8_t>(a));
}

void FrameEncoder::set_size(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    valid_ = false;
}

Pen FrameEncoder::compute_pen(std::uint8_t attr) const {
    Pen p;
    const bool intense = (attr & 0x08) != 0;
    const int background = (attr >> 4) & 0x07;
    p.blink = (attr & 0x80) != 0 && !caps_.blink.empty();
    if (caps_.colours >= 16) {
        p.foreground = kAnsiOfCga[attr & 0x07] + (intense ? 8 : 0);
        p.background = kAnsiOfCga[background];
    } else if (caps_.colours > 0) {
        p.foreground = kAnsiOfCga[attr & 0x07];
        p.background = kAnsiOfCga[background];
        p.bold = intense && !caps_.bold.empty();
    } else {
        p.bold = intense && !caps_.bold.empty();
        p.reverse = background != 0 && !caps_.reverse.empty();
    }
    return p;
}

void FrameEncoder::set_pen(const Pen& p, std::string& out) {
    if (pen_known_ && p == pen_) return;
    // Attributes can only be taken away by the reset.
    const bool reset = !pen_known_ || (pen_.bold && !p.bold) || (pen_.blink && !p.blink) ||
                       (pen_.reverse && !p.reverse) || (pen_.foreground >= 0 && p.foreground < 0) ||
                       (pen_.background >= 0 && p.background < 0);
    const auto wanted = [&](bool on, bool was) { return on && (reset || !was); };
    const bool foreground = p.foreground >= 0 && (reset || p.foreground != pen_.foreground);
    const bool background = p.background >= 0 && (reset || p.background != pen_.background);
    if (merge_sgr_) {
        out += "\x1b[";
        bool first = true;
        const auto add = [&](const std::string& params) {
            if (!first) out += ';';
            out += params;
            first = false;
        };
        if (reset) add(kResetParams);
        if (wanted(p.bold, pen_.bold)) add(bold_params_);
        if (wanted(p.blink, pen_.blink)) add(blink_params_);
        if (wanted(p.reverse, pen_.reverse)) add(reverse_params_);
        if (foreground) add(foreground_params_[p.foreground]);
        if (background) add(background_params_[p.background]);
        out += 'm';
    } else {
        if (reset) out += caps_.sgr0;
        if (wanted(p.bold, pen_.bold)) out += caps_.bold;
        if (wanted(p.blink, pen_.blink)) out += caps_.blink;
        if (wanted(p.reverse, pen_.reverse)) out += caps_.reverse;
        if (foreground) out += caps_.foreground[p.foreground];
        if (background) out += caps_.background[p.background];
    }
    pen_ = p;
    pen_known_ = true;
}

// The one-parameter capabilities are formatted once for each value.
const std::string& FrameEncoder::format(Cap cap, int value) const {
    static const std::string none;
    if (value < 0 || value >= kCachedValues) return none;
    std::string& s = cached_[static_cast<int>(cap)][value];
    if (s.empty()) {
        const std::string* formats[] = {&caps_.hpa, &caps_.vpa, &caps_.cuf, &caps_.cub, &caps_.ech};
        s = terminfo_format(*formats[static_cast<int>(cap)], value);
    }
    return s;
}

const std::string& FrameEncoder::cup(int row, int column) const {
    static std::string other;
    if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) {
        other = terminfo_format(caps_.cup, row, column);
        return other;
    }
    std::string& s = cached_cup_[row * kScreenColumns + column];
    if (s.empty()) s = terminfo_format(caps_.cup, row, column);
    return s;
}

// The shortest way along a row from column `from` to `to`, or nothing when
// the terminal has no way. The candidates that are not cached sequences are
// built in buffers kept from frame to frame: a typed key's frame then
// allocates nothing. Of two as short, the first found is taken.
std::optional<std::string_view> FrameEncoder::horizontal(int from, int to, int row,
                                                         const VideoMemory& video) {
    if (from == to) return std::string_view();
    std::optional<std::string_view> best;
    const auto consider = [&best](std::string_view candidate) {
        if (!best || candidate.size() < best->size()) best = candidate;
    };
    if (!caps_.hpa.empty()) consider(format(Cap::hpa, to));
    if (to > from) {
        const int n = to - from;
        if (n == 1 && !caps_.cuf1.empty()) consider(caps_.cuf1);
        if (!caps_.cuf.empty()) consider(format(Cap::cuf, n));
        // Writing the cells in between again, when they are what the
        // terminal shows and need no other colour.
        if (n <= kMaxRewrite && valid_ && pen_known_ && row >= 0) {
            std::string& s = scratch_;
            s.clear();
            bool fits = true;
            for (int c = from; c < to && fits; ++c) {
                const Cell& cell = video.at(row, c);
                fits = shows(row, c, cell) && pens_[cell.attr] == pen_;
                s += glyph_[cell.ch];
            }
            if (fits) consider(s);
        }
    } else {
        const int n = from - to;
        if (!caps_.cub1.empty() && n <= 4) {
            std::string& s = scratch_;
            s.clear();
            for (int i = 0; i < n; ++i) s += caps_.cub1;
            consider(s);
        }
        if (!caps_.cub.empty()) consider(format(Cap::cub, n));
        if (!caps_.cr.empty()) {
            std::string& s = return_move_;
            s = caps_.cr;
            if (to > 0) {
                if (to == 1 && !caps_.cuf1.empty())
                    s += caps_.cuf1;
                else if (!caps_.cuf.empty())
                    s += format(Cap::cuf, to);
                else
                    s.clear();
            }
            if (!s.empty()) consider(s);
        }
    }
    return best;
}

// Moves the terminal's cursor to (row, column) the shortest way.
void FrameEncoder::move_to(int row, int column, const VideoMemory& video, std::string& out) {
    if (row == row_ && column == column_) return;
    std::string_view best = cup(row, column);
    if (row_ >= 0 && column_ >= 0) {
        if (row == row_) {
            if (const auto h = horizontal(column_, column, row, video); h && h->size() < best.size())
                best = *h;
        } else if (const auto h = horizontal(column_, column, -1, video)) {
            std::string& s = vertical_;
            if (!caps_.vpa.empty()) {
                const std::string& vpa = format(Cap::vpa, row);
                if (vpa.size() + h->size() < best.size()) {
                    s = vpa;
                    s += *h;
                    best = s;
                }
            }
            // A step or two up or down.
            const int down = row - row_;
            const std::string& step = down > 0 ? caps_.cud1 : caps_.cuu1;
            if (std::abs(down) <= 2 && !step.empty()) {
                const std::size_t steps = std::abs(down) == 2 ? 2 : 1;
                if (steps * step.size() + h->size() < best.size()) {
                    s = step;
                    if (steps == 2) s += step;
                    s += *h;
                    best = s;
                }
            }
        }
    }
    out += best;
    row_ = row;
    column_ = column;
}

void FrameEncoder::put_cell(int row, int column, const VideoMemory& video, std::string& out) {
    // Without the newline glitch the last cell of the terminal would scroll it.
    if (caps_.auto_margin && !caps_.eat_newline_glitch && row == rows_ - 1 &&
        column == columns_ - 1)
        return;
    const Cell& cell = video.at(row, column);
    move_to(row, column, video, out);
    note_target(out);
    set_pen(pens_[cell.attr], out);
    out += glyph_[cell.ch];
    show(row, column, cell);
    if (++column_ >= columns_) row_ = column_ = -1;  // the wrap is pending
    note_target(out);
}

void FrameEncoder::note_target(const std::string& out) {
    if (row_ == target_row_ && column_ == target_column_ && row_ >= 0) {
        saved_at_ = out.size();
        saved_pen_ = pen_;
        saved_pen_known_ = pen_known_;
    }
}

void FrameEncoder::set_cursor_visible(bool visible, std::string& out) {
    const int wanted = visible ? 1 : 0;
    if (wanted == cursor_visible_) return;
    out += visible ? caps_.cnorm : caps_.civis;
    cursor_visible_ = wanted;
}

void FrameEncoder::reset(std::string& out) {
    out += caps_.sgr0;
    out += caps_.clear;
    pen_ = Pen{};
    pen_known_ = true;
    row_ = column_ = 0;
    // What the cleared terminal shows matches no cell.
    for (int r = 0; r < kScreenRows; ++r) make_stale(r);
}

namespace {

bool same_row(const VideoMemory& a, const VideoMemory& b, int row_a, int row_b) {
    return std::memcmp(&a.cells[static_cast<std::size_t>(row_a) * kScreenColumns],
                       &b.cells[static_cast<std::size_t>(row_b) * kScreenColumns],
                       kScreenColumns * sizeof(Cell)) == 0;
}

// The first column from `column` on where the rows differ, or the row's end.
int first_difference(const VideoMemory& a, const VideoMemory& b, int row, int column) {
    const Cell* x = &a.cells[static_cast<std::size_t>(row) * kScreenColumns];
    const Cell* y = &b.cells[static_cast<std::size_t>(row) * kScreenColumns];
    constexpr int kStep = sizeof(std::uint64_t) / sizeof(Cell);
    for (; column + kStep <= kScreenColumns; column += kStep) {
        std::uint64_t u, v;
        std::memcpy(&u, x + column, sizeof u);
        std::memcpy(&v, y + column, sizeof v);
        if (u != v) break;
    }
    while (column < kScreenColumns && x[column] == y[column]) ++column;
    return column;
}

std::uint64_t row_hash(const VideoMemory& v, int row) {
    std::uint64_t h = 14695981039346656037ull;
    for (int c = 0; c < kScreenColumns; ++c) {
        const Cell& cell = v.at(row, c);
        h = (h ^ (cell.ch | cell.attr << 8)) * 1099511628211ull;
    }
    return h;
}

}  // namespace

void FrameEncoder::scroll_if_cheaper(const VideoMemory& video, std::string& out) {
    if (caps_.csr.empty() || caps_.il.empty() || caps_.dl.empty()) return;
    // Rows compared by a hash first: six shifts of 25 rows are tried.
    std::array<std::uint64_t, kScreenRows> new_hash{}, old_hash{};
    for (int r = 0; r < kScreenRows; ++r) {
        new_hash[r] = row_hash(video, r);
        old_hash[r] = row_hash(shown_, r);
    }
    const auto moved_from = [&](int row, int from) {
        return from >= 0 && from < kScreenRows && new_hash[row] == old_hash[from] &&
               !row_stale(from) && same_row(video, shown_, row, from);
    };
    const auto cells_to_send = [&](int row) {
        int n = 0;
        for (int c = 0; c < kScreenColumns; ++c) n += shows(row, c, video.at(row, c)) ? 0 : 1;
        return n;
    };
    // The band of rows that moved by k, where that saves the most.
    int best_gain = 0, best_k = 0, best_first = 0, best_last = 0;
    for (const int k : {1, -1, 2, -2, 3, -3}) {
        for (int r = 0; r < kScreenRows;) {
            if (!moved_from(r, r - k)) {
                ++r;
                continue;
            }
            const int first = r;
            int gain = 0;
            for (; r < kScreenRows && moved_from(r, r - k); ++r) gain += cells_to_send(r);
            // The moves cost some 30 bytes, and the rows uncovered are drawn.
            gain -= 30 + std::abs(k) * kScreenColumns / 2;
            if (gain > best_gain)
                best_gain = gain, best_k = k, best_first = first, best_last = r - 1;
        }
    }
    if (best_k == 0) return;
    // The region: the band with the rows it moved from (down) or onto (up).
    const int k = std::abs(best_k);
    const int top = best_k > 0 ? best_first - k : best_first;
    const int bottom = best_k > 0 ? best_last : best_last + k;
    // Lines come in blank in the current colours: the terminal's own.
    set_pen(Pen{}, out);
    out += terminfo_format(caps_.csr, top, bottom);
    out += terminfo_format(caps_.cup, top, 0);
    out += terminfo_format(best_k > 0 ? caps_.il : caps_.dl, k);
    out += terminfo_format(caps_.csr, 0, rows_ - 1);
    row_ = column_ = -1;
    const auto shift = [&](int to, int from) {
        const auto row = [this](int r) {
            return shown_.cells.begin() + static_cast<std::ptrdiff_t>(r) * kScreenColumns;
        };
        std::copy(row(from), row(from) + kScreenColumns, row(to));
        stale_[to] = stale_[from];
        stale_count_[to] = stale_count_[from];
    };
    const auto blank = [&](int r) { make_stale(r); };
    if (best_k > 0) {
        for (int r = bottom; r >= top + k; --r) shift(r, r - k);
        for (int r = top; r < top + k; ++r) blank(r);
    } else {
        for (int r = top; r <= bottom - k; ++r) shift(r, r + k);
        for (int r = bottom - k + 1; r <= bottom; ++r) blank(r);
    }
}

void FrameEncoder::encode(const VideoMemory& video, std::string& out) {
    // One look at each row: most frames change a row or two, and then
    // nothing can have moved.
    std::array<bool, kScreenRows> changed{};
    int changed_rows = 0;
    for (int r = 0; r < kScreenRows; ++r) {
        changed[r] = row_stale(r) || !same_row(video, shown_, r, r);
        changed_rows += changed[r] ? 1 : 0;
    }
    if (!valid_) {
        reset(out);
        changed.fill(true);
    } else if (changed_rows >= 3) {
        scroll_if_cheaper(video, out);
        for (int r = 0; r < kScreenRows; ++r)
            changed[r] = row_stale(r) || !same_row(video, shown_, r, r);
    }
    const bool visible = video.cursor_visible && video.cursor_row >= 0 &&
                         video.cursor_row < kScreenRows && video.cursor_column >= 0;
    const int target_row = visible ? video.cursor_row : -1;
    const int target_column = std::min(video.cursor_column, kScreenColumns - 1);
    if (!visible) set_cursor_visible(false, out);
    // Where the cursor passes its final place, a save there and a restore
    // at the end may be cheaper than the move back.
    target_row_ = target_row;
    target_column_ = target_column;
    saved_at_ = std::string::npos;
    note_target(out);
    const bool can_erase = caps_.back_colour_erase;
    // Rows from the cursor's on: the changes near the cursor (the typed
    // character) come first, so that it may be saved there.
    const int first_row = row_ >= 0 && row_ < kScreenRows ? row_ : 0;
    for (int i = 0; i < kScreenRows; ++i) {
        const int r = (first_row + i) % kScreenRows;
        if (!changed[r]) continue;
        const bool stale = row_stale(r);
        for (int c = 0; c < kScreenColumns;) {
            if (!stale) {
                // Past the cells the terminal shows already, a few at a time.
                c = first_difference(video, shown_, r, c);
                if (c == kScreenColumns) break;
            }
            const Cell& cell = video.at(r, c);
            if (shows(r, c, cell)) {
                ++c;
                continue;
            }
            // A run of like blanks: erased, when that is shorter.
            const Pen pen = pens_[cell.attr];
            if (can_erase && cell.ch == ' ' && !pen.reverse) {
                int end = c;
                int differing = 0;
                for (; end < kScreenColumns && video.at(r, end) == cell; ++end)
                    differing += shows(r, end, cell) ? 0 : 1;
                const int n = end - c;
                const bool to_end = end == kScreenColumns;
                std::string_view erase;
                if (to_end && columns_ == kScreenColumns && !caps_.el.empty())
                    erase = caps_.el;
                else if (!caps_.ech.empty() && (to_end || n > kMaxRewrite))
                    erase = format(Cap::ech, n);
                if (!erase.empty() && erase.size() < static_cast<std::size_t>(differing)) {
                    move_to(r, c, video, out);
                    note_target(out);
                    set_pen(pen, out);
                    out += erase;
                    for (int i = c; i < end; ++i) show(r, i, cell);
                    c = end;
                    continue;
                }
            }
            put_cell(r, c, video, out);
            ++c;
        }
    }
    if (visible) {
        if (row_ != target_row || column_ != target_column) {
            std::string move;
            move_to(target_row, target_column, video, move);
            const std::size_t around = caps_.sc.size() + caps_.rc.size();
            if (saved_at_ != std::string::npos && !caps_.sc.empty() && !caps_.rc.empty() &&
                around < move.size()) {
                out.insert(saved_at_, caps_.sc);
                out += caps_.rc;
                // DECRC brings back the saved colours too; after another
                // restore they are unknown.
                if (caps_.rc ==
                    "\x1b"
                    "8") {
                    pen_ = saved_pen_;
                    pen_known_ = saved_pen_known_;
                } else if (saved_pen_ != pen_) {
                    pen_known_ = false;
                }
            } else {
                out += move;
            }
        }
        set_cursor_visible(true, out);
    }
    valid_ = true;
}

void FrameEncoder::encode_notice(std::string_view text, std::string& out) {
    reset(out);
    out += text.substr(0, static_cast<std::size_t>(std::max(columns_, 0)));
    row_ = column_ = -1;
    set_cursor_visible(false, out);
    valid_ = false;
}

}  // namespace kalm

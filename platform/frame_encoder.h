// The bytes that bring a terminal from the screen it shows to the next one:
// a cell diff with the cheapest cursor moves, colours sent only when they
// change (merged into one sequence where the terminal allows), blanks to a
// row's end erased where the colour allows. Pure: the caller writes the
// bytes, once per frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kalm {

// What the encoder needs of a terminal, from its terminfo description.
struct TerminalCaps {
    std::string clear, sgr0, el, sc, rc, civis, cnorm, cr, cuf1, cub1, cud1, cuu1;
    std::string cup, cuf, cub, hpa, vpa, ech, csr, il, dl;  // parameterised
    std::string bold, blink, reverse;
    std::array<std::string, 16> foreground;  // ANSI colour numbers
    std::array<std::string, 8> background;
    int colours = 0;  // 0 (none), 8, or 16 and more
    bool back_colour_erase = false;
    bool auto_margin = false;
    bool eat_newline_glitch = false;
    bool utf8 = false;

    // From the description loaded with load_terminfo.
    static TerminalCaps from_terminfo(bool utf8);
};

// The terminal's drawing state: colours (ANSI numbers, -1 the default) and
// attributes.
struct Pen {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
};

class FrameEncoder {
  public:
    FrameEncoder(TerminalCaps caps, int rows, int columns);

    void set_size(int rows, int columns);
    // The terminal's contents are unknown (start, resize, back from a
    // stop): the next frame clears it and draws every cell.
    void invalidate() { valid_ = false; }
    // Appends the bytes that show `video`.
    void encode(const VideoMemory& video, std::string& out);
    // Appends a cleared screen with `text` at the top-left, cursor hidden.
    void encode_notice(std::string_view text, std::string& out);

    Pen pen_of(std::uint8_t attr) const { return pens_[attr]; }

  private:
    enum class Cap { hpa, vpa, cuf, cub, ech };
    static constexpr int kCachedValues = kScreenColumns + 2;
    const std::string& format(Cap cap, int value) const;
    const std::string& cup(int row, int column) const;
    // Remembers where the cursor stands on its final place.
    void note_target(const std::string& out);
    void set_pen(const Pen& pen, std::string& out);
    // Moves rows on the terminal itself when the frame shows them moved
    // and that is cheaper than drawing them again.
    void scroll_if_cheaper(const VideoMemory& video, std::string& out);
    void move_to(int row, int column, const VideoMemory& video, std::string& out);
    // The shortest way along a row; row -1 when the cells are not to be
    // written again on the way. False when the terminal has no way.
    std::optional<std::string_view> horizontal(int from, int to, int row, const VideoMemory& video);
    bool shows(int row, int column, const Cell& cell) const {
        return !stale_[row][column] && shown_.at(row, column) == cell;
    }
    bool row_stale(int row) const { return stale_count_[row] != 0; }
    void show(int row, int column, const Cell& cell) {
        if (stale_[row][column]) {
            stale_[row][column] = false;
            --stale_count_[row];
        }
        shown_.at(row, column) = cell;
    }
    void make_stale(int row) {
        stale_[row].fill(true);
        stale_count_[row] = kScreenColumns;
    }
    void put_cell(int row, int column, const VideoMemory& video, std::string& out);
    void set_cursor_visible(bool visible, std::string& out);
    void reset(std::string& out);

    Pen compute_pen(std::uint8_t attr) const;

    TerminalCaps caps_;
    bool merge_sgr_ = false;  // every pen sequence is CSI ... m
    // The parameters of each pen sequence, when they are merged.
    std::string bold_params_, blink_params_, reverse_params_;
    std::array<std::string, 16> foreground_params_;
    std::array<std::string, 8> background_params_;
    std::array<Pen, 256> pens_;
    std::array<std::string, 256> glyph_;
    int rows_;
    int columns_;
    VideoMemory shown_;
    // Where shown_ is not known (after a clear, rows scrolled in), and how
    // many such cells each row has.
    std::array<std::array<bool, kScreenColumns>, kScreenRows> stale_{};
    std::array<int, kScreenRows> stale_count_{};
    bool valid_ = false;
    // The terminal's cursor, -1 when unknown (after the last column).
    int row_ = -1;
    int column_ = -1;
    Pen pen_;
    bool pen_known_ = false;
    int cursor_visible_ = -1;  // -1 unknown
    // The frame's final cursor place and where the cursor last stood there.
    int target_row_ = -1;
    int target_column_ = -1;
    std::size_t saved_at_ = std::string::npos;
    Pen saved_pen_;
    bool saved_pen_known_ = false;
    mutable std::array<std::array<std::string, kCachedValues>, 5> cached_;
    mutable std::array<std::string, kScreenRows * kScreenColumns> cached_cup_;
    // Kept between frames for their capacity.
    std::string vertical_, scratch_, return_move_;
};

}  // namespace kalm

#include "dialogs/line_input.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "keyboard/command_ids.h"
#include "keyboard/keyboard.h"
#include "platform/bios_keys.h"
#include "runtime/heap.h"
#include "screen/screen.h"

namespace kalm {
namespace {

using bios::kEnter;
using bios::kEsc;
using bios::kLineFeed;
using bios::kTab;
// While editing, TAB and LF are kept as these glyphs so that the field is
// one cell per character.
constexpr std::uint8_t kTabGlyph = 0x10;
constexpr std::uint8_t kLineFeedGlyph = 0x11;

constexpr int kWordStep = 8;

char to_glyph(char c) {
    if (c == kTab) return static_cast<char>(kTabGlyph);
    if (c == kLineFeed) return static_cast<char>(kLineFeedGlyph);
    return c;
}

char from_glyph(char c) {
    if (static_cast<std::uint8_t>(c) == kTabGlyph) return kTab;
    if (static_cast<std::uint8_t>(c) == kLineFeedGlyph) return kLineFeed;
    return c;
}

std::string glyph_form(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), to_glyph);
    return s;
}

// One field: its text (in glyph form), the cursor, the visible part, and
// where on the screen it lies.
class LineField {
  public:
    LineField(int max_length, std::string text) : max_length_(max_length), text_(std::move(text)) {
        const ScreenState& s = screen_state();
        row0_ = s.cursor_row;
        column0_ = s.cursor_column;
        left_ = s.left;
        right_ = s.right;
        width_ = std::max(1, s.width());
        if (column0_ > right_) {
            // A prompt that filled its row: the field starts on the next
            // one, or in the last cell when there is none.
            if (row0_ < s.bottom) {
                ++row0_;
                column0_ = left_;
            } else {
                column0_ = right_;
            }
        }
        capacity_ = std::max(1, (s.bottom - row0_ + 1) * width_ - (column0_ - left_));
    }

    int cursor() const { return cursor_; }
    int length() const { return static_cast<int>(text_.size()); }
    const std::string& text() const { return text_; }

    void draw_all() { draw(true); }

    // Applies one key; returns nothing, the caller handles Esc and the
    // terminators.
    void apply(int key, const std::string& saved) {
        const int old_view = view_start_;
        switch (key) {
            case kLeft:
                if (cursor_ > 0) --cursor_;
                break;
            case kRight:
                if (cursor_ < length()) ++cursor_;
                break;
            case kWordLeft:
                cursor_ = std::max(0, cursor_ - kWordStep);
                break;
            case kWordRight:
                cursor_ = std::min(length(), cursor_ + kWordStep);
                break;
            case kStartOfLine:
            case kStartOfPage:
                cursor_ = 0;
                break;
            case kEndOfLine:
            case kEndOfPage:
                cursor_ = length();
                break;
            case kLineUp:
                line_up();
                break;
            case kLineDown:
                line_down();
                break;
            case kBackspace:
                if (cursor_ > 0) {
                    text_.erase(static_cast<std::size_t>(cursor_ - 1), 1);
                    --cursor_;
                }
                break;
            case kDeleteCharacter:
                if (cursor_ < length()) text_.erase(static_cast<std::size_t>(cursor_), 1);
                break;
            case kDeleteToStartOfLine:
                text_.erase(0, static_cast<std::size_t>(cursor_));
                cursor_ = 0;
                view_start_ = 0;
                break;
            case kDeleteToEndOfLine:
                text_.resize(static_cast<std::size_t>(cursor_));
                break;
            case kDeleteLine:
                clear();
                break;
            case kPreviousLine:
                recall(saved);
                break;
            default:
                if (key == kEnter) {
                    insert(kLineFeed);
                } else if (key >= 0 && key <= 250) {
                    insert(static_cast<char>(key));
                }
                // 251..255 and every other command are ignored.
                break;
        }
        keep_cursor_visible();
        draw(view_start_ != old_view);
    }

    void clear() {
        text_.clear();
        cursor_ = 0;
        view_start_ = 0;
    }

    // Draws after clear() when the first key replaces the proposal.
    void redraw_after_clear() { draw(false); }

    void place_cursor() const { goto_offset(cursor_ - view_start_); }

    // The cursor just after the visible end of the text.
    void place_cursor_after_text() const {
        const int offset = visible_length();
        if (offset > 0 && (column0_ - left_ + offset) % width_ == 0) {
            // After the last cell of a row the output stands past the right
            // edge, as it does after writing that cell.
            goto_offset(offset - 1);
            goto_cell(screen_state().cursor_row, right_ + 1);
        } else {
            goto_offset(offset);
        }
    }

  private:
    int view_end() const { return view_start_ + capacity_; }
    int visible_length() const { return std::min(length(), view_end()) - view_start_; }

    void insert(char c) {
        if (length() >= max_length_) return;
        text_.insert(static_cast<std::size_t>(cursor_), 1, to_glyph(c));
        ++cursor_;
    }

    void recall(const std::string& saved) {
        if (cursor_ >= static_cast<int>(saved.size())) return;
        text_.resize(static_cast<std::size_t>(cursor_));
        text_ += glyph_form(saved.substr(static_cast<std::size_t>(cursor_)));
        if (length() > max_length_) text_.resize(static_cast<std::size_t>(max_length_));
    }

    void line_up() {
        if (cursor_ >= width_) {
            if (cursor_ - width_ >= view_start_) {
                cursor_ -= width_;
            } else {
                const int d = std::min(width_, view_start_);
                cursor_ -= d;
                view_start_ -= d;
            }
        } else {
            cursor_ -= view_start_;
            view_start_ = 0;
        }
    }

    void line_down() {
        const int target = cursor_ + width_;
        int d = 0;
        if (target <= length()) {
            if (target <= view_end()) {
                cursor_ = target;
                return;
            }
            d = view_end() + width_ < length() ? width_ : length() - view_end();
        } else if (length() > view_end()) {
            d = length() - view_end();
        }
        cursor_ += d;
        view_start_ += d;
    }

    void keep_cursor_visible() {
        if (cursor_ >= view_end()) {
            view_start_ += cursor_ - view_end() + 1;
        } else if (cursor_ < view_start_) {
            view_start_ = cursor_;
        }
    }

    void goto_offset(int offset) const {
        const int cell = column0_ - left_ + offset;
        goto_cell(row0_ + cell / width_, left_ + cell % width_);
    }

    // Writes one cell of the field, continuing on the next row past the
    // right edge. CR would move the output, so it is stored as its glyph.
    void put_field_char(char c) const {
        if (screen_state().cursor_column > right_) new_line();
        if (c == '\r') {
            fill_cells(Cell{static_cast<std::uint8_t>(c), get_attribute()}, 1);
            goto_cell(screen_state().cursor_row, screen_state().cursor_column + 1);
        } else {
            put_char(static_cast<std::uint8_t>(c));
        }
    }

    // Rewrites the visible part: all of it after the view moved, else from
    // one character before the cursor; cells that lost their character are
    // blanked.
    void draw(bool view_moved) {
        const int visible = visible_length();
        const int from = view_moved ? 0 : std::max(0, std::min(cursor_ - 1 - view_start_, visible));
        goto_offset(from);
        for (int i = from; i < visible; ++i) {
            put_field_char(text_[static_cast<std::size_t>(view_start_ + i)]);
        }
        for (int i = visible; i < shown_; ++i) put_field_char(' ');
        shown_ = visible;
    }

    int max_length_;
    std::string text_;
    int cursor_ = 0;
    int view_start_ = 0;
    int capacity_ = 1;
    int width_ = 1;
    int row0_ = 0;
    int column0_ = 0;
    int left_ = 0;
    int right_ = 0;
    // Cells from the field's start that show a character of the text.
    int shown_ = 0;
};

void store(char* buffer, const std::string& text) {
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
}

}  // namespace

bool edit_line(char* buffer, int size, const char* initial_text, int first_terminator,
               int second_terminator) {
    if (buffer == nullptr || size < 1) return false;
    const int max_length = size - 1;
    const auto limited = [max_length](const char* s) {
        return std::string(s, strnlen(s, static_cast<std::size_t>(max_length)));
    };

    // The entry content, kept for Esc and for "Previous line".
    const std::string saved = limited(buffer);
    HeapCharge saved_charge;
    if (!saved.empty()) saved_charge = HeapCharge(saved.size() + 1);

    LineField field(max_length, initial_text ? glyph_form(limited(initial_text)) : std::string());
    field.draw_all();

    const auto is_terminator = [&](int k) {
        return k == first_terminator || k == second_terminator;
    };
    bool first_key = true;
    for (;;) {
        field.place_cursor();
        if (second_terminator < 0 && field.cursor() == max_length) break;
        const int k = read_global_command();
        if (first_key) {
            first_key = false;
            const bool replaces =
                (k >= 32 && k <= 250) || k == kTab || k == kLineFeed || k == kEnter;
            if (replaces && !is_terminator(k)) {
                // The typed character replaces the proposal: read it again
                // into an empty field.
                push_command_keys(static_cast<KeyCode>(k), TableOrder::global_first);
                field.clear();
                field.redraw_after_clear();
                continue;
            }
        }
        if (is_terminator(k)) break;
        if (k == kEsc) {
            store(buffer, saved);
            return false;
        }
        field.apply(k, saved);
    }

    field.place_cursor_after_text();
    std::string result = field.text();
    std::transform(result.begin(), result.end(), result.begin(), from_glyph);
    store(buffer, result);
    return true;
}

}  // namespace kalm

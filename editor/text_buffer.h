// The edited text: one block of bytes ended by a single NUL, positions as
// 16-bit offsets from its start, and the primitives every change goes
// through (growing and trimming against the heap, inserting at the cursor,
// keeping the block on its text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/heap.h"

namespace kalm {

// The units that are easy to mix up. All text arithmetic is 16-bit
// unsigned: a text block never passes 65520 bytes.
using TextPos = std::uint16_t;     // byte offset from the text start
using TextColumn = std::uint16_t;  // text column, 0 at the start of a line
using LineNumber = std::uint16_t;  // 1 for the first line

constexpr std::uint8_t kLineFeed = 10;   // hard break
constexpr std::uint8_t kSoftBreak = 13;  // CR, only while text mode is on
constexpr std::uint8_t kTab = 9;
constexpr std::size_t kMaxTextBlock = 65520;  // bytes a text block may take, NUL included
constexpr int kTextBlockFullError = 1501;

// LF and CR both end a line everywhere a line end is looked for.
constexpr bool is_line_break(std::uint8_t b) {
    return b == kLineFeed || b == kSoftBreak;
}

// A blank or a TAB: what indents a line and separates words for wrapping.
constexpr bool is_blank(std::uint8_t b) {
    return b == ' ' || b == kTab;
}

// The column after moving over byte b at `column`: TAB to the next multiple
// of 8, a line break back to 0, anything else one further.
constexpr TextColumn column_after(TextColumn column, std::uint8_t b) {
    if (b == kTab) return static_cast<TextColumn>(column - column % 8 + 8);
    if (is_line_break(b)) return 0;
    return static_cast<TextColumn>(column + 1);
}

// One text block: the bytes with their NUL, and the heap charge that stands
// for the block's size (its capacity while a change is being made, exactly
// the text and NUL otherwise).
class TextBuffer {
  public:
    TextBuffer();
    explicit TextBuffer(std::string_view text);  // cut at a NUL, if any
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // The text's length; the NUL stands at this position.
    TextPos length() const { return static_cast<TextPos>(bytes_.size() - 1); }
    // The byte at p; the NUL at length().
    std::uint8_t at(TextPos p) const { return bytes_[p]; }
    void set(TextPos p, std::uint8_t b) {
        bytes_[p] = b;
        ++revision_;
    }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }
    std::string_view view() const {
        return {reinterpret_cast<const char*>(bytes_.data()), length()};
    }
    std::string str() const { return std::string(view()); }

    // Raw changes with one block move of the tail; they check nothing.
    // The editor's own changes go through the primitives below.
    void insert(TextPos p, const std::uint8_t* source, std::size_t n);
    void erase(TextPos from, TextPos to);
    // Replaces the whole text (a loaded file, a new empty text).
    void assign(std::string_view text);

    HeapCharge& charge() { return charge_; }
    const HeapCharge& charge() const { return charge_; }
    // Counts the changes made to the text (each insert, erase, set and
    // assign), so that a copy of it can tell how far it is behind.
    std::uint32_t revision() const { return revision_; }

  private:
    std::vector<std::uint8_t> bytes_;  // text, then the NUL
    std::uint32_t revision_ = 0;
    HeapCharge charge_;
};

// Text queries on the current run's text (editor_state().text).
TextPos line_start_of(TextPos p);      // just after the previous line break, or 0
TextPos line_end_of(TextPos p);        // the next line break, or the text end
TextColumn column_of(TextPos p);       // recounted from the start of its line
LineNumber line_number_of(TextPos p);  // 1 + the line breaks before p

// Growing and trimming the block around a change (only in modes 1 and 2
// does the block change size; in every other mode the capacity stays at
// the text and its NUL, so nothing fits).
void grow_text_block();
void trim_text_block();
// Whether n more bytes fit with the NUL, within capacity and 16 bits.
bool text_has_room(std::size_t n);
// As text_has_room; a refusal shows message 1501.
bool ensure_text_room(std::size_t n);

// Results of insert_text_at_cursor besides the inserted length.
constexpr int kInsertRefused = -1;  // no room: message 1501 shown, nothing changed

// Inserts bytes at the cursor; the cursor stays in front of them.
// Returns the length inserted, 0 for a source that holds the cursor
// strictly inside it (a block into itself: nothing, silently), or
// kInsertRefused. It neither grows, trims nor adjusts the block: the
// caller does that around it.
int insert_text_at_cursor(std::string_view outside_source);
int insert_text_at_cursor(TextPos source_start, TextPos source_end);  // source inside the text

// Removes [from, to) with one block move; cursor and block untouched.
void remove_text(TextPos from, TextPos to);

// Keeps the block on its text after a change: an insertion at p of n bytes
// is called with old_position = p and the cursor at p + n; a deletion of
// [s, e) with old_position = e and the cursor at s.
void adjust_block_after_edit(TextPos old_position);

}  // namespace kalm

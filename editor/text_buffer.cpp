/*
 * Keeps the edited text as bytes ended by a NUL and carries out changes to it. A change runs in a
 * fixed order: grow_text_block raises the capacity, the room check measures against it, the
 * insertion or removal refreshes the end positions in the editor state, and trim_text_block brings
 * the capacity back to the text and its NUL. Insertion and removal leave the cursor alone; the
 * caller moves it and then calls adjust_block_after_edit, which tells the two apart by where the
 * cursor stands.
 */
#include "editor/text_buffer.h"

#include <algorithm>
#include <cstring>

#include "dialogs/prompts.h"
#include "editor/editor_state.h"

namespace kalm {
namespace {

// Room for the largest text, so that a change never reallocates and one
// insertion costs one move of the tail.
constexpr std::size_t kReserve = 65536;

void text_end_moved() {
    // The editor state holds its own copies of the text's end, and the room check reads them, so
    // they must be refreshed after each insertion or removal.
    EditorState& s = editor_state();
    s.text_end = editor_text().length();
    s.buffer_end = s.text_end;
}

}  // namespace

TextBuffer::TextBuffer() : TextBuffer(std::string_view{}) {}

TextBuffer::TextBuffer(std::string_view text) {
    bytes_.reserve(kReserve);
    assign(text);
}

void TextBuffer::assign(std::string_view text) {
    // Longer texts are cut where 16-bit positions end; the
    // file reader never delivers one.
    text = text.substr(0, std::min(text.find('\0'), kMaxTextBlock - 1));
    // Without a NUL, find gives npos and the minimum is 65519, so the text and its NUL take at
    // most 65520 bytes.
    bytes_.assign(text.begin(), text.end());
    bytes_.push_back(0);
    ++revision_;
}

void TextBuffer::insert(TextPos p, const std::uint8_t* source, std::size_t n) {
    bytes_.insert(bytes_.begin() + p, source, source + n);
    ++revision_;
}

void TextBuffer::erase(TextPos from, TextPos to) {
    bytes_.erase(bytes_.begin() + from, bytes_.begin() + to);
    ++revision_;
}

TextPos line_start_of(TextPos p) {
    const TextBuffer& t = editor_text();
    while (p > 0 && !is_line_break(t.at(p - 1))) --p;
    return p;
}

TextPos line_end_of(TextPos p) {
    const TextBuffer& t = editor_text();
    const TextPos end = t.length();
    while (p < end && !is_line_break(t.at(p))) ++p;
    return p;
}

TextColumn column_of(TextPos p) {
    const TextBuffer& t = editor_text();
    TextColumn column = 0;
    // A TAB's width depends on where it starts, so the count must begin at the line start: "a",
    // TAB, "b" goes 0, 1, 8, 9.
    for (TextPos q = line_start_of(p); q < p; ++q) column = column_after(column, t.at(q));
    return column;
}

LineNumber line_number_of(TextPos p) {
    const std::uint8_t* d = editor_text().data();
    LineNumber n = 1;
    for (TextPos q = 0; q < p; ++q) n = static_cast<LineNumber>(n + is_line_break(d[q]));
    return n;
}

void grow_text_block() {
    EditorState& s = editor_state();
    if (!mode_edits(s.mode)) return;
    HeapCharge& charge = editor_text().charge();
    // The block's own charge is given back first, so that free_memory counts it as available;
    // otherwise the block could only grow into what lies beyond it.
    charge.release();
    const std::size_t room = std::min(free_memory(), kMaxTextBlock);
    charge.resize(room);
    s.capacity = static_cast<std::uint16_t>(room);
}

void trim_text_block() {
    EditorState& s = editor_state();
    // One more for the NUL: a text of 10 bytes gets capacity 11, and text_has_room(1) then fails,
    // as 10 + 1 + 1 is 12.
    const std::size_t size = std::size_t(s.buffer_end - s.buffer_start) + 1;
    s.capacity = static_cast<std::uint16_t>(size);
    if (mode_edits(s.mode)) editor_text().charge().resize(size);
}

bool text_has_room(std::size_t n) {
    const EditorState& s = editor_state();
    const std::size_t used = std::size_t(s.buffer_end - s.buffer_start);
    return used + n + 1 <= s.capacity && used + n < 65536;
}

bool ensure_text_room(std::size_t n) {
    if (text_has_room(n)) return true;
    show_error(kTextBlockFullError, "");
    return false;
}

int insert_text_at_cursor(std::string_view outside_source) {
    if (!ensure_text_room(outside_source.size())) return kInsertRefused;
    EditorState& s = editor_state();
    editor_text().insert(s.cursor, reinterpret_cast<const std::uint8_t*>(outside_source.data()),
                         outside_source.size());
    text_end_moved();
    return static_cast<int>(outside_source.size());
}

int insert_text_at_cursor(TextPos source_start, TextPos source_end) {
    const std::size_t n = source_end - source_start;
    if (!ensure_text_room(n)) return kInsertRefused;
    EditorState& s = editor_state();
    // Both comparisons are strict: for the source [4, 8) a cursor at 4 or 8 still inserts, while
    // one at 6 returns 0.
    if (source_start < s.cursor && s.cursor < source_end) return 0;
    // The source is copied out first: the tail move may shift it.
    TextBuffer& t = editor_text();
    const std::string copy(reinterpret_cast<const char*>(t.data()) + source_start, n);
    t.insert(s.cursor, reinterpret_cast<const std::uint8_t*>(copy.data()), n);
    text_end_moved();
    return static_cast<int>(n);
}

void remove_text(TextPos from, TextPos to) {
    if (to <= from) return;
    editor_text().erase(from, to);
    text_end_moved();
}

void adjust_block_after_edit(TextPos old_position) {
    EditorState& s = editor_state();
    // A cursor equal to old_position also lands here, with n = 0, and moves nothing.
    if (s.cursor >= old_position) {
        // Insertion of n bytes at p = old_position.
        const TextPos p = old_position;
        const TextPos n = static_cast<TextPos>(s.cursor - old_position);
        // For a block [5, 9) and 2 bytes inserted: at 5 the block becomes [7, 11), at 7 it becomes
        // [5, 11), and at 9 it stays.
        if (p <= s.block_start) {
            s.block_start = static_cast<TextPos>(s.block_start + n);
            s.block_end = static_cast<TextPos>(s.block_end + n);
        } else if (p < s.block_end) {
            s.block_end = static_cast<TextPos>(s.block_end + n);
        }
        return;
    }
    // Deletion of [cursor, old_position).
    const TextPos from = s.cursor;
    const TextPos to = old_position;
    // An edge inside the deleted range falls to its start: deleting [3, 7) turns a block [5, 9)
    // into [3, 5), and a block wholly inside becomes empty at `from`.
    auto moved = [&](TextPos b) -> TextPos {
        if (b >= to) return static_cast<TextPos>(b - (to - from));
        if (b >= from) return from;
        return b;
    };
    s.block_start = moved(s.block_start);
    s.block_end = moved(s.block_end);
}

}  // namespace kalm

/*
 * Wraps paragraphs by exchanging single bytes, a blank for a soft break or the reverse, so the
 * text keeps its length and saved offsets stay valid. reflow_paragraph sets the breaks; its
 * callers choose where to start and then repair the window's top line, its number and the cursor.
 * After an edit, rewrap_if_too_long and pull_back_rule first decide whether the paragraph needs it
 * at all.
 */
#include "editor/text_mode.h"

#include <algorithm>
#include <string>

#include "editor/display.h"
#include "editor/editor_state.h"
#include "editor/motion.h"

namespace kalm {
namespace {

constexpr std::uint8_t kBlank = ' ';

// Line breaks in [from, to).
unsigned breaks_between(TextPos from, TextPos to) {
    const TextBuffer& t = editor_text();
    unsigned n = 0;
    for (TextPos p = from; p < to; ++p) n += is_line_break(t.at(p));
    return n;
}

}  // namespace

TextColumn wrap_width() {
    const EditorState& s = editor_state();
    return static_cast<TextColumn>(s.scroll_limit - s.scroll_column - 1);
}

TextPos reflow_paragraph(TextPos p) {
    TextBuffer& t = editor_text();
    const TextPos end = editor_state().text_end;
    const unsigned width = wrap_width();
    // The old soft breaks become blanks first, so that the walk below can choose all breaks of the
    // paragraph anew.
    for (TextPos q = p; q < end && t.at(q) != kLineFeed; ++q) {
        if (t.at(q) == kSoftBreak) t.set(q, kBlank);
    }
    // The nearest blank behind the walk on its display line is where the
    // line breaks once it reaches the wrap width; a word longer than the
    // width breaks at the first blank after it.
    unsigned column = 0;
    int last_blank = -1;
    TextPos q = p;
    while (q < end) {
        const std::uint8_t b = t.at(q);
        if (b == kBlank) last_blank = q;
        // With width 10, "hello world foo" reaches column 10 at the "d"; the blank at 5 becomes
        // the break and the walk resumes at 6 with column 0, so "world foo" is measured afresh. A
        // line of exactly the width that ends in LF is left whole.
        if (column >= width && last_blank > 0 && b != kLineFeed) {
            t.set(static_cast<TextPos>(last_blank), kSoftBreak);
            q = static_cast<TextPos>(last_blank + 1);
            column = 0;
            last_blank = -1;
            continue;
        }
        ++q;
        if (b == kLineFeed) break;
        column = column_after(static_cast<TextColumn>(column), b);
    }
    return q;
}

void reflow_all() {
    EditorState& s = editor_state();
    // Wrapping moves no bytes, so the saved offset still marks the same place afterwards.
    const TextPos cursor = s.cursor;
    s.window_top = s.text_start;
    s.top_line_number = 1;
    s.cursor = s.text_start;
    s.column = 0;
    TextPos p = s.text_start;
    while (p < s.text_end) p = reflow_paragraph(p);
    move_cursor_to(cursor);
}

void soften_breaks(std::string& text) {
    std::replace(text.begin(), text.end(), static_cast<char>(kSoftBreak), ' ');
}

void remove_soft_breaks() {
    EditorState& s = editor_state();
    TextBuffer& t = editor_text();
    for (TextPos p = s.text_start; p < s.text_end; ++p) {
        if (t.at(p) == kSoftBreak) t.set(p, kBlank);
    }
    // The window's top line may now begin earlier.
    s.window_top = line_start_of(s.window_top);
    // Soft breaks above the window counted as lines too, so the number is recounted from the text
    // start.
    s.top_line_number = line_number_of(s.window_top);
    move_cursor_to(s.cursor);
}

bool reflow_current_paragraph() {
    EditorState& s = editor_state();
    const TextBuffer& t = editor_text();
    const TextPos cursor = s.cursor;
    TextPos p = line_start_of(s.cursor);
    // Starts one display line earlier when a soft break precedes the cursor's line, since a word
    // shortened by the edit may now fit up there.
    if (p > s.text_start && t.at(p - 1) != kLineFeed)
        p = line_start_of(static_cast<TextPos>(p - 1));
    // The window's top line can lie inside the paragraph when the cursor is
    // on the top row; then it, and its number, follow the new breaks.
    const bool top_inside = s.window_top > p;
    const LineNumber line_at_p =
        top_inside ? static_cast<LineNumber>(s.top_line_number - breaks_between(p, s.window_top))
                   : 0;
    TextPos paragraph_end = p;
    while (paragraph_end < s.text_end && t.at(paragraph_end) != kLineFeed) ++paragraph_end;
    const std::string before(t.view().substr(p, paragraph_end - p));
    reflow_paragraph(p);
    if (top_inside) {
        s.window_top = line_start_of(s.window_top);
        s.top_line_number = static_cast<LineNumber>(line_at_p + breaks_between(p, s.window_top));
    }
    move_cursor_to(cursor);
    return t.view().substr(p, paragraph_end - p) != before;
}

bool pull_back_rule() {
    EditorState& s = editor_state();
    if (!s.text_mode) return false;
    const TextBuffer& t = editor_text();
    const TextPos end = line_end_of(s.cursor);
    if (end >= s.text_end || t.at(end) != kSoftBreak) return false;
    // Signed, because a word longer than the width can leave the line past it.
    const int room = static_cast<int>(wrap_width()) - static_cast<int>(column_of(end));
    TextPos q = static_cast<TextPos>(end + 1);
    while (q < s.text_end && is_blank(t.at(q))) ++q;
    int word = 0;
    while (q < s.text_end && !is_blank(t.at(q)) && !is_line_break(t.at(q))) {
        ++word;
        ++q;
    }
    // The blank that replaces the break takes a column too: with width 20 and the line ending at
    // column 14, room is 6, and a word of 5 fits (14 + 1 + 5 = 20) while one of 6 does not.
    if (word >= room) return false;
    if (reflow_current_paragraph()) redraw_window_soon();
    return true;
}

void rewrap_if_too_long() {
    EditorState& s = editor_state();
    if (!s.text_mode) return;
    // A line of exactly the wrap width passes too; if the rewrap then changes nothing, no redraw
    // is asked for.
    if (column_of(line_end_of(s.cursor)) < wrap_width()) return;
    if (reflow_current_paragraph()) redraw_window_soon();
}

}  // namespace kalm

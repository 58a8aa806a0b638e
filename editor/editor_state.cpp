/*
 * Gives access to the current run's record and text, and checks that the record agrees with both
 * the text and the window. The cursor's row is kept by the screen layer, not in EditorState, so
 * the current line number is worked out from the two each time. check_invariant ties them together
 * by recounting columns and line numbers from the text.
 */
#include "editor/editor_state.h"

#include "runtime/machine.h"
#include "screen/screen.h"

namespace kalm {

EditorState& editor_state() {
    return run_state<EditorState>();
}

TextBuffer& editor_text() {
    return *editor_state().text;
}

void mark_changed() {
    EditorState& s = editor_state();
    s.changed = true;
    s.changed_since_save = true;
}

int cursor_screen_row() {
    return screen_state().cursor_row;
}

LineNumber current_line_number() {
    return static_cast<LineNumber>(editor_state().top_line_number +
                                   (cursor_screen_row() - screen_state().top));
}

// Reports the first fault found. The order matters: the bounds are tested before the later checks
// use those positions to read bytes or to count lines and columns.
std::string check_invariant() {
    const EditorState& s = editor_state();
    if (s.text == nullptr) return "no text block";
    const TextBuffer& t = *s.text;
    const TextPos length = t.length();
    auto fault = [](const char* what, long a, long b) {
        return std::string(what) + " (" + std::to_string(a) + ", " + std::to_string(b) + ")";
    };
    if (length > kMaxTextBlock - 1) return fault("text longer than a block holds", length, 0);
    if (t.at(length) != 0) return "text not ended by its NUL";
    if (t.view().find('\0') != std::string_view::npos) return "NUL inside the text";
    if (s.buffer_start != 0 || s.text_start != 0)
        return fault("text start", s.buffer_start, s.text_start);
    if (s.text_end != length || s.buffer_end != length)
        return fault("text end differs from the length", s.text_end, length);
    // The NUL needs a byte too: a text of 10 bytes needs a capacity of 11.
    if (std::size_t(length) + 1 > s.capacity) return fault("capacity", s.capacity, length);
    // A block start marked after its end is allowed: such a block holds
    // nothing until one of the marks moves.
    if (s.block_start > length) return fault("block beyond the text", s.block_start, length);
    if (s.block_end > length) return fault("block beyond the text", s.block_end, length);
    if (s.cursor > length) return fault("cursor beyond the text", s.cursor, length);
    if (s.window_top > s.cursor)
        return fault("window top after the cursor", s.window_top, s.cursor);
    if (s.window_top != 0 && !is_line_break(t.at(s.window_top - 1)))
        return fault("window top not at a line start", s.window_top, 0);
    if (s.top_line_number != line_number_of(s.window_top))
        return fault("top line number", s.top_line_number, line_number_of(s.window_top));
    if (s.column != column_of(s.cursor)) return fault("column", s.column, column_of(s.cursor));
    if (current_line_number() != line_number_of(s.cursor))
        return fault("cursor row and line number", current_line_number(), line_number_of(s.cursor));
    return "";
}

}  // namespace kalm

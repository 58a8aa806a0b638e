// The status line on the window's first row and the message line on its
// last row.
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/editor_state.h"
#include "editor/motion.h"
#include "runtime/machine.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

constexpr std::string_view kLineLabel = "  Line ";
constexpr std::string_view kColumnLabel = "Col ";
constexpr int kNumberField = 6;
constexpr std::string_view kIndentWord = "Indent  ";
constexpr std::string_view kInsertWord = "Insert  ";
constexpr std::string_view kOverwriteWord = "Overwrite  ";
constexpr std::string_view kTextModeWord = "Text mode";

struct MessageLineState {
    int row = -1;  // the screen row of the message shown last
};

// Writes in the status attribute at an absolute cell and puts the output
// position and the attribute back afterwards.
class StatusWriter {
  public:
    StatusWriter(int row, int column)
        : row_(screen_state().cursor_row),
          column_(screen_state().cursor_column),
          attribute_(get_attribute()) {
        set_attribute(editor_state().status_attribute);
        goto_cell(row, column);
    }
    ~StatusWriter() {
        set_attribute(attribute_);
        goto_cell(row_, column_);
    }
    StatusWriter(const StatusWriter&) = delete;
    StatusWriter& operator=(const StatusWriter&) = delete;

  private:
    int row_;
    int column_;
    std::uint8_t attribute_;
};

// An unsigned number, left-aligned in a field of five.
void put_number(unsigned n) {
    char text[16];
    char* end = std::to_chars(text, text + sizeof text, n).ptr;
    while (end - text < 5) *end++ = ' ';
    put_string(std::string_view(text, static_cast<std::size_t>(end - text)));
}

}  // namespace

void status_line_setup() {
    EditorState& s = editor_state();
    const ScreenState& sc = screen_state();
    s.recentre_depth = static_cast<std::uint16_t>((sc.bottom - sc.top) / 2 + 1);
    s.status_attribute = reverse_attribute();
    if (!s.status_line_enabled) return;
    s.status_column = static_cast<std::uint16_t>(sc.left);
    s.status_row = static_cast<std::uint16_t>(sc.top);
    set_text_top(sc.top + 1);
    {
        StatusWriter writer(s.status_row, s.status_column);
        put_string(s.status_text);
        put_string(kLineLabel);
        s.line_number_column = static_cast<std::uint16_t>(sc.cursor_column);
        put_char_n(' ', kNumberField);
        put_string(kColumnLabel);
        s.column_number_column = static_cast<std::uint16_t>(sc.cursor_column);
        put_char_n(' ', kNumberField);
    }
    status_line_modes();
}

void status_line_numbers() {
    const EditorState& s = editor_state();
    if (!s.status_line_enabled) return;
    const int right = screen_state().right;
    // Taken before the writer moves the output position off the cursor row.
    const LineNumber line = current_line_number();
    if (s.line_number_column <= right) {
        StatusWriter writer(s.status_row, s.line_number_column);
        put_number(line);
    }
    if (s.column_number_column <= right) {
        StatusWriter writer(s.status_row, s.column_number_column);
        put_number(static_cast<TextColumn>(s.column + 1));
    }
}

void status_line_modes() {
    const EditorState& s = editor_state();
    if (!s.status_line_enabled) return;
    if (s.column_number_column + kNumberField > screen_state().right) return;
    StatusWriter writer(s.status_row, s.column_number_column + kNumberField);
    put_string(s.file_name);
    put_string("  ");
    if (s.auto_indent) put_string(kIndentWord);
    put_string(s.insert_mode ? kInsertWord : kOverwriteWord);
    if (s.text_mode) put_string(kTextModeWord);
    clear_to_end_of_line();
}

void release_status_row() {
    const EditorState& s = editor_state();
    if (!s.status_line_enabled) return;
    // Only a row that was taken is given back, so a second call is harmless.
    if (screen_state().top == s.status_row + 1) set_text_top(s.status_row);
}

void show_message_line(std::string_view text, int open_flag) {
    EditorState& s = editor_state();
    ScreenState& sc = screen_state();
    MessageLineState& m = run_state<MessageLineState>();
    s.message_text.assign(text.substr(0, std::min(text.size(), kMessageTextSize - 1)));
    if (s.aborted) return;
    if (open_flag != 0) m.row = sc.bottom;
    if (m.row < 0) return;
    const int row = sc.cursor_row;
    const int column = sc.cursor_column;
    {
        StatusWriter writer(m.row, sc.left);
        put_string(s.message_text);
        clear_to_end_of_line();
    }
    if (open_flag == 0) return;
    // The editor goes on in a window one row shorter, above the message.
    open_window(sc.top, sc.bottom - 1, sc.left, sc.right, 0, false, kPopupWindow, get_attribute());
    goto_cell(row, column);
    if (sc.cursor_row > sc.bottom) {
        s.window_top = lines_forward(s.window_top, 1);
        s.top_line_number = static_cast<LineNumber>(s.top_line_number + 1);
        goto_cell(sc.bottom, column);
        redraw_window();
    }
}

void remove_message_line() {
    EditorState& s = editor_state();
    ScreenState& sc = screen_state();
    const MessageLineState& m = run_state<MessageLineState>();
    if (current_window_number() == kPopupWindow) {
        // Leaving the message window brings back the editor window's image
        // from when the message was opened; what the editor drew since is
        // kept and put back over it.
        const int row = sc.cursor_row;
        const int column = sc.cursor_column;
        const int first = s.status_line_enabled ? s.status_row : sc.top;
        const int last = sc.bottom;
        const int width = sc.width();
        const int left = sc.left;
        std::vector<Cell> cells(static_cast<std::size_t>((last - first + 1) * width));
        for (int r = first; r <= last; ++r) {
            goto_cell(r, left);
            copy_cells_from_screen(&cells[static_cast<std::size_t>((r - first) * width)], width);
        }
        remove_window();
        for (int r = first; r <= last; ++r) {
            goto_cell(r, left);
            copy_cells_to_screen(&cells[static_cast<std::size_t>((r - first) * width)], width);
        }
        goto_cell(row, column);
    }
    s.message_text.clear();
    if (s.aborted || m.row < sc.top || m.row > sc.bottom) return;
    // The row that held the message shows its text line again.
    const CursorContext context = save_cursor_context();
    unsigned moved = 0;
    const unsigned wanted = static_cast<unsigned>(m.row - sc.top);
    const TextPos line = lines_forward(s.window_top, wanted, &moved);
    goto_cell(m.row, sc.left);
    if (moved == wanted) {
        s.cursor = line;
        s.column = 0;
        redraw_line();
    } else {
        clear_to_end_of_line();
    }
    restore_cursor_context(context);
    place_cursor();
}

}  // namespace kalm

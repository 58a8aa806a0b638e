/*
 * Writes text, colours and scrolling straight into the platform's video memory, confined to a
 * current text area with inclusive edges. The cursor, the attribute and the area live in one state
 * record per machine, and nearly every function reads or moves them. Output advances only this
 * logical cursor; show_cursor copies it to the video memory where the user can see it. A cursor
 * one column past the right edge means the line is full: further characters are dropped until a
 * new line, a carriage return or show_cursor moves it.
 */
#include "screen/screen.h"

#include <algorithm>

#include "runtime/errors.h"
#include "runtime/machine.h"
#include "screen/windows.h"

namespace kalm {
namespace {

// Kept as one record, so both parts are made together on first use and start fresh with each
// machine.
struct ScreenModule {
    ScreenState screen;
    AdapterInfo adapter;
};

ScreenModule& module() {
    return run_state<ScreenModule>();
}

VideoMemory& video() {
    return platform().video();
}

constexpr int kCellCount = kScreenRows * kScreenColumns;

// Linear cell index of an absolute position; -1 when it is off the screen,
// so that a stray position can never write outside the video memory.
int cell_index(int row, int column) {
    const ScreenState& s = module().screen;
    if (row < 0 || row >= s.screen_rows || column < 0) return -1;
    // Row 2, column 5 on an 80-column screen is cell 2 * 80 + 5 = 165.
    const int index = row * s.screen_columns + column;
    return index < kCellCount ? index : -1;
}

// Both columns are inclusive. The span is clipped to the screen, and a span that is empty after
// clipping writes nothing.
void fill_row(int row, int first_column, int last_column, Cell cell) {
    first_column = std::max(first_column, 0);
    last_column = std::min<int>(last_column, module().screen.screen_columns - 1);
    if (row < 0 || row >= module().screen.screen_rows || first_column > last_column) return;
    Cell* start = &video().cells[row * module().screen.screen_columns + first_column];
    std::fill(start, start + (last_column - first_column + 1), cell);
}

Cell blank() {
    return Cell{0x20, module().screen.attribute};
}

// Blanks the given rows across the width of the text area only, in the current attribute; cells
// beside the area keep their contents.
void blank_rectangle(int first_row, int last_row) {
    const ScreenState& s = module().screen;
    for (int r = first_row; r <= last_row; ++r) fill_row(r, s.left, s.right, blank());
}

// Copies characters and attributes between two rows of the text area. If either row is off the
// screen nothing is copied, so the target keeps its old contents.
void copy_row(int from_row, int to_row) {
    const ScreenState& s = module().screen;
    if (s.left > s.right) return;
    const int from = cell_index(from_row, s.left);
    const int to = cell_index(to_row, s.left);
    if (from < 0 || to < 0) return;
    const int width = std::min<int>(s.right, s.screen_columns - 1) - s.left + 1;
    std::copy_n(&video().cells[from], width, &video().cells[to]);
}

int window_height() {
    return module().screen.bottom - module().screen.top + 1;
}

}  // namespace

ScreenState& screen_state() {
    return module().screen;
}
AdapterInfo& adapter_info() {
    return module().adapter;
}

// The PC behind this program is always a colour VGA in mode 3 (80 x 25
// colour text); the display layer shows whatever the video memory holds.
void init_video() {
    detect_screen_size();
    AdapterInfo& a = module().adapter;
    a.monochrome = false;
    a.ega = true;
    a.vga = true;
    a.mcga = false;
    a.video_seven = false;
    a.flags = 0x02 | 0x04 | 0x08;
    a.hiding = CursorHiding::off_screen;
    a.normal_cursor_shape = 0x0607;
    a.video_class = 3;
    detect_screen_size();
    ScreenState& s = module().screen;
    // The logical cursor takes over the position already in the video memory, clamped to the size
    // set just above.
    s.cursor_row = static_cast<std::int16_t>(std::clamp(video().cursor_row, 0, s.screen_rows - 1));
    s.cursor_column =
        static_cast<std::int16_t>(std::clamp(video().cursor_column, 0, s.screen_columns - 1));
}

void detect_screen_size() {
    ScreenState& s = module().screen;
    s.screen_rows = kScreenRows;
    s.screen_columns = kScreenColumns;
}

void set_screen_size(int rows, int columns) {
    // The display must be able to show the size even when the video memory
    // already has it: a terminal that is too small cannot show the program.
    if (!platform().screen().can_show(rows, columns)) raise_error(1208);
    ScreenState& s = module().screen;
    if (s.screen_rows == rows && s.screen_columns == columns) return;
    // The text mode is set again, which gives the adapter's own size.
    detect_screen_size();
    // This runs before the size is compared, so even when the request is refused the windows have
    // been reloaded for the size now in force.
    if (window_stack_exists()) reload_after_screen_change();
    if (s.screen_rows != rows || s.screen_columns != columns) raise_error(1208);
}

// Changes only the state: no cell is cleared, and the visible cursor stays put until show_cursor
// is called.
void reset_screen() {
    ScreenState& s = module().screen;
    set_text_area(0, s.screen_rows - 1, 0, s.screen_columns - 1);
    s.cursor_row = static_cast<std::int16_t>(s.screen_rows - 1);
    s.cursor_column = 0;
    s.attribute = 0x07;
}

// The edges are absolute and inclusive and are not checked. The cursor is not moved either, so it
// may lie outside the new area until clamp_cursor or a goto brings it in.
void set_text_area(int top, int bottom, int left, int right) {
    ScreenState& s = module().screen;
    s.top = static_cast<std::int16_t>(top);
    s.bottom = static_cast<std::int16_t>(bottom);
    s.left = static_cast<std::int16_t>(left);
    s.right = static_cast<std::int16_t>(right);
}

// Takes absolute screen coordinates without any check; set_window_cursor is the checked form,
// relative to the text area.
void goto_cell(int row, int column) {
    ScreenState& s = module().screen;
    s.cursor_row = static_cast<std::int16_t>(row);
    s.cursor_column = static_cast<std::int16_t>(column);
}

void set_window_cursor(int row, int column) {
    const ScreenState& s = module().screen;
    // A column equal to the width is accepted here, unlike in colour_field.
    if (row < 0 || row > s.bottom - s.top || column < 0 || column > s.width()) raise_error(1202);
    goto_cell(s.top + row, s.left + column);
    show_cursor();
}

void home_cursor() {
    goto_cell(module().screen.top, module().screen.left);
}

void clamp_cursor() {
    ScreenState& s = module().screen;
    // The inner max keeps the upper bound from falling below the lower one when the area is empty,
    // which std::clamp does not allow.
    s.cursor_row = std::clamp(s.cursor_row, s.top, std::max(s.top, s.bottom));
    s.cursor_column = std::clamp(s.cursor_column, s.left, std::max(s.left, s.right));
}

void show_cursor() {
    ScreenState& s = module().screen;
    // A full line is wrapped only now, when the cursor has to be seen. On the bottom row this
    // scrolls the text area.
    if (s.cursor_column > s.right) new_line();
    VideoMemory& v = video();
    // A position set off the screen with goto_cell shows at its nearest cell.
    v.cursor_row = std::clamp<int>(s.cursor_row, 0, s.screen_rows - 1);
    v.cursor_column = std::clamp<int>(s.cursor_column, 0, s.screen_columns - 1);
    v.cursor_visible = true;
}

void hide_cursor() {
    video().cursor_visible = false;
}

void put_char(std::uint8_t b) {
    ScreenState& s = module().screen;
    if (b == '\n') {
        new_line();
        return;
    }
    if (b == '\r') {
        s.cursor_column = s.left;
        return;
    }
    // Text past the right edge is dropped, not wrapped.
    if (s.cursor_column > s.right) return;
    if (b == '\t') {
        // Tab stops lie every 8 columns from the left edge of the area, not of the screen: at
        // offset 3 a tab writes 5 blanks, at offset 8 a full 8.
        const int blanks = 8 - ((s.cursor_column - s.left) % 8);
        for (int i = 0; i < blanks; ++i) put_char(' ');
        return;
    }
    const int index = cell_index(s.cursor_row, s.cursor_column);
    // A position off the screen is not written, but the cursor still advances as if it were.
    if (index >= 0) video().cells[index] = Cell{b, s.attribute};
    ++s.cursor_column;
}

void put_char_n(std::uint8_t b, unsigned count) {
    for (unsigned i = 0; i < count; ++i) put_char(b);
}

// Repeats the plain-character step of put_char inline, so that the state is fetched once per
// string; a change to one must be made in the other. A NUL ends the text even inside a longer
// view.
void put_string(std::string_view text) {
    ScreenState& s = module().screen;
    VideoMemory& v = video();
    for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b == '\0') return;
        if (b == '\n' || b == '\r' || b == '\t') {
            put_char(b);
            continue;
        }
        // A plain character, as put_char writes it.
        if (s.cursor_column > s.right) continue;
        const int index = cell_index(s.cursor_row, s.cursor_column);
        if (index >= 0) v.cells[index] = Cell{b, s.attribute};
        ++s.cursor_column;
    }
}

// A newline in the text also clears the rest of its line in this attribute, not in the caller's.
void put_string_attr(std::string_view s, std::uint8_t attribute) {
    const std::uint8_t old = module().screen.attribute;
    module().screen.attribute = attribute;
    put_string(s);
    module().screen.attribute = old;
}

void put_text(std::string_view text) {
    const ScreenState& s = module().screen;
    for (const char c : text) {
        if (c == '\0') break;
        // A newline on the bottom row would scroll away what was just written, so the text is cut
        // there.
        if (c == '\n' && s.cursor_row >= s.bottom) break;
        put_char(static_cast<std::uint8_t>(c));
    }
    clear_to_end_of_window();
}

// Replaces characters but leaves the colours in place. Control bytes are not interpreted: a
// newline or tab is stored as a glyph, and only NUL ends the text.
void put_string_chars(std::string_view text) {
    ScreenState& s = module().screen;
    for (const char c : text) {
        if (c == '\0') return;
        if (s.cursor_column <= s.right) {
            const int index = cell_index(s.cursor_row, s.cursor_column);
            if (index >= 0) video().cells[index].ch = static_cast<std::uint8_t>(c);
        }
        ++s.cursor_column;
    }
    // The loop counts the dropped characters too; this brings the cursor back to the line-full
    // position just past the edge.
    s.cursor_column = std::min<std::int16_t>(s.cursor_column, s.right + 1);
}

void new_line() {
    ScreenState& s = module().screen;
    // Must come before the cursor moves, since it clears from the current column.
    clear_to_end_of_line();
    s.cursor_column = s.left;
    if (s.cursor_row < s.bottom)
        ++s.cursor_row;
    else
        scroll_up(1);
}

void clear_to_end_of_line() {
    const ScreenState& s = module().screen;
    // On a full line there is nothing left to clear.
    if (s.cursor_column > s.right) return;
    fill_row(s.cursor_row, s.cursor_column, s.right, blank());
}

void clear_to_end_of_window() {
    const ScreenState& s = module().screen;
    clear_to_end_of_line();
    // clear_rows also moves the cursor, so it ends at the start of the row below; from the bottom
    // row it stays where it was.
    if (s.cursor_row < s.bottom) clear_rows(s.cursor_row + 1, s.bottom);
}

// Leaves the cursor at the left edge of first_row, which is how clear_window also homes it.
void clear_rows(int first_row, int last_row) {
    blank_rectangle(first_row, last_row);
    goto_cell(first_row, module().screen.left);
}

void clear_window() {
    clear_rows(module().screen.top, module().screen.bottom);
}

void scroll_up(int n) {
    const ScreenState& s = module().screen;
    const int height = window_height();
    // Zero or a negative count clears the whole area, as does a count of its full height or more.
    if (n <= 0 || n >= height) {
        blank_rectangle(s.top, s.bottom);
        return;
    }
    // Working downwards reads each row before it is overwritten. With top 2, bottom 6 and n 2,
    // rows 4, 5 and 6 move to 2, 3 and 4, then rows 5 and 6 are blanked.
    for (int r = s.top; r + n <= s.bottom; ++r) copy_row(r + n, r);
    blank_rectangle(s.bottom - n + 1, s.bottom);
}

void scroll_down(int n) {
    const ScreenState& s = module().screen;
    const int height = window_height();
    if (n <= 0 || n >= height) {
        blank_rectangle(s.top, s.bottom);
        return;
    }
    // The mirror of scroll_up: it must work from the bottom, or the first copied row would be
    // repeated down the area.
    for (int r = s.bottom; r - n >= s.top; --r) copy_row(r - n, r);
    blank_rectangle(s.top, s.top + n - 1);
}

void insert_line() {
    ScreenState& s = module().screen;
    if (s.cursor_row >= s.bottom) {
        // The line would move below the window: it is blanked from the
        // cursor instead, and the cursor stays inside the window.
        clear_to_end_of_line();
        return;
    }
    // The bottom row's text is lost, as nothing keeps it.
    for (int r = s.bottom; r > s.cursor_row; --r) copy_row(r - 1, r);
    fill_row(s.cursor_row, s.left, s.right, blank());
    // The cursor follows the text it stood on, which has moved down one row; its column is
    // unchanged.
    ++s.cursor_row;
}

void set_attribute(std::uint8_t attribute) {
    module().screen.attribute = attribute;
}
std::uint8_t get_attribute() {
    return module().screen.attribute;
}

// Swaps the three foreground bits with the three background bits and leaves the intensity bit in
// place: 0x17 becomes 0x71.
std::uint8_t reverse_attribute(std::uint8_t a) {
    return static_cast<std::uint8_t>(((a & 0x07) << 4) | ((a & 0x70) >> 4) | (a & kIntensityBit));
}

std::uint8_t reverse_attribute() {
    return reverse_attribute(module().screen.attribute);
}

void toggle_intensity() {
    module().screen.attribute ^= kIntensityBit;
}

// Recolours cells without changing their characters. The field must fit in one row of the area:
// with a width of 80, column 75 takes a count of 5, but 6 raises 1202.
void colour_field(int row, int column, int count, std::uint8_t attribute) {
    const ScreenState& s = module().screen;
    const int width = s.width();
    if (row < 0 || row > s.bottom - s.top || column < 0 || column >= width || count < 0 ||
        column + count > width)
        raise_error(1202);
    const int index = cell_index(s.top + row, s.left + column);
    if (index < 0) return;
    for (int i = 0; i < count && index + i < kCellCount; ++i)
        video().cells[index + i].attr = attribute;
}

Cell read_cell() {
    const ScreenState& s = module().screen;
    const int index = cell_index(s.cursor_row, s.cursor_column);
    // Off the screen the caller gets a blank in the current attribute rather than an error.
    return index >= 0 ? video().cells[index] : blank();
}

std::uint8_t read_char() {
    return read_cell().ch;
}

std::string capture_window_text() {
    const ScreenState& s = module().screen;
    std::string text;
    if (adapter_info().video_class > 3) return text;
    text.reserve(capture_window_text_size());
    for (int r = s.top; r <= s.bottom; ++r) {
        // Starts one before the left edge, so a row of blanks adds only its newline. Otherwise
        // trailing blanks are trimmed and inner ones kept.
        int last = s.left - 1;
        for (int c = s.left; c <= s.right; ++c) {
            const int index = cell_index(r, c);
            if (index >= 0 && video().cells[index].ch != 0x20 && video().cells[index].ch != 0)
                last = c;
        }
        for (int c = s.left; c <= last; ++c) {
            const std::uint8_t ch = video().cells[cell_index(r, c)].ch;
            // A NUL glyph would end the string early; it shows as a blank.
            text += static_cast<char>(ch == 0 ? 0x20 : ch);
        }
        text += '\n';
    }
    return text;
}

// A generous upper bound, used to reserve the string once: a 25 by 80 area gives 3 * 27 * 82 + 2 =
// 6644 bytes, while its text needs at most 25 * 81 = 2025.
std::size_t capture_window_text_size() {
    const ScreenState& s = module().screen;
    const int height = s.bottom - s.top + 1;
    const int width = s.width();
    return static_cast<std::size_t>(3 * (height + 2) * (width + 2) + 2);
}

void copy_cells_to_screen(const Cell* cells, int count) {
    const ScreenState& s = module().screen;
    const int index = cell_index(s.cursor_row, s.cursor_column);
    if (index < 0 || count <= 0) return;
    // The run is linear and ignores the text area, so it continues onto the next screen row. It is
    // cut at the last cell: from row 24, column 70 of an 80 by 25 screen at most 10 cells are
    // copied.
    std::copy_n(cells, std::min(count, kCellCount - index), &video().cells[index]);
}

// When the run is cut at the end of the screen, or the cursor is off it, the rest of the caller's
// buffer is left untouched.
void copy_cells_from_screen(Cell* cells, int count) {
    const ScreenState& s = module().screen;
    const int index = cell_index(s.cursor_row, s.cursor_column);
    if (index < 0 || count <= 0) return;
    std::copy_n(&video().cells[index], std::min(count, kCellCount - index), cells);
}

// Fills linearly from the cursor, like copy_cells_to_screen, and does not move the cursor.
void fill_cells(Cell cell, int count) {
    const ScreenState& s = module().screen;
    const int index = cell_index(s.cursor_row, s.cursor_column);
    if (index < 0 || count <= 0) return;
    std::fill_n(&video().cells[index], std::min(count, kCellCount - index), cell);
}

}  // namespace kalm

/*
 * Keeps the overlapping text windows in a stack and moves their cells between video memory and one
 * saved image per window. Entry 0 is the screen and later entries lie in front of earlier ones.
 * The current window's cells live in video memory, while the other windows are known by their
 * images. A switch therefore first saves the old window with leave_current, then loads the new one
 * with enter_window, which may also raise it to the top. redraw_region composes an area from the
 * images and leaves the current window's cells on the screen alone.
 */
#include "screen/windows.h"

#include <algorithm>

#include "runtime/errors.h"
#include "runtime/machine.h"
#include "screen/screen.h"

namespace kalm {
namespace {

constexpr std::uint8_t kBottomLineAttribute = 0x70;
constexpr int kFirstTemporaryWindow = 235;
constexpr int kLastTemporaryWindow = 241;
// Head room the heap must keep beyond a new window's image and title.
constexpr std::size_t kWindowMemoryReserve = 1000;

bool is_public_number(int number) {
    return number >= 1 && number <= 127;
}

bool text_mode() {
    return adapter_info().video_class <= 3;
}

int rectangle_height(const Rectangle& r) {
    return r.bottom - r.top + 1;
}
int rectangle_width(const Rectangle& r) {
    return r.right - r.left + 1;
}

bool covers(const Rectangle& r, int row, int column) {
    return row >= r.top && row <= r.bottom && column >= r.left && column <= r.right;
}

// Gives the record as it is, even without a screen entry. init_windows has to use this one:
// window_stack calls init_windows while the stack is empty, and the two would call each other
// without end.
WindowStack& stack_record() {
    return run_state<WindowStack>();
}

// Index of the front-most window numbered n, -1 if none.
int find_window(int number) {
    const auto& windows = window_stack().windows;
    for (int i = static_cast<int>(windows.size()) - 1; i >= 0; --i)
        if (windows[i].number == number) return i;
    return -1;
}

// A serial is handed out once per window, so it still finds the same window after others were
// opened, removed or raised. A number can be shared by several windows, as open_window does not
// refuse one in use.
int find_serial(int serial) {
    const auto& windows = window_stack().windows;
    for (int i = static_cast<int>(windows.size()) - 1; i >= 0; --i)
        if (windows[i].serial == serial) return i;
    return -1;
}

// The saved position is in absolute screen coordinates, so code that shifts a window has to shift
// it too.
void store_cursor(TextWindow& w) {
    const ScreenState& s = screen_state();
    w.saved_cursor_row = s.cursor_row;
    w.saved_cursor_column = s.cursor_column;
}

// Makes the ScreenState the window's text area, attribute and cursor.
void load_screen_state(const TextWindow& w) {
    set_text_area(w.text_top, w.bottom, w.left, w.right);
    screen_state().attribute = w.text_attribute;
    goto_cell(w.saved_cursor_row, w.saved_cursor_column);
}

// Has to run while the window's cells are still on the screen and st.current still names it; later
// the image would take in another window's cells.
void leave_current() {
    TextWindow& w = current_window();
    store_cursor(w);
    save_window_image(w);
}

// Makes entry `index` current; the old current window is not saved here.
// Returns the new index of the window (raising moves it to the top).
int enter_window(int index, bool restore_image, bool raise) {
    WindowStack& st = window_stack();
    st.current = index;
    load_screen_state(st.windows[index]);
    hide_cursor();
    if (restore_image) restore_window_image(st.windows[index]);
    // The screen stays entry 0 whatever is made current.
    if (raise && index != 0) {
        // Moves one entry to the end and keeps the order of the rest: raising entry 1 of screen,
        // A, B, C gives screen, B, C, A, and the current index becomes 3. Indices taken before
        // this no longer fit.
        std::rotate(st.windows.begin() + index, st.windows.begin() + index + 1, st.windows.end());
        st.current = static_cast<int>(st.windows.size()) - 1;
    }
    return st.current;
}

void goto_index(int index, bool restore_image, bool raise) {
    // A window that is already current stays where it is in the stack, even when raise is asked
    // for.
    if (index == window_stack().current) return;
    leave_current();
    enter_window(index, restore_image, raise);
}

void set_title(TextWindow& w, std::string_view title) {
    // One byte more than the length is charged, which matches the memory test in open_window.
    w.title_charge.resize(title.size() + 1, 1002);
    w.title.assign(title);
}

Rectangle whole_screen() {
    const ScreenState& s = screen_state();
    return Rectangle{0, s.screen_rows - 1, 0, s.screen_columns - 1};
}

// Moves the contents of the text-area columns of rows first..last by n rows
// (down when n > 0), as the window moves inward with its text.
void scroll_rows(int first, int last, int left, int right, int n) {
    ScreenState& s = screen_state();
    // The scroll primitives work on the current text area, so the ScreenState is borrowed for the
    // move and put back whole, cursor included.
    const ScreenState saved = s;
    set_text_area(first, last, left, right);
    if (n > 0)
        scroll_down(n);
    else
        scroll_up(-n);
    s = saved;
}

}  // namespace

// Counts from image_top, not text_top, so rows above a moved text top still belong to the window.
// The frame lies one cell outside: rows 5..9 and columns 10..20 give 4..10 and 9..21.
Rectangle TextWindow::outer() const {
    const int f = has_frame() ? 1 : 0;
    return Rectangle{image_top - f, bottom + f, left - f, right + f};
}

WindowStack::WindowStack() {
    // The heap record must outlive the window images charged to it.
    (void)heap_available();
}

// Creates the screen entry on first use, so callers can rely on entry 0 being there.
WindowStack& window_stack() {
    WindowStack& st = stack_record();
    if (st.windows.empty()) init_windows();
    return st;
}

// The reference points into the vector. Opening, removing or raising a window can leave it
// dangling or naming another window, so it must be fetched again afterwards.
TextWindow& current_window() {
    WindowStack& st = window_stack();
    return st.windows[st.current];
}

// Reads the raw record, so that asking does not create the stack. Entry 0 is the screen, hence
// more than one entry is needed.
bool window_stack_exists() {
    return stack_record().windows.size() > 1;
}

void reload_after_screen_change() {
    WindowStack& st = window_stack();
    const ScreenState& s = screen_state();
    TextWindow& screen = st.windows[0];
    screen.image_top = screen.text_top = 0;
    screen.bottom = s.screen_rows - 1;
    screen.right = s.screen_columns - 1;
    load_screen_state(current_window());
    redraw_region(whole_screen());
    // redraw_region skips the cells the current window owns, so they come from its image, which
    // must have been saved before; an unsaved image is not copied.
    restore_window_image(current_window());
}

// Drops every window and starts again with the screen alone, which takes over the present cursor
// position as its own.
void init_windows() {
    WindowStack& st = stack_record();
    st.windows.clear();
    st.current = 0;
    const ScreenState& s = screen_state();
    TextWindow screen;
    screen.number = kScreenWindow;
    screen.previous_window = kScreenWindow;
    screen.image_top = screen.text_top = 0;
    screen.bottom = s.screen_rows - 1;
    screen.left = 0;
    screen.right = s.screen_columns - 1;
    screen.text_attribute = 0x07;
    screen.saved_cursor_row = s.cursor_row;
    screen.saved_cursor_column = s.cursor_column;
    screen.saved_rectangle = Rectangle{1, s.screen_rows - 2, 0, s.screen_columns - 1};
    // The counter is not reset with the stack, so a serial remembered from before matches no new
    // window.
    screen.serial = st.next_serial++;
    allocate_window_image(screen, 1001);
    st.windows.push_back(std::move(screen));
    set_text_area(0, s.screen_rows - 1, 0, s.screen_columns - 1);
    screen_state().attribute = 0x07;
}

// Sizes the image from outer(), so edges and frame attribute must be final before the call. An
// outer rectangle of 5 by 10 has 50 cells and is charged 100 bytes. Earlier contents are lost, and
// image_saved stays false until save_window_image has run.
void allocate_window_image(TextWindow& w, int error_number) {
    const Rectangle o = w.outer();
    const std::size_t cells = static_cast<std::size_t>(rectangle_height(o)) *
                              static_cast<std::size_t>(rectangle_width(o));
    w.image_charge.resize(2 * cells, error_number);
    w.image.assign(cells, Cell{0x20, 0x07});
    w.has_image = true;
    w.image_saved = false;
}

// With has_image false the window no longer counts in redraw_region, which shows what lies behind
// it, and saving or restoring it does nothing.
void release_window_image(TextWindow& w) {
    w.image.clear();
    w.image.shrink_to_fit();
    w.image_charge.release();
    w.has_image = false;
    w.image_saved = false;
}

// Copies whatever the screen shows inside the outer rectangle, so the window must be the one
// visible there. The image must have been allocated for the present rectangle, because its rows
// are found by the present width.
void save_window_image(TextWindow& w) {
    if (!w.has_image || !text_mode()) return;
    const Rectangle o = w.outer();
    const int width = rectangle_width(o);
    VideoMemory& v = platform().video();
    for (int r = o.top; r <= o.bottom; ++r)
        std::copy_n(&v.at(r, o.left), width, &w.image[(r - o.top) * width]);
    w.image_saved = true;
}

void restore_window_image(const TextWindow& w) {
    // An image that was allocated but never saved holds only blanks, which must not overwrite the
    // live cells.
    if (!w.has_image || !w.image_saved || !text_mode()) return;
    const Rectangle o = w.outer();
    const int width = rectangle_width(o);
    VideoMemory& v = platform().video();
    for (int r = o.top; r <= o.bottom; ++r)
        std::copy_n(&w.image[(r - o.top) * width], width, &v.at(r, o.left));
}

// The rectangle is passed separately, because during a window change the window's own edges are
// still the old ones. The six frame characters are used in the order top left, top right, bottom
// left, bottom right, horizontal, vertical.
void draw_window_frame(const TextWindow& w, const Rectangle& o,
                       std::optional<FrameChars> frame_chars) {
    if (w.frame_attribute == 0) return;
    const FrameChars& fc = frame_chars ? *frame_chars : w.frame_chars;
    const std::uint8_t a = w.frame_attribute;
    VideoMemory& v = platform().video();
    const auto put = [&](int r, int c, std::uint8_t ch) {
        if (r >= 0 && r < kScreenRows && c >= 0 && c < kScreenColumns) v.at(r, c) = Cell{ch, a};
    };
    // The cells between the two corners: columns 10..20 leave 9. The title is cut to that length
    // first.
    const int inner = std::max(0, o.right - o.left - 1);
    std::string title = w.title.substr(0, std::min<std::size_t>(w.title.size(), inner));
    // With columns 10..20 and a title of 4 characters the position is (10 - 4) / 2 = 3: line
    // characters in columns 11..13, the title in 14..17 and line characters again up to 19.
    int position = w.title_position == kTitleCentred
                       ? (o.right - o.left - static_cast<int>(title.size())) / 2
                       : w.title_position;
    position = std::clamp(position, 0, inner);
    // A given position can push the title against the right corner: at position 7 of 9 only 2
    // characters are left.
    title.resize(std::min<std::size_t>(title.size(), inner - position));

    int c = o.left;
    put(o.top, c++, fc[0]);
    for (int i = 0; i < position; ++i) put(o.top, c++, fc[4]);
    for (const char ch : title) {
        const auto b = static_cast<std::uint8_t>(ch);
        // Cells go straight to video memory, where a tab or newline moves nothing, so other
        // characters stand for them.
        put(o.top, c++, b == '\t' ? 0x10 : b == '\n' ? 0x11 : b);
    }
    for (; c < o.right; ++c) put(o.top, c, fc[4]);
    put(o.top, o.right, fc[1]);
    for (int r = o.top + 1; r < o.bottom; ++r) {
        put(r, o.left, fc[5]);
        put(r, o.right, fc[5]);
    }
    // In a rectangle of one row the bottom line would overwrite the top one.
    if (o.bottom > o.top) {
        put(o.bottom, o.left, fc[2]);
        for (c = o.left + 1; c < o.right; ++c) put(o.bottom, c, fc[4]);
        put(o.bottom, o.right, fc[3]);
    }
}

// Builds the new window in a local and makes all checks and allocations before the old window is
// left. Only then are the frame drawn and the window pushed, on top and current. The inside is not
// cleared here; make_window and set_bottom_line see to that.
void open_window(int outer_top, int outer_bottom, int outer_left, int outer_right,
                 std::uint8_t frame_attribute, bool keep_image, int number,
                 std::uint8_t text_attribute, std::string_view title, std::uint8_t title_position,
                 const FrameChars& frame_chars) {
    WindowStack& st = window_stack();
    ScreenState& s = screen_state();
    if (static_cast<int>(st.windows.size()) >= kMaxWindows) {
        const TextWindow& screen = st.windows[0];
        set_text_area(screen.text_top, screen.bottom, screen.left, screen.right);
        raise_error(1205);
    }
    // A rectangle off the screen would write outside the video memory, and
    // a frame needs room for at least one cell inside it.
    const Rectangle outer{outer_top, outer_bottom, outer_left, outer_right};
    const int minimum = frame_attribute != 0 ? 3 : 1;
    if (outer_top < 0 || outer_left < 0 || outer_bottom >= s.screen_rows ||
        outer_right >= s.screen_columns || rectangle_height(outer) < minimum ||
        rectangle_width(outer) < minimum)
        raise_error(1201);

    // Memory first, so that a refusal leaves the screen as it was.
    const std::size_t cells = static_cast<std::size_t>(rectangle_height(outer)) *
                              static_cast<std::size_t>(rectangle_width(outer));
    // A window of 10 by 20 cells with a title of 5 characters needs 400 + 6 + 1000 = 1406 bytes
    // free.
    if (free_memory() < 2 * cells + title.size() + 1 + kWindowMemoryReserve) raise_error(1002);
    TextWindow w;
    set_title(w, title);
    w.number = number;
    w.frame_attribute = frame_attribute;
    w.text_attribute = text_attribute;
    w.title_position = title_position;
    w.frame_chars = frame_chars;
    w.image_top = w.text_top = outer_top;
    w.bottom = outer_bottom;
    w.left = outer_left;
    w.right = outer_right;
    // The stored edges are those of the inside: outer rows 5..10 become 6..9, and outer() adds the
    // frame back.
    if (frame_attribute != 0) {
        ++w.image_top;
        ++w.text_top;
        --w.bottom;
        ++w.left;
        --w.right;
    }
    // A window without an image is not saved when it is left, and redraw_region shows what lies
    // behind it.
    if (keep_image && text_mode()) allocate_window_image(w, 1002);

    // The old window has to be saved before the frame is drawn, or its image would take in cells
    // of the new one.
    leave_current();
    // remove_window uses this number to find the way back.
    w.previous_window = current_window().number;
    s.attribute = text_attribute;
    draw_window_frame(w, outer);
    set_text_area(w.text_top, w.bottom, w.left, w.right);
    goto_cell(w.text_top, w.left);
    w.saved_cursor_row = w.text_top;
    w.saved_cursor_column = w.left;
    // Toggling zoom on a frameless window that already fills the zoom rectangle takes this one,
    // unless an earlier zoom has saved another.
    w.saved_rectangle = Rectangle{1, s.screen_rows - 2, 0, s.screen_columns - 1};
    w.zoom_frame_attribute = 0;
    w.serial = st.next_serial++;
    // May move all entries to new storage, so references to windows taken earlier are no longer
    // valid.
    st.windows.push_back(std::move(w));
    st.current = static_cast<int>(st.windows.size()) - 1;
}

void make_window(int number, std::uint8_t text_attribute, std::uint8_t frame_attribute,
                 std::string_view title, int row, int column, int height, int width) {
    make_window(number, text_attribute, frame_attribute, title, row, column, height, width, true,
                kTitleCentred, kSingleFrame);
}

void make_window(int number, std::uint8_t text_attribute, std::uint8_t frame_attribute,
                 std::string_view title, int row, int column, int height, int width, bool clear,
                 std::uint8_t title_position, const FrameChars& frame_chars) {
    const ScreenState& s = screen_state();
    const int minimum = frame_attribute != 0 ? 3 : 1;
    if (row < 0 || column < 0 || height < minimum || width < minimum ||
        row + height > s.screen_rows || column + width > s.screen_columns)
        raise_error(1201);
    if (!is_public_number(number)) raise_error(1203);
    open_window(row, row + height - 1, column, column + width - 1, frame_attribute, true, number,
                text_attribute, title, title_position, frame_chars);
    // Without clearing, the window opens over the cells that were on the screen before.
    if (clear) clear_window();
    home_cursor();
}

void remove_window() {
    WindowStack& st = window_stack();
    if (st.current == 0) return;
    const TextWindow& gone = st.windows[st.current];
    // What is needed later is copied now, since the reference dies with the erase below.
    const Rectangle area = gone.outer();
    const bool was_public = is_public_number(gone.number);
    const int previous = gone.previous_window;
    st.windows.erase(st.windows.begin() + st.current);

    int next = -1;
    // The window that was current at the opening comes next if it still exists. A public window
    // opened from the screen prefers the front-most public window left: closing 5 while 3 is still
    // open leads to 3. The screen is the last resort.
    if (!was_public || previous != kScreenWindow) next = find_window(previous);
    if (next < 0 && was_public) {
        for (int i = static_cast<int>(st.windows.size()) - 1; i > 0 && next < 0; --i)
            if (is_public_number(st.windows[i].number)) next = i;
    }
    if (next < 0) next = 0;
    // After the erase st.current may lie past the end, so nothing may ask for the current window
    // before this sets it. Entering comes before the redraw, because redraw_region must know which
    // cells the new current window already shows.
    enter_window(next, true, true);
    redraw_region(area);
}

void remove_public_window() {
    if (!is_public_number(current_window_number())) raise_error(1209);
    remove_window();
}

void drop_window(int number, bool repaint) {
    WindowStack& st = window_stack();
    const int index = find_window(number);
    if (index <= 0) return;  // absent, or the screen itself, which stays
    if (index == st.current) {
        // Dropping the current window would leave no window current.
        remove_window();
        return;
    }
    // The whole image area, from image_top: rows above a moved text top
    // would otherwise keep showing the dropped window.
    const Rectangle area = st.windows[index].outer();
    st.windows.erase(st.windows.begin() + index);
    // Entries above the erased one move down by one: with 4 current, dropping 2 leaves the same
    // window at 3.
    if (index < st.current) --st.current;
    if (repaint) redraw_region(area);
}

void goto_window(int number, bool restore_image, bool raise) {
    const int index = find_window(number);
    if (index < 0) raise_error(1203);
    goto_index(index, restore_image, raise);
}

bool window_exists(int number) {
    return find_window(number) >= 0;
}

int current_window_number() {
    return current_window().number;
}

// Counts round through 235..241, so after seven calls the same number comes again.
int temporary_window_number() {
    WindowStack& st = window_stack();
    st.temporary_counter = st.temporary_counter >= kLastTemporaryWindow ? kFirstTemporaryWindow
                                                                        : st.temporary_counter + 1;
    return st.temporary_counter;
}

// The screen entry takes up a slot as well.
int free_window_slots() {
    return kMaxWindows - static_cast<int>(window_stack().windows.size());
}

std::uint8_t window_text_attribute(int number) {
    const int index = find_window(number);
    if (index < 0) raise_error(1203);
    return window_stack().windows[index].text_attribute;
}

std::uint8_t window_frame_attribute(int number) {
    const int index = find_window(number);
    if (index < 0) raise_error(1203);
    return window_stack().windows[index].frame_attribute;
}

// Both copies of the top have to agree, since load_screen_state sets the ScreenState from the
// window on every switch. image_top stays, so the rows above remain part of the window and its
// image.
void set_text_top(int row) {
    screen_state().top = static_cast<std::int16_t>(row);
    current_window().text_top = row;
}

void restore_window_attribute() {
    screen_state().attribute = current_window().text_attribute;
}

void set_window_frame(std::uint8_t frame_attribute, std::optional<std::string_view> new_title) {
    TextWindow& w = current_window();
    ScreenState& s = screen_state();
    if (new_title) set_title(w, *new_title);
    const std::uint8_t old = w.frame_attribute;
    const std::uint8_t a = frame_attribute;

    // With a frame before and after, the geometry stays and only the frame is drawn again.
    if (old != 0 && a != 0) {
        w.frame_attribute = a;
        draw_window_frame(w, w.outer());
    } else if (old != 0 && a == 0) {
        // Taken before the attribute is cleared, as outer() would then leave out the frame whose
        // cells have to be repainted.
        const Rectangle area = w.outer();
        w.frame_attribute = 0;
        if (w.has_image) {
            // The image shrinks by the frame, which changes the width of its rows, so it is
            // allocated afresh and filled from the screen at once.
            allocate_window_image(w);
            save_window_image(w);
        }
        redraw_region(area);
    } else if (old == 0 && a != 0) {
        // The new frame goes around the text area, so a window at the screen's edge must first
        // move inward. The cursor is stored now to be shifted along with the rows.
        store_cursor(w);
        const int rows = s.screen_rows;
        const int columns = s.screen_columns;
        if (w.left == 0) {
            ++w.left;
            ++w.right;
        }
        if (w.image_top == 0) {
            // The scrolled range takes in the row below the window to receive the last line: rows
            // 0..9 scroll within 0..10 and become 1..10.
            scroll_rows(w.image_top, std::min(w.bottom + 1, rows - 1), w.left, w.right, 1);
            ++w.image_top;
            ++w.text_top;
            ++w.bottom;
            ++w.saved_cursor_row;
        }
        if (w.bottom + 1 > rows - 1) {
            // The number of rows to move up so that the frame fits below: on 25 rows a bottom of
            // 24 gives 24 + 2 - 25 = 1, and the text then ends at 23. The scrolled range starts
            // that many rows higher to make room.
            const int overflow = w.bottom + 2 - rows;
            scroll_rows(std::max(0, w.image_top - overflow), w.bottom, w.left, w.right, -overflow);
            w.image_top -= overflow;
            w.text_top -= overflow;
            w.bottom -= overflow;
            w.saved_cursor_row -= overflow;
        }
        if (w.right + 1 > columns - 1) {
            const int overflow = w.right + 2 - columns;
            w.left -= overflow;
            w.right -= overflow;
        }
        // A text area as large as the screen cannot move inward far enough:
        // it gives up its edge rows and columns to the frame.
        w.image_top = std::max(w.image_top, 1);
        w.text_top = std::max(w.text_top, w.image_top);
        w.bottom = std::min(w.bottom, rows - 2);
        w.left = std::max(w.left, 1);
        w.right = std::min(w.right, columns - 2);
        w.text_top = std::min(w.text_top, w.bottom);
        w.saved_cursor_row = std::clamp(w.saved_cursor_row, w.text_top, w.bottom);
        // One column past the right edge is allowed, as in the ScreenState's own cursor.
        w.saved_cursor_column = std::clamp(w.saved_cursor_column, w.left, w.right + 1);
        w.frame_attribute = a;
        load_screen_state(w);
        s.attribute = w.text_attribute;
        // outer() includes the frame only after the attribute is set, so the image is allocated at
        // this point. It is filled when the window is next saved.
        if (w.has_image) allocate_window_image(w);
        draw_window_frame(w, w.outer());
    } else {
        w.frame_attribute = a;
    }
}

// Composes an area from the stacked windows, into video memory or, if given, into a buffer laid
// out like the whole screen and indexed by absolute row and column. The area is cut to the screen
// first, and an area wholly outside does nothing.
void redraw_region(const Rectangle& area, Cell* destination) {
    if (!text_mode()) return;
    WindowStack& st = window_stack();
    const ScreenState& s = screen_state();
    const Rectangle r{std::max(area.top, 0), std::min<int>(area.bottom, s.screen_rows - 1),
                      std::max(area.left, 0), std::min<int>(area.right, s.screen_columns - 1)};
    if (r.top > r.bottom || r.left > r.right) return;
    VideoMemory& v = platform().video();
    const Cell background{0x20, st.background_attribute};
    const int count = static_cast<int>(st.windows.size());
    std::vector<Rectangle> outers(count);
    for (int i = 0; i < count; ++i) outers[i] = st.windows[i].outer();

    // Cell by cell the owner is found, then whole runs of one owner are
    // copied at once.
    constexpr int kBackground = -1;
    for (int row = r.top; row <= r.bottom; ++row) {
        int column = r.left;
        while (column <= r.right) {
            const auto owner_of = [&](int c) {
                // The search runs from the top of the stack down, so the front-most window that
                // has an image owns the cell.
                for (int i = count - 1; i >= 0; --i)
                    if (st.windows[i].has_image && covers(outers[i], row, c)) return i;
                return kBackground;
            };
            // A row of 80 columns with one window at 20..39 in front of the screen is copied in
            // three runs: 0..19, 20..39 and 40..79.
            const int owner = owner_of(column);
            int end = column + 1;
            while (end <= r.right && owner_of(end) == owner) ++end;
            const int length = end - column;
            Cell* target = destination != nullptr ? &destination[row * s.screen_columns + column]
                                                  : &v.at(row, column);
            // On the screen the current window's cells are already live and its image may be
            // older, so they are left alone. A buffer has no live cells, so there the image is
            // used for the current window too.
            if (owner == kBackground) {
                std::fill_n(target, length, background);
            } else if (destination != nullptr || owner != st.current) {
                const TextWindow& w = st.windows[owner];
                const Rectangle& o = outers[owner];
                const int width = rectangle_width(o);
                std::copy_n(&w.image[(row - o.top) * width + (column - o.left)], length, target);
            }
            column = end;
        }
    }
}

void set_bottom_line(std::string_view text) {
    if (text.empty()) {
        remove_bottom_line();
        return;
    }
    // Kept as a serial, because opening or raising the bottom line changes the indices.
    const int previous = current_window().serial;
    const int index = find_window(kBottomLineWindow);
    if (index < 0) {
        const ScreenState& s = screen_state();
        open_window(s.screen_rows - 1, s.screen_rows - 1, 0, s.screen_columns - 1, 0, true,
                    kBottomLineWindow, kBottomLineAttribute);
        clear_window();
    } else {
        goto_index(index, true, true);
    }
    home_cursor();
    put_string(text);
    clear_to_end_of_line();
    // Going back raises the previous window again, unless it is the screen, so it lies in front of
    // the bottom line where the two overlap.
    goto_index(find_serial(previous), true, true);
}

// Returns the old text with a flag that tells an absent line from a blank one. Blanks and NULs at
// the end are dropped and at most 80 characters are kept, so the text can later be handed to
// set_bottom_line again.
std::pair<std::string, bool> swap_bottom_line(std::string_view text) {
    std::string old;
    const int index = find_window(kBottomLineWindow);
    const bool existed = index >= 0;
    if (existed) {
        // The window is not current, so its image holds what it shows.
        const TextWindow& w = window_stack().windows[index];
        for (const Cell& c : w.image) old += static_cast<char>(c.ch);
        while (!old.empty() && (old.back() == ' ' || old.back() == '\0')) old.pop_back();
        if (old.size() > 80) old.resize(80);
    }
    set_bottom_line(text);
    return {old, existed};
}

void remove_bottom_line() {
    if (window_exists(kBottomLineWindow)) drop_window(kBottomLineWindow, true);
}

}  // namespace kalm

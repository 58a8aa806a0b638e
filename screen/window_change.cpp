/*
 * Moves, resizes and zooms the current window by tracking one outer rectangle and repairing the
 * screen from a background composed beforehand. begin_window_change fills the shared WindowChange
 * record and gives up the window's image. Each key then passes through apply_key to move_window_to
 * or toggle_zoom, which alter the rectangle and paste background over the cells given up.
 * redraw_changed_window draws the window in its new place, and end_window_change writes the
 * rectangle back and allocates a new image. That order has to be kept, since the end relies on the
 * offsets and keyboard state stored at the beginning.
 */
#include "screen/window_change.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/errors.h"
#include "runtime/machine.h"
#include "screen/screen.h"

namespace kalm {
namespace {

// Program-wide wiring, like the editor's dispatchers: every machine in the
// process reads the same keyboard.
WindowChangeKeyboard installed;

// Tests all four callbacks on every use, so a program that installed none, or only some, stops
// with a message instead of calling through a null pointer.
const WindowChangeKeyboard& keyboard() {
    if (!installed.key_waiting || !installed.read_key || !installed.set_break_checking ||
        !installed.set_hot_key_enabled) {
        std::fputs("kalm: the keyboard for window changes was not installed\n", stderr);
        std::abort();
    }
    return installed;
}

// Guards the two entry points, resize_window_interactive and zoom_window. The steps they call do
// not repeat the test, so code that calls begin_window_change directly has to meet the condition
// itself.
bool changeable() {
    return adapter_info().video_class <= 3 && current_window_number() != kScreenWindow;
}

// Looks at the attribute in the working record, where 0 means no frame, so 0 cannot serve as a
// frame colour.
bool has_frame(const WindowChange& c) {
    return c.frame_attribute != 0;
}

// Pastes the background back over the cells of `from` that `to` no longer
// covers; only rows of `from` are touched.
void uncover(const Rectangle& from, const Rectangle& to) {
    // The background is stored row by row at full screen width: on 80 columns, row 2 column 5 is
    // at 2 * 80 + 5 = 165.
    const WindowChange& c = window_change();
    const int columns = screen_state().screen_columns;
    VideoMemory& v = platform().video();
    const auto paste = [&](int row, int first, int last) {
        // The strip is empty when the target reaches at least as far on that side.
        if (first > last) return;
        std::copy_n(&c.background[row * columns + first], last - first + 1, &v.at(row, first));
    };
    for (int row = from.top; row <= from.bottom; ++row) {
        if (row < to.top || row > to.bottom) {
            paste(row, from.left, from.right);
        } else {
            // The bounds also cover rectangles that do not overlap. From columns 10..20 to 12..22
            // the left strip is 10..11 and the right one, 23..20, is empty; to 30..40 the left
            // strip is the whole of 10..20.
            paste(row, from.left, std::min(from.right, to.left - 1));
            paste(row, std::max(from.left, to.right + 1), from.right);
        }
    }
}

// The old rectangle is needed to know which cells were given up, so it is replaced only after
// uncover has run.
void move_to(const Rectangle& target) {
    WindowChange& c = window_change();
    uncover(c.outer, target);
    c.outer = target;
}

// Applies one key; false for a key that ends the change.
bool apply_key(WindowChangeKey key, int minimum_height, int minimum_width) {
    const WindowChange& c = window_change();
    const ScreenState& s = screen_state();
    const int last_row = s.screen_rows - 1;
    const int last_column = s.screen_columns - 1;
    const Rectangle o = c.outer;
    // Taken afresh for every key: a burst may have resized or zoomed the
    // window since the call began, and a stale size would move it off the
    // screen.
    const int frame = has_frame(c) ? 2 : 0;
    const int min_height = minimum_height + frame;
    const int min_width = minimum_width + frame;
    // h and w are distances between edges, one less than the size. With rows 5..9, h is 4; on a
    // last row of 24 the largest top is 20, which puts the window at 20..24.
    const int h = o.bottom - o.top;
    const int w = o.right - o.left;
    const int largest_top = last_row - h;
    const int largest_left = last_column - w;
    const auto move = [&](int top, int left) { move_window_to(top, top + h, left, left + w); };

    using K = WindowChangeKey;
    switch (key) {
        case K::move_up:
            if (o.top > 0) move(o.top - 1, o.left);
            break;
        case K::move_down:
            if (o.bottom < last_row) move(o.top + 1, o.left);
            break;
        case K::move_left:
            if (o.left > 0) move(o.top, o.left - 1);
            break;
        case K::move_right:
            if (o.right < last_column) move(o.top, o.left + 1);
            break;
        // The jumps need no edge test, because their targets are computed from the screen's edges
        // and the window's present size.
        case K::move_to_first_column:
            move(o.top, 0);
            break;
        case K::move_to_last_column:
            move(o.top, largest_left);
            break;
        case K::move_to_first_row:
            move(0, o.left);
            break;
        case K::move_to_last_row:
            move(largest_top, o.left);
            break;
        case K::move_to_top_left:
            move(0, 0);
            break;
        case K::move_to_bottom_left:
            move(largest_top, 0);
            break;
        case K::move_to_top_right:
            move(0, largest_left);
            break;
        case K::move_to_bottom_right:
            move(largest_top, largest_left);
            break;
        case K::grow_down:
            if (o.bottom < last_row) move_window_to(o.top, o.bottom + 1, o.left, o.right);
            break;
        case K::shrink_up:
            if (o.top + min_height < o.bottom) move_window_to(o.top, o.bottom - 1, o.left, o.right);
            break;
        case K::grow_right:
            if (o.right < last_column) move_window_to(o.top, o.bottom, o.left, o.right + 1);
            break;
        case K::shrink_left:
            if (o.left + min_width < o.right) move_window_to(o.top, o.bottom, o.left, o.right - 1);
            break;
        case K::grow_right_8:
            if (o.right < last_column)
                move_window_to(o.top, o.bottom, o.left, std::min(o.right + 8, last_column));
            break;
        case K::shrink_left_8: {
            // With left 10, right 20 and min_width 6 this gives max(12, 16) = 16. A window already
            // at or below the limit yields no smaller right edge, and the test below keeps a
            // shrink key from widening it.
            const int right = std::max(o.right - 8, o.left + min_width);
            if (right < o.right) move_window_to(o.top, o.bottom, o.left, right);
            break;
        }
        case K::top_to_first_row:
            move_window_to(0, o.bottom, o.left, o.right);
            break;
        case K::bottom_to_last_row:
            move_window_to(o.top, last_row, o.left, o.right);
            break;
        case K::left_to_first_column:
            move_window_to(o.top, o.bottom, 0, o.right);
            break;
        case K::right_to_last_column:
            move_window_to(o.top, o.bottom, o.left, last_column);
            break;
        case K::zoom:
            toggle_zoom();
            break;
        case K::end:
            return false;
    }
    return true;
}

}  // namespace

void install_window_change_keyboard(const WindowChangeKeyboard& k) {
    installed = k;
}

WindowChange::WindowChange() {
    // The heap record must outlive the charge.
    (void)heap_available();
}

WindowChange& window_change() {
    return run_state<WindowChange>();
}

void begin_window_change(bool keep_text) {
    ScreenState& s = screen_state();
    const std::size_t background_cells =
        static_cast<std::size_t>(s.screen_rows) * static_cast<std::size_t>(s.screen_columns);
    // Two bytes are counted for each cell, so a screen of 25 by 80 needs 4000 bytes plus the
    // captured text. The test comes before any state is touched.
    const std::size_t bytes = 2 * background_cells + (keep_text ? capture_window_text_size() : 0);
    if (free_memory() < bytes) raise_error(1001);

    WindowChange& c = window_change();
    c.charge.resize(bytes, 1001);
    // The cursor is kept relative to the text area, so that end_window_change can put it at the
    // same place inside the moved window.
    c.cursor_row_offset = s.cursor_row - s.top;
    c.cursor_column_offset = s.cursor_column - s.left;
    c.break_checking_before = keyboard().set_break_checking(false);
    // Text left from an earlier change must not be drawn by redraw_changed_window when keep_text
    // is false.
    c.captured_text.reset();
    if (keep_text) c.captured_text = capture_window_text();
    TextWindow& w = current_window();
    c.outer = w.outer();
    c.frame_attribute = w.frame_attribute;
    keyboard().set_hot_key_enabled(false);
    // Without its image the window is transparent to the composition, which
    // then shows what lies behind it.
    release_window_image(w);
    c.background.assign(background_cells, Cell{0x20, 0x07});
    // Given a destination, redraw_region composes into the buffer and leaves video memory alone,
    // so the window stays visible until the first step.
    redraw_region(Rectangle{0, s.screen_rows - 1, 0, s.screen_columns - 1}, c.background.data());
    s.attribute = w.text_attribute;
    c.redraws = 0;
    c.active = true;
}

// The rectangle is taken as given, so the caller has to keep it on the screen; apply_key does so.
// If no frame was put aside by a zoom, the stored attribute is 0 and the window stays frameless.
void move_window_to(int top, int bottom, int left, int right) {
    WindowChange& c = window_change();
    TextWindow& w = current_window();
    // Moving or resizing a zoomed window gives it its frame back.
    if (c.frame_attribute == 0) {
        c.frame_attribute = w.zoom_frame_attribute;
        w.zoom_frame_attribute = 0;
        w.frame_attribute = c.frame_attribute;
    }
    move_to(Rectangle{top, bottom, left, right});
}

void redraw_changed_window() {
    WindowChange& c = window_change();
    const TextWindow& w = current_window();
    const Rectangle& o = c.outer;
    const int f = has_frame(c) ? 1 : 0;
    set_text_area(o.top + f, o.bottom - f, o.left + f, o.right - f);
    // The text area may have moved away from the cursor or shrunk past it.
    clamp_cursor();
    const bool public_window = w.number >= 1 && w.number <= 127;
    draw_window_frame(w, o, public_window ? std::nullopt : std::optional(kDoubleFrame));
    // Without captured text only the frame is drawn here, and filling the inside is left to the
    // caller.
    if (c.captured_text) {
        home_cursor();
        put_text(*c.captured_text);
    }
    ++c.redraws;
}

void toggle_zoom() {
    WindowChange& c = window_change();
    TextWindow& w = current_window();
    const ScreenState& s = screen_state();
    // The last screen row stays free: on 25 rows the zoomed window takes rows 0..23.
    const Rectangle full{0, s.screen_rows - 2, 0, s.screen_columns - 1};
    const Rectangle& o = c.outer;
    // Size alone does not make a window zoomed; it must also be frameless, since a window of the
    // same size may still have its frame.
    const bool zoomed = c.frame_attribute == 0 && o.top == full.top && o.bottom == full.bottom &&
                        o.left == full.left && o.right == full.right;
    // Copied by value, because saved_rectangle is overwritten two lines on. Rectangle and frame
    // attribute change places with the saved ones, so a second call undoes the first.
    const Rectangle target = zoomed ? w.saved_rectangle : full;
    const std::uint8_t frame = zoomed ? w.zoom_frame_attribute : 0;
    w.saved_rectangle = c.outer;
    w.zoom_frame_attribute = c.frame_attribute;
    w.frame_attribute = c.frame_attribute = frame;
    move_to(target);
}

void end_window_change() {
    WindowChange& c = window_change();
    TextWindow& w = current_window();
    ScreenState& s = screen_state();
    // The background goes first, so that the image always finds its memory.
    c.background.clear();
    c.background.shrink_to_fit();
    c.captured_text.reset();
    c.charge.release();

    const Rectangle& o = c.outer;
    const int f = has_frame(c) ? 1 : 0;
    w.frame_attribute = c.frame_attribute;
    // A text top that set_text_top had moved down is given up here: the rows above it belong to
    // the text again.
    w.image_top = w.text_top = o.top + f;
    w.bottom = o.bottom - f;
    w.left = o.left + f;
    w.right = o.right - f;
    // The image is sized from the window's edges and frame attribute, so these must be stored
    // first. It starts blank and unsaved; the contents stay in video memory until the window is
    // left.
    allocate_window_image(w, 1001);
    // The double frame marks an internal window only while it changes.
    draw_window_frame(w, o);
    set_text_area(w.text_top, w.bottom, w.left, w.right);
    // An offset that no longer fits stops at the edge: offset 10 in rows 5..9 gives min(15, 9) =
    // 9.
    goto_cell(std::min(w.text_top + c.cursor_row_offset, w.bottom),
              std::min(w.left + c.cursor_column_offset, w.right));
    s.attribute = w.text_attribute;
    c.active = false;
    keyboard().set_break_checking(c.break_checking_before);
    keyboard().set_hot_key_enabled(true);
}

// In single-step mode the change stays active between calls, and a later call with begin false
// carries on with it. The first pass neither polls nor draws, so such a call waits for a key
// instead of returning at once.
bool resize_window_interactive(bool keep_text, bool begin, bool single_step, int minimum_height,
                               int minimum_width) {
    if (!changeable()) return false;
    if (begin || !window_change().active) {
        begin_window_change(keep_text);
        if (single_step) return true;
    }
    for (bool first = true;; first = false) {
        // A burst of typed keys is applied before the window is drawn once.
        if (!first && !keyboard().key_waiting()) {
            redraw_changed_window();
            if (single_step) return true;
        }
        if (!apply_key(keyboard().read_key(), minimum_height, minimum_width)) {
            // Keys of the same burst may have moved the window without its being drawn yet.
            redraw_changed_window();
            end_window_change();
            return false;
        }
    }
}

// Runs the same steps as the key loop without reading a key, though the keyboard must still be
// installed, as beginning and ending switch its settings.
void zoom_window(bool keep_text) {
    if (!changeable()) return;
    begin_window_change(keep_text);
    toggle_zoom();
    redraw_changed_window();
    end_window_change();
}

}  // namespace kalm

#include "commands/directory_picker.h"

#include <algorithm>

#include "commands/file_dialog.h"
#include "commands/file_names.h"
#include "dialogs/prompts.h"
#include "keyboard/command_ids.h"
#include "keyboard/keyboard.h"
#include "platform/bios_keys.h"
#include "platform/host_files.h"
#include "runtime/case_mapping.h"
#include "runtime/char_class.h"
#include "runtime/errors.h"
#include "screen/screen.h"
#include "screen/window_change.h"
#include "screen/windows.h"

namespace kalm {
namespace {

// The picker's own window: outer rows 5..15, columns 10..60.
constexpr int kOwnTop = 5;
constexpr int kOwnBottom = 15;
constexpr int kOwnLeft = 10;
constexpr int kOwnRight = 60;
constexpr std::uint8_t kOwnAttribute = 0x07;

// Each entry takes a cell of 15 columns; the highlight covers 12.
constexpr int kCellWidth = 15;
constexpr int kHighlightWidth = 12;
// A row ends once the output has passed this far left of the right edge.
constexpr int kRowEndMargin = 12;
// A longer name shows its start and this mark, so that the grid holds.
constexpr std::size_t kShownNameLength = kCellWidth - 1;
constexpr char kCutMark = '~';

constexpr char kBackslash = '\\';
constexpr std::string_view kParent = "..\\";
constexpr std::string_view kAllFiles = "*.*";

std::size_t reference_bytes(int capacity) {
    return 4 * static_cast<std::size_t>(capacity);
}
std::size_t tree_bytes(int capacity) {
    return 6 * (static_cast<std::size_t>(capacity) + 1);
}

bool is_directory_entry(std::string_view name) {
    return !name.empty() && name.back() == kBackslash;
}

void add_entry(DirectoryList& list, std::string name) {
    if (list.count() == list.capacity) {
        if (list.capacity != kFirstListCapacity) raise_error(kErrorDirectoryTooLarge);
        list.references.resize(reference_bytes(kLargeListCapacity), kErrorDirectoryTooLarge);
        list.tree.resize(tree_bytes(kLargeListCapacity), kErrorDirectoryTooLarge);
        list.capacity = kLargeListCapacity;
    }
    // Room for one more character, as the names are kept.
    list.names.resize(list.names.size() + name.size() + 2, kErrorDirectoryTooLarge);
    list.entries.push_back(std::move(name));
}

// The directory part of a path with its backslash, and the pattern after it.
struct SplitPath {
    std::string directory;
    std::string pattern;
};
SplitPath split_path(std::string_view path) {
    const std::size_t at = path.find_last_of(":\\");
    if (at == std::string_view::npos) return {"", std::string(path)};
    return {std::string(path.substr(0, at + 1)), std::string(path.substr(at + 1))};
}

// ---- the display ----------------------------------------------------------

struct PickerView {
    int first = 0;  // first entry shown; always a row start
    int selected = 0;
    int per_row = 1;
    int rows = 1;
};

int entries_per_row() {
    const ScreenState& s = screen_state();
    // The output stops one past the right edge, where the window drops it.
    int column = s.left + 1;
    int n = 0;
    do {
        column = std::min(column + kCellWidth, s.right + 1);
        ++n;
    } while (column <= s.right - kRowEndMargin);
    return n;
}

void measure(PickerView& v) {
    const ScreenState& s = screen_state();
    v.per_row = entries_per_row();
    v.rows = s.bottom - s.top + 1;
}

int row_start(const PickerView& v, int index) {
    return index - index % v.per_row;
}

// The first entry to show, from `first` on, with `index` in sight: the
// display moves no further than it must.
int first_showing(const PickerView& v, int first, int index) {
    if (index < first) return row_start(v, index);
    if (index >= first + v.rows * v.per_row)
        return std::max(0, row_start(v, index) - (v.rows - 1) * v.per_row);
    return first;
}

std::string shown_name(const std::string& name) {
    if (name.size() <= kShownNameLength) return name;
    return name.substr(0, kShownNameLength - 1) + kCutMark;
}

void goto_entry(const PickerView& v, int index) {
    const ScreenState& s = screen_state();
    const int offset = index - v.first;
    goto_cell(s.top + offset / v.per_row, s.left + 1 + kCellWidth * (offset % v.per_row));
}

void put_padded(std::string_view text, int width) {
    put_string(text);
    if (static_cast<int>(text.size()) < width)
        put_char_n(' ', static_cast<unsigned>(width - static_cast<int>(text.size())));
}

// The row of the grid that holds `index`, in the normal attribute.
void draw_row(const DirectoryList& list, const PickerView& v, int index) {
    const ScreenState& s = screen_state();
    const int start = row_start(v, index);
    goto_cell(s.top + (start - v.first) / v.per_row, s.left);
    put_char(' ');
    for (int i = start; i < start + v.per_row && i < list.count(); ++i)
        put_padded(shown_name(list.entries[i]), kCellWidth);
    clear_to_end_of_line();
}

// The whole name in the highlight; a long one runs over its neighbours
// while it is selected, so that the user sees which file it is.
void highlight(const DirectoryList& list, const PickerView& v) {
    const std::uint8_t normal = get_attribute();
    goto_entry(v, v.selected);
    set_attribute(reverse_attribute(normal));
    put_padded(list.entries[v.selected], kHighlightWidth);
    set_attribute(normal);
    goto_entry(v, v.selected);
}

void unhighlight(const DirectoryList& list, const PickerView& v) {
    const std::string& name = list.entries[v.selected];
    if (name.size() > kShownNameLength) {
        draw_row(list, v, v.selected);
    } else {
        goto_entry(v, v.selected);
        put_padded(name, kHighlightWidth);
    }
    goto_entry(v, v.selected);
}

void draw_list(const DirectoryList& list, const PickerView& v) {
    const ScreenState& s = screen_state();
    int row = 0;
    for (int start = v.first; start < list.count() && row < v.rows; start += v.per_row, ++row)
        draw_row(list, v, start);
    if (row < v.rows) clear_rows(s.top + row, s.bottom);
    hide_cursor();
    highlight(list, v);
}

// Moves the selection; the display scrolls as far as needed to show it.
void select(const DirectoryList& list, PickerView& v, int index) {
    index = std::clamp(index, 0, list.count() - 1);
    const int first = first_showing(v, v.first, index);
    if (first != v.first) {
        v.first = first;
        v.selected = index;
        draw_list(list, v);
        return;
    }
    unhighlight(list, v);
    v.selected = index;
    highlight(list, v);
}

// Shows the display from `first` with `index` selected.
void show_from(const DirectoryList& list, PickerView& v, int first, int index) {
    v.first = row_start(v, std::max(0, first));
    v.selected = index;
    draw_list(list, v);
}

void show_end(const DirectoryList& list, PickerView& v) {
    const int last = list.count() - 1;
    show_from(list, v, row_start(v, last) - (v.rows - 1) * v.per_row, last);
}

// After the window changed size: the rows are laid out afresh and the
// selection stays in sight.
void relayout(const DirectoryList& list, PickerView& v) {
    measure(v);
    v.first = first_showing(v, row_start(v, v.first), v.selected);
    draw_list(list, v);
}

// A lower-case letter looks among the files, any other character among the
// directories.
void jump_to(const DirectoryList& list, PickerView& v, std::uint8_t c) {
    const bool files = char_class(c) == CharClass::lower;
    const int from = files ? 0 : list.files_count;
    const int to = files ? list.files_count : list.count();
    const auto initial = [&](int i) {
        return static_cast<std::uint8_t>(list.entries[i].front()) == to_upper_case(c);
    };
    const int s = v.selected;
    // The next entry must lie in the same range: a letter for the files
    // never lands on a directory.
    if (s >= from && s < to && initial(s) && s + 1 < to && initial(s + 1)) {
        select(list, v, s + 1);
        return;
    }
    for (int i = from; i < to; ++i) {
        if (initial(i)) {
            show_from(list, v, i, i);
            return;
        }
    }
}

// ---- the path shown ------------------------------------------------------

// The full path of a mask, with "*.*" for an empty pattern when the mask
// may be changed.
std::string picker_path(std::string_view mask, bool allow_file_mask_key) {
    SplitPath p = split_path(full_path(mask));
    if (p.pattern.empty() && allow_file_mask_key) p.pattern = kAllFiles;
    return p.directory + p.pattern;
}

std::string picker_title(std::string_view path) {
    return std::string(kDirectoryTitlePrefix) + std::string(path) + " ";
}

std::string enter_directory(std::string_view path, std::string_view name) {
    SplitPath p = split_path(path);
    if (name == "..") {
        // Up to and keeping the backslash before the last directory.
        const std::size_t end = p.directory.size() >= 2 ? p.directory.size() - 2 : 0;
        const std::size_t at = p.directory.find_last_of(":\\", end);
        if (at != std::string::npos) p.directory.resize(at + 1);
    } else {
        p.directory += name;
        p.directory += kBackslash;
    }
    return p.directory + p.pattern;
}

// A typed mask is taken in the directory shown unless it names its own.
std::string join_mask(std::string_view directory, std::string_view mask) {
    const bool own_place =
        (mask.size() >= 2 && mask[1] == ':') || (!mask.empty() && mask.front() == kBackslash);
    return own_place ? std::string(mask) : std::string(directory) + std::string(mask);
}

// ---- the picker --------------------------------------------------------

struct Picker {
    std::string path;   // the full path shown: directory and pattern
    std::string shown;  // the directory of the list last read
    PickerKind kind;
    bool wait_when_empty;
    bool allow_file_mask_key;
    bool titled;
    DirectoryList list;
    PickerView view;
};

void retitle(const Picker& p) {
    if (p.titled) set_window_frame(current_window().frame_attribute, picker_title(p.path));
}

// Reads the list of the path and shows it; an empty list shows its notice
// and waits for a key that the key loop then takes.
void read_and_show(Picker& p) {
    read_directory_list(p.list, p.path, p.kind);
    p.shown = without_trailing_backslash(split_path(p.path).directory);
    measure(p.view);
    if (p.list.count() > 0) {
        show_from(p.list, p.view, 0, 0);
        return;
    }
    if (!p.wait_when_empty) {
        unread_key_byte(bios::kEsc);
        return;
    }
    home_cursor();
    put_string(kNoFilesFound);
    clear_to_end_of_window();
    hide_cursor();
    for (;;) {
        const KeyCode k = read_command_hidden();
        if (k == bios::kEsc || (k == kFileMask && p.allow_file_mask_key)) {
            push_command_keys(k, TableOrder::editor_first);
            return;
        }
    }
}

void change_window(Picker& p, bool zoom) {
    if (zoom) {
        zoom_window(false);
        relayout(p.list, p.view);
        return;
    }
    for (bool begin = true;; begin = false) {
        const bool going = resize_window_interactive(false, begin, true, 2, 1);
        relayout(p.list, p.view);
        if (!going) break;
    }
}

void change_mask(Picker& p) {
    const SplitPath shown = split_path(p.path);
    std::string mask = p.path;
    std::string unused_name;
    const bool accepted =
        ask_file_name(mask, unused_name, kFileMaskTitle, true, FileNameKind::file_mask, false);
    remove_window();
    if (!accepted) {
        hide_cursor();
        if (p.list.count() > 0) goto_entry(p.view, p.view.selected);
        return;
    }
    p.path = picker_path(join_mask(shown.directory, mask), p.allow_file_mask_key);
    retitle(p);
    read_and_show(p);
}

// The key loop; true when a file was chosen (result holds it).
bool run_picker(Picker& p, std::string& result) {
    PickerView& v = p.view;
    const DirectoryList& list = p.list;
    for (;;) {
        const KeyCode k = read_command_hidden();
        if (k == bios::kEsc) {
            result = without_trailing_backslash(split_path(p.path).directory);
            return false;
        }
        if (k == kFileMask) {
            if (p.allow_file_mask_key) change_mask(p);
            continue;
        }
        // An empty list takes nothing but Esc and the mask key.
        if (list.count() == 0) continue;
        if (k == kResizeWindow || k == kZoomWindow) {
            change_window(p, k == kZoomWindow);
            continue;
        }
        const int rows_step = (v.rows - 1) * v.per_row;
        switch (k) {
            case bios::kEnter:
            case kTerminateInput: {
                const std::string name = list.entries[v.selected];
                if (is_directory_entry(name)) {
                    p.path = enter_directory(p.path, name.substr(0, name.size() - 1));
                    retitle(p);
                    read_and_show(p);
                    break;
                }
                unhighlight(list, v);
                result = split_path(p.path).directory + name;
                return true;
            }
            case kLineUp:
                select(list, v, v.selected >= v.per_row ? v.selected - v.per_row : 0);
                break;
            case kLineDown:
                select(list, v, v.selected + v.per_row);
                break;
            case kLeft:
                select(list, v, v.selected - 1);
                break;
            case kRight:
                select(list, v, v.selected + 1);
                break;
            case kStartOfLine:
                select(list, v, row_start(v, v.selected));
                break;
            case kEndOfLine:
                select(list, v, row_start(v, v.selected) + v.per_row - 1);
                break;
            case kPageUp: {
                const int first = std::max(0, v.first - rows_step);
                show_from(list, v, first, first);
                break;
            }
            case kPageDown: {
                const int first = v.first + rows_step;
                if (first + rows_step < list.count())
                    show_from(list, v, first, first + rows_step);
                else
                    show_end(list, v);
                break;
            }
            case kStartOfText:
                show_from(list, v, 0, 0);
                break;
            case kEndOfText:
                show_end(list, v);
                break;
            default:
                if (k < kFirstEditorCommand) jump_to(list, v, static_cast<std::uint8_t>(k));
                break;
        }
    }
}

}  // namespace

bool is_listable_name(std::string_view directory, std::string_view name, bool is_directory,
                      std::string_view pattern) {
    // A backslash, a colon or a wildcard would be read as part of the path,
    // and a control character would move the output on the screen.
    for (const char c : name)
        if (static_cast<std::uint8_t>(c) < 0x20 || c == kBackslash || c == ':' || c == '*' ||
            c == '?')
            return false;
    if (name == "..") return true;
    std::size_t length = directory.size() + name.size();
    if (is_directory) length += 1 + pattern.size();
    return length <= kMaxFileNameLength;
}

void read_directory_list(DirectoryList& list, std::string_view path, PickerKind kind) {
    list.entries.clear();
    list.files_count = 0;
    list.names.release();
    list.references.resize(reference_bytes(kFirstListCapacity), kErrorDirectoryTooLarge);
    list.tree.resize(tree_bytes(kFirstListCapacity), kErrorDirectoryTooLarge);
    list.capacity = kFirstListCapacity;
    const SplitPath p = split_path(path);

    const bool files = kind == PickerKind::files_and_directories || kind == PickerKind::files_only;
    const bool directories =
        kind == PickerKind::files_and_directories || kind == PickerKind::directories_only;
    if (!files && !directories) return;
    // One search of the whole directory gives both: the files that match
    // the pattern and every subdirectory.
    std::vector<std::string> found_directories;
    DosDirectorySearch search;
    DosFindEntry e;
    const std::string every = p.directory + std::string(kAllFiles);
    for (bool found = search.find_first(every, kAttrDirectory, e); found;
         found = search.find_next(e)) {
        if (e.attributes & kAttrDirectory) {
            if (!directories || e.name == ".") continue;
            if (!is_listable_name(p.directory, e.name, true, p.pattern)) continue;
            found_directories.push_back(e.name + kBackslash);
        } else {
            if (!files || (e.attributes & (kAttrHidden | kAttrSystem))) continue;
            if (!dos_name_matches(p.pattern, e.name)) continue;
            if (!is_listable_name(p.directory, e.name, false, p.pattern)) continue;
            add_entry(list, e.name);
        }
    }
    list.files_count = list.count();
    for (std::string& d : found_directories) add_entry(list, std::move(d));
    // Byte by byte; equal names keep their reading order, and the parent
    // comes after every other directory.
    const auto files_end = list.entries.begin() + list.files_count;
    std::stable_sort(list.entries.begin(), files_end);
    std::stable_sort(files_end, list.entries.end(), [](const std::string& a, const std::string& b) {
        if (a == kParent) return false;
        if (b == kParent) return true;
        return a < b;
    });
}

bool pick_from_directory(std::string_view mask_path, std::string& result, PickerKind kind,
                         bool open_own_window, bool wait_when_empty, bool allow_file_mask_key,
                         bool set_window_title) {
    Picker p{.path = "",
             .shown = "",
             .kind = kind,
             .wait_when_empty = wait_when_empty,
             .allow_file_mask_key = allow_file_mask_key,
             .titled = open_own_window || set_window_title,
             .list = {},
             .view = {}};
    bool own_window_open = false;
    bool chosen = false;
    // Until a list is shown, the directory asked for stands for the one shown.
    result = without_trailing_backslash(split_path(mask_path).directory);
    const int error = trap_errors([&] {
        p.path = picker_path(mask_path, allow_file_mask_key);
        result = without_trailing_backslash(split_path(p.path).directory);
        const std::string title = picker_title(p.path);
        if (open_own_window) {
            open_window(kOwnTop, kOwnBottom, kOwnLeft, kOwnRight, kOwnAttribute, true,
                        kPickerWindow, kOwnAttribute, title);
            own_window_open = true;
            clear_window();
        } else if (set_window_title) {
            retitle(p);
        }
        read_and_show(p);
        chosen = run_picker(p, result);
    });
    if (error != 0) {
        show_error(error, p.path.empty() ? std::string(mask_path) : p.path);
        if (!p.shown.empty()) result = p.shown;
        chosen = false;
    }
    if (own_window_open && window_exists(kPickerWindow)) {
        goto_window(kPickerWindow);
        remove_window();
    }
    return chosen;
}

std::optional<std::string> choose_file(std::string_view directory, std::string_view mask,
                                       bool with_directories, bool allow_file_mask_key,
                                       bool set_window_title) {
    std::string dir(directory);
    if (!dir.empty() && dir.back() != kBackslash && dir.back() != ':') dir += kBackslash;
    std::string result;
    const PickerKind kind =
        with_directories ? PickerKind::files_and_directories : PickerKind::files_only;
    if (!pick_from_directory(join_mask(dir, mask), result, kind, false, true, allow_file_mask_key,
                             set_window_title))
        return std::nullopt;
    return result;
}

}  // namespace kalm

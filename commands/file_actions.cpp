/*
 * Carries out the file commands on the text of the current run, and offers the same loads and
 * saves to callers that bring their own text, mask and name. A load works on a FileTarget, which
 * target_of_run fills and store_back returns to the run; the text itself is replaced only
 * afterwards, in take_loaded_text. Saves to disk meet in save_under, while a device is written
 * directly. Errors of reading and writing are trapped and shown here, and callers learn the
 * outcome from a bool or a LoadOutcome. The recent files tie the two sides together: loads and
 * saves both put the file at the front with its cursor position.
 */
#include "commands/file_actions.h"

#include <algorithm>
#include <vector>

#include "commands/file_dialog.h"
#include "commands/file_names.h"
#include "dialogs/menu.h"
#include "dialogs/menus.h"
#include "dialogs/prompts.h"
#include "editor/display.h"
#include "editor/editor_state.h"
#include "editor/motion.h"
#include "editor/text_mode.h"
#include "files/backup.h"
#include "files/whole_file.h"
#include "keyboard/keyboard.h"
#include "platform/host_files.h"
#include "runtime/errors.h"
#include "runtime/machine.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

// Every window an action opens is gone when it ends, also when an error
// ends it: the editor must not go on in a dialog's box. The window that
// was current comes back.
class ActionWindows {
  public:
    // The depth and the current window are noted here, so the object has to be made before the
    // action opens its first window.
    ActionWindows() : depth_(window_stack().windows.size()), window_(current_window_number()) {}
    ~ActionWindows() {
        // Windows are dropped from the back until the noted depth is reached. The noted window may
        // itself have gone by then, hence the test before going to it.
        std::vector<TextWindow>& windows = window_stack().windows;
        while (windows.size() > depth_) drop_window(windows.back().number, true);
        if (window_exists(window_)) goto_window(window_);
    }
    ActionWindows(const ActionWindows&) = delete;
    ActionWindows& operator=(const ActionWindows&) = delete;

  private:
    std::size_t depth_;
    int window_;
};

// Puts back the setting it found instead of switching checking on, so that a use inside another
// one does not end the outer one early.
class BreakCheckingOff {
  public:
    BreakCheckingOff() : previous_(set_break_checking(false)) {}
    ~BreakCheckingOff() { set_break_checking(previous_); }
    BreakCheckingOff(const BreakCheckingOff&) = delete;
    BreakCheckingOff& operator=(const BreakCheckingOff&) = delete;

  private:
    bool previous_;
};

// Removes the box the dialog left open (the current window).
void remove_dialog_box() {
    // The test keeps another window from being removed when the dialog's box is not the current
    // one.
    if (current_window_number() == kFileNameDialogWindow) remove_window();
}

// Slot 0 is not a file and is skipped. The name must match letter for letter, and an unknown file
// gets 0, the start of the text.
TextPos remembered_position(std::string_view name) {
    const RecentFiles& r = recent_files();
    for (int i = 1; i < r.count; ++i)
        if (r.slots[i] == name) return r.positions[i];
    return 0;
}

// The device a Write to name stands for: its file part without the
// extension, when that is a printer or port ("" otherwise).
std::string device_of(std::string_view name) {
    // For C:\LPT1.TXT the last separator is the backslash, which leaves LPT1.TXT, and the cut at
    // the first dot leaves LPT1 to be looked up. Without a dot the whole file part is used.
    const std::size_t separator = name.find_last_of("\\:");
    const std::string_view file =
        separator == std::string_view::npos ? name : name.substr(separator + 1);
    return dos_device_name(file.substr(0, file.find('.')));
}

// A directory given as a file's name: the save's backup rule would move
// the directory away.
bool names_directory(std::string_view name) {
    bool directory = false;
    trap_errors([&] {
        // The attributes asked for widen the search to directories and to hidden and system
        // entries, so an ordinary file can be found as well and the entry's own directory bit
        // decides. An error in the search counts as no directory.
        DosDirectorySearch search;
        DosFindEntry entry;
        directory = search.find_first(name, kAttrDirectory | kAttrHidden | kAttrSystem, entry) &&
                    (entry.attributes & kAttrDirectory) != 0;
    });
    return directory;
}

// A run whose text lacks part of its file asks before the first save puts
// the shorter text over the file.
bool may_save_over(const std::string& name) {
    const EditorState& s = editor_state();
    // No question when the whole file was loaded, when the run has no name, or when another file
    // is written. Otherwise only a yes lets the save go on; cancelling counts as no.
    if (s.file_form.bytes_not_loaded == 0 || s.file_name.empty() ||
        !dos_same_name(name, s.file_name))
        return true;
    return ask_yes_no(kCutFileQuestion) == YesNoAnswer::yes;
}

// The save itself: refused for a directory, shown when it fails, and the
// file remembered when it succeeds.
bool save_under(const std::string& name, std::string_view text, std::uint16_t position,
                LineEnds line_ends) {
    if (!may_save_over(name)) return false;
    // File errors are 7000 plus the DOS code. A directory gets the access-denied error without any
    // write being tried.
    int error = names_directory(name) ? 7000 + kDosAccessDenied : 0;
    if (error == 0)
        error = trap_errors([&] { write_string_to_file_with_backup(name, text, line_ends); });
    if (error != 0) {
        show_error(error, name);
        return false;
    }
    EditorState& s = editor_state();
    // The run's file now holds exactly the text, so nothing is missing from it any longer and
    // later saves do not ask.
    if (!s.file_name.empty() && dos_same_name(name, s.file_name)) s.file_form.bytes_not_loaded = 0;
    remember_file(name, position);
    return true;
}

// The run's own text, for the actions that load over it.
FileTarget target_of_run() {
    const EditorState& s = editor_state();
    FileTarget t;
    t.file_name = s.file_name;
    t.file_mask = s.file_mask;
    t.has_text = true;
    t.text = editor_text().view();
    t.position = s.cursor;
    t.changed_since_save = s.changed_since_save;
    // One column left of the window; save_if_changed raises a negative value to 0.
    t.column = screen_state().left - 1;
    return t;
}

// The file name is not returned here: take_loaded_text sets it, and only once the new text is sure
// to fit. The changed flag is only ever set, so an earlier change is not forgotten.
void store_back(const FileTarget& t) {
    EditorState& s = editor_state();
    s.file_mask = t.file_mask;
    s.changed_since_save = t.changed_since_save;
    if (t.changed) s.changed = true;
}

// The text starts over at the top of the window, with no block.
void start_text_over(std::string_view text, TextPos position) {
    EditorState& s = editor_state();
    TextBuffer& t = editor_text();
    // The text goes in first, because the offsets below are derived from its length. The capacity
    // is one more than that: a text of 100 characters gets 101, the same size its memory charge
    // has.
    t.assign(text);
    s.buffer_start = s.text_start = 0;
    s.text_end = s.buffer_end = t.length();
    s.capacity = static_cast<std::uint16_t>(t.length() + 1);
    s.block_start = s.block_end = s.text_start;
    s.block_marking = false;
    s.window_top = s.cursor = s.text_start;
    s.previous_position = s.text_start;
    s.column = 0;
    if (s.text_mode) reflow_all();
    const ScreenState& sc = screen_state();
    goto_cell(sc.top, sc.left);
    if (position != 0) {
        // The remembered position may lie beyond the end when the file has become shorter since,
        // so it is held to text_end.
        s.cursor = std::min<TextPos>(position, s.text_end);
        recentre_on(s.cursor);
    } else {
        s.top_line_number = 1;
    }
    s.cursor_row_offset = static_cast<std::uint16_t>(sc.screen_rows + 1);
}

// A loaded text becomes the run's; when its memory cannot be had the run
// keeps its text and its old name, so that a save never puts the old text
// over the loaded file.
bool take_loaded_text(const LoadedText& loaded, const FileTarget& target) {
    EditorState& s = editor_state();
    // The charge is raised before any field of the run is touched, so a failure here leaves the
    // old text, name and flags as they were.
    const int error = trap_errors([&] { editor_text().charge().resize(loaded.text.size() + 1); });
    if (error != 0) {
        show_error(error, target.file_name);
        return false;
    }
    s.file_name = target.file_name;
    s.file_form = loaded.form;
    s.changed = true;
    s.changed_since_save = false;
    start_text_over(loaded.text, loaded.position);
    return true;
}

bool load_action(bool pick) {
    FileTarget target = target_of_run();
    LoadedText loaded;
    const bool done =
        pick ? pick_file(false, true, target, loaded) : load_with_dialog(true, target, loaded);
    // Also after a cancelled load: the dialog may have changed the mask, and the old text may have
    // been saved on the way, which clears its changed flag.
    store_back(target);
    return done && take_loaded_text(loaded, target);
}

bool save_action() {
    EditorState& s = editor_state();
    // save_text may open a dialog or a question, so the window and the cursor cell are noted first
    // and restored whatever the outcome.
    const int window = current_window_number();
    const int row = screen_state().cursor_row;
    const int column = screen_state().cursor_column;
    const bool saved = save_text(s.file_mask, s.file_name, editor_text().view(), s.cursor);
    goto_window(window);
    if (saved) s.changed_since_save = false;
    goto_cell(row, column);
    place_cursor();
    return saved;
}

// True means that the caller may go on, not that something was saved. The run's flag is passed by
// reference and cleared by a successful save.
bool ask_and_save_action(int column) {
    EditorState& s = editor_state();
    return save_if_changed(column, s.file_mask, s.file_name, editor_text().view(), s.cursor,
                           s.changed_since_save);
}

bool write_to_action() {
    EditorState& s = editor_state();
    // The text now belongs to the file written, and keeps its line ends.
    return write_text_as(true, s.changed_since_save, s.file_mask, s.file_name, editor_text().view(),
                         s.cursor, &s.file_form.line_ends);
}

bool change_dir_action() {
    const ActionWindows windows;
    std::string directory = dos_current_directory();
    // The box is given no more than the longest name allowed, so a deep current directory is cut
    // to that length.
    directory.resize(std::min(directory.size(), kMaxFileNameLength));
    if (!ask_file_name(directory, directory, kFileNameTitle, true, FileNameKind::directory))
        return false;
    // The box goes before the change is tried, as change_directory may have an error to show.
    remove_dialog_box();
    return change_directory(directory);
}

bool rename_action() {
    EditorState& s = editor_state();
    const ActionWindows windows;
    // Saved under the new name later, never renamed on the disk.
    mark_changed();
    return ask_file_name(s.file_mask, s.file_name, kFileNameTitle, true, FileNameKind::file_name);
}

bool new_action() {
    EditorState& s = editor_state();
    // A cancelled question or a failed save ends the action with the old text untouched. It has to
    // come before the name is cleared, since the save still needs it.
    if (!ask_and_save_action(screen_state().left)) return false;
    // An empty text is charged for its length of 0 plus one, like a loaded one.
    editor_text().charge().resize(1);
    s.changed_since_save = false;
    s.changed = true;
    s.file_name.clear();
    s.file_form = FileForm{};
    start_text_over("", 0);
    return true;
}

// The recent files as the data of their menu: the rows below the cursor
// and as wide as the longest name.
MenuDescriptor recent_files_menu(int selection) {
    const RecentFiles& r = recent_files();
    MenuDescriptor m;
    std::size_t longest = 0;
    for (int i = 0; i < r.count; ++i) {
        m.items.push_back(r.slots[i]);
        m.hot_key_positions.push_back(kNoHotKey);
        // The code is the slot's index, so pick_file can use the menu's answer directly as a
        // subscript.
        m.codes.push_back(static_cast<std::uint8_t>(i));
        longest = std::max(longest, r.slots[i].size());
    }
    m.count = static_cast<std::uint8_t>(r.count);
    m.selection = static_cast<std::uint8_t>(selection);
    m.top_row = 2;
    // With five entries the rows run from 2 to 8, which leaves 3 to 7 for the names. A longest
    // name of 12 characters puts the right column at 1 + 12 + 2 = 15.
    m.bottom_row = static_cast<std::uint8_t>(m.top_row + r.count + 1);
    m.left_column = 1;
    m.right_column = static_cast<std::uint8_t>(m.left_column + longest + 2);
    return m;
}

}  // namespace

RecentFiles& recent_files() {
    return run_state<RecentFiles>();
}

// Files stand from slot 1 on, latest first, and slot 0 never moves; it must be filled, so that
// count is at least 1. With A and B in slots 1 and 2, remembering B takes it out, moves A to slot
// 2 and puts B in slot 1, so a name never appears twice.
void remember_file(std::string_view name, std::uint16_t position) {
    RecentFiles& r = recent_files();
    for (int i = 1; i < r.count; ++i) {
        if (r.slots[i] == name) {
            for (int j = i; j + 1 < r.count; ++j) {
                r.slots[j] = std::move(r.slots[j + 1]);
                r.positions[j] = r.positions[j + 1];
            }
            --r.count;
            break;
        }
    }
    // When the list is full the count stays, and the shift below overwrites the last slot, the
    // file used longest ago.
    if (r.count < kRecentFileSlots) ++r.count;
    // From the end downwards, so that each slot is moved on before it is overwritten.
    for (int j = r.count - 1; j > 1; --j) {
        r.slots[j] = std::move(r.slots[j - 1]);
        r.positions[j] = r.positions[j - 1];
    }
    r.slots[1] = std::string(name);
    r.positions[1] = position;
}

LoadOutcome load_file(bool create_allowed, std::string_view name, LoadedText& loaded) {
    // Both an error and a no to the create question return not_loaded; this flag tells them apart,
    // being set only when an error was shown.
    loaded.failed = false;
    std::string text;
    FileForm form;
    // Read into locals, so that a read that fails halfway leaves the caller's text alone.
    const int error = trap_errors([&] { text = read_file_to_string(name, form); });
    if (error == 0) {
        tell_cut_file(name, form);
        loaded.text = std::move(text);
        loaded.form = form;
        // Looked up before remember_file takes the old entry out, and handed to it so that the new
        // entry keeps the position.
        loaded.position = remembered_position(name);
        remember_file(name, loaded.position);
        return LoadOutcome::loaded;
    }
    // Only a missing file can be created; other errors are shown. A yes gives an empty text with
    // the default form, and the name is not remembered yet, as no file exists.
    if (error == 7000 + kDosFileNotFound && create_allowed) {
        switch (ask_yes_no(kCreateQuestion)) {
            case YesNoAnswer::yes:
                loaded = LoadedText{};
                return LoadOutcome::loaded;
            case YesNoAnswer::no:
                return LoadOutcome::not_loaded;
            case YesNoAnswer::cancelled:
                return LoadOutcome::cancelled;
        }
    }
    loaded.failed = true;
    show_error(error, name);
    return LoadOutcome::not_loaded;
}

void tell_cut_file(std::string_view name, const FileForm& form) {
    const std::size_t n = form.bytes_not_loaded;
    if (n == 0) return;
    // One text, so that the box is sized for the whole line.
    message_box(
        std::string(name) + ": " + std::to_string(n) +
            (n == 1 ? " byte after a NUL or Ctrl-Z was" : " bytes after a NUL or Ctrl-Z were") +
            " not loaded.",
        "", "");
}

LineEnds line_ends_for_writing(std::string_view name) {
    const EditorState& s = editor_state();
    // The run's own file keeps the line ends noted when it was loaded or written; for another name
    // the file itself is asked.
    if (!s.file_name.empty() && dos_same_name(name, s.file_name)) return s.file_form.line_ends;
    return line_ends_of_file(name);
}

bool save_text(std::string& mask, std::string& name, std::string_view text,
               std::uint16_t position) {
    if (name.empty()) {
        // Inside the block, so that the dialog's box is gone before save_under puts up a question
        // or an error.
        const ActionWindows windows;
        std::string asked;
        if (!ask_file_name(mask, asked, kFileNameTitle, true, FileNameKind::file_name))
            return false;
        name = asked;
    }
    return save_under(name, text, position, line_ends_for_writing(name));
}

// True lets the caller go on: there was nothing to save, the save succeeded, or the user said no.
// False means cancelled or failed, and the caller must keep the text. An empty text is never asked
// about.
bool save_if_changed(int column, std::string& mask, std::string& name, std::string_view text,
                     std::uint16_t position, bool& changed_since_save) {
    if (!text.empty() && changed_since_save) {
        const ScreenState& s = screen_state();
        int left = std::max(column, 0);
        int right = left + static_cast<int>(kSaveQuestion.size()) + 4;
        // The box is pushed left to stay on the screen. With 80 columns, column 70 and a question
        // of 20 characters, right would be 94; that is 15 too many, so the box runs from 55 to 79.
        if (right > s.screen_columns - 1) {
            left -= right - (s.screen_columns - 1);
            right = s.screen_columns - 1;
        }
        int top = s.cursor_row + 2;
        // The box takes three rows from two below the cursor. On 25 rows a cursor in row 20 gives
        // 22 to 24; any lower cursor gets the same rows.
        if (s.cursor_row + 4 >= s.screen_rows) top = s.screen_rows - 3;
        YesNoAnswer answer = YesNoAnswer::cancelled;
        {
            // The question's box is removed at the end of this block, before save_text may open
            // the name dialog.
            const ActionWindows windows;
            open_box(top, top + 2, left, right, "", kBoxWindowNumber);
            clear_window();
            const ScreenState& box = screen_state();
            answer = ask_yes_no_at(box.top, box.left, kSaveQuestion);
        }
        if (answer == YesNoAnswer::cancelled) return false;
        if (answer == YesNoAnswer::yes) {
            if (!save_text(mask, name, text, position)) return false;
            changed_since_save = false;
        }
    }
    // Reached after a no as well, so that the file is remembered with its last position even if
    // its changes are given up.
    if (!name.empty()) remember_file(name, position);
    return true;
}

bool load_with_dialog(bool create_allowed, FileTarget& target, LoadedText& loaded) {
    const ActionWindows windows;
    const std::string old_name = target.file_name;
    // The box is opened in the first round only; later rounds ask again in the one still standing.
    for (bool open = true;; open = false) {
        if (!ask_file_name(target.file_mask, target.file_name, kFileNameTitle, open,
                           FileNameKind::file_name)) {
            target.file_name = old_name;
            return false;
        }
        if (target.has_text) {
            if (target.changed_since_save) {
                // The target already holds the new name, so the old text is saved under a copy of
                // the old one, which save_text may fill in if it is empty.
                std::string name = old_name;
                if (!save_if_changed(target.column, target.file_mask, name, target.text,
                                     target.position, target.changed_since_save)) {
                    target.file_name = old_name;
                    return false;
                }
            } else if (!old_name.empty()) {
                // An unchanged text needs no save, but its position is still noted for the next
                // time it is loaded.
                remember_file(old_name, target.position);
            }
        }
        switch (load_file(create_allowed, target.file_name, loaded)) {
            case LoadOutcome::loaded:
                return true;
            case LoadOutcome::cancelled:
                // Cancelling gives the target its old name back, as the dialog has already written
                // the new one into it.
                target.file_name = old_name;
                return false;
            case LoadOutcome::not_loaded:
                if (loaded.failed) target.changed = true;
                break;  // the box again, proposing the name just tried
        }
    }
}

bool pick_file(bool preselect_first, bool create_allowed, FileTarget& target, LoadedText& loaded) {
    const ActionWindows windows;
    const int count = recent_files().count;
    // Slot 1 is the latest file, so with three or more entries the highlight starts on 2, the file
    // before it. Two entries give 1, and a single one gives 0.
    const int selection = preselect_first ? 0 : (count > 2 ? 2 : count - 1);
    MenuDescriptor menu = recent_files_menu(selection);
    for (bool open = true;; open = false) {
        std::uint16_t code = 0;
        if (!run_menu(&menu, open, code)) return false;
        // Entry 0 leads to the name dialog; leaving that one without a load returns to this menu
        // instead of ending the command.
        if (code == 0) {
            if (load_with_dialog(create_allowed, target, loaded)) return true;
        } else {
            // A copy, because remember_file shifts the slots while the name is still needed.
            const std::string name = recent_files().slots[code];
            if (target.has_text &&
                !save_if_changed(target.column, target.file_mask, target.file_name, target.text,
                                 target.position, target.changed_since_save))
                return false;
            switch (load_file(create_allowed, name, loaded)) {
                case LoadOutcome::loaded:
                    // Set only after the load, since until then the target's name is the one the
                    // old text is saved under.
                    target.file_name = name;
                    return true;
                case LoadOutcome::cancelled:
                    return false;
                case LoadOutcome::not_loaded:
                    if (loaded.failed) target.changed = true;
                    break;
            }
        }
        // The menu again in its box, showing the list as it is now.
        const int kept = menu.selection;
        // The list may have been reordered by a save, so the items are built anew, while the rows
        // are taken over from the menu already on the screen.
        const std::uint8_t top = menu.top_row;
        const std::uint8_t bottom = menu.bottom_row;
        menu = recent_files_menu(kept);
        menu.top_row = top;
        menu.bottom_row = bottom;
    }
}

bool write_text_as(bool ask_before_overwrite, bool& saved_flag, std::string& mask,
                   std::string& name, std::string_view text, std::uint16_t position,
                   LineEnds* line_ends) {
    const ActionWindows windows;
    // Break checking stays off through the dialog, the questions and the write, and returns to its
    // former setting on every way out.
    const BreakCheckingOff no_break;
    const std::string original = name;
    for (bool open = true;; open = false) {
        if (!ask_file_name(mask, name, kFileNameTitle, open, FileNameKind::file_name)) {
            // The text keeps its own name: only a written file gives it
            // another.
            name = original;
            return false;
        }
        // Tested on the name as typed, before it is made a full path. Output to a device is no
        // save: the text keeps its name, and saved_flag is left alone.
        const std::string device = device_of(name);
        if (!device.empty()) {
            name = original;
            const int error =
                trap_errors([&] { write_string_to_file(device, text, LineEnds::cr_lf); });
            if (error != 0) {
                show_error(error, device);
                continue;
            }
            return true;
        }
        YesNoAnswer answer = YesNoAnswer::yes;
        const int error = trap_errors([&] {
            // The path is completed first, so that the test for an existing file, the save and the
            // run's new name all use the same full name.
            name = full_path(name);
            if (ask_before_overwrite && file_exists(name)) answer = ask_yes_no(kOverwriteQuestion);
        });
        if (error != 0) {
            show_error(error, name);
            continue;
        }
        // No and cancel both lead back to the name box, where Esc can then end the command.
        if (answer != YesNoAnswer::yes) continue;
        // The file's own line ends, not those of the text's old file.
        const LineEnds written = line_ends_of_file(name);
        // The line ends were read before this call, while the old file was still in place. A
        // failed save asks for a name again and leaves both the flag and the caller's line ends
        // unchanged.
        if (!save_under(name, text, position, written)) continue;
        // The caller passes its changed-since-save flag here, so false means that nothing is
        // unsaved.
        saved_flag = false;
        if (line_ends != nullptr) *line_ends = written;
        return true;
    }
}

bool change_directory(std::string_view path) {
    const int error = trap_errors([&] { set_current_directory(path); });
    if (error != 0) {
        show_error(error, path);
        return false;
    }
    return true;
}

// The numbers come from two places, file_action_number for the keys and the menu's codes for
// file_menu, so all three must agree. An unknown number does nothing and returns false.
bool file_action(int n) {
    switch (n) {
        case 0:
            return load_action(false);
        case 1:
            return load_action(true);
        case 2:
            return save_action();
        case 3:
            return ask_and_save_action(screen_state().left);
        case 4:
            return write_to_action();
        case 5:
            return change_dir_action();
        case 6:
            return rename_action();
        case 7:
            return new_action();
        default:
            return false;
    }
}

void file_menu() {
    std::uint16_t code = 0;
    bool chosen = false;
    {
        // The block ends before the action starts, so that the menu's box is gone and the action
        // works from the window that was current before.
        const ActionWindows windows;
        chosen = run_menu(&file_menu_descriptor(), true, code);
    }
    if (!chosen) return;
    file_action(code);
    refresh_all();
}

}  // namespace kalm

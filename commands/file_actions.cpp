#include "commands/file_actions.h"

#include <algorithm>

#include "dialogs/prompts.h"
#include "editor/display.h"
#include "editor/editor_state.h"
#include "files/backup.h"
#include "files/whole_file.h"
#include "platform/host_files.h"
#include "runtime/errors.h"
#include "runtime/machine.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

// The file-name dialog comes with the file commands; until it exists an
// unnamed text cannot be given a name, and its save is cancelled.
bool ask_name_for_save(std::string&, std::string&) {
    return false;
}

bool save_action() {
    EditorState& s = editor_state();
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

}  // namespace

RecentFiles& recent_files() {
    return run_state<RecentFiles>();
}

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
    if (r.count < kRecentFileSlots) ++r.count;
    for (int j = r.count - 1; j > 1; --j) {
        r.slots[j] = std::move(r.slots[j - 1]);
        r.positions[j] = r.positions[j - 1];
    }
    r.slots[1] = std::string(name);
    r.positions[1] = position;
}

LineEnds line_ends_for_writing(std::string_view name) {
    const EditorState& s = editor_state();
    if (!s.file_name.empty() && dos_same_name(name, s.file_name)) return s.file_form.line_ends;
    return line_ends_of_file(name);
}

bool save_text(std::string& mask, std::string& name, std::string_view text,
               std::uint16_t position) {
    if (name.empty() && !ask_name_for_save(mask, name)) return false;
    const LineEnds line_ends = line_ends_for_writing(name);
    const int error = trap_errors([&] { write_string_to_file_with_backup(name, text, line_ends); });
    if (error != 0) {
        show_error(error, name);
        return false;
    }
    remember_file(name, position);
    return true;
}

bool file_action(int n) {
    if (n == 2) return save_action();
    // Load, Pick, ask-and-save, Write to, Change dir, Rename and New come
    // with the file commands.
    return false;
}

void file_menu() {}

}  // namespace kalm

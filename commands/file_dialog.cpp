#include "commands/file_dialog.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "commands/directory_picker.h"
#include "commands/file_names.h"
#include "dialogs/line_input.h"
#include "dialogs/prompts.h"
#include "files/whole_file.h"
#include "keyboard/command_ids.h"
#include "platform/bios_keys.h"
#include "platform/host_files.h"
#include "runtime/errors.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

constexpr std::size_t kNameBufferSize = kMaxFileNameLength + 1;

// The box: three rows under the cursor line (higher up near the screen's
// end), 36 columns centred on the window and kept on the screen.
void open_dialog_box(std::string_view title) {
    const ScreenState& s = screen_state();
    const int row = s.cursor_row + 3 < s.screen_rows ? s.cursor_row : s.screen_rows - 4;
    const int right = std::clamp(s.left + (s.right - s.left + 36) / 2, 35, s.screen_columns - 1);
    open_box(row + 1, row + 3, right - 35, right, title, kFileNameDialogWindow);
}

bool names_no_drive(std::string_view entry) {
    return entry.size() >= 2 && entry[1] == ':' && (entry[0] < 'A' || entry[0] > 'Z');
}

bool is_directory_kind(FileNameKind kind) {
    return kind == FileNameKind::directory || kind == FileNameKind::directory_2;
}

// The picker as the dialog opens it: in its own window with every option,
// the dialog's key help on the bottom line meanwhile.
bool pick_for_dialog(std::string_view mask, std::string& result, FileNameKind kind) {
    struct KeyHelp {
        std::pair<std::string, bool> previous = swap_bottom_line(kPickerKeyHelp);
        ~KeyHelp() {
            if (previous.second)
                set_bottom_line(previous.first);
            else
                remove_bottom_line();
        }
    };
    bool picked = false;
    {
        const KeyHelp help;
        picked = pick_from_directory(mask, result,
                                     is_directory_kind(kind) ? PickerKind::directories_only
                                                             : PickerKind::files_and_directories,
                                     true, true, true, true);
    }
    // The box again, whatever window the picker's end left current.
    goto_window(kFileNameDialogWindow);
    return picked;
}

void show_in_box(std::string_view name) {
    home_cursor();
    put_string(name.substr(0, static_cast<std::size_t>(screen_state().width())));
    clear_to_end_of_line();
}

}  // namespace

bool ask_file_name(std::string& mask, std::string& name, std::string_view title, bool open,
                   FileNameKind kind, bool use_picker) {
    if (open)
        open_dialog_box(title);
    else
        goto_window(kFileNameDialogWindow);
    bool proposes_mask = open && kind == FileNameKind::file_name;
    for (;;) {
        clear_window();
        home_cursor();
        std::array<char, kNameBufferSize> buffer{};
        std::string proposal;
        if (kind == FileNameKind::file_mask) {
            proposal = mask;
        } else {
            // The current name: what F8 recalls, and the proposal unless
            // the mask is offered for browsing.
            std::strncpy(buffer.data(), name.c_str(), kMaxFileNameLength);
            proposal = proposes_mask ? mask : name;
        }
        proposes_mask = false;
        proposal.resize(std::min(proposal.size(), kMaxFileNameLength));
        if (!edit_line(buffer.data(), static_cast<int>(kNameBufferSize), proposal.c_str(),
                       bios::kEnter, kTerminateInput))
            return false;

        // Names are bytes on the disk: only a..z are folded, as the file
        // system compares them, so a listed name with letters beyond ASCII
        // is kept as it is. A slash stands for a backslash.
        std::string entry = dos_upper(buffer.data());
        bool pattern = true;
        if (entry.empty()) {
            entry = mask;
        } else {
            if (names_no_drive(entry)) {
                show_error(kErrorNoSuchDrive, entry);
                continue;
            }
            pattern = kind == FileNameKind::file_mask ||
                      (kind == FileNameKind::file_name && is_file_pattern(entry));
        }

        if (!pattern) {
            if (is_directory_kind(kind)) {
                name = entry;
                return true;
            }
            add_default_extension(entry, mask);
            std::string full;
            const int error = trap_errors([&] { full = full_path(entry); });
            if (error != 0) {
                show_error(error, entry);
                continue;
            }
            name = full;
            return true;
        }

        mask = entry;
        if (!use_picker) return true;
        // A directory is browsed from inside: as a pattern its last name
        // would only pick the parent's list, under a title naming it.
        if (is_directory_kind(kind) && !entry.ends_with('\\') && !entry.ends_with(':'))
            entry += '\\';
        std::string chosen;
        const bool picked = pick_for_dialog(entry, chosen, kind);
        // Esc leaves the picker on the directory it shows, which is the
        // answer of a directory dialog (when it has one to give).
        if (!picked && (!is_directory_kind(kind) || chosen.empty())) continue;
        if (kind == FileNameKind::file_mask) return true;
        if (is_directory_kind(kind) && chosen.back() != '\\') chosen += '\\';
        std::string full;
        const int error = trap_errors([&] { full = full_path(chosen); });
        if (error != 0) {
            show_error(error, chosen);
            continue;
        }
        name = is_directory_kind(kind) ? without_trailing_backslash(full) : full;
        show_in_box(name);
        return true;
    }
}

}  // namespace kalm

#include "app/program.h"

#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "commands/directory_picker.h"
#include "commands/dispatch.h"
#include "editor/editor_run.h"
#include "files/disk_error.h"
#include "files/whole_file.h"
#include "keyboard/keyboard.h"
#include "keyboard/window_change_keys.h"
#include "platform/host_files.h"
#include "platform/platform.h"
#include "runtime/errors.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

[[noreturn]] void end_of_program() {
    remove_window();  // the main window
    remove_window();  // the start-up box
    clear_window();
    // The run time's end shows the cursor again.
    show_cursor();
    end_program(0);
}

// The file, named on the command line or picked, is backed up, read from
// its copy and edited once.
void edit_named_file(const std::string& name, std::string_view bottom_line,
                     std::uint16_t& exit_status) {
    const std::string help = help_file_path();
    goto_window(kMainWindow);
    clear_window();
    const std::string backup = startup_backup_name(name);
    std::string text;
    FileForm form;
    if (dos_same_name(backup, name)) {
        // A .bak file is its own start-up backup: copying it onto itself
        // would empty it, so it is read as it is.
        text = read_file_to_string(name, form);
    } else {
        copy_file(name, backup);
        text = read_file_to_string(backup, form);
    }
    std::string result;
    std::uint16_t position = 0;
    try {
        edit_text(text, result, kStatusText, name, kStartMessage, 0, help, EditMode::edit_in_place,
                  true, true, false, position, exit_status, true, true, true, false, true,
                  kExplanation, bottom_line, form);
    } catch (const TerminalGone&) {
        save_rescued_texts();
        throw;
    }
}

}  // namespace

std::size_t base_length_last_four(std::string_view name) {
    if (name.size() >= 4) {
        // Only a dot of the file's own name counts: with a short last
        // component the last four characters reach into the directory, and
        // cutting there would put the copy beside the directory, over
        // whatever file has that name.
        std::size_t from = name.size() - 4;
        const std::size_t separator = name.find_last_of("\\/:");
        if (separator != std::string_view::npos && separator + 1 > from) from = separator + 1;
        const std::size_t dot = name.find('.', from);
        if (dot != std::string_view::npos) return dot;
    }
    return name.size();
}

std::string startup_backup_name(std::string_view name) {
    return std::string(name.substr(0, base_length_last_four(name))) + ".bak";
}

void save_rescued_texts() {
    // Each text gets a place of its own, so that one rescue never
    // overwrites another.
    std::vector<std::string> used;
    auto taken = [&](const std::string& name) {
        for (const std::string& u : used)
            if (dos_same_name(u, name)) return true;
        return false;
    };
    for (const RescuedText& r : rescued_texts()) {
        // The name with the extension added; when that is too long for a
        // name, the extension in place of the file's own; as a last resort
        // (and for a text without a name) a fixed name in the current
        // directory. Never the file itself.
        std::vector<std::string> candidates;
        if (!r.file_name.empty()) {
            candidates.push_back(r.file_name + std::string(kRescueExtension));
            candidates.push_back(r.file_name.substr(0, base_length_last_four(r.file_name)) +
                                 std::string(kRescueExtension));
        }
        candidates.push_back("KALM" + std::string(kRescueExtension));
        for (int n = 1; n <= 9; ++n)
            candidates.push_back("KALM" + std::to_string(n) + std::string(kRescueExtension));
        for (const std::string& name : candidates) {
            if (dos_same_name(name, r.file_name) || taken(name)) continue;
            try {
                if (trap_errors([&] { write_string_to_file(name, r.text, r.line_ends); }) == 0) {
                    used.push_back(name);
                    break;
                }
            } catch (const TerminalGone&) {
                // A disk prompt cannot be answered any more; try the next place.
            }
        }
    }
    rescued_texts().clear();
}

void edit_procedure() {
    for (;;) {
        const std::string name = get_command_line();
        std::uint16_t exit_status = 0;
        if (!name.empty()) {
            if (!file_exists(name)) create_empty_file(name);
            edit_named_file(name, kCommandLineBottomLine, exit_status);
            end_of_program();
        }
        // No name: the file is picked in the main window. Esc in the
        // picker, or leaving the run with Esc, shows the picker again.
        goto_window(kMainWindow);
        clear_window();
        const std::optional<std::string> picked =
            choose_file(current_directory(), "*.*", true, true, true);
        if (!picked) continue;
        edit_named_file(*picked, kPickerBottomLine, exit_status);
        if (exit_status == 0) end_of_program();
    }
}

namespace {

// The run time's own handlers live exactly as long as the program: in place
// before the first key or file operation, put back on every way out.
class RunTimeHandlers {
  public:
    RunTimeHandlers() {
        install_break_handlers();
        install_disk_error_handler();
    }
    ~RunTimeHandlers() {
        return_typeahead();
        remove_disk_error_handler();
        remove_break_handlers();
    }
    RunTimeHandlers(const RunTimeHandlers&) = delete;
    RunTimeHandlers& operator=(const RunTimeHandlers&) = delete;
};

}  // namespace

int run_program() {
    // The run time's start: the adapter and the cursor as the command line
    // left them, and the whole screen as window 0.
    init_video();
    init_windows();
    install_command_dispatchers();
    install_window_change_keys();
    const RunTimeHandlers handlers;
    startup_screen();
    edit_procedure();
}

}  // namespace kalm

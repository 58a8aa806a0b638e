#include "app/program.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "commands/directory_picker.h"
#include "commands/dispatch.h"
#include "commands/file_actions.h"
#include "dialogs/prompts.h"
#include "editor/editor_run.h"
#include "editor/recovery.h"
#include "files/disk_error.h"
#include "files/recovery_copy.h"
#include "files/rescue.h"
#include "files/whole_file.h"
#include "keyboard/keyboard.h"
#include "keyboard/window_change_keys.h"
#include "platform/host_files.h"
#include "platform/host_store.h"
#include "platform/platform.h"
#include "runtime/errors.h"
#include "runtime/machine.h"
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

std::string time_of_day(const timespec& t) {
    std::tm local{};
    localtime_r(&t.tv_sec, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Two lines, each on a row of its own, above the question.
YesNoAnswer ask_in_box(std::string_view line1, std::string_view line2, std::string_view question) {
    const std::size_t longest = std::max({line1.size(), line2.size(), question.size()});
    const BoxColumns columns = place_box(static_cast<int>(longest) + 4);
    open_box(kRecoveryBoxTop, kRecoveryBoxTop + 4, columns.left, columns.right, "",
             kBoxWindowNumber);
    clear_window();
    put_string(line1);
    new_line();
    put_string(line2);
    const ScreenState& s = screen_state();
    const YesNoAnswer answer = ask_yes_no_at(s.bottom, s.left, question);
    remove_window();
    return answer;
}

// A recovery copy newer than the file holds what a run that never ended
// had not saved: the user takes it as the text, or it is kept aside (as a
// rescue is) and the file is edited as it is. Without one nothing shows.
void offer_recovery_copy(const std::string& name, std::string& text, LineEnds line_ends) {
    const std::optional<RecoveryCopy> copy = find_recovery_copy(name);
    if (!copy) return;
    if (copy->text == text) {
        // Changes undone by hand before the end: the file holds it all.
        remove_recovery_copy(copy->path);
        return;
    }
    const std::string line1 =
        std::string(kRecoveryCopyOf) + name + " from " + time_of_day(copy->time);
    const YesNoAnswer answer = ask_in_box(line1, kRecoveryCopyUnsaved, kUseRecoveryCopy);
    if (answer == YesNoAnswer::yes) {
        text = copy->text;
        start_with_recovered_text(name, copy->path);
        return;
    }
    const KeptFile kept = set_recovery_copy_aside(*copy, name, line_ends);
    if (kept.error == 0) {
        message_box(std::string(kRecoveryCopyKeptAs) + " " + kept.path, "", "");
    } else {
        // It stays where it is, and this run keeps no copy over it.
        keep_recovery_copy_untouched(copy->path);
        message_box(std::string(kRecoveryCopyNotMoved) + " " + host_error_text(kept.error) +
                        "; it stays in " + copy->path,
                    "", "");
    }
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
    tell_cut_file(name, form);
    offer_recovery_copy(name, text, form.line_ends);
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
    EndData& end = platform().end_data();
    for (const RescuedText& r : rescued_texts()) {
        const KeptFile kept = keep_text_aside(r.file_name, r.text, r.line_ends);
        const std::string what = r.file_name.empty() ? std::string(kUnsavedTextWithoutName)
                                                     : std::string(kUnsavedTextOf) + r.file_name;
        if (kept.error == 0) {
            end.messages.push_back("kalm: " + what + " is kept in " + kept.path);
            // The rescue holds the text now, and the next start finds it
            // there instead of being offered the copy.
            remove_recovery_copy(r.recovery_path);
            continue;
        }
        end.text_lost = true;
        std::string message =
            "kalm: " + what + " could not be kept: " + host_error_text(kept.error);
        if (!r.recovery_path.empty() && host_file_time(r.recovery_path))
            message += "; its last recovery copy is " + r.recovery_path;
        end.messages.push_back(message);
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

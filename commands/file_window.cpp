#include "commands/file_window.h"

#include <string>

#include "commands/file_actions.h"
#include "dialogs/prompts.h"
#include "editor/editor_run.h"
#include "files/whole_file.h"
#include "runtime/errors.h"
#include "runtime/heap.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

constexpr std::uint8_t kRunWindowAttribute = 0x07;
constexpr std::string_view kCreateQuestion = "File does not exist, Create (y/n):";
constexpr int kFileNotFound = 7002;

struct LoadedFile {
    std::string text;
    HeapCharge charge;  // the text's share of the heap while the run has it
    FileForm form;      // so that a save writes the file back the way it came
    std::uint16_t position = 0;
};

// Reads the named file for the nested run; a missing file may be created
// (an empty text) when allowed. Errors are shown with the name. False when
// nothing was loaded.
bool load_named_file(bool create_allowed, const std::string& name, LoadedFile& file) {
    std::string text;
    const int error = trap_errors([&] { text = read_file_to_string(name, file.form); });
    if (error == kFileNotFound && create_allowed) {
        if (ask_yes_no(kCreateQuestion) != YesNoAnswer::yes) return false;
        text.clear();
    } else if (error != 0) {
        show_error(error, name);
        return false;
    }
    tell_cut_file(name, file.form);
    file.charge.resize(text.size() + 1);
    file.text = std::move(text);
    const RecentFiles& recent = recent_files();
    for (int i = 1; i < recent.count; ++i)
        if (recent.slots[static_cast<std::size_t>(i)] == name)
            file.position = recent.positions[static_cast<std::size_t>(i)];
    remember_file(name, file.position);
    return true;
}

// The refusal, if any, of one more nested run.
int refusal() {
    if (free_window_slots() < kMinFreeWindowSlots) return 1205;
    if (stack_below(kMinFreeStack)) return 1010;
    if (free_memory() < kMinFreeMemory) return 1002;
    return 0;
}

void open_run_window(std::string_view title) {
    const ScreenState& sc = screen_state();
    open_window(3, sc.screen_rows - 3, 5, sc.screen_columns - 5, kRunWindowAttribute, true,
                temporary_window_number(), kRunWindowAttribute, title);
    clear_window();
}

}  // namespace

FileWindowResult edit_file_in_window(const FileWindowRequest& request) {
    FileWindowResult result;
    if (const int error = refusal(); error != 0) {
        show_error(error, "");
        return result;
    }
    std::string name(request.default_name.substr(0, kMaxFileNameLength));
    LoadedFile file;
    const bool create_allowed = request.mode == EditMode::aux_edit;
    // The name questions come with the file dialogs; a run without a name
    // to load has nothing to show.
    if (name.empty() || !load_named_file(create_allowed, name, file)) return result;

    open_run_window(request.title);
    const int window = current_window_number();
    const EditMode run_mode =
        request.mode == EditMode::aux_edit ? EditMode::edit_in_place : request.mode;
    std::string text_after;
    bool changed = false;
    bool changed_since_save = false;
    std::uint8_t exit_status = 1;
    std::uint16_t position = 0;
    try {
        run_editor(run_mode, file.text, text_after, name, request.file_mask, request.title, true,
                   kEditBottomLine, true, false, true,
                   request.start_position != 0 ? request.start_position : file.position,
                   request.message, request.explanation, request.help_file_name,
                   request.mode == EditMode::aux_edit, true, true, false, changed,
                   changed_since_save, exit_status, position, file.form);
    } catch (...) {
        if (current_window_number() == window) remove_window();
        throw;
    }
    result.changed = changed;
    result.cancelled = exit_status != 0;
    if (!changed_since_save) remember_file(name, position);
    remove_window();
    return result;
}

}  // namespace kalm

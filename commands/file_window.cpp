#include "commands/file_window.h"

#include <string>

#include "commands/file_actions.h"
#include "dialogs/prompts.h"
#include "editor/editor_run.h"
#include "editor/text_mode.h"
#include "files/whole_file.h"
#include "platform/host_files.h"
#include "platform/platform.h"
#include "runtime/errors.h"
#include "runtime/heap.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

constexpr std::uint8_t kRunWindowAttribute = 0x07;

// The refusal, if any, of one more nested run.
int refusal() {
    if (free_window_slots() < kMinFreeWindowSlots) return 1205;
    if (stack_below(kMinFreeStack)) return 1010;
    if (free_memory() < kMinFreeMemory) return 1002;
    return 0;
}

// The file for the run: the default name at once, or one asked for
// through the recent-files menu or the plain name prompt. The run's own
// text is not at stake here, so no save question is asked.
bool choose_and_load(const FileWindowRequest& request, std::string& name, LoadedText& loaded) {
    const bool create_allowed = request.mode == EditMode::aux_edit;
    if (!request.ask_name && !name.empty())
        return load_file(create_allowed, name, loaded) == LoadOutcome::loaded;
    FileTarget target;
    target.file_name = name;
    target.file_mask = std::string(request.file_mask);
    const bool loaded_one = request.use_picker ? pick_file(true, create_allowed, target, loaded)
                                               : load_with_dialog(create_allowed, target, loaded);
    if (loaded_one) name = target.file_name;
    return loaded_one;
}

// Saves an auxiliary text on leaving. The save dialog proposes the name
// (given as its mask too); while the save fails or is cancelled the user is
// asked whether to give the changes up.
void save_on_leaving(RunFile& file, std::string_view text, std::uint16_t position) {
    for (;;) {
        bool unsaved = true;
        std::string proposal = file.file_name;
        // A text that lacks part of its file is put over it only when the
        // user says so.
        const bool may_save = file.file_form.bytes_not_loaded == 0 ||
                              ask_yes_no(kCutFileQuestion) == YesNoAnswer::yes;
        if (may_save && write_text_as(false, unsaved, proposal, file.file_name, text, position))
            return;
        const ScreenState& sc = screen_state();
        if (ask_yes_no_at(sc.bottom, sc.left, kAbandonQuestion) == YesNoAnswer::yes) return;
    }
}

// The save on leaving; when the terminal goes away meanwhile, the text is
// kept for the program's end like that of a run still going on.
void save_or_rescue(RunFile& file, std::string_view text, std::uint16_t position) {
    const std::string& name = file.file_name;
    try {
        save_on_leaving(file, text, position);
    } catch (const TerminalGone&) {
        std::string kept(text);
        soften_breaks(kept);
        LineEnds line_ends = LineEnds::lf;
        try {
            line_ends = line_ends_of_file(name);
        } catch (...) {
            // Whatever the disk says now, the text is kept.
        }
        rescued_texts().push_back({name, std::move(kept), line_ends});
        throw;
    }
}

}  // namespace

void open_run_window(std::string_view title) {
    const ScreenState& sc = screen_state();
    open_window(3, sc.screen_rows - 3, 5, sc.screen_columns - 5, kRunWindowAttribute, true,
                temporary_window_number(), kRunWindowAttribute, title);
    clear_window();
}

FileWindowResult edit_file_in_window(const FileWindowRequest& request) {
    FileWindowResult result;
    if (const int error = refusal(); error != 0) {
        show_error(error, "");
        return result;
    }
    // Copies: the request may point into the record the nested run reuses.
    std::string name(request.default_name.substr(0, kMaxFileNameLength));
    std::string mask(request.file_mask);
    const std::string title(request.title);
    const std::string message(request.message);
    const std::string explanation(request.explanation);
    const std::string help(request.help_file_name);
    LoadedText loaded;
    if (!choose_and_load(request, name, loaded)) return result;
    // The loaded text is the run's while it lasts.
    const HeapCharge text_charge(loaded.text.size() + 1);

    open_run_window(title);
    const int window = current_window_number();
    const bool aux = request.mode == EditMode::aux_edit;
    std::string text_after;
    RunFile final_file;
    bool changed = false;
    bool changed_since_save = false;
    std::uint8_t exit_status = 1;
    std::uint16_t position = 0;
    try {
        run_editor(aux ? EditMode::edit_in_place : request.mode, loaded.text, text_after, name,
                   mask, title, true, kEditBottomLine, true, false, true,
                   request.start_position != 0 ? request.start_position : loaded.position, message,
                   explanation, help, aux, true, true, false, changed, changed_since_save,
                   exit_status, position, loaded.form, &final_file);
        // The text's name as the run left it: a load or a rename there
        // changed what the text is.
        if (aux && changed_since_save && exit_status == 0)
            save_or_rescue(final_file, text_after, position);
        else if (!final_file.file_name.empty() && !changed_since_save)
            remember_file(final_file.file_name, position);
    } catch (...) {
        if (current_window_number() == window) remove_window();
        throw;
    }
    result.changed = changed;
    result.cancelled = exit_status != 0;
    remove_window();
    return result;
}

}  // namespace kalm

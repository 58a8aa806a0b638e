#include "commands/external_copy.h"

#include <string>

#include "commands/file_window.h"
#include "editor/display.h"
#include "editor/editor_state.h"
#include "editor/paste_buffer.h"
#include "editor/text_mode.h"

namespace kalm {
namespace {

// Both commands choose the file through the recent-files menu with
// "    -- load file --  " preselected, proposing the current text's name.
FileWindowResult run_on_chosen_file(EditMode mode, std::string_view title) {
    // Copies: the nested run reuses the record these live in.
    const EditorState& s = editor_state();
    const std::string name = s.file_name;
    const std::string mask = s.file_mask;
    const std::string help = s.help_file_name;
    FileWindowRequest request;
    request.mode = mode;
    request.ask_name = true;
    request.use_picker = true;
    request.default_name = name;
    request.file_mask = mask;
    request.title = title;
    request.help_file_name = help;
    return edit_file_in_window(request);
}

}  // namespace

void aux_edit() {
    run_on_chosen_file(EditMode::aux_edit, kAuxEditTitle);
}

void copy_block_from_file() {
    if (run_on_chosen_file(EditMode::external_copy_twice, kExternalCopyTitle).cancelled) return;
    // The cursor stays in front of the copy; the block keeps its offsets.
    paste_at_cursor();
    mark_changed();
    if (editor_state().text_mode) reflow_current_paragraph();
}

}  // namespace kalm

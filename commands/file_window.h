// A nested editor run on another file in a framed window of its own: the
// help file's view, the auxiliary edit and the external copy stand on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/editor_state.h"

namespace kalm {

// Too few window slots, stack or memory for one more nested run.
constexpr int kMinFreeWindowSlots = 4;
constexpr std::size_t kMinFreeStack = 2000;
constexpr std::size_t kMinFreeMemory = 5000;

struct FileWindowRequest {
    EditMode mode = EditMode::view;  // view, aux_edit or external_copy_twice
    bool ask_name = false;           // false: load default_name at once when it is not empty
    bool use_picker = false;         // the recent-files menu instead of the plain name prompt
    std::string_view default_name;
    std::string_view file_mask;
    std::string_view title;            // also the run's status text
    std::uint16_t start_position = 0;  // 0: the position remembered for the file
    std::string_view message;
    std::string_view explanation;
    std::string_view help_file_name;
};

struct FileWindowResult {
    bool cancelled = true;  // not started, not loaded, or left with Esc
    bool changed = false;
};

// Opens and clears the framed window of rows 3..screen rows - 3 and columns
// 5..screen columns - 5 that a nested run works in; the caller removes it.
void open_run_window(std::string_view title);

// Refuses with 1205, 1010 or 1002 (in that order) when the run could not
// be carried; otherwise loads the file, runs the nested run in a window of
// rows 3..screen rows - 3 and columns 5..screen columns - 5, and closes it.
FileWindowResult edit_file_in_window(const FileWindowRequest& request);

}  // namespace kalm

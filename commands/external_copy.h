// The nested runs on other files: "Aux edit" edits one in a window of its
// own and saves it on leaving; "Copy block from file" marks a block in one
// and pastes it at the cursor of the text underneath.
#pragma once

#include <string_view>

namespace kalm {

constexpr std::string_view kAuxEditTitle = "Aux edit";
constexpr std::string_view kExternalCopyTitle = "External copy";

// "Aux edit".
void aux_edit();
// "Copy block from file"; the dispatcher ignores it while a block is
// being marked.
void copy_block_from_file();

}  // namespace kalm

// The nested runs on other files: "Aux edit" and "Copy block from file".
// They come with their own work; until then these carriers do nothing.
#pragma once

namespace kalm {

// "Aux edit": a nested edit of another file in its own window.
void aux_edit();
// "Copy block from file": mark a block in another file and paste it.
void copy_block_from_file();

}  // namespace kalm

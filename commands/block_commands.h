// The block commands, the application keys and "Edit paste buffer" as the
// dispatchers call them. They come with their own work; until then these
// carriers do nothing (the paste buffer itself is editor/paste_buffer.h).
#pragma once

#include "keyboard/key_binding.h"

namespace kalm {

// Commands 297..311.
void block_command(CommandId command);
// "Application key 1".."Application key 8": number 1..8.
void application_key(int number);
// "Edit paste buffer".
void edit_paste_buffer();

}  // namespace kalm

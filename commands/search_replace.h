// Search and replace as the editor's dispatchers call them. The search and
// replace themselves come with their own work; until then these carriers
// do nothing.
#pragma once

#include <cstdint>

#include "keyboard/key_binding.h"

namespace kalm {

// "Search", "WordStar Search", "Search again", "WordStar Search again".
void search_command(CommandId command);
// "Replace", "Replace again" and their WordStar forms.
void replace_command(CommandId command);
// A character typed in view mode or while marking: search forward for it.
void search_for_character(std::uint8_t ch);

}  // namespace kalm

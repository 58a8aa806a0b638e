#include "commands/search_replace.h"

namespace kalm {

// Carriers: the search and replace commands are not built yet.
void search_command(CommandId) {}
void replace_command(CommandId) {}
void search_for_character(std::uint8_t) {}

}  // namespace kalm

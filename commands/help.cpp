#include "commands/help.h"

namespace kalm {

// Carriers: help is not built yet.
void popup_help_menu() {}
void show_help_file() {}

}  // namespace kalm

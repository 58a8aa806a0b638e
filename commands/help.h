// Help: the "Edit help" menu with the key lists of the command groups, which
// runs the command picked from a list, and the help file shown read-only in
// a window of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "keyboard/key_tables.h"

namespace kalm {

constexpr std::string_view kHelpWindowTitle = " Help ";
// A key list line's hot key sits on the blank before the keys, so no
// letter chooses a line.
constexpr std::uint8_t kKeyListHotKeyPosition = 26;

struct HelpState {
    // The group (252..260) whose key list the next F1 opens at once; 0 for
    // the top menu.
    std::uint16_t open_help_group = 0;
    // Each key list reopens on the line chosen last.
    std::array<std::uint8_t, kHelpGroupCount> key_list_selection{};
};

HelpState& help_state();

// "Popup help menu".
void popup_help_menu();
// "Show help file": a view run on the run's help file.
void show_help_file();

}  // namespace kalm

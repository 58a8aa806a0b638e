/*
 * Builds the file menu and the help menu from fixed tables and hands out their descriptors by
 * reference, so that the selection a menu run leaves in one can serve the next opening.
 */
#include "commands/menus.h"

#include <array>

#include "runtime/machine.h"

namespace kalm {
namespace {

// The last number belongs to the label, not the row: "New" stands third but carries 7.
constexpr std::array kFileMenuItems = {
    MenuItem{"Load", 0, 0},   MenuItem{"Pick", 0, 1},     MenuItem{"New", 0, 7},
    MenuItem{"Save", 0, 2},   MenuItem{"Write as", 0, 4}, MenuItem{"Change dir", 0, 5},
    MenuItem{"Rename", 0, 6},
};
constexpr int kFileMenuTop = 2;
// Seven items and two frame rows fill rows 2 to 10; the empty title takes none.
constexpr int kFileMenuBottom = 10;

constexpr std::string_view kHelpMenuTitle = "Edit help";
constexpr std::array kHelpMenuItems = {
    MenuItem{"Show help file", 0, 209},  MenuItem{"Cursor movement", 0, 124},
    MenuItem{"Insert & Delete", 0, 125}, MenuItem{"Searching", 0, 126},
    MenuItem{"Block functions", 0, 127}, MenuItem{"Special block functions", 0, 128},
    MenuItem{"File functions", 0, 129},  MenuItem{"Application keys", 0, 130},
    MenuItem{"Miscellaneous", 0, 131},   MenuItem{"Global functions", 0, 132},
};
constexpr int kHelpMenuTop = 0;
// Ten items, two title rows and two frame rows: 14, so 0 to 13.
constexpr int kHelpMenuBottom = 13;

struct ProgramMenus {
    MenuDescriptor file = make_menu("", kFileMenuItems, kFileMenuTop, kFileMenuBottom);
    MenuDescriptor help = make_menu(kHelpMenuTitle, kHelpMenuItems, kHelpMenuTop, kHelpMenuBottom);
};

}  // namespace

MenuDescriptor& file_menu_descriptor() {
    return run_state<ProgramMenus>().file;
}
MenuDescriptor& help_menu_descriptor() {
    return run_state<ProgramMenus>().help;
}

}  // namespace kalm

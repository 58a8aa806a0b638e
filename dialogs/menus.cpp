#include "dialogs/menus.h"

#include <array>
#include <vector>

#include "keyboard/key_tables.h"
#include "runtime/machine.h"

namespace kalm {
namespace {

constexpr std::array kFileMenuEntries = {
    MenuEntry{"Load", 0, 0},   MenuEntry{"Pick", 0, 1},     MenuEntry{"New", 0, 7},
    MenuEntry{"Save", 0, 2},   MenuEntry{"Write as", 0, 4}, MenuEntry{"Change dir", 0, 5},
    MenuEntry{"Rename", 0, 6},
};
constexpr int kFileMenuTop = 2;
constexpr int kFileMenuBottom = 10;

constexpr int kHelpMenuTop = 0;
constexpr int kHelpMenuBottom = 13;

// The help menu's items are the editor's help data; each is chosen by its
// first letter and returns its item code.
MenuDescriptor make_help_menu() {
    std::vector<MenuEntry> entries;
    for (const kalm::MenuItem item : edit_help_items()) {
        entries.push_back(MenuEntry{menu_item_text(item), 0, item});
    }
    return make_menu(kEditHelpTitle, entries, kHelpMenuTop, kHelpMenuBottom);
}

struct ProgramMenus {
    MenuDescriptor file = make_menu("", kFileMenuEntries, kFileMenuTop, kFileMenuBottom);
    MenuDescriptor help = make_help_menu();
};

}  // namespace

MenuDescriptor& file_menu_descriptor() {
    return run_state<ProgramMenus>().file;
}
MenuDescriptor& help_menu_descriptor() {
    return run_state<ProgramMenus>().help;
}

}  // namespace kalm

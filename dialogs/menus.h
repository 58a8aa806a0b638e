// The program's fixed pop-up menus as data: the file menu and the help top
// menu, each kept for the whole run so that it reopens on its last choice.
#pragma once

#include "dialogs/menu.h"

namespace kalm {

// "Load", "Pick", "New", "Save", "Write as", "Change dir", "Rename" with the
// codes of their file actions.
MenuDescriptor& file_menu_descriptor();
// "Edit help": "Show help file" (code 209) and the nine command groups
// (codes 124..132, the group numbers less 128).
MenuDescriptor& help_menu_descriptor();

}  // namespace kalm

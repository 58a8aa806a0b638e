// Help as the dispatchers call it: the pop-up help menu and the help file
// viewer. They come with their own work; until then these carriers do
// nothing.
#pragma once

namespace kalm {

void popup_help_menu();
void show_help_file();

}  // namespace kalm

// The pop-up menu: a vertical list of choices in a small box just below the
// cursor line. The user moves the bar, types an item's hot key or presses
// Enter; Left and Right close the menu and are passed on to the caller.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalm {

constexpr std::uint8_t kNoHotKey = 127;
constexpr std::uint8_t kAutomaticPlacement = 255;

// A menu as data. The caller owns it; the selection stays in it, so a menu
// reopens on the item chosen last. The box's rows are recomputed at every
// opening; its height is count + 2, plus 2 with a title.
struct MenuDescriptor {
    std::string title;  // empty for none
    std::vector<std::string> items;
    std::uint8_t selection = 0;
    std::uint8_t count = 0;
    // Index of each item's hot-key character in its text, kNoHotKey for none.
    std::vector<std::uint8_t> hot_key_positions;
    // The value returned for each item.
    std::vector<std::uint8_t> codes;
    // The box's outer rectangle, absolute; right_column kAutomaticPlacement
    // places the box at the cursor column and sizes it to its texts.
    std::uint8_t top_row = 0;
    std::uint8_t bottom_row = 0;
    std::uint8_t left_column = 0;
    std::uint8_t right_column = kAutomaticPlacement;
};

// One line of a menu table.
struct MenuEntry {
    std::string_view text;
    std::uint8_t hot_key_position;
    std::uint8_t code;
};

MenuDescriptor make_menu(std::string_view title, std::span<const MenuEntry> items, int top_row,
                         int bottom_row, int left_column = 0,
                         int right_column = kAutomaticPlacement);

struct MenuState {
    // The bar's attribute: the reverse of the attribute current at drawing.
    std::uint8_t highlight_attribute = 0x70;
};

MenuState& menu_state();

// Runs the menu below the cursor line: true with the chosen item's code in
// result, false when it was left without a choice (or there is no menu).
// With open, the box is opened as window 205 and left for the caller to
// remove; without, the menu is drawn into the current window.
bool run_menu(MenuDescriptor* menu, bool open, std::uint16_t& result);
// Places (when automatic) and draws the menu at the descriptor's rows.
void draw_menu(MenuDescriptor& menu, int column, bool open);
// The key loop over the items drawn in the current window.
bool menu_loop(MenuDescriptor& menu, std::uint16_t& result);

}  // namespace kalm

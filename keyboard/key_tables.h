// The editor's built-in key tables, the command names the help menus show,
// and the help groups those menus are built from. All of it is data; the
// tables themselves are reached through editor_key_table() and
// global_key_table() (keyboard/key_binding.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "keyboard/command_ids.h"
#include "keyboard/key_binding.h"

namespace kalm {

// The name of a command, "" for an unnamed one or a number outside 261..368.
// The application keys' names are labels of exactly 20 characters.
std::string_view command_name(CommandId command);

// The table a command belongs to, by its number; nullptr outside 261..368.
const KeyTable* key_table_of(CommandId command);

// Menu items are single bytes: a command is its number - 128, the nine
// group headings are 124..132.
using MenuItem = std::uint8_t;
constexpr MenuItem command_item(CommandId command) {
    return static_cast<MenuItem>(command - 128);
}
constexpr CommandId item_command(MenuItem item) {
    return static_cast<CommandId>(item + 128);
}
constexpr MenuItem kFirstHeadingItem = 124;
constexpr MenuItem kLastHeadingItem = 132;
constexpr MenuItem kShowHelpFileItem = command_item(kShowHelpFile);  // 209

// One help group: its heading, the heading's menu item, the code the help
// chooses it by (252..260, which is the heading item + 128), the command
// items in menu order, and the key table its keys are looked up in.
struct HelpGroup {
    std::string_view heading;
    MenuItem heading_item;
    std::uint16_t code;
    std::span<const MenuItem> items;
    bool global_table;
    const KeyTable& table() const { return global_table ? global_key_table() : editor_key_table(); }
};

constexpr int kHelpGroupCount = 9;
const std::array<HelpGroup, kHelpGroupCount>& help_groups();
// The group of a heading item 124..132 or a code 252..260; nullptr otherwise.
const HelpGroup* help_group_by_item(MenuItem item);
const HelpGroup* help_group_by_code(std::uint16_t code);

// The top help menu "Edit help": "Show help file", then the nine headings.
constexpr std::string_view kEditHelpTitle = "Edit help";
const std::array<MenuItem, 1 + kHelpGroupCount>& edit_help_items();

// The text of a menu item: a heading for 124..132, else the command name of
// item + 128 ("" when it has none).
std::string_view menu_item_text(MenuItem item);

}  // namespace kalm

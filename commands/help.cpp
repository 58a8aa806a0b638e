#include "commands/help.h"

#include <string>
#include <vector>

#include "commands/file_window.h"
#include "dialogs/menu.h"
#include "dialogs/menus.h"
#include "editor/editor_state.h"
#include "keyboard/key_names.h"
#include "keyboard/keyboard.h"
#include "runtime/heap.h"
#include "runtime/machine.h"
#include "screen/windows.h"

namespace kalm {
namespace {

// Each built line takes a string of this size while its list is shown.
constexpr std::size_t kKeyListLineSize = 91;

// Shows a group's key list in a box; true with the chosen line's command.
bool run_key_list(const HelpGroup& group, CommandId& command) {
    const std::size_t index = static_cast<std::size_t>(group.heading_item - kFirstHeadingItem);
    HeapCharge lines_charge(group.items.size() * kKeyListLineSize);
    std::vector<std::string> lines;
    std::vector<MenuEntry> entries;
    lines.reserve(group.items.size());
    for (const MenuItem item : group.items)
        lines.push_back(key_list_line(menu_item_text(item), item_command(item), group.table()));
    for (std::size_t i = 0; i < lines.size(); ++i)
        entries.push_back(MenuEntry{lines[i], kKeyListHotKeyPosition, group.items[i]});
    // A title takes two rows above the items, the frame one at each end.
    MenuDescriptor list =
        make_menu(group.heading, entries, 0, static_cast<int>(entries.size()) + 3);
    list.selection = help_state().key_list_selection[index];
    std::uint16_t code = 0;
    const bool chosen = run_menu(&list, true, code);
    remove_window();
    help_state().key_list_selection[index] = list.selection;
    if (chosen) command = item_command(static_cast<MenuItem>(code));
    return chosen;
}

}  // namespace

HelpState& help_state() {
    return run_state<HelpState>();
}

void popup_help_menu() {
    HelpState& help = help_state();
    for (;;) {
        if (const HelpGroup* group = help_group_by_code(help.open_help_group)) {
            CommandId command = 0;
            if (run_key_list(*group, command)) {
                // The run reads the command's keys next, as if typed.
                push_command_keys(command, TableOrder::editor_first);
                return;
            }
            help.open_help_group = 0;
        }
        std::uint16_t code = 0;
        const bool chosen = run_menu(&help_menu_descriptor(), true, code);
        remove_window();
        if (!chosen) return;
        if (code == kShowHelpFileItem) {
            show_help_file();
            return;
        }
        const HelpGroup* group = help_group_by_item(static_cast<MenuItem>(code));
        if (group == nullptr) return;
        help.open_help_group = group->code;
    }
}

void show_help_file() {
    const std::string name = editor_state().help_file_name;
    FileWindowRequest request;
    request.mode = EditMode::view;
    request.default_name = name;
    request.file_mask = "";
    request.title = kHelpWindowTitle;
    request.help_file_name = name;
    edit_file_in_window(request);
}

}  // namespace kalm

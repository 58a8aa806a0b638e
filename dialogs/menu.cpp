/*
 * Places, draws and runs a vertical pop-up menu whose contents come from a descriptor. run_menu
 * fits the box rows to the cursor and screen, then has draw_menu open the window if asked and
 * paint the title and items, and menu_loop read keys until a choice or an exit. Drawing and key
 * handling both take their item limit from the current window, so the menu's window must be
 * current before either starts. The highlight colour is shared state that draw_menu sets and the
 * loop reuses, and the descriptor's selection carries the bar's position between openings.
 */
#include "dialogs/menu.h"

#include <algorithm>

#include "dialogs/prompts.h"
#include "keyboard/command_ids.h"
#include "keyboard/keyboard.h"
#include "platform/bios_keys.h"
#include "runtime/case_mapping.h"
#include "runtime/machine.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

using bios::kEnter;
using bios::kEsc;
constexpr KeyCode kBlank = ' ';
constexpr std::uint8_t kSeparatorLeft = 0xC3;
constexpr std::uint8_t kSeparatorLine = 0xC4;
constexpr std::uint8_t kSeparatorRight = 0xB4;

// Row relative to the window's top: a title takes row 0 and its separator row 1, so the items then
// start at row 2.
int first_item_row(const MenuDescriptor& m) {
    return m.title.empty() ? 0 : 2;
}

// Items the loop can reach: those the descriptor really has, on the rows
// the box has for them.
int usable_items(const MenuDescriptor& m) {
    // Taking the smallest of the four sizes keeps every later index valid in all three vectors,
    // even when count disagrees with them.
    const std::size_t declared = std::min({static_cast<std::size_t>(m.count), m.items.size(),
                                           m.hot_key_positions.size(), m.codes.size()});
    const ScreenState& s = screen_state();
    const int first_row = s.top + first_item_row(m);
    // An untitled menu in a window with top 5 and bottom 11 has 11 - 5 + 1 = 7 rows, so an eighth
    // item is neither drawn nor selectable.
    return std::max(0, std::min(static_cast<int>(declared), s.bottom - first_row + 1));
}

// The column of the item's hot-key character, or -1 when it has none.
int hot_key_column(const MenuDescriptor& m, int item) {
    const std::uint8_t position = m.hot_key_positions[static_cast<std::size_t>(item)];
    if (position == kNoHotKey) return -1;
    // Also protects item_with_hot_key, which indexes the item's text with the column returned
    // here.
    if (position >= m.items[static_cast<std::size_t>(item)].size()) return -1;
    if (position >= screen_state().width()) return -1;
    return position;
}

// Colours an item's row as a plain item: the text attribute, the hot key
// brighter.
void colour_plain(const MenuDescriptor& m, int item) {
    const std::uint8_t attribute = prompt_state().dialog_text_attribute;
    const int row = first_item_row(m) + item;
    // colour_field takes a row and column relative to the window, unlike goto_cell, which gets
    // absolute ones; hence no s.top in this row.
    colour_field(row, 0, screen_state().width(), attribute);
    const int hot = hot_key_column(m, item);
    if (hot >= 0) colour_field(row, hot, 1, attribute ^ kIntensityBit);
}

// Only a plain row goes through colour_plain, so the hot key does not stand out under the bar.
void draw_item(const MenuDescriptor& m, int item, bool selected) {
    const ScreenState& s = screen_state();
    const int row = s.top + first_item_row(m) + item;
    set_attribute(selected ? menu_state().highlight_attribute
                           : prompt_state().dialog_text_attribute);
    goto_cell(row, s.left);
    clear_to_end_of_line();
    if (!selected) colour_plain(m, item);
    goto_cell(row, s.left);
    put_string_chars(m.items[static_cast<std::size_t>(item)]);
}

// The line between the title and the items, joined to the frame.
void draw_separator(int row) {
    const ScreenState& s = screen_state();
    const std::uint8_t frame = current_window().frame_attribute;
    // With a frame attribute of 0 there is nothing to join, so the row is just blanked.
    if (frame == 0) {
        goto_cell(row, s.left);
        clear_to_end_of_line();
        return;
    }
    const int left = s.left;
    const int right = s.right;
    // The joints lie one column outside the text area, on the frame itself. With left 11 and right
    // 20 they go to columns 10 and 21, with ten line cells between them.
    goto_cell(row, left - 1);
    fill_cells(Cell{kSeparatorLeft, frame}, 1);
    goto_cell(row, left);
    fill_cells(Cell{kSeparatorLine, frame}, right - left + 1);
    goto_cell(row, right + 1);
    fill_cells(Cell{kSeparatorRight, frame}, 1);
}

void draw_title(const std::string& title) {
    const ScreenState& s = screen_state();
    const int length = static_cast<int>(title.size());
    goto_cell(s.top, s.left);
    clear_to_end_of_line();
    // Centres the title: 9 characters in a width of 20 start at offset 5. The max makes an
    // overlong title start at the left edge.
    goto_cell(s.top, s.left + std::max(0, (screen_state().width() - length) / 2));
    put_string_chars(title);
    draw_separator(s.top + 1);
}

// The first of the items whose hot key is `key` in either case, -1 if none.
int item_with_hot_key(const MenuDescriptor& m, int items, std::uint8_t key) {
    const std::uint8_t lower = to_lower_case(key);
    const std::uint8_t upper = to_upper_case(key);
    for (int i = 0; i < items; ++i) {
        const int hot = hot_key_column(m, i);
        if (hot < 0) continue;
        const auto c = static_cast<std::uint8_t>(
            m.items[static_cast<std::size_t>(i)][static_cast<std::size_t>(hot)]);
        // When items share a hot key the first one wins, and the later ones can be reached only
        // with the arrows.
        if (c == lower || c == upper) return i;
    }
    return -1;
}

}  // namespace

MenuState& menu_state() {
    return run_state<MenuState>();
}

// Texts are copied into the descriptor's own strings, so the entry table may be temporary. The
// three vectors grow in step, one index per item, and count is a single byte, which limits a menu
// to 255 items.
MenuDescriptor make_menu(std::string_view title, std::span<const MenuEntry> items, int top_row,
                         int bottom_row, int left_column, int right_column) {
    MenuDescriptor m;
    m.title = title;
    for (const MenuEntry& item : items) {
        m.items.emplace_back(item.text);
        m.hot_key_positions.push_back(item.hot_key_position);
        m.codes.push_back(item.code);
    }
    m.count = static_cast<std::uint8_t>(items.size());
    m.top_row = static_cast<std::uint8_t>(top_row);
    m.bottom_row = static_cast<std::uint8_t>(bottom_row);
    m.left_column = static_cast<std::uint8_t>(left_column);
    m.right_column = static_cast<std::uint8_t>(right_column);
    return m;
}

bool run_menu(MenuDescriptor* menu, bool open, std::uint16_t& result) {
    if (menu == nullptr) return false;
    const ScreenState& s = screen_state();
    const int cursor_row = s.cursor_row;
    const int cursor_column = s.cursor_column;

    // The box opens on the row below the cursor, moved up to stay on the
    // screen.
    int top = cursor_row + 1;
    // Shifts the bottom by as much as the top, keeping the height. For a box on rows 2 to 10 and
    // the cursor on row 20 of 25, this gives rows 21 to 29; the check below then moves it up 5, to
    // rows 16 to 24.
    int bottom = menu->bottom_row + (top - menu->top_row);
    if (bottom > s.screen_rows - 1) {
        top -= bottom - (s.screen_rows - 1);
        bottom = s.screen_rows - 1;
    }
    if (top < 0) {
        bottom -= top;
        top = 0;
    }
    // Storing the new rows is harmless for the next opening, which uses only their difference.
    menu->top_row = static_cast<std::uint8_t>(top);
    menu->bottom_row = static_cast<std::uint8_t>(bottom);

    const bool break_checking = set_break_checking(false);
    hide_cursor();
    draw_menu(*menu, cursor_column, open);
    const bool chosen = menu_loop(*menu, result);
    // Puts back the caller's setting whether or not an item was chosen.
    set_break_checking(break_checking);
    return chosen;
}

void draw_menu(MenuDescriptor& menu, int column, bool open) {
    if (open) {
        int left = menu.left_column;
        int right = menu.right_column;
        if (menu.right_column == kAutomaticPlacement) {
            std::size_t width = menu.title.size();
            const std::size_t count = std::min<std::size_t>(menu.count, menu.items.size());
            for (std::size_t i = 0; i < count; ++i) width = std::max(width, menu.items[i].size());
            const int w = static_cast<int>(width);
            // The box is w + 2 columns wide, and the limit leaves the screen's last column free.
            // With 80 columns, w = 10 and the cursor at column 75, left becomes 67 and right 78.
            // Both stay local, so right_column remains automatic and the next opening is placed
            // afresh.
            left = std::max(0, std::min(column, screen_state().screen_columns - 3 - w));
            right = left + w + 1;
        }
        open_box(menu.top_row, menu.bottom_row, left, right, "", kPopupWindow);
    }
    const std::uint8_t attribute = get_attribute();
    // Must precede the draw_item calls, which read it for the selected row. Those calls also
    // change the current attribute, hence the copy saved above and restored at the end.
    menu_state().highlight_attribute = reverse_attribute();

    if (!menu.title.empty()) draw_title(menu.title);
    // Counted only after the box is open, because the limit depends on the current window's rows.
    const int items = usable_items(menu);
    if (menu.selection >= items) menu.selection = 0;
    for (int i = 0; i < items; ++i) draw_item(menu, i, i == menu.selection);
    set_attribute(attribute);
}

bool menu_loop(MenuDescriptor& menu, std::uint16_t& result) {
    const int items = usable_items(menu);
    // Leaves before any key is read, since Enter would otherwise index an empty list; result stays
    // untouched, as on every false return.
    if (items == 0) return false;
    int selected = menu.selection < items ? menu.selection : 0;
    // Captures selected by reference, so it must run before selected changes or the old row would
    // keep the bar.
    const auto unhighlight = [&] { colour_plain(menu, selected); };

    bool first_pass = true;
    for (;;) {
        const ScreenState& s = screen_state();
        const int row = first_item_row(menu) + selected;
        goto_cell(s.top + row, s.left);
        // Skipped on the first pass because draw_menu has already painted the bar.
        if (!first_pass)
            colour_field(row, 0, screen_state().width(), menu_state().highlight_attribute);
        first_pass = false;
        // Stored on every pass, so the position is remembered even when the menu is left without a
        // choice.
        menu.selection = static_cast<std::uint8_t>(selected);

        const KeyCode key = read_command_hidden();
        switch (key) {
            case kEnter:
                result = menu.codes[static_cast<std::size_t>(selected)];
                return true;
            // F10 reads as "Exit editor" with the editor's table first, as
            // the menu reads; both it and "Terminate input" leave the menu.
            case kEsc:
            case kTerminateInput:
            case kExitEditor:
                return false;
            case kLineUp:
                unhighlight();
                // Wraps around: with 7 items, Up from item 0 goes to item 6, and Down from item 6
                // to item 0.
                selected = selected == 0 ? items - 1 : selected - 1;
                break;
            case kLineDown:
                unhighlight();
                selected = selected == items - 1 ? 0 : selected + 1;
                break;
            case kLeft:
            case kRight:
                // Esc closes the menu, then the caller reads the key itself.
                unhighlight();
                // Put back before Esc because the last one put back is read first; in the other
                // order this loop would meet the arrow again.
                push_command_keys(key, TableOrder::global_first);
                unread_key_byte(kEsc);
                break;
            default:
                // Command numbers must be dropped before the cast below, which could cut one down
                // to some item's letter.
                if (key >= kFirstEditorCommand || key == kBlank) break;
                if (const int i = item_with_hot_key(menu, items, static_cast<std::uint8_t>(key));
                    i >= 0) {
                    // Chosen at once: the bar moves there and Enter follows.
                    unhighlight();
                    // No return here: the next pass paints the bar, stores the selection and reads
                    // the Enter, so result is set in one place.
                    selected = i;
                    unread_key_byte(kEnter);
                }
                break;
        }
    }
}

}  // namespace kalm

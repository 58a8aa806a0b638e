/*
 * Checks run_menu by playing it on a simulated screen and keyboard: where the box lands, which
 * attribute its cells get and what a key selects. A test starts the menu as a dialog, which then
 * waits for input; the test looks at cells, types keys in the harness notation and reads the
 * outcome from variables that the dialog's lambda fills in. An empty optional means the menu is
 * still waiting, so an outcome is asserted to be present before it is read. The selected item
 * outlives the box, and the reopening tests depend on that.
 */
#include "dialogs/menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialogs/dialog_harness.h"
#include "dialogs/menus.h"
#include "keyboard/keyboard.h"

namespace kalm {
namespace {

// Text-mode attributes hold the background in the high four bits and the foreground in the low
// four. 0x0F is 0x07 plus the brightness bit 0x08, and 0x70 is 0x07 with its two halves exchanged.
constexpr std::uint8_t kItemAttribute = 0x07;
constexpr std::uint8_t kHotKeyAttribute = 0x0F;
constexpr std::uint8_t kBarAttribute = 0x70;

// Filled in by the dialog while the test looks on; chosen stays empty until run_menu has returned.
struct MenuRun {
    std::optional<bool> chosen;
    // Starts at a value that no test expects, so a code that was not written cannot pass for item
    // code 0.
    std::uint16_t code = 0xFFFF;
    std::pair<int, int> cursor_after;
    int next_key = -1;
};

// Opens the menu with the cursor at (row, column) of the main window,
// removes the box afterwards and, with read_next, reads one more command.
void start_menu(TestDriver& d, MenuRun& run, MenuDescriptor* (*menu)(), int row, int column,
                bool read_next = false) {
    // start_menu returns while the menu still waits for a key, so the plain arguments are captured
    // by value. Only run is captured by reference, and the caller must keep it alive until the
    // dialog has ended.
    start_dialog(d, [&run, menu, row, column, read_next] {
        goto_cell(row, column);
        run.chosen = run_menu(menu(), true, run.code);
        // Taken before the box is removed, so that it shows where the menu itself left the cursor.
        run.cursor_after = {screen_state().cursor_row, screen_state().cursor_column};
        remove_window();
        if (read_next) run.next_key = read_command_hidden();
    });
}

// Passed as a function pointer so that the descriptor is fetched inside the running dialog, not
// while the test is still setting up.
MenuDescriptor* file_menu() {
    return &file_menu_descriptor();
}
MenuDescriptor* help_menu() {
    return &help_menu_descriptor();
}

// The file menu below the cursor at (1, 1): rows 2..10, columns 1..12, the
// items on rows 3..9 in columns 2..11.
TEST(Menu, FileMenuOpensBelowTheCursorWithTheBarOnTheFirstItem) {
    TestDriver d;
    MenuRun run;
    start_menu(d, run, file_menu, 1, 1);
    EXPECT_EQ(d.cell(2, 1).ch, 0xDA);
    EXPECT_EQ(d.cell(2, 12).ch, 0xBF);
    EXPECT_EQ(d.cell(10, 1).ch, 0xC0);
    EXPECT_EQ(d.cell(10, 12).ch, 0xD9);
    const char* items[] = {"Load", "Pick", "New", "Save", "Write as", "Change dir", "Rename"};
    // The box is as wide as its longest item, "Change dir" with 10 characters; shorter items are
    // padded with blanks to that width, as "Load" is with 6.
    for (int i = 0; i < 7; ++i) {
        const std::string item = items[i];
        EXPECT_EQ(d.text(3 + i, 2, 10), item + blanks(10 - item.size())) << item;
    }
    // The bar is the reverse of the dialog attribute across the row.
    for (int c = 2; c <= 11; ++c) EXPECT_EQ(d.attr(3, c), kBarAttribute) << c;
    // Other items: the hot key brighter, the rest in the dialog attribute.
    EXPECT_EQ(d.attr(4, 2), kHotKeyAttribute);
    EXPECT_EQ(d.attr(4, 3), kItemAttribute);
    EXPECT_EQ(d.attr(4, 11), kItemAttribute);
    EXPECT_FALSE(d.cursor_visible());
    d.type("<Esc>");
    ASSERT_TRUE(run.chosen.has_value());
    EXPECT_FALSE(*run.chosen);
    EXPECT_EQ(inner_row(d, 3), blanks(78));
}

// One row of the key table: the keys typed into a freshly opened file menu and the code they must
// give.
struct KeyCase {
    const char* keys;
    std::optional<std::uint16_t> code;  // nullopt: left without a choice
};

class FileMenuKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FileMenuKeys, Choose) {
    TestDriver d;
    MenuRun run;
    start_menu(d, run, file_menu, 1, 1);
    d.type(GetParam().keys);
    ASSERT_TRUE(run.chosen.has_value()) << GetParam().keys;
    EXPECT_EQ(*run.chosen, GetParam().code.has_value()) << GetParam().keys;
    if (GetParam().code) {
        EXPECT_EQ(run.code, *GetParam().code) << GetParam().keys;
    }
}

// Codes belong to the items and are not their positions: "New" is third but gives 7. Movement
// counts from the first item and wraps, so <Up><Up><Ctrl-E> goes Rename, Change dir, Write as and
// gives 4. Keys without a meaning here, such as <F9> or a letter that starts no item, leave the
// menu open with the bar where it was.
INSTANTIATE_TEST_SUITE_P(
    Table, FileMenuKeys,
    ::testing::Values(KeyCase{"<Enter>", 0}, KeyCase{"p", 1}, KeyCase{"P", 1}, KeyCase{"n", 7},
                      KeyCase{"s", 2}, KeyCase{"W", 4}, KeyCase{"c", 5}, KeyCase{"r", 6},
                      KeyCase{"<Down><Enter>", 1}, KeyCase{"<Up><Enter>", 6},
                      KeyCase{"<Up><Down><Enter>", 0}, KeyCase{"<Ctrl-X><Ctrl-X><Enter>", 7},
                      KeyCase{"<Up><Up><Ctrl-E><Enter>", 4}, KeyCase{"<Home><F9><Del><Enter>", 0},
                      KeyCase{"x z<Enter>", 0}, KeyCase{"<Esc>", std::nullopt},
                      KeyCase{"<Down><F10>", std::nullopt}));

TEST(Menu, LineUpOnTheFirstItemSelectsTheLast) {
    TestDriver d;
    MenuRun run;
    start_menu(d, run, file_menu, 1, 1);
    d.type("<Up>");
    EXPECT_FALSE(run.chosen.has_value());
    // Row 9 holds the seventh and last item, since the items start on row 3.
    for (int c = 2; c <= 11; ++c) EXPECT_EQ(d.attr(9, c), kBarAttribute) << c;
    // The first item is plain again, hot key included.
    EXPECT_EQ(d.attr(3, 2), kHotKeyAttribute);
    EXPECT_EQ(d.attr(3, 3), kItemAttribute);
    d.type("<Down>");
    EXPECT_EQ(d.attr(3, 3), kBarAttribute);
    EXPECT_EQ(d.attr(9, 2), kHotKeyAttribute);
    EXPECT_EQ(d.attr(9, 3), kItemAttribute);
    d.type("<Enter>");
    ASSERT_TRUE(run.chosen.has_value());
    EXPECT_EQ(run.code, 0);
    // After a choice the cursor is on the row of the chosen item, here the first one.
    EXPECT_EQ(run.cursor_after.first, 3);
}

// Below the cursor the box would need rows 23 to 31, but the screen ends at row 24. It is moved up
// until its bottom frame is on that row: 24 - 9 + 1 = 16.
TEST(Menu, OpenedOnRow22ANineRowMenuTakesRows16To24) {
    TestDriver d;
    MenuRun run;
    start_menu(d, run, file_menu, 22, 5);
    EXPECT_EQ(d.cell(16, 5).ch, 0xDA);
    EXPECT_EQ(d.cell(24, 5).ch, 0xC0);
    EXPECT_EQ(d.text(17, 6, 4), "Load");
    EXPECT_EQ(d.text(23, 6, 6), "Rename");
    d.type("r");
    ASSERT_TRUE(run.chosen.has_value());
    EXPECT_EQ(run.code, 6);
    EXPECT_EQ(run.cursor_after.first, 23);
    // The descriptor holds the rows actually used after the move, not the ones first aimed at.
    EXPECT_EQ(file_menu_descriptor().top_row, 16);
    EXPECT_EQ(file_menu_descriptor().bottom_row, 24);
}

TEST(Menu, AutomaticPlacementKeepsTheBoxOffTheRightEdge) {
    TestDriver d;
    MenuRun run;
    start_menu(d, run, file_menu, 1, 75);
    // Width 10: left at most 80 - 3 - 10.
    EXPECT_EQ(d.cell(2, 67).ch, 0xDA);
    // 67 plus 10 text columns plus the frame column puts the right side at 78, one column short of
    // the screen's edge.
    EXPECT_EQ(d.cell(2, 78).ch, 0xBF);
    d.type("<Esc>");
}

struct PassedKey {
    const char* keys;
    int next;
};

// Left and right do not choose an item. The menu closes as if left without a choice, and the key
// is delivered again to the next command read, so that a caller can act on it.
class MenuPassesOn : public ::testing::TestWithParam<PassedKey> {};

TEST_P(MenuPassesOn, LeftAndRightCloseTheMenuAndComeNext) {
    TestDriver d;
    MenuRun run;
    start_menu(d, run, file_menu, 1, 1, true);
    d.type(GetParam().keys);
    ASSERT_TRUE(run.chosen.has_value());
    EXPECT_FALSE(*run.chosen);
    EXPECT_EQ(run.next_key, GetParam().next);
}

// The Ctrl letters must arrive as the same command numbers as the arrow keys, and having moved the
// bar first makes no difference.
INSTANTIATE_TEST_SUITE_P(Table, MenuPassesOn,
                         ::testing::Values(PassedKey{"<Right>", 264}, PassedKey{"<Left>", 263},
                                           PassedKey{"<Down><Ctrl-D>", 264},
                                           PassedKey{"<Ctrl-S>", 263}));

TEST(Menu, ReopensOnTheItemLastSelectedAlsoAfterEsc) {
    TestDriver d;
    std::optional<bool> first;
    std::optional<bool> second;
    std::uint16_t code = 0;
    // Both openings sit in one dialog, so the <Esc> that ends the first leads straight into the
    // second, and the test sees the second box already waiting.
    start_dialog(d, [&] {
        goto_cell(1, 1);
        first = run_menu(&file_menu_descriptor(), true, code);
        remove_window();
        goto_cell(1, 1);
        second = run_menu(&file_menu_descriptor(), true, code);
        remove_window();
    });
    d.type("<Down><Down><Esc>");
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(*first);
    // Two steps down from row 3 is row 5; the second menu starts there although the first was left
    // without a choice.
    EXPECT_EQ(d.attr(5, 3), kBarAttribute);  // "New"
    EXPECT_EQ(d.attr(3, 3), kItemAttribute);
    d.type("<Enter>");
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(*second);
    EXPECT_EQ(code, 7);
}

TEST(Menu, RedrawnInItsOwnBoxWithoutReopening) {
    TestDriver d;
    std::optional<bool> second;
    std::uint16_t code = 0;
    // With false as the second argument run_menu opens no box, so the two calls are matched by a
    // single remove_window.
    start_dialog(d, [&] {
        goto_cell(1, 1);
        run_menu(&file_menu_descriptor(), true, code);
        // Shown again in the box still open, as the pick list does.
        second = run_menu(&file_menu_descriptor(), false, code);
        remove_window();
    });
    d.type("<Down><Down><Enter>");
    EXPECT_FALSE(second.has_value());
    EXPECT_EQ(d.attr(5, 3), kBarAttribute);
    EXPECT_EQ(d.cell(2, 1).ch, 0xDA);  // the same box, not a second one
    EXPECT_EQ(d.text(3, 2, 4), "Load");
    // The bar starts on "New", where the first call ended, so one step up gives "Pick" with code
    // 1.
    d.type("<Up><Enter>");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(code, 1);
}

// The title and its separator take rows 3 and 4, which moves the first item to row 5 and the tenth
// to row 14. The bar must wrap between those two and not enter the title.
TEST(Menu, TitleAboveASeparatorJoinedToTheFrame) {
    TestDriver d;
    MenuRun run;
    start_menu(d, run, help_menu, 1, 1);
    // Rows 2..15; width 23 ("Special block functions"): columns 1..25.
    EXPECT_EQ(d.cell(2, 1).ch, 0xDA);
    EXPECT_EQ(d.cell(15, 1).ch, 0xC0);
    // Nine characters in 23 columns leave 14 blanks, seven on each side.
    EXPECT_EQ(d.text(3, 2, 23), blanks(7) + "Edit help" + blanks(7));
    EXPECT_EQ(d.cell(4, 1).ch, 0xC3);
    EXPECT_EQ(d.text(4, 2, 23), std::string(23, '\xC4'));
    EXPECT_EQ(d.cell(4, 25).ch, 0xB4);
    EXPECT_EQ(d.text(5, 2, 14), "Show help file");
    EXPECT_EQ(d.attr(5, 2), kBarAttribute);
    EXPECT_EQ(d.text(14, 2, 16), "Global functions");
    EXPECT_EQ(d.attr(14, 2), kHotKeyAttribute);
    d.type("<Up>");
    EXPECT_EQ(d.attr(14, 3), kBarAttribute);
    d.type("<Enter>");
    ASSERT_TRUE(run.chosen.has_value());
    EXPECT_EQ(run.code, 132);
}

TEST(Menu, HotKeysAreSearchedInOrder) {
    // Three items start with S; the first one wins.
    for (const auto& [key, code] :
         {std::pair{"s", 209}, std::pair{"S", 209}, std::pair{"f", 129}, std::pair{"i", 125}}) {
        TestDriver d;
        MenuRun run;
        start_menu(d, run, help_menu, 1, 1);
        d.type(key);
        ASSERT_TRUE(run.chosen.has_value()) << key;
        EXPECT_EQ(run.code, code) << key;
    }
}

TEST(Menu, NationalLettersMatchTheirOtherCase) {
    MenuDescriptor menu;
    TestDriver d;
    std::optional<bool> chosen;
    std::uint16_t first_code = 0;
    std::uint16_t code = 0;
    start_dialog(d, [&] {
        // The literals are split because a hex escape takes in all hex digits that follow it: the
        // b and e of "bel" would otherwise become part of \x81.
        const MenuEntry entries[] = {
            MenuEntry{"Apfel", 0, 10},
            MenuEntry{"\x8E"
                      "rger",
                      0, 11},  // capital A umlaut
            MenuEntry{"\x81"
                      "bel",
                      0, 12},  // small u umlaut
        };
        menu = make_menu("", entries, 0, 4);
        goto_cell(1, 1);
        run_menu(&menu, true, first_code);
        chosen = run_menu(&menu, true, code);
    });
    d.type("<#132>");  // small a umlaut chooses the capital's item
    // The first code can be checked here because the dialog has already gone on to the second
    // menu, which is now waiting.
    EXPECT_EQ(first_code, 11);
    ASSERT_FALSE(chosen.has_value());
    d.type("<#154>");  // capital U umlaut chooses the small letter's item
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(code, 12);
}

// Position 26 is the blank after 7 letters and 19 blanks. Neither the letters in the line nor the
// space bar may match it, and the refused keys make no sound.
TEST(Menu, KeyListLinesCannotBeChosenByALetter) {
    // A key list line has its hot-key position on a blank.
    const std::string line = "Line up" + blanks(19) + " " + "Up";
    MenuDescriptor menu;
    TestDriver d;
    std::optional<bool> chosen;
    std::uint16_t code = 0;
    start_dialog(d, [&] {
        const MenuEntry entries[] = {MenuEntry{line, 26, 133}, MenuEntry{line, 26, 134}};
        menu = make_menu("Cursor movement", entries, 0, 5);
        goto_cell(1, 1);
        chosen = run_menu(&menu, true, code);
    });
    d.type("LlUu ");
    EXPECT_FALSE(chosen.has_value());
    EXPECT_EQ(d.beeps(), 0);
    d.type("<Down><Enter>");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(code, 134);
}

// No key is typed: a null descriptor must return without waiting. It opens no box either, so the
// dialog has none to remove.
TEST(Menu, AbsentDescriptorGivesFalseAtOnce) {
    TestDriver d;
    std::optional<bool> chosen;
    start_dialog(d, [&] {
        std::uint16_t code = 0;
        goto_cell(1, 1);
        chosen = run_menu(nullptr, true, code);
    });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(*chosen);
    EXPECT_EQ(inner_row(d, 2), blanks(78));
}

}  // namespace
}  // namespace kalm

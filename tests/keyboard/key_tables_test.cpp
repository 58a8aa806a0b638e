/*
 * Checks the fixed tables behind key handling and key help, and above all that they agree with
 * each other. A command number finds its entry by its distance from the first command of its
 * table, and the help groups reach the same commands through menu items. The numbers are written
 * out here because tables, menu texts and help codes all depend on them. Adding or moving a
 * command therefore means changing several tests together.
 */
#include "keyboard/key_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "keyboard/key_sequence_fixture.h"

namespace kalm {
namespace {

using test::seq;

TEST(KeyTables, EntriesAreFoundByCommandNumber) {
    for (const KeyTable* table : {&editor_key_table(), &global_key_table()}) {
        // The last command is included, hence the + 1: 344 - 261 + 1 makes 84 editor entries, and
        // 368 - 345 + 1 makes 24 global ones. This has to be an ASSERT, since the loop below
        // indexes by these bounds.
        ASSERT_EQ(table->entries.size(), static_cast<std::size_t>(table->last - table->first + 1));
        for (CommandId c = table->first; c <= table->last; ++c)
            EXPECT_EQ(table->entries[c - table->first].command, c);
    }
    EXPECT_EQ(editor_key_table().first, 261);
    EXPECT_EQ(editor_key_table().last, 344);
    EXPECT_EQ(global_key_table().first, 345);
    EXPECT_EQ(global_key_table().last, 368);
}

// A sample of entries in their stored byte form, including the shapes that
// are easy to get wrong: a two-key prefix sequence, the three-byte
// application key, a binding present twice, an unbound primary.
TEST(KeyTables, StoredSequences) {
    struct Case {
        CommandId command;
        KeySequence primary, alternate;
    };
    // A leading 0 marks a scan code: 0, 0x48 is the up arrow key. The application keys add a
    // character to one, so 0, 0x68, 0x31 is Alt-F1 and then "1", and key 8 ends in 0x38, "8".
    const Case cases[] = {
        {kLineUp, seq({0, 0x48}), seq({0x05})},
        {kStartOfLine, seq({0, 0x47}), seq({0x11, 0x13})},
        {kScrollUp, kNoKeys, seq({0x17})},
        {kBackspace, seq({0x08}), seq({0x08})},
        {kDeleteLine, seq({0x7F}), seq({0x19})},
        {kBlockSelect, kNoKeys, seq({0x0B, 0x0D})},
        {kUnused315, kNoKeys, kNoKeys},
        {kApplicationKey1, seq({0, 0x68, 0x31}), kNoKeys},
        {kApplicationKey8, seq({0, 0x68, 0x38}), kNoKeys},
        {kExitEditor, seq({0, 0x44}), seq({0x0B, 0x04})},
        {kReverseCaseWord, seq({0x02, 0x12}), kNoKeys},
        {kResizeWindow, seq({0, 0x5D}), kNoKeys},
        {kGlobalCtrlE, seq({0x05}), kNoKeys},
        {kFileMask, seq({0, 0x3E}), kNoKeys},
        {kGlobalAltF3, seq({0, 0x6A}), kNoKeys},
    };
    for (const Case& c : cases) {
        // The pointer is used without a check, so each command in the cases must belong to one of
        // the two tables.
        const KeyTable& t = *key_table_of(c.command);
        const KeyBinding& b = t.entries[c.command - t.first];
        EXPECT_EQ(b.primary, c.primary) << c.command;
        EXPECT_EQ(b.alternate, c.alternate) << c.command;
    }
}

TEST(KeyTables, CommandNames) {
    // An empty name has two causes: 313, 317, 347 and 368 lie in a table but have no name, while
    // 260 and 369 lie just outside both tables.
    const std::pair<CommandId, std::string_view> cases[] = {
        {261, "Line up"},
        {283, "Backspace"},
        {297, "Block select"},
        {298, "Copy block to pastebuffer"},
        {303, "WordStar show/hide block"},
        {313, ""},
        {317, ""},
        {325, "Filemenu"},
        {326, "Application key 1   "},
        {333, "Application key 8   "},
        {344, "Reverse case word"},
        {345, "Resize window"},
        {347, ""},
        {350, "Terminate input"},
        {366, "File mask"},
        {368, ""},
        {260, ""},
        {369, ""},
    };
    for (const auto& [command, name] : cases) EXPECT_EQ(command_name(command), name) << command;
    // The eight application key names are padded with three blanks, 17 + 3 = 20 characters.
    for (CommandId c = kApplicationKey1; c <= kApplicationKey8; ++c)
        EXPECT_EQ(command_name(c).size(), 20u);
}

// Every named command is listed in exactly one help group, apart from the
// global ones the editor never uses; unnamed ones never.
TEST(KeyTables, HelpGroupsListEveryNamedCommandOnce) {
    // A multiset keeps repeats, so a command listed in two groups counts 2 and fails below.
    std::multiset<CommandId> listed;
    int total = 0;
    for (const HelpGroup& g : help_groups()) {
        for (MenuItem item : g.items) {
            const CommandId c = item_command(item);
            listed.insert(c);
            ++total;
            EXPECT_FALSE(command_name(c).empty()) << c;
            // Addresses are compared: a group must point to the very table that holds its
            // commands, or looking up their keys would find nothing.
            EXPECT_EQ(key_table_of(c), &g.table()) << c;
        }
    }
    // The sizes of the nine groups in the order of their headings, 84 items together.
    EXPECT_EQ(total, 21 + 7 + 8 + 12 + 4 + 8 + 8 + 11 + 5);
    for (CommandId c = 261; c <= 368; ++c) {
        const bool named = !command_name(c).empty();
        EXPECT_EQ(listed.count(c), named ? 1u : 0u) << c;
    }
}

TEST(KeyTables, HelpGroupHeadingsItemsAndCodes) {
    const std::string_view headings[] = {
        "Cursor movement",  "Insert & Delete",         "Searching",
        "Block functions",  "Special block functions", "File functions",
        "Application keys", "Miscellaneous",           "Global functions"};
    for (int i = 0; i < kHelpGroupCount; ++i) {
        const HelpGroup& g = help_groups()[i];
        EXPECT_EQ(g.heading, headings[i]);
        EXPECT_EQ(g.heading_item, 124 + i);
        // Three numberings run side by side: group 0 has item 124 and code 252, group 8 has item
        // 132 and code 260. Both lookups must return the same object, not a copy.
        EXPECT_EQ(g.code, 252 + i);
        EXPECT_EQ(help_group_by_item(static_cast<MenuItem>(124 + i)), &g);
        EXPECT_EQ(help_group_by_code(static_cast<std::uint16_t>(252 + i)), &g);
        EXPECT_EQ(menu_item_text(g.heading_item), headings[i]);
    }
    // The numbers just outside the ranges give null. Item 133 is close to a mistake, as it is the
    // first entry inside the first group and not a heading.
    EXPECT_EQ(help_group_by_item(123), nullptr);
    EXPECT_EQ(help_group_by_item(133), nullptr);
    EXPECT_EQ(help_group_by_code(261), nullptr);

    const HelpGroup& misc = help_groups()[7];
    // Copied into vectors so that the items are compared in order. The order is part of the data
    // and not simply ascending: 213 comes last here, and 238 stands before 222 in the global
    // group.
    const std::vector<MenuItem> misc_items(misc.items.begin(), misc.items.end());
    EXPECT_EQ(misc_items,
              (std::vector<MenuItem>{206, 207, 208, 209, 210, 211, 212, 214, 215, 216, 213}));
    const HelpGroup& global = help_groups()[8];
    EXPECT_TRUE(global.global_table);
    const std::vector<MenuItem> global_items(global.items.begin(), global.items.end());
    EXPECT_EQ(global_items, (std::vector<MenuItem>{217, 218, 220, 238, 222}));
    EXPECT_EQ(help_groups()[0].items.front(), 133);
    EXPECT_EQ(help_groups()[0].items.back(), 153);
}

TEST(KeyTables, EditHelpMenu) {
    EXPECT_EQ(kShowHelpFileItem, 209);
    EXPECT_EQ(menu_item_text(kShowHelpFileItem), "Show help file");
    const auto& items = edit_help_items();
    EXPECT_EQ(items[0], 209);
    // The help file entry comes first, so group i sits at index i + 1: index 1 holds item 124 and
    // index 9 holds item 132, the heading items of the groups.
    for (int i = 1; i <= kHelpGroupCount; ++i) EXPECT_EQ(items[i], 123 + i);
}

}  // namespace
}  // namespace kalm

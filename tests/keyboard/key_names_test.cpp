/*
 * Checks how stored key bytes turn into the text a user reads in the key help. Single scan codes
 * and characters are named first, then whole sequences made of them, then the binding of a command
 * looked up in a table, and last the full help line with its fixed columns. In a sequence a 0 byte
 * says that a scan code follows, and each key name is followed by a blank. The key tables supply
 * the real bindings, so a changed binding can change the results expected here.
 */
#include "keyboard/key_names.h"

#include <gtest/gtest.h>

#include "keyboard/key_sequence_fixture.h"
#include "keyboard/key_tables.h"

namespace kalm {
namespace {

using test::seq;

TEST(KeyNames, ScanCodeNames) {
    // Codes outside the named range, such as 0, 15, 133 and 255, give "?", while gaps within it,
    // such as 40 or 69, give an empty name. The names \x18, \x19, \x1A and \x1B are the up, down,
    // right and left arrows of code page 437.
    const std::pair<int, std::string_view> cases[] = {
        {15, "?"},          {16, "Alt-Q"},      {25, "Alt-P"},      {26, "Alt-\x8F"},
        {27, "???"},        {29, "???"},        {30, "Alt-A"},      {38, "Alt-L"},
        {40, ""},           {44, "Alt-Z"},      {50, "Alt-M"},      {51, ""},
        {59, "F1"},         {68, "F10"},        {69, ""},           {71, "Home"},
        {72, "\x18"},       {73, "PgUp"},       {74, ""},           {75, "\x1B"},
        {77, "\x1A"},       {79, "End"},        {80, "\x19"},       {81, "PgDn"},
        {82, "Ins"},        {83, "Del"},        {84, "Shift-F1"},   {93, "Shift-F10"},
        {94, "Ctrl-F1"},    {103, "Ctrl-F10"},  {104, "Alt-F1"},    {113, "Alt-F10"},
        {114, ""},          {115, "Ctrl-\x1B"}, {116, "Ctrl-\x1A"}, {117, "Ctrl-End"},
        {118, "Ctrl-PgDn"}, {119, "Ctrl-Home"}, {120, ""},          {131, ""},
        {132, "Ctrl-PgUp"}, {133, "?"},         {255, "?"},         {0, "?"},
    };
    for (const auto& [scan, name] : cases)
        EXPECT_EQ(scan_code_name(static_cast<std::uint8_t>(scan)), name) << scan;
}

TEST(KeyNames, CharacterKeyNames) {
    // Bytes from 0 to 27 are named after the character 64 places higher: 1 gives "A" (65) and 27
    // gives "[" (91). The rule stops there, so 28 stands for itself, and 127 has a name of its
    // own.
    const std::pair<int, std::string_view> cases[] = {
        {0, "Ctrl-@"},  {1, "Ctrl-A"},  {8, "Ctrl-H"},           {9, "Ctrl-I"},
        {13, "Ctrl-M"}, {26, "Ctrl-Z"}, {27, "Ctrl-["},          {28, "\x1C"},
        {'1', "1"},     {'a', "a"},     {127, "Ctrl-BackSpace"}, {255, "\xFF"},
    };
    for (const auto& [byte, name] : cases)
        EXPECT_EQ(char_key_name(static_cast<std::uint8_t>(byte)), name) << byte;
}

TEST(KeyNames, SequenceNames) {
    // The bytes 0, 104, 49 are read as scan code 104, "Alt-F1", and then the character "1". A 0xFF
    // ends the sequence early; four keys fill it and need no end mark. A scan code with an empty
    // name still adds its blank, so 0, 40 gives " ".
    const std::pair<KeySequence, std::string_view> cases[] = {
        {kNoKeys, ""},
        {seq({0, 40}), " "},
        {seq({0, 104, 49}), "Alt-F1 1 "},
        {seq({0x11, 0x13}), "Ctrl-Q Ctrl-S "},
        {seq({0, 0x4B}), "\x1B "},
        {seq({0x7F}), "Ctrl-BackSpace "},
        {seq({0x0B, 0x0D}), "Ctrl-K Ctrl-M "},
        {seq({1, 2, 3, 4}), "Ctrl-A Ctrl-B Ctrl-C Ctrl-D "},
        {seq({0, 59, 0, 60}), "F1 F2 "},
        {{0x05, 0xFF, 0x41, 0x41}, "Ctrl-E "},  // filler after the end is not read
    };
    for (const auto& [sequence, name] : cases) EXPECT_EQ(sequence_name(sequence), name);
}

TEST(KeyNames, BindingNames) {
    struct Case {
        CommandId command;
        BindingSelector which;
        const KeyTable& table;
        std::string_view name;
    };
    // A command is looked up in the given table alone. One that lies outside it, such as 400 or an
    // editor command in the global table, gives an empty name and must not index past the entries.
    const Case cases[] = {
        {kStartOfLine, BindingSelector::primary, editor_key_table(), "Home "},
        {kStartOfLine, BindingSelector::alternate, editor_key_table(), "Ctrl-Q Ctrl-S "},
        {kApplicationKey1, BindingSelector::primary, editor_key_table(), "Alt-F1 1 "},
        {kApplicationKey1, BindingSelector::alternate, editor_key_table(), ""},
        {kTerminateInput, BindingSelector::primary, global_key_table(), "F10 "},
        {kBackspace, BindingSelector::primary, editor_key_table(), "Ctrl-H "},
        {kBackspace, BindingSelector::alternate, editor_key_table(), "Ctrl-H "},
        {kLeft, BindingSelector::primary, editor_key_table(), "\x1B "},
        {kLeft, BindingSelector::alternate, editor_key_table(), "Ctrl-S "},
        {kWordLeft, BindingSelector::primary, editor_key_table(), "Ctrl-\x1B "},
        {kDeleteLine, BindingSelector::primary, editor_key_table(), "Ctrl-BackSpace "},
        // A command that is not in the table it is looked up in.
        {kTerminateInput, BindingSelector::primary, editor_key_table(), ""},
        {kLineUp, BindingSelector::primary, global_key_table(), ""},
        {400, BindingSelector::primary, global_key_table(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(binding_name(c.command, c.which, c.table), c.name) << c.command;
}

// Builds the expected line: the name starts at column 0, the primary keys at 27, the alternate
// keys at 48, and the line ends at 69. Since resize cuts as well as pads, an overlong name loses
// what goes past column 27.
std::string columns(std::string_view name, std::string_view primary, std::string_view alternate) {
    std::string line(name);
    line.resize(27, ' ');
    line += primary;
    line.resize(48, ' ');
    line += alternate;
    line.resize(69, ' ');
    return line;
}

TEST(KeyNames, HelpLines) {
    struct Case {
        std::string_view item;
        CommandId command;
        const KeyTable& table;
        std::string expected;
    };
    // Trailing blanks in an item make no difference, as the name is padded to 27 anyway. An empty
    // item with an unknown command still gives a full line of 69 blanks.
    const Case cases[] = {
        {"Start of line", kStartOfLine, editor_key_table(),
         columns("Start of line", "Home ", "Ctrl-Q Ctrl-S ")},
        {"Application key 1   ", kApplicationKey1, editor_key_table(),
         columns("Application key 1", "Alt-F1 1 ", "")},
        {"Terminate input", kTerminateInput, global_key_table(),
         columns("Terminate input", "F10 ", "")},
        {"Scroll up", kScrollUp, editor_key_table(), columns("Scroll up", "", "Ctrl-W ")},
        // Cut where the primary keys begin.
        {"A command name that is far too long", kExitEditor, editor_key_table(),
         columns("A command name that is far ", "F10 ", "Ctrl-K Ctrl-D ")},
        {"", 400, editor_key_table(), std::string(69, ' ')},
    };
    for (const Case& c : cases) {
        const std::string line = key_list_line(c.item, c.command, c.table);
        EXPECT_EQ(line.size(), 69u);
        EXPECT_EQ(line, c.expected) << c.item;
    }
    // The cut is checked once more against plain text, without the columns helper: the name fills
    // 27 places and F10 follows directly.
    EXPECT_EQ(key_list_line("A command name that is far too long", kExitEditor, editor_key_table())
                  .substr(0, 30),
              "A command name that is far F10");
}

// Every line of every help group fits its columns: the primary keys never
// run into the alternate keys' column.
TEST(KeyNames, EveryHelpLineKeepsItsColumns) {
    for (const HelpGroup& g : help_groups()) {
        for (MenuItem item : g.items) {
            const CommandId c = item_command(item);
            // The command number leads to both the name and the keys, and the table comes from the
            // group, so a group tied to the wrong table would show empty key columns.
            const std::string line = key_list_line(command_name(c), c, g.table());
            const std::string primary = binding_name(c, BindingSelector::primary, g.table());
            const std::string alternate = binding_name(c, BindingSelector::alternate, g.table());
            EXPECT_EQ(line.size(), 69u) << c;
            // The primary keys have the 21 columns from 27 to 47. A longer name would reach the
            // place of the alternate keys, and where a command has both, one of these two
            // comparisons would fail.
            EXPECT_EQ(line.substr(27, primary.size()), primary) << c;
            EXPECT_EQ(line.substr(48, alternate.size()), alternate) << c;
        }
    }
}

}  // namespace
}  // namespace kalm

// Every binding of both key tables, typed as the bytes an xterm sends for
// its keys, must reach the command reader as that binding's command.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "keyboard/key_tables.h"
#include "keyboard/keyboard.h"
#include "platform/key_decoder.h"
#include "platform/test_driver.h"

namespace kalm {
namespace {

// The keys of each command in words, one entry per command number.
struct Keys {
    // Both the code the reader must return for these keys and the value by which
    // WordListsCoverEveryBinding pairs this entry with a table binding.
    CommandId command;
    // Blanks separate the keys of a sequence, so "Ctrl-K M" is two key presses. An empty string
    // says that the table has no such sequence for the command; the typing test skips it and the
    // coverage test checks it.
    std::string_view primary;
    std::string_view alternate;
};

// clang-format off
constexpr Keys kEditorKeys[] = {
    {261, "Up", "Ctrl-E"},            {262, "Down", "Ctrl-X"},
    {263, "Left", "Ctrl-S"},          {264, "Right", "Ctrl-D"},
    {265, "Ctrl-Left", "Ctrl-A"},     {266, "Ctrl-Right", "Ctrl-F"},
    {267, "Home", "Ctrl-Q S"},        {268, "End", "Ctrl-Q D"},
    {269, "Ctrl-Home", "Ctrl-Q E"},   {270, "Ctrl-End", "Ctrl-Q X"},
    {271, "", "Ctrl-W"},              {272, "", "Ctrl-Z"},
    {273, "PgUp", "Ctrl-R"},          {274, "PgDn", "Ctrl-C"},
    {275, "Ctrl-PgUp", "Ctrl-Q R"},   {276, "Ctrl-PgDn", "Ctrl-Q C"},
    {277, "", "Ctrl-Q P"},            {278, "Ctrl-F2", ""},
    {279, "Shift-F2", ""},            {280, "", "Ctrl-Q B"},
    {281, "", "Ctrl-Q K"},            {282, "", "Ctrl-N"},
    {283, "Backspace", "Ctrl-H"},     {284, "Del", "Ctrl-G"},
    {285, "", "Ctrl-T"},              {286, "", "Ctrl-Q T"},
    {287, "", "Ctrl-Q Y"},            {288, "Ctrl-Backspace", "Ctrl-Y"},
    {289, "Ctrl-F3", ""},             {290, "Shift-F3", ""},
    {291, "Ctrl-F4", ""},             {292, "Shift-F4", ""},
    {293, "", "Ctrl-Q F"},            {294, "", "Ctrl-O"},
    {295, "", "Ctrl-Q A"},            {296, "", "Ctrl-L"},
    {297, "", "Ctrl-K M"},            {298, "", "Ctrl-K I"},
    {299, "", "Ctrl-K Y"},            {300, "Ctrl-F7", "Ctrl-U"},
    {301, "", "Ctrl-K B"},            {302, "", "Ctrl-K K"},
    {303, "", "Ctrl-K H"},            {304, "", "Ctrl-K C"},
    {305, "", "Ctrl-K V"},            {306, "Ctrl-F5", ""},
    {307, "Alt-F6", ""},              {308, "Alt-F7", ""},
    {309, "Alt-F8", "Ctrl-K P"},      {310, "Alt-F5", "Ctrl-K W"},
    {311, "Ctrl-F6", "Ctrl-K E"},     {312, "F7", "Ctrl-K R"},
    {318, "F3", ""},                  {319, "Alt-F3", ""},
    {321, "F2", "Ctrl-K S"},          {323, "", "Ctrl-K L"},
    {325, "Alt-F", ""},
    {326, "Alt-F1 1", ""},            {327, "Alt-F1 2", ""},
    {328, "Alt-F1 3", ""},            {329, "Alt-F1 4", ""},
    {330, "Alt-F1 5", ""},            {331, "Alt-F1 6", ""},
    {332, "Alt-F1 7", ""},            {333, "Alt-F1 8", ""},
    {334, "F8", ""},                  {335, "Ctrl-F8", ""},
    {336, "F1", ""},                  {337, "Shift-F1", ""},
    {338, "Alt-I", "Ctrl-Q I"},       {339, "Ins", "Ctrl-V"},
    {340, "", "Ctrl-Q W"},            {341, "F10", "Ctrl-K D"},
    {342, "Ctrl-B L", ""},            {343, "Ctrl-B U", ""},
    {344, "Ctrl-B R", ""},
};

// Some keys stand in both lists under different numbers: F10 is 341 for the editor and 350 here,
// F8 is 334 and 348. Each list therefore has to be run with its own reader.
constexpr Keys kGlobalKeys[] = {
    {345, "Shift-F10", ""}, {346, "F5", ""},      {347, "F6", ""},      {348, "F8", ""},
    {349, "Ctrl-E", ""},    {350, "F10", ""},     {351, "Alt-X", ""},   {352, "Alt-F", ""},
    {353, "Alt-E", ""},     {354, "Alt-O", ""},   {355, "Alt-S", ""},   {356, "Alt-V", ""},
    {357, "Alt-R", ""},     {358, "Alt-C", ""},   {359, "Ctrl-F9", ""}, {360, "Shift-F9", ""},
    {361, "Alt-F9", ""},    {362, "Alt-D", ""},   {363, "Alt-H", ""},   {364, "F3", ""},
    {365, "F2", ""},        {366, "F4", ""},      {367, "F9", ""},      {368, "Alt-F3", ""},
};
// clang-format on

// The xterm byte form of one key named in words.
std::string xterm_bytes(std::string_view key) {
    // Names are matched whole, modifier included. "Ctrl-Left" is found here and never reaches the
    // prefix handling below, so a modified cursor key needs an entry of its own.
    static const std::map<std::string_view, std::string> named = {
        {"Up", "\x1b[A"},
        {"Down", "\x1b[B"},
        {"Right", "\x1b[C"},
        {"Left", "\x1b[D"},
        {"Home", "\x1b[H"},
        {"End", "\x1b[F"},
        {"PgUp", "\x1b[5~"},
        {"PgDn", "\x1b[6~"},
        {"Ins", "\x1b[2~"},
        {"Del", "\x1b[3~"},
        {"Ctrl-Up", "\x1b[1;5A"},
        {"Ctrl-Right", "\x1b[1;5C"},
        {"Ctrl-Left", "\x1b[1;5D"},
        {"Ctrl-Home", "\x1b[1;5H"},
        {"Ctrl-End", "\x1b[1;5F"},
        {"Ctrl-PgUp", "\x1b[5;5~"},
        {"Ctrl-PgDn", "\x1b[6;5~"},
        {"Backspace", "\x7f"},
        {"Ctrl-Backspace", "\x1b[127;5u"},
    };
    if (auto it = named.find(key); it != named.end()) return it->second;

    // Function keys: F1..F4 by SS3 (CSI 1;m with a modifier), F5..F10 by
    // their CSI numbers.
    std::string_view rest = key;
    // xterm sends a modifier as 1 plus a bit sum of Shift 1, Alt 2 and Ctrl 4, which gives 2, 3
    // and 5 below. The value 1 means no modifier.
    int modifier = 1;
    // At most one prefix is taken off; a name with two modifiers would keep the second in rest and
    // match no branch below.
    for (const auto& [prefix, m] :
         {std::pair<std::string_view, int>{"Shift-", 2}, {"Alt-", 3}, {"Ctrl-", 5}}) {
        if (rest.starts_with(prefix)) {
            rest.remove_prefix(prefix.size());
            modifier = m;
            break;
        }
    }
    // The digit test keeps the letter F apart from the function keys: "Alt-F" leaves "F", which
    // belongs to the letter branch.
    if (rest.size() >= 2 && rest[0] == 'F' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
        const int n = std::stoi(std::string(rest.substr(1)));
        static const char ss3_final[] = "PQRS";
        // Indexed by the function key number itself, F5 to F10. The leading zeros only fill the
        // places of 0 to F4, which return before the table is read. The numbers skip 16, so they
        // can't be computed from n.
        static const int csi_number[] = {0, 0, 0, 0, 0, 15, 17, 18, 19, 20, 21};
        if (n <= 4) {
            if (modifier == 1) return std::string("\x1bO") + ss3_final[n - 1];
            // Ctrl-F2 becomes ESC [1;5Q: the same final letter as the plain key, but in CSI form,
            // because a modifier needs a parameter.
            return "\x1b[1;" + std::to_string(modifier) + ss3_final[n - 1];
        }
        if (modifier == 1) return "\x1b[" + std::to_string(csi_number[n]) + "~";
        // Shift-F10 becomes ESC [21;2~.
        return "\x1b[" + std::to_string(csi_number[n]) + ";" + std::to_string(modifier) + "~";
    }
    if (rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        const char letter = rest[0];
        // Keeping the low five bits makes the control code: 'M' is 0x4D and gives 0x0D, the same
        // byte as Enter.
        if (modifier == 5) return std::string(1, static_cast<char>(letter & 0x1F));
        // Alt sends ESC before the letter. The lists write letters in capitals, but without Shift
        // the terminal sends the small one, so Alt-X is ESC x.
        if (modifier == 3) return std::string("\x1b") + static_cast<char>(std::tolower(letter));
    }
    // Looks at key, not rest, so only a word without a prefix passes, such as the S of "Ctrl-Q S"
    // or the 1 of "Alt-F1 1".
    if (key.size() == 1) return std::string(key);  // a plain key after a prefix
    // Does not stop the test: the word is reported and adds no bytes, and the remaining bindings
    // are still tried.
    ADD_FAILURE() << "no byte form for " << key;
    return {};
}

// The bytes of a binding in words: keys separated by blanks.
std::string xterm_sequence(std::string_view words) {
    std::string bytes;
    std::istringstream in{std::string(words)};
    // "Alt-F1 3" gives ESC [1;3P followed by the character 3, with nothing between the two keys.
    for (std::string key; in >> key;) bytes += xterm_bytes(key);
    return bytes;
}

// Types each binding of the list into one running program and compares what read returns. The
// program is not restarted between bindings, so a reader that kept part of a sequence would spoil
// the next result as well.
void expect_every_binding(std::span<const Keys> keys, std::function<KeyCode()> read) {
    TestDriver d;
    std::vector<int> got;
    // The loop has no exit: the program stays inside read waiting for keys, and the return only
    // gives the lambda its result type.
    d.start([&] {
        for (;;) got.push_back(read());
        return 0;
    });
    for (const Keys& k : keys) {
        for (std::string_view words : {k.primary, k.alternate}) {
            if (words.empty()) continue;
            got.clear();
            // The bytes go through decode_keys, so the terminal decoding is tested together with
            // the key tables, unlike keys given to the driver by name.
            d.keyboard_device().queue(decode_keys(xterm_sequence(words)));
            d.run();
            // The whole list is compared, so a sequence that yields nothing, or an extra code
            // besides the right one, fails too.
            EXPECT_EQ(got, std::vector<int>{k.command}) << words << " for " << k.command;
        }
    }
}

TEST(TerminalBindings, EveryEditorTableBinding) {
    expect_every_binding(kEditorKeys, read_editor_command);
}

TEST(TerminalBindings, EveryGlobalTableBinding) {
    expect_every_binding(kGlobalKeys, read_global_command);
}

// The word lists above cover every bound sequence of the tables, so no
// binding escapes the two tests.
TEST(TerminalBindings, WordListsCoverEveryBinding) {
    for (const auto& [table, keys] :
         {std::pair{&editor_key_table(), std::span<const Keys>(kEditorKeys)},
          std::pair{&global_key_table(), std::span<const Keys>(kGlobalKeys)}}) {
        for (const KeyBinding& b : table->entries) {
            const Keys* listed = nullptr;
            for (const Keys& k : keys)
                if (k.command == b.command) listed = &k;
            // A sequence whose first byte is the end mark is empty. A command with two empty
            // sequences has no keys and must be absent from the word list.
            const bool bound = b.primary[0] != kSequenceEnd || b.alternate[0] != kSequenceEnd;
            if (!bound) {
                EXPECT_EQ(listed, nullptr) << b.command;
                continue;
            }
            // Must be an ASSERT, since the next lines dereference listed.
            ASSERT_NE(listed, nullptr) << b.command;
            // Only the presence of a sequence is compared here; whether the words name the right
            // keys is shown by typing them in the tests above.
            EXPECT_EQ(listed->primary.empty(), b.primary[0] == kSequenceEnd) << b.command;
            EXPECT_EQ(listed->alternate.empty(), b.alternate[0] == kSequenceEnd) << b.command;
        }
    }
}

}  // namespace
}  // namespace kalm

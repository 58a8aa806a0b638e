// The help file the build writes beside the program: every command of the
// F1 lists with its keys, readable to its end by the editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "keyboard/key_tables.h"

namespace kalm {
namespace {

std::string built_help_file() {
    const auto beside_tests = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::ifstream in(beside_tests / "kalm.hlp", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(BuiltHelpFile, ListsEveryCommandOfTheHelpGroups) {
    const std::string text = built_help_file();
    ASSERT_FALSE(text.empty()) << "no kalm.hlp beside the test program";
    for (const HelpGroup& group : help_groups()) {
        EXPECT_NE(text.find("\n" + std::string(group.heading) + "\n"), std::string::npos)
            << group.heading;
        for (const MenuItem item : group.items) {
            const std::string name = trimmed(std::string(menu_item_text(item)));
            EXPECT_NE(text.find("\n  " + name), std::string::npos) << name;
        }
    }
    EXPECT_EQ(text.find("@KEY_LISTS@"), std::string::npos);
}

// Keys as the F1 lists name them, with the arrows in words.
TEST(BuiltHelpFile, ShowsBothKeysOfACommand) {
    const std::string text = built_help_file();
    for (const char* line : {
             "\n  Start of line            Home                 Ctrl-Q Ctrl-S\n",
             "\n  Word right               Ctrl-Right           Ctrl-F\n",
             "\n  Line down                Down                 Ctrl-X\n",
             "\n  Copy block from file     F7                   Ctrl-K Ctrl-R\n",
             "\n  Application key 3        Alt-F1 3\n",
             "\n  Terminate input          F10\n",
             "\n  Rename\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Plain text: no control byte but the line feed, so nothing (Ctrl-Z above
// all) cuts it short when it is read.
TEST(BuiltHelpFile, IsPlainTextToItsEnd) {
    const std::string text = built_help_file();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c) << " at " << i;
    }
}

}  // namespace
}  // namespace kalm

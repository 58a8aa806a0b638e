// Build tool: writes kalm.hlp from its prose and the key tables, so that the
// key part of the help file always says what the keys do.
//
//   make_help_file TEMPLATE OUTPUT
//
// The line "@KEY_LISTS@" of TEMPLATE becomes the nine command groups, each
// command with its keys and its WordStar keys as the F1 lists show them.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "keyboard/key_names.h"
#include "keyboard/key_tables.h"

namespace {

constexpr std::string_view kMarker = "@KEY_LISTS@";
constexpr std::size_t kKeysColumn = 27;
constexpr std::size_t kWordStarColumn = 48;

// The key names of the F1 lists, with the arrow glyphs spelled out: the
// file is read as text, where 0x1A would end it (Ctrl-Z) and the others are
// control characters to every other program.
std::string file_key_name(std::string name) {
    std::string spelled;
    for (const char c : name) {
        switch (static_cast<unsigned char>(c)) {
            case 0x18:
                spelled += "Up";
                break;
            case 0x19:
                spelled += "Down";
                break;
            case 0x1A:
                spelled += "Right";
                break;
            case 0x1B:
                spelled += "Left";
                break;
            default:
                spelled += c;
        }
    }
    while (!spelled.empty() && spelled.back() == ' ') spelled.pop_back();
    return spelled;
}

void pad_to(std::string& line, std::size_t column) {
    if (line.size() < column)
        line.append(column - line.size(), ' ');
    else
        line += ' ';
}

std::string key_lists() {
    std::string out;
    for (const kalm::HelpGroup& group : kalm::help_groups()) {
        out += '\n';
        out += group.heading;
        out += '\n';
        for (const kalm::MenuItem item : group.items) {
            const kalm::CommandId command = kalm::item_command(item);
            std::string line(kalm::command_name(command));
            while (!line.empty() && line.back() == ' ') line.pop_back();
            const std::string primary = file_key_name(
                kalm::binding_name(command, kalm::BindingSelector::primary, group.table()));
            const std::string alternate = file_key_name(
                kalm::binding_name(command, kalm::BindingSelector::alternate, group.table()));
            line.insert(0, "  ");
            if (!primary.empty() || !alternate.empty()) {
                pad_to(line, kKeysColumn);
                line += primary;
            }
            if (!alternate.empty()) {
                pad_to(line, kWordStarColumn);
                line += alternate;
            }
            out += line;
            out += '\n';
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make_help_file TEMPLATE OUTPUT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_help_file: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    std::string line;
    bool replaced = false;
    while (std::getline(in, line)) {
        if (line == kMarker) {
            text << key_lists();
            replaced = true;
        } else {
            text << line << '\n';
        }
    }
    if (!replaced) {
        std::fprintf(stderr, "make_help_file: no %s line in %s\n", kMarker.data(), argv[1]);
        return 1;
    }
    // Written under a temporary name and renamed, so that an interrupted
    // build never leaves half a help file beside the program.
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.close();
        if (!out) {
            std::fprintf(stderr, "make_help_file: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "make_help_file: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

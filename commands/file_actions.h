// The file actions behind the commands "Load file" .. "Rename" and the file
// menu, with the list of recently used files. Save (action 2) is built;
// the other actions and the menu come with the file commands' own work and
// do nothing yet.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/text_buffer.h"
#include "files/file_form.h"

namespace kalm {

constexpr std::string_view kLoadFileItem = "    -- load file --  ";
constexpr int kRecentFileSlots = 8;  // slot 0 is kLoadFileItem

// The recent-files ("Pick") list of the whole program run: the most recent
// first, each name with the cursor position its file had when it was left.
struct RecentFiles {
    std::array<std::string, kRecentFileSlots> slots{std::string(kLoadFileItem)};
    std::array<std::uint16_t, kRecentFileSlots> positions{};
    int count = 1;  // used slots, slot 0 included
};

RecentFiles& recent_files();
// Moves (or adds) the name to the top with this position; the oldest of 7
// names drops off.
void remember_file(std::string_view name, std::uint16_t position);

// The line ends a text of the current run written under the name gets:
// the run's own when the name is its file's, else those of the file it
// replaces, LF for a new file.
LineEnds line_ends_for_writing(std::string_view name);

// Writes the text under the name with the save backup rule and the line
// ends line_ends_for_writing gives; an error is shown with the name and
// gives false. On success the file is remembered with the position. An
// empty name asks for one first.
bool save_text(std::string& mask, std::string& name, std::string_view text, std::uint16_t position);

// The numbered file actions: 0 Load, 1 Pick, 2 Save, 3 ask-and-save, 4 Write
// to, 5 Change dir, 6 Rename, 7 New. Returns whether the action succeeded.
bool file_action(int n);
void file_menu();

}  // namespace kalm

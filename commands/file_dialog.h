// The file-name dialog: a one-line box that takes a file name, a mask or a
// directory, and hands patterns to the directory picker.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kalm {

// What a dialog asks for. 2 acts as 3 but no command uses it.
enum class FileNameKind : std::uint8_t {
    file_name = 0,
    file_mask = 1,
    directory_2 = 2,
    directory = 3
};

constexpr std::string_view kFileNameTitle = " File name ";
constexpr std::string_view kFileMaskTitle = " Enter file mask ";
// The bottom line while the dialog's picker is up.
constexpr std::string_view kPickerKeyHelp =
    "F2-Save  F3-Load  F4-File mask  F5-Zoom  Shift-F10-Resize  F10-End";

// Asks in the box (window 243) opened with `open`, or in the one left open
// by an earlier call; the caller removes it. True when an entry was
// accepted: the name (a full path for file names) is stored in `name`; a
// pattern typed (or an empty entry, which stands for the mask) goes into
// `mask` and, with `use_picker`, is browsed with the directory picker,
// whose choice becomes the name. False on Esc. `mask` and `name` may be
// one string (Change dir).
bool ask_file_name(std::string& mask, std::string& name, std::string_view title, bool open,
                   FileNameKind kind, bool use_picker = true);

}  // namespace kalm

#include "files/rescue.h"

#include <vector>

#include "platform/host_files.h"
#include "platform/platform.h"
#include "runtime/errors.h"
#include "runtime/machine.h"

namespace kalm {
namespace {

struct Place {
    std::string dir;
    std::string name;
};

// The file's own directory and the name it keeps the text under there:
// the name as the disk spells it, with the extension added.
std::optional<Place> place_beside(std::string_view file_name) {
    std::string host;
    const std::string_view dos_name = file_name.empty() ? kUnnamedRescueName : file_name;
    if (trap_errors([&] { host = dos_host_path(dos_name); }) != 0) return std::nullopt;
    const std::size_t slash = host.rfind('/');
    if (slash == std::string::npos || slash + 1 == host.size()) return std::nullopt;
    Place p{host.substr(0, slash == 0 ? 1 : slash), host.substr(slash + 1)};
    if (!file_name.empty()) p.name += kRescueExtension;
    return p;
}

// The name when the file's directory cannot even be found: its last
// component as typed.
std::string fallback_name(std::string_view file_name) {
    if (file_name.empty()) return std::string(kUnnamedRescueName);
    const std::size_t cut = file_name.find_last_of("\\/:");
    std::string name(cut == std::string_view::npos ? file_name : file_name.substr(cut + 1));
    if (name.empty()) name = "KALM";
    return name + std::string(kRescueExtension);
}

}  // namespace

std::string disk_form(std::string_view text, LineEnds line_ends) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            bytes += line_ends == LineEnds::cr_lf ? "\r\n" : "\n";
        else
            bytes += c == '\r' ? ' ' : c;
    }
    return bytes;
}

std::string ready_state_directory() {
    const std::string& dir = platform().start_data().state_directory;
    if (dir.empty() || make_host_directory(dir) != 0) return "";
    return dir;
}

KeptFile keep_text_aside(std::string_view file_name, std::string_view text, LineEnds line_ends) {
    const std::string bytes = disk_form(text, line_ends);
    const std::optional<Place> beside = place_beside(file_name);
    const std::string name = beside ? beside->name : fallback_name(file_name);
    // Where the text went; until then the first place's failure.
    KeptFile result{"", ENOENT};
    bool tried = false;
    auto attempt = [&](const std::string& dir) {
        if (dir.empty()) return false;
        KeptFile k = keep_new_host_file(dir, name, bytes);
        if (!tried) result = k;
        tried = true;
        if (k.error != 0) return false;
        result = k;
        return true;
    };
    if (beside && attempt(beside->dir)) return result;
    if (attempt(ready_state_directory())) return result;
    attempt(platform().start_data().temporary_directory);
    return result;
}

}  // namespace kalm

#include "commands/file_names.h"

#include <vector>

#include "files/whole_file.h"
#include "platform/host_files.h"
#include "runtime/errors.h"

namespace kalm {
namespace {

constexpr char kBackslash = '\\';

// The components of a path below its drive, empty ones dropped.
void append_components(std::string_view path, std::vector<std::string>& into) {
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t to = path.find(kBackslash, from);
        if (to == std::string_view::npos) to = path.size();
        const std::string_view part = path.substr(from, to - from);
        if (part == "..") {
            // DOS has no parent of the root; going past it is no directory.
            if (into.empty()) raise_system_error(kDosPathNotFound);
            into.pop_back();
        } else if (part.starts_with("..")) {
            raise_system_error(kDosPathNotFound);
        } else if (!part.empty() && part != ".") {
            into.emplace_back(part);
        }
        from = to + 1;
    }
}

}  // namespace

std::string dos_upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = dos_upper_char(c == '/' ? kBackslash : c);
    return u;
}

bool is_file_pattern(std::string_view name) {
    if (name.empty()) return false;
    const char last = name.back();
    return last == kBackslash || last == '/' || last == ':' ||
           name.find_first_of("*?") != std::string_view::npos;
}

std::string_view mask_extension(std::string_view mask) {
    // Only the file part counts: a mask such as ..\V1.0\*.C would otherwise
    // give a name its directories.
    const std::size_t separator = mask.find_last_of("\\/:");
    const std::string_view file =
        separator == std::string_view::npos ? mask : mask.substr(separator + 1);
    const std::size_t dot = file.find('.');
    return dot == std::string_view::npos ? std::string_view() : file.substr(dot);
}

void add_default_extension(std::string& name, std::string_view mask) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '.') continue;
        // A final dot ("MAIN.") says "no extension", as on DOS.
        if (i + 1 == name.size()) return;
        const char next = name[i + 1];
        if (next != '.' && next != kBackslash && next != '/') return;
    }
    const std::string_view extension = mask_extension(mask);
    if (extension.empty() || extension == ".*") return;
    if (name.size() + extension.size() > kMaxFileNameLength) return;
    name += extension;
}

std::string full_path(std::string_view name) {
    const std::string u = dos_upper(name.substr(0, name.find('\0')));
    const char current_drive = static_cast<char>('A' + dos_current_drive() - 1);
    char drive = current_drive;
    std::string_view rest = u;
    if (u.size() >= 2 && u[1] == ':') {
        if (u[0] < 'A' || u[0] > 'Z') raise_error(kErrorNoSuchDrive);
        drive = u[0];
        rest = std::string_view(u).substr(2);
    }
    std::vector<std::string> components;
    if (rest.empty() || rest.front() != kBackslash) {
        // Relative: from the drive's current directory, which only the
        // current drive has.
        if (drive != current_drive) raise_system_error(kDosInvalidDrive);
        // Taken as the system gives it: its components are names, never
        // steps to interpret.
        const std::string current = dos_current_directory();
        std::string_view below_root = std::string_view(current).substr(3);
        while (!below_root.empty()) {
            const std::size_t to = below_root.find(kBackslash);
            components.emplace_back(below_root.substr(0, to));
            below_root = to == std::string_view::npos ? "" : below_root.substr(to + 1);
        }
    }
    append_components(rest, components);

    std::string result{drive, ':', kBackslash};
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) result += kBackslash;
        result += components[i];
    }
    const bool directory = rest.empty() || rest.back() == kBackslash;
    if (directory && result.back() != kBackslash) result += kBackslash;
    if (result.size() > kMaxFileNameLength) raise_system_error(kDosNameTooLong);
    return result;
}

std::string without_trailing_backslash(std::string directory) {
    if (directory.size() > 3 && directory.back() == kBackslash) directory.pop_back();
    return directory;
}

}  // namespace kalm

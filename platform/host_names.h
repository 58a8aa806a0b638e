// DOS names and their resolution against the host: a name taken apart,
// its components looked up case-blind on disk, and the names this run
// deleted or renamed away. For the host file modules only.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"
#include "runtime/errors.h"

namespace kalm::host {

[[noreturn]] inline void raise_dos(int code) {
    raise_system_error(code);
}

std::string upper(std::string_view s);
bool has_wildcard(std::string_view s);
std::string join(const std::string& dir, std::string_view name);
std::string parent_of(const std::string& dir);

// The host path of the DOS current directory, set up at first use from the
// start directory.
std::string& current_directory();

// A name deleted or renamed away: its spelling on disk, and the owner and
// permissions a file created again under it gets back (a script saved
// stays executable, a user's file stays the user's).
struct VacatedName {
    std::string spelling;
    bool has_owner = false;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// A DOS name taken apart: where it starts on the host and its components.
struct ParsedName {
    std::string start;  // host directory
    std::vector<std::string> components;
    bool trailing_separator = false;
};

ParsedName parse_name(std::string_view name);

bool entry_exists(const std::string& host);
bool is_directory(const std::string& host);

// Every entry name of a host directory, sorted; the directory is closed
// before this returns. Empty when it cannot be read.
std::vector<std::string> list_directory(const std::string& dir, int* error = nullptr);

// Walks the directory components of a name; a missing one, or one that
// is not a directory, is "path not found".
std::string walk_directories(const std::string& start, const std::vector<std::string>& components,
                             std::size_t count);

// A DOS name resolved against the host: the directory it lies in and the
// spelling of its last component (the on-disk one when it exists).
struct ResolvedName {
    std::string dir;
    std::string name;  // empty when the name is a directory itself (C:\, ..)
    bool exists = false;
    const VacatedName* vacated = nullptr;  // for a new name that was vacated
    std::string host() const { return name.empty() ? dir : join(dir, name); }
};

ResolvedName resolve(std::string_view dos_name, int wildcard_error = kDosFileNotFound);

// What a name about to be deleted or renamed away leaves behind, and the
// note of it that a later resolve finds.
VacatedName vacating(const ResolvedName& r);
void note_vacated(const ResolvedName& r, VacatedName v);

}  // namespace kalm::host

// Files the program keeps for itself, by host path and outside the DOS
// names: rescued texts and recovery copies. Every one is written whole to
// a temporary name in its directory, flushed to disk and only then put in
// place, so its name never holds a half-written or empty file. Nothing here
// asks the disk error prompt: these writes happen where no one can answer
// (the terminal has gone) or must not be interrupted (between two keys).
// Failures come back as host error numbers (errno), never as exceptions.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kalm {

// Where bytes were kept, or why they could not be (path empty).
struct KeptFile {
    std::string path;
    int error = 0;
};

// Keeps the bytes in dir under `name`, or name.1, name.2 ... whichever is
// free first; never over an existing file.
KeptFile keep_new_host_file(const std::string& dir, std::string_view name, std::string_view bytes);

// Writes the bytes under `path`, in place of the earlier file of that name
// (the program's own); 0 or the error.
int replace_host_file(const std::string& path, std::string_view bytes);

// Creates the directory with its missing parents (for the user alone);
// 0 when it exists afterwards, else the error.
int make_host_directory(const std::string& path);

std::optional<std::string> read_host_file(const std::string& path);
// A missing file is not an error.
int remove_host_file(const std::string& path);
// The modification time, when the path names a regular file.
std::optional<timespec> host_file_time(const std::string& path);
// The file a path names, links followed; the path itself when it does not
// exist.
std::string host_real_path(const std::string& path);

// The host's text for an error number.
std::string host_error_text(int error);

}  // namespace kalm

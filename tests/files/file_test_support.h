// Shared by the file service tests: a fresh machine over a temporary
// directory, and small helpers to look at the host side of it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/host_files.h"
#include "platform/test_driver.h"
#include "runtime/errors.h"

namespace kalm::test {

// The names in a host directory, as the disk spells them.
inline std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// A host file's bytes; "(none)" when it cannot be read.
inline std::string contents_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return "(none)";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where the recovery copy of a host file lives: the file's path, its
// slashes written as %2F, in the state directory.
inline std::filesystem::path recovery_copy_of(const TestDriver& d,
                                              const std::filesystem::path& file) {
    std::string name;
    for (const char c : file.string()) name += c == '/' ? "%2F" : std::string(1, c);
    return d.state_dir() / (name + ".recover");
}

inline timespec mtime_of(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mtim;
}

inline void set_mtime(const std::filesystem::path& p, time_t seconds, long nanoseconds) {
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
}

// Every call that changes the disk fails as on a write-protected disk,
// until the faults are cleared.
inline void write_protect_disk() {
    for (HostCall call : {HostCall::open, HostCall::write, HostCall::remove, HostCall::rename})
        inject_host_fault(call, EROFS, -1);
}

// The number of descriptors the process has open.
inline int open_descriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace kalm::test

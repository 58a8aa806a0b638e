/*
 * Stores, reads and removes whole files by host path, returning errors as errno values or empty
 * results. Both writers go through write_temporary, which fills and flushes a hidden file in the
 * target directory, and then rename it: keep_new_host_file to the first free name,
 * replace_host_file over the old file. The directory is flushed last so that the new name lasts
 * too. Most system calls pass through host_call, where tests can inject faults.
 */
#include "platform/host_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/host_calls.h"
#include "platform/host_names.h"

namespace kalm {
namespace {

// Numbered names end here: a directory with a thousand rescues of one file
// is not taking more.
constexpr int kLastNumber = 999;

// One system call through the fault injection, repeated on EINTR; the
// error, or 0.
template <class F>
int host_call(HostCall call, const std::string& path, F&& f) {
    // An injected fault returns before the call is made, so the disk stays as it was.
    if (const int fault = host::take_fault(call, path); fault != 0) return fault;
    for (;;) {
        // Clearing errno first lets a failure that sets no error be told apart; it is reported as
        // EIO.
        errno = 0;
        if (f() >= 0) return 0;
        if (errno != EINTR) return errno != 0 ? errno : EIO;
    }
}

// Repeats short writes until all is stored. The capacity is held by reference and shrinks across
// calls: with 4 bytes left, a 10-byte text stores 4, and the next round returns ENOSPC.
int write_all(int fd, const std::string& path, std::string_view bytes) {
    auto& capacity = host::disk_capacity_left();
    while (!bytes.empty()) {
        std::size_t n = bytes.size();
        if (capacity) {
            if (*capacity == 0) return ENOSPC;
            n = std::min(n, *capacity);
        }
        ssize_t written = 0;
        const int error = host_call(HostCall::write, path, [&] {
            written = ::write(fd, bytes.data(), n);
            return written;
        });
        if (error != 0) return error;
        // A write that stores nothing would otherwise keep the loop going for ever.
        if (written == 0) return ENOSPC;
        if (capacity) *capacity -= static_cast<std::size_t>(written);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Best effort: the file already has its name when this runs, so a failure here is not reported.
void sync_directory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The bytes in a new temporary file in dir, flushed to disk; its path, or
// the error (and nothing left behind).
KeptFile write_temporary(const std::string& dir, std::string_view name, std::string_view bytes) {
    // For TEXT.BAS the template is ".TEXT.BAS.~XXXXXX". mkostemp replaces the six X's in place, so
    // path afterwards holds the real name.
    std::string hidden = ".";
    hidden.append(name).append(kTemporaryNameMark).append("XXXXXX");
    std::string path = host::join(dir, hidden);
    int fd = -1;
    if (const int error = host_call(HostCall::open, path,
                                    [&] {
                                        fd = ::mkostemp(path.data(), O_CLOEXEC);
                                        return fd;
                                    });
        error != 0)
        return {"", error};
    int error = write_all(fd, path, bytes);
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on a file without its contents.
    if (error == 0) error = host_call(HostCall::sync, path, [&] { return ::fsync(fd); });
    // An earlier error is kept rather than replaced by the one from close. EINTR is no failure
    // here: the data is synced, and Linux has already released the descriptor.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) {
        ::unlink(path.c_str());
        return {"", error};
    }
    return {path, 0};
}

// Gives the temporary file the final name unless that exists already.
int place_without_replacing(const std::string& temporary, const std::string& final_path) {
    return host_call(HostCall::rename, final_path, [&] {
        // The check for an existing name and the rename are one step, so a file created meanwhile
        // by another process is not overwritten. EEXIST goes back to the caller, which tries the
        // next number.
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final_path.c_str(),
                        RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS) return -1;
        // A file system without the flag: a hard link cannot replace either.
        if (::link(temporary.c_str(), final_path.c_str()) != 0) return -1;
        ::unlink(temporary.c_str());
        return 0;
    });
}

}  // namespace

KeptFile keep_new_host_file(const std::string& dir, std::string_view name, std::string_view bytes) {
    const KeptFile temporary = write_temporary(dir, name, bytes);
    if (temporary.error != 0) return temporary;
    // Starting with EEXIST lets the first round run. TEXT is tried first, then TEXT.1 up to
    // TEXT.999; any other error ends the search at once. The bytes are written only once, since
    // each round just tries another name.
    int error = EEXIST;
    for (int n = 0; n <= kLastNumber && error == EEXIST; ++n) {
        std::string final_name(name);
        if (n > 0) final_name.append(".").append(std::to_string(n));
        const std::string final_path = host::join(dir, final_name);
        error = place_without_replacing(temporary.path, final_path);
        if (error == 0) {
            sync_directory(dir);
            return {final_path, 0};
        }
    }
    ::unlink(temporary.path.c_str());
    return {"", error};
}

int replace_host_file(const std::string& path, std::string_view bytes) {
    const std::size_t slash = path.rfind('/');
    // "notes" gives ".", "/notes" gives "/" and "/a/notes" gives "/a". The temporary file has to
    // lie in that directory because a rename cannot cross file systems.
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const KeptFile temporary = write_temporary(dir, name, bytes);
    if (temporary.error != 0) return temporary.error;
    // rename swaps the file in one step: readers see the old contents or the new, and on failure
    // the old file is untouched.
    const int error = host_call(HostCall::rename, path,
                                [&] { return ::rename(temporary.path.c_str(), path.c_str()); });
    if (error != 0) {
        ::unlink(temporary.path.c_str());
        return error;
    }
    sync_directory(dir);
    return 0;
}

int make_host_directory(const std::string& path) {
    if (path.empty()) return ENOENT;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    // The search starts before the last character, so a trailing slash is passed over: "/a/b/" has
    // the parent "/a". The recursion ends at the first ancestor that exists.
    const std::size_t slash = path.find_last_of('/', path.size() - 2);
    if (slash != std::string::npos && slash > 0) {
        if (const int error = make_host_directory(path.substr(0, slash)); error != 0) return error;
    }
    const int error = host_call(HostCall::open, path, [&] { return ::mkdir(path.c_str(), 0700); });
    // Another process may have made the directory since the stat above, so EEXIST counts as
    // success.
    return error == EEXIST ? 0 : error;
}

std::optional<std::string> read_host_file(const std::string& path) {
    int fd = -1;
    if (host_call(HostCall::open, path, [&] {
            // O_NOFOLLOW refuses a link as the last component, and O_NONBLOCK keeps the open from
            // waiting on a pipe with no writer; the check below then lets only regular files
            // through.
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            return fd;
        }) != 0)
        return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // An empty file gives an empty string, not nullopt. A read that fails midway drops what
        // was read so far, so a caller never gets part of a file.
        bytes.emplace();
        char buffer[65536];
        for (;;) {
            ssize_t n = 0;
            if (host_call(HostCall::read, path, [&] {
                    n = ::read(fd, buffer, sizeof buffer);
                    return n;
                }) != 0) {
                bytes.reset();
                break;
            }
            if (n == 0) break;
            bytes->append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return bytes;
}

int remove_host_file(const std::string& path) {
    const int error = host_call(HostCall::remove, path, [&] { return ::unlink(path.c_str()); });
    return error == ENOENT ? 0 : error;
}

std::optional<timespec> host_file_time(const std::string& path) {
    struct stat st {};
    if (host_call(HostCall::stat, path, [&] { return ::stat(path.c_str(), &st); }) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    return st.st_mtim;
}

std::string host_real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string host_error_text(int error) {
    // strerror may reuse its buffer on a later call; the returned string is a copy.
    return std::strerror(error);
}

}  // namespace kalm

#include "platform/host_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/host_calls.h"

extern char** environ;

namespace kalm {

using host::CallResult;
using host::checked_call;
using host::Unit;

namespace {

// Waits until a non-blocking device takes more output; false after a
// while without progress (a port without a line, a printer that hangs).
bool wait_writable(int fd) {
    pollfd p{fd, POLLOUT, 0};
    int r;
    do r = ::poll(&p, 1, 10000);
    while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & POLLOUT) != 0;
}

// Writing to a pipe whose reader has gone must fail with EPIPE, not end the
// program: SIGPIPE is held off for the scope, and one raised meanwhile is
// taken before the old mask comes back, also when an error unwinds.
class SigpipeHeld {
  public:
    SigpipeHeld() {
        sigemptyset(&pipe_signal_);
        sigaddset(&pipe_signal_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal_, &old_mask_);
    }
    ~SigpipeHeld() {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipe_signal_, nullptr, &zero) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

  private:
    sigset_t pipe_signal_;
    sigset_t old_mask_;
};

// Writes all of a buffer to a device, the disk error handler deciding on
// failures.
std::size_t write_device(int fd, const char* bytes, std::size_t n, const Unit& unit) {
    const SigpipeHeld held;
    std::size_t done = 0;
    while (done < n) {
        const CallResult r = checked_call(HostCall::write, unit.device, unit, [&]() -> long {
            const ssize_t w = ::write(fd, bytes + done, n - done);
            if (w < 0 && errno == EAGAIN && wait_writable(fd)) {
                errno = EINTR;  // writable again: try once more
                return -1;
            }
            return w;
        });
        done = r.ignored ? n : done + static_cast<std::size_t>(r.value);
    }
    return n;
}

// The system's lpr, when one is installed along PATH.
std::optional<std::string> find_lpr() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        std::string candidate(dir.empty() ? std::string_view(".") : dir);
        candidate += "/lpr";
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

// Hands printed text to lpr and waits for it; errno describes a failure.
int run_lpr(const std::string& lpr, const std::string& text) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    if (null_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, null_fd, 1);
        posix_spawn_file_actions_adddup2(&actions, null_fd, 2);
    }
    char* argv[] = {const_cast<char*>(lpr.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, lpr.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    if (null_fd >= 0) ::close(null_fd);
    if (spawned != 0) {
        ::close(pipe_fds[1]);
        errno = ENXIO;
        return -1;
    }
    bool broken = false;
    {
        const SigpipeHeld held;
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t w = ::write(pipe_fds[1], text.data() + done, text.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                broken = true;
                break;
            }
            done += static_cast<std::size_t>(w);
        }
        ::close(pipe_fds[1]);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (broken || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        errno = EIO;
        return -1;
    }
    return 0;
}

DosFile open_null_device() {
    return DosFile();
}

}  // namespace

DosFile DosDevices::open(const std::string& device, OpenMode mode) {
    DosFile file;
    const Unit unit{DiskErrorKind::device, device};
    file.device_ = device;
    file.host_ = device;
    if (mode == OpenMode::read) {
        // Nothing comes from a printer or an idle port.
        file.kind_ = DosFile::Kind::null_sink;
        return file;
    }
    if (device.starts_with("COM")) {
        const std::string tty = "/dev/ttyS" + std::string(1, static_cast<char>(device[3] - 1));
        file.host_ = tty;
        const CallResult r = checked_call(HostCall::open, tty, unit, [&]() -> long {
            struct stat st;
            if (::stat(tty.c_str(), &st) == 0 && !S_ISCHR(st.st_mode)) {
                errno = ENODEV;
                return -1;
            }
            return ::open(tty.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        });
        file.kind_ = r.ignored ? DosFile::Kind::null_sink : DosFile::Kind::port;
        file.fd_ = r.ignored ? -1 : static_cast<int>(r.value);
        return file;
    }
    // The printer: the file KALM_PRINTER names, else lpr, else not ready.
    DosFile::Kind kind = DosFile::Kind::null_sink;
    int fd = -1;
    const CallResult r = checked_call(HostCall::open, device, unit, [&]() -> long {
        const char* target = std::getenv("KALM_PRINTER");
        if (target != nullptr && *target != '\0') {
            struct stat st;
            if (::stat(target, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
                errno = ENODEV;
                return -1;
            }
            fd = ::open(target, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                        0666);
            if (fd < 0) {
                if (errno != EACCES) errno = ENXIO;
                return -1;
            }
            kind = DosFile::Kind::printer_file;
            return fd;
        }
        if (find_lpr()) {
            kind = DosFile::Kind::printer_pipe;
            return 0;
        }
        errno = ENXIO;
        return -1;
    });
    if (r.ignored) return open_null_device();
    file.kind_ = kind;
    file.fd_ = fd;
    return file;
}

std::size_t DosDevices::write(DosFile& file, const char* bytes, std::size_t n) {
    const Unit unit{DiskErrorKind::device, file.device_};
    if (file.kind_ == DosFile::Kind::printer_pipe) {
        const CallResult r = checked_call(HostCall::write, file.device_, unit, [] { return 0L; });
        if (!r.ignored) file.pending_.append(bytes, n);
        return n;
    }
    return write_device(file.fd_, bytes, n, unit);
}

void DosDevices::print_job(const std::string& device, const std::string& text) {
    // The spooler gets the whole print job at once; a failing lpr can be
    // retried with the same text.
    const Unit unit{DiskErrorKind::device, device};
    checked_call(HostCall::close, device, unit, [&]() -> long {
        const auto lpr = find_lpr();
        if (!lpr) {
            errno = ENXIO;
            return -1;
        }
        return run_lpr(*lpr, text);
    });
}

}  // namespace kalm

#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/platform.h"
#include "runtime/errors.h"
#include "runtime/machine.h"

extern char** environ;

namespace kalm {
namespace {

struct HostFault {
    HostCall call;
    int error;
    int times;
    std::string path_part;
};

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

struct HostFilesState {
    bool started = false;
    std::string current;  // host path of the DOS current directory
    DiskErrorHandler handler;
    std::vector<HostFault> faults;
    std::optional<std::size_t> capacity_left;
    // Names deleted or renamed away in this run, by directory and upper-case
    // name, with the spelling they had on disk.
    std::map<std::string, struct VacatedName> vacated;
};

HostFilesState& files_state() {
    HostFilesState& s = run_state<HostFilesState>();
    if (!s.started) {
        s.started = true;
        std::string dir = platform().start_data().start_directory;
        if (dir.empty() || dir.front() != '/') {
            char buffer[PATH_MAX];
            const std::string here = getcwd(buffer, sizeof buffer) ? buffer : "/";
            dir = dir.empty() ? here : here + "/" + dir;
        }
        char resolved[PATH_MAX];
        s.current = realpath(dir.c_str(), resolved) ? resolved : dir;
    }
    return s;
}

// ---- names -------------------------------------------------------------

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = dos_upper_char(c);
    return u;
}

bool has_wildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

std::string join(const std::string& dir, std::string_view name) {
    return dir == "/" ? "/" + std::string(name) : dir + "/" + std::string(name);
}

std::string parent_of(const std::string& dir) {
    const auto slash = dir.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

[[noreturn]] void raise_dos(int code) {
    raise_system_error(code);
}

// The DOS name of a printer or port, or "" for any other name.
}  // namespace

std::string dos_device_name(std::string_view name) {
    std::string u = upper(name.substr(0, name.find('\0')));
    if (!u.empty() && u.back() == ':') u.pop_back();
    if (u == "PRN") return u;
    if (u.size() == 4 && (u.starts_with("LPT") || u.starts_with("COM")) && u[3] >= '1' &&
        u[3] <= '9')
        return u;
    return "";
}

namespace {

// A DOS name taken apart: where it starts on the host and its components.
struct ParsedName {
    std::string start;  // host directory
    std::vector<std::string> components;
    bool trailing_separator = false;
};

ParsedName parse_name(std::string_view name) {
    name = name.substr(0, name.find('\0'));
    if (name.size() > kMaxFileNameLength) raise_dos(kDosNameTooLong);
    std::string s(name);
    std::replace(s.begin(), s.end(), '/', '\\');
    if (s.size() >= 2 && s[1] == ':') {
        // Only drive C: exists; a name on another drive has no path.
        if (dos_upper_char(s[0]) != 'C') raise_dos(kDosPathNotFound);
        s.erase(0, 2);
    }
    ParsedName p;
    p.start = s.starts_with('\\') ? "/" : files_state().current;
    p.trailing_separator = s.size() > 1 && s.ends_with('\\');
    std::size_t i = 0;
    while (i < s.size()) {
        const auto end = std::min(s.find('\\', i), s.size());
        std::string component = s.substr(i, end - i);
        // As on DOS, "MAIN." is MAIN: trailing dots name no extension.
        if (component.find_first_not_of('.') != std::string::npos)
            while (component.ends_with('.')) component.pop_back();
        if (!component.empty()) p.components.push_back(std::move(component));
        i = end + 1;
    }
    return p;
}

bool entry_exists(const std::string& host) {
    struct stat st;
    return ::lstat(host.c_str(), &st) == 0;
}

bool is_directory(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every entry name of a host directory, sorted; the directory is closed
// before this returns. Empty when it cannot be read.
std::vector<std::string> list_directory(const std::string& dir, int* error = nullptr) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        if (error) *error = errno;
        return names;
    }
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    if (error) *error = 0;
    return names;
}

// The on-disk spelling of a name in a directory: the exact name when it is
// there, else the first case-blind match in sorted order.
std::optional<std::string> find_spelling(const std::string& dir, std::string_view name) {
    if (entry_exists(join(dir, name))) return std::string(name);
    for (const std::string& entry : list_directory(dir))
        if (entry != "." && entry != ".." && dos_same_name(entry, name)) return entry;
    return std::nullopt;
}

std::string vacated_key(const std::string& dir, std::string_view name) {
    return dir + '\0' + upper(name);
}

// Walks the directory components of a name; a missing one, or one that
// is not a directory, is "path not found".
std::string walk_directories(const std::string& start, const std::vector<std::string>& components,
                             std::size_t count) {
    std::string dir = start;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& c = components[i];
        if (c == ".") continue;
        if (c == "..") {
            if (dir == "/") raise_dos(kDosPathNotFound);
            dir = parent_of(dir);
            continue;
        }
        if (has_wildcard(c)) raise_dos(kDosPathNotFound);
        const auto spelling = find_spelling(dir, c);
        if (!spelling || !is_directory(join(dir, *spelling))) raise_dos(kDosPathNotFound);
        dir = join(dir, *spelling);
    }
    return dir;
}

// A DOS name resolved against the host: the directory it lies in and the
// spelling of its last component (the on-disk one when it exists).
struct ResolvedName {
    std::string dir;
    std::string name;  // empty when the name is a directory itself (C:\, ..)
    bool exists = false;
    const VacatedName* vacated = nullptr;  // for a new name that was vacated
    std::string host() const { return name.empty() ? dir : join(dir, name); }
};

ResolvedName resolve(std::string_view dos_name, int wildcard_error = kDosFileNotFound) {
    const ParsedName p = parse_name(dos_name);
    if (p.components.empty()) {
        if (dos_name.substr(0, dos_name.find('\0')).empty()) raise_dos(kDosFileNotFound);
        return {p.start, "", true};
    }
    const std::string& last = p.components.back();
    ResolvedName r;
    r.dir = walk_directories(p.start, p.components, p.components.size() - 1);
    if (last == "." || last == "..") {
        r.dir = walk_directories(r.dir, {last}, 1);
        r.exists = true;
        return r;
    }
    if (has_wildcard(last)) raise_dos(wildcard_error);
    if (const auto spelling = find_spelling(r.dir, last)) {
        r.name = *spelling;
        r.exists = true;
    } else {
        if (p.trailing_separator) raise_dos(kDosPathNotFound);
        const auto& vacated = files_state().vacated;
        const auto it = vacated.find(vacated_key(r.dir, last));
        r.name = it != vacated.end() ? it->second.spelling : last;
        if (it != vacated.end()) r.vacated = &it->second;
    }
    return r;
}

VacatedName vacating(const ResolvedName& r) {
    VacatedName v;
    v.spelling = r.name;
    struct stat st;
    if (::lstat(r.host().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        v.has_owner = true;
        v.mode = st.st_mode & 07777;
        v.uid = st.st_uid;
        v.gid = st.st_gid;
    }
    return v;
}

void note_vacated(const ResolvedName& r, VacatedName v) {
    files_state().vacated[vacated_key(r.dir, r.name)] = std::move(v);
}

// ---- system calls, faults and the disk error handler -----------------------

int take_fault(HostCall call, std::string_view host) {
    auto& faults = files_state().faults;
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->call != call) continue;
        if (!it->path_part.empty() && host.find(it->path_part) == std::string_view::npos) continue;
        const int error = it->error;
        if (it->times > 0 && --it->times == 0) faults.erase(it);
        return error;
    }
    return 0;
}

// What the disk error handler is told about a unit: a disk read, a disk
// write, or a device by name.
struct Unit {
    DiskErrorKind kind;
    std::string device;
};
const Unit kDiskRead{DiskErrorKind::disk_read, ""};
const Unit kDiskWrite{DiskErrorKind::disk_write, ""};

// The critical error code a host error stands for, or -1 for a plain one.
int critical_code(int error, const Unit& unit) {
    if (unit.kind == DiskErrorKind::device) {
        switch (error) {
            case ENOSPC:
                return kCriticalOutOfPaper;
            case ENXIO:
            case ENODEV:
            case ENOMEDIUM:
            case ENOENT:
                return kCriticalNotReady;
            case EIO:
            case EPIPE:
            case EAGAIN:
            case ETIMEDOUT:
                return kCriticalWriteFault;
            default:
                return -1;
        }
    }
    switch (error) {
        case EROFS:
            return kCriticalWriteProtected;
        case ENOMEDIUM:
        case ENXIO:
        case ENODEV:
            return kCriticalNotReady;
        case EIO:
            return kCriticalDataError;
        default:
            return -1;
    }
}

// DOS's code for a plain host error.
int dos_code(int error) {
    switch (error) {
        case ENOENT:
            return kDosFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kDosPathNotFound;
        case EMFILE:
        case ENFILE:
            return kDosTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EEXIST:
        case ENOTEMPTY:
        case EBUSY:
        case ETXTBSY:
        case ENOSPC:
        case EDQUOT:
            return kDosAccessDenied;
        case EXDEV:
            return kDosNotSameDevice;
        default:
            return kDosGeneralFailure;
    }
}

DiskErrorAnswer ask_handler(const Unit& unit, int code) {
    DiskErrorHandler& handler = files_state().handler;
    if (!handler) return DiskErrorAnswer::cancel;
    DiskErrorInfo info;
    info.kind = unit.kind;
    info.drive = kHostDrive;
    info.device = unit.device.substr(0, 8);
    info.code = code;
    // The handler may replace itself; call a copy.
    DiskErrorHandler call = handler;
    return call(info);
}

struct CallResult {
    long value = 0;
    int error = 0;  // the host error of a plain failure
    bool ignored = false;
    bool failed() const { return error != 0; }
};

// Makes a system call, through the fault injection, repeating it on EINTR
// and as the disk error handler answers a hardware-like failure. A cancel
// raises 7000 + 19 + critical code; a plain failure is left to the caller.
template <class F>
CallResult system_call(HostCall call, std::string_view host, const Unit& unit, F&& f) {
    for (;;) {
        long r = -1;
        int error = take_fault(call, host);
        if (error == 0) {
            do {
                errno = 0;
                r = f();
            } while (r < 0 && errno == EINTR);
            error = r < 0 ? (errno != 0 ? errno : EIO) : 0;
        }
        if (error == 0) return {r, 0, false};
        const int code = critical_code(error, unit);
        if (code < 0) return {-1, error, false};
        switch (ask_handler(unit, code)) {
            case DiskErrorAnswer::retry:
                continue;
            case DiskErrorAnswer::ignore:
                return {0, 0, true};
            case DiskErrorAnswer::cancel:
                raise_dos(kCriticalErrorBase + code);
        }
    }
}

// A plain failure raises 7000 + its DOS code.
template <class F>
CallResult checked_call(HostCall call, std::string_view host, const Unit& unit, F&& f) {
    const CallResult r = system_call(call, host, unit, std::forward<F>(f));
    if (r.failed()) raise_dos(dos_code(r.error));
    return r;
}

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
        std::string dir(rest.substr(0, colon));
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/lpr";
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

int open_flags(OpenMode mode) {
    const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    return mode == OpenMode::read ? O_RDONLY | common : O_WRONLY | O_CREAT | O_TRUNC | common;
}

}  // namespace

// ---- the face --------------------------------------------------------------

DiskErrorHandler set_disk_error_handler(DiskErrorHandler handler) {
    return std::exchange(files_state().handler, std::move(handler));
}

void inject_host_fault(HostCall call, int error, int times, std::string path_part) {
    files_state().faults.push_back({call, error, times, std::move(path_part)});
}

void clear_host_faults() {
    files_state().faults.clear();
}

void set_disk_capacity(std::optional<std::size_t> bytes) {
    files_state().capacity_left = bytes;
}

std::uint16_t DosFileTime::dos_date() const {
    tm t{};
    const time_t seconds = host.tv_sec;
    localtime_r(&seconds, &t);
    const int year = std::clamp(t.tm_year + 1900 - 1980, 0, 127);
    return static_cast<std::uint16_t>(year << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

std::uint16_t DosFileTime::dos_time() const {
    tm t{};
    const time_t seconds = host.tv_sec;
    localtime_r(&seconds, &t);
    return static_cast<std::uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

DosFile::~DosFile() {
    release();
}

DosFile::DosFile(DosFile&& other) noexcept
    : kind_(std::exchange(other.kind_, Kind::closed)),
      fd_(std::exchange(other.fd_, -1)),
      device_(std::move(other.device_)),
      host_(std::move(other.host_)),
      pending_(std::move(other.pending_)),
      written_(other.written_) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
    if (this != &other) {
        release();
        kind_ = std::exchange(other.kind_, Kind::closed);
        fd_ = std::exchange(other.fd_, -1);
        device_ = std::move(other.device_);
        host_ = std::move(other.host_);
        pending_ = std::move(other.pending_);
        written_ = other.written_;
    }
    return *this;
}

void DosFile::release() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    kind_ = Kind::closed;
    pending_.clear();
}

void DosFile::close() {
    if (kind_ == Kind::closed) return;
    const Kind kind = kind_;
    const int fd = std::exchange(fd_, -1);
    std::string pending = std::move(pending_);
    const std::string device = device_;
    kind_ = Kind::closed;
    if (kind == Kind::printer_pipe) {
        // The spooler gets the whole print job at once; a failing lpr can be
        // retried with the same text.
        const Unit unit{DiskErrorKind::device, device};
        checked_call(HostCall::close, device, unit, [&]() -> long {
            const auto lpr = find_lpr();
            if (!lpr) {
                errno = ENXIO;
                return -1;
            }
            return run_lpr(*lpr, pending);
        });
        return;
    }
    if (fd < 0) return;
    const int fault = take_fault(HostCall::close, host_);
    const int r = ::close(fd);
    const int error = fault != 0 ? fault : (r < 0 ? errno : 0);
    if (error == 0 || error == EINTR || !written_) return;
    // Only a written file can lose data at its close.
    if (error == ENOSPC || error == EDQUOT) raise_error(1112);
    if (error == EIO) raise_dos(kCriticalErrorBase + kCriticalWriteFault);
}

namespace {

DosFile open_null_device() {
    return DosFile();
}

}  // namespace

DosFile dos_open(std::string_view name, OpenMode mode) {
    DosFile file;
    const std::string device = dos_device_name(name);
    if (!device.empty()) {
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
                fd =
                    ::open(target,
                           O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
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

    const ResolvedName target =
        resolve(name, mode == OpenMode::read ? kDosFileNotFound : kDosAccessDenied);
    if (target.name.empty()) raise_dos(kDosAccessDenied);  // a directory
    if (mode == OpenMode::read && !target.exists) raise_dos(kDosFileNotFound);
    const std::string host = target.host();
    const Unit& unit = mode == OpenMode::read ? kDiskRead : kDiskWrite;
    if (target.exists) {
        // Only regular files are opened: a FIFO or device could block or
        // act on being opened.
        struct stat st;
        const CallResult s =
            checked_call(HostCall::stat, host, unit, [&] { return ::stat(host.c_str(), &st); });
        if (!s.ignored && !S_ISREG(st.st_mode)) raise_dos(kDosAccessDenied);
    }
    const CallResult r = checked_call(HostCall::open, host, unit,
                                      [&] { return ::open(host.c_str(), open_flags(mode), 0666); });
    file.host_ = host;
    if (r.ignored) {
        file.kind_ = DosFile::Kind::null_sink;
        return file;
    }
    file.fd_ = static_cast<int>(r.value);
    file.kind_ = DosFile::Kind::disk;
    struct stat st;
    if (::fstat(file.fd_, &st) != 0 || !S_ISREG(st.st_mode)) raise_dos(kDosAccessDenied);
    ::fcntl(file.fd_, F_SETFL, ::fcntl(file.fd_, F_GETFL) & ~O_NONBLOCK);
    if (!target.exists && target.vacated != nullptr && target.vacated->has_owner) {
        // Best effort: only root may give a file away.
        if (::fchown(file.fd_, target.vacated->uid, target.vacated->gid) != 0) {
        }
        ::fchmod(file.fd_, target.vacated->mode);
    }
    return file;
}

std::size_t dos_read(DosFile& file, char* place, std::size_t n) {
    if (file.kind_ != DosFile::Kind::disk || n == 0) return 0;
    const CallResult r = checked_call(HostCall::read, file.host_, kDiskRead,
                                      [&] { return ::read(file.fd_, place, n); });
    return r.ignored ? 0 : static_cast<std::size_t>(r.value);
}

std::size_t dos_write(DosFile& file, const char* bytes, std::size_t n) {
    if (n == 0) return 0;
    switch (file.kind_) {
        case DosFile::Kind::closed:
            raise_dos(6);
        case DosFile::Kind::null_sink:
            return n;
        case DosFile::Kind::printer_pipe: {
            const Unit unit{DiskErrorKind::device, file.device_};
            const CallResult r =
                checked_call(HostCall::write, file.device_, unit, [] { return 0L; });
            if (!r.ignored) file.pending_.append(bytes, n);
            return n;
        }
        case DosFile::Kind::printer_file:
        case DosFile::Kind::port:
            return write_device(file.fd_, bytes, n, {DiskErrorKind::device, file.device_});
        case DosFile::Kind::disk:
            break;
    }
    file.written_ = true;
    auto& capacity = files_state().capacity_left;
    std::size_t room = capacity ? std::min(n, *capacity) : n;
    std::size_t done = 0;
    while (done < room) {
        const CallResult r = system_call(HostCall::write, file.host_, kDiskWrite, [&] {
            return ::write(file.fd_, bytes + done, room - done);
        });
        if (r.ignored) {
            done = room = n;  // a write let go counts as done
            break;
        }
        if (r.error == ENOSPC || r.error == EDQUOT) break;  // the disk is full
        if (r.failed()) raise_dos(dos_code(r.error));
        if (r.value == 0) break;
        done += static_cast<std::size_t>(r.value);
    }
    if (capacity) *capacity -= std::min(*capacity, done);
    return done;
}

DosFileTime dos_file_time(const DosFile& file) {
    DosFileTime t;
    if (file.kind_ != DosFile::Kind::disk) {
        clock_gettime(CLOCK_REALTIME, &t.host);
        return t;
    }
    struct stat st;
    const CallResult r =
        checked_call(HostCall::stat, file.host_, kDiskRead, [&] { return ::fstat(file.fd_, &st); });
    if (!r.ignored) t.host = st.st_mtim;
    return t;
}

void dos_set_file_time(DosFile& file, const DosFileTime& time) {
    if (file.kind_ != DosFile::Kind::disk) return;
    const timespec times[2] = {{0, UTIME_OMIT}, time.host};
    checked_call(HostCall::set_time, file.host_, kDiskWrite,
                 [&] { return ::futimens(file.fd_, times); });
}

void dos_delete(std::string_view name) {
    if (!dos_device_name(name).empty()) raise_dos(kDosAccessDenied);
    const ResolvedName target = resolve(name);
    if (target.name.empty()) raise_dos(kDosAccessDenied);
    if (!target.exists) raise_dos(kDosFileNotFound);
    const std::string host = target.host();
    // Only files are deleted: a directory is refused as on DOS, and a FIFO,
    // socket or device node is none of the program's files.
    struct stat st;
    if (::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) raise_dos(kDosAccessDenied);
    VacatedName vacated = vacating(target);
    const CallResult r = checked_call(HostCall::remove, host, kDiskWrite, [&]() -> long {
        // A read-only file is not deleted, as on DOS, even where the host
        // would let the directory's owner remove it.
        if (::access(host.c_str(), W_OK) != 0 && errno == EACCES) return -1;
        return ::unlink(host.c_str());
    });
    if (!r.ignored) note_vacated(target, std::move(vacated));
}

void dos_rename(std::string_view old_name, std::string_view new_name) {
    if (!dos_device_name(old_name).empty() || !dos_device_name(new_name).empty())
        raise_dos(kDosAccessDenied);
    const ResolvedName from = resolve(old_name);
    const ResolvedName to = resolve(new_name, kDosAccessDenied);
    if (from.name.empty() || to.name.empty()) raise_dos(kDosAccessDenied);
    if (!from.exists) raise_dos(kDosFileNotFound);
    const std::string from_host = from.host();
    // A FIFO, socket or device node is not moved about either (a save would
    // put it where the backup goes).
    struct stat st;
    if (::stat(from_host.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        raise_dos(kDosAccessDenied);
    std::string to_host = to.host();
    if (to.exists) {
        // Only a change of letter case may land on an existing name.
        if (to_host != from_host) raise_dos(kDosAccessDenied);
        to_host = join(to.dir, parse_name(new_name).components.back());
        if (to_host == from_host) return;
    }
    VacatedName vacated = vacating(from);
    const CallResult r = checked_call(HostCall::rename, from_host, kDiskWrite, [&]() -> long {
        const int done =
            ::renameat2(AT_FDCWD, from_host.c_str(), AT_FDCWD, to_host.c_str(), RENAME_NOREPLACE);
        if (done < 0 && (errno == EINVAL || errno == ENOSYS) && !entry_exists(to_host))
            return ::rename(from_host.c_str(), to_host.c_str());
        return done;
    });
    if (!r.ignored) note_vacated(from, std::move(vacated));
}

bool dos_same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return dos_upper_char(x) == dos_upper_char(y);
           });
}

bool dos_name_matches(std::string_view pattern, std::string_view name) {
    // "." and ".." have no extension.
    const auto split = [](std::string_view s, bool is_name) {
        const bool dots = is_name && (s == "." || s == "..");
        const auto dot = dots ? std::string_view::npos : s.rfind('.');
        return dot == std::string_view::npos ? std::pair{s, std::string_view()}
                                             : std::pair{s.substr(0, dot), s.substr(dot + 1)};
    };
    const auto part_matches = [](std::string_view p, std::string_view n) {
        std::size_t i = 0;
        for (; i < p.size(); ++i) {
            if (p[i] == '*') return true;
            if (i >= n.size()) return false;
            if (p[i] != '?' && dos_upper_char(p[i]) != dos_upper_char(n[i])) return false;
        }
        return i == n.size();
    };
    const auto [pattern_name, pattern_ext] = split(pattern, false);
    const auto [file_name, file_ext] = split(name, true);
    return part_matches(pattern_name, file_name) && part_matches(pattern_ext, file_ext);
}

bool DosDirectorySearch::find_first(std::string_view pattern, std::uint8_t attributes,
                                    DosFindEntry& entry) {
    found_.clear();
    next_ = 0;
    const ParsedName p = parse_name(pattern);
    if (p.trailing_separator || p.components.empty()) return false;
    const std::string dir = walk_directories(p.start, p.components, p.components.size() - 1);
    const std::string& wanted = p.components.back();
    const bool exact = !has_wildcard(wanted);

    int error = 0;
    std::vector<std::string> names;
    checked_call(HostCall::find, dir, kDiskRead, [&]() -> long {
        names = list_directory(dir, &error);
        errno = error;
        return error == 0 ? 0 : -1;
    });
    std::map<std::string, std::size_t> by_upper_name;
    for (const std::string& name : names) {
        const bool dots = name == "." || name == "..";
        if (dots && dir == "/") continue;  // the root has no . and ..
        const bool hidden = name.front() == '.' && !dots;
        if (!dos_name_matches(wanted, name)) continue;
        if (hidden && !(exact && (attributes & kAttrHidden))) continue;
        struct stat st;
        const std::string host = join(dir, name);
        if (::stat(host.c_str(), &st) != 0) continue;
        DosFindEntry e;
        if (S_ISDIR(st.st_mode)) {
            if (!(attributes & kAttrDirectory)) continue;
            e.attributes = kAttrDirectory;
        } else if (S_ISREG(st.st_mode)) {
            e.attributes = kAttrArchive;
            e.size = static_cast<std::uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
        } else {
            continue;  // FIFOs, sockets and devices are never listed
        }
        if (hidden) e.attributes |= kAttrHidden;
        if (::access(host.c_str(), W_OK) != 0) e.attributes |= kAttrReadOnly;
        e.name = upper(name);
        e.time.host = st.st_mtim;
        // Of names that differ only in case, list the one a lookup finds.
        const auto seen = by_upper_name.find(e.name);
        if (seen != by_upper_name.end()) {
            if (name == e.name) found_[seen->second] = e;
            continue;
        }
        by_upper_name[e.name] = found_.size();
        found_.push_back(std::move(e));
    }
    std::stable_sort(found_.begin(), found_.end(),
                     [](const DosFindEntry& a, const DosFindEntry& b) { return a.name < b.name; });
    return find_next(entry);
}

bool DosDirectorySearch::find_next(DosFindEntry& entry) {
    if (next_ >= found_.size()) return false;
    entry = found_[next_++];
    return true;
}

int dos_current_drive() {
    return kHostDrive + 1;
}

void dos_set_current_drive(int drive) {
    if (drive != kHostDrive + 1) raise_error(1108);
}

std::string dos_form_of_host_path(std::string_view host) {
    while (host.size() > 1 && host.back() == '/') host.remove_suffix(1);
    if (host.empty() || host == "/") return "C:\\";
    std::string dos = "C:" + upper(host);
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return dos;
}

std::string dos_current_directory() {
    return dos_form_of_host_path(files_state().current);
}

void dos_change_directory(std::string_view path) {
    const ParsedName p = parse_name(path);
    const std::string dir = walk_directories(p.start, p.components, p.components.size());
    checked_call(HostCall::change_dir, dir, kDiskRead, [&]() -> long {
        if (::access(dir.c_str(), X_OK) != 0) return -1;
        return 0;
    });
    files_state().current = dir;
}

bool dos_same_file(std::string_view a, std::string_view b) {
    if (!dos_device_name(a).empty() || !dos_device_name(b).empty()) return false;
    const ResolvedName ra = resolve(a, kDosAccessDenied);
    const ResolvedName rb = resolve(b, kDosAccessDenied);
    if (!ra.exists || !rb.exists) return false;
    struct stat sa, sb;
    return ::stat(ra.host().c_str(), &sa) == 0 && ::stat(rb.host().c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string dos_host_path(std::string_view name) {
    const std::string device = dos_device_name(name);
    if (!device.empty()) return device;
    return resolve(name, kDosAccessDenied).host();
}

}  // namespace kalm

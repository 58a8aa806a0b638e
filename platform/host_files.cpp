// The face of the host file system: DOS files opened, read and written,
// deleted and renamed, directories searched and made current. Names are
// resolved in host_names, system calls made through host_calls, and the
// printer and ports live in host_devices.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/host_calls.h"
#include "platform/host_devices.h"
#include "platform/host_names.h"
#include "runtime/errors.h"

namespace kalm {

using namespace host;

namespace {

// O_NONBLOCK keeps the open from hanging should the name turn out to be a FIFO; dos_open clears it
// again once fstat has shown a regular file. O_CLOEXEC keeps the descriptor out of a spawned lpr.
int open_flags(OpenMode mode) {
    const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    return mode == OpenMode::read ? O_RDONLY | common : O_WRONLY | O_CREAT | O_TRUNC | common;
}

// Best effort: only root may give a file away.
void give_owner_and_mode(int fd, uid_t uid, gid_t gid, mode_t mode) {
    // The owner goes first because a change of owner can clear the set-user-ID and set-group-ID
    // bits, which the fchmod after it then restores. A refused fchown is passed over and the mode
    // is still set.
    if (::fchown(fd, uid, gid) != 0) {
    }
    ::fchmod(fd, mode);
}

}  // namespace

// Packs the local date as year since 1980 in the top 7 bits, month in 4 and day in 5: 31 December
// 1999 gives 19 << 9 | 12 << 5 | 31 = 10143. A year outside 1980 to 2107 is clamped so that it
// cannot spill out of its bits, while month and day stay as they are.
std::uint16_t DosFileTime::dos_date() const {
    tm t{};
    const time_t seconds = host.tv_sec;
    localtime_r(&seconds, &t);
    const int year = std::clamp(t.tm_year + 1900 - 1980, 0, 127);
    return static_cast<std::uint16_t>(year << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

// Packs the local time as hour, minute and half seconds: 13:45:30 gives 13 << 11 | 45 << 5 | 15 =
// 28079. Five bits are left for the seconds, so an odd second is rounded down to the even one
// before it.
std::uint16_t DosFileTime::dos_time() const {
    tm t{};
    const time_t seconds = host.tv_sec;
    localtime_r(&seconds, &t);
    return static_cast<std::uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

// Drops the file without reporting errors. Whoever needs to hear of lost data, or wants a pending
// print job printed, must call close() first, since release() discards the pending text.
DosFile::~DosFile() {
    release();
}

// The source is left closed, with no descriptor and no temporary mark, so its destructor neither
// closes the descriptor a second time nor unlinks the file that now belongs to the new object.
DosFile::DosFile(DosFile&& other) noexcept
    : kind_(std::exchange(other.kind_, Kind::closed)),
      fd_(std::exchange(other.fd_, -1)),
      device_(std::move(other.device_)),
      host_(std::move(other.host_)),
      pending_(std::move(other.pending_)),
      written_(other.written_),
      temporary_(std::exchange(other.temporary_, false)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
    if (this != &other) {
        // The file held so far goes first, and if it is a temporary one it is also unlinked. The
        // self-assignment test above keeps an object from releasing its own file here.
        release();
        kind_ = std::exchange(other.kind_, Kind::closed);
        fd_ = std::exchange(other.fd_, -1);
        device_ = std::move(other.device_);
        host_ = std::move(other.host_);
        pending_ = std::move(other.pending_);
        written_ = other.written_;
        temporary_ = std::exchange(other.temporary_, false);
    }
    return *this;
}

// Takes ownership of fd. A negative one stands for an open the disk error handler chose to ignore:
// the file becomes a null sink, which reads as empty and swallows writes.
void DosFile::take_open(std::string host, int fd) {
    host_ = std::move(host);
    fd_ = fd;
    kind_ = fd < 0 ? Kind::null_sink : Kind::disk;
}

void DosFile::release() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    kind_ = Kind::closed;
    pending_.clear();
    // A temporary file that never took its name is no one's file.
    if (std::exchange(temporary_, false)) ::unlink(host_.c_str());
}

// Flushes a disk file's data to the disk. It does nothing for other kinds or after close(), so it
// has to come before dos_move_into_place, which closes the file.
void DosFile::sync() {
    if (kind_ != Kind::disk) return;
    const CallResult r =
        system_call(HostCall::sync, host_, kDiskWrite, [&] { return ::fsync(fd_); });
    // A full disk or an exhausted quota is raised as an error of its own, not as a DOS code, just
    // as close() does it.
    if (r.error == ENOSPC || r.error == EDQUOT) raise_error(1112);
    // A file system that keeps nothing to flush says so with EINVAL.
    if (r.failed() && r.error != EINVAL) raise_dos(dos_code(r.error));
}
// Closes with error reporting. The object is marked closed and its descriptor given up before
// anything can raise, so a second close() or the destructor finds nothing left to close. host_ and
// temporary_ stay as they are, because dos_move_into_place needs them afterwards.
void DosFile::close() {
    if (kind_ == Kind::closed) return;
    const Kind kind = kind_;
    const int fd = std::exchange(fd_, -1);
    std::string pending = std::move(pending_);
    const std::string device = device_;
    kind_ = Kind::closed;
    if (kind == Kind::printer_pipe) {
        DosDevices::print_job(device, pending);
        return;
    }
    if (fd < 0) return;
    // The real close is made even when a fault is injected, so the descriptor does not leak.
    // Nothing is repeated on EINTR, as Linux has by then already freed the descriptor and its
    // number may belong to another file.
    const int fault = take_fault(HostCall::close, host_);
    const int r = ::close(fd);
    const int error = fault != 0 ? fault : (r < 0 ? errno : 0);
    if (error == 0 || error == EINTR || !written_) return;
    // Only a written file can lose data at its close.
    if (error == ENOSPC || error == EDQUOT) raise_error(1112);
    if (error == EIO) raise_dos(kCriticalErrorBase + kCriticalWriteFault);
}

// Opens a device or a disk file by its DOS name. Writing creates the file or empties an existing
// one. When an error is raised after the descriptor has been taken, the destructor of the local
// file closes it.
DosFile dos_open(std::string_view name, OpenMode mode) {
    const std::string device = dos_device_name(name);
    if (!device.empty()) return DosDevices::open(device, mode);

    const ResolvedName target =
        resolve(name, mode == OpenMode::read ? kDosFileNotFound : kDosAccessDenied);
    // An empty last name means the path leads to a directory itself.
    if (target.name.empty()) raise_dos(kDosAccessDenied);  // a directory
    if (mode == OpenMode::read && !target.exists) raise_dos(kDosFileNotFound);
    DosFile file;
    const std::string host = target.host();
    const Unit& unit = mode == OpenMode::read ? kDiskRead : kDiskWrite;
    if (target.exists) {
        // Only regular files are opened: a FIFO or device could block or
        // act on being opened.
        struct stat st;
        const CallResult s =
            checked_call(HostCall::stat, host, unit, [&] { return ::stat(host.c_str(), &st); });
        // After an ignored stat the structure was never filled, so it must not be looked at.
        if (!s.ignored && !S_ISREG(st.st_mode)) raise_dos(kDosAccessDenied);
    }
    const CallResult r = checked_call(HostCall::open, host, unit,
                                      [&] { return ::open(host.c_str(), open_flags(mode), 0666); });
    file.take_open(host, r.ignored ? -1 : static_cast<int>(r.value));
    if (r.ignored) return file;
    // Checked again on the open descriptor, because the name may have come to stand for something
    // else between the stat and the open. Only then does the file go back to blocking mode.
    struct stat st;
    if (::fstat(file.fd_, &st) != 0 || !S_ISREG(st.st_mode)) raise_dos(kDosAccessDenied);
    ::fcntl(file.fd_, F_SETFL, ::fcntl(file.fd_, F_GETFL) & ~O_NONBLOCK);
    // A new file under a name that was just deleted, renamed away or set aside takes over the
    // owner and mode of the file that had it, so a save made by such steps keeps them.
    if (!target.exists && target.vacated != nullptr && target.vacated->has_owner)
        give_owner_and_mode(file.fd_, target.vacated->uid, target.vacated->gid,
                            target.vacated->mode);
    return file;
}

// Makes one read, so the count may be smaller than n; 0 means the end of the file, an ignored
// failure or a file that is not on disk.
std::size_t dos_read(DosFile& file, char* place, std::size_t n) {
    if (file.kind_ != DosFile::Kind::disk || n == 0) return 0;
    const CallResult r = checked_call(HostCall::read, file.host_, kDiskRead,
                                      [&] { return ::read(file.fd_, place, n); });
    return r.ignored ? 0 : static_cast<std::size_t>(r.value);
}

// Returns the bytes taken. On a full disk that is fewer than n, without an error, and the caller
// must compare. Zero bytes succeed on any kind of file, even a closed one.
std::size_t dos_write(DosFile& file, const char* bytes, std::size_t n) {
    if (n == 0) return 0;
    switch (file.kind_) {
        case DosFile::Kind::closed:
            raise_dos(6);
        case DosFile::Kind::null_sink:
            return n;
        case DosFile::Kind::printer_pipe:
        case DosFile::Kind::printer_file:
        case DosFile::Kind::port:
            return DosDevices::write(file, bytes, n);
        case DosFile::Kind::disk:
            break;
    }
    // Set before the first attempt, so that close() reports a failure even when the write itself
    // raised.
    file.written_ = true;
    auto& capacity = disk_capacity_left();
    // With a test capacity of 60 and n = 100, room is 60: the loop writes 60 bytes, the capacity
    // drops to 0 and 60 is returned. The next write then returns 0, as on a full disk.
    std::size_t room = capacity ? std::min(n, *capacity) : n;
    std::size_t done = 0;
    while (done < room) {
        const CallResult r = system_call(HostCall::write, file.host_, kDiskWrite, [&] {
            return ::write(file.fd_, bytes + done, room - done);
        });
        if (r.ignored) {
            // room is raised along with done so that the full n is reported, even when the
            // capacity had cut it down.
            done = room = n;  // a write let go counts as done
            break;
        }
        if (r.error == ENOSPC || r.error == EDQUOT) break;  // the disk is full
        if (r.failed()) raise_dos(dos_code(r.error));
        if (r.value == 0) break;
        done += static_cast<std::size_t>(r.value);
    }
    // An ignored write may count more bytes than were left; the min keeps the unsigned capacity
    // from wrapping below zero.
    if (capacity) *capacity -= std::min(*capacity, done);
    return done;
}

// The modification time of a disk file, or the current time for a device or null sink.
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
    // The first entry is the access time, which UTIME_OMIT leaves alone; only the modification
    // time is set.
    const timespec times[2] = {{0, UTIME_OMIT}, time.host};
    checked_call(HostCall::set_time, file.host_, kDiskWrite,
                 [&] { return ::futimens(file.fd_, times); });
}

namespace {

// Makes a change of a directory's entries last.
void sync_directory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // nothing to flush through
    const CallResult r = system_call(HostCall::sync, dir, kDiskWrite, [&] { return ::fsync(fd); });
    ::close(fd);
    if (r.failed() && r.error != EINVAL) raise_dos(dos_code(r.error));
}

// The regular file a resolved name stands for, if any: anything else is
// none of the program's files.
bool exists_as_file(const ResolvedName& r, struct stat& st) {
    // st is filled only when this returns true; for a free name the caller must not read it. An
    // existing name that is a directory or cannot be examined raises access denied.
    if (!r.exists) return false;
    if (r.name.empty() || ::stat(r.host().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        raise_dos(kDosAccessDenied);
    return true;
}

}  // namespace

// Creates a hidden file in the target's own directory, so that the later rename stays within one
// file system. The target is not touched. Until dos_move_into_place succeeds, the file is marked
// temporary and is unlinked when its DosFile is released.
DosFile dos_create_temporary(std::string_view name) {
    if (!dos_device_name(name).empty()) raise_dos(kDosAccessDenied);
    const ResolvedName target = resolve(name, kDosAccessDenied);
    if (target.name.empty()) raise_dos(kDosAccessDenied);
    struct stat st;
    const bool exists = exists_as_file(target, st);
    DosFile file;
    // A directory that may not be written raises nothing: the DosFile comes back without an open
    // file, and no name is tried.
    if (::access(target.dir.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM)) return file;
    for (unsigned n = 0;; ++n) {
        const std::string host =
            join(target.dir, "." + target.name + std::string(kTemporaryNameMark) +
                                 std::to_string(::getpid()) + "-" + std::to_string(n));
        const CallResult r = system_call(HostCall::open, host, kDiskWrite, [&] {
            return ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        });
        // O_EXCL refuses a name that is already there, perhaps left by an earlier process with the
        // same number, and the next n is tried. After n = 1000 the EEXIST is raised like other
        // failures.
        if (r.error == EEXIST && n < 1000) continue;
        if (r.failed()) raise_dos(dos_code(r.error));
        file.take_open(host, r.ignored ? -1 : static_cast<int>(r.value));
        if (r.ignored) return file;
        file.temporary_ = true;
        break;
    }
    // The file was created with mode 0600, so nobody else could read it meanwhile. It now takes
    // the owner and mode of the file it will replace, else those of the one that last held the
    // name, else what the umask gives a new file.
    if (exists) {
        give_owner_and_mode(file.fd_, st.st_uid, st.st_gid, st.st_mode & 07777);
    } else if (target.vacated != nullptr && target.vacated->has_owner) {
        give_owner_and_mode(file.fd_, target.vacated->uid, target.vacated->gid,
                            target.vacated->mode);
    } else {
        // The umask can only be read by setting it, so it is put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(file.fd_, 0666 & ~mask);
    }
    return file;
}

// Puts a finished temporary file under its real name, replacing an old file in one step. The close
// comes before the rename: if it reports lost data, the old file is still whole, and the temporary
// one is unlinked on release.
void dos_move_into_place(DosFile& temporary, std::string_view name) {
    const ResolvedName target = resolve(name, kDosAccessDenied);
    if (target.name.empty()) raise_dos(kDosAccessDenied);
    struct stat st;
    exists_as_file(target, st);
    const std::string to_host = target.host();
    const std::string from_host = temporary.host_;
    temporary.close();
    if (!temporary.temporary_) return;  // its creation was let go: nothing to move
    const CallResult r = checked_call(HostCall::rename, from_host, kDiskWrite,
                                      [&] { return ::rename(from_host.c_str(), to_host.c_str()); });
    if (r.ignored) return;
    // The mark must go before sync_directory, which may raise: the file has its final name by now
    // and release() must not unlink it.
    temporary.temporary_ = false;
    temporary.host_ = to_host;
    sync_directory(target.dir);
}

// Follows a symbolic link to the file behind it, so /srv/db/list.txt comes back as
// C:\srv\db\list.txt. A name that is no link, does not exist or cannot be followed is returned
// unchanged.
std::string dos_link_target(std::string_view name) {
    if (!dos_device_name(name).empty()) return std::string(name);
    const ResolvedName r = resolve(name, kDosAccessDenied);
    struct stat st;
    if (!r.exists || r.name.empty() || ::lstat(r.host().c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return std::string(name);
    char resolved[PATH_MAX];
    if (::realpath(r.host().c_str(), resolved) == nullptr) return std::string(name);
    // Spelled as on disk, so that it finds exactly this file.
    std::string dos = std::string("C:") + resolved;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return dos;
}

// The number of hard links of a regular file, 0 for anything else. Above 1, another name shares
// the contents, and putting a new file in place of this name would part the two.
int dos_link_count(std::string_view name) {
    if (!dos_device_name(name).empty()) return 0;
    const ResolvedName r = resolve(name, kDosAccessDenied);
    struct stat st;
    if (!r.exists || r.name.empty() || ::stat(r.host().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<int>(st.st_nlink);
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
    // Taken while the file is still there, but noted only after the removal has really happened;
    // dos_rename and dos_set_aside keep the same order.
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
    // If Readme.txt is to become README.TXT, both names resolve to the same host path. The target
    // is then rebuilt from the name as given, since the resolved one carries the old spelling.
    if (to.exists) {
        // Only a change of letter case may land on an existing name.
        if (to_host != from_host) raise_dos(kDosAccessDenied);
        to_host = join(to.dir, parse_name(new_name).components.back());
        if (to_host == from_host) return;
    }
    VacatedName vacated = vacating(from);
    const CallResult r = checked_call(HostCall::rename, from_host, kDiskWrite, [&]() -> long {
        // RENAME_NOREPLACE makes the kernel refuse a name that has appeared since it was resolved.
        // Where the kernel or file system lacks the flag, the name is looked up once more and a
        // plain rename follows.
        const int done =
            ::renameat2(AT_FDCWD, from_host.c_str(), AT_FDCWD, to_host.c_str(), RENAME_NOREPLACE);
        if (done < 0 && (errno == EINVAL || errno == ENOSYS) && !entry_exists(to_host))
            return ::rename(from_host.c_str(), to_host.c_str());
        return done;
    });
    if (!r.ignored) note_vacated(from, std::move(vacated));
}

// Takes a file out of its name without losing it: it is renamed to a hidden name in the same
// directory, to be returned by dos_put_back or removed by dos_drop_aside. Without a file, or when
// a failure is ignored, nothing has moved and nullopt is returned.
std::optional<DosAside> dos_set_aside(std::string_view name) {
    if (!dos_device_name(name).empty()) raise_dos(kDosAccessDenied);
    const ResolvedName r = resolve(name);
    struct stat st;
    if (!exists_as_file(r, st)) return std::nullopt;
    DosAside aside{r.host(), ""};
    // The empty name forces the first round; after that n counts up until the hidden name is free.
    for (unsigned n = 0; aside.hidden.empty() || entry_exists(aside.hidden); ++n)
        aside.hidden = join(r.dir, "." + r.name + std::string(kTemporaryNameMark) +
                                       std::to_string(::getpid()) + "-aside-" + std::to_string(n));
    VacatedName vacated = vacating(r);
    const CallResult result = checked_call(HostCall::remove, aside.host, kDiskWrite, [&]() -> long {
        // A read-only file is not deleted, as on DOS.
        if (::access(aside.host.c_str(), W_OK) != 0 && errno == EACCES) return -1;
        return ::rename(aside.host.c_str(), aside.hidden.c_str());
    });
    if (result.ignored) return std::nullopt;
    note_vacated(r, std::move(vacated));
    return aside;
}

// Raises nothing and asks no handler. If another file has taken the name meanwhile, it is kept and
// the set-aside file stays under its hidden name.
void dos_put_back(const DosAside& aside) {
    if (::renameat2(AT_FDCWD, aside.hidden.c_str(), AT_FDCWD, aside.host.c_str(),
                    RENAME_NOREPLACE) != 0 &&
        (errno == EINVAL || errno == ENOSYS) && !entry_exists(aside.host))
        ::rename(aside.hidden.c_str(), aside.host.c_str());
}

void dos_drop_aside(const DosAside& aside) {
    ::unlink(aside.hidden.c_str());
}

namespace {

// Whether this process may write a file, told from its mode and owner and
// the file system, without a system call per file: a listing of thousands
// of files would otherwise spend a third of its time asking.
class WritePermission {
  public:
    explicit WritePermission(const std::string& dir) : user_(::geteuid()) {
        struct statvfs fs;
        read_only_fs_ = ::statvfs(dir.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
        // The effective group is added by hand because getgroups need not include it. If the
        // second getgroups fails, max turns its -1 into 0 and only this group is left.
        groups_.push_back(::getegid());
        const int n = ::getgroups(0, nullptr);
        if (n > 0) {
            groups_.resize(1 + static_cast<std::size_t>(n));
            const int got = ::getgroups(n, groups_.data() + 1);
            groups_.resize(1 + static_cast<std::size_t>(std::max(got, 0)));
        }
    }
    bool operator()(const struct stat& st) const {
        if (read_only_fs_) return false;
        if (user_ == 0) return true;
        // The first class that fits decides alone, as in the kernel: with mode 0464 the owner may
        // not write, even as a member of the group that may. A read-only file system comes before
        // all this, for root too.
        if (st.st_uid == user_) return (st.st_mode & S_IWUSR) != 0;
        if (std::find(groups_.begin(), groups_.end(), st.st_gid) != groups_.end())
            return (st.st_mode & S_IWGRP) != 0;
        return (st.st_mode & S_IWOTH) != 0;
    }

  private:
    uid_t user_;
    bool read_only_fs_ = false;
    std::vector<gid_t> groups_;
};

}  // namespace

// Reads the whole directory at once into a sorted list, from which find_next hands out entries;
// changes made to the directory afterwards do not show. A new call discards the list of the last
// one.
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
        // system_call learns of failures from a negative result and errno, so the error
        // list_directory reports is passed on that way. A retry fills names afresh.
        errno = error;
        return error == 0 ? 0 : -1;
    });
    // Each entry is looked at relative to the directory, not by its whole
    // path: a directory of thousands of files is read in one go.
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct DirectoryFd {
        int fd;
        ~DirectoryFd() {
            if (fd >= 0) ::close(fd);
        }
    } const closes{dir_fd};
    const int at = dir_fd >= 0 ? dir_fd : AT_FDCWD;
    const WritePermission may_write(dir);
    std::unordered_map<std::string, std::size_t> by_upper_name;
    by_upper_name.reserve(names.size());
    for (const std::string& name : names) {
        const bool dots = name == "." || name == "..";
        if (dots && dir == "/") continue;  // the root has no . and ..
        // A dot file is listed only when it is asked for by its exact name and with the hidden
        // attribute; a wildcard does not show it.
        const bool hidden = name.front() == '.' && !dots;
        if (!dos_name_matches(wanted, name)) continue;
        if (hidden && !(exact && (attributes & kAttrHidden))) continue;
        struct stat st;
        const std::string host = dir_fd >= 0 ? name : join(dir, name);
        // Links are followed, so a link to a directory is listed as a directory. A dangling link,
        // or a file deleted since the listing, is left out.
        if (::fstatat(at, host.c_str(), &st, 0) != 0) continue;
        DosFindEntry e;
        if (S_ISDIR(st.st_mode)) {
            if (!(attributes & kAttrDirectory)) continue;
            e.attributes = kAttrDirectory;
        } else if (S_ISREG(st.st_mode)) {
            e.attributes = kAttrArchive;
            // The size field has 32 bits, so a file of 5 GB shows as 4294967295 instead of a
            // wrapped, small number.
            e.size = static_cast<std::uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
        } else {
            continue;  // FIFOs, sockets and devices are never listed
        }
        if (hidden) e.attributes |= kAttrHidden;
        if (!may_write(st)) e.attributes |= kAttrReadOnly;
        e.name = upper(name);
        e.time.host = st.st_mtim;
        // Of names that differ only in case, list the one a lookup finds.
        const auto seen = by_upper_name.find(e.name);
        if (seen != by_upper_name.end()) {
            // With Data.txt and DATA.TXT both present, the one already in capitals takes the slot
            // whichever came first; otherwise the first one met stays.
            if (name == e.name) found_[seen->second] = e;
            continue;
        }
        by_upper_name[e.name] = found_.size();
        found_.push_back(std::move(e));
    }
    // Sorted only now, since by_upper_name holds positions in found_ that sorting would make
    // wrong.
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

// The host file system is a single drive, so choosing it changes nothing and any other number is
// an error.
void dos_set_current_drive(int drive) {
    if (drive != kHostDrive + 1) raise_error(1108);
}

void dos_change_directory(std::string_view path) {
    const ParsedName p = parse_name(path);
    const std::string dir = walk_directories(p.start, p.components, p.components.size());
    // Entering a directory takes search permission, which is what X_OK asks for. The process
    // itself does not change directory; the new one is kept in current_directory(), and a raised
    // error leaves the old one standing.
    checked_call(HostCall::change_dir, dir, kDiskRead, [&]() -> long {
        if (::access(dir.c_str(), X_OK) != 0) return -1;
        return 0;
    });
    current_directory() = dir;
}

// Compares device and inode, so two spellings, a symbolic link and its target, or two hard links
// count as the same file. If either name does not exist the answer is false, even for equal names.
bool dos_same_file(std::string_view a, std::string_view b) {
    if (!dos_device_name(a).empty() || !dos_device_name(b).empty()) return false;
    const ResolvedName ra = resolve(a, kDosAccessDenied);
    const ResolvedName rb = resolve(b, kDosAccessDenied);
    if (!ra.exists || !rb.exists) return false;
    struct stat sa, sb;
    return ::stat(ra.host().c_str(), &sa) == 0 && ::stat(rb.host().c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The file need not exist. A device gives back its DOS device name instead of a path.
std::string dos_host_path(std::string_view name) {
    const std::string device = dos_device_name(name);
    if (!device.empty()) return device;
    return resolve(name, kDosAccessDenied).host();
}

}  // namespace kalm

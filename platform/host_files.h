// The DOS file system as the program sees it, on the host's: drive C: is the
// host root, names are case-blind with backslashes, DOS error codes come back
// as run-time errors 7000 + code, and hardware-like failures go to the disk
// error handler first. The one place that makes POSIX file calls.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalm {

// DOS error codes the face raises (as 7000 + code).
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidDrive = 15;
constexpr int kDosNotSameDevice = 17;
constexpr int kDosGeneralFailure = 31;
// A name longer than the program's 63-character work fields.
constexpr int kDosNameTooLong = 206;
constexpr std::size_t kMaxFileNameLength = 63;

// Critical error codes handed to the disk error handler.
constexpr int kCriticalWriteProtected = 0;
constexpr int kCriticalNotReady = 2;
constexpr int kCriticalDataError = 4;
constexpr int kCriticalOutOfPaper = 9;
constexpr int kCriticalWriteFault = 10;
constexpr int kCriticalReadFault = 11;
// Cancel turns critical code c into DOS error 19 + c.
constexpr int kCriticalErrorBase = 19;

// The only drive: C:, drive number 2 counted from A = 0.
constexpr int kHostDrive = 2;

// DOS file attributes.
constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrVolume = 0x08;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;

// What the disk error handler is told about a failing operation.
enum class DiskErrorKind { device = 0, disk_read = 1, disk_write = 2 };
struct DiskErrorInfo {
    DiskErrorKind kind = DiskErrorKind::disk_read;
    int drive = kHostDrive;  // 0 = A, for disks
    std::string device;      // up to 8 characters, for devices
    int code = 0;            // critical error code 0..12
};
enum class DiskErrorAnswer { cancel = 0, retry = 1, ignore = 2 };
using DiskErrorHandler = std::function<DiskErrorAnswer(const DiskErrorInfo&)>;

// Installs a handler and returns the one it replaces. With none installed a
// hardware failure is cancelled at once.
DiskErrorHandler set_disk_error_handler(DiskErrorHandler handler);

// The system calls the fault injection can fail.
enum class HostCall {
    open,
    read,
    write,
    close,
    remove,
    rename,
    find,
    stat,
    set_time,
    change_dir,
    sync,
};

// Fault injection for tests: the next `times` calls of `call` (whose host
// path contains `path_part`, when given) fail with `error` (an errno);
// times < 0 keeps failing until cleared.
void inject_host_fault(HostCall call, int error, int times = 1, std::string path_part = "");
void clear_host_faults();
// After this many more bytes written to disk files, writes come up short as
// on a full disk; nullopt for no limit.
void set_disk_capacity(std::optional<std::size_t> bytes);
// For tests: called before every system call that may fail (and so before
// every step that changes the disk), with the call and its host path; a
// test looks at the disk there as a crash would leave it.
using HostCallObserver = std::function<void(HostCall, std::string_view)>;
void set_host_call_observer(HostCallObserver observer);

// Watches for failures let go with Ignore at the disk error prompt while it
// lives: a write that was ignored never counts as done.
class IgnoredFailures {
  public:
    IgnoredFailures();
    // 0 when nothing was ignored, else the error a Cancel of the latest
    // ignored failure would have raised (7000 + 19 + critical code).
    int error() const;

  private:
    std::uint64_t start_;
};

// The modification time of a file, to the nanosecond.
struct DosFileTime {
    timespec host{};
    std::uint16_t dos_date() const;  // (year - 1980) << 9 | month << 5 | day
    std::uint16_t dos_time() const;  // hour << 11 | minute << 5 | second / 2
};

enum class OpenMode { read, write };

// An open DOS file or device. Closed when it goes out of scope, whatever
// happened; close() reports what a final close may still find (a full
// disk, a printer that failed).
class DosFile {
  public:
    DosFile() = default;
    ~DosFile();
    DosFile(DosFile&& other) noexcept;
    DosFile& operator=(DosFile&& other) noexcept;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;

    bool is_open() const { return kind_ != Kind::closed; }
    bool is_device() const { return kind_ != Kind::closed && kind_ != Kind::disk; }
    void close();
    // Flushes what was written to the disk itself; a full disk raises 1112.
    void sync();

  private:
    enum class Kind { closed, disk, null_sink, printer_file, printer_pipe, port };
    friend class DosDevices;
    friend DosFile dos_open(std::string_view, OpenMode);
    friend std::size_t dos_read(DosFile&, char*, std::size_t);
    friend std::size_t dos_write(DosFile&, const char*, std::size_t);
    friend DosFileTime dos_file_time(const DosFile&);
    friend void dos_set_file_time(DosFile&, const DosFileTime&);
    friend DosFile dos_create_temporary(std::string_view);
    friend void dos_move_into_place(DosFile&, std::string_view);
    // Takes the descriptor an open gave for the host path; -1, for an open
    // let go with Ignore, makes a file that takes writes and keeps nothing.
    void take_open(std::string host, int fd);
    void release() noexcept;

    Kind kind_ = Kind::closed;
    int fd_ = -1;
    std::string device_;   // the device's DOS name
    std::string host_;     // host path, for faults and messages
    std::string pending_;  // printer output waiting for lpr
    bool written_ = false;
    bool temporary_ = false;  // removed from the disk when released
};

// Opens a name for reading (it must exist) or for writing (created when
// missing, truncated when present). Raises 7000 + code.
DosFile dos_open(std::string_view name, OpenMode mode);
// Reads up to n bytes; 0 at the end of the file.
std::size_t dos_read(DosFile& file, char* place, std::size_t n);
// Writes n bytes and returns how many were stored (fewer on a full disk).
std::size_t dos_write(DosFile& file, const char* bytes, std::size_t n);
DosFileTime dos_file_time(const DosFile& file);
void dos_set_file_time(DosFile& file, const DosFileTime& time);

// A new, empty file beside the file a name stands for (in the same
// directory), under a hidden name of its own, with that file's permissions
// and owner (or those of the file last vacated under the name). Removed
// from the disk when it is released, unless dos_move_into_place took it. A
// name that stands for anything but a regular file raises 7005; in a
// directory that takes no new names from us the file comes back closed.
DosFile dos_create_temporary(std::string_view name);
// Every temporary file's host name carries this, after the file's own name.
constexpr std::string_view kTemporaryNameMark = ".~";
// Closes a temporary file and gives it the name, in place of whatever file
// has it, then makes the change last (the directory is flushed too).
void dos_move_into_place(DosFile& temporary, std::string_view name);
// The name of the file a symbolic link finally points to, as a DOS name;
// the name itself when it is no link (or a broken one).
std::string dos_link_target(std::string_view name);
// How many names (hard links) the file has; 0 when it does not exist.
int dos_link_count(std::string_view name);

void dos_delete(std::string_view name);
// Renames or moves within the drive; an existing new name is refused (5).
void dos_rename(std::string_view old_name, std::string_view new_name);
// A file moved out of the way under a hidden name, as a delete would take
// it away (faults and the disk error prompt as for dos_delete, a read-only
// file refused with 5), so that it can still be put back.
struct DosAside {
    std::string host;
    std::string hidden;
};
// nullopt when there is no such file (or the move was let go with Ignore).
std::optional<DosAside> dos_set_aside(std::string_view name);
// Best effort, for undoing a step that failed: the file gets its name back
// unless another took it meanwhile.
void dos_put_back(const DosAside& aside);
// The file is deleted for good.
void dos_drop_aside(const DosAside& aside);

// One entry found by a directory search; the name in upper case.
struct DosFindEntry {
    std::string name;
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    DosFileTime time;
};

// A directory search (find first, find next). The directory is read whole
// at the first call, so no descriptor stays open between calls.
class DosDirectorySearch {
  public:
    // Regular files always match; `attributes` adds hidden, system and
    // directory entries. False when nothing matches; a missing directory
    // raises 7003.
    bool find_first(std::string_view pattern, std::uint8_t attributes, DosFindEntry& entry);
    bool find_next(DosFindEntry& entry);

  private:
    std::vector<DosFindEntry> found_;
    std::size_t next_ = 0;
};

// DOS wildcard match of a file name against a pattern, case-blind: name and
// extension split at the last dot, '*' matches the rest of its part, '?'
// one character.
bool dos_name_matches(std::string_view pattern, std::string_view name);

// DOS names fold only the letters a..z to upper case.
constexpr char dos_upper_char(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when two names are spelled alike but for letter case, as the disk
// compares names.
bool dos_same_name(std::string_view a, std::string_view b);

// The device a name stands for ("PRN", "LPT1".."LPT9", "COM1".."COM9",
// upper case, without the colon it may carry), "" when it names a file.
std::string dos_device_name(std::string_view name);

// Drives count from A = 1 here, as the drive calls do.
int dos_current_drive();
// Raises 1108 for any drive but C:.
void dos_set_current_drive(int drive);
// "C:\SRC\LIB", upper case; "C:\" at the root.
std::string dos_current_directory();
// A host path as DOS shows it, the same way: drive C: is the host root.
std::string dos_form_of_host_path(std::string_view host);
// Makes the directory current; raises 7003 when it is not one.
void dos_change_directory(std::string_view path);

// True when both names exist and are the same file on the host (one name
// may be another's case variant, a link, or a path through other folders).
bool dos_same_file(std::string_view a, std::string_view b);

// The host path a DOS name stands for (the name need not exist), for tests
// and messages; raises like an open would for a bad path.
std::string dos_host_path(std::string_view name);

}  // namespace kalm

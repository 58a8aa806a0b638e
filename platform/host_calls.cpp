/*
 * Holds what surrounds a host call: faults injected to make it fail, the translation of errno
 * values to DOS and critical error codes, and the question to the installed handler of what to do
 * next. All of it shares one CallsState, reached through calls_state. Failures the handler ignores
 * are counted there, and IgnoredFailures compares that count with its own starting point.
 */
#include "platform/host_calls.h"

#include <utility>
#include <vector>

#include "runtime/machine.h"

namespace kalm {
namespace host {
namespace {

struct HostFault {
    HostCall call;
    int error;
    // Calls still to fail; zero or less makes the fault last until the faults are cleared.
    int times;
    std::string path_part;
};

struct CallsState {
    DiskErrorHandler handler;
    std::vector<HostFault> faults;
    std::optional<std::size_t> capacity_left;
    HostCallObserver observer;
    std::uint64_t ignored = 0;  // failures let go at the prompt, ever
    int last_ignored_code = 0;
};

CallsState& calls_state() {
    return run_state<CallsState>();
}

}  // namespace

// Returns the error to inject, or 0 for none. The earliest injected fault that matches wins, and
// one call uses up one of its times. With times 2, two calls fail and the third falls through to
// later faults.
int take_fault(HostCall call, std::string_view host) {
    if (calls_state().observer) {
        // The observer may replace itself; call a copy.
        const HostCallObserver observe = calls_state().observer;
        observe(call, host);
    }
    // The observer has already run, so a fault it injects can hit this very call.
    auto& faults = calls_state().faults;
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->call != call) continue;
        if (!it->path_part.empty() && host.find(it->path_part) == std::string_view::npos) continue;
        // Copied first, since the erase below destroys the entry.
        const int error = it->error;
        if (it->times > 0 && --it->times == 0) faults.erase(it);
        return error;
    }
    return 0;
}

// Returns -1 for an error that is not critical. The unit matters: ENOSPC means out of paper on a
// device but gives -1 on a disk, where dos_code turns it into access denied.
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
        // An errno not listed above, even 0, still yields a failure code.
        default:
            return kDosGeneralFailure;
    }
}

DiskErrorAnswer ask_handler(const Unit& unit, int code) {
    DiskErrorHandler& handler = calls_state().handler;
    // With no handler the answer is cancel and nothing is counted as ignored.
    if (!handler) return DiskErrorAnswer::cancel;
    DiskErrorInfo info;
    info.kind = unit.kind;
    info.drive = kHostDrive;
    info.device = unit.device.substr(0, 8);
    info.code = code;
    // The handler may replace itself; call a copy.
    DiskErrorHandler call = handler;
    const DiskErrorAnswer answer = call(info);
    if (answer == DiskErrorAnswer::ignore) {
        ++calls_state().ignored;
        calls_state().last_ignored_code = code;
    }
    return answer;
}

std::optional<std::size_t>& disk_capacity_left() {
    return calls_state().capacity_left;
}

}  // namespace host

DiskErrorHandler set_disk_error_handler(DiskErrorHandler handler) {
    // Hands back the previous handler, so a caller can put it back later.
    return std::exchange(host::calls_state().handler, std::move(handler));
}

void inject_host_fault(HostCall call, int error, int times, std::string path_part) {
    host::calls_state().faults.push_back({call, error, times, std::move(path_part)});
}

void clear_host_faults() {
    host::calls_state().faults.clear();
}

void set_disk_capacity(std::optional<std::size_t> bytes) {
    host::calls_state().capacity_left = bytes;
}

void set_host_call_observer(HostCallObserver observer) {
    host::calls_state().observer = std::move(observer);
}

IgnoredFailures::IgnoredFailures() : start_(host::calls_state().ignored) {}

int IgnoredFailures::error() const {
    const auto& s = host::calls_state();
    // The count is compared, not the code, so a repeat of the same failure still shows. If the
    // count was 3 at the start and is 5 now, the result carries the code of the fifth.
    return s.ignored == start_ ? 0 : 7000 + kCriticalErrorBase + s.last_ignored_code;
}

}  // namespace kalm

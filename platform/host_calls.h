// The host's system calls as the DOS face makes them: each through the
// fault injection, repeated on EINTR, and a hardware-like failure handed to
// the disk error handler for Retry, Cancel or Ignore. For the host file
// modules only.
#pragma once

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host_files.h"
#include "platform/host_names.h"

namespace kalm::host {

// The error injected for this call on this host path, or 0; the test's
// observer hears of the call first.
int take_fault(HostCall call, std::string_view host);

// What the disk error handler is told about a unit: a disk read, a disk
// write, or a device by name.
struct Unit {
    DiskErrorKind kind;
    std::string device;
};
inline const Unit kDiskRead{DiskErrorKind::disk_read, ""};
inline const Unit kDiskWrite{DiskErrorKind::disk_write, ""};

// The critical error code a host error stands for, or -1 for a plain one.
int critical_code(int error, const Unit& unit);
// DOS's code for a plain host error.
int dos_code(int error);
DiskErrorAnswer ask_handler(const Unit& unit, int code);

// The bytes a disk may still take before it is full, when a test set a
// capacity.
std::optional<std::size_t>& disk_capacity_left();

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

}  // namespace kalm::host

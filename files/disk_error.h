// The disk error prompt: the program's own answer to a hardware failure in
// the middle of a file or device operation. It describes the failure in the
// current window and asks "Retry, Cancel or Ignore (r/c/i): ".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"

namespace kalm {

// Puts the prompt in place of the host's handler (at program start) and
// puts the previous handler back (at program end).
void install_disk_error_handler();
void remove_disk_error_handler();

// The handler itself: break checking off for the dialogue, then the answer.
DiskErrorAnswer handle_disk_error(const DiskErrorInfo& info);

// The lines that describe a failure: one for a device, two for a disk.
std::vector<std::string> describe_disk_error(int code, DiskErrorKind kind, int drive,
                                             std::string_view device);

// Writes the description and the question into the current window and
// reads the answer; any other key rings the bell.
DiskErrorAnswer ask_disk_error(int code, DiskErrorKind kind, int drive, std::string_view device);

}  // namespace kalm

// The crash recovery copy of a file's text: kept in the user's state
// directory under a name made from the file's host path, holding the text
// as it is in memory (LF line ends), so that a kill or a power cut loses
// no more than the last moments of typing.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_form.h"
#include "platform/host_store.h"

namespace kalm {

constexpr std::string_view kRecoveryExtension = ".recover";

// The host path of the recovery copy of a DOS file name; "" when there is
// no state directory or the name stands for no host file.
std::string recovery_copy_path(std::string_view file_name);

// Writes the copy in place of the earlier one, making the state directory
// when it is missing; 0 or the host error.
int write_recovery_copy(const std::string& path, std::string_view text);
void remove_recovery_copy(const std::string& path);

struct RecoveryCopy {
    std::string path;
    std::string text;
    timespec time{};
};

// The file's recovery copy when it is newer than the file and holds a text
// the editor can take. A copy older than the file (which was written since)
// is moved aside in the state directory, never offered and never lost.
std::optional<RecoveryCopy> find_recovery_copy(std::string_view file_name);

// Keeps the copy's text beside its file as a rescue does (keep_text_aside)
// and removes the copy once that is done; where the text went, or why it
// could not be kept (the copy then stays).
KeptFile set_recovery_copy_aside(const RecoveryCopy& copy, std::string_view file_name,
                                 LineEnds line_ends);

}  // namespace kalm

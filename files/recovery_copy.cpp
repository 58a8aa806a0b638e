/*
 * Maps a DOS file name to one copy path in the state directory and writes, finds, retires and
 * removes the copy there. The path is derived afresh from the name each time, so writing and a
 * later search meet without any index. Finding a copy can also change the disk, because a stale
 * one is moved aside during the search.
 */
#include "files/recovery_copy.h"

#include "files/rescue.h"
#include "files/whole_file.h"
#include "platform/host_files.h"
#include "platform/platform.h"
#include "runtime/errors.h"
#include "runtime/machine.h"

namespace kalm {
namespace {

// A name longer than this is cut, with a hash of the whole path, so that
// it stays within the file system's 255 bytes.
constexpr std::size_t kLongestEncodedPath = 180;

// The host path made into one file name: '%' and '/' written as %25 and
// %2F, so that no two paths give the same name.
std::string encoded_path(std::string_view path) {
    std::string name;
    for (const char c : path) {
        if (c == '%')
            name += "%25";
        else if (c == '/')
            name += "%2F";
        else
            name += c;
    }
    // The length tested is the encoded one: 100 slashes already make 300 characters. A longer name
    // keeps its last 180 characters, where the file's own name stands, plus '~' and 16 hex digits;
    // with ".recover" that makes 205 bytes.
    if (name.size() <= kLongestEncodedPath) return name;
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : path) {
        // The cast keeps bytes above 127 from being sign-extended, which would change the hash
        // where char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string tail = "~";
    for (int shift = 60; shift >= 0; shift -= 4) tail += kHex[(hash >> shift) & 0xF];
    return name.substr(name.size() - kLongestEncodedPath) + tail;
}

// Equal times give false, so a copy stamped exactly like its file counts as stale.
bool newer(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The size limit is strict because reading a file treats a full buffer as too long; a NUL would
// cut the text.
bool editable(std::string_view text) {
    return text.size() < kMaxReadBuffer && text.find('\0') == std::string_view::npos;
}

// Out of the way of this run's own copy, in the same directory.
void move_aside(const std::string& path, const std::string& bytes) {
    const std::size_t slash = path.rfind('/');
    const KeptFile k =
        keep_new_host_file(path.substr(0, slash), path.substr(slash + 1) + ".old", bytes);
    // The old copy goes only after its bytes are kept elsewhere.
    if (k.error == 0) remove_recovery_copy(path);
}

}  // namespace

std::string recovery_copy_path(std::string_view file_name) {
    const std::string& dir = platform().start_data().state_directory;
    if (dir.empty() || file_name.empty()) return "";
    std::string host;
    if (trap_errors([&] { host = dos_host_path(file_name); }) != 0 || host.empty() ||
        host.front() != '/')
        return "";
    std::string path = dir;
    if (path.back() != '/') path += '/';
    // Resolving the real path first lets names that reach one file through links share one copy.
    return path + encoded_path(host_real_path(host)) + std::string(kRecoveryExtension);
}

int write_recovery_copy(const std::string& path, std::string_view text) {
    if (ready_state_directory().empty()) return ENOENT;
    return replace_host_file(path, text);
}

void remove_recovery_copy(const std::string& path) {
    if (!path.empty()) remove_host_file(path);
}

std::optional<RecoveryCopy> find_recovery_copy(std::string_view file_name) {
    const std::string path = recovery_copy_path(file_name);
    if (path.empty()) return std::nullopt;
    const std::optional<timespec> copy_time = host_file_time(path);
    if (!copy_time) return std::nullopt;
    std::optional<std::string> text = read_host_file(path);
    if (!text) return std::nullopt;
    std::string host;
    trap_errors([&] { host = dos_host_path(file_name); });
    const std::optional<timespec> file_time = host_file_time(host);
    // Without a time for the file there is nothing to compare, and the copy remains a candidate.
    if (file_time && !newer(*copy_time, *file_time)) {
        move_aside(path, *text);
        return std::nullopt;
    }
    // An unsuitable copy is left where it is.
    if (!editable(*text)) return std::nullopt;
    return RecoveryCopy{path, std::move(*text), *copy_time};
}

KeptFile set_recovery_copy_aside(const RecoveryCopy& copy, std::string_view file_name,
                                 LineEnds line_ends) {
    const KeptFile k = keep_text_aside(file_name, copy.text, line_ends);
    if (k.error == 0) remove_recovery_copy(copy.path);
    return k;
}

}  // namespace kalm

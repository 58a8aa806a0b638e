#include "files/whole_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/errors.h"
#include "runtime/heap.h"

namespace kalm {
namespace {

constexpr char kCtrlZ = 26;
// Free memory below this after the read buffer means memory, not the
// 65520-byte cap, limited the read.
constexpr std::size_t kMemoryLimitMargin = 1024;
constexpr std::size_t kTranslationChunk = 16384;

std::string_view up_to_nul(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

}  // namespace

bool is_printer_or_port(std::string_view name) {
    return !dos_device_name(name).empty();
}

ChunkRead read_chunk(DosFile& file, char* place, std::size_t count) {
    const std::size_t read = dos_read(file, place, count);
    char* const end = std::remove(place, place + read, '\r');
    return {read, static_cast<std::size_t>(end - place)};
}

void write_chunk(DosFile& file, const char* bytes, std::size_t count) {
    if (count == 0) return;
    if (dos_write(file, bytes, count) < count) raise_error(kErrorDiskFull);
}

std::string read_file_to_string(std::string_view name) {
    const std::size_t size = std::min(free_memory(), kMaxReadBuffer);
    HeapCharge charge(size);
    std::string buffer(size, '\0');
    std::size_t remaining = size;
    std::size_t filled = 0;
    {
        DosFile file = dos_open(name, OpenMode::read);
        while (remaining > 0) {
            const ChunkRead chunk = read_chunk(file, buffer.data() + filled, remaining);
            if (chunk.read == 0) break;
            filled += chunk.kept;
            remaining -= chunk.kept;
        }
        file.close();
    }
    // A full buffer means the file did not fit, even when it ended there.
    if (remaining == 0) raise_error(free_memory() > kMemoryLimitMargin ? kErrorTextTooLong : 1001);
    buffer.resize(filled);
    const auto ctrl_z = buffer.find(kCtrlZ);
    if (ctrl_z != std::string::npos) buffer.resize(ctrl_z);
    const auto nul = buffer.find('\0');
    if (nul != std::string::npos) buffer.resize(nul);
    buffer.shrink_to_fit();
    return buffer;
}

void write_translated_text(DosFile& file, std::string_view text) {
    text = up_to_nul(text);
    if (text.empty()) return;
    // Twice the text is the most the translation can need.
    const std::size_t size = std::min(2 * text.size(), kTranslationChunk);
    HeapCharge charge;
    if (stack_below(size + kTranslationChunk)) charge.resize(size);
    std::vector<char> chunk(size);
    std::size_t used = 0;
    for (const char c : text) {
        // A CR LF pair stays in one chunk.
        if (used + (c == '\n' ? 2 : 1) > size) {
            write_chunk(file, chunk.data(), used);
            used = 0;
        }
        if (c == '\n') {
            chunk[used++] = '\r';
            chunk[used++] = '\n';
        } else {
            chunk[used++] = c == '\r' ? ' ' : c;
        }
    }
    write_chunk(file, chunk.data(), used);
}

void write_string_to_file(std::string_view name, std::string_view text) {
    const std::string device = dos_device_name(name);
    DosFile file = dos_open(device.empty() ? up_to_nul(name) : device, OpenMode::write);
    write_translated_text(file, text);
    file.close();
}

void copy_file(std::string_view source, std::string_view destination) {
    std::size_t size = free_memory() / 512 * 512;
    if (size == 0) size = 4096;
    HeapCharge charge(size);
    std::vector<char> chunk(size);
    DosFile from = dos_open(source, OpenMode::read);
    // Opening a file onto itself for writing would empty it before it is
    // read: the copy is already there.
    if (dos_same_file(source, destination)) return;
    DosFile to = dos_open(destination, OpenMode::write);
    for (;;) {
        const std::size_t n = dos_read(from, chunk.data(), size);
        if (n == 0) break;
        write_chunk(to, chunk.data(), n);
    }
    dos_set_file_time(to, dos_file_time(from));
    to.close();
    from.close();
}

bool file_exists(std::string_view name) {
    try {
        DosDirectorySearch search;
        DosFindEntry entry;
        return search.find_first(name, kAttrHidden | kAttrSystem, entry);
    } catch (const RunError& e) {
        if (e.number() == 7000 + kDosPathNotFound) return false;
        throw;
    }
}

void create_empty_file(std::string_view name) {
    DosFile file = dos_open(name, OpenMode::write);
    file.close();
}

void delete_file(std::string_view name) {
    try {
        dos_delete(name);
    } catch (const RunError& e) {
        if (e.number() != 7000 + kDosFileNotFound) throw;
    }
}

void rename_file(std::string_view old_name, std::string_view new_name) {
    dos_rename(old_name, new_name);
}

void set_current_directory(std::string_view path) {
    path = up_to_nul(path);
    const int previous_drive = dos_current_drive();
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = dos_upper_char(path[0]);
        if (letter < 'A' || letter > 'Z') raise_error(kErrorNoSuchDrive);
        dos_set_current_drive(letter - 'A' + 1);
        rest = path.substr(2);
    }
    if (rest.empty() || rest == ".") return;
    try {
        // A relative path is taken from the drive's current directory,
        // which is where the face resolves it from.
        dos_change_directory(rest);
    } catch (...) {
        dos_set_current_drive(previous_drive);
        throw;
    }
}

}  // namespace kalm

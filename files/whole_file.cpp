#include "files/whole_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "files/replace_file.h"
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

// Watches the raw bytes of a file go by for its first line end and for the
// first NUL or Ctrl-Z, where its text will be cut.
class LineEndScan {
  public:
    void take(const char* bytes, std::size_t n) {
        if (!cut_ && n > 0) {
            const std::string_view raw(bytes, n);
            const auto at = raw.find_first_of(std::string_view("\0\x1A", 2));
            if (at != std::string_view::npos) cut_ = seen_ + at;
        }
        seen_ += n;
        if (found_ || n == 0) return;
        const void* lf = std::memchr(bytes, '\n', n);
        if (lf == nullptr) {
            last_was_cr_ = bytes[n - 1] == '\r';
            return;
        }
        const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes);
        found_ = true;
        form_ = (i > 0 ? bytes[i - 1] == '\r' : last_was_cr_) ? LineEnds::cr_lf : LineEnds::lf;
    }
    bool found() const { return found_; }
    LineEnds form() const { return form_; }
    // The file's bytes from its first NUL on, or after its first Ctrl-Z.
    std::size_t bytes_after_cut(char cut_by) const {
        if (!cut_) return 0;
        return seen_ - *cut_ - (cut_by == kCtrlZ ? 1 : 0);
    }

  private:
    std::size_t seen_ = 0;
    std::optional<std::size_t> cut_;
    bool found_ = false;
    bool last_was_cr_ = false;
    LineEnds form_ = LineEnds::lf;
};

ChunkRead read_chunk_scanning(DosFile& file, char* place, std::size_t count, LineEndScan& scan) {
    const std::size_t read = dos_read(file, place, count);
    scan.take(place, read);
    char* const end = std::remove(place, place + read, '\r');
    return {read, static_cast<std::size_t>(end - place)};
}

// What the cut at the first Ctrl-Z or NUL leaves out of the file; the
// Ctrl-Z end mark and the Ctrl-Z padding after it are no loss.
std::size_t bytes_not_loaded(std::string_view filled, std::size_t cut, const LineEndScan& scan) {
    if (cut >= filled.size()) return 0;
    if (filled[cut] == kCtrlZ &&
        filled.substr(cut + 1).find_first_not_of(kCtrlZ) == std::string_view::npos)
        return 0;
    return scan.bytes_after_cut(filled[cut]);
}

}  // namespace

bool is_printer_or_port(std::string_view name) {
    return !dos_device_name(name).empty();
}

ChunkRead read_chunk(DosFile& file, char* place, std::size_t count) {
    LineEndScan unused;
    return read_chunk_scanning(file, place, count, unused);
}

void write_chunk(DosFile& file, const char* bytes, std::size_t count) {
    if (count == 0) return;
    if (dos_write(file, bytes, count) < count) raise_error(kErrorDiskFull);
}

std::string read_file_to_string(std::string_view name) {
    FileForm unused;
    return read_file_to_string(name, unused);
}

std::string read_file_to_string(std::string_view name, FileForm& form) {
    const std::size_t size = std::min(free_memory(), kMaxReadBuffer);
    HeapCharge charge(size);
    std::string buffer(size, '\0');
    std::size_t remaining = size;
    std::size_t filled = 0;
    LineEndScan scan;
    {
        DosFile file = dos_open(name, OpenMode::read);
        while (remaining > 0) {
            const ChunkRead chunk =
                read_chunk_scanning(file, buffer.data() + filled, remaining, scan);
            if (chunk.read == 0) break;
            filled += chunk.kept;
            remaining -= chunk.kept;
        }
        file.close();
    }
    // A full buffer means the file did not fit, even when it ended there.
    if (remaining == 0) raise_error(free_memory() > kMemoryLimitMargin ? kErrorTextTooLong : 1001);
    buffer.resize(filled);
    const std::size_t cut = std::min(buffer.find(kCtrlZ), buffer.find('\0'));
    form.line_ends = scan.form();
    form.bytes_not_loaded = bytes_not_loaded(buffer, cut, scan);
    if (cut != std::string::npos) buffer.resize(cut);
    buffer.shrink_to_fit();
    return buffer;
}

LineEnds line_ends_of_file(std::string_view name) {
    if (is_printer_or_port(name)) return LineEnds::cr_lf;
    LineEndScan scan;
    try {
        DosFile file = dos_open(name, OpenMode::read);
        char chunk[4096];
        while (!scan.found()) {
            const std::size_t n = dos_read(file, chunk, sizeof chunk);
            if (n == 0) break;
            scan.take(chunk, n);
        }
    } catch (const RunError&) {
        // A file that cannot be read is not the text's to take a form from.
        return LineEnds::lf;
    }
    return scan.form();
}

void write_translated_text(DosFile& file, std::string_view text, LineEnds line_ends) {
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
            if (line_ends == LineEnds::cr_lf) chunk[used++] = '\r';
            chunk[used++] = '\n';
        } else {
            chunk[used++] = c == '\r' ? ' ' : c;
        }
    }
    write_chunk(file, chunk.data(), used);
}

void write_string_to_file(std::string_view name, std::string_view text, LineEnds line_ends) {
    const std::string device = dos_device_name(name);
    // The printer and the ports are DOS's own: they always get CR LF.
    if (!device.empty()) {
        DosFile file = dos_open(device, OpenMode::write);
        write_translated_text(file, text, LineEnds::cr_lf);
        file.close();
        return;
    }
    replace_file(
        up_to_nul(name), [&](DosFile& file) { write_translated_text(file, text, line_ends); },
        BackupRule::none);
}

void copy_file(std::string_view source, std::string_view destination) {
    std::size_t size = free_memory() / 512 * 512;
    if (size == 0) size = 4096;
    HeapCharge charge(size);
    std::vector<char> chunk(size);
    // The source is opened first, so that a missing one fails before
    // anything is made; a file with more than one name is written twice
    // (safely, then in place) and reads its source again for that.
    std::optional<DosFile> opened = dos_open(source, OpenMode::read);
    // Writing a file onto itself would empty it before it is read: the
    // copy is already there.
    if (dos_same_file(source, destination)) return;
    replace_file(
        destination,
        [&](DosFile& to) {
            DosFile from = opened ? std::move(*opened) : dos_open(source, OpenMode::read);
            opened.reset();
            for (;;) {
                const std::size_t n = dos_read(from, chunk.data(), size);
                if (n == 0) break;
                write_chunk(to, chunk.data(), n);
            }
            dos_set_file_time(to, dos_file_time(from));
            from.close();
        },
        BackupRule::none);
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

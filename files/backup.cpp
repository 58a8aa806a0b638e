#include "files/backup.h"

#include "files/whole_file.h"
#include "platform/host_files.h"
#include "runtime/errors.h"

namespace kalm {
namespace {

constexpr std::string_view kBackupExtension = ".BAK";

}  // namespace

void replace_extension(std::string& path, std::string_view extension) {
    // A slash counts as a backslash in names, so it ends a directory too.
    const auto separator = path.find_last_of("\\/:");
    const std::size_t last = separator == std::string::npos ? 0 : separator + 1;
    const auto dot = path.find('.', last);
    path.replace(dot == std::string::npos ? path.size() : dot, std::string::npos, extension);
}

void write_string_to_file_with_backup(std::string_view name, std::string_view text,
                                      LineEnds line_ends) {
    name = name.substr(0, name.find('\0'));
    if (is_printer_or_port(name)) {
        write_string_to_file(name, text, line_ends);
        return;
    }
    std::string backup(name);
    replace_extension(backup, kBackupExtension);
    // Refused before anything is touched.
    if (name.size() > kMaxFileNameLength || backup.size() > kMaxFileNameLength)
        raise_system_error(kDosNameTooLong);
    // A file already named like its backup must not be deleted as its
    // own old backup: it is simply written over.
    if (!dos_same_name(name, backup)) {
        delete_file(backup);
        try {
            rename_file(name, backup);
        } catch (const RunError& e) {
            // A new file has nothing to keep; a file that cannot be renamed
            // is written without a new backup.
            if (e.number() != 7000 + kDosFileNotFound && e.number() != 7000 + kDosAccessDenied)
                throw;
        }
    }
    DosFile file = dos_open(name, OpenMode::write);
    write_translated_text(file, text, line_ends);
    file.close();
}

}  // namespace kalm

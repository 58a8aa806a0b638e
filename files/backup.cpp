/*
 * Saves a text under its file name with the previous content kept, by handing replace_file a
 * callback that writes the text; a printer or port is written to directly. Also exchanges the
 * extension of a path.
 */
#include "files/backup.h"

#include "files/replace_file.h"
#include "files/whole_file.h"
#include "platform/host_files.h"
#include "runtime/errors.h"

namespace kalm {
void replace_extension(std::string& path, std::string_view extension) {
    // A slash counts as a backslash in names, so it ends a directory too.
    const auto separator = path.find_last_of("\\/:");
    const std::size_t last = separator == std::string::npos ? 0 : separator + 1;
    // Searching from the last component keeps dots in directory names out of it: with ".BAK",
    // "a.b\notes.x.y" becomes "a.b\notes.BAK".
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
    replace_file(
        name, [&](DosFile& file) { write_translated_text(file, text, line_ends); },
        BackupRule::keep_previous);
}

}  // namespace kalm

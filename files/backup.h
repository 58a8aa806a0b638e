// The backup rule on save: the file's previous content survives under the
// same name with the extension ".BAK", and the text is then written.
#pragma once

#include <string>
#include <string_view>

#include "files/file_form.h"

namespace kalm {

// Replaces the extension of the path's last component (from its first
// dot) by `extension`, or appends it when there is none.
void replace_extension(std::string& path, std::string_view extension);

// Deletes the old backup, renames the file to it, and writes the text under
// the file's own name with the given line ends. A printer or port gets the
// text with CR LF and no backup.
void write_string_to_file_with_backup(std::string_view name, std::string_view text,
                                      LineEnds line_ends);

}  // namespace kalm

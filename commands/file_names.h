// The rules the file-name dialog and the directory picker apply to a name:
// whether it is a pattern for the picker, its default extension from the
// mask, and its full form with drive and absolute directory.
#pragma once

#include <string>
#include <string_view>

namespace kalm {

// The name with a..z in capitals (as the file system compares names) and
// each slash a backslash.
std::string dos_upper(std::string_view s);

// Not empty, and ends with a backslash or a colon, or holds '*' or '?'.
bool is_file_pattern(std::string_view name);

// The extension a mask proposes: its last component from the first dot
// (".PRO" for "..\SRC\*.PRO"); "" when that component has no dot.
std::string_view mask_extension(std::string_view mask);

// Appends the mask's extension to a name that has none (no '.' followed by
// anything but '.' or a backslash), unless that extension is ".*" or the
// name would pass 63 characters.
void add_default_extension(std::string& name, std::string_view mask);

// The name as drive, colon and absolute directory path, upper case (a..z):
// the current drive and directory fill in what the name leaves out, "."
// components are dropped and ".." removes the directory before it. A name
// that ends with a backslash or a colon (a directory) keeps a final
// backslash. Raises 1108 for a drive that is not a letter, 7003 for ".."
// past the root or followed by anything but a backslash, 7015 for a
// relative name on another drive, 7206 for a result over 63 characters.
std::string full_path(std::string_view name);

// A directory's name without its final backslash, except the root's: "C:"
// alone would name the drive's current directory instead.
std::string without_trailing_backslash(std::string directory);

}  // namespace kalm

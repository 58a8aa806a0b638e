// The terminal description from terminfo, loaded once for the program's
// terminal; only terminfo.cpp sees the library's headers and their macros.
#pragma once

#include <string>

namespace kalm {

// Loads the description of `type` (empty: $TERM) for the terminal on fd;
// false when there is none. Replaces a description loaded before.
bool load_terminfo(const std::string& type, int fd);
void free_terminfo();
// A string capability without its padding marks ($<5>); empty if absent.
std::string terminfo_string(const char* name);
int terminfo_number(const char* name);  // -1 if absent
bool terminfo_flag(const char* name);
// A parameterised capability with its arguments filled in.
std::string terminfo_format(const std::string& format, int p1, int p2 = 0);

}  // namespace kalm

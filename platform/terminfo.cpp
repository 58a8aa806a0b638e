#include "platform/terminfo.h"

#include <cstring>

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace kalm {

bool load_terminfo(const std::string& type, int fd) {
    free_terminfo();
    int error = 0;
    if (setupterm(type.empty() ? nullptr : type.c_str(), fd, &error) != OK) {
        cur_term = nullptr;
        return false;
    }
    return true;
}

void free_terminfo() {
    if (cur_term != nullptr) del_curterm(cur_term);
    cur_term = nullptr;
}

std::string terminfo_string(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    std::string out;
    for (; *s != 0; ++s) {
        if (s[0] == '$' && s[1] == '<') {
            if (const char* end = std::strchr(s, '>')) {
                s = end;
                continue;
            }
        }
        out += *s;
    }
    return out;
}

int terminfo_number(const char* name) {
    const int n = tigetnum(name);
    return n < 0 ? -1 : n;
}

bool terminfo_flag(const char* name) {
    return tigetflag(name) > 0;
}

std::string terminfo_format(const std::string& format, int p1, int p2) {
    if (format.empty()) return {};
    const char* s = tiparm(format.c_str(), p1, p2);
    return s != nullptr ? std::string(s) : std::string();
}

}  // namespace kalm

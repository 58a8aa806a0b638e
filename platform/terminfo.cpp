#include "platform/terminfo.h"

#include <charconv>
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

namespace {

// The forms nearly every terminal's moves take (literals, %i, %p1%d,
// %p2%d, %%) are filled in here: the library's interpreter and its
// sprintf are a lot of cold code on every typed key. Anything else is
// left to the library. False when the format has other operators.
bool format_simple(const std::string& format, int p1, int p2, std::string& out) {
    const std::size_t n = format.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 >= n) return false;
        const char op = format[++i];
        if (op == '%') {
            out += '%';
        } else if (op == 'i') {
            ++p1;
            ++p2;
        } else if (op == 'p' && i + 3 < n && (format[i + 1] == '1' || format[i + 1] == '2') &&
                   format[i + 2] == '%' && format[i + 3] == 'd') {
            char digits[16];
            const int value = format[i + 1] == '1' ? p1 : p2;
            const auto r = std::to_chars(digits, digits + sizeof digits, value);
            out.append(digits, r.ptr);
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string terminfo_format(const std::string& format, int p1, int p2) {
    if (format.empty()) return {};
    std::string out;
    if (format_simple(format, p1, p2, out)) return out;
    const char* s = tiparm(format.c_str(), p1, p2);
    return s != nullptr ? std::string(s) : std::string();
}

}  // namespace kalm

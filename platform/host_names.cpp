/*
 * Turns DOS names into host paths, and keeps the state this needs: the current directory and the
 * names vacated during the run. parse_name cuts a name into components, walk_directories finds
 * each directory on disk without regard to case, and resolve settles the last component; bad paths
 * raise a DOS error on the way. A caller about to remove a file takes its details with vacating
 * while it is still there and records them with note_vacated. A later resolve of the missing name
 * then gives back the old spelling and owner.
 */
#include "platform/host_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/platform.h"
#include "runtime/machine.h"

namespace kalm {
namespace host {
namespace {

struct NamesState {
    bool started = false;
    std::string current;  // host path of the DOS current directory
    // Names deleted or renamed away in this run, by directory and upper-case
    // name, with the spelling they had on disk.
    std::map<std::string, VacatedName> vacated;
};

// Sets itself up on first use. An empty start directory means the process's own, a relative one is
// taken from there, and "/" stands in when getcwd fails. realpath then removes links and dot
// parts; if it fails, the path is kept as it was.
NamesState& names_state() {
    NamesState& s = run_state<NamesState>();
    if (!s.started) {
        s.started = true;
        std::string dir = platform().start_data().start_directory;
        if (dir.empty() || dir.front() != '/') {
            char buffer[PATH_MAX];
            const std::string here = getcwd(buffer, sizeof buffer) ? buffer : "/";
            dir = dir.empty() ? here : here + "/" + dir;
        }
        char resolved[PATH_MAX];
        s.current = realpath(dir.c_str(), resolved) ? resolved : dir;
    }
    return s;
}

// The on-disk spelling of a name in a directory: the exact name when it is
// there, else the first case-blind match in sorted order.
std::optional<std::string> find_spelling(const std::string& dir, std::string_view name) {
    // An exact match needs no directory read. Otherwise byte order puts capitals first: with
    // MAIN.BAS and main.bas on disk, Main.bas gives MAIN.BAS.
    if (entry_exists(join(dir, name))) return std::string(name);
    for (const std::string& entry : list_directory(dir))
        if (entry != "." && entry != ".." && dos_same_name(entry, name)) return entry;
    return std::nullopt;
}

std::string vacated_key(const std::string& dir, std::string_view name) {
    // A NUL cannot occur in a path, so directory and name cannot run together. Folding the name
    // gives all its case variants one key.
    return dir + '\0' + upper(name);
}

}  // namespace

std::string& current_directory() {
    // The caller gets the stored string itself: assigning to it moves the start of later relative
    // names.
    return names_state().current;
}

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = dos_upper_char(c);
    return u;
}

bool has_wildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

// The root is turned into an empty prefix so that "/" and "src" give "/src", not "//src".
std::string join(const std::string& dir, std::string_view name) {
    // Appended piece by piece: GCC 12 warns falsely about string + literal.
    std::string path = dir == "/" ? std::string() : dir;
    path += '/';
    path += name;
    return path;
}

std::string parent_of(const std::string& dir) {
    const auto slash = dir.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

ParsedName parse_name(std::string_view name) {
    name = name.substr(0, name.find('\0'));
    // The length is checked after the cut at the NUL but before the drive is removed, so "C:"
    // counts towards the 63 characters.
    if (name.size() > kMaxFileNameLength) raise_dos(kDosNameTooLong);
    std::string s(name);
    std::replace(s.begin(), s.end(), '/', '\\');
    if (s.size() >= 2 && s[1] == ':') {
        // Only drive C: exists; a name on another drive has no path.
        if (dos_upper_char(s[0]) != 'C') raise_dos(kDosPathNotFound);
        s.erase(0, 2);
    }
    ParsedName p;
    // The drive prefix is gone by now, so "C:SRC" starts at the current directory and "C:\SRC" at
    // the root.
    p.start = s.starts_with('\\') ? "/" : current_directory();
    p.trailing_separator = s.size() > 1 && s.ends_with('\\');
    std::size_t i = 0;
    while (i < s.size()) {
        // Without a further separator the component runs to the end of the string, and i then
        // passes the end and stops the loop. Doubled separators give empty components, which are
        // dropped below.
        const auto end = std::min(s.find('\\', i), s.size());
        std::string component = s.substr(i, end - i);
        // As on DOS, "MAIN." is MAIN: trailing dots name no extension.
        if (component.find_first_not_of('.') != std::string::npos)
            while (component.ends_with('.')) component.pop_back();
        if (!component.empty()) p.components.push_back(std::move(component));
        i = end + 1;
    }
    return p;
}

bool entry_exists(const std::string& host) {
    struct stat st;
    // lstat does not follow links, so a link with a missing target still counts as an entry, while
    // is_directory follows links and accepts one that leads to a directory.
    return ::lstat(host.c_str(), &st) == 0;
}

bool is_directory(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every entry name of a host directory, sorted; the directory is closed
// before this returns. Empty when it cannot be read.
std::vector<std::string> list_directory(const std::string& dir, int* error) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        if (error) *error = errno;
        return names;
    }
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    if (error) *error = 0;
    return names;
}

// Walks the directory components of a name; a missing one, or one that
// is not a directory, is "path not found".
std::string walk_directories(const std::string& start, const std::vector<std::string>& components,
                             std::size_t count) {
    std::string dir = start;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& c = components[i];
        if (c == ".") continue;
        if (c == "..") {
            if (dir == "/") raise_dos(kDosPathNotFound);
            // The parent is found by cutting the path text, so ".." after a linked directory
            // returns to the directory holding the link, not to the parent of its target.
            dir = parent_of(dir);
            continue;
        }
        if (has_wildcard(c)) raise_dos(kDosPathNotFound);
        const auto spelling = find_spelling(dir, c);
        if (!spelling || !is_directory(join(dir, *spelling))) raise_dos(kDosPathNotFound);
        dir = join(dir, *spelling);
    }
    return dir;
}

ResolvedName resolve(std::string_view dos_name, int wildcard_error) {
    const ParsedName p = parse_name(dos_name);
    if (p.components.empty()) {
        // An empty name is an error, but "C:" and "\" also have no components and stand for the
        // current directory and the root.
        if (dos_name.substr(0, dos_name.find('\0')).empty()) raise_dos(kDosFileNotFound);
        return {p.start, "", true};
    }
    const std::string& last = p.components.back();
    ResolvedName r;
    r.dir = walk_directories(p.start, p.components, p.components.size() - 1);
    if (last == "." || last == "..") {
        // The dot names go through the walk once more, so ".." at the root raises the same error
        // here as in the middle of a path.
        r.dir = walk_directories(r.dir, {last}, 1);
        r.exists = true;
        return r;
    }
    if (has_wildcard(last)) raise_dos(wildcard_error);
    if (const auto spelling = find_spelling(r.dir, last)) {
        r.name = *spelling;
        r.exists = true;
    } else {
        if (p.trailing_separator) raise_dos(kDosPathNotFound);
        // A name removed earlier comes back in its old spelling: after Main.bas is deleted,
        // MAIN.BAS resolves to Main.bas again. The pointer handed out leads into the map; adding
        // other names does not move it, but noting the same name again overwrites what it shows.
        const auto& vacated = names_state().vacated;
        const auto it = vacated.find(vacated_key(r.dir, last));
        r.name = it != vacated.end() ? it->second.spelling : last;
        if (it != vacated.end()) r.vacated = &it->second;
    }
    return r;
}

// Has to run while the file still exists, since the owner and mode are read from disk. For
// anything but a regular file, links included, has_owner stays false and only the spelling is
// kept.
VacatedName vacating(const ResolvedName& r) {
    VacatedName v;
    v.spelling = r.name;
    struct stat st;
    if (::lstat(r.host().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        v.has_owner = true;
        v.mode = st.st_mode & 07777;
        v.uid = st.st_uid;
        v.gid = st.st_gid;
    }
    return v;
}

void note_vacated(const ResolvedName& r, VacatedName v) {
    names_state().vacated[vacated_key(r.dir, r.name)] = std::move(v);
}

}  // namespace host

std::string dos_device_name(std::string_view name) {
    // The whole name is compared, so "lpt1:" gives LPT1, while "PRN.TXT", "C:\PRN" and "LPT0" are
    // files.
    std::string u = host::upper(name.substr(0, name.find('\0')));
    if (!u.empty() && u.back() == ':') u.pop_back();
    if (u == "PRN") return u;
    if (u.size() == 4 && (u.starts_with("LPT") || u.starts_with("COM")) && u[3] >= '1' &&
        u[3] <= '9')
        return u;
    return "";
}

bool dos_same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return dos_upper_char(x) == dos_upper_char(y);
           });
}

bool dos_name_matches(std::string_view pattern, std::string_view name) {
    // "." and ".." have no extension.
    const auto split = [](std::string_view s, bool is_name) {
        const bool dots = is_name && (s == "." || s == "..");
        const auto dot = dots ? std::string_view::npos : s.rfind('.');
        return dot == std::string_view::npos ? std::pair{s, std::string_view()}
                                             : std::pair{s.substr(0, dot), s.substr(dot + 1)};
    };
    // Both parts must be used up together. '?' needs a character to stand for, so "A?.TXT" does
    // not match A.TXT. A pattern without a dot has an empty extension, so "*" matches README but
    // not A.TXT, while "*.*" matches both.
    const auto part_matches = [](std::string_view p, std::string_view n) {
        std::size_t i = 0;
        for (; i < p.size(); ++i) {
            if (p[i] == '*') return true;
            if (i >= n.size()) return false;
            if (p[i] != '?' && dos_upper_char(p[i]) != dos_upper_char(n[i])) return false;
        }
        return i == n.size();
    };
    const auto [pattern_name, pattern_ext] = split(pattern, false);
    const auto [file_name, file_ext] = split(name, true);
    return part_matches(pattern_name, file_name) && part_matches(pattern_ext, file_ext);
}

std::string dos_form_of_host_path(std::string_view host) {
    while (host.size() > 1 && host.back() == '/') host.remove_suffix(1);
    if (host.empty() || host == "/") return "C:\\";
    std::string dos = "C:" + host::upper(host);
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return dos;
}

std::string dos_current_directory() {
    return dos_form_of_host_path(host::current_directory());
}

}  // namespace kalm

// Runs the built editor in a pseudo-terminal of 80 x 25 on a 64,000-byte
// file, types a key script, and reports for each key the time until the
// terminal received its first output byte and how many bytes it received.
// Usage: terminal_bench [--csv] KALM_BINARY [WORK_DIRECTORY]; with --csv
// each key is one line "name,count,first byte ms,bytes per key" (an empty
// time when the key gave no output), for bench/run's table.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Key {
    const char* name;
    std::string bytes;
    int repeat;
};

// A quiet spell this long ends the output of one key.
constexpr int kQuietMs = 150;

struct Reading {
    double first_byte_ms = -1;
    std::size_t bytes = 0;
};

Reading read_until_quiet(int fd, Clock::time_point sent, int quiet_ms) {
    Reading r;
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, quiet_ms);
        if (ready <= 0) break;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        if (r.first_byte_ms < 0)
            r.first_byte_ms =
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        r.bytes += static_cast<std::size_t>(n);
    }
    return r;
}

std::string sample_text() {
    std::string text;
    int line = 0;
    while (text.size() < 64000 - 80) {
        text += "    line " + std::to_string(++line) + ": the quick brown fox jumps\r\n";
    }
    text.resize(64000 - 2, 'x');
    text += "\r\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const bool csv = argc > 1 && std::string(argv[1]) == "--csv";
    if (csv) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--csv] KALM_BINARY [WORK_DIRECTORY]\n", argv[0]);
        return 2;
    }
    const std::string binary = std::filesystem::absolute(argv[1]).string();
    const std::filesystem::path dir = argc > 2 ? std::filesystem::path(argv[2])
                                               : std::filesystem::temp_directory_path() /
                                                     ("kalm_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "bench.txt", std::ios::binary);
        out << sample_text();
    }

    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int fd = -1;
    const pid_t child = forkpty(&fd, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        // Recovery copies go to the work directory, not the user's state.
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        execl(binary.c_str(), binary.c_str(), "bench.txt", static_cast<char*>(nullptr));
        _exit(127);
    }

    const std::vector<Key> script = {
        {"start-up box", "", 1},
        {"space (box away)", " ", 1},
        {"Right (message away)", "\x1b[C", 1},
        {"type inside a line", "a", 20},
        {"End of line", "\x1b[F", 1},
        {"type at the end of a line", "b", 20},
        {"Enter", "\r", 5},
        {"Backspace", "\x7f", 5},
        // Past 300 changes a recovery copy is written between two keys.
        {"type past 300 changes", "c", 320},
        {"a burst of 400 keys", std::string(400, 'd'), 1},
        {"Down", "\x1b[B", 10},
        {"Up", "\x1b[A", 10},
        {"PgDn", "\x1b[6~", 5},
        {"End of text (Ctrl-PgDn)", "\x1b[6;5~", 1},
        {"Start of text (Ctrl-PgUp)", "\x1b[5;5~", 1},
        {"F2 save", "\x1bOQ", 1},
        {"F10 end", "\x1b[21~", 1},
    };

    if (!csv) std::printf("%-28s %8s %14s %12s\n", "key", "count", "first byte ms", "bytes/key");
    for (const Key& k : script) {
        double total_ms = 0;
        std::size_t total_bytes = 0;
        int timed = 0;
        for (int i = 0; i < k.repeat; ++i) {
            const auto sent = Clock::now();
            if (!k.bytes.empty() && write(fd, k.bytes.data(), k.bytes.size()) < 0) break;
            const Reading r = read_until_quiet(fd, sent, k.bytes.empty() ? 1000 : kQuietMs);
            if (r.first_byte_ms >= 0) {
                total_ms += r.first_byte_ms;
                ++timed;
            }
            total_bytes += r.bytes;
        }
        if (csv) {
            std::printf("%s,%d,", k.name, k.repeat);
            if (timed) std::printf("%.3f", total_ms / timed);
            std::printf(",%.1f\n", double(total_bytes) / k.repeat);
        } else if (timed)
            std::printf("%-28s %8d %14.3f %12.1f\n", k.name, k.repeat, total_ms / timed,
                        double(total_bytes) / k.repeat);
        else
            std::printf("%-28s %8d %14s %12.1f\n", k.name, k.repeat, "(no output)",
                        double(total_bytes) / k.repeat);
    }
    close(fd);
    int status = 0;
    waitpid(child, &status, 0);
    std::filesystem::remove_all(dir);
    return 0;
}

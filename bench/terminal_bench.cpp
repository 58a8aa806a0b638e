// Runs the built editor in an 80 x 25 pseudo-terminal on a 32,000-byte
// file and measures what a user's terminal sees: the time from start to
// the first full screen, the time from a key to its first output byte,
// the bytes each key costs, and a burst of 20,000 typed keys. `cat` runs
// on the same kind of pty first: its figures are the floor (the pty and
// this harness), and every figure is also given as the difference from it.
// Usage: terminal_bench [--csv] KALM_BINARY [WORK_DIRECTORY]; with --csv
// each figure is one line "name,count,ms,cat ms,bytes per key" (empty
// fields where a figure has no such part), for bench/run's table.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Pty {
    int fd = -1;
    pid_t pid = -1;
    Clock::time_point started;
};

// Starts argv in a new 80 x 25 pty, in dir, with a UTF-8 xterm.
Pty spawn(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    Pty p;
    p.started = Clock::now();
    p.pid = forkpty(&p.fd, nullptr, nullptr, &size);
    if (p.pid < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (p.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        // Recovery copies go to the work directory, not the user's state.
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return p;
}

// This program's own path: the reference program is built beside it.
std::string self_path() {
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

void finish(Pty& p) {
    close(p.fd);
    int status = 0;
    waitpid(p.pid, &status, 0);
}

struct Reading {
    std::optional<Clock::time_point> first;
    Clock::time_point last;
    std::size_t bytes = 0;
};

// Reads until nothing more comes for quiet_ms (or, with `wanted`, until that
// many bytes came).
Reading read_output(int fd, int first_wait_ms, int quiet_ms, std::size_t wanted = 0) {
    Reading r;
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, r.first ? quiet_ms : first_wait_ms) <= 0) break;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        r.last = Clock::now();
        if (!r.first) r.first = r.last;
        r.bytes += static_cast<std::size_t>(n);
        if (wanted != 0 && r.bytes >= wanted) break;
    }
    return r;
}

void send(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// A key sent and its output: the time to the first byte, the bytes.
struct KeyCost {
    double first_ms = -1;
    std::size_t bytes = 0;
};

KeyCost type_key(int fd, const std::string& key, int quiet_ms) {
    const auto sent = Clock::now();
    send(fd, key);
    const Reading r = read_output(fd, 1000, quiet_ms);
    KeyCost k;
    if (r.first) k.first_ms = ms_between(sent, *r.first);
    k.bytes = r.bytes;
    return k;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Time until `expected` bytes come back after all of `bytes` were sent in
// one go (a writer thread, since the pty takes only so much at a time).
double burst_ms(int fd, const std::string& bytes, std::size_t expected, int quiet_ms) {
    const auto sent = Clock::now();
    std::thread writer([fd, &bytes] { send(fd, bytes); });
    const Reading r = read_output(fd, 5000, quiet_ms, expected);
    writer.join();
    return r.first ? ms_between(sent, r.last) : -1;
}

std::string sample_text() {
    std::string text;
    int line = 0;
    while (text.size() < 32000 - 80) {
        text += "    line " + std::to_string(++line) + ": the quick brown fox jumps\r\n";
    }
    text.resize(32000 - 2, 'x');
    text += "\r\n";
    return text;
}

// The bytes of the file's lines from `first` on, as many as the window
// shows (its 21 text rows).
std::size_t text_of_rows(int first) {
    std::size_t n = 0;
    for (int line = first; line < first + 21; ++line)
        n += std::string("    line " + std::to_string(line) + ": the quick brown fox jumps").size();
    return n;
}

class Table {
  public:
    explicit Table(bool csv) : csv_(csv) {
        if (!csv_)
            std::printf("%-44s %6s %14s %14s %14s %10s\n", "figure", "count", "kalm", "cat",
                        "kalm - cat", "bytes/key");
    }
    // A figure in ms (or another unit) beside cat's, and the bytes per key.
    void row(const std::string& name, int count, double value, double cat_value, double bytes,
             const char* unit = "ms") {
        if (csv_) {
            std::printf("%s,%d,", name.c_str(), count);
            if (value >= 0) std::printf("%.3f", value);
            std::printf(",");
            if (cat_value >= 0) std::printf("%.3f", cat_value);
            std::printf(",");
            if (bytes >= 0) std::printf("%.1f", bytes);
            std::printf(",%s\n", unit);
            return;
        }
        const auto field = [unit](double v) {
            char s[32] = "-";
            if (v > -1e300) std::snprintf(s, sizeof s, "%.3f %s", v, unit);
            return std::string(s);
        };
        const bool both = value >= 0 && cat_value >= 0;
        char bytes_text[32] = "-";
        if (bytes >= 0) std::snprintf(bytes_text, sizeof bytes_text, "%.1f", bytes);
        std::printf("%-44s %6d %14s %14s %14s %10s\n", name.c_str(), count,
                    value >= 0 ? field(value).c_str() : "-",
                    cat_value >= 0 ? field(cat_value).c_str() : "-",
                    both ? field(value - cat_value).c_str() : "-", bytes_text);
    }

  private:
    bool csv_;
};

constexpr int kLatencyKeys = 300;
constexpr int kStarts = 11;
constexpr int kBurstKeys = 20000;
// After the first byte of a frame, a quiet spell this long ends it.
constexpr int kFrameQuietMs = 5;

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
        // The floor of a first screen: cat writing as many bytes.
        std::ofstream screen(dir / "screen.txt", std::ios::binary);
        screen << std::string(1300, 'x');
    }
    Table table(csv);

    // The floor: cat on the same kind of pty, alternated with kalm so that
    // the machine's noise falls on both alike.
    std::vector<double> cat_starts, kalm_starts;
    std::size_t first_screen_bytes = 0;
    for (int i = 0; i < kStarts; ++i) {
        Pty c = spawn({"/bin/cat", "screen.txt"}, dir);
        const Reading r = read_output(c.fd, 2000, 100);
        if (r.first) cat_starts.push_back(ms_between(c.started, r.last));
        finish(c);
        // The start-up box is kalm's first full screen; a request to end
        // takes it away again.
        Pty k = spawn({binary, "bench.txt"}, dir);
        const Reading s = read_output(k.fd, 2000, 100);
        if (s.first) kalm_starts.push_back(ms_between(k.started, s.last));
        first_screen_bytes = s.bytes;
        kill(k.pid, SIGTERM);
        read_output(k.fd, 1000, 100);
        finish(k);
    }
    table.row("first full screen after start (median)", kStarts, median(kalm_starts),
              median(cat_starts), static_cast<double>(first_screen_bytes));

    Pty cat = spawn({"/bin/sh", "-c", "stty raw -echo && echo ready && exec cat"}, dir);
    read_output(cat.fd, 2000, 100);
    std::vector<double> cat_times;
    const auto cat_key = [&] {
        const KeyCost k = type_key(cat.fd, "a", kFrameQuietMs);
        if (k.first_ms >= 0) cat_times.push_back(k.first_ms);
    };
    for (int i = 0; i < 20; ++i) cat_key();
    double cat_burst = -1;
    {
        std::string burst;
        while (burst.size() < kBurstKeys) burst += "the quick brown fox\r";
        cat_burst = burst_ms(cat.fd, burst, burst.size(), 300);
    }

    Pty p = spawn({binary, "bench.txt"}, dir);
    read_output(p.fd, 2000, 100);
    const auto key = [&](const std::string& name, const std::string& bytes, int repeat,
                         int quiet_ms = 60) {
        double total_ms = 0, total_bytes = 0;
        int timed = 0;
        for (int i = 0; i < repeat; ++i) {
            const KeyCost k = type_key(p.fd, bytes, quiet_ms);
            if (k.first_ms >= 0) total_ms += k.first_ms, ++timed;
            total_bytes += static_cast<double>(k.bytes);
        }
        table.row(name, repeat, timed ? total_ms / timed : -1, median(cat_times),
                  total_bytes / repeat);
    };
    key("space (box away)", " ", 1, 150);
    key("Right (message away)", "\x1b[C", 1, 150);
    key("typed inside a line", "a", 20);
    key("End of line", "\x1b[F", 1);
    key("typed at a line's end", "b", 20);
    {
        // The latency: characters typed at a line's end (a new line every
        // 40), each beside a key typed to cat and to the two copies of the
        // reference program built beside this one: one runs through about
        // as many lines of code as kalm before it echoes, the other
        // (--no-code) only waits in poll() first, as kalm waits, where cat
        // waits in read().
        type_key(p.fd, "\r", 60);
        const std::filesystem::path reference =
            std::filesystem::path(self_path()).parent_path() / "code_lines_echo";
        std::optional<Pty> lines, polls;
        if (std::filesystem::exists(reference)) {
            lines = spawn({reference.string()}, dir);
            read_output(lines->fd, 2000, 100);
            polls = spawn({reference.string(), "--no-code"}, dir);
            read_output(polls->fd, 2000, 100);
        }
        cat_times.clear();
        std::vector<double> times, line_times, poll_times;
        double bytes = 0;
        for (int i = 0; i < kLatencyKeys; ++i) {
            cat_key();
            if (lines) {
                const KeyCost r = type_key(lines->fd, "a", kFrameQuietMs);
                if (r.first_ms >= 0) line_times.push_back(r.first_ms);
                const KeyCost e = type_key(polls->fd, "a", kFrameQuietMs);
                if (e.first_ms >= 0) poll_times.push_back(e.first_ms);
            }
            const KeyCost k = type_key(p.fd, i % 40 == 39 ? "\r" : "c", kFrameQuietMs);
            if (k.first_ms >= 0) times.push_back(k.first_ms);
            bytes += static_cast<double>(k.bytes);
        }
        table.row("key to first byte (median of typing)", kLatencyKeys, median(times),
                  median(cat_times), bytes / kLatencyKeys);
        if (lines) {
            table.row("reference: echo after poll()", kLatencyKeys, median(poll_times),
                      median(cat_times), 1);
            table.row("reference: echo after 300 code lines", kLatencyKeys, median(line_times),
                      median(cat_times), 1);
            finish(*polls);
            finish(*lines);
        }
    }
    key("Enter", "\r", 5);
    key("Backspace", "\x7f", 5);
    // Past 300 changes a recovery copy is written between two keys.
    key("type past 300 changes", "c", 320, 20);
    key("a burst of 400 keys", std::string(400, 'd'), 1);
    key("Down", "\x1b[B", 10);
    key("Up", "\x1b[A", 10);
    key("Start of text (Ctrl-PgUp)", "\x1b[5;5~", 1);
    {
        // Each page shows 21 new rows: the text that is shown.
        double total_bytes = 0;
        double total_ms = 0;
        std::size_t shown = 0;
        for (int i = 0; i < 5; ++i) {
            const KeyCost k = type_key(p.fd, "\x1b[6~", 60);
            total_bytes += static_cast<double>(k.bytes);
            total_ms += k.first_ms;
            shown += text_of_rows(1 + 20 * (i + 1));
        }
        table.row("PgDn", 5, total_ms / 5, median(cat_times), total_bytes / 5);
        table.row("PgDn: text shown per page (21 rows)", 5, -1, -1, static_cast<double>(shown) / 5);
    }
    key("End of text (Ctrl-PgDn)", "\x1b[6;5~", 1);
    {
        std::string burst;
        while (burst.size() < kBurstKeys) burst += "the quick brown fox\r";
        const double ms = burst_ms(p.fd, burst, 0, 300);
        table.row("burst of 20000 keys (total)", kBurstKeys, ms, cat_burst, -1);
        table.row("burst: keys per second", kBurstKeys, ms > 0 ? kBurstKeys / ms * 1000 : -1,
                  cat_burst > 0 ? kBurstKeys / cat_burst * 1000 : -1, -1, "keys/s");
    }
    key("F2 save", "\x1bOQ", 1, 300);
    key("F10 end", "\x1b[21~", 1, 300);
    finish(p);
    finish(cat);
    std::filesystem::remove_all(dir);
    return 0;
}

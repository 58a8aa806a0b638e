// A reference for the terminal benchmark's latency: a program that echoes
// each key it reads, but first runs straight through 300 small functions,
// each on a cache line of its own, one after another in memory. It touches
// about as many lines of code as one typed key in kalm and almost no data,
// so beside cat on the same pty it shows what this machine charges for a
// key's code alone when the processor comes back to it cold.
// With --no-code it echoes straight away: a program that waits in poll()
// as kalm does, where cat waits in read(), and does nothing else.
// Usage: code_lines_echo [--no-code] (on a terminal; prints "ready" once
// it is raw).
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kFunctions = 300;

// Where the result goes, so that the functions cannot be left out.
volatile std::uint64_t g_result = 0;

template <std::size_t N>
[[gnu::noinline, gnu::aligned(64)]] std::uint64_t step(std::uint64_t x) {
    x = x * (2 * N + 3) + N;
    x ^= x >> 7;
    return x * 3 + 1;
}

template <std::size_t... I>
std::uint64_t run_through(std::uint64_t x, std::index_sequence<I...>) {
    ((x = step<I>(x)), ...);
    return x;
}

}  // namespace

int main(int argc, char** argv) {
    const bool run_code = !(argc > 1 && std::strcmp(argv[1], "--no-code") == 0);
    termios raw{};
    if (tcgetattr(0, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(0, TCSANOW, &raw);
    }
    if (write(1, "ready\r\n", 7) != 7) return 1;
    char buffer[4096];
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, -1) < 0) return 1;
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n <= 0) return 0;
        if (run_code)
            g_result = run_through(static_cast<unsigned char>(buffer[0]),
                                   std::make_index_sequence<kFunctions>{});
        if (write(1, buffer, static_cast<std::size_t>(n)) != n) return 1;
    }
}

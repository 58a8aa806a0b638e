#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

// Without its macros ncurses leaves names like timeout() and refresh() to
// us; only this file sees it.
#define NCURSES_NOMACROS 1
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include "platform/cp437_table.h"

namespace kalm {
namespace {

constexpr int kEscapeTimeoutMs = 25;
constexpr char kTooSmallNotice[] = "kalm needs a terminal of at least 80 x 25";

// What the signal handlers need. Signals reach the process, not an object,
// so this one record is shared with them; it belongs to the Terminal that
// handles signals, of which there is at most one.
struct SignalRecord {
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t hung_up = 0;
    volatile sig_atomic_t interrupted = 0;
    // SIGTERM or SIGQUIT: asked from outside to end; 0 when not.
    volatile sig_atomic_t ending_signal = 0;
    int pipe_read = -1;
    int pipe_write = -1;
    int input_fd = 0;
    int output_fd = 1;
    bool have_shell_modes = false;
    struct termios shell_modes {};
    struct termios program_modes {};
    // Prebuilt terminal strings: leaving is attributes off, cursor on, the
    // shell's screen back; entering is the program's screen again.
    std::array<char, 256> leave{};
    std::size_t leave_length = 0;
    std::array<char, 128> enter{};
    std::size_t enter_length = 0;
};
SignalRecord g_signals;

// These end the program at once: nothing of it can be trusted to run on.
constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGALRM,
                                      SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGSYS,  SIGPIPE};
// A request to end (SIGTERM, SIGQUIT) is served like a hang-up, so that the
// edited text is kept on the way out.
constexpr std::array kEventSignals = {SIGWINCH, SIGHUP, SIGINT, SIGCONT, SIGTSTP, SIGTERM, SIGQUIT};
// Run in the background, a terminal call must fail rather than stop (or,
// restarted after a handler, repeat for ever); a read then ends the input.
constexpr std::array kIgnoredSignals = {SIGTTIN, SIGTTOU};
constexpr std::size_t kSignalCount =
    kFatalSignals.size() + kEventSignals.size() + kIgnoredSignals.size();
std::array<struct sigaction, kSignalCount> g_previous_actions{};
// A stack of its own for the fatal handler, so that even a stack overflow
// leaves the terminal restored.
alignas(16) std::array<char, 64 * 1024> g_signal_stack;
stack_t g_previous_signal_stack{};
bool g_own_signal_stack = false;

void write_all(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

void wake() {
    if (g_signals.pipe_write >= 0) {
        const char c = 0;
        [[maybe_unused]] ssize_t n = ::write(g_signals.pipe_write, &c, 1);
    }
}

// Async-signal-safe: only write() and tcsetattr().
void leave_program_screen() {
    write_all(g_signals.output_fd, g_signals.leave.data(), g_signals.leave_length);
    if (g_signals.have_shell_modes)
        tcsetattr(g_signals.input_fd, TCSADRAIN, &g_signals.shell_modes);
}

void enter_program_screen() {
    if (g_signals.have_shell_modes)
        tcsetattr(g_signals.input_fd, TCSADRAIN, &g_signals.program_modes);
    write_all(g_signals.output_fd, g_signals.enter.data(), g_signals.enter_length);
}

void on_fatal_signal(int sig) {
    const int saved_errno = errno;
    if (g_signals.active) {
        g_signals.active = 0;
        leave_program_screen();
    }
    // The signal now takes the course it had before the program: the
    // default end, or a handler installed earlier (a sanitizer's report).
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
        if (kFatalSignals[i] == sig) sigaction(sig, &g_previous_actions[i], nullptr);
    errno = saved_errno;
    raise(sig);
}

void on_event_signal(int sig) {
    const int saved_errno = errno;
    switch (sig) {
        case SIGWINCH:
            g_signals.resized = 1;
            break;
        case SIGHUP:
            g_signals.hung_up = 1;
            break;
        case SIGINT:
            g_signals.interrupted = 1;
            break;
        case SIGTERM:
        case SIGQUIT:
            if (g_signals.ending_signal == 0) g_signals.ending_signal = sig;
            break;
        case SIGTSTP:
            // A stop from outside (Ctrl-Z itself is an ordinary key): give
            // the shell its terminal back, stop, and come back on SIGCONT.
            if (g_signals.active) leave_program_screen();
            kill(getpid(), SIGSTOP);
            break;
        case SIGCONT:
            if (g_signals.active) {
                enter_program_screen();
                g_signals.continued = 1;
            }
            break;
        default:
            break;
    }
    wake();
    errno = saved_errno;
}

void install_signal_handlers() {
    // One already set (a sanitizer's) serves as well.
    g_own_signal_stack = false;
    if (sigaltstack(nullptr, &g_previous_signal_stack) == 0 &&
        (g_previous_signal_stack.ss_flags & SS_DISABLE) != 0) {
        stack_t st{};
        st.ss_sp = g_signal_stack.data();
        st.ss_size = g_signal_stack.size();
        g_own_signal_stack = sigaltstack(&st, nullptr) == 0;
    }
    std::size_t i = 0;
    for (int sig : kFatalSignals) {
        struct sigaction sa {};
        sa.sa_handler = on_fatal_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
        sigaction(sig, &sa, &g_previous_actions[i++]);
    }
    for (int sig : kEventSignals) {
        struct sigaction sa {};
        sa.sa_handler = on_event_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(sig, &sa, &g_previous_actions[i++]);
    }
    for (int sig : kIgnoredSignals) {
        struct sigaction sa {};
        sa.sa_handler = SIG_IGN;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, &g_previous_actions[i++]);
    }
}

void remove_signal_handlers() {
    std::size_t i = 0;
    for (int sig : kFatalSignals) sigaction(sig, &g_previous_actions[i++], nullptr);
    for (int sig : kEventSignals) sigaction(sig, &g_previous_actions[i++], nullptr);
    for (int sig : kIgnoredSignals) sigaction(sig, &g_previous_actions[i++], nullptr);
    if (g_own_signal_stack) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        g_own_signal_stack = false;
    }
}

// Appends a terminfo string without its padding marks ($<5> and the like).
template <std::size_t N>
void append_capability(std::array<char, N>& buffer, std::size_t& length, const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
    for (; *s != 0; ++s) {
        if (s[0] == '$' && s[1] == '<') {
            const char* end = std::strchr(s, '>');
            if (end != nullptr) {
                s = end;
                continue;
            }
        }
        if (length + 1 < N) buffer[length++] = *s;
    }
}

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr) return false;
    std::string c(codeset);
    std::transform(c.begin(), c.end(), c.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    return c == "utf-8" || c == "utf8";
}

// CGA colour numbers to ANSI ones.
constexpr std::array<short, 8> kAnsiOfCga = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// ---------------------------------------------------------------- Terminal

Terminal::Terminal(const Options& options)
    : input_fd_(options.input_fd),
      output_fd_(options.output_fd),
      handle_signals_(options.handle_signals) {
    if (handle_signals_ && g_signals.active) throw TerminalError("a terminal is already in use");

    struct termios modes {};
    const bool have_modes = tcgetattr(input_fd_, &modes) == 0;

    const int in = ::fcntl(input_fd_, F_DUPFD_CLOEXEC, 0);
    const int out = ::fcntl(output_fd_, F_DUPFD_CLOEXEC, 0);
    in_ = in >= 0 ? fdopen(in, "r") : nullptr;
    out_ = out >= 0 ? fdopen(out, "w") : nullptr;
    if (in_ == nullptr || out_ == nullptr) {
        if (in_ != nullptr)
            std::fclose(in_);
        else if (in >= 0)
            ::close(in);
        if (out_ != nullptr)
            std::fclose(out_);
        else if (out >= 0)
            ::close(out);
        throw TerminalError("cannot open the terminal");
    }

    if (handle_signals_) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::fclose(in_);
            std::fclose(out_);
            throw TerminalError("cannot create the signal pipe");
        }
        g_signals = SignalRecord{};
        g_signals.pipe_read = fds[0];
        g_signals.pipe_write = fds[1];
        g_signals.input_fd = input_fd_;
        g_signals.output_fd = output_fd_;
        g_signals.have_shell_modes = have_modes;
        g_signals.shell_modes = modes;
        // Handlers come before curses so that it keeps its hands off SIGWINCH.
        install_signal_handlers();
    }

    // The size comes from the terminal itself, not from stale variables.
    use_env(FALSE);
    screen_ = newterm(options.type.empty() ? nullptr : options.type.c_str(), out_, in_);
    if (screen_ == nullptr) {
        if (handle_signals_) {
            remove_signal_handlers();
            ::close(g_signals.pipe_read);
            ::close(g_signals.pipe_write);
            g_signals = SignalRecord{};
        }
        std::fclose(in_);
        std::fclose(out_);
        const char* type = options.type.empty() ? std::getenv("TERM") : options.type.c_str();
        throw TerminalError(std::string("cannot use the terminal (TERM=") +
                            (type != nullptr ? type : "") + ")");
    }
    set_term(screen_);
    utf8_ = options.utf8 ? *options.utf8 : locale_is_utf8();
    nonl();
    noecho();
    typeahead(-1);  // never cut a screen update short because keys wait
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    set_raw_mode();

    if (handle_signals_) {
        auto& s = g_signals;
        append_capability(s.leave, s.leave_length, "sgr0");
        append_capability(s.leave, s.leave_length, "cnorm");
        append_capability(s.leave, s.leave_length, "rmcup");
        append_capability(s.enter, s.enter_length, "smcup");
        g_signals.active = 1;
    }
    update_size();
}

Terminal::~Terminal() {
    restore();
}

void Terminal::set_raw_mode() {
    struct termios t {};
    if (tcgetattr(input_fd_, &t) != 0) return;
    // Every key is a byte for the program: no signals, no flow control, no
    // line editing, no CR translation.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(input_fd_, TCSADRAIN, &t);
    if (handle_signals_) g_signals.program_modes = t;
    def_prog_mode();
}

void Terminal::restore() {
    if (restored_) return;
    restored_ = true;
    if (handle_signals_) g_signals.active = 0;
    set_term(screen_);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    std::fclose(in_);
    std::fclose(out_);
    in_ = out_ = nullptr;
    if (handle_signals_) {
        if (g_signals.have_shell_modes) tcsetattr(input_fd_, TCSADRAIN, &g_signals.shell_modes);
        remove_signal_handlers();
        ::close(g_signals.pipe_read);
        ::close(g_signals.pipe_write);
        g_signals = SignalRecord{};
    }
}

int Terminal::signal_fd() const {
    return handle_signals_ ? g_signals.pipe_read : -1;
}

bool Terminal::take_redraw() {
    if (!handle_signals_) return false;
    bool redraw = false;
    if (g_signals.resized) {
        g_signals.resized = 0;
        redraw = true;
    }
    if (g_signals.continued) {
        g_signals.continued = 0;
        redraw = true;
    }
    if (redraw) update_size();
    return redraw;
}

bool Terminal::hung_up() const {
    return handle_signals_ && g_signals.hung_up;
}

int Terminal::ending_signal() const {
    return handle_signals_ ? g_signals.ending_signal : 0;
}

bool Terminal::take_break() {
    if (!handle_signals_ || !g_signals.interrupted) return false;
    g_signals.interrupted = 0;
    return true;
}

void Terminal::beep() {
    if (restored_ || hung_up()) return;
    set_term(screen_);
    ::beep();
}

void Terminal::update_size() {
    if (restored_) return;
    set_term(screen_);
    struct winsize ws {};
    if (ioctl(output_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS))
        resizeterm(ws.ws_row, ws.ws_col);
    rows_ = LINES;
    columns_ = COLS;
}

// ---------------------------------------------------------- TerminalScreen

TerminalScreen::TerminalScreen(Terminal& terminal) : terminal_(terminal) {
    init_colours();
}

void TerminalScreen::init_colours() {
    set_term(terminal_.curses_screen());
    if (!has_colors() || start_color() == ERR) return;
    // Pair 0 (the blank beyond the 80 x 25 screen) keeps the terminal's own
    // colours, which also spares an explicit colour reset after each update.
    use_default_colors();
    colour_ = true;
    sixteen_ = COLORS >= 16 && COLOR_PAIRS >= 8 * 16 + 1;
    if (sixteen_) {
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                init_pair(static_cast<short>(bg * 16 + fg + 1),
                          static_cast<short>(kAnsiOfCga[fg & 7] + (fg & 8)), kAnsiOfCga[bg]);
        return;
    }
    // Eight colours: 64 pairs are wanted, but some terminals have only 63
    // besides pair 0; black on black then shows as blanks in grey on black.
    pair_zero_grey_ = COLOR_PAIRS < 8 * 8 + 1;
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 8; ++fg) {
            const int index = bg * 8 + fg;
            if (pair_zero_grey_ && index == 0) continue;
            init_pair(static_cast<short>(pair_zero_grey_ ? index : index + 1), kAnsiOfCga[fg],
                      kAnsiOfCga[bg]);
        }
}

int TerminalScreen::colour_pair(std::uint8_t attr) const {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    if (sixteen_) return bg * 16 + fg + 1;
    const int index = bg * 8 + (fg & 7);
    if (pair_zero_grey_) return index == 0 ? 7 : index;
    return index + 1;
}

void TerminalScreen::draw_cell(int row, int column, Cell cell) {
    std::uint8_t ch = cell.ch;
    const std::uint8_t attr = cell.attr;
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if ((attr & 0x80) != 0) attrs |= A_BLINK;
    if (colour_) {
        pair = static_cast<short>(colour_pair(attr));
        if (!sixteen_ && (attr & 0x08) != 0) attrs |= A_BOLD;
        if (pair_zero_grey_ && (attr & 0x77) == 0) {
            // Black on black: dark grey text shows dim, black text not at all.
            if ((attr & 0x08) != 0)
                attrs = (attrs & ~A_BOLD) | A_DIM;
            else
                ch = ' ';
        }
    } else {
        if ((attr & 0x70) != 0) attrs |= A_REVERSE;
        if ((attr & 0x08) != 0) attrs |= A_BOLD;
    }
    wchar_t text[2] = {0, 0};
    text[0] = terminal_.utf8() ? static_cast<wchar_t>(cp437_to_unicode(ch))
                               : static_cast<wchar_t>(kCp437Ascii[ch]);
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, column, &cc);
}

bool TerminalScreen::fits() const {
    return terminal_.rows() >= kScreenRows && terminal_.columns() >= kScreenColumns;
}

bool TerminalScreen::can_show(int rows, int columns) {
    if (terminal_.take_redraw()) invalidate();
    return rows <= terminal_.rows() && columns <= terminal_.columns();
}

void TerminalScreen::invalidate() {
    valid_ = false;
    notice_ = false;
}

void TerminalScreen::refresh() {
    if (have_last_) present(last_);
}

void TerminalScreen::show_notice() {
    if (notice_) return;
    set_term(terminal_.curses_screen());
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    const int length = static_cast<int>(sizeof kTooSmallNotice) - 1;
    mvwaddnstr(stdscr, 0, 0, kTooSmallNotice, std::min(length, terminal_.columns()));
    curs_set(0);
    cursor_state_ = 0;
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    notice_ = true;
    valid_ = false;
}

void TerminalScreen::present(const VideoMemory& video) {
    if (terminal_.hung_up()) return;
    if (terminal_.take_redraw()) invalidate();
    last_ = video;
    have_last_ = true;
    if (!fits()) {
        show_notice();
        return;
    }
    set_term(terminal_.curses_screen());
    if (!valid_) {
        // Everything anew: the part of a larger terminal outside the screen
        // stays blank.
        wattrset(stdscr, A_NORMAL);
        werase(stdscr);
        clearok(curscr, TRUE);
        cursor_state_ = -1;
    }
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenColumns; ++c)
            if (!valid_ || shown_.at(r, c) != video.at(r, c)) draw_cell(r, c, video.at(r, c));
    const bool visible = video.cursor_visible && video.cursor_row >= 0 &&
                         video.cursor_row < kScreenRows && video.cursor_column >= 0;
    if (visible) wmove(stdscr, video.cursor_row, std::min(video.cursor_column, kScreenColumns - 1));
    const int wanted = visible ? 1 : 0;
    if (wanted != cursor_state_) {
        curs_set(wanted);
        cursor_state_ = wanted;
    }
    wnoutrefresh(stdscr);
    doupdate();
    shown_ = video;
    valid_ = true;
}

// -------------------------------------------------------- TerminalKeyboard

TerminalKeyboard::TerminalKeyboard(Terminal& terminal, TerminalScreen& screen)
    : terminal_(terminal), screen_(screen) {}

int TerminalKeyboard::wait_for(int milliseconds) const {
    if (!decoder_.pending()) return milliseconds;
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_byte_).count();
    const int left = std::max(0, kEscapeTimeoutMs - static_cast<int>(waited));
    return milliseconds < 0 ? left : std::min(milliseconds, left);
}

void TerminalKeyboard::expire_escape() {
    if (!decoder_.pending()) return;
    if (gone_ || Clock::now() - last_byte_ >= std::chrono::milliseconds(kEscapeTimeoutMs)) {
        std::vector<BiosKey> out;
        decoder_.timeout(out);
        keys_.insert(keys_.end(), out.begin(), out.end());
    }
}

void TerminalKeyboard::read_input() {
    char buffer[4096];
    const ssize_t n = ::read(terminal_.input_fd(), buffer, sizeof buffer);
    if (n > 0) {
        std::vector<BiosKey> out;
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), out);
        keys_.insert(keys_.end(), out.begin(), out.end());
        last_byte_ = Clock::now();
        for (int dropped = decoder_.take_rejected(); dropped > 0; --dropped) screen_.beep();
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    gone_ = true;  // end of input or a read error
}

void TerminalKeyboard::serve_signals() {
    if (const int fd = terminal_.signal_fd(); fd >= 0) {
        char drain[64];
        while (::read(fd, drain, sizeof drain) > 0) {
        }
    }
    if (terminal_.take_redraw()) {
        screen_.invalidate();
        screen_.refresh();
    }
    if (terminal_.hung_up() || terminal_.ending_signal() != 0) gone_ = true;
    if (terminal_.take_break()) break_ = true;
}

bool TerminalKeyboard::pump(int milliseconds) {
    serve_signals();
    if (!gone_) {
        // While the screen cannot be shown, typed bytes stay in the terminal:
        // only a hang-up is looked for.
        const short input_events = screen_.fits() ? POLLIN : 0;
        pollfd fds[2] = {{terminal_.input_fd(), input_events, 0},
                         {terminal_.signal_fd(), POLLIN, 0}};
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        const int r = ::poll(fds, count, wait_for(milliseconds));
        if (r < 0) {
            if (errno != EINTR && errno != EAGAIN) gone_ = true;
        } else if (r > 0) {
            if (count == 2 && fds[1].revents != 0) serve_signals();
            if ((fds[0].revents & POLLIN) != 0)
                read_input();
            else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
                gone_ = true;
        }
    }
    expire_escape();
    return !gone_;
}

bool TerminalKeyboard::key_ready() const {
    return !keys_.empty() && screen_.fits();
}

std::optional<BiosKey> TerminalKeyboard::poll_key() {
    if (!key_ready()) pump(0);
    if (!key_ready()) return std::nullopt;
    const BiosKey k = keys_.front();
    keys_.pop_front();
    return k;
}

BiosKey TerminalKeyboard::wait_key() {
    return *next_key(false);
}

std::optional<BiosKey> TerminalKeyboard::wait_key_or_break() {
    return next_key(true);
}

std::optional<BiosKey> TerminalKeyboard::next_key(bool break_ends) {
    for (;;) {
        // Signals are looked at before the wait, so that one which came
        // meanwhile cannot be left for a key to bring.
        serve_signals();
        if (key_ready()) break;
        // Keys already decoded are delivered before the end is reported.
        if (gone_) throw TerminalGone();
        if (break_ends && break_) return std::nullopt;
        pump(-1);
    }
    const BiosKey k = keys_.front();
    keys_.pop_front();
    return k;
}

void TerminalKeyboard::wait_key_or_timeout(int milliseconds) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!key_ready()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        if (gone_) {
            // No key will come, but the wait still takes its time, so that a
            // timed loop never spins.
            ::poll(nullptr, 0, static_cast<int>(left));
            break;
        }
        pump(static_cast<int>(left));
    }
}

bool TerminalKeyboard::take_break() {
    serve_signals();
    const bool b = break_;
    break_ = false;
    return b;
}

// --------------------------------------------------------------- RealClock

namespace {

constexpr std::int64_t kMicrosecondsPerDay = 86'400'000'000;

std::int64_t monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

}  // namespace

std::uint32_t ticks_of_day_time(std::int64_t microseconds) {
    std::int64_t t = microseconds % kMicrosecondsPerDay;
    if (t < 0) t += kMicrosecondsPerDay;
    // A day has exactly kTicksPerDay ticks of 54.9254 ms.
    return static_cast<std::uint32_t>(t * static_cast<std::int64_t>(kTicksPerDay) /
                                      kMicrosecondsPerDay);
}

RealClock::RealClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    const std::int64_t of_day =
        ((static_cast<std::int64_t>(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) *
            1'000'000 +
        now.tv_nsec / 1000;
    midnight_offset_us_ = of_day - monotonic_us();
}

std::uint32_t RealClock::ticks() {
    return ticks_of_day_time(monotonic_us() + midnight_offset_us_);
}

}  // namespace kalm

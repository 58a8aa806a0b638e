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

#include "platform/terminfo.h"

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
    // Set before a byte goes into the pipe: the pipe needs reading only
    // then, which spares a system call at every look for signals.
    volatile sig_atomic_t pending = 0;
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
    g_signals.pending = 1;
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

template <std::size_t N>
void copy_string(std::array<char, N>& buffer, std::size_t& length, const std::string& s) {
    length = std::min(s.size(), N);
    std::memcpy(buffer.data(), s.data(), length);
}

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr) return false;
    std::string c(codeset);
    std::transform(c.begin(), c.end(), c.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    return c == "utf-8" || c == "utf8";
}

}  // namespace

// ---------------------------------------------------------------- Terminal

Terminal::Terminal(const Options& options)
    : input_fd_(options.input_fd),
      output_fd_(options.output_fd),
      handle_signals_(options.handle_signals) {
    if (handle_signals_ && g_signals.active) throw TerminalError("a terminal is already in use");
    if (!load_terminfo(options.type, output_fd_)) {
        const char* type = options.type.empty() ? std::getenv("TERM") : options.type.c_str();
        throw TerminalError(std::string("cannot use the terminal (TERM=") +
                            (type != nullptr ? type : "") + ")");
    }
    utf8_ = options.utf8 ? *options.utf8 : locale_is_utf8();
    caps_ = TerminalCaps::from_terminfo(utf8_);
    if (caps_.cup.empty()) {
        free_terminfo();
        throw TerminalError("cannot use the terminal: it cannot place the cursor");
    }
    // Pastes come marked, so that the editor can take them whole.
    std::string paste_on = terminfo_string("BE");
    std::string paste_off = terminfo_string("BD");
    if (paste_on.empty() || paste_off.empty()) paste_on.clear(), paste_off.clear();
    enter_ = terminfo_string("smcup") + paste_on;
    leave_ = caps_.sgr0 + caps_.cnorm + terminfo_string("rmcup") + paste_off;
    bell_ = terminfo_string("bel");
    if (bell_.empty()) bell_.assign(1, '\a');

    struct termios modes {};
    const bool have_modes = tcgetattr(input_fd_, &modes) == 0;
    shell_modes_ = modes;
    have_shell_modes_ = have_modes;
    if (handle_signals_) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            free_terminfo();
            throw TerminalError("cannot create the signal pipe");
        }
        g_signals = SignalRecord{};
        g_signals.pipe_read = fds[0];
        g_signals.pipe_write = fds[1];
        g_signals.input_fd = input_fd_;
        g_signals.output_fd = output_fd_;
        g_signals.have_shell_modes = have_modes;
        g_signals.shell_modes = modes;
        copy_string(g_signals.leave, g_signals.leave_length, leave_);
        copy_string(g_signals.enter, g_signals.enter_length, enter_);
        install_signal_handlers();
    }
    set_raw_mode();
    if (handle_signals_) g_signals.active = 1;
    update_size();
}

Terminal::~Terminal() {
    restore();
}

void Terminal::set_raw_mode() {
    struct termios t {};
    if (tcgetattr(input_fd_, &t) != 0) return;
    // Every key is a byte for the program: no signals, no flow control, no
    // line editing, no CR translation; output goes out as it is.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(input_fd_, TCSADRAIN, &t);
    if (handle_signals_) g_signals.program_modes = t;
}

void Terminal::write_out(std::string_view bytes) {
    if (restored_ || hung_up()) return;
    if (!entered_) {
        // The program's screen comes with its first frame, in one write.
        entered_ = true;
        std::string first = enter_;
        first += bytes;
        write_all(output_fd_, first.data(), first.size());
        return;
    }
    write_all(output_fd_, bytes.data(), bytes.size());
}

void Terminal::restore() {
    if (restored_) return;
    restored_ = true;
    if (handle_signals_) g_signals.active = 0;
    write_all(output_fd_, leave_.data(), leave_.size());
    if (have_shell_modes_) tcsetattr(input_fd_, TCSADRAIN, &shell_modes_);
    free_terminfo();
    if (handle_signals_) {
        remove_signal_handlers();
        ::close(g_signals.pipe_read);
        ::close(g_signals.pipe_write);
        g_signals = SignalRecord{};
    }
}

int Terminal::signal_fd() const {
    return handle_signals_ ? g_signals.pipe_read : -1;
}

bool Terminal::take_signal_wake() {
    if (!handle_signals_ || !g_signals.pending) return false;
    g_signals.pending = 0;
    return true;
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
    write_out(bell_);
}

void Terminal::update_size() {
    if (restored_) return;
    struct winsize ws {};
    const auto size_of = [&ws](int fd) {
        return ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
    };
    if (size_of(output_fd_) || size_of(input_fd_)) {
        rows_ = ws.ws_row;
        columns_ = ws.ws_col;
    } else if (rows_ == 0) {
        rows_ = std::max(terminfo_number("lines"), 0);
        columns_ = std::max(terminfo_number("cols"), 0);
    }
}

// ---------------------------------------------------------- TerminalScreen

TerminalScreen::TerminalScreen(Terminal& terminal)
    : terminal_(terminal), encoder_(terminal.caps(), terminal.rows(), terminal.columns()) {
    frame_.reserve(64 * 1024);
}

bool TerminalScreen::fits() const {
    return terminal_.rows() >= kScreenRows && terminal_.columns() >= kScreenColumns;
}

bool TerminalScreen::can_show(int rows, int columns) {
    if (terminal_.take_redraw()) invalidate();
    return rows <= terminal_.rows() && columns <= terminal_.columns();
}

void TerminalScreen::invalidate() {
    encoder_.set_size(terminal_.rows(), terminal_.columns());
    notice_ = false;
}

void TerminalScreen::refresh() {
    if (have_last_) present(last_);
}

void TerminalScreen::present(const VideoMemory& video) {
    if (terminal_.hung_up()) return;
    if (terminal_.take_redraw()) invalidate();
    frame_.clear();
    if (!fits()) {
        if (notice_) {
            last_ = video;
            have_last_ = true;
            return;
        }
        encoder_.encode_notice(kTooSmallNotice, frame_);
        notice_ = true;
    } else {
        encoder_.encode(video, frame_);
    }
    // The whole frame in one write: one wake-up of the terminal.
    if (!frame_.empty()) terminal_.write_out(frame_);
    // Kept for a redraw; copied after the write, which the user waits for.
    last_ = video;
    have_last_ = true;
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
        keys_.append(out);
    }
}

void TerminalKeyboard::read_input() {
    char buffer[4096];
    const ssize_t n = ::read(terminal_.input_fd(), buffer, sizeof buffer);
    if (n > 0) {
        std::vector<BiosKey>& out = decoded_;
        out.clear();
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), out);
        keys_.append(out);
        last_byte_ = Clock::now();
        // A read that did not fill the buffer took all there was: as good
        // as a look that found nothing more.
        if (static_cast<std::size_t>(n) < sizeof buffer) last_empty_poll_ = last_byte_;
        for (int dropped = decoder_.take_rejected(); dropped > 0; --dropped) screen_.beep();
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    gone_ = true;  // end of input or a read error
}

void TerminalKeyboard::serve_signals() {
    if (terminal_.take_signal_wake()) {
        char drain[64];
        while (::read(terminal_.signal_fd(), drain, sizeof drain) > 0) {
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
    if (!key_ready()) {
        // The program looks for waiting keys only to put work off; a look
        // just after one that found none is answered without asking the
        // kernel again. A key that comes meanwhile is read at the wait.
        const auto now = Clock::now();
        if (now - last_empty_poll_ < kRepollInterval) {
            serve_signals();
            expire_escape();
        } else {
            pump(0);
            if (!key_ready()) last_empty_poll_ = now;
        }
    }
    if (!key_ready()) return std::nullopt;
    return keys_.take();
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
    return keys_.take();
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

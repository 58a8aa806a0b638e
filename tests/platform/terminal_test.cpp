// The real terminal backends against a pseudo-terminal: what goes out to
// the terminal, and what comes in from it.
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/key_notation.h"

namespace kalm {
namespace {

constexpr char kMarker[] = "\x01<end-of-output>";

// A pseudo-terminal whose output side is read all the time, so the program
// side never blocks on a full buffer.
class Pty {
  public:
    Pty(int rows, int columns) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(columns);
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
            throw std::runtime_error("openpty");
        reader_ = std::thread([this] { read_loop(); });
    }
    ~Pty() {
        close_master();
        ::close(slave_);
    }
    int slave() const { return slave_; }

    void resize(int rows, int columns) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(columns);
        ioctl(master_, TIOCSWINSZ, &ws);
    }
    // Types bytes on the terminal's keyboard.
    void type(std::string_view bytes) {
        [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
    }
    // The terminal goes away.
    void close_master() {
        if (master_ < 0) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        reader_.join();
        ::close(master_);
        master_ = -1;
    }

    // Everything written to the terminal since the last call. A marker
    // written behind the program's output shows where it ends.
    std::string take_output() {
        [[maybe_unused]] ssize_t n = ::write(slave_, kMarker, sizeof kMarker - 1);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return output_.find(kMarker) != std::string::npos; });
        const std::size_t end = output_.find(kMarker);
        std::string out = output_.substr(0, end);
        output_.erase(0, end + sizeof kMarker - 1);
        return out;
    }

  private:
    void read_loop() {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
            }
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(n));
            changed_.notify_all();
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool stopping_ = false;
};

Terminal::Options pty_options(const Pty& pty, bool utf8 = false) {
    Terminal::Options o;
    o.input_fd = pty.slave();
    o.output_fd = pty.slave();
    o.type = "xterm-256color";
    o.handle_signals = false;
    o.utf8 = utf8;
    return o;
}

VideoMemory lettered_screen() {
    VideoMemory v;
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenColumns; ++c)
            v.at(r, c) = Cell{static_cast<std::uint8_t>('a' + (r + c) % 26), 0x07};
    return v;
}

TEST(TerminalScreen, PresentsOnlyTheCellsThatChanged) {
    Pty pty(25, 80);
    Terminal terminal(pty_options(pty));
    TerminalScreen screen(terminal);
    pty.take_output();

    VideoMemory video = lettered_screen();
    screen.present(video);
    const std::string full = pty.take_output();
    EXPECT_GT(full.size(), 2000u);

    video.at(12, 40) = Cell{'Z', 0x07};
    screen.present(video);
    const std::string one = pty.take_output();
    EXPECT_NE(one.find('Z'), std::string::npos);
    EXPECT_LT(one.size(), 48u) << one;

    // Nothing changed: next to nothing goes out.
    screen.present(video);
    EXPECT_LT(pty.take_output().size(), 10u);
}

// Each write() to a packet socket arrives as one packet: the frames can be
// counted.
TEST(TerminalScreen, EachFrameLeavesInOneWrite) {
    Pty pty(25, 80);
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
    Terminal::Options o = pty_options(pty);
    o.output_fd = sockets[0];
    std::vector<std::string> packets;
    const auto take_packets = [&] {
        packets.clear();
        char buffer[65536];
        while (true) {
            pollfd p{sockets[1], POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            const ssize_t n = ::recv(sockets[1], buffer, sizeof buffer, 0);
            if (n <= 0) break;
            packets.emplace_back(buffer, static_cast<std::size_t>(n));
        }
    };
    {
        Terminal terminal(o);
        TerminalScreen screen(terminal);
        VideoMemory video = lettered_screen();
        // The first frame brings the program's screen with it.
        screen.present(video);
        take_packets();
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].rfind("\x1b[?1049h", 0), 0u);
        EXPECT_GT(packets[0].size(), 2000u);
        for (int i = 0; i < 10; ++i) {
            for (int c = 0; c < 80; c += 7) video.at((i * 3) % 25, c) = Cell{'#', 0x1F};
            video.cursor_row = i;
            screen.present(video);
            take_packets();
            EXPECT_EQ(packets.size(), 1u) << "frame " << i;
        }
        // Nothing changed: no write at all.
        screen.present(video);
        take_packets();
        EXPECT_TRUE(packets.empty());
    }
    // The way out is one write too, with pastes plain again.
    take_packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_NE(packets[0].find("\x1b[?2004l"), std::string::npos);
    EXPECT_NE(packets[0].find("\x1b[?1049l"), std::string::npos);
    ::close(sockets[0]);
    ::close(sockets[1]);
}

TEST(TerminalScreen, ShowsCodePage437GlyphsAsUnicodeOrAsciiStandIns) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    for (bool utf8 : {true, false}) {
        Pty pty(25, 80);
        Terminal terminal(pty_options(pty, utf8));
        TerminalScreen screen(terminal);
        VideoMemory video;
        const std::uint8_t glyphs[] = {0xC9, 0xCD, 0xBB, 0x01, 0x10, 0x7F, 0xDB, 0x82};
        for (int i = 0; i < 8; ++i) video.at(3, 10 + i) = Cell{glyphs[i], 0x07};
        pty.take_output();
        screen.present(video);
        const std::string out = pty.take_output();
        const std::string expected =
            utf8 ? "\u2554\u2550\u2557\u263A\u25BA\u2302\u2588\u00E9" : "+=+o>^#e";
        EXPECT_NE(out.find(expected), std::string::npos) << (utf8 ? "utf-8: " : "ascii: ") << out;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

struct ColourCase {
    const char* type;
    std::uint8_t attr;
    std::vector<std::string> sgr;  // what must be set before the character
    std::vector<std::string> not_sgr = {};
};

// CGA black, blue, green, cyan, red, magenta, brown, grey are ANSI 0, 4, 2,
// 6, 1, 5, 3, 7; intensity is a bright colour with 16 colours, bold with 8;
// without colours a background is reverse video. Only what differs from
// the grey on black before goes out.
const ColourCase kColourCases[] = {
    {"xterm-256color", 0x1F, {"\x1b[97;44m"}},
    {"xterm-256color", 0x70, {"\x1b[30;47m"}},
    {"xterm-256color", 0x34, {"\x1b[31;46m"}},
    {"xterm-256color", 0x08, {"\x1b[90m"}, {"40m"}},
    {"xterm-256color", 0x62, {"\x1b[32;43m"}},
    {"xterm-256color", 0x8E, {"\x1b[5;93m"}, {"40m"}},
    // Without erase in the background colour the blank screen is written
    // out, and its cursor saved before the first colour.
    {"screen", 0x1F, {"\x1b[1;37;44m"}},
    {"screen", 0x34, {"\x1b[31;46m"}, {"\x1b[1;"}},
    {"screen", 0x8E, {"\x1b[1;5;33;40m"}},
    {"xterm-mono", 0x1F, {"\x1b[1;7m"}},
    {"xterm-mono", 0x70, {"\x1b[7m"}, {"1"}},
    {"xterm-mono", 0x0F, {"\x1b[1m"}, {"7"}},
};

TEST(TerminalScreen, MapsCgaColoursToAnsiColours) {
    for (const ColourCase& c : kColourCases) {
        Pty pty(25, 80);
        Terminal::Options o = pty_options(pty);
        o.type = c.type;
        Terminal terminal(o);
        TerminalScreen screen(terminal);
        VideoMemory video;
        screen.present(video);
        pty.take_output();
        video.at(0, 0) = Cell{'X', c.attr};
        screen.present(video);
        const std::string out = pty.take_output();
        const std::string before = out.substr(0, out.find('X'));
        for (const std::string& s : c.sgr)
            EXPECT_NE(before.find(s), std::string::npos)
                << c.type << " " << int(c.attr) << ": " << out;
        for (const std::string& s : c.not_sgr)
            EXPECT_EQ(before.find(s), std::string::npos)
                << c.type << " " << int(c.attr) << ": " << out;
    }
}

TEST(TerminalScreen, PlacesAndHidesTheCursor) {
    Pty pty(25, 80);
    Terminal terminal(pty_options(pty));
    TerminalScreen screen(terminal);
    VideoMemory video;
    video.cursor_row = 7;
    video.cursor_column = 20;
    screen.present(video);
    EXPECT_NE(pty.take_output().find("\x1b[8;21H"), std::string::npos);
    video.cursor_visible = false;
    screen.present(video);
    EXPECT_NE(pty.take_output().find("\x1b[?25l"), std::string::npos);
    video.cursor_visible = true;
    screen.present(video);
    EXPECT_NE(pty.take_output().find("\x1b[?25h"), std::string::npos);
}

TEST(TerminalScreen, ATerminalTooSmallShowsTheNoticeUntilItGrowsAgain) {
    Pty pty(25, 80);
    Terminal terminal(pty_options(pty));
    TerminalScreen screen(terminal);
    EXPECT_TRUE(screen.can_show(25, 80));
    VideoMemory video = lettered_screen();
    screen.present(video);
    pty.take_output();

    pty.resize(20, 70);
    terminal.update_size();
    screen.invalidate();
    EXPECT_FALSE(screen.can_show(25, 80));
    video.at(0, 0) = Cell{'Q', 0x07};
    screen.present(video);
    const std::string small = pty.take_output();
    EXPECT_NE(small.find("kalm needs a terminal of at least 80 x 25"), std::string::npos);
    EXPECT_EQ(small.find('Q'), std::string::npos);

    pty.resize(30, 100);
    terminal.update_size();
    screen.invalidate();
    screen.present(video);
    const std::string again = pty.take_output();
    // The whole screen comes back, with what changed meanwhile.
    EXPECT_NE(again.find('Q'), std::string::npos);
    EXPECT_NE(again.find("bcdefghijklmnopqrstuvwxyz"), std::string::npos);
    EXPECT_GT(again.size(), 2000u);
}

// Keys typed while the screen cannot be shown are not handed to the
// program, which would act on them unseen; they wait until it fits again.
TEST(TerminalKeyboard, KeysTypedWhileTheTerminalIsTooSmallWaitUnread) {
    Pty pty(25, 80);
    Terminal terminal(pty_options(pty));
    TerminalScreen screen(terminal);
    TerminalKeyboard keyboard(terminal, screen);
    pty.type("a");
    keyboard.wait_key_or_timeout(60000);
    pty.resize(20, 70);
    terminal.update_size();
    pty.type("b");
    EXPECT_FALSE(keyboard.poll_key().has_value());
    const auto before = std::chrono::steady_clock::now();
    keyboard.wait_key_or_timeout(50);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
    EXPECT_FALSE(keyboard.poll_key().has_value());
    pty.resize(25, 80);
    terminal.update_size();
    keyboard.wait_key_or_timeout(60000);
    EXPECT_EQ(keyboard.poll_key(), (BiosKey{'a', 0}));
    EXPECT_EQ(keyboard.wait_key(), (BiosKey{'b', 0}));
}

TEST(TerminalKeyboard, DecodesKeysTypedOnTheTerminal) {
    Pty pty(25, 80);
    Terminal terminal(pty_options(pty));
    TerminalScreen screen(terminal);
    TerminalKeyboard keyboard(terminal, screen);
    EXPECT_FALSE(keyboard.poll_key().has_value());
    // In raw mode Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\ are keys, and
    // Enter is CR.
    pty.type("a\x1b[1;5Q\x03\x13\x11\x1a\x1c\r\x1b[A");
    std::vector<BiosKey> keys;
    for (int i = 0; i < 9; ++i) keys.push_back(keyboard.wait_key());
    EXPECT_EQ(keys,
              parse_key_notation("a<Ctrl-F2><Ctrl-C><Ctrl-S><Ctrl-Q><Ctrl-Z><Ctrl-\\><Enter><Up>"));
    // A lone ESC is the Esc key once the next byte fails to come.
    pty.type("\x1b");
    EXPECT_EQ(keyboard.wait_key(), (BiosKey{27, 0}));
    pty.type(
        "\x1b"
        "f");
    EXPECT_EQ(keyboard.wait_key(), parse_key_notation("<Alt-F>")[0]);
}

TEST(TerminalKeyboard, WaitingWithATimeoutEndsWithoutAKey) {
    Pty pty(25, 80);
    Terminal terminal(pty_options(pty));
    TerminalScreen screen(terminal);
    TerminalKeyboard keyboard(terminal, screen);
    keyboard.wait_key_or_timeout(30);
    EXPECT_FALSE(keyboard.poll_key().has_value());
    pty.type("x");
    keyboard.wait_key_or_timeout(60000);
    EXPECT_EQ(keyboard.poll_key(), (BiosKey{'x', 0}));
}

TEST(TerminalKeyboard, ACharacterWithoutACodePageCodeBeeps) {
    Pty pty(25, 80);
    Terminal terminal(pty_options(pty));
    TerminalScreen screen(terminal);
    TerminalKeyboard keyboard(terminal, screen);
    pty.take_output();
    pty.type(
        "\xe2\x82\xac"
        "b");  // the euro sign has none
    EXPECT_EQ(keyboard.wait_key(), (BiosKey{'b', 0}));
    EXPECT_NE(pty.take_output().find('\a'), std::string::npos);
}

TEST(TerminalKeyboard, AHungUpTerminalEndsTheWait) {
    Pty pty(25, 80);
    Terminal terminal(pty_options(pty));
    TerminalScreen screen(terminal);
    TerminalKeyboard keyboard(terminal, screen);
    pty.type("k");
    EXPECT_EQ(keyboard.wait_key(), (BiosKey{'k', 0}));
    pty.close_master();
    EXPECT_THROW(keyboard.wait_key(), TerminalGone);
    // And again: the program never hangs on a terminal that is gone.
    EXPECT_THROW(keyboard.wait_key(), TerminalGone);
    EXPECT_FALSE(keyboard.poll_key().has_value());
    // A timed wait still takes its time: a polling loop must not spin.
    const auto before = std::chrono::steady_clock::now();
    keyboard.wait_key_or_timeout(30);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
    VideoMemory video;
    screen.present(video);
}

TEST(RealClock, TicksCountTheDayIn18Point2PerSecond) {
    const std::pair<std::int64_t, std::uint32_t> cases[] = {
        {0, 0},
        {54'926, 1},
        {1'000'000, 18},
        {3'600'000'000, 65543},
        {43'200'000'000, kTicksPerDay / 2},
        {86'400'000'000 - 1, kTicksPerDay - 1},
        {86'400'000'000, 0},
        {86'400'000'000 + 1'000'000, 18},
    };
    for (auto [us, ticks] : cases) EXPECT_EQ(ticks_of_day_time(us), ticks) << us;
    RealClock clock;
    EXPECT_LT(clock.ticks(), kTicksPerDay);
}

}  // namespace
}  // namespace kalm

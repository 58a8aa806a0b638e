// The real backends: the program's screen on a terminal, the keyboard read
// as raw bytes from the terminal and decoded, and the timer from the
// monotonic clock.
//
// Output is our own cell diff (FrameEncoder) over the terminal's terminfo
// strings, each frame in one write; input is read raw with read() and
// decoded by KeyDecoder, which gives exact control over escape sequences,
// pastes and the lone-ESC timeout.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/frame_encoder.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"

namespace kalm {

// The terminal could not be set up (no terminal type, not a terminal).
class TerminalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The terminal of one program run. Restores it (modes, cursor, colours,
// the shell's screen) when restore() is called, when it is destroyed, and
// on a fatal signal. At most one Terminal that handles signals exists.
class Terminal {
  public:
    struct Options {
        int input_fd = 0;
        int output_fd = 1;
        std::string type;            // empty: $TERM
        bool handle_signals = true;  // off for tests against a pseudo-terminal
        std::optional<bool> utf8;    // unset: from the locale
    };
    explicit Terminal(const Options& options);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Puts the terminal back as it was; later calls do nothing.
    void restore();

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool utf8() const { return utf8_; }
    int input_fd() const { return input_fd_; }
    // The read end of the signal pipe: readable when a signal came.
    int signal_fd() const;
    // Whether a signal wrote to that pipe since the last call.
    bool take_signal_wake();

    // Takes note of signals that came (resize, continue after a stop,
    // hang-up, break); returns whether the screen must be drawn anew.
    bool take_redraw();
    bool hung_up() const;
    // SIGTERM or SIGQUIT when one asked the program to end, else 0: the
    // keyboard then reports the terminal gone, as after a hang-up.
    int ending_signal() const;
    bool take_break();
    void beep();

    // Re-reads the terminal's size after a resize.
    void update_size();
    const TerminalCaps& caps() const { return caps_; }
    // Sends bytes to the terminal in one write (nothing once it has gone);
    // the first also switches to the program's screen.
    void write_out(std::string_view bytes);

  private:
    void set_raw_mode();

    int input_fd_;
    int output_fd_;
    bool handle_signals_;
    bool utf8_ = false;
    bool restored_ = false;
    bool entered_ = false;
    int rows_ = 0;
    int columns_ = 0;
    TerminalCaps caps_;
    std::string enter_;  // the program's screen, pastes marked
    std::string leave_;  // colours, cursor, the shell's screen, pastes plain
    std::string bell_;
    bool have_shell_modes_ = false;
    struct termios shell_modes_ {};
};

class TerminalScreen : public ScreenDevice {
  public:
    explicit TerminalScreen(Terminal& terminal);
    void present(const VideoMemory& video) override;
    void beep() override { terminal_.beep(); }
    bool can_show(int rows, int columns) override;

    // Draws everything again on the next present (after a resize or when
    // the terminal was used by someone else).
    void invalidate();
    // Presents the last presented video memory again (after a resize).
    void refresh();
    // Whether the terminal is large enough for the 80 x 25 screen.
    bool fits() const;

  private:
    Terminal& terminal_;
    FrameEncoder encoder_;
    std::string frame_;  // the bytes of one frame, written at once
    VideoMemory last_;   // what the program presented last
    bool have_last_ = false;
    bool notice_ = false;  // the too-small notice is up
};

class TerminalKeyboard : public KeyboardDevice {
  public:
    TerminalKeyboard(Terminal& terminal, TerminalScreen& screen);
    std::optional<BiosKey> poll_key() override;
    BiosKey wait_key() override;
    std::optional<BiosKey> wait_key_or_break() override;
    void wait_key_or_timeout(int milliseconds) override;
    bool take_break() override;

  private:
    using Clock = std::chrono::steady_clock;
    std::optional<BiosKey> next_key(bool break_ends);
    // A key can be handed out: one is decoded and the user can see what it
    // does (keys typed while the terminal is too small wait unread).
    bool key_ready() const;
    // Waits up to `milliseconds` (-1: for ever) for input or a signal and
    // decodes what came; returns false when the terminal has gone.
    bool pump(int milliseconds);
    void read_input();
    void serve_signals();
    void expire_escape();
    int wait_for(int milliseconds) const;

    // Decoded keys in the order they came. Kept in one vector that is
    // emptied when all are taken: no allocation once it has grown.
    class KeyQueue {
      public:
        bool empty() const { return head_ == keys_.size(); }
        BiosKey take() {
            const BiosKey k = keys_[head_++];
            if (empty()) clear();
            return k;
        }
        void append(const std::vector<BiosKey>& keys) {
            keys_.insert(keys_.end(), keys.begin(), keys.end());
        }

      private:
        void clear() {
            keys_.clear();
            head_ = 0;
        }
        std::vector<BiosKey> keys_;
        std::size_t head_ = 0;
    };

    Terminal& terminal_;
    TerminalScreen& screen_;
    KeyDecoder decoder_;
    KeyQueue keys_;
    std::vector<BiosKey> decoded_;  // kept for its capacity
    Clock::time_point last_byte_{};
    static constexpr auto kRepollInterval = std::chrono::microseconds(200);
    Clock::time_point last_empty_poll_{};
    bool gone_ = false;
    bool break_ = false;
};

// Timer ticks since the local midnight from the monotonic clock.
class RealClock : public ClockDevice {
  public:
    RealClock();
    std::uint32_t ticks() override;

  private:
    // Microseconds since the local midnight at the monotonic clock's zero.
    std::int64_t midnight_offset_us_;
};

// The tick (18.2 a second) of a time of day in microseconds.
std::uint32_t ticks_of_day_time(std::int64_t microseconds);

}  // namespace kalm

// The PC as the program sees it: video memory, the BIOS keyboard, the timer
// tick and the beep. Backends (terminal or headless) stand behind the small
// device interfaces; nothing above this folder knows which one runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kalm {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

struct Cell {
    std::uint8_t ch = 0x20;
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// The video memory: the cell array the screen operations write, and the
// hardware cursor.
struct VideoMemory {
    std::array<Cell, kScreenRows * kScreenColumns> cells{};
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = true;
    Cell& at(int row, int column) { return cells[row * kScreenColumns + column]; }
    const Cell& at(int row, int column) const { return cells[row * kScreenColumns + column]; }
    bool operator==(const VideoMemory&) const = default;
};

// A key as the BIOS gives it: a character code, or 0 and a scan code.
struct BiosKey {
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
    bool operator==(const BiosKey&) const = default;
};

// Raised by the keyboard when the terminal has gone away (hang-up, end of
// input, input error): the program must end without losing text.
class TerminalGone {};

class ScreenDevice {
  public:
    virtual ~ScreenDevice() = default;
    // Shows the video memory (only what changed since the last time).
    virtual void present(const VideoMemory& video) = 0;
    virtual void beep() = 0;
    // Whether the display can show a screen of this size.
    virtual bool can_show(int rows, int columns) = 0;
};

class KeyboardDevice {
  public:
    virtual ~KeyboardDevice() = default;
    // A key if one is waiting; never blocks.
    virtual std::optional<BiosKey> poll_key() = 0;
    // Blocks until a key arrives (raises TerminalGone when none ever will).
    virtual BiosKey wait_key() = 0;
    // The same, but a break from outside also ends the wait (no key); the
    // break stays to be taken with take_break.
    virtual std::optional<BiosKey> wait_key_or_break() { return wait_key(); }
    // Blocks until a key is waiting or about `milliseconds` have passed.
    virtual void wait_key_or_timeout(int milliseconds) = 0;
    // Set by a break from outside (SIGINT on a terminal); cleared on read.
    virtual bool take_break() = 0;
};

class ClockDevice {
  public:
    virtual ~ClockDevice() = default;
    // Timer ticks (18.2 a second) since midnight, wrapping at 0x1800B0.
    virtual std::uint32_t ticks() = 0;
};

constexpr std::uint32_t kTicksPerDay = 0x1800B0;
// One tick, rounded to the millisecond.
constexpr int kTickMilliseconds = 55;

// What the program is started with.
struct StartData {
    std::vector<std::string> arguments;  // after the program's own name
    std::string program_path;            // host path of the executable
    std::string start_directory;         // host directory the run starts in
    // Host directories for what the program keeps of its own: the user's
    // state directory ($XDG_STATE_HOME/kalm or ~/.local/state/kalm; empty
    // when there is none) and the last resort for a rescue (/tmp).
    std::string state_directory;
    std::string temporary_directory;
};

// What the program leaves for whoever started it: lines for standard error
// once the terminal is back, and whether some edited text could not be
// kept (the exit status then says so).
struct EndData {
    std::vector<std::string> messages;
    bool text_lost = false;
};

// The platform of one program run.
class Platform {
  public:
    Platform(ScreenDevice& screen, KeyboardDevice& keyboard, ClockDevice& clock)
        : screen_(screen), keyboard_(keyboard), clock_(clock) {}

    VideoMemory& video() { return video_; }
    StartData& start_data() { return start_data_; }
    const StartData& start_data() const { return start_data_; }
    EndData& end_data() { return end_data_; }
    ScreenDevice& screen() { return screen_; }
    KeyboardDevice& keyboard() { return keyboard_; }
    ClockDevice& clock() { return clock_; }

    // Shows the video memory now.
    void present() { screen_.present(video_); }
    // Presents, then blocks for the next key.
    BiosKey wait_key() {
        present();
        return keyboard_.wait_key();
    }
    // Presents, then blocks for the next key or a break from outside.
    std::optional<BiosKey> wait_key_or_break() {
        present();
        return keyboard_.wait_key_or_break();
    }
    std::optional<BiosKey> poll_key() { return keyboard_.poll_key(); }
    // Presents, then sleeps until a key is waiting or the time has passed.
    void idle(int milliseconds) {
        present();
        keyboard_.wait_key_or_timeout(milliseconds);
    }
    std::uint32_t ticks() { return clock_.ticks(); }
    void beep() {
        present();
        screen_.beep();
    }

  private:
    VideoMemory video_;
    StartData start_data_;
    EndData end_data_;
    ScreenDevice& screen_;
    KeyboardDevice& keyboard_;
    ClockDevice& clock_;
};

}  // namespace kalm

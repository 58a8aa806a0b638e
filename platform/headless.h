// The test backends: an in-memory screen that counts presentations and
// beeps, a scripted keyboard, and a virtual clock that advances when read.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/platform.h"

namespace kalm {

class HeadlessScreen : public ScreenDevice {
  public:
    void present(const VideoMemory& video) override;
    void beep() override { ++beeps_; }
    bool can_show(int rows, int columns) override {
        return rows <= rows_available_ && columns <= columns_available_;
    }

    const VideoMemory& shown() const { return shown_; }
    int presentations() const { return presentations_; }
    int beeps() const { return beeps_; }
    void set_size(int rows, int columns) {
        rows_available_ = rows;
        columns_available_ = columns;
    }

  private:
    VideoMemory shown_;
    int presentations_ = 0;
    int beeps_ = 0;
    int rows_available_ = kScreenRows;
    int columns_available_ = kScreenColumns;
};

// Raised inside the program when the driver stops it while it waits.
class HeadlessStop {};

// Keys queued by the test. A wait with no key queued tells the driver that
// the program is idle and blocks until more keys come or the driver stops.
class HeadlessKeyboard : public KeyboardDevice {
  public:
    std::optional<BiosKey> poll_key() override;
    BiosKey wait_key() override;
    std::optional<BiosKey> wait_key_or_break() override;
    void wait_key_or_timeout(int milliseconds) override;
    bool take_break() override;

    // Driver side.
    void queue(const std::vector<BiosKey>& keys);
    // A break from outside; it wakes the program only if it waits for one.
    void send_break();
    // Blocks until the program waits with no key queued, or has finished.
    void wait_until_idle();
    void program_finished();
    void stop();
    // Ends the input for good: the next wait raises TerminalGone.
    void close_input();
    std::size_t queued() const;

  private:
    std::optional<BiosKey> next_key(bool break_ends);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<BiosKey> keys_;
    bool idle_ = false;
    bool finished_ = false;
    bool stopping_ = false;
    bool closed_ = false;
    bool break_ = false;
    bool break_ends_wait_ = false;  // the program waits for a key or a break
};

class VirtualClock : public ClockDevice {
  public:
    std::uint32_t ticks() override;
    void set(std::uint32_t ticks) { ticks_ = ticks; }

  private:
    std::uint32_t ticks_ = 1000;
};

}  // namespace kalm

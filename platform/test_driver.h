// Drives the program headless: starts it (or any piece of it) on the test
// backends in a fresh machine with a temporary current directory, queues
// keys in the key notation, runs until the program waits with no key
// queued, and lets a test read what a user would see.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/headless.h"
#include "runtime/machine.h"

namespace kalm {

class TestDriver {
  public:
    TestDriver();
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    // Starts `program` on the program thread and waits until it waits for a
    // key with none queued, or ends. Its return value is the exit status; a
    // ProgramEnd gives its status, an untrapped RunError status 1.
    void start(std::function<int()> program);
    // Queues keys (key notation) and runs until idle or finished.
    void type(std::string_view keys);
    // Queues keys without running (they wait as typed-ahead keys).
    void queue(std::string_view keys);
    // Runs until idle or finished.
    void run();
    // Ends the input: the program's next wait raises TerminalGone.
    void close_input();
    // A break from outside (SIGINT on a terminal), then runs until idle.
    void send_break();

    // What the user sees (the last presented screen).
    std::string row(int r) const;  // 80 bytes, CP437
    std::string text(int r, int column, int count) const;
    std::uint8_t attr(int r, int column) const;
    Cell cell(int r, int column) const;
    int cursor_row() const { return screen_.shown().cursor_row; }
    int cursor_column() const { return screen_.shown().cursor_column; }
    bool cursor_visible() const { return screen_.shown().cursor_visible; }
    int beeps() const { return screen_.beeps(); }
    int presentations() const { return screen_.presentations(); }
    // The whole screen as 25 lines joined with '\n', for failure messages.
    std::string dump() const;
    // Whether the text stands anywhere on the screen.
    bool shows(std::string_view text) const { return dump().find(text) != std::string::npos; }

    bool finished() const { return finished_; }
    int exit_status() const { return exit_status_; }
    // The run-time error that ended the program, 0 if none.
    int error_number() const { return error_number_; }
    bool terminal_gone() const { return terminal_gone_; }

    const std::filesystem::path& dir() const { return dir_; }
    // The host directories the program was given as its state directory and
    // its last resort for rescues.
    std::filesystem::path state_dir() const { return platform_.start_data().state_directory; }
    std::filesystem::path temporary_dir() const {
        return platform_.start_data().temporary_directory;
    }
    // Writes a file (relative to dir()) with exactly these bytes.
    void write_file(const std::string& name, std::string_view bytes) const;
    std::string read_file(const std::string& name) const;

    Machine& machine() { return machine_; }
    Platform& platform() { return platform_; }
    HeadlessScreen& screen_device() { return screen_; }
    HeadlessKeyboard& keyboard_device() { return keyboard_; }
    VirtualClock& clock_device() { return clock_; }

  private:
    std::filesystem::path dir_;
    std::filesystem::path keep_dir_;
    HeadlessScreen screen_;
    HeadlessKeyboard keyboard_;
    VirtualClock clock_;
    Platform platform_;
    Machine machine_;
    std::thread thread_;
    bool started_ = false;
    bool finished_ = false;
    int exit_status_ = -1;
    int error_number_ = 0;
    bool terminal_gone_ = false;
};

}  // namespace kalm

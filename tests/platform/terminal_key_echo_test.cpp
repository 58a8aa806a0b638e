// The keyboard backend on a real terminal emulator. By itself this does
// nothing; tests/e2e/test_terminal_keys.sh runs it inside tmux with
// KALM_KEY_ECHO_LOG set, types keys, and compares the keys logged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/terminal.h"

namespace kalm {
namespace {

void show(TerminalScreen& screen, const std::string& text) {
    VideoMemory video;
    for (std::size_t i = 0; i < text.size() && i < kScreenColumns; ++i)
        video.at(0, static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), 0x07};
    video.cursor_row = 1;
    screen.present(video);
}

TEST(TerminalKeyEcho, LogsTheKeysTypedOnTheTerminal) {
    const char* log_path = std::getenv("KALM_KEY_ECHO_LOG");
    if (log_path == nullptr) GTEST_SKIP() << "runs inside tmux from test_terminal_keys.sh";
    Terminal terminal(Terminal::Options{});
    TerminalScreen screen(terminal);
    TerminalKeyboard keyboard(terminal, screen);
    std::ofstream log(log_path);
    show(screen, "READY 0");
    for (int count = 1;; ++count) {
        const BiosKey key = keyboard.wait_key();
        log << int(key.ch) << ':' << int(key.scan) << '\n' << std::flush;
        if (key.ch == 'q') break;
        // Tells the typist that the key came, so it can pace lone ESCs.
        show(screen, "READY " + std::to_string(count));
    }
}

}  // namespace
}  // namespace kalm

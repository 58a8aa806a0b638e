// The executable: prints --help and --version, otherwise starts the program
// on the terminal and reports how it ended.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/program.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "runtime/errors.h"
#include "runtime/machine.h"
#include "runtime/messages.h"

namespace {

constexpr const char* kVersionText = "kalm 1.0\n";
constexpr const char* kHelpText =
    "Usage: kalm [FILE]\n"
    "A full-screen program editor for an 80 x 25 terminal.\n"
    "\n"
    "kalm edits FILE, making a backup copy of it first. Without FILE it lists\n"
    "the current directory to pick a file from; leaving that file with Esc\n"
    "shows the list again, F10 ends the program.\n"
    "\n"
    "F2 or Ctrl-K S saves (asking for a name when the text has none), F3 loads\n"
    "another file (Enter on the proposed *.* lists the directory), Alt-F3 picks\n"
    "one of the files used before, Alt-F opens the file menu (Load, Pick, New,\n"
    "Save, Write as, Change dir, Rename), Ctrl-K L changes the directory.\n"
    "F10 or Ctrl-K D ends editing.\n"
    "\n"
    "F8 edits another file in a window of its own, F7 copies a block from one.\n"
    "F1 lists every command with its keys, Shift-F1 shows the help file\n"
    "kalm.hlp beside the program; man kalm tells the rest.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

std::string program_path(const char* argv0) {
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return p.string();
    const auto abs = std::filesystem::absolute(argv0, ec);
    return ec ? std::string(argv0) : abs.string();
}

// $XDG_STATE_HOME/kalm, else ~/.local/state/kalm; "" without either.
std::string state_directory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/kalm";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/kalm";
    return "";
}

std::string current_directory() {
    std::error_code ec;
    const auto p = std::filesystem::current_path(ec);
    return ec ? std::string("/") : p.string();
}

struct Outcome {
    int status = 0;
    int error = 0;   // the run-time error that ended the program, if any
    int signal = 0;  // the signal that asked it to end, if any
    kalm::EndData end;
};

// Runs the program on the terminal; the terminal is put back before this
// returns, however the program ended.
Outcome run_on_terminal(const kalm::StartData& start) {
    kalm::Terminal terminal(kalm::Terminal::Options{});
    kalm::TerminalScreen screen(terminal);
    kalm::TerminalKeyboard keyboard(terminal, screen);
    kalm::RealClock clock;
    kalm::Platform platform(screen, keyboard, clock);
    platform.start_data() = start;
    Outcome outcome;
    {
        kalm::Machine machine(platform);
        try {
            outcome.status = kalm::run_program();
        } catch (const kalm::ProgramEnd& e) {
            outcome.status = e.status();
        } catch (const kalm::TerminalGone&) {
            // The editor has saved what it had to; nothing can be shown.
            outcome.status = 0;
        } catch (const kalm::RunError& e) {
            outcome.error = e.number();
            outcome.status = 1;
        }
    }
    outcome.end = platform.end_data();
    outcome.signal = terminal.ending_signal();
    // The program's own last screen, then the shell's.
    platform.present();
    terminal.restore();
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::fputs(kHelpText, stdout);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::fputs(kVersionText, stdout);
        return 0;
    }
    // Only the character set matters here (UTF-8 or not); the rest of the
    // locale would cost start-up time and change nothing.
    std::setlocale(LC_CTYPE, "");

    kalm::StartData start;
    start.arguments = arguments;
    start.program_path = program_path(argv[0]);
    start.start_directory = current_directory();
    start.state_directory = state_directory();
    start.temporary_directory = "/tmp";

    try {
        const Outcome outcome = run_on_terminal(start);
        if (outcome.error != 0) {
            std::fprintf(stderr, "kalm: run-time error %d: %s\n", outcome.error,
                         kalm::error_message_text(outcome.error).c_str());
        }
        for (const std::string& message : outcome.end.messages)
            std::fprintf(stderr, "%s\n", message.c_str());
        // A text that could not be kept is a failure, however the end came.
        if (outcome.end.text_lost) return 1;
        // Ended on request, with the text kept: the status a shell gives
        // for that signal (without the core file SIGQUIT would leave).
        if (outcome.signal != 0) return 128 + outcome.signal;
        return outcome.status;
    } catch (const kalm::TerminalError& e) {
        std::fprintf(stderr, "kalm: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kalm: internal error: %s\n", e.what());
        return 1;
    }
}

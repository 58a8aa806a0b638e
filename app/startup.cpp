#include "app/startup.h"

#include <array>
#include <filesystem>
#include <string_view>

#include "keyboard/keyboard.h"
#include "platform/host_files.h"
#include "platform/platform.h"
#include "runtime/machine.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

constexpr std::uint8_t kBoxAttribute = 0x1F;
// Full-block corners, double-line edges.
constexpr FrameChars kBoxFrame = {0xDB, 0xDB, 0xDB, 0xDB, 0xCD, 0xBA};

// The box's rows 0 to 4, each written from the text area's first column.
constexpr std::array<std::string_view, 5> kBoxRows = {
    " ",
    "                    kalm - the KALMit program editor",
    "                        Version 1.0",
    "                    Copyright (C) 2026",
    "                Written by the kalm developers",
};
constexpr std::string_view kPressAnyKey = "               Press Any Key to Continue...";
constexpr int kStartupPause = 50;  // hundredths of a second

constexpr std::size_t kMaxCommandLine = 126;
constexpr std::string_view kHelpFileName = "kalm.hlp";

}  // namespace

void pause_hundredths(int n) {
    const std::uint32_t count = static_cast<std::uint32_t>((n * 10000 + 27463) / 54926);
    std::uint32_t last = platform().ticks();
    std::uint32_t target = last + count;
    // A target past midnight is taken on the next day: the count must first
    // wrap round before it can reach it.
    bool before_midnight = false;
    if (target >= kTicksPerDay) {
        target -= kTicksPerDay;
        before_midnight = true;
    }
    for (;;) {
        key_pressed();
        const std::uint32_t now = platform().ticks();
        const bool wrapped = now < last;
        if (before_midnight && wrapped) {
            before_midnight = false;
        } else if (wrapped) {
            // Midnight passed before a poll saw the target: it is behind us,
            // not a day ahead.
            return;
        }
        if (!before_midnight && now >= target) return;
        last = now;
        platform().idle(kTickMilliseconds);
    }
}

void startup_screen() {
    set_screen_size(25, 80);
    clear_window();
    make_window(kStartupWindow, kBoxAttribute, kBoxAttribute, "", 3, 10, 14, 60, true,
                kTitleCentred, kBoxFrame);
    clear_window();
    for (const std::string_view row : kBoxRows) {
        put_string(row);
        new_line();
    }
    new_line();
    set_window_cursor(5, 50);
    new_line();
    pause_hundredths(kStartupPause);
    put_string(kPressAnyKey);
    // Any key continues; the second byte of an extended key stays waiting.
    read_key_byte_visible();
    make_window(kMainWindow, 0x1F, 0x1F, "", 0, 0, 24, 80);
}

std::string get_command_line() {
    std::string tail;
    for (const std::string& argument : platform().start_data().arguments) {
        if (!tail.empty()) tail += ' ';
        tail += argument;
    }
    if (tail.size() > kMaxCommandLine) tail.resize(kMaxCommandLine);
    // The tail ends at a NUL, as the copy from the system's buffer does.
    tail = tail.substr(0, tail.find('\0'));
    const std::size_t first = tail.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : tail.substr(first);
}

std::pair<std::string, std::string> program_directory() {
    const StartData& start = platform().start_data();
    if (start.program_path.empty()) return {};
    std::filesystem::path host(start.program_path);
    if (host.is_relative()) host = std::filesystem::path(start.start_directory) / host;
    const std::string path = dos_form_of_host_path(host.lexically_normal().generic_string());
    // A path the work field cannot hold is treated like a system that does
    // not tell the program its path: the help file is then looked for in
    // the current directory.
    if (path.size() > kMaxFileNameLength) return {};
    const std::size_t split = path.find_last_of("\\:");
    if (split == std::string::npos) return {std::string(), path};
    return {path.substr(0, split + 1), path.substr(split + 1)};
}

std::string help_file_path() {
    return program_directory().first + std::string(kHelpFileName);
}

std::string current_directory() {
    return dos_current_directory();
}

}  // namespace kalm

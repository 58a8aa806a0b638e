// The block commands 297..311 in their three families (the editor's own,
// WordStar, MultiMate), the block's case, printing and writing it, "Edit
// paste buffer", and the application keys with their hook.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "keyboard/key_binding.h"

namespace kalm {

constexpr std::string_view kBlockMarkingMessage = "Block marking";
constexpr std::string_view kCaseQuestion = "Upper/Lower or Reverse case (u/l/r): ";
constexpr std::string_view kEditPasteBufferTitle = "Edit pastebuffer";
constexpr std::string_view kPrinterDevice = "prn";

// Commands 297..311.
void block_command(CommandId command);
// "Application key 1".."Application key 8": number 1..8.
void application_key(int number);
// "Edit paste buffer": the paste buffer edited in a window of its own.
void edit_paste_buffer();

// What an application key's hook is told. Offsets are 1-based; a hidden or
// empty block is passed as start 0.
struct ApplicationKeyInputs {
    int key = 0;  // 1..8
    std::string_view text;
    std::uint16_t cursor = 0;
    std::uint16_t block_start = 0;
    std::uint16_t block_length = 0;
    bool marking = false;
};

// What the hook asks for; 0 asks for nothing (marking: 0 off, 1 on).
struct ApplicationKeyRequests {
    std::uint16_t cursor = 0;
    std::uint16_t block_start = 0;
    std::uint16_t block_length = 0;
    std::uint16_t marking = 0;
    std::uint16_t delete_start = 0;
    std::uint16_t delete_length = 0;
    std::uint16_t paste_position = 0;
};

// The host application's hook. It may raise a numbered error (shown) or
// one without a number (nothing more happens). This program installs none:
// the keys then only redraw.
using ApplicationKeyHook =
    std::function<void(const ApplicationKeyInputs&, ApplicationKeyRequests&)>;
void install_application_key_hook(ApplicationKeyHook hook);

}  // namespace kalm

// Key bytes through the typeahead buffer, push-back, the Ctrl-S pause, the
// break flag, and the key sequence reader that matches typed bytes against
// two key tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "keyboard/key_binding.h"
#include "platform/platform.h"

namespace kalm {

// Ring of 129 positions holding at most 128 bytes.
struct TypeaheadBuffer {
    std::array<std::uint8_t, 129> bytes{};
    int read = 0;
    int write = 0;
};

// Work done while the program waits for a key: once `due()` milliseconds
// have passed without one (due() < 0: nothing to do), `run()`, never while
// a key waits.
struct IdleTask {
    int (*due)();
    void (*run)();
};

struct KeyboardState {
    TypeaheadBuffer typeahead;
    bool break_pending = false;
    bool break_checking = false;
    bool pause_on_ctrl_s = true;
    bool hot_key_enabled = true;
    bool handlers_installed = false;
    // A key taken from the terminal that found the buffer full; it goes
    // in first once there is room.
    std::optional<BiosKey> held_key;
    // The command reader hands a paste over whole (kPasteKeyCode) instead
    // of as typed keys.
    bool paste_accepted = false;
    // A paste taken by a reader and handed on with push_command_keys.
    bool paste_waiting = false;
    const IdleTask* idle_task = nullptr;
    // What the idle task's wait showed, so the wait for the key that
    // follows does not show the same screen again.
    std::optional<VideoMemory> shown_while_idle;
};

// Serves the task during the key reads of its scope.
class IdleTaskScope {
  public:
    explicit IdleTaskScope(const IdleTask& task);
    ~IdleTaskScope();
    IdleTaskScope(const IdleTaskScope&) = delete;
    IdleTaskScope& operator=(const IdleTaskScope&) = delete;

  private:
    const IdleTask* saved_;
};

// What read_editor_command_or_paste returns for a paste; its text is then
// read with read_pasted_text (or, with push_command_keys, left for the
// next reader).
constexpr KeyCode kPasteKeyCode = 0x1FF;
// A paste is kept up to this many bytes: one more than any text may hold,
// so that a longer one is refused whole.
constexpr std::size_t kMaxPastedText = 65520;

// The run-time error the break action raises.
constexpr int kBreakError = 2000;

KeyboardState& keyboard_state();

void install_break_handlers();
void remove_break_handlers();
bool key_pressed();
// key_pressed as the editor's command reader sees the keys: a typed-ahead
// Ctrl-S is the editor's "Left" there, not the pause (which would swallow
// it and the key after it).
bool editor_key_pressed();
std::uint8_t read_key_byte();
std::uint8_t read_key_byte_visible();
void unread_key_byte(std::uint8_t b);
void push_key_sequence(const KeySequence& sequence);
enum class TableOrder { editor_first, global_first };
void push_command_keys(KeyCode code, TableOrder order);
void flush_typeahead();
void return_typeahead();
bool set_break_checking(bool on);
void check_break();
void hot_key_hook();
void set_hot_key_enabled(bool on);

KeyCode read_command_keys(bool show_cursor_flag, const KeyTable& first, const KeyTable& second);
KeyCode read_editor_command();
// As read_editor_command, but a paste comes as kPasteKeyCode.
KeyCode read_editor_command_or_paste();
// The text of the paste just announced by kPasteKeyCode, up to its end
// mark: code-page-437 bytes as pasted, CR LF and CR as LF, extended keys
// left out, cut at kMaxPastedText.
std::string read_pasted_text();
KeyCode read_global_command();
KeyCode read_command_hidden();

// Beeps for a wrong key.
void error_beep();

}  // namespace kalm

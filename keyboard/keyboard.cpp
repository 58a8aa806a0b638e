#include "keyboard/keyboard.h"

#include "keyboard/key_tables.h"
#include "platform/bios_keys.h"
#include "platform/platform.h"
#include "runtime/errors.h"
#include "runtime/machine.h"
#include "screen/screen.h"

namespace kalm {
namespace {

constexpr int kRingSize = 129;  // one position stays free: full at 128 bytes
constexpr std::uint8_t kCtrlS = 19;
constexpr std::uint8_t kAltPScan = bios::alt_letter_scan('P');

// Sets a keyboard flag for a scope and restores it at the end, also when
// an error unwinds.
class FlagScope {
  public:
    FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
    bool saved_;
};

int next(int position) {
    return (position + 1) % kRingSize;
}
int previous(int position) {
    return (position + kRingSize - 1) % kRingSize;
}

bool typeahead_empty(const TypeaheadBuffer& t) {
    return t.read == t.write;
}
int typeahead_free(const TypeaheadBuffer& t) {
    return kRingSize - 1 - (t.write - t.read + kRingSize) % kRingSize;
}
void append(TypeaheadBuffer& t, std::uint8_t b) {
    t.bytes[t.write] = b;
    t.write = next(t.write);
}
std::uint8_t take(TypeaheadBuffer& t) {
    const std::uint8_t b = t.bytes[t.read];
    t.read = next(t.read);
    return b;
}
void empty_typeahead(TypeaheadBuffer& t) {
    t.read = t.write = 0;
}

// Alt-P goes to the application's hot-key routine with the hook switched
// off, so that the routine may read keys itself.
void run_hot_key() {
    FlagScope off(keyboard_state().hot_key_enabled, false);
    hot_key_hook();
}

bool is_hot_key(const BiosKey& key) {
    return key.ch == 0 && key.scan == kAltPScan && keyboard_state().hot_key_enabled;
}

std::optional<BiosKey> poll_bios() {
    check_break();
    std::optional<BiosKey> key = platform().poll_key();
    check_break();
    return key;
}

BiosKey wait_bios() {
    KeyboardState& k = keyboard_state();
    for (;;) {
        check_break();
        const bool shown = k.shown_while_idle && *k.shown_while_idle == platform().video();
        k.shown_while_idle.reset();
        if (!shown) platform().present();
        // A break is served while the program waits only when checking is
        // on; otherwise it waits to be forgotten at the key that comes.
        KeyboardDevice& keyboard = platform().keyboard();
        const std::optional<BiosKey> key =
            k.break_checking ? keyboard.wait_key_or_break() : keyboard.wait_key();
        check_break();
        if (key) return *key;
    }
}

// How a typed sequence compares with one stored binding.
enum class Match { none, prefix, full };

Match compare(const KeySequence& typed, const KeySequence& binding) {
    if (binding[0] == kSequenceEnd || typed[0] != binding[0]) return Match::none;
    for (std::size_t i = 1; i < typed.size(); ++i) {
        if (typed[i] == binding[i]) {
            if (binding[i] == kSequenceEnd) return Match::full;
        } else {
            return typed[i] == kSequenceEnd ? Match::prefix : Match::none;
        }
    }
    return Match::full;
}

struct Lookup {
    KeyCode command = 0;  // 0: no full match
    bool prefix = false;
};

Lookup look_up(const KeySequence& typed, const KeyTable& table) {
    Lookup result;
    for (const KeyBinding& entry : table.entries) {
        for (const KeySequence* binding : {&entry.primary, &entry.alternate}) {
            const Match m = compare(typed, *binding);
            if (m == Match::full) return {entry.command, false};
            if (m == Match::prefix) result.prefix = true;
        }
    }
    return result;
}

// A control byte may start a key sequence: 0..26, 127..154 and 255.
bool starts_sequence(std::uint8_t k) {
    return (k + 1) % 128 <= 27;
}

// Letters typed after a prefix key count as their control codes, so that
// Ctrl-Q S, Ctrl-Q s and Ctrl-Q Ctrl-S are one key sequence.
std::uint8_t continuation_byte(std::uint8_t b) {
    return b >= 'A' ? b & 0x1F : b;
}

// Serves a pending break: the typed-ahead keys go with it. (A terminal puts
// no character into the input for a break, so there is nothing further to
// drop.)
[[noreturn]] void perform_break() {
    KeyboardState& k = keyboard_state();
    k.break_pending = false;
    empty_typeahead(k.typeahead);
    raise_error(kBreakError);
}

}  // namespace

KeyboardState& keyboard_state() {
    return run_state<KeyboardState>();
}

void install_break_handlers() {
    KeyboardState& k = keyboard_state();
    platform().keyboard().take_break();  // a break from before the start is not ours
    k.break_pending = false;
    k.break_checking = false;
    k.handlers_installed = true;
}

void remove_break_handlers() {
    keyboard_state().handlers_installed = false;
}

IdleTaskScope::IdleTaskScope(const IdleTask& task) : saved_(keyboard_state().idle_task) {
    keyboard_state().idle_task = &task;
}

IdleTaskScope::~IdleTaskScope() {
    keyboard_state().idle_task = saved_;
}

bool key_pressed() {
    KeyboardState& k = keyboard_state();
    for (;;) {
        // A key that did not fit waits in front of the terminal's queue.
        // That queue is the system's keyboard buffer here and holds far
        // more than this one; a paste arrives all at once, faster than
        // anyone types, and throwing away what does not fit would lose
        // the text. So a full buffer takes nothing more until it has room.
        std::optional<BiosKey> key;
        if (k.held_key) {
            key = k.held_key;
            k.held_key.reset();
        } else {
            key = poll_bios();
            if (!key) return !typeahead_empty(k.typeahead);
            if (key->ch == kCtrlS && k.pause_on_ctrl_s) {
                show_cursor();
                platform().wait_key();
                hide_cursor();
                continue;
            }
            if (is_hot_key(*key)) {
                run_hot_key();
                continue;
            }
        }
        // An extended key is taken whole or not at all: half of one would
        // turn the next key into a different one.
        const int needed = key->ch == 0 ? 2 : 1;
        if (typeahead_free(k.typeahead) < needed) {
            k.held_key = key;
            return true;
        }
        if (key->ch == 0) {
            append(k.typeahead, 0);
            append(k.typeahead, key->scan);
        } else {
            append(k.typeahead, key->ch);
        }
    }
}

// Runs the idle task once it is due, unless a key comes first (it then
// waits in the typeahead buffer).
void serve_idle_task() {
    KeyboardState& k = keyboard_state();
    if (k.idle_task == nullptr) return;
    const int due = k.idle_task->due();
    if (due < 0) return;
    // The user sees the screen while the program waits.
    platform().present();
    const std::uint32_t needed = static_cast<std::uint32_t>(due / kTickMilliseconds);
    const std::uint32_t start = platform().ticks();
    for (;;) {
        if (key_pressed()) return;
        const std::uint32_t elapsed = (platform().ticks() + kTicksPerDay - start) % kTicksPerDay;
        if (elapsed >= needed) break;
        platform().keyboard().wait_key_or_timeout(static_cast<int>(needed - elapsed) *
                                                  kTickMilliseconds);
    }
    k.idle_task->run();
    k.shown_while_idle = platform().video();
}

std::uint8_t read_key_byte() {
    KeyboardState& k = keyboard_state();
    std::uint8_t b;
    if (!key_pressed()) serve_idle_task();
    if (key_pressed()) {
        b = take(k.typeahead);
    } else {
        const BiosKey key = wait_bios();
        if (is_hot_key(key)) {
            run_hot_key();
            return read_key_byte_visible();
        }
        b = key.ch;
        if (key.ch == 0) unread_key_byte(key.scan);
    }
    k.break_pending = false;
    return b;
}

std::uint8_t read_key_byte_visible() {
    show_cursor();
    std::uint8_t b;
    try {
        b = read_key_byte();
    } catch (...) {
        hide_cursor();
        throw;
    }
    hide_cursor();
    check_break();
    return b;
}

void unread_key_byte(std::uint8_t b) {
    TypeaheadBuffer& t = keyboard_state().typeahead;
    if (typeahead_free(t) == 0) t.write = previous(t.write);
    t.read = previous(t.read);
    t.bytes[t.read] = b;
}

void push_key_sequence(const KeySequence& sequence) {
    std::size_t n = 0;
    while (n < sequence.size() && sequence[n] != kSequenceEnd) ++n;
    while (n > 0) unread_key_byte(sequence[--n]);
}

void push_command_keys(KeyCode code, TableOrder order) {
    if (code == kPasteKeyCode) {
        // The mark is not pushed back into the buffer, which the paste has
        // most likely filled: the next reader is told instead.
        keyboard_state().paste_waiting = true;
        return;
    }
    if (code < kFirstEditorCommand) {
        unread_key_byte(static_cast<std::uint8_t>(code & 0xFF));
        return;
    }
    const KeyTable* tables[2] = {&editor_key_table(), &global_key_table()};
    if (order == TableOrder::global_first) std::swap(tables[0], tables[1]);
    for (const KeyTable* table : tables) {
        if (code < table->first || code > table->last) continue;
        const KeyBinding& entry = table->entries[code - table->first];
        if (entry.primary[0] != kSequenceEnd) {
            push_key_sequence(entry.primary);
            return;
        }
        if (entry.alternate[0] != kSequenceEnd) {
            push_key_sequence(entry.alternate);
            return;
        }
    }
}

void flush_typeahead() {
    // Keys left waiting in the terminal by a full buffer go as well.
    while (key_pressed()) empty_typeahead(keyboard_state().typeahead);
}

// A terminal has no system keyboard buffer to hand keys back to: the keys
// still typed ahead at the end stay unread.
void return_typeahead() {}

bool set_break_checking(bool on) {
    KeyboardState& k = keyboard_state();
    const bool previous_setting = k.break_checking;
    if (on) {
        k.break_checking = true;
        check_break();
    } else {
        // Switched off before serving, so that the caller's setting holds
        // even when the break unwinds it.
        k.break_checking = false;
        if (previous_setting) {
            if (platform().keyboard().take_break()) k.break_pending = true;
            if (k.break_pending) perform_break();
        }
    }
    return previous_setting;
}

void check_break() {
    KeyboardState& k = keyboard_state();
    if (platform().keyboard().take_break()) k.break_pending = true;
    if (k.break_pending && k.break_checking) perform_break();
}

// This program's hot-key routine does nothing: Alt-P is simply consumed.
void hot_key_hook() {}

void set_hot_key_enabled(bool on) {
    keyboard_state().hot_key_enabled = on;
}

KeyCode read_command_keys(bool show_cursor_flag, const KeyTable& first, const KeyTable& second) {
    if (show_cursor_flag) show_cursor();
    struct HideOnReturn {
        bool active;
        ~HideOnReturn() {
            if (active) hide_cursor();
        }
    } hide_on_return{show_cursor_flag};

    KeyboardState& state = keyboard_state();
    if (state.paste_waiting) {
        // Otherwise the paste's text follows as typed keys.
        state.paste_waiting = false;
        if (state.paste_accepted) return kPasteKeyCode;
    }
    for (;;) {
        const std::uint8_t k = read_key_byte();
        if (!starts_sequence(k)) return k;

        KeySequence typed = kNoKeys;
        std::size_t n = 0;
        typed[n++] = k;
        if (k == 0) typed[n++] = read_key_byte();
        if (k == 0 && typed[1] == bios::kPasteStart && state.paste_accepted) return kPasteKeyCode;
        for (;;) {
            Lookup found = look_up(typed, first);
            if (found.command == 0 && !found.prefix) found = look_up(typed, second);
            if (found.command != 0) return found.command;
            if (!found.prefix || n == typed.size()) break;
            const std::uint8_t c = continuation_byte(read_key_byte());
            typed[n++] = c;
            if (c == 0) {
                // The scan code is read even when it no longer fits, so that
                // it cannot come out later as a character of its own.
                const std::uint8_t scan = read_key_byte();
                if (n == typed.size()) break;
                typed[n++] = scan;
            }
        }
        if (n == 1) return k;
    }
}

bool editor_key_pressed() {
    FlagScope no_pause(keyboard_state().pause_on_ctrl_s, false);
    return key_pressed();
}

KeyCode read_editor_command() {
    FlagScope no_pause(keyboard_state().pause_on_ctrl_s, false);
    show_cursor();
    return read_command_keys(false, editor_key_table(), global_key_table());
}

KeyCode read_editor_command_or_paste() {
    FlagScope accept(keyboard_state().paste_accepted, true);
    return read_editor_command();
}

std::string read_pasted_text() {
    KeyboardState& k = keyboard_state();
    // Pasted bytes are text: a Ctrl-S in it must not pause.
    FlagScope no_pause(k.pause_on_ctrl_s, false);
    FlagScope no_hot_key(k.hot_key_enabled, false);
    std::string text;
    bool after_cr = false;
    for (;;) {
        const std::uint8_t b = read_key_byte();
        if (b == 0) {
            if (read_key_byte() == bios::kPasteEnd) break;
            continue;
        }
        const bool lf_of_crlf = after_cr && b == bios::kLineFeed;
        after_cr = b == bios::kEnter;
        if (lf_of_crlf || text.size() >= kMaxPastedText) continue;
        text += static_cast<char>(b == bios::kEnter ? bios::kLineFeed : b);
    }
    return text;
}

KeyCode read_global_command() {
    return read_command_keys(true, global_key_table(), editor_key_table());
}

KeyCode read_command_hidden() {
    hide_cursor();
    return read_command_keys(false, editor_key_table(), global_key_table());
}

void error_beep() {
    platform().beep();
}

}  // namespace kalm

#include "files/disk_error.h"

#include "keyboard/keyboard.h"
#include "runtime/machine.h"
#include "screen/screen.h"

namespace kalm {
namespace {

constexpr std::string_view kQuestion = "Retry, Cancel or Ignore (r/c/i): ";

struct DiskErrorState {
    bool installed = false;
    DiskErrorHandler saved;
};

// Window output that wraps: a character that would fall past the right
// edge starts a new line first.
void put_wrapped(std::string_view text) {
    for (const char c : text) {
        if (screen_state().cursor_column > screen_state().right) new_line();
        put_char(static_cast<std::uint8_t>(c));
    }
}

}  // namespace

void install_disk_error_handler() {
    DiskErrorState& s = run_state<DiskErrorState>();
    if (s.installed) return;
    s.saved = set_disk_error_handler(handle_disk_error);
    s.installed = true;
}

void remove_disk_error_handler() {
    DiskErrorState& s = run_state<DiskErrorState>();
    if (!s.installed) return;
    set_disk_error_handler(std::move(s.saved));
    s.installed = false;
}

DiskErrorAnswer handle_disk_error(const DiskErrorInfo& info) {
    // A break during the dialogue must not unwind the interrupted call.
    const bool previous = set_break_checking(false);
    const DiskErrorAnswer answer = ask_disk_error(info.code, info.kind, info.drive, info.device);
    set_break_checking(previous);
    return answer;
}

DiskErrorAnswer ask_disk_error(int code, DiskErrorKind kind, int drive, std::string_view device) {
    new_line();
    for (const std::string& line : describe_disk_error(code, kind, drive, device)) {
        put_wrapped(line);
        new_line();
    }
    ScreenState& s = screen_state();
    goto_cell(s.cursor_row, s.left);
    const std::uint8_t attribute = get_attribute();
    toggle_intensity();
    put_wrapped(kQuestion);
    set_attribute(attribute);
    for (;;) {
        // Keys typed before the question are no answer to it.
        flush_typeahead();
        const KeyCode key = read_global_command();
        const int letter = key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
        if (letter == 'c') return DiskErrorAnswer::cancel;
        if (letter == 'r') return DiskErrorAnswer::retry;
        if (letter == 'i') return DiskErrorAnswer::ignore;
        error_beep();
    }
}

}  // namespace kalm

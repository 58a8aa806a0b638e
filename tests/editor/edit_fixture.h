// Starts one editor run the way the program does (in a main window of rows
// 0..23 with its status line and bottom line) and keeps what the run hands
// back, so tests can type and then look at the screen and the results.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/dialog_harness.h"
#include "editor/editor_run.h"
#include "editor/editor_state.h"
#include "platform/host_files.h"
#include "platform/test_driver.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm::test {

struct EditArgs {
    std::string text{};
    std::string file_name = "notes.txt";
    std::string message{};
    std::uint16_t start_position = 0;
    EditMode mode = EditMode::edit_in_place;
    bool confirm_abandon = true;
    bool enter_ends = false;
    bool text_mode = false;
    std::string explanation{};
    std::string bottom_line = std::string(kEditBottomLine);
    FileForm file_form{};
    std::string help_file_name{};
};

struct EditResults {
    std::string text = "<untouched>";
    std::uint16_t position = 0xFFFF;
    std::uint16_t exit_status = 0xFFFF;
    bool returned = false;
};

// One edit_text call with the args, in whatever window is current.
inline void run_edit(const EditArgs& a, EditResults& r) {
    edit_text(a.text, r.text, "KALMit V1.0 ", a.file_name, a.message, a.start_position,
              a.help_file_name, a.mode, true, true, a.text_mode, r.position, r.exit_status, true,
              a.confirm_abandon, true, a.enter_ends, true, a.explanation, a.bottom_line,
              a.file_form);
    r.returned = true;
}

// The main window the application makes, then edit_text with the args.
inline void start_edit(TestDriver& d, const EditArgs& a, EditResults& r) {
    start_dialog(
        d, [a, &r] { run_edit(a, r); }, false);
}

using kalm::inner_row;

// The test directory as the program names it: "C:\\DIR\\...".
inline std::string dos_dir(const TestDriver& d) {
    std::string s = "C:" + d.dir().string();
    for (char& c : s) c = c == '/' ? '\\' : dos_upper_char(c);
    return s;
}

inline std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace kalm::test

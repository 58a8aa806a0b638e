// The directory picker driven as a user meets it: in its own window over
// the main window, or in the main window itself at start-up.
#include "commands/directory_picker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/dialog_harness.h"
#include "files/whole_file.h"
#include "platform/host_files.h"
#include "platform/test_driver.h"
#include "runtime/heap.h"
#include "screen/windows.h"

namespace kalm {
namespace {

namespace fs = std::filesystem;

// The picker's own window: text rows 6..14, columns 11..59.
constexpr int kTop = 6;
constexpr int kLeft = 11;
constexpr int kWidth = 49;
constexpr int kRows = 9;
constexpr std::uint8_t kHighlight = 0x70;

struct PickerRun {
    bool returned = false;
    bool chosen = false;
    std::string result;
    std::string dos_directory;  // the directory the test runs in, as DOS names it
};

struct PickerArgs {
    std::string mask = "*.*";
    PickerKind kind = PickerKind::files_and_directories;
    bool own_window = true;
    bool wait = true;
    bool mask_key = true;
    bool title = true;
};

void start_picker(TestDriver& d, PickerRun& r, const PickerArgs& a = {}) {
    start_dialog(d, [&r, a] {
        r.dos_directory = dos_current_directory();
        r.chosen = pick_from_directory(a.mask, r.result, a.kind, a.own_window, a.wait, a.mask_key,
                                       a.title);
        r.returned = true;
    });
}

void touch(const TestDriver& d, const std::string& name, std::string_view bytes = "") {
    d.write_file(name, bytes);
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The names on a row of the picker's window, as shown.
std::vector<std::string> row_names(const TestDriver& d, int row, int left = kLeft,
                                   int width = kWidth) {
    std::vector<std::string> names;
    const std::string text = d.text(row, left, width);
    for (std::size_t at = 1; at < text.size(); at += 15) {
        const std::string name = trimmed(text.substr(at, 15));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::vector<std::string> shown_names(const TestDriver& d, int top = kTop, int rows = kRows,
                                     int left = kLeft, int width = kWidth) {
    std::vector<std::string> names;
    for (int r = top; r < top + rows; ++r)
        for (const std::string& n : row_names(d, r, left, width)) names.push_back(n);
    return names;
}

// The highlighted name, found by its attribute.
std::string selected_name(const TestDriver& d, int top = kTop, int rows = kRows, int left = kLeft,
                          int width = kWidth) {
    for (int r = top; r < top + rows; ++r) {
        for (int c = left; c < left + width; ++c) {
            if (d.attr(r, c) != kHighlight) continue;
            int end = c;
            while (end < left + width && d.attr(r, end) == kHighlight) ++end;
            return trimmed(d.text(r, c, end - c));
        }
    }
    return "";
}

std::string picker_title_row(const TestDriver& d) {
    return d.text(5, 10, 51);
}

using Names = std::vector<std::string>;

TEST(DirectoryPicker, ListsFilesThenDirectoriesWithTheParentLast) {
    TestDriver d;
    PickerRun r;
    touch(d, "B.TXT");
    touch(d, "ABC.TXT");
    fs::create_directory(d.dir() / "SUB");
    start_picker(d, r);
    EXPECT_EQ(shown_names(d), (Names{"ABC.TXT", "B.TXT", "SUB\\", "..\\"})) << d.dump();
    // Three to a row in the picker's own window, the first one selected.
    EXPECT_EQ(row_names(d, kTop), (Names{"ABC.TXT", "B.TXT", "SUB\\"}));
    EXPECT_EQ(selected_name(d), "ABC.TXT");
    EXPECT_EQ(d.attr(kTop, kLeft + 1), kHighlight);
    EXPECT_EQ(d.attr(kTop, kLeft + 12), kHighlight);
    EXPECT_EQ(d.attr(kTop, kLeft + 13), 0x07);
    EXPECT_FALSE(d.cursor_visible());
    EXPECT_NE(picker_title_row(d).find(" Directory: " + r.dos_directory + "\\*.* "),
              std::string::npos)
        << picker_title_row(d);
}

}  // namespace
}  // namespace kalm

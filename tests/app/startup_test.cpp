/*
 * Checks what happens between the start of the program and the first edit: the start-up box, its
 * delayed prompt, the key that dismisses it and the refusal of a small display, then the command
 * line, the program's directory and the current directory. Most tests run code under a TestDriver
 * and read back cells, the exit status or an error number. The two timing tests build a Machine on
 * small devices of their own, whose clock moves one tick per read, so they need no real waiting.
 * Start data is set before the code that reads it is called.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/program.h"
#include "keyboard/keyboard.h"
#include "platform/host_files.h"
#include "platform/test_driver.h"
#include "runtime/machine.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

// The leading blanks belong to the prompt, because it is compared from column 11, the first column
// inside the frame. The string's length also gives the place where the cursor must wait.
const std::string kPrompt = "               Press Any Key to Continue...";

std::string repeat(char c, int n) {
    return std::string(n, c);
}

// The box covers rows 3 to 16 and columns 10 to 69. The frame takes one cell on each side, which
// leaves 58 columns and the 12 rows 4 to 15 for text.
TEST(StartupScreen, TheBoxHasItsGeometryFrameAndRowsAndWaitsAtThePrompt) {
    TestDriver d;
    d.start(run_program);
    ASSERT_FALSE(d.finished());
    const char block = static_cast<char>(0xDB);
    const char edge = static_cast<char>(0xCD);
    const char side = static_cast<char>(0xBA);
    EXPECT_EQ(d.text(3, 10, 60), block + repeat(edge, 58) + block);
    EXPECT_EQ(d.text(16, 10, 60), block + repeat(edge, 58) + block);
    for (int r = 4; r <= 15; ++r) {
        EXPECT_EQ(d.text(r, 10, 1), std::string(1, side)) << r;
        EXPECT_EQ(d.text(r, 69, 1), std::string(1, side)) << r;
    }
    for (int r = 3; r <= 16; ++r)
        for (int c = 10; c <= 69; ++c) ASSERT_EQ(d.attr(r, c), 0x1F) << r << "," << c;
    // Outside the box the screen is blank in the start-up attribute.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            if (r < 3 || r > 16 || c < 10 || c > 69) {
                // The parentheses around Cell{...} are needed: the preprocessor does not treat
                // braces as grouping, so the comma inside would split the macro's arguments.
                ASSERT_EQ(d.cell(r, c), (Cell{' ', 0x07})) << r << "," << c;
            }

    // Counts rows from the first one inside the frame: text row 6, the prompt, is screen row 10,
    // where the cursor is expected below.
    auto text_row = [&](int r) { return d.text(4 + r, 11, 58); };
    EXPECT_EQ(text_row(0), repeat(' ', 58));
    EXPECT_EQ(text_row(1).substr(0, 21), repeat(' ', 20) + "k");
    EXPECT_NE(text_row(1).find("kalm"), std::string::npos);
    EXPECT_EQ(text_row(2), "                        Version 1.0" + repeat(' ', 23));
    EXPECT_EQ(text_row(3).substr(0, 20), repeat(' ', 20));
    EXPECT_NE(text_row(3).find("2026"), std::string::npos);
    EXPECT_EQ(text_row(4).substr(0, 16), repeat(' ', 16));
    EXPECT_NE(text_row(4)[16], ' ');
    EXPECT_EQ(text_row(5), repeat(' ', 58));
    EXPECT_EQ(text_row(6), kPrompt + repeat(' ', 58 - static_cast<int>(kPrompt.size())));
    for (int r = 7; r < 12; ++r) EXPECT_EQ(text_row(r), repeat(' ', 58)) << r;
    // The cursor waits just after the prompt.
    EXPECT_TRUE(d.cursor_visible());
    EXPECT_EQ(d.cursor_row(), 10);
    EXPECT_EQ(d.cursor_column(), 11 + static_cast<int>(kPrompt.size()));
}

TEST(StartupScreen, AKeyLaysDownTheMainWindowOverTheBox) {
    TestDriver d;
    // The window number is taken before read_key_byte(), which holds the run open so that the
    // screen can be examined. The first key dismisses the box, the second ends the run and hands
    // the number out as the exit status.
    d.start([] {
        startup_screen();
        const int number = current_window_number();
        read_key_byte();
        return number;
    });
    d.type("x");
    ASSERT_FALSE(d.finished());
    EXPECT_EQ(d.row(0), "\xDA" + repeat('\xC4', 78) + "\xBF");
    EXPECT_EQ(d.row(23), "\xC0" + repeat('\xC4', 78) + "\xD9");
    for (int r = 1; r <= 22; ++r) EXPECT_EQ(d.text(r, 1, 78), repeat(' ', 78)) << r;
    EXPECT_EQ(d.attr(10, 40), 0x1F);
    EXPECT_EQ(d.row(24), repeat(' ', 80));
    EXPECT_EQ(d.attr(24, 0), 0x07);
    // The box is covered, not removed: its window still exists under the main one.
    EXPECT_TRUE(window_exists(kStartupWindow));
    d.type("y");
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.exit_status(), kMainWindow);
}

// An extended key arrives as two bytes, a zero and then its scan code. The prompt takes one byte,
// so F1 leaves 59 and Down leaves 80 for the next read, while a plain key leaves nothing.
TEST(StartupScreen, AnyKeyContinuesAndAnExtendedKeysScanCodeStaysWaiting) {
    struct Case {
        const char* keys;
        int waiting;  // the byte left in the typeahead buffer, -1 none
    };
    const Case cases[] = {{"x", -1},       {"<Ctrl-Z>", -1}, {"<Esc>", -1},
                          {"<Enter>", -1}, {"<F1>", 59},     {"<Down>", 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TestDriver d;
        d.queue(c.keys);
        d.start([] {
            startup_screen();
            return key_pressed() ? read_key_byte() : -1;
        });
        EXPECT_TRUE(d.finished());
        EXPECT_EQ(d.exit_status(), c.waiting);
    }
}

TEST(StartupScreen, TheProgramEndsWithABlankScreenAndStatusZero) {
    TestDriver d;
    d.platform().start_data().arguments = {"notes.txt"};
    d.start(run_program);
    d.type(" ");
    d.type("<F10>");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(d.exit_status(), 0);
    const VideoMemory& v = d.platform().video();
    for (const Cell& cell : v.cells) ASSERT_EQ(cell, (Cell{' ', 0x07}));
    EXPECT_EQ(v.cursor_row, 0);
    EXPECT_EQ(v.cursor_column, 0);
    EXPECT_TRUE(v.cursor_visible);
    // One slot is still in use after the end, so the other windows opened on the way have given
    // theirs back.
    EXPECT_EQ(free_window_slots(), kMaxWindows - 1);
}

TEST(StartupScreen, ATooSmallDisplayEndsTheProgramWith1208BeforeAnythingIsShown) {
    TestDriver d;
    d.screen_device().set_size(24, 80);
    // This cell lies outside the box, but a normal start blanks that area too, so the 'z' survives
    // only if the screen was not touched at all.
    d.platform().video().at(5, 5) = Cell{'z', 0x07};  // the shell's screen
    d.start(run_program);
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.error_number(), 1208);
    EXPECT_EQ(d.platform().video().at(5, 5).ch, 'z');
    EXPECT_FALSE(window_exists(kStartupWindow));
}

// A clock that counts its reads and a screen that keeps every frame with
// the tick count it was shown at, to see when the prompt appears.
class CountingClock : public ClockDevice {
  public:
    explicit CountingClock(std::uint32_t start) : now_(start) {}
    // Each read returns the present tick and then moves on by one, wrapping to 0 at the end of the
    // day. Code that waits by reading the clock therefore makes its own time pass.
    std::uint32_t ticks() override {
        const std::uint32_t t = now_;
        now_ = (now_ + 1) % kTicksPerDay;
        last_ = t;
        return t;
    }
    std::uint32_t last() const { return last_; }

  private:
    std::uint32_t now_;
    std::uint32_t last_ = 0;
};

class RecordingScreen : public ScreenDevice {
  public:
    explicit RecordingScreen(const CountingClock& clock) : clock_(clock) {}
    // The frame is stamped with last(), since a call to ticks() here would itself move the clock.
    // The video memory is copied, so later drawing does not alter a kept frame.
    void present(const VideoMemory& video) override { frames.push_back({clock_.last(), video}); }
    void beep() override {}
    bool can_show(int, int) override { return true; }
    struct Frame {
        std::uint32_t ticks;
        VideoMemory video;
    };
    std::vector<Frame> frames;

  private:
    const CountingClock& clock_;
};

// Polls find nothing; the wait for a key answers at once.
class LateKeyboard : public KeyboardDevice {
  public:
    std::optional<BiosKey> poll_key() override { return std::nullopt; }
    BiosKey wait_key() override { return BiosKey{'x', 0}; }
    // Counts the call without moving the clock; time passes only through reads of ticks().
    void wait_key_or_timeout(int) override { ++sleeps; }
    bool take_break() override { return false; }
    int sleeps = 0;
};

bool shows_prompt(const VideoMemory& v) {
    std::string row;
    for (int c = 11; c < 11 + static_cast<int>(kPrompt.size()); ++c)
        row += static_cast<char>(v.at(10, c).ch);
    return row == kPrompt;
}

// Tests a corner of the frame and the V of "Version", which stands 24 blanks into the text, at
// column 11 + 24 = 35. Frames drawn before the box's text is there are left out.
bool shows_box(const VideoMemory& v) {
    return v.at(3, 10).ch == 0xDB && v.at(6, 35).ch == 'V';
}

// The starts near midnight make the tick count wrap during the wait: after four ticks, exactly at
// the ninth, or after the first.
TEST(StartupScreen, ThePromptAppearsOnlyAfterNineTicksAlsoAcrossMidnight) {
    for (const std::uint32_t start :
         {1000u, kTicksPerDay - 4, kTicksPerDay - 9, kTicksPerDay - 1}) {
        SCOPED_TRACE(start);
        CountingClock clock(start);
        RecordingScreen screen(clock);
        LateKeyboard keyboard;
        Platform platform(screen, keyboard, clock);
        Machine machine(platform);
        startup_screen();
        int before = 0;
        int after = 0;
        for (const auto& f : screen.frames) {
            if (!shows_box(f.video)) continue;
            // Adding a day before subtracting keeps the difference right across midnight. With a
            // start four ticks before it and a frame at tick 5, the result is 9.
            const std::uint32_t elapsed = (f.ticks + kTicksPerDay - start) % kTicksPerDay;
            if (shows_prompt(f.video)) {
                EXPECT_GE(elapsed, 9u);
                EXPECT_LT(elapsed, 12u);  // and no day-long wait past midnight
                ++after;
            } else {
                ++before;
            }
        }
        EXPECT_GT(before, 0);
        EXPECT_GT(after, 0);
        // Each poll that found the time not yet up slept instead of spinning.
        EXPECT_GE(keyboard.sleeps, 8);
        EXPECT_EQ(current_window_number(), kMainWindow);
    }
}

// At about 18.2 ticks a second, 50 hundredths are 9.1 ticks and give 9, 8 are 1.46 and give 1, and
// 9 are 1.64 and give 2.
TEST(StartupScreen, PauseRoundsToTheNearestTick) {
    const std::pair<int, std::uint32_t> cases[] = {{50, 9}, {3, 1}, {8, 1}, {9, 2}, {100, 18}};
    for (auto [hundredths, ticks] : cases) {
        SCOPED_TRACE(hundredths);
        CountingClock clock(500);
        RecordingScreen screen(clock);
        LateKeyboard keyboard;
        Platform platform(screen, keyboard, clock);
        Machine machine(platform);
        pause_hundredths(hundredths);
        EXPECT_EQ(clock.last() - 500, ticks);
    }
}

// Blanks are stripped only at the front of the joined line; those inside or at the end stay. The
// line is cut at 126 characters: 120 letters and the joining blank leave room for five more,
// "bcdef".
TEST(CommandLine, ArgumentsJoinWithSingleBlanksLeadingBlanksAndTabsGo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{}, ""},
        {{"MAIN.C"}, "MAIN.C"},
        {{"  \t MAIN.C"}, "MAIN.C"},
        {{"MAIN.C "}, "MAIN.C "},
        {{"my", "File.Txt"}, "my File.Txt"},
        {{"a  b\tc"}, "a  b\tc"},
        {{"", "x"}, "x"},
        {{" \t "}, ""},
        {{std::string(130, 'a')}, std::string(126, 'a')},
        {{std::string(120, 'a'), "bcdefghij"}, std::string(120, 'a') + " bcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestDriver d;
        d.platform().start_data().arguments = c.arguments;
        EXPECT_EQ(get_command_line(), c.line);
    }
}

// The length limit applies to directory and name together. The deep path gives 3 for "C:\", 51, 5
// for "\BIN\" and 4 for "KALM", which is 63 and fits; "/x" in front makes 65, and both parts come
// back empty. The help file is then looked for by its bare name.
TEST(ProgramDirectory, TheDosFormOfTheExecutablesDirectory) {
    struct Case {
        std::string program_path;
        std::string directory, name, help;
    };
    const std::string deep = "/" + std::string(51, 'd') + "/bin/kalm";  // 63 in DOS form
    const Case cases[] = {
        {"/tools/kalm", "C:\\TOOLS\\", "KALM", "C:\\TOOLS\\kalm.hlp"},
        {"/kalm", "C:\\", "KALM", "C:\\kalm.hlp"},
        {"/usr/./local/../bin/Kalm", "C:\\USR\\BIN\\", "KALM", "C:\\USR\\BIN\\kalm.hlp"},
        {"bin/kalm", "C:\\HOME\\ME\\BIN\\", "KALM", "C:\\HOME\\ME\\BIN\\kalm.hlp"},
        {"", "", "", "kalm.hlp"},
        {deep, "C:\\" + std::string(51, 'D') + "\\BIN\\", "KALM",
         "C:\\" + std::string(51, 'D') + "\\BIN\\kalm.hlp"},
        {"/x" + deep, "", "", "kalm.hlp"},  // 65 characters: too long
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program_path);
        TestDriver d;
        d.platform().start_data().program_path = c.program_path;
        d.platform().start_data().start_directory = "/home/me";
        const auto [directory, name] = program_directory();
        EXPECT_EQ(directory, c.directory);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(help_file_path(), c.help);
        // The help file does not depend on the current directory.
        if (!c.program_path.empty() && c.program_path[0] == '/') {
            d.platform().start_data().start_directory = "/elsewhere";
            EXPECT_EQ(help_file_path(), c.help);
        }
    }
}

TEST(CurrentDirectory, DriveColonBackslashAndTheDirectoryWithoutAFinalBackslash) {
    TestDriver d;
    std::filesystem::create_directories(d.dir() / "src" / "lib");
    std::string dos = "C:";
    // The expected path is built from the canonical form, so a test directory reached through a
    // symbolic link compares by its real name. The cast to unsigned char is required, as toupper()
    // is undefined for negative values.
    for (const char c : std::filesystem::canonical(d.dir()).string())
        dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(current_directory(), dos);
    // It follows the program's own current directory, not the start.
    dos_change_directory("src\\lib");
    EXPECT_EQ(current_directory(), dos + "\\SRC\\LIB");
    dos_change_directory("\\");
    // The root is the one directory that keeps its final backslash.
    EXPECT_EQ(current_directory(), "C:\\");
}

}  // namespace
}  // namespace kalm

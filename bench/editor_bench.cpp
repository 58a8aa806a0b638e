// The editor's hot paths on the headless backends: typing into a
// 64,000-byte text, Enter and Backspace there, a full window redraw, the
// jumps to the end and the start of a 30,000-line text, cutting and
// pasting a 30,000-byte block, reading and writing a 64,000-byte file, a
// search through the longest text, and a replace of 10,000 occurrences
// without asking. Each has its yardstick beside it: BM_MoveTail, one move
// of the text's tail, the least an insertion can cost; BM_MoveBlockBytes,
// one move of the block; BM_MemchrPass, one pass over the text; and
// BM_TenThousandTailMoves, what replacing one by one would move.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "commands/dispatch.h"
#include "commands/search_replace.h"
#include "editor/display.h"
#include "editor/editor_state.h"
#include "editor/motion.h"
#include "files/whole_file.h"
#include "keyboard/command_ids.h"
#include "platform/headless.h"
#include "runtime/machine.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

// One machine on the benchmark's own thread, with the main window made as
// the program makes it and an editor run's record set up on `text`.
class Bench {
  public:
    explicit Bench(const std::string& text)
        : platform_(screen_, keyboard_, clock_), machine_(platform_), buffer_(text) {
        init_video();
        init_windows();
        make_window(1, 0x1F, 0x1F, "", 0, 0, 24, 80);
        EditorState& s = editor_state();
        buffer_.charge().resize(std::size_t(buffer_.length()) + 1);
        s.text = &buffer_;
        s.mode = EditMode::edit_copy;
        s.status_text = "KALMit V1.0 ";
        s.file_name = "bench.txt";
        s.text_end = s.buffer_end = buffer_.length();
        s.capacity = static_cast<std::uint16_t>(buffer_.length() + 1);
        s.scroll_limit = 78;
        status_line_setup();
        refresh_all();
    }
    ~Bench() { editor_state().text = nullptr; }

  private:
    HeadlessScreen screen_;
    HeadlessKeyboard keyboard_;
    VirtualClock clock_;
    Platform platform_;
    Machine machine_;
    TextBuffer buffer_;
};

constexpr std::size_t kLongestText = 65519;

std::string text_of_size(std::size_t bytes) {
    std::string text;
    int line = 0;
    while (text.size() + 80 < bytes)
        text += "    line " + std::to_string(++line) + ": the quick brown fox jumps over the dog\n";
    text.resize(bytes, 'x');
    return text;
}

std::string text_of_lines(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "l\n";
    return text;
}

void BM_MoveTail(benchmark::State& state) {
    std::string text = text_of_size(64000);
    text.reserve(65536);
    for (auto _ : state) {
        text.insert(text.begin(), 'a');
        benchmark::DoNotOptimize(text.data());
        text.erase(text.begin());
    }
}
BENCHMARK(BM_MoveTail);

// A character typed at the text start: the whole tail moves, and the
// line is redrawn.
void BM_TypeCharacter(benchmark::State& state) {
    Bench b(text_of_size(64000));
    for (auto _ : state) {
        dispatch_edit_command('a');
        state.PauseTiming();
        EditorState& s = editor_state();
        remove_text(0, 1);
        s.cursor = 0;
        s.column = 0;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeCharacter);

// Each of these times one command and undoes it untimed, so the text and
// the window stay the same from one iteration to the next.
void timed_then_untimed(benchmark::State& state, KeyCode timed, KeyCode untimed) {
    for (auto _ : state) {
        dispatch_edit_command(timed);
        state.PauseTiming();
        dispatch_edit_command(untimed);
        state.ResumeTiming();
    }
}

void BM_Enter(benchmark::State& state) {
    Bench b(text_of_size(64000));
    timed_then_untimed(state, 13, kBackspace);
}
BENCHMARK(BM_Enter);

void BM_Backspace(benchmark::State& state) {
    Bench b(text_of_size(64000));
    dispatch_edit_command(13);
    timed_then_untimed(state, kBackspace, 13);
}
BENCHMARK(BM_Backspace);

void BM_RedrawWindow(benchmark::State& state) {
    Bench b(text_of_size(64000));
    for (auto _ : state) redraw_window();
}
BENCHMARK(BM_RedrawWindow);

void BM_EndOfText(benchmark::State& state) {
    Bench b(text_of_lines(30000));
    timed_then_untimed(state, kEndOfText, kStartOfText);
}
BENCHMARK(BM_EndOfText);

void BM_StartOfText(benchmark::State& state) {
    Bench b(text_of_lines(30000));
    dispatch_edit_command(kEndOfText);
    timed_then_untimed(state, kStartOfText, kEndOfText);
}
BENCHMARK(BM_StartOfText);

// The least a search through the whole text can cost: one memchr pass
// for a byte the text does not hold.
void BM_MemchrPass(benchmark::State& state) {
    const std::string text = text_of_size(kLongestText);
    for (auto _ : state) benchmark::DoNotOptimize(std::memchr(text.data(), '#', text.size()));
}
BENCHMARK(BM_MemchrPass);

// A search from the text start that finds nothing: a first letter the
// text never holds, one that starts a near miss on every line, and
// national letters, whose other case is not one bit away.
void BM_SearchNoMatch(benchmark::State& state, const char* needle) {
    Bench b(text_of_size(kLongestText));
    EditorState& s = editor_state();
    for (auto _ : state) {
        s.cursor = 0;
        benchmark::DoNotOptimize(find_forward(needle));
    }
}
BENCHMARK_CAPTURE(BM_SearchNoMatch, rare_first_letter, "zebra");
BENCHMARK_CAPTURE(BM_SearchNoMatch, near_miss_every_line, "the lazy dog");
BENCHMARK_CAPTURE(BM_SearchNoMatch, national_letters,
                  "\x9A"
                  "ber \x84");

// 10,000 occurrences of b in a 40,000-byte text.
std::string replace_bench_text() {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "abc\n";
    return text;
}

// What replacing one occurrence at a time would cost: 10,000 moves of the
// text's tail, each from its occurrence on, as b becomes XY.
void BM_TenThousandTailMoves(benchmark::State& state) {
    const std::string text = replace_bench_text();
    std::string buffer(65536, '\0');
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.data(), text.data(), text.size());
        state.ResumeTiming();
        std::size_t length = text.size();
        for (std::size_t k = 0; k < 10000; ++k) {
            const std::size_t p = 4 * k + 1 + k;
            std::memmove(&buffer[p + 2], &buffer[p + 1], length - p - 1);
            ++length;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_TenThousandTailMoves);

// "Replace again" with the answer n: every b becomes XY without asking,
// and the window is drawn once, at the end.
void BM_ReplaceWithoutPrompting(benchmark::State& state) {
    const std::string text = replace_bench_text();
    Bench b(text);
    EditorState& s = editor_state();
    SearchState& st = search_state();
    std::strcpy(st.search_text.data(), "b");
    std::strcpy(st.replacement_text.data(), "XY");
    for (auto _ : state) {
        state.PauseTiming();
        editor_text().assign(text);
        s.text_end = s.buffer_end = editor_text().length();
        s.cursor = 0;
        st.replace_answer[0] = 'n';
        state.ResumeTiming();
        replace_command(kReplaceAgain);
    }
    if (editor_text().length() != 50000) state.SkipWithError("not every occurrence replaced");
}
BENCHMARK(BM_ReplaceWithoutPrompting);

// A 30,000-byte block cut to the paste buffer and pasted back where it
// was (Ctrl-K Y, Ctrl-U), each with its window redraw. BM_MoveBlockBytes
// beside it is the floor: one move of the block's bytes.
void BM_CutAndPasteBlock(benchmark::State& state) {
    Bench b(text_of_size(64000));
    EditorState& s = editor_state();
    move_cursor_to(17000);
    for (auto _ : state) {
        s.block_start = 17000;
        s.block_end = 47000;
        s.block_hidden = false;
        dispatch_edit_command(kMoveBlockToPasteBuffer);
        dispatch_edit_command(kPaste);
    }
    if (editor_text().length() != 64000) state.SkipWithError("the text did not come back whole");
}
BENCHMARK(BM_CutAndPasteBlock);

void BM_MoveBlockBytes(benchmark::State& state) {
    std::string text = text_of_size(64000);
    for (auto _ : state) {
        std::memmove(text.data() + 17000, text.data() + 17001, 30000);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_MoveBlockBytes);

// The file tests work in a directory of their own.
struct FileBench {
    FileBench()
        : bench(""),
          dir(std::filesystem::temp_directory_path() /
              ("kalm_file_bench_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        platform().start_data().start_directory = dir.string();
    }
    ~FileBench() { std::filesystem::remove_all(dir); }
    Bench bench;
    std::filesystem::path dir;
};

void BM_ReadFile(benchmark::State& state) {
    FileBench f;
    std::string text = text_of_size(64000 - 1000);
    {
        std::string disk;
        for (char c : text) {
            if (c == '\n') disk += '\r';
            disk += c;
        }
        std::ofstream(f.dir / "READ.TXT", std::ios::binary) << disk.substr(0, 64000);
    }
    for (auto _ : state) benchmark::DoNotOptimize(read_file_to_string("READ.TXT"));
}
BENCHMARK(BM_ReadFile);

void BM_WriteFile(benchmark::State& state) {
    FileBench f;
    const std::string text = text_of_size(64000 - 1000);
    for (auto _ : state) write_string_to_file("WRITE.TXT", text, LineEnds::cr_lf);
}
BENCHMARK(BM_WriteFile);

}  // namespace
}  // namespace kalm

BENCHMARK_MAIN();

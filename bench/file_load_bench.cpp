// "Load file" of a 65,000-byte file through the file-name dialog: F3's
// box, the typed name, the read, the text taken over by the run, the
// window redrawn and presented once. Beside it the floors: the same file
// read whole by the file service, and one read() of its bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commands/file_actions.h"
#include "editor/display.h"
#include "editor/editor_state.h"
#include "files/whole_file.h"
#include "platform/headless.h"
#include "runtime/machine.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

constexpr std::size_t kFileBytes = 65000;

// A file of kFileBytes in lines of 60 characters and CR LF, made on first
// use and removed at exit.
struct BigFile {
    BigFile()
        : directory(std::filesystem::temp_directory_path() /
                    ("kalm_load_bench_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(directory);
        std::string bytes;
        while (bytes.size() < kFileBytes) {
            std::string line(60, static_cast<char>('a' + bytes.size() % 26));
            bytes += line + "\r\n";
        }
        bytes.resize(kFileBytes);
        std::ofstream(directory / "BIG.TXT", std::ios::binary) << bytes;
    }
    ~BigFile() { std::filesystem::remove_all(directory); }
    std::filesystem::path directory;
};

const BigFile& big_file() {
    static const BigFile file;
    return file;
}

// One machine over the file's directory with the main window made as the
// program makes it and an editor run's record on an empty text.
class LoadBench {
  public:
    LoadBench() : platform_(screen_, keyboard_, clock_) {
        platform_.start_data().start_directory = big_file().directory.string();
        machine_.emplace(platform_);
        init_video();
        init_windows();
        make_window(1, 0x1F, 0x1F, "", 0, 0, 24, 80);
        EditorState& s = editor_state();
        buffer_.charge().resize(1);
        s.text = &buffer_;
        s.mode = EditMode::edit_copy;
        s.status_text = "KALMit V1.0 ";
        s.file_name = "EMPTY.TXT";
        s.scroll_limit = 78;
        status_line_setup();
        refresh_all();
    }
    ~LoadBench() { editor_state().text = nullptr; }

    HeadlessScreen& screen() { return screen_; }
    HeadlessKeyboard& keyboard() { return keyboard_; }
    Platform& platform() { return platform_; }

  private:
    HeadlessScreen screen_;
    HeadlessKeyboard keyboard_;
    VirtualClock clock_;
    Platform platform_;
    std::optional<Machine> machine_;
    TextBuffer buffer_;
};

std::vector<BiosKey> typed(std::string_view text) {
    std::vector<BiosKey> keys;
    for (char c : text) keys.push_back(BiosKey{static_cast<std::uint8_t>(c), 0});
    keys.push_back(BiosKey{13, 28});
    return keys;
}

void BM_LoadFileThroughDialog65000(benchmark::State& state) {
    LoadBench bench;
    const std::vector<BiosKey> keys = typed("BIG.TXT");
    int loaded = 0;
    const int before = bench.screen().presentations();
    for (auto _ : state) {
        state.PauseTiming();
        bench.keyboard().queue(keys);
        state.ResumeTiming();
        if (file_action(0)) ++loaded;
        refresh_all();
        bench.platform().present();
    }
    if (loaded != static_cast<int>(state.iterations()) ||
        editor_state().text_end != kFileBytes - kFileBytes / 62)
        state.SkipWithError("the file was not loaded");
    if (bench.screen().presentations() - before != loaded)
        state.SkipWithError("not one presentation per load");
}
BENCHMARK(BM_LoadFileThroughDialog65000)->Unit(benchmark::kMicrosecond);

void BM_ReadFile65000Floor(benchmark::State& state) {
    LoadBench bench;
    for (auto _ : state) benchmark::DoNotOptimize(read_file_to_string("BIG.TXT"));
}
BENCHMARK(BM_ReadFile65000Floor)->Unit(benchmark::kMicrosecond);

void BM_ReadSystemCall65000Floor(benchmark::State& state) {
    const std::string path = (big_file().directory / "BIG.TXT").string();
    std::vector<char> bytes(kFileBytes + 1);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::read(fd, bytes.data(), bytes.size()));
        ::close(fd);
    }
}
BENCHMARK(BM_ReadSystemCall65000Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kalm

BENCHMARK_MAIN();

// The directory picker on a directory of 6,000 files: reading, sorting and
// drawing the list once, up to the screen's one presentation. Beside it the
// floor: the system calls any listing of that directory makes, one readdir
// pass and one stat of every entry.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "commands/directory_picker.h"
#include "keyboard/window_change_keys.h"
#include "platform/headless.h"
#include "platform/host_files.h"
#include "runtime/machine.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

constexpr int kFiles = 6000;

// A directory of kFiles empty files with names of 8.3 length, made on first
// use and removed at exit.
struct BigDirectory {
    BigDirectory()
        : path(std::filesystem::temp_directory_path() /
               ("kalm_picker_bench_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
        for (int i = 0; i < kFiles; ++i) {
            // Appended piece by piece: GCC 12 warns falsely about "F" + string.
            std::string name = std::to_string(1000000 + (i * 7919) % kFiles);
            name.insert(0, 1, 'F');
            name += ".TXT";
            std::ofstream(path / name);
        }
    }
    ~BigDirectory() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

const std::filesystem::path& big_directory() {
    static const BigDirectory directory;
    return directory.path;
}

void BM_ListDirectoryFloor(benchmark::State& state) {
    const std::string dir = big_directory().string();
    for (auto _ : state) {
        DIR* d = ::opendir(dir.c_str());
        int entries = 0;
        while (const dirent* e = ::readdir(d)) {
            struct stat st;
            ::fstatat(::dirfd(d), e->d_name, &st, 0);
            ++entries;
        }
        ::closedir(d);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_ListDirectoryFloor)->Unit(benchmark::kMillisecond);

// The picker in its own window over the main window, up to the screen's
// presentation; the Esc that ends it is waiting already.
void BM_PickFromDirectory6000(benchmark::State& state) {
    HeadlessScreen screen;
    HeadlessKeyboard keyboard;
    VirtualClock clock;
    Platform platform(screen, keyboard, clock);
    Machine machine(platform);
    install_window_change_keys();
    platform.start_data().start_directory = big_directory().string();
    init_video();
    init_windows();
    make_window(1, 0x1F, 0x1F, "", 0, 0, 24, 80);
    std::string result;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        keyboard.queue({BiosKey{27, 1}});
        state.ResumeTiming();
        pick_from_directory("*.*", result, PickerKind::files_and_directories, true, true, true,
                            true);
        platform.present();
        ++shown;
    }
    benchmark::DoNotOptimize(shown);
    if (screen.presentations() != shown) state.SkipWithError("not one presentation per picker");
}
BENCHMARK(BM_PickFromDirectory6000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalm

BENCHMARK_MAIN();

// The output layer's cost per frame: a typed character (the cell, the
// column digit, the cursor) and a page of new lines, beside the floor of
// one comparison of the whole screen with the one shown.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/frame_encoder.h"
#include "platform/terminfo.h"

namespace kalm {
namespace {

TerminalCaps xterm_caps() {
    load_terminfo("xterm-256color", -1);
    TerminalCaps caps = TerminalCaps::from_terminfo(true);
    free_terminfo();
    return caps;
}

VideoMemory text_screen(int first_line) {
    VideoMemory v;
    for (Cell& c : v.cells) c = Cell{' ', 0x1F};
    for (int r = 2; r <= 22; ++r) {
        const std::string line =
            "    line " + std::to_string(first_line + r) + ": the quick brown fox jumps";
        for (std::size_t c = 0; c < line.size(); ++c)
            v.at(r, static_cast<int>(c) + 1) = Cell{static_cast<std::uint8_t>(line[c]), 0x1F};
    }
    return v;
}

void BM_CompareScreens(benchmark::State& state) {
    const VideoMemory a = text_screen(1);
    VideoMemory b = a;
    for (auto _ : state) {
        b.at(5, 40).ch ^= 1;
        benchmark::DoNotOptimize(std::memcmp(a.cells.data(), b.cells.data(), sizeof a.cells));
    }
}
BENCHMARK(BM_CompareScreens);

// One typed character's frame: the character, the column digit and the
// cursor. With cold, the caches are used for something else before each
// frame, as between two keys a user types.
void encode_typed_characters(benchmark::State& state, bool cold) {
    FrameEncoder encoder(xterm_caps(), 25, 80);
    VideoMemory video = text_screen(1);
    std::string out;
    encoder.encode(video, out);
    std::vector<char> other(cold ? 32 << 20 : 0, 1);
    int column = 40;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (std::size_t i = 0; i < other.size(); i += 64)
                other[i] = static_cast<char>(other[i] + 1);
            state.ResumeTiming();
        }
        video.at(5, column) = Cell{'x', 0x1F};
        video.at(1, 33) = Cell{static_cast<std::uint8_t>('0' + column % 10), 0x79};
        video.cursor_row = 5;
        video.cursor_column = ++column;
        if (column == 78) {
            column = 40;
            for (int c = 41; c < 79; ++c) video.at(5, c) = Cell{' ', 0x1F};
        }
        out.clear();
        encoder.encode(video, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_EncodeTypedCharacter(benchmark::State& state) {
    encode_typed_characters(state, false);
}
BENCHMARK(BM_EncodeTypedCharacter);

void BM_EncodeTypedCharacterCold(benchmark::State& state) {
    encode_typed_characters(state, true);
}
BENCHMARK(BM_EncodeTypedCharacterCold);

void BM_EncodePageDown(benchmark::State& state) {
    FrameEncoder encoder(xterm_caps(), 25, 80);
    VideoMemory pages[2] = {text_screen(1), text_screen(21)};
    std::string out;
    int page = 0;
    for (auto _ : state) {
        out.clear();
        encoder.encode(pages[page ^= 1], out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EncodePageDown);

}  // namespace
}  // namespace kalm

BENCHMARK_MAIN();

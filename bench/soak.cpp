// The long random-keys soak: the whole program, headless, on a file of its
// own, fed random keys (every binding of both key tables, plain characters,
// and the answers prompts and dialogs want), now and then in bursts that
// wait as typed-ahead keys, now and then losing its terminal so that the
// rescue runs. Wherever the edit loop waits for its next command, the
// editor state must keep its invariant.
// A program that ends is started again. Not part of the tests: run it by
// hand, e.g. build-bench/soak 2000000 7.
//
// Usage: soak [KEYS [SEED]], or soak --replay FILE [-v] for a run's keys. Prints the keys typed,
// the program runs, how they ended, and the first invariant failure with the keys before it. Run as
// root it first becomes nobody: random file commands roam the file system and must not be able to
// change anything of anyone's.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/program.h"
#include "editor/editor_state.h"
#include "keyboard/command_ids.h"
#include "keyboard/key_binding.h"
#include "keyboard/keyboard.h"
#include "platform/bios_keys.h"
#include "platform/key_notation.h"
#include "platform/test_driver.h"

namespace kalm {
namespace {

// Runs of this many keys on one program at most; most end sooner, by F10
// or Esc.
constexpr std::size_t kLongestRun = 20000;
// One key in this many ends the input (the terminal goes away).
constexpr unsigned kTerminalGoneOdds = 4000;
constexpr std::size_t kFaultsShown = 3;

// Shuts the process into the work directory (chroot) as nobody, so that
// the random file commands can reach nothing else; needs root.
bool confine(const std::filesystem::path& work) {
    if (geteuid() != 0) return false;
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return false;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    return chown(work.c_str(), uid, gid) == 0 && chdir(work.c_str()) == 0 && chroot(".") == 0 &&
           chdir("/") == 0 && setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0 &&
           geteuid() != 0;
}

std::vector<BiosKey> keys_of(const KeySequence& sequence) {
    std::vector<BiosKey> keys;
    for (std::size_t i = 0; i < sequence.size() && sequence[i] != kSequenceEnd; ++i) {
        if (sequence[i] == 0 && i + 1 < sequence.size()) {
            keys.push_back({0, sequence[i + 1]});
            ++i;
        } else {
            keys.push_back({sequence[i], 0});
        }
    }
    return keys;
}

struct Binding {
    std::vector<BiosKey> keys;
    bool ends_run;
};

std::vector<Binding> all_bindings() {
    std::vector<Binding> out;
    for (const KeyTable* table : {&editor_key_table(), &global_key_table()})
        for (const KeyBinding& b : table->entries)
            for (const KeySequence* s : {&b.primary, &b.alternate})
                if ((*s)[0] != kSequenceEnd) out.push_back({keys_of(*s), b.command == kExitEditor});
    return out;
}

std::string sample_text() {
    std::string text;
    for (int line = 1; line <= 300; ++line) {
        text += "\tline " + std::to_string(line) + ": the quick brown fox";
        if (line % 7 == 0) text += std::string(120, 'w');
        if (line % 11 == 0) text += "  Indented  words  to wrap";
        text += "\r\n";
    }
    return text;
}

struct Tally {
    std::size_t keys = 0;
    std::size_t checks = 0;
    std::size_t faults = 0;
    std::size_t runs = 0;
    std::size_t ended = 0;
    std::size_t terminal_gone = 0;
    std::size_t run_time_errors = 0;
    std::size_t texts_lost = 0;
    std::size_t long_runs = 0;
};

class Soak {
  public:
    struct FaultFile {
        std::string path;
        std::FILE* file = nullptr;
    };
    Soak(unsigned seed, std::vector<FaultFile> fault_files)
        : random_(seed), bindings_(all_bindings()), fault_files_(std::move(fault_files)) {}

    // Whether the invariant held everywhere.
    bool run(std::size_t total) {
        while (tally_.keys < total) one_program(total);
        return tally_.faults == 0;
    }
    const Tally& tally() const { return tally_; }

  private:
    std::vector<BiosKey> random_key() {
        const unsigned roll = pick(100);
        if (roll < 45) {
            for (;;) {
                const Binding& b = bindings_[pick(static_cast<unsigned>(bindings_.size()))];
                // The commands that end a run would keep every run short.
                if (b.ends_run && pick(10) != 0) continue;
                return b.keys;
            }
        }
        if (roll < 85) {
            static const std::string printable =
                "abcdefghijklmnopqrstuvwxyz ABCXYZ0123456789.,;:*?\\/-_()";
            return {{static_cast<std::uint8_t>(printable[pick(printable.size())]), 0}};
        }
        static const std::vector<std::vector<BiosKey>> answers = {
            parse_key_notation("<Enter>"), parse_key_notation("y"),     parse_key_notation("n"),
            parse_key_notation("<BS>"),    parse_key_notation("<Tab>"), parse_key_notation("1"),
            parse_key_notation("<Esc>"),   parse_key_notation(" "),
        };
        const auto& a = answers[pick(static_cast<unsigned>(answers.size()))];
        // Esc abandons runs and prompts: rarer, as above.
        if (a[0].ch == 27 && pick(4) != 0) return parse_key_notation("<Right>");
        return a;
    }

    unsigned pick(std::size_t n) { return static_cast<unsigned>(random_() % n); }

    void one_program(std::size_t total) {
        TestDriver d;
        ++tally_.runs;
        d.write_file("soak.txt", sample_text());
        d.platform().start_data().arguments = {"soak.txt"};
        d.start([] {
            run_program();
            return 99;
        });
        std::size_t in_run = 0;
        std::vector<std::string> batches;
        while (!d.finished() && tally_.keys < total && in_run < kLongestRun) {
            if (pick(kTerminalGoneOdds) == 0) {
                d.close_input();
                break;
            }
            const std::size_t burst = pick(8) == 0 ? 2 + pick(40) : 1;
            std::string batch;
            for (std::size_t i = 0; i < burst; ++i) {
                const std::vector<BiosKey> keys = random_key();
                for (const BiosKey& k : keys)
                    batch += k.ch != 0 ? "<#" + std::to_string(k.ch) + ">"
                                       : "<0:" + std::to_string(k.scan) + ">";
                last_.insert(last_.end(), keys.begin(), keys.end());
                d.keyboard_device().queue(keys);
                ++tally_.keys;
                ++in_run;
            }
            batches.push_back(std::move(batch));
            while (last_.size() > 60) last_.pop_front();
            d.run();
            // The state is whole between two commands: where the edit loop
            // waits for the next one (a prompt moves the cursor away).
            if (d.finished() || editor_state().text == nullptr ||
                keyboard_state().idle_task == nullptr)
                continue;
            ++tally_.checks;
            const std::string fault = check_invariant();
            if (!fault.empty()) {
                // The first few are shown whole; the program is then given up,
                // so that one fault is counted once.
                if (++tally_.faults <= kFaultsShown) {
                    std::printf("invariant broken after key %zu: %s\nlast keys (ch/scan):",
                                tally_.keys, fault.c_str());
                    for (const BiosKey& k : last_) std::printf(" %u/%u", k.ch, k.scan);
                    std::printf("\n%s\n", d.dump().c_str());
                    // Every key of this program run, one typed batch a line,
                    // to replay in a test.
                    std::FILE* out = fault_files_[tally_.faults - 1].file;
                    if (out != nullptr) {
                        for (const std::string& b : batches) std::fprintf(out, "%s\n", b.c_str());
                        std::fflush(out);
                        std::printf("the run's keys: %s\n",
                                    fault_files_[tally_.faults - 1].path.c_str());
                    }
                }
                break;
            }
        }
        if (!d.finished()) {
            if (in_run >= kLongestRun) ++tally_.long_runs;
            d.close_input();
        }
        if (d.terminal_gone())
            ++tally_.terminal_gone;
        else if (d.error_number() != 0)
            ++tally_.run_time_errors;
        else
            ++tally_.ended;
        if (d.platform().end_data().text_lost) ++tally_.texts_lost;
    }

    std::mt19937_64 random_;
    std::vector<Binding> bindings_;
    std::deque<BiosKey> last_;
    std::vector<FaultFile> fault_files_;
    Tally tally_;
};

}  // namespace
}  // namespace kalm

namespace kalm {
namespace {

// Types a recorded run again, batch by batch, and shows the screen and the
// invariant at each wait for a command.
int replay(const char* file, bool verbose) {
    std::ifstream in(file);
    std::vector<std::string> batches;
    for (std::string line; std::getline(in, line);) batches.push_back(line);
    TestDriver d;
    d.write_file("soak.txt", sample_text());
    d.platform().start_data().arguments = {"soak.txt"};
    d.start([] {
        run_program();
        return 99;
    });
    for (std::size_t i = 0; i < batches.size() && !d.finished(); ++i) {
        d.type(batches[i]);
        if (d.finished() || editor_state().text == nullptr || keyboard_state().idle_task == nullptr)
            continue;
        const std::string fault = check_invariant();
        if (verbose || !fault.empty())
            std::printf("after batch %zu (%s): %s\n%s\n", i + 1, batches[i].c_str(),
                        fault.empty() ? "sound" : fault.c_str(), d.dump().c_str());
        if (!fault.empty()) return 1;
    }
    std::printf("replayed %zu batches: sound\n", batches.size());
    return 0;
}

}  // namespace
}  // namespace kalm

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--replay")
        return kalm::replay(argv[2], argc > 3 && std::string(argv[3]) == "-v");
    const std::size_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2'000'000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
    // The recorded keys of broken runs go where the program's random file
    // commands cannot reach them: opened before the soak gives up root.
    std::vector<kalm::Soak::FaultFile> fault_files;
    for (std::size_t i = 1; i <= kalm::kFaultsShown; ++i) {
        const std::string path =
            (std::filesystem::current_path() /
             ("kalm-soak-" + std::to_string(seed) + "-fault-" + std::to_string(i) + ".keys"))
                .string();
        fault_files.push_back({path, std::fopen(path.c_str(), "w")});
    }
    // The program runs shut into a directory of the soak's own, in memory
    // where there is such a place (saves and recovery copies are flushed to
    // disk, which a soak need not wait for); the parent removes it after.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    const std::filesystem::path work = base / ("kalm-soak-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
    }
    if (!kalm::confine(work)) {
        std::fprintf(stderr, "soak: needs root, to shut itself into %s as nobody\n", work.c_str());
        return 2;
    }
    setenv("TMPDIR", "/", 1);
    setenv("KALM_PRINTER", "/printer", 1);

    const auto start = std::chrono::steady_clock::now();
    kalm::Soak soak(seed, std::move(fault_files));
    const bool sound = soak.run(total);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const kalm::Tally& t = soak.tally();
    std::printf(
        "soak: seed %u, %zu keys in %.1f s, invariant checked at %zu waits for a command, %zu "
        "program runs (%zu ended, %zu lost their terminal, "
        "%zu ended by a run-time error, %zu cut at %zu keys), %zu texts not kept, %zu broken "
        "invariants: %s\n",
        seed, t.keys, seconds, t.checks, t.runs, t.ended, t.terminal_gone, t.run_time_errors,
        t.long_runs, kalm::kLongestRun, t.texts_lost, t.faults,
        sound ? "invariant held at every check" : "FAILED");
    return sound && t.texts_lost == 0 ? 0 : 1;
}

// The fault matrix: each write the program makes, run headless with each
// fault the host can throw at one of its steps, and for every row the check
// that the file, its backup (and a rescue) still hold every byte the user
// had. A row names an operation, the faults, the answers given at the disk
// error prompt and whether the write is expected to get through; a new
// operation is one more Scenario in scenario_for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "app/program_fixture.h"
#include "files/disk_error.h"
#include "files/file_test_support.h"
#include "files/whole_file.h"
#include "platform/host_files.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

using test::names_in;

// Every file of the directory with its bytes, hidden ones included.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot_of(const std::filesystem::path& dir) {
    Snapshot s;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        s[e.path().filename().string()] = bytes.str();
    }
    return s;
}

bool holds(const Snapshot& s, const std::string& name, const std::string& bytes) {
    const auto it = s.find(name);
    return it != s.end() && it->second == bytes;
}

enum class Operation { save, write_to, write_to_command, startup_copy, rescue };

// Marks the host path of a temporary file, for faults that hit only it.
const std::string kTemp(kTemporaryNameMark);

struct Fault {
    HostCall call;
    int error;
    int times = 1;
    std::string path_part{};
};

struct Row {
    std::string name;
    Operation operation;
    std::vector<Fault> faults{};
    std::optional<std::size_t> capacity{};
    std::string answers{};  // one key for each disk error question
    bool completes = false;
    // Instead of a fault: the process ends before each system call of the
    // write in turn, and the disk as it is then must hold every byte.
    bool ends_between_steps = false;
};

// One operation: the disk and the program before the write, the write
// itself, and what must hold afterwards and at every moment in between.
struct Scenario {
    std::function<void(TestDriver&)> prepare;
    std::function<void(TestDriver&, const Row&)> act;
    // What the user sees and finds after the write; "" when all is well.
    std::function<std::string(TestDriver&, const Row&)> check_after;
    // The disk at any moment of the write; "" when every byte is held.
    std::function<std::string(const Snapshot&)> check_moment;
};

void inject(const Row& row) {
    for (const Fault& f : row.faults) inject_host_fault(f.call, f.error, f.times, f.path_part);
    if (row.capacity) set_disk_capacity(row.capacity);
}

void answer(TestDriver& d, const Row& row) {
    for (const char c : row.answers) {
        if (!d.shows("Retry, Cancel or Ignore (r/c/i): ")) break;
        d.type(std::string(1, c));
    }
    clear_host_faults();
    set_disk_capacity(std::nullopt);
}

// Save: MAIN.C saved once cleanly, then changed and saved again into the
// fault. A save that fails leaves the file and the backup of the first save
// as they were, and the text unsaved in the editor.
const std::string kOriginal = "original\r\n";
const std::string kFirstSave = "1original\r\n";
const std::string kSecondSave = "12original\r\n";

Scenario save_scenario() {
    Scenario s;
    s.prepare = [](TestDriver& d) {
        d.write_file("MAIN.C", kOriginal);
        test::start_program(d, "MAIN.C");
        d.type("1<F2>");
    };
    s.act = [](TestDriver& d, const Row& row) {
        d.type("2");
        inject(row);
        d.type("<F2>");
        answer(d, row);
    };
    s.check_after = [](TestDriver& d, const Row& row) -> std::string {
        const Snapshot disk = snapshot_of(d.dir());
        if (disk.size() != 2) return "stray files beside MAIN.C and MAIN.bak";
        if (row.completes) {
            if (!holds(disk, "MAIN.C", kSecondSave)) return "MAIN.C is not the second save";
            if (!holds(disk, "MAIN.bak", kFirstSave)) return "MAIN.bak is not the first save";
            return "";
        }
        if (!holds(disk, "MAIN.C", kFirstSave)) return "MAIN.C was touched";
        if (!holds(disk, "MAIN.bak", kOriginal)) return "MAIN.bak was touched";
        if (d.shows("Press the SPACE bar")) d.type(" ");
        d.type("<Esc>");
        if (!d.shows("Are you sure (y/n): ")) return "the text counts as saved";
        return "";
    };
    s.check_moment = [](const Snapshot& disk) -> std::string {
        if (holds(disk, "MAIN.C", kFirstSave) || holds(disk, "MAIN.bak", kFirstSave)) return "";
        return "neither MAIN.C nor MAIN.bak holds the first save";
    };
    return s;
}

// Write to: the text written over another file with the write-to-file
// service, under the disk error prompt as the editor has it.
const std::string kOther = "other file\n";
const std::string kWritten = "the text\n";

Scenario write_to_scenario() {
    auto result = std::make_shared<int>(-1);
    Scenario s;
    s.prepare = [](TestDriver& d) { d.write_file("OTHER.TXT", kOther); };
    s.act = [result](TestDriver& d, const Row& row) {
        inject(row);
        d.start([result] {
            init_video();
            init_windows();
            install_disk_error_handler();
            make_window(1, 0x17, 0x1F, " Edit ", 0, 0, 24, 80);
            *result =
                trap_errors([] { write_string_to_file("OTHER.TXT", "the text\n", LineEnds::lf); });
            remove_disk_error_handler();
            return 0;
        });
        answer(d, row);
    };
    s.check_after = [result](TestDriver& d, const Row& row) -> std::string {
        const bool completed = row.completes;
        if (!d.finished()) return "the write did not end";
        const Snapshot disk = snapshot_of(d.dir());
        if (disk.size() != 1) return "stray files beside OTHER.TXT";
        if (completed != (*result == 0)) return "the write reported " + std::to_string(*result);
        if (!holds(disk, "OTHER.TXT", completed ? kWritten : kOther))
            return "OTHER.TXT holds " + disk.begin()->second;
        return "";
    };
    s.check_moment = [](const Snapshot& disk) -> std::string {
        if (holds(disk, "OTHER.TXT", kOther) || holds(disk, "OTHER.TXT", kWritten)) return "";
        return "OTHER.TXT is neither the old file nor the new text";
    };
    return s;
}

// The Write to command over an existing file, with its overwrite question:
// a failure shows the error, asks for the name again (Esc), and leaves the
// other file without a backup and the text unsaved under its own name.
const std::string kWrittenByCommand = "xoriginal\n";  // the target's LF

Scenario write_to_command_scenario() {
    Scenario s;
    s.prepare = [](TestDriver& d) {
        d.write_file("MAIN.C", kOriginal);
        d.write_file("OTHER.TXT", kOther);
        test::start_program(d, "MAIN.C");
        d.type("x<Alt-F>w");
        d.type("OTHER.TXT<Enter>");
    };
    s.act = [](TestDriver& d, const Row& row) {
        if (!d.shows("Overwrite (y/n):")) return;
        inject(row);
        d.type("y");
        answer(d, row);
    };
    s.check_after = [](TestDriver& d, const Row& row) -> std::string {
        const Snapshot disk = snapshot_of(d.dir());
        if (!holds(disk, "MAIN.C", kOriginal)) return "MAIN.C was touched";
        if (row.completes) {
            if (disk.size() != 4) return "stray files, or no backup";
            if (!holds(disk, "OTHER.TXT", kWrittenByCommand)) return "OTHER.TXT is not the text";
            if (!holds(disk, "OTHER.BAK", kOther)) return "OTHER.BAK is not the old file";
            return "";
        }
        if (disk.size() != 3) return "stray files beside MAIN.C, MAIN.bak and OTHER.TXT";
        if (!holds(disk, "OTHER.TXT", kOther)) return "OTHER.TXT was touched";
        if (d.shows("Press the SPACE bar")) d.type(" ");
        if (!d.shows(" File name ")) return "the name is not asked again";
        d.type("<Esc>");
        d.type("<Esc>");
        if (!d.shows("Are you sure (y/n): ")) return "the text counts as saved";
        return "";
    };
    s.check_moment = [](const Snapshot& disk) -> std::string {
        if (!holds(disk, "MAIN.C", kOriginal)) return "MAIN.C was touched";
        if (holds(disk, "OTHER.TXT", kOther) || holds(disk, "OTHER.BAK", kOther)) return "";
        return "neither OTHER.TXT nor OTHER.BAK holds the old file";
    };
    return s;
}

// The start-up copy: MAIN.C copied to MAIN.bak over the backup an earlier
// session left. A copy that fails ends the program with MAIN.C and the old
// MAIN.bak as they were.
const std::string kOldBackup = "backup of an earlier session\r\n";

Scenario startup_copy_scenario() {
    Scenario s;
    s.prepare = [](TestDriver& d) {
        d.write_file("MAIN.C", kOriginal);
        d.write_file("MAIN.bak", kOldBackup);
    };
    s.act = [](TestDriver& d, const Row& row) {
        inject(row);
        test::start_program(d, "MAIN.C");
        answer(d, row);
    };
    s.check_after = [](TestDriver& d, const Row& row) -> std::string {
        const Snapshot disk = snapshot_of(d.dir());
        if (disk.size() != 2) return "stray files beside MAIN.C and MAIN.bak";
        if (!holds(disk, "MAIN.C", kOriginal)) return "MAIN.C was touched";
        if (row.completes) {
            if (!holds(disk, "MAIN.bak", kOriginal)) return "MAIN.bak is not the copy";
            if (d.finished() || d.text(2, 1, 8) != "original") return "the text is not shown";
            return "";
        }
        if (!holds(disk, "MAIN.bak", kOldBackup)) return "the old MAIN.bak was touched";
        if (!d.finished()) return "the program goes on without its copy";
        return "";
    };
    s.check_moment = [](const Snapshot& disk) -> std::string {
        if (!holds(disk, "MAIN.C", kOriginal)) return "MAIN.C was touched";
        if (holds(disk, "MAIN.bak", kOldBackup) || holds(disk, "MAIN.bak", kOriginal)) return "";
        return "MAIN.bak is neither the old backup nor the copy";
    };
    return s;
}

// The rescue: MAIN.C edited, unsaved, when the terminal goes away, with a
// rescue of an earlier session beside it. The text goes to MAIN.C.SAV.1,
// else the state directory, else the temporary one; when nothing takes it,
// the program says so and the recovery copy of the last quiet moment still
// holds it. Nothing is ever written over, and no empty file is left.
const std::string kEarlierRescue = "rescue of an earlier session\r\n";
const std::string kUnsaved = "1original\r\n";
const std::string kUnsavedInMemory = "1original\n";

// Every file of the directories the program keeps its own files in.
Snapshot kept_files(const TestDriver& d) {
    Snapshot all;
    for (const std::filesystem::path& dir : {d.state_dir(), d.temporary_dir()}) {
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& [name, bytes] : snapshot_of(dir))
            all[dir.filename().string() + "/" + name] = bytes;
    }
    return all;
}

bool anywhere(const Snapshot& s, const std::string& bytes) {
    for (const auto& [name, b] : s)
        if (b == bytes) return true;
    return false;
}

Scenario rescue_scenario() {
    auto driver = std::make_shared<TestDriver*>(nullptr);
    Scenario s;
    s.prepare = [driver](TestDriver& d) {
        *driver = &d;
        d.write_file("MAIN.C", kOriginal);
        d.write_file("MAIN.C.SAV", kEarlierRescue);
        test::start_program(d, "MAIN.C");
        d.type("1");
    };
    s.act = [](TestDriver& d, const Row& row) {
        inject(row);
        d.close_input();
        answer(d, row);
    };
    s.check_after = [](TestDriver& d, const Row& row) -> std::string {
        if (!d.finished()) return "the program did not end";
        const Snapshot disk = snapshot_of(d.dir());
        const Snapshot kept = kept_files(d);
        if (!holds(disk, "MAIN.C", kOriginal)) return "MAIN.C was touched";
        if (!holds(disk, "MAIN.C.SAV", kEarlierRescue)) return "the earlier rescue was touched";
        const bool beside = holds(disk, "MAIN.C.SAV.1", kUnsaved);
        if (disk.size() != (beside ? 4u : 3u)) return "stray files beside MAIN.C";
        if (kept.size() > 1) return "stray files in the state or temporary directory";
        const bool lost = d.platform().end_data().text_lost;
        if (row.completes) {
            if (lost || d.exit_status() != 0) return "the rescue reported a failure";
            if (!beside && !anywhere(kept, kUnsaved)) return "the text was not kept";
            return "";
        }
        if (!lost || d.exit_status() != 1) return "a lost text was not reported";
        if (!anywhere(kept, kUnsavedInMemory)) return "the recovery copy is gone too";
        return "";
    };
    s.check_moment = [driver](const Snapshot& disk) -> std::string {
        if (!holds(disk, "MAIN.C", kOriginal)) return "MAIN.C was touched";
        if (!holds(disk, "MAIN.C.SAV", kEarlierRescue)) return "the earlier rescue was touched";
        const Snapshot kept = kept_files(**driver);
        if (holds(disk, "MAIN.C.SAV.1", kUnsaved) || anywhere(kept, kUnsaved) ||
            anywhere(kept, kUnsavedInMemory))
            return "";
        return "the unsaved text is nowhere";
    };
    return s;
}

Scenario scenario_for(Operation operation) {
    switch (operation) {
        case Operation::save:
            return save_scenario();
        case Operation::write_to:
            return write_to_scenario();
        case Operation::write_to_command:
            return write_to_command_scenario();
        case Operation::startup_copy:
            return startup_copy_scenario();
        case Operation::rescue:
            return rescue_scenario();
    }
    return {};
}

std::string run_row(const Row& row) {
    TestDriver d;
    Scenario s = scenario_for(row.operation);
    s.prepare(d);
    std::vector<std::string> moments;
    int step = 0;
    if (row.ends_between_steps) {
        set_host_call_observer([&](HostCall, std::string_view host) {
            ++step;
            const std::string wrong = s.check_moment(snapshot_of(d.dir()));
            if (!wrong.empty())
                moments.push_back("before step " + std::to_string(step) + " (" + std::string(host) +
                                  "): " + wrong);
        });
    }
    s.act(d, row);
    set_host_call_observer(nullptr);
    std::string wrong = s.check_after(d, row);
    for (const std::string& m : moments) wrong += "\n" + m;
    if (!wrong.empty()) wrong += "\n" + d.dump();
    return wrong;
}

// The faults every write meets; the backup steps belong to the save alone.
std::vector<Row> rows_for(Operation op, const std::string& what) {
    std::vector<Row> rows = {
        {"the disk full", op, {}, 3},
        {"full at the flush", op, {{HostCall::sync, ENOSPC, 1, kTemp}}},
        {"EIO writing, Cancel", op, {{HostCall::write, EIO, 1, kTemp}}, {}, "c"},
        {"EIO writing, Retry", op, {{HostCall::write, EIO, 1, kTemp}}, {}, "r", true},
        {"EIO writing, Ignore", op, {{HostCall::write, EIO, 1, kTemp}}, {}, "i"},
        {"EROFS creating, Cancel", op, {{HostCall::open, EROFS, 1, kTemp}}, {}, "c"},
        {"EROFS creating, Retry", op, {{HostCall::open, EROFS, 1, kTemp}}, {}, "r", true},
        {"EROFS creating, Ignore", op, {{HostCall::open, EROFS, 1, kTemp}}, {}, "i"},
        {"EROFS writing, Ignore twice", op, {{HostCall::write, EROFS, 2, kTemp}}, {}, "ii"},
        {"EIO flushing, Cancel", op, {{HostCall::sync, EIO, 1, kTemp}}, {}, "c"},
        {"EIO flushing, Retry", op, {{HostCall::sync, EIO, 1, kTemp}}, {}, "r", true},
        {"EIO closing", op, {{HostCall::close, EIO, 1, kTemp}}},
        {"the temporary file's rename fails", op, {{HostCall::rename, EXDEV, 1, kTemp}}},
        {"its rename EROFS, Cancel", op, {{HostCall::rename, EROFS, 1, kTemp}}, {}, "c"},
        {"its rename EROFS, Ignore", op, {{HostCall::rename, EROFS, 1, kTemp}}, {}, "i"},
        {"its rename EROFS, Retry", op, {{HostCall::rename, EROFS, 1, kTemp}}, {}, "r", true},
        {"the directory's flush fails", op, {{HostCall::sync, EIO, -1, ""}}, {}, "c"},
        {"the process ends between two steps", op, {}, {}, "", true, true},
    };
    for (Row& r : rows) r.name = what + ": " + r.name;
    return rows;
}

std::vector<Row> fault_matrix() {
    std::vector<Row> rows = rows_for(Operation::save, "save");
    const std::vector<Row> save_backup_rows = {
        {"save: the old backup cannot be deleted",
         Operation::save,
         {{HostCall::remove, EPERM, 1, "MAIN.bak"}}},
        {"save: deleting the old backup, EROFS, Ignore",
         Operation::save,
         {{HostCall::remove, EROFS, 1, "MAIN.bak"}},
         {},
         "i"},
        {"save: renaming the file to the backup fails",
         Operation::save,
         {{HostCall::rename, EXDEV, 1, "MAIN.C"}}},
        {"save: renaming the file to the backup, EROFS, Ignore",
         Operation::save,
         {{HostCall::rename, EROFS, 1, "MAIN.C"}},
         {},
         "i"},
        {"save: renaming the file to the backup, EROFS, Retry",
         Operation::save,
         {{HostCall::rename, EROFS, 1, "MAIN.C"}},
         {},
         "r",
         true},
    };
    rows.insert(rows.end(), save_backup_rows.begin(), save_backup_rows.end());
    for (const Row& r : rows_for(Operation::write_to, "write to")) rows.push_back(r);
    for (const Row& r : rows_for(Operation::write_to_command, "Write to")) rows.push_back(r);
    for (const Row& r : rows_for(Operation::startup_copy, "start-up copy")) rows.push_back(r);
    // The rescue asks nothing (no one is there to answer): a failing place
    // is given up for the next one, and only when none takes the text is it
    // lost, which the program then says.
    const Operation r = Operation::rescue;
    const std::vector<Row> rescue_rows = {
        {"rescue: beside an earlier rescue", r, {}, {}, "", true},
        {"rescue: the disk full everywhere", r, {}, 0},
        {"rescue: full at the flush", r, {{HostCall::sync, ENOSPC, 1, kTemp}}, {}, "", true},
        {"rescue: EIO writing", r, {{HostCall::write, EIO, 1, kTemp}}, {}, "", true},
        {"rescue: EIO writing everywhere", r, {{HostCall::write, EIO, -1, kTemp}}},
        {"rescue: EROFS creating", r, {{HostCall::open, EROFS, 1, kTemp}}, {}, "", true},
        {"rescue: EROFS creating everywhere", r, {{HostCall::open, EROFS, -1, kTemp}}},
        {"rescue: EIO flushing", r, {{HostCall::sync, EIO, 1, kTemp}}, {}, "", true},
        {"rescue: the rename fails", r, {{HostCall::rename, EXDEV, 1, "MAIN.C.SAV"}}, {}, "", true},
        {"rescue: the process ends between two steps", r, {}, {}, "", true, true},
    };
    rows.insert(rows.end(), rescue_rows.begin(), rescue_rows.end());
    return rows;
}

TEST(FaultMatrix, EveryByteSurvivesEveryFaultAtEveryStep) {
    for (const Row& row : fault_matrix()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(run_row(row), "");
    }
}

}  // namespace
}  // namespace kalm

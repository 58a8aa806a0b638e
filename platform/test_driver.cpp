/*
 * Runs a program on a thread of its own against an in-memory screen, keyboard and clock, so that a
 * test can type keys and look at the result. A test may queue keys and write files, then calls
 * start once; after that, each typed key string, break or closing of the input is followed by a
 * wait on the keyboard before control returns to the test. How the program ended is caught on its
 * thread and kept as a status and flags.
 */
#include "platform/test_driver.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/key_notation.h"
#include "runtime/errors.h"

namespace kalm {
namespace {

std::filesystem::path make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalm-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern afterwards holds the name of the directory it
    // made.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return std::filesystem::path(pattern);
}

}  // namespace

TestDriver::TestDriver()
    : dir_(make_temp_dir()),
      keep_dir_(make_temp_dir()),
      platform_(screen_, keyboard_, clock_),
      machine_(platform_) {
    StartData& start = platform_.start_data();
    start.start_directory = dir_.string();
    // What the program keeps of its own goes to directories of the test's,
    // beside the current one: the state directory is made when needed.
    start.state_directory = (keep_dir_ / "state" / "kalm").string();
    start.temporary_directory = (keep_dir_ / "tmp").string();
    std::filesystem::create_directories(start.temporary_directory);
    start.program_path = (std::filesystem::current_path() / "kalm").string();
}

TestDriver::~TestDriver() {
    // The thread uses the members, so it must end before they go; destroying a std::thread still
    // joinable would also terminate the process.
    if (thread_.joinable()) {
        keyboard_.stop();
        thread_.join();
    }
    // With an error code, remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    std::filesystem::remove_all(keep_dir_, ec);
}

void TestDriver::start(std::function<int()> program) {
    if (started_) throw std::logic_error("program already started");
    started_ = true;
    thread_ = std::thread([this, program = std::move(program)] {
        try {
            exit_status_ = program();
        } catch (const ProgramEnd& e) {
            exit_status_ = e.status();
        } catch (const RunError& e) {
            error_number_ = e.number();
            exit_status_ = 1;
        } catch (const TerminalGone&) {
            terminal_gone_ = true;
            exit_status_ = platform_.end_data().text_lost ? 1 : 0;
        } catch (const HeadlessStop&) {
            exit_status_ = -1;
        }
        // Set after the status and before the keyboard is told, so that whoever that call releases
        // finds the outcome stored.
        finished_ = true;
        keyboard_.program_finished();
    });
    run();
}

void TestDriver::queue(std::string_view keys) {
    keyboard_.queue(parse_key_notation(keys));
}

void TestDriver::type(std::string_view keys) {
    queue(keys);
    run();
}

void TestDriver::run() {
    // Before start there is no program to wait for, so type then only queues its keys.
    if (started_) keyboard_.wait_until_idle();
}

void TestDriver::send_break() {
    keyboard_.send_break();
    run();
}

void TestDriver::close_input() {
    keyboard_.close_input();
    run();
}

std::string TestDriver::row(int r) const {
    return text(r, 0, kScreenColumns);
}

std::string TestDriver::text(int r, int column, int count) const {
    std::string s;
    // Columns past the right edge are left out: on 80 columns, column 78 with count 5 gives two
    // characters.
    for (int c = column; c < column + count && c < kScreenColumns; ++c)
        s += static_cast<char>(screen_.shown().at(r, c).ch);
    return s;
}

std::uint8_t TestDriver::attr(int r, int column) const {
    return screen_.shown().at(r, column).attr;
}

Cell TestDriver::cell(int r, int column) const {
    return screen_.shown().at(r, column);
}

std::string TestDriver::dump() const {
    std::string s;
    for (int r = 0; r < kScreenRows; ++r) s += row(r) + "\n";
    return s;
}

void TestDriver::write_file(const std::string& name, std::string_view bytes) const {
    const auto path = dir_ / name;
    // A name such as a/b.txt gets its directory a first, since ofstream makes none.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TestDriver::read_file(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    if (!in) throw std::runtime_error("no file " + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace kalm

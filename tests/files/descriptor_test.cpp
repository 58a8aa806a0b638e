// No operation leaves a descriptor open, whether it succeeds or fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "files/backup.h"
#include "files/file_test_support.h"
#include "files/whole_file.h"
#include "runtime/heap.h"

namespace kalm {
namespace {

// The checks share one directory and build on each other's files, so their order matters.
TEST(FileDescriptors, NoneStaysOpenAfterAnyOperation) {
    TestDriver d;
    d.write_file("main.c", "text\r\n");
    d.write_file("big.txt", std::string(70000, 'b'));
    // A plain open of a fifo waits for the other end, so reading or copying onto it has to be
    // refused with 7005 rather than hang the test.
    ASSERT_EQ(::mkfifo((d.dir() / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(d.dir() / "sub");
    const auto printer = d.dir() / "printer.out";
    ::setenv("KALM_PRINTER", printer.c_str(), 1);
    read_file_to_string("main.c");  // anything opened once for good is opened now
    const int before = test::open_descriptors();

    // The error number is compared first because it proves that the operation took the intended
    // path; an unchanged descriptor count means little if the fault did not strike.
    const auto check = [&](const char* what, int expected_error, auto operation) {
        EXPECT_EQ(trap_errors(operation), expected_error) << what;
        EXPECT_EQ(test::open_descriptors(), before) << what;
        // Faults and the disk limit are lifted after the count, so one left unused cannot hit the
        // next operation.
        clear_host_faults();
        set_disk_capacity(std::nullopt);
    };
    check("read", 0, [] { read_file_to_string("MAIN.C"); });
    check("read too long", 1110, [] { read_file_to_string("big.txt"); });
    check("read missing", 7002, [] { read_file_to_string("missing"); });
    check("read fifo", 7005, [] { read_file_to_string("pipe"); });
    check("read fault", 7023, [] {
        inject_host_fault(HostCall::read, EIO);
        read_file_to_string("main.c");
    });
    check("write", 0, [] { write_string_to_file("out.txt", "x\n", LineEnds::cr_lf); });
    check("write disk full", 1112, [] {
        set_disk_capacity(1);
        write_string_to_file("out.txt", "xyz\n", LineEnds::cr_lf);
    });
    check("write fault", 7019, [] {
        inject_host_fault(HostCall::write, EROFS);
        write_string_to_file("out.txt", "xyz\n", LineEnds::cr_lf);
    });
    // A full disk may be reported as late as the close, so a failure there must fail the write
    // with the same 1112.
    check("close fault", 1112, [] {
        inject_host_fault(HostCall::close, ENOSPC);
        write_string_to_file("out.txt", "xyz\n", LineEnds::cr_lf);
    });
    check("copy", 0, [] { copy_file("main.c", "copy.c"); });
    check("copy disk full", 1112, [] {
        set_disk_capacity(2);
        copy_file("main.c", "copy.c");
    });
    // The time is set on the copy's behalf after it has been opened, so this failure has a
    // descriptor to give back.
    check("copy time fault", 7019, [] {
        inject_host_fault(HostCall::set_time, EROFS);
        copy_file("main.c", "copy.c");
    });
    check("copy onto a directory", 7005, [] { copy_file("main.c", "sub"); });
    check("copy onto a fifo", 7005, [] { copy_file("main.c", "pipe"); });
    check("copy no memory", 1001, [] {
        set_heap_budget(10);
        copy_file("main.c", "copy.c");
    });
    // check does not reset the heap budget, so the 10 set above would starve the operations that
    // follow.
    set_heap_budget(kDefaultHeapBudget);
    check("save", 0, [] { write_string_to_file_with_backup("main.c", "new\n", LineEnds::cr_lf); });
    // The save before this one left a backup, so this save has one to remove and meets the fault.
    check("save read-only backup", 7005, [] {
        inject_host_fault(HostCall::remove, EACCES);
        write_string_to_file_with_backup("main.c", "new\n", LineEnds::cr_lf);
    });
    check("save disk full", 1112, [] {
        set_disk_capacity(0);
        write_string_to_file_with_backup("main.c", "newer\n", LineEnds::cr_lf);
    });
    check("print", 0, [] { write_string_to_file("PRN", "page\n", LineEnds::cr_lf); });
    check("print fault", 7029, [] {
        inject_host_fault(HostCall::write, EIO);
        write_string_to_file("PRN", "page\n", LineEnds::cr_lf);
    });
    check("exists", 0, [] { file_exists("*.*"); });
    check("exists fault", 7005, [] {
        inject_host_fault(HostCall::find, EACCES);
        file_exists("*.*");
    });
    check("create", 0, [] { create_empty_file("empty.txt"); });
    check("delete", 0, [] { delete_file("empty.txt"); });
    check("rename refused", 7005, [] { rename_file("main.c", "copy.c"); });
    ::unsetenv("KALM_PRINTER");
    // The system's spooler, fed through a pipe, failing once and retried.
    const char* path = std::getenv("PATH");
    // The value is copied because setenv may invalidate the pointer, and a null pointer must not
    // reach std::string.
    const std::string saved_path = path ? path : "";
    const auto bin = d.dir() / "bin";
    std::filesystem::create_directory(bin);
    const auto flag = d.dir() / "fail-once";
    std::ofstream(flag) << "";
    std::ofstream(bin / "lpr") << "#!/bin/sh\nif [ -e '" << flag.string() << "' ]; then rm '"
                               << flag.string() << "'; exit 1; fi\ncat > /dev/null\n";
    std::filesystem::permissions(bin / "lpr", std::filesystem::perms::owner_all);
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    // The first run of lpr fails and uses up the flag; the answer retry starts a second run, which
    // succeeds, hence the expected 0.
    set_disk_error_handler([](const DiskErrorInfo&) { return DiskErrorAnswer::retry; });
    check("print through lpr", 0, [] { write_string_to_file("PRN", "page\n", LineEnds::cr_lf); });
    set_disk_error_handler(nullptr);
    check("lpr failing", 7029, [&] {
        // The flag is back but the handler is gone, so the single failure is not retried and comes
        // out as 7029.
        std::ofstream(flag) << "";
        write_string_to_file("PRN", "page\n", LineEnds::cr_lf);
    });
    ::setenv("PATH", saved_path.c_str(), 1);
    check("printer not ready", 7021, [] { write_string_to_file("LPT3", "x", LineEnds::cr_lf); });
}

}  // namespace
}  // namespace kalm

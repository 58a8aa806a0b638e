// Numbered run-time errors. A failure unwinds as a RunError carrying its
// number to the nearest error trap; one that nothing traps ends the program
// with the run time's error report.
#pragma once

#include <exception>
#include <string>

namespace kalm {

class RunError : public std::exception {
  public:
    explicit RunError(int number);
    int number() const { return number_; }
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    int number_;
    std::string what_;
};

[[noreturn]] void raise_error(int number);

// A failed system call with system (DOS) error code n.
[[noreturn]] inline void raise_system_error(int dos_code) {
    raise_error(7000 + dos_code);
}

// Runs f under an error trap: returns 0 when it completes, else the number of
// the run-time error that ended it.
template <class F>
int trap_errors(F&& f) {
    try {
        f();
        return 0;
    } catch (const RunError& e) {
        return e.number();
    }
}

// The normal end of the program: unwinds to main (or to the test driver),
// which reports the status. Never caught by error traps.
class ProgramEnd {
  public:
    explicit ProgramEnd(int status) : status_(status) {}
    int status() const { return status_; }

  private:
    int status_;
};

[[noreturn]] void end_program(int status);

}  // namespace kalm

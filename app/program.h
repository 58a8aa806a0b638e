// The program's top level: everything between the start of the run time and
// its end.
#pragma once

namespace kalm {

// Runs the program on the current machine; the exit status (0 on every
// normal end). Ends by returning, by ProgramEnd, or by an untrapped RunError.
int run_program();

}  // namespace kalm

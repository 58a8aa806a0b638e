// The program's top level.
#pragma once

namespace kalm {

// Shows the start-up box, runs the program and returns its exit status.
int run_program();

}  // namespace kalm

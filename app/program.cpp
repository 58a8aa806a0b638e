// Temporary stand-in for the program's top level, until the application's
// own run_program takes its place: shows the screen, waits for one key.
#include "app/program.h"

#include "platform/platform.h"
#include "runtime/machine.h"

namespace kalm {

int run_program() {
    platform().present();
    platform().wait_key();
    return 0;
}

}  // namespace kalm

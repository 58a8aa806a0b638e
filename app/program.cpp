#include "app/program.h"

#include "app/startup.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {

int run_program() {
    startup_screen();
    remove_window();  // the main window; the start-up box becomes current
    remove_window();  // the start-up box; the whole screen becomes current
    clear_window();
    return 0;
}

}  // namespace kalm

#include "app/program.h"

#include "app/startup.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {

int run_program() {
    // The run time's start: the adapter and the cursor as the command line
    // left them, and the whole screen as window 0.
    init_video();
    init_windows();
    startup_screen();
    remove_window();  // the main window; the start-up box becomes current
    remove_window();  // the start-up box; the whole screen becomes current
    clear_window();
    show_cursor();
    return 0;
}

}  // namespace kalm

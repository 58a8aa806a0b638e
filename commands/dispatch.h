// The four dispatchers: each takes one key code (a character 0..255 or a
// command 261..368) and routes it to the part of the editor that carries
// it out, telling the run's loop whether to go on.
#pragma once

#include "editor/dispatchers.h"
#include "keyboard/key_binding.h"

namespace kalm {

// Installs the edit, other and view dispatchers as the editor's own; the program does it
// when it starts.
void install_command_dispatchers();

// Edit modes: Enter, Esc (with the confirmation), characters, then
// motion below 284 and everything else above.
LoopStep dispatch_edit_command(KeyCode c);
// Motion, search, text mode, resize and zoom; afterwards the scrolling
// rule, the cursor placed, and in text mode the pull-back re-wrap.
LoopStep dispatch_motion_command(KeyCode c);
// Deletions, replace, blocks, file commands, the nested runs, help, mode
// toggles and word case; anything else goes to dispatch_motion_command.
LoopStep dispatch_other_command(KeyCode c);
// View mode and block marking: motion, Esc stops, a character searches.
LoopStep dispatch_view_command(KeyCode c);

}  // namespace kalm

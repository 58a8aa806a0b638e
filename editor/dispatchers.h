// The seam between an editor run and the commands above it: the run's loops
// hand every key code to these three dispatchers, which the program installs
// when it starts (tests install theirs), so the editor never names them.
#pragma once

#include "keyboard/key_binding.h"

namespace kalm {

enum class LoopStep { go_on, stop };

using Dispatcher = LoopStep (*)(KeyCode);

struct Dispatchers {
    Dispatcher edit = nullptr;   // the edit modes' keys
    Dispatcher other = nullptr;  // deletions, blocks, files, nested runs, help
    Dispatcher view = nullptr;   // view mode and block marking
};

void install_dispatchers(const Dispatchers& table);
// The installed table. A program that starts a run without installing one
// is wrongly put together: it stops at once with a message.
const Dispatchers& dispatchers();

inline LoopStep dispatch_edit(KeyCode c) {
    return dispatchers().edit(c);
}
inline LoopStep dispatch_other(KeyCode c) {
    return dispatchers().other(c);
}
inline LoopStep dispatch_view(KeyCode c) {
    return dispatchers().view(c);
}

}  // namespace kalm

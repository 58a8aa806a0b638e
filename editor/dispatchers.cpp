#include "editor/dispatchers.h"

#include <cstdio>
#include <cstdlib>

namespace kalm {
namespace {

// Program-wide wiring rather than run state: every run of every machine in
// the process uses the same commands.
Dispatchers installed;

}  // namespace

void install_dispatchers(const Dispatchers& table) {
    installed = table;
}

const Dispatchers& dispatchers() {
    if (!installed.edit || !installed.other || !installed.view) {
        std::fputs("kalm: the editor's command dispatchers were not installed\n", stderr);
        std::abort();
    }
    return installed;
}

}  // namespace kalm

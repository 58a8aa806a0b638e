#include "runtime/machine.h"

#include <atomic>
#include <cassert>

namespace kalm {
namespace {
Machine* g_current = nullptr;
}

Machine::Machine(Platform& platform) : platform_(platform), previous_(g_current) {
    g_current = this;
}

Machine::~Machine() {
    // Records go in reverse order of making: later ones may hold memory
    // charged to earlier ones (the heap comes first).
    for (auto it = creation_order_.rbegin(); it != creation_order_.rend(); ++it) {
        Slot& s = slots_[*it];
        s.destroy(s.object);
        s.object = nullptr;
    }
    g_current = previous_;
}

Machine& Machine::current() {
    assert(g_current != nullptr);
    return *g_current;
}

bool Machine::exists() {
    return g_current != nullptr;
}

std::size_t Machine::next_slot() {
    static std::atomic<std::size_t> counter{0};
    return counter++;
}

Platform& platform() {
    return Machine::current().platform();
}

}  // namespace kalm

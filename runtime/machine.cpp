#include "runtime/machine.h"

#include <atomic>

namespace kalm {

Machine::Machine(Platform& platform) : platform_(platform), previous_(current_) {
    current_ = this;
}

Machine::~Machine() {
    // Records go in reverse order of making: later ones may hold memory
    // charged to earlier ones (the heap comes first).
    for (auto it = creation_order_.rbegin(); it != creation_order_.rend(); ++it) {
        Slot& s = slots_[*it];
        s.destroy(s.object);
        s.object = nullptr;
    }
    current_ = previous_;
}

std::size_t Machine::next_slot() {
    static std::atomic<std::size_t> counter{0};
    return counter++;
}

}  // namespace kalm

// One program run's machine: the platform it runs on and every module's
// state record, created fresh for each run so that runs never share state.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace kalm {

class Platform;

class Machine {
  public:
    explicit Machine(Platform& platform);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine of the running program (there is one at a time).
    static Machine& current();
    static bool exists();

    Platform& platform() { return platform_; }

    // The state record of type T for this run, made on first use.
    template <class T>
    T& state() {
        const std::size_t slot = slot_of<T>();
        if (slots_.size() <= slot) slots_.resize(slot + 1);
        if (!slots_[slot].object) {
            slots_[slot].object = new T();
            slots_[slot].destroy = [](void* p) { delete static_cast<T*>(p); };
            creation_order_.push_back(slot);
        }
        return *static_cast<T*>(slots_[slot].object);
    }

  private:
    struct Slot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    static std::size_t next_slot();
    template <class T>
    static std::size_t slot_of() {
        static const std::size_t slot = next_slot();
        return slot;
    }

    Platform& platform_;
    Machine* previous_;
    std::vector<Slot> slots_;
    std::vector<std::size_t> creation_order_;
};

// Shorthand used by the modules for their own records.
template <class T>
T& run_state() {
    return Machine::current().state<T>();
}

Platform& platform();

}  // namespace kalm

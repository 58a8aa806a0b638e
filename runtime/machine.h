// One program run's machine: the platform it runs on and every module's
// state record, created fresh for each run so that runs never share state.
#pragma once

#include <cassert>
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
    static Machine& current() {
        assert(current_ != nullptr);
        return *current_;
    }
    static bool exists() { return current_ != nullptr; }

    Platform& platform() { return platform_; }

    // The state record of type T for this run, made on first use.
    // Looked up many times for each key: the common case is kept short.
    template <class T>
    T& state() {
        const std::size_t slot = slot_of<T>;
        if (slot < slots_.size()) {
            if (void* object = slots_[slot].object) return *static_cast<T*>(object);
        }
        return make_state<T>();
    }

  private:
    struct Slot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    static std::size_t next_slot();
    // Each record type's slot, numbered while the program starts.
    template <class T>
    static inline const std::size_t slot_of = next_slot();

    template <class T>
    [[gnu::noinline]] T& make_state() {
        const std::size_t slot = slot_of<T>;
        if (slots_.size() <= slot) slots_.resize(slot + 1);
        slots_[slot].object = new T();
        slots_[slot].destroy = [](void* p) { delete static_cast<T*>(p); };
        creation_order_.push_back(slot);
        return *static_cast<T*>(slots_[slot].object);
    }

    static inline Machine* current_ = nullptr;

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

inline Platform& platform() {
    return Machine::current().platform();
}

}  // namespace kalm

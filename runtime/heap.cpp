/*
 * Keeps the count of charged bytes in the current machine's HeapState and measures the thread's
 * real stack. No memory is allocated here: charges only move the used figure, and all growth goes
 * through try_resize, which checks the budget first.
 */
#include "runtime/heap.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

#include "runtime/errors.h"
#include "runtime/machine.h"

namespace kalm {
namespace {
HeapState& heap() {
    return run_state<HeapState>();
}
}  // namespace

std::size_t heap_available() {
    const HeapState& h = heap();
    // The budget can be set below what is already charged; the unsigned difference would then wrap
    // to a huge figure.
    return h.used >= h.budget ? 0 : h.budget - h.used;
}

std::size_t free_memory() {
    return std::min(heap_available(), kMaxFreeMemory);
}

void set_heap_budget(std::size_t bytes) {
    heap().budget = bytes;
}

HeapCharge::HeapCharge(std::size_t n, int error_number) {
    resize(n, error_number);
}

HeapCharge::~HeapCharge() {
    // A charge may outlive its machine, and then there is no count left to correct.
    if (size_ != 0 && Machine::exists()) heap().used -= size_;
}

HeapCharge::HeapCharge(HeapCharge&& other) noexcept : size_(std::exchange(other.size_, 0)) {}

HeapCharge& HeapCharge::operator=(HeapCharge&& other) noexcept {
    if (this != &other) {
        if (size_ != 0) heap().used -= size_;
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool HeapCharge::try_resize(std::size_t n) {
    // Only growth is tested, so shrinking succeeds even when the budget is overdrawn.
    if (n > size_ && n - size_ > heap_available()) return false;
    HeapState& h = heap();
    h.used = h.used - size_ + n;
    size_ = n;
    return true;
}

void HeapCharge::resize(std::size_t n, int error_number) {
    if (!try_resize(n)) raise_error(error_number);
}

std::size_t stack_available() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 1 << 20;
    void* base = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    char here = 0;
    // The stack grows downwards, so the room left is the distance from a local variable to the
    // lowest address.
    const auto low = reinterpret_cast<std::uintptr_t>(base);
    const auto now = reinterpret_cast<std::uintptr_t>(&here);
    const std::size_t real = now > low ? now - low : 0;
    const std::size_t limit = run_state<HeapState>().stack_limit;
    return limit != 0 ? std::min(real, limit) : real;
}

void set_stack_limit(std::size_t bytes) {
    run_state<HeapState>().stack_limit = bytes;
}

// Only a nearly exhausted real stack refuses; the program's small limits
// were made for a 64 KB stack that a Linux process does not have.
bool stack_below(std::size_t bytes) {
    return stack_available() < std::max<std::size_t>(bytes, 64 * 1024);
}

}  // namespace kalm

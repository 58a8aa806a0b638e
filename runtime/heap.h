// The run-time heap: a fixed budget with exact accounting. Memory is owned
// by ordinary C++ objects; each holds a HeapCharge for the bytes it uses, so
// "free memory" and every out-of-memory path behave as on the original heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kalm {

constexpr std::size_t kDefaultHeapBudget = 1024 * 1024;
// The most the program ever sees as free at one time.
constexpr std::size_t kMaxFreeMemory = 65520;

struct HeapState {
    std::size_t budget = kDefaultHeapBudget;
    std::size_t used = 0;
    // 0: the real stack is all there is. Tests set a smaller figure to meet
    // the program's stack refusals, as the budget meets its memory ones.
    std::size_t stack_limit = 0;
};

// Free memory as the program sees it: the budget less what is charged,
// capped at 65520.
std::size_t free_memory();
// Total unused budget, without the cap.
std::size_t heap_available();
void set_heap_budget(std::size_t bytes);

// Bytes charged to the heap for as long as the charge lives.
class HeapCharge {
  public:
    HeapCharge() = default;
    // Charges n bytes or raises error_number (1001 by default) when they
    // are not free.
    explicit HeapCharge(std::size_t n, int error_number = 1001);
    ~HeapCharge();
    HeapCharge(HeapCharge&& other) noexcept;
    HeapCharge& operator=(HeapCharge&& other) noexcept;
    HeapCharge(const HeapCharge&) = delete;
    HeapCharge& operator=(const HeapCharge&) = delete;

    // Changes the charge to n bytes; growing past the free memory raises
    // error_number and leaves the charge as it was.
    void resize(std::size_t n, int error_number = 1001);
    // Like resize, but reports failure instead of raising.
    bool try_resize(std::size_t n);
    void release() { resize(0); }
    std::size_t size() const { return size_; }

  private:
    std::size_t size_ = 0;
};

// The remaining-stack check: true when fewer than `bytes` remain.
bool stack_below(std::size_t bytes);
// Free stack in bytes, as far as the program can tell.
std::size_t stack_available();
// For tests: the free stack is reported as at most this many bytes (0: no
// limit).
void set_stack_limit(std::size_t bytes);

}  // namespace kalm

/*
 * Checks the accounting of a limited heap budget: a HeapCharge takes its size from the free memory
 * while it lives and gives it back when destroyed. The budget belongs to the machine that a
 * TestDriver sets up, so each test needs a driver before it touches the heap.
 */
#include "runtime/heap.h"

#include <gtest/gtest.h>

#include "platform/test_driver.h"
#include "runtime/errors.h"

namespace kalm {
namespace {

TEST(Heap, FreeMemoryIsCappedAndChargesAreExact) {
    TestDriver d;
    EXPECT_EQ(free_memory(), kMaxFreeMemory);
    set_heap_budget(10000);
    EXPECT_EQ(free_memory(), 10000u);
    {
        HeapCharge a(4000);
        EXPECT_EQ(free_memory(), 6000u);
        // With 4000 of 10000 charged, 6001 is one too many. The error is 1001 unless the caller
        // names another.
        EXPECT_EQ(trap_errors([] { HeapCharge b(6001); }), 1001);
        EXPECT_EQ(trap_errors([] { HeapCharge b(6001, 1002); }), 1002);
        // Taking the whole budget works only if the two refused charges left nothing behind. The
        // refused try_resize() below must likewise keep the old size.
        a.resize(10000);
        EXPECT_EQ(free_memory(), 0u);
        EXPECT_FALSE(a.try_resize(10001));
        EXPECT_EQ(a.size(), 10000u);
    }
    EXPECT_EQ(free_memory(), 10000u);
}

TEST(Heap, EachMachineStartsFresh) {
    {
        TestDriver d;
        set_heap_budget(100);
    }
    TestDriver d;
    EXPECT_EQ(heap_available(), kDefaultHeapBudget);
}

}  // namespace
}  // namespace kalm

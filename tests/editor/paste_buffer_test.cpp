// The paste buffer: replaced by every copy, and its memory question.
#include "editor/paste_buffer.h"

#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "platform/test_driver.h"
#include "runtime/heap.h"

namespace kalm {
namespace {

TEST(PasteBuffer, ACopyReplacesTheContentAndChargesTheHeap) {
    TestDriver d;
    std::string first, second;
    std::size_t charged = 0, after_discard = 1;
    bool ok = false;
    d.start([&] {
        TextBuffer t("hello world");
        editor_state().text = &t;
        ok = copy_to_paste_buffer(0, 5);
        first = paste_buffer().storage;
        copy_to_paste_buffer(6, 11);
        second = paste_buffer().storage;
        charged = paste_buffer().charge.size();
        discard_paste_buffer();
        after_discard = paste_buffer().charge.size() + paste_buffer().length();
        editor_state().text = nullptr;
        return 0;
    });
    ASSERT_TRUE(d.finished());
    EXPECT_TRUE(ok);
    EXPECT_EQ(first, "hello");
    EXPECT_EQ(second, "world");
    EXPECT_EQ(charged, 5u);
    EXPECT_EQ(after_discard, 0u);
}

// Without the memory the question comes: yes goes on, no and Esc give up;
// the old content is gone either way.
TEST(PasteBuffer, NotEnoughMemoryAsksAndLeavesTheBufferEmpty) {
    struct Case {
        const char* answer;
        bool go_on;
    } cases[] = {{"y", true}, {"n", false}, {"<Esc>", false}};
    for (const Case& c : cases) {
        TestDriver d;
        bool go_on = !c.go_on;
        std::size_t length = 99;
        d.start([&] {
            TextBuffer t(std::string(30000, 'q'));
            editor_state().text = &t;
            copy_to_paste_buffer(0, 3);
            {
                // 20000 bytes free once the old 3 are let go: a copy of 20000
                // is refused (free memory must exceed it); the question's box
                // still fits.
                HeapCharge hog(heap_available() + 3 - 20000);
                go_on = copy_to_paste_buffer(0, 20000);
            }
            length = paste_buffer().length();
            editor_state().text = nullptr;
            return 0;
        });
        EXPECT_NE(d.dump().find("Not enough storage for paste-buffer, continue (y/n):"),
                  std::string::npos)
            << d.dump();
        d.type(c.answer);
        ASSERT_TRUE(d.finished()) << c.answer;
        EXPECT_EQ(go_on, c.go_on) << c.answer;
        EXPECT_EQ(length, 0u) << c.answer;
    }
}

}  // namespace
}  // namespace kalm

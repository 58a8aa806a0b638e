/*
 * Runs a small echo program under a TestDriver and checks what the driver reports while the
 * program waits, after it returns, after an error and after its input closes. Control passes back
 * and forth: start() and type() return once the program waits for a key or has ended, so the
 * checks after them see a settled screen.
 */
#include "platform/test_driver.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "runtime/errors.h"

namespace kalm {
namespace {

// A tiny program: echoes typed characters into video memory until Esc.
int echo_program() {
    auto& video = platform().video();
    int column = 0;
    for (;;) {
        const BiosKey k = platform().wait_key();
        if (k.ch == 27) return 3;
        // Nothing in this program traps the error, so it ends the run.
        if (k.ch == '!') raise_error(1501);
        video.at(0, column++).ch = k.ch;
    }
}

TEST(TestDriver, RunsUntilIdleAndReportsTheEnd) {
    TestDriver d;
    d.start(echo_program);
    // The program is now blocked in wait_key(), so it has started but not ended.
    EXPECT_FALSE(d.finished());
    const int before = d.presentations();
    d.type("hi");
    EXPECT_EQ(d.text(0, 0, 2), "hi");
    EXPECT_GT(d.presentations(), before);
    d.type("<Esc>");
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.exit_status(), 3);
}

TEST(TestDriver, UntrappedErrorEndsWithStatusOne) {
    TestDriver d;
    d.start(echo_program);
    d.type("!");
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.exit_status(), 1);
    EXPECT_EQ(d.error_number(), 1501);
}

TEST(TestDriver, ClosedInputRaisesTerminalGone) {
    TestDriver d;
    d.start(echo_program);
    d.close_input();
    EXPECT_TRUE(d.finished());
    EXPECT_TRUE(d.terminal_gone());
}

TEST(TestDriver, StoppingAWaitingProgramUnwindsIt) {
    auto d = std::make_unique<TestDriver>();
    d->start(echo_program);
    // The program is still inside wait_key() here, so destroying the driver has to end that wait
    // first.
    d.reset();  // must not hang
    SUCCEED();
}

}  // namespace
}  // namespace kalm

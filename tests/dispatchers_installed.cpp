// Tests that start editor runs without run_program get the program's own
// dispatchers and the keyboard of window changes, installed once before any
// test runs.
#include <gtest/gtest.h>

#include "commands/dispatch.h"
#include "keyboard/window_change_keys.h"

namespace {

class InstallDispatchers : public ::testing::Environment {
  public:
    void SetUp() override {
        kalm::install_command_dispatchers();
        kalm::install_window_change_keys();
    }
};

[[maybe_unused]] ::testing::Environment* const installed =
    ::testing::AddGlobalTestEnvironment(new InstallDispatchers);

}  // namespace

// Tests that start editor runs without run_program get the program's own
// dispatchers, installed once before any test runs.
#include <gtest/gtest.h>

#include "commands/dispatch.h"

namespace {

class InstallDispatchers : public ::testing::Environment {
  public:
    void SetUp() override { kalm::install_command_dispatchers(); }
};

[[maybe_unused]] ::testing::Environment* const installed =
    ::testing::AddGlobalTestEnvironment(new InstallDispatchers);

}  // namespace

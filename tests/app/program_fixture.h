// Starts the whole program on a file named on the command line and passes
// its start-up box, for the tests that meet the program as a user does.
#pragma once

#include <string>

#include "app/program.h"
#include "platform/test_driver.h"

namespace kalm::test {

inline void start_program(TestDriver& d, const std::string& name) {
    d.platform().start_data().arguments = {name};
    d.start([] {
        run_program();
        return 99;  // run_program never returns
    });
    d.type(" ");  // past the start-up box
}

}  // namespace kalm::test

/*
 * Throws the numbered errors and the program end; each error composes its text once, at
 * construction, for what().
 */
#include "runtime/errors.h"

#include "runtime/messages.h"

namespace kalm {

RunError::RunError(int number)
    : number_(number),
      what_("run-time error " + std::to_string(number) + ": " + error_message_text(number)) {}

void raise_error(int number) {
    throw RunError(number);
}

void end_program(int status) {
    throw ProgramEnd(status);
}

}  // namespace kalm

// A KeySequence written as its bytes, for the key table and key name tests.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "keyboard/key_binding.h"

namespace kalm::test {

inline KeySequence seq(std::initializer_list<int> bytes) {
    KeySequence s = kNoKeys;
    int i = 0;
    for (int b : bytes) s[i++] = static_cast<std::uint8_t>(b);
    return s;
}

}  // namespace kalm::test

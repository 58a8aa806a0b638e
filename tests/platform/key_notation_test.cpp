/*
 * Pins the key notation to literal BiosKey values, which the decoder tests rely on for their
 * expected keys.
 */
#include "platform/key_notation.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kalm {
namespace {

TEST(KeyNotation, ParsesCharactersAndNamedKeys) {
    const auto keys =
        parse_key_notation("a<Enter><F2><Ctrl-K>d<Alt-F1>1<Shift-F10><Alt-X><lt><#255><0:30>");
    // Character first, then scan code: <F2> has no character and gives {0, 60}, while <#255> sets
    // only the character.
    const std::vector<BiosKey> expected = {
        {'a', 0}, {13, 0}, {0, 60}, {11, 0},  {'d', 0}, {0, 104},
        {'1', 0}, {0, 93}, {0, 45}, {'<', 0}, {255, 0}, {0, 30},
    };
    EXPECT_EQ(keys, expected);
}

TEST(KeyNotation, RejectsUnknownNames) {
    EXPECT_THROW(parse_key_notation("<Nope>"), std::invalid_argument);
    EXPECT_THROW(parse_key_notation("<Enter"), std::invalid_argument);
    EXPECT_THROW(parse_key_notation("<F11x>"), std::invalid_argument);
}

}  // namespace
}  // namespace kalm

// Upper and lower case of code page 437 bytes, national letters included.
// Word case, block case, search, the yes/no prompts and menu hot keys all
// fold letters through these two tables.
#pragma once

#include <cstdint>

namespace kalm {

// Lower-case letters to their capitals; a few accented letters without a
// capital of their own become the plain letter. Other bytes are unchanged.
std::uint8_t to_upper_case(std::uint8_t b);
// Capitals to their lower-case letters; other bytes are unchanged.
std::uint8_t to_lower_case(std::uint8_t b);

}  // namespace kalm

/*
 * Builds both case tables at compile time, so folding a letter at run time is a single array
 * lookup. Each index is a byte and each table has 256 entries, so no lookup needs a range check.
 */
#include "runtime/case_mapping.h"

#include <array>
#include <utility>

namespace kalm {
namespace {

using CaseTable = std::array<std::uint8_t, 256>;

// The national letters; A..Z and a..z are added by make_table.
constexpr std::pair<std::uint8_t, std::uint8_t> kNationalToUpper[] = {
    {0x81, 0x9A}, {0x82, 'E'},  {0x83, 'A'},  {0x84, 0x8E}, {0x85, 'A'},  {0x86, 0x8F},
    {0x87, 'C'},  {0x88, 'E'},  {0x89, 'E'},  {0x8A, 'E'},  {0x8B, 'I'},  {0x8C, 'I'},
    {0x8D, 'I'},  {0x91, 0x92}, {0x93, 'O'},  {0x94, 0x99}, {0x95, 'O'},  {0x96, 'U'},
    {0x97, 'U'},  {0x98, 'Y'},  {0x9B, 0x9D}, {0x9F, 0x9E}, {0xA0, 'A'},  {0xA1, 'I'},
    {0xA2, 'O'},  {0xA3, 'U'},  {0xA4, 0xA5}, {0xA6, 0xA7}, {0xA9, 0xAA},
};

// Not the inverse of the table above: 0x82 folds up to 'E', and 'E' folds down to 'e', not back to
// 0x82.
constexpr std::pair<std::uint8_t, std::uint8_t> kNationalToLower[] = {
    {0x8E, 0x84}, {0x8F, 0x86}, {0x90, 0x90}, {0x92, 0x91}, {0x99, 0x94}, {0x9A, 0x81},
    {0x9D, 0x9B}, {0x9E, 0x9F}, {0xA5, 0xA4}, {0xA7, 0xA6}, {0xAA, 0xA9},
};

template <std::size_t N>
constexpr CaseTable make_table(char from, char to,
                               const std::pair<std::uint8_t, std::uint8_t> (&national)[N]) {
    // The order matters: every byte first maps to itself, so bytes that neither later step touches
    // pass through unchanged, then letters overwrite their own entries.
    CaseTable t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<std::uint8_t>(b);
    for (int i = 0; i < 26; ++i) t[from + i] = static_cast<std::uint8_t>(to + i);
    for (const auto& [b, mapped] : national) t[b] = mapped;
    return t;
}

constexpr CaseTable kToUpper = make_table('a', 'A', kNationalToUpper);
constexpr CaseTable kToLower = make_table('A', 'a', kNationalToLower);

}  // namespace

std::uint8_t to_upper_case(std::uint8_t b) {
    return kToUpper[b];
}
std::uint8_t to_lower_case(std::uint8_t b) {
    return kToLower[b];
}

}  // namespace kalm

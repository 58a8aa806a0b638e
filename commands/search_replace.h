// Text search and search-and-replace, the prompt line they (and the block
// case change) ask on, and the letter-blind comparison they share. The
// search text, the replacement text and the last answer to the prompting
// question live for the whole program run, shared by every editor run.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "editor/text_buffer.h"
#include "keyboard/key_binding.h"

namespace kalm {

constexpr std::string_view kSearchPrompt = "Search text, text: ";
constexpr std::string_view kReplaceOldPrompt = "Replace Text, Old text: ";
constexpr std::string_view kReplaceNewPrompt = "New text: ";
constexpr std::string_view kPromptBeforeReplacing = "Prompt before replacing (y/n): ";
constexpr std::string_view kReplaceQuestion = "Replace Yes/No/Rest (y/n/r): ";

// The texts hold at most 44 characters: the field's size is 45 with its
// NUL, the buffers one byte more.
constexpr int kSearchFieldSize = 45;
constexpr int kAnswerFieldSize = 2;

struct SearchState {
    std::array<char, kSearchFieldSize + 1> search_text{};
    std::array<char, kSearchFieldSize + 1> replacement_text{};
    std::array<char, kAnswerFieldSize> replace_answer{};
};

SearchState& search_state();
std::string_view search_text();
std::string_view replacement_text();

// End keys of ask_on_bottom_row besides a key code: the field ends by
// itself once full; the same, with the marked cell blinking.
constexpr int kNoEndKey = -1;
constexpr int kNoEndKeyBlinking = -2;

// Asks on the window's last row at `column`: the prompt in the status
// line's colours, then the line input field on buffer (size bytes with the
// NUL) proposing its present content. The cell under the text cursor is
// marked meanwhile. With a key code as end_key, that key and "Terminate
// input" end the entry. False when Esc cancelled it.
bool ask_on_bottom_row(int column, std::string_view prompt, char* buffer, int size, int end_key);

// Whether text occurs at p, letters matching their other case.
bool text_matches_at(TextPos p, std::string_view text);
// Looks for text from the position after the cursor on; when found, the
// cursor (its position only) stands on the occurrence's first character.
bool find_forward(std::string_view text);

// "Search", "WordStar Search", "Search again", "WordStar Search again".
void search_command(CommandId command);
// "Replace", "Replace again" and their WordStar forms.
void replace_command(CommandId command);
// A character typed in view mode or while marking: search forward for it.
void search_for_character(std::uint8_t ch);

}  // namespace kalm

// Everything that changes the text from the keyboard: typing in insert and
// overwrite mode, line breaks with auto-indent, the deletions (which fill
// the paste buffer) and the case of a word.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/text_buffer.h"
#include "editor/text_mode.h"
#include "keyboard/key_binding.h"

namespace kalm {

// A typed character, Enter (LF) or the line break of "Insert new line".
// False when the text block is full (message 1501 shown, nothing changed).
bool insert_char(std::uint8_t ch);
// A paste from the terminal, inserted as it is in one step: no indent
// added, nothing overwritten, in text mode its paragraphs wrapped once
// afterwards, then one redraw. A paste that does not fit is refused whole
// (message 1501) and the text stays as it was.
void insert_pasted_text(std::string_view text);
// "Insert new line": the line is split and the cursor stays at the end of
// its first part.
void insert_new_line();
// Copies the indent of the line above after a line break.
void copy_indent();
// "Backspace"; nothing at the text start.
void delete_before_cursor();
// "Delete character": "Right", then Backspace; nothing at the text end.
void delete_character();
// "Delete to end of line" (false), "Delete line" (true).
void delete_to_line_end(bool whole_line);
void delete_to_line_start();
void delete_word();
// "Lower case word", "Upper case word", "Reverse case word".
void change_word_case(CommandId c);

}  // namespace kalm

// The one-line input field every prompt uses: edits a string in the
// caller's buffer at the cursor of the current window, with the editor's
// cursor and deletion keys, an optional proposal that the first typed
// character replaces, recall of the previous content (F8), and keys chosen
// by the caller that end the input.
#pragma once

namespace kalm {

// Means "no terminator" in either terminator argument.
constexpr int kNoTerminator = -1;

// Edits buffer (size bytes including the NUL; the text holds at most
// size - 1 characters). The field starts at the cursor and runs to the end of
// the current window; it is drawn in the current attribute. initial_text
// (nullptr for none; it may be the buffer itself) is the proposal the field
// starts with; the buffer's content at entry is what Esc restores and F8
// recalls. The terminators are key codes (characters 0..255 or command
// numbers); a negative one matches nothing, and a negative second terminator
// ends the input by itself once size - 1 characters stand before the cursor.
// TAB and LF are shown as the glyphs 0x10 and 0x11 while editing, and those
// glyphs come back as TAB and LF. Returns true when a terminator ended the
// input, false when Esc cancelled it (the buffer then holds its entry
// content).
bool edit_line(char* buffer, int size, const char* initial_text, int first_terminator,
               int second_terminator);

}  // namespace kalm

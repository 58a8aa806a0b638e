// The block operations the block commands are built from: dropping and
// cancelling the block, ending its marking, and copying, cutting and
// pasting it through the paste buffer with the block kept on its text.
#pragma once

#include "editor/text_buffer.h"

namespace kalm {

// The block as the copy, cut, print and write commands see it: shown and
// holding at least one byte. Bounds set the wrong way round (a block start
// marked after its end) hold nothing.
bool block_has_text();

// No block: hidden, both bounds at the buffer start.
void drop_block();
// Whether marking was on; if so it ends and its message line goes away.
bool end_block_marking();
// Abandons a marking: no block (block_hidden as it was), the window redrawn.
void cancel_block();

// "Copy block to pastebuffer": a shown block to the paste buffer; a block
// being marked is dropped once copied.
void copy_block(bool redraw);

// What a cut does when the paste buffer cannot take the block and the user
// answers yes to going on: a cut removes the block all the same, a move
// keeps it, since nothing could put it back.
enum class WithoutCopy { cut, keep };

// "Move block to pastebuffer" and the moves: removes a shown block (into
// the paste buffer with copy), the cursor staying on its character, then
// ends the marking and drops the block. Sets the changed flags whatever
// happens, unless the block is hidden.
void cut_block(bool copy, bool redraw, WithoutCopy without_copy = WithoutCopy::cut);

// "Paste": the paste buffer in front of the cursor, the block kept on its
// text (a paste at its first character lands inside it); nothing while a
// block is being marked.
void paste_block();

}  // namespace kalm

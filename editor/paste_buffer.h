// The one paste buffer of a program run, shared by every editor run:
// replaced (never appended to) by each cut, copy or deletion that fills it.
#pragma once

#include <string>
#include <string_view>

#include "editor/text_buffer.h"
#include "runtime/heap.h"

namespace kalm {

struct PasteBuffer {
    std::string storage;  // exactly length bytes, no NUL; empty when discarded
    HeapCharge charge;    // the storage's share of the heap
    std::size_t length() const { return storage.size(); }
};

constexpr std::string_view kPasteBufferQuestion =
    "\nNot enough storage for paste-buffer, continue (y/n):";

PasteBuffer& paste_buffer();
// Frees the storage; the buffer is empty.
void discard_paste_buffer();
// Replaces the content by the text range [start, end). When the memory
// cannot take it, asks the paste buffer's question and leaves the buffer
// empty: true (go on without a copy) for yes, false (give up) otherwise.
bool copy_to_paste_buffer(TextPos start, TextPos end);
// The same for a string from outside the text.
bool copy_string_to_paste_buffer(std::string_view text);
// The content as a string of its own (the caller owns the copy).
std::string paste_buffer_as_string();
// copy_string_to_paste_buffer over the whole string, up to a NUL.
bool set_paste_buffer_text(std::string_view text);

// Inserts the content at the cursor, growing and trimming the text block;
// the cursor stays in front of it. Returns the bytes inserted: 0 for an
// empty buffer and for a text block that cannot take it (message 1501
// shown, nothing changed). The block is the caller's to keep in place.
TextPos paste_at_cursor();

}  // namespace kalm

/*
 * Keeps cut or copied text as one string with a heap charge beside it: each fill passes through
 * copy_string_to_paste_buffer, and pasting only reads the string, so it can be repeated.
 */
#include "editor/paste_buffer.h"

#include "dialogs/prompts.h"
#include "editor/editor_state.h"
#include "runtime/machine.h"

namespace kalm {

PasteBuffer& paste_buffer() {
    return run_state<PasteBuffer>();
}

void discard_paste_buffer() {
    PasteBuffer& p = paste_buffer();
    p.storage.clear();
    p.storage.shrink_to_fit();
    p.charge.release();
}

bool copy_string_to_paste_buffer(std::string_view text) {
    // The old content goes before the memory check, so its share can serve the new text; after a
    // refusal it is not brought back.
    discard_paste_buffer();
    if (free_memory() <= text.size()) return ask_yes_no(kPasteBufferQuestion) == YesNoAnswer::yes;
    PasteBuffer& p = paste_buffer();
    p.charge.resize(text.size());
    p.storage.assign(text);
    return true;
}

std::string paste_buffer_as_string() {
    return paste_buffer().storage;
}

bool set_paste_buffer_text(std::string_view text) {
    return copy_string_to_paste_buffer(text.substr(0, text.find('\0')));
}

TextPos paste_at_cursor() {
    const PasteBuffer& p = paste_buffer();
    if (p.length() == 0) return 0;
    grow_text_block();
    const int inserted = insert_text_at_cursor(p.storage);
    trim_text_block();
    return inserted > 0 ? static_cast<TextPos>(inserted) : 0;
}

bool copy_to_paste_buffer(TextPos start, TextPos end) {
    // A reversed range becomes empty, as end - start would otherwise give substr a huge count.
    if (end < start) end = start;
    return copy_string_to_paste_buffer(editor_text().view().substr(start, end - start));
}

}  // namespace kalm

// Text mode: long lines wrapped at blanks with soft breaks (a CR stored in
// place of the blank), re-wrapped as the text changes.
#pragma once

#include <string>

#include "editor/text_buffer.h"

namespace kalm {

// The wrap width: one less than the window width.
TextColumn wrap_width();

// Wraps from p (the start of a display line) to the next LF or the text
// end; returns the position after it.
TextPos reflow_paragraph(TextPos p);
void reflow_all();
void remove_soft_breaks();
// A copy of the text leaving the editor: soft breaks read as the blanks
// they replaced.
void soften_breaks(std::string& text);
// Re-wraps the paragraph from the display line before the cursor's; true
// when that changed a break.
bool reflow_current_paragraph();
// After a deletion or a motion onto another line: when the first word of
// the next display line would fit at the end of the cursor's, re-wraps the
// paragraph and redraws the window. True when it did.
bool pull_back_rule();
// After an insertion: re-wraps when the cursor's line reaches the wrap width.
void rewrap_if_too_long();

}  // namespace kalm

// Turns the byte stream of a terminal into BIOS keys: xterm CSI and SS3
// forms with modifiers, VT220 and Linux-console forms, ESC-prefixed Alt,
// UTF-8 to code page 437. A pure, table-driven state machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kalm {

class KeyDecoder {
  public:
    // Decodes what it can of the bytes; an incomplete sequence at the end
    // is kept for the next call.
    void feed(std::string_view bytes, std::vector<BiosKey>& out);
    // Whether bytes are held back waiting for the rest of a sequence that
    // may time out. Inside a paste nothing times out: a paste's end mark
    // split by a slow line must not turn into keys.
    bool pending() const { return !held_.empty() && !in_paste_; }
    // No further byte came in time (about 25 ms): a held lone ESC is the Esc
    // key, any other held bytes are decoded as they stand.
    void timeout(std::vector<BiosKey>& out);
    // Characters dropped because they have no code-page-437 code (each
    // deserves a beep); reading clears the count.
    int take_rejected();

  private:
    void run(bool final, std::vector<BiosKey>& out);

    std::string held_;
    int rejected_ = 0;
    bool in_paste_ = false;
};

// All of the bytes, with a timeout at the end.
std::vector<BiosKey> decode_keys(std::string_view bytes);

// The code-page-437 code of a Unicode character, or -1 when it has none.
int cp437_from_unicode(char32_t c);
// The Unicode character that shows a code-page-437 byte.
char32_t cp437_to_unicode(std::uint8_t b);
// A plain ASCII stand-in for the glyph, for terminals without UTF-8.
char cp437_to_ascii(std::uint8_t b);

}  // namespace kalm

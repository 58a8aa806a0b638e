// The key notation of tests and key scripts: plain characters stand for
// themselves, named keys go in angle brackets: "abc<Enter><F2><Ctrl-K>d".
// Names: Enter Esc Tab BS Ctrl-BS Shift-Tab Up Down Left Right Home End
// PgUp PgDn Ins Del, Ctrl- with Left Right Home End PgUp PgDn, F1..F12 with
// Shift-, Ctrl- and Alt- for F1..F10, Ctrl-A..Ctrl-Z and Ctrl-[ \ ] ^ _,
// Alt-A..Alt-Z, Alt-0..Alt-9, <lt> for '<', <#N> for the character code N
// and <0:N> for the key with scan code N.
#pragma once

#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kalm {

// Raises std::invalid_argument for an unknown name.
std::vector<BiosKey> parse_key_notation(std::string_view keys);

}  // namespace kalm

// Names of keys, key sequences and key bindings, as the help menus show them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keyboard/key_binding.h"

namespace kalm {

std::string scan_code_name(std::uint8_t scan);
std::string char_key_name(std::uint8_t byte);
std::string sequence_name(const KeySequence& sequence);
enum class BindingSelector { primary, alternate };
std::string binding_name(CommandId command, BindingSelector which, const KeyTable& table);
// The help menu line: name padded to 48, primary keys from column 27,
// alternate keys from column 48, padded to 69.
std::string key_list_line(std::string_view item_text, CommandId command, const KeyTable& table);

}  // namespace kalm

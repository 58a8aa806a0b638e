#include "commands/block_commands.h"

namespace kalm {

// Carriers: the block commands are not built yet.
void block_command(CommandId) {}
void application_key(int) {}
void edit_paste_buffer() {}

}  // namespace kalm

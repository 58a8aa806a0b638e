#include "commands/external_copy.h"

namespace kalm {

// Carriers: the auxiliary edit and the external copy are not built yet.
void aux_edit() {}
void copy_block_from_file() {}

}  // namespace kalm

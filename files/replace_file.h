// Whole files written so that no failure can cost the old content: the new
// content goes to a temporary file beside the file and is flushed to the
// disk first; only then does the backup rule run and the temporary file
// take the file's name.
#pragma once

#include <functional>
#include <string_view>

#include "platform/host_files.h"

namespace kalm {

// Writes the whole new content to an open file.
using ContentWriter = std::function<void(DosFile&)>;

enum class BackupRule { none, keep_previous };

// Replaces the file a name stands for (a symbolic link is followed, and
// stays) by what `write` writes. With keep_previous the old backup
// (NAME.BAK) is deleted and the file becomes the new one. A file with more
// than one name (hard links) is backed up by a copy and written in place,
// after the content was written safely to the temporary file, so that every
// name sees it. A failure before the new content has the name leaves the
// file and its backup as they were; a failure at that last step puts the
// file back. A failure let go with Ignore at the disk error prompt fails the
// write with the error a Cancel would have raised.
void replace_file(std::string_view name, const ContentWriter& write, BackupRule rule);

}  // namespace kalm

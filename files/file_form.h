// What reading a text file found about it besides its text: how its lines
// end on disk, and how much of it was cut off. A text keeps its form, so
// that it is written back the way it came.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kalm {

// A DOS file ends its lines with CR LF, a Linux file with LF alone.
enum class LineEnds : std::uint8_t { lf, cr_lf };

struct FileForm {
    // The form of the file's first line end; LF for a file without one.
    LineEnds line_ends = LineEnds::lf;
    // Bytes after the first NUL or Ctrl-Z that the text does not hold (a
    // Ctrl-Z end mark and the Ctrl-Z padding after it are no loss).
    std::size_t bytes_not_loaded = 0;
};

}  // namespace kalm

// Whole-file reading and writing with the line-end translation (on disk CR
// LF or LF alone, as the file has it; LF in memory), and the small file
// operations around them: copy, existence, creation, deletion, renaming,
// the current directory. Every failure is a numbered run-time error; every
// file is closed on return.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/file_form.h"
#include "platform/host_files.h"

namespace kalm {

// The longest text a file can give: the read buffer is at most 65520 bytes
// and is never filled.
constexpr std::size_t kMaxReadBuffer = 65520;
constexpr int kErrorTextTooLong = 1110;
constexpr int kErrorDiskFull = 1112;
constexpr int kErrorNoSuchDrive = 1108;

// The file's text: every CR removed, cut at the first Ctrl-Z and at the
// first NUL. Needs, for a moment, all free memory up to 65520 bytes; the
// memory is given back on return (the caller charges what it keeps). The
// second form also tells the file's line ends and what was cut off.
std::string read_file_to_string(std::string_view name);
std::string read_file_to_string(std::string_view name, FileForm& form);
// The line ends of an existing file, which a text written over it takes;
// LF for a new or unreadable one, CR LF for the printer and the ports.
LineEnds line_ends_of_file(std::string_view name);
// Creates or truncates the file (or opens the printer or port) and writes
// the text up to its first NUL with the given line ends (the printer and
// the ports always get CR LF); a CR becomes a blank.
void write_string_to_file(std::string_view name, std::string_view text, LineEnds line_ends);
// Byte-for-byte copy; the destination gets the source's date and time.
void copy_file(std::string_view source, std::string_view destination);
// True when a file (not a directory) matches the name; wildcards allowed.
bool file_exists(std::string_view name);
void create_empty_file(std::string_view name);
// A missing file is not an error.
void delete_file(std::string_view name);
void rename_file(std::string_view old_name, std::string_view new_name);
// PRN, LPT1..LPT9, COM1..COM9, any case, with or without one colon.
bool is_printer_or_port(std::string_view name);
void set_current_directory(std::string_view path);

struct ChunkRead {
    std::size_t read = 0;  // what the system delivered; 0 at the end
    std::size_t kept = 0;  // what is left after the CRs are removed
};
// One read of up to count bytes into place, CRs removed in place.
ChunkRead read_chunk(DosFile& file, char* place, std::size_t count);
// Writes count bytes; a short write (a full disk) raises 1112.
void write_chunk(DosFile& file, const char* bytes, std::size_t count);

// Writes the text translated (LF to the line end, CR to blank) to an open
// file.
void write_translated_text(DosFile& file, std::string_view text, LineEnds line_ends);

}  // namespace kalm

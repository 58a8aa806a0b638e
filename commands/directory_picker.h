// The directory picker: the files that match a mask, then the subdirectories
// of the mask's directory, in a grid of names the user moves a highlight
// over, steps into directories with, changes the mask in, and chooses a file
// from. The file-name dialog opens it for a pattern; the program at start-up
// when no name was given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/heap.h"

namespace kalm {

enum class PickerKind : std::uint8_t {
    files_and_directories = 0,
    nothing = 1,
    files_only = 2,
    directories_only = 3,
};

constexpr int kFirstListCapacity = 512;
constexpr int kLargeListCapacity = 6552;
constexpr int kErrorDirectoryTooLarge = 1901;

constexpr std::string_view kDirectoryTitlePrefix = " Directory: ";
constexpr std::string_view kNoFilesFound = "No files found.";

// The names of one directory as the picker shows them: files first, then
// directories (each with its trailing backslash), each part sorted. Its
// memory is charged to the heap for as long as the list lives.
struct DirectoryList {
    std::vector<std::string> entries;
    int files_count = 0;
    int capacity = 0;
    HeapCharge references;  // one per entry
    HeapCharge tree;        // the sorting tree's nodes
    HeapCharge names;
    int count() const { return static_cast<int>(entries.size()); }
};

// Whether the picker lists a name found in `directory` (with its trailing
// backslash): only names the program can spell and open, whose full name
// fits the 63-character limit (a directory's with the pattern after it).
bool is_listable_name(std::string_view directory, std::string_view name, bool is_directory,
                      std::string_view pattern);

// Reads the entries of a full path (directory and pattern) into the list.
// More entries than the list can hold, or too little memory, raise 1901;
// the directory search's own errors come through.
void read_directory_list(DirectoryList& list, std::string_view path, PickerKind kind);

// The picker on a mask (a name with or without a pattern). True when a file
// was chosen: result is then its full name. Left with Esc (or on an error,
// which it shows), false with result the directory shown, without its
// trailing backslash.
bool pick_from_directory(std::string_view mask_path, std::string& result, PickerKind kind,
                         bool open_own_window, bool wait_when_empty, bool allow_file_mask_key,
                         bool set_window_title);

// The program's form at start-up: in the current window, which takes the
// picker's title when asked to; nullopt when left without a choice.
std::optional<std::string> choose_file(std::string_view directory, std::string_view mask,
                                       bool with_directories, bool allow_file_mask_key,
                                       bool set_window_title);

}  // namespace kalm

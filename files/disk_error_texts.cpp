// The texts of the disk error prompt, laid out as the tables they come from.
#include <algorithm>
#include <array>
#include <string_view>

#include "files/disk_error.h"

namespace kalm {
namespace {

struct CodeText {
    int code;
    std::string_view text;
};

constexpr std::array kDeviceTexts = {
    CodeText{9, "Printer out of paper on "},
    CodeText{10, "Error writing to "},
    CodeText{11, "Error reading from "},
};
constexpr std::string_view kOtherDeviceText = "General failure on ";

constexpr std::array<std::string_view, 13> kDiskSecondLines = {
    "Disk is write protected.",            // 0 write-protected
    "General failure of the drive.",       // 1 unknown unit
    "Drive door may be open.",             // 2 drive not ready
    "General failure of the drive.",       // 3 unknown command
    "The disk media seems to be flawed.",  // 4 data (CRC) error
    "General failure of the drive.",       // 5 bad request length
    "The disk media seems to be flawed.",  // 6 seek error
    "The disk media seems to be flawed.",  // 7 unknown media type
    "The disk media seems to be flawed.",  // 8 sector not found
    "General failure of the drive.",       // 9 out of paper
    "General failure of the drive.",       // 10 write fault
    "General failure of the drive.",       // 11 read fault
    "General failure of the drive.",       // 12 general failure
};
// Codes the table does not know (later systems added some).
constexpr std::string_view kOtherDiskSecondLine = "General failure of the drive.";

constexpr std::string_view kDiskRead = "Disk read ";
constexpr std::string_view kDiskWrite = "Disk write ";

}  // namespace

std::vector<std::string> describe_disk_error(int code, DiskErrorKind kind, int drive,
                                             std::string_view device) {
    if (kind == DiskErrorKind::device) {
        std::string_view first = kOtherDeviceText;
        for (const CodeText& t : kDeviceTexts)
            if (t.code == code) first = t.text;
        const std::string_view name = device.substr(0, std::min(device.find(' '), std::size_t{8}));
        return {std::string(first) + "device '" + std::string(name) + "'"};
    }
    std::string line = std::string(kind == DiskErrorKind::disk_write ? kDiskWrite : kDiskRead);
    line += "error on drive ";
    line += static_cast<char>('A' + drive);
    line += ':';
    const std::string_view second = code >= 0 && code < static_cast<int>(kDiskSecondLines.size())
                                        ? kDiskSecondLines[code]
                                        : kOtherDiskSecondLine;
    return {line, std::string(second)};
}

}  // namespace kalm

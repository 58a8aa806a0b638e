/*
 * Holds the error texts in two constant tables and turns an error number into a line of text. The
 * run time's own numbers are looked up first, then the DOS codes behind 7000, and a number found
 * in neither still gets a generic text, so the caller always has something to show.
 */
#include <array>
#include <string_view>

#include "runtime/messages.h"

namespace kalm {
namespace {

struct MessageText {
    int number;
    std::string_view text;
};

// Texts of the run time's own errors.
constexpr std::array kRunTimeMessages = {
    MessageText{1001, "Not enough memory"},
    MessageText{1002, "Not enough memory for window"},
    MessageText{1010, "Not enough stack space"},
    MessageText{1108, "Invalid drive or directory"},
    MessageText{1110, "File too long to edit"},
    MessageText{1112, "Disk full"},
    MessageText{1201, "Invalid window size or position"},
    MessageText{1202, "Position outside window"},
    MessageText{1203, "Window does not exist"},
    MessageText{1205, "Too many windows"},
    MessageText{1208, "Cannot set screen size"},
    MessageText{1209, "Cannot remove window"},
    MessageText{1501, "Text buffer full"},
    MessageText{1901, "Not enough memory for directory"},
    MessageText{2000, "Break"},
};

// Texts of the DOS error codes behind 7000 + n.
constexpr std::array kDosMessages = {
    MessageText{1, "Invalid function"},
    MessageText{2, "File not found"},
    MessageText{3, "Path not found"},
    MessageText{4, "Too many open files"},
    MessageText{5, "Access denied"},
    MessageText{6, "Invalid handle"},
    MessageText{8, "Not enough memory"},
    MessageText{12, "Invalid access code"},
    MessageText{15, "Invalid drive"},
    MessageText{16, "Cannot remove current directory"},
    MessageText{17, "Not same device"},
    MessageText{18, "No more files"},
    MessageText{19, "Disk is write protected"},
    MessageText{20, "Unknown unit"},
    MessageText{21, "Drive not ready"},
    MessageText{22, "Unknown command"},
    MessageText{23, "Data error (CRC)"},
    MessageText{24, "Bad request structure length"},
    MessageText{25, "Seek error"},
    MessageText{26, "Unknown media type"},
    MessageText{27, "Sector not found"},
    MessageText{28, "Printer out of paper"},
    MessageText{29, "Write fault"},
    MessageText{30, "Read fault"},
    MessageText{31, "General failure"},
    MessageText{80, "File exists"},
    MessageText{206, "File name too long"},
};

// A linear search that returns the first match, or nullptr when the number is not listed. The
// pointer leads into the constant table, so it stays valid for the whole run.
template <class Table>
const std::string_view* find_text(const Table& table, int number) {
    for (const auto& m : table)
        if (m.number == number) return &m.text;
    return nullptr;
}

}  // namespace

std::string error_message_text(int number) {
    if (const auto* t = find_text(kRunTimeMessages, number)) return std::string(*t);
    // 7002 looks up DOS code 2 and gives "File not found", while 7009, whose code 9 is not listed,
    // gives "System error 9". The bounds are exclusive: 7000 and 7300 fall through to "Error 7000"
    // and "Error 7300".
    if (number > 7000 && number < 7300) {
        if (const auto* t = find_text(kDosMessages, number - 7000)) return std::string(*t);
        return "System error " + std::to_string(number - 7000);
    }
    return "Error " + std::to_string(number);
}

}  // namespace kalm

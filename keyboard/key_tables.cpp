/*
 * Holds the built-in key bindings, command names and help groups as constant data, with small
 * lookups over them. Nearly everything is found by subtracting a first number from a command, menu
 * item or help code, so the order of rows is part of the meaning and the lookups test the range
 * before they index. A menu goes from a heading item to its group, from there to the group's
 * command items, and from each item back to a command number, whose name comes from one array and
 * whose keys come from the table the group selects. Nothing is built at run time, so there is no
 * setup order to respect.
 */
#include "keyboard/key_tables.h"

namespace kalm {
namespace {

// Sequence builders, so that the tables below read like the key lists: the
// bytes are the stored bytes in hexadecimal; keys after a prefix (Ctrl-K,
// Ctrl-Q, Ctrl-B) are stored as control codes.
constexpr KeySequence none = kNoKeys;
// Binds one plain key; the unused slots are filled with the end mark. The byte must be neither 0,
// which announces an extended key, nor 0xFF, which would leave the sequence unbound.
constexpr KeySequence key(std::uint8_t b) {
    return {b, kSequenceEnd, kSequenceEnd, kSequenceEnd};
}
// Serves both for two plain keys and, through ext, for a zero and its scan code. keys(0x11, 0x13)
// is Ctrl-Q followed by the control code of S, so the help text for it reads "Ctrl-Q Ctrl-S".
constexpr KeySequence keys(std::uint8_t a, std::uint8_t b) {
    return {a, b, kSequenceEnd, kSequenceEnd};
}
// One extended key takes two of the four bytes: ext(0x48) is stored as 00 48 FF FF.
constexpr KeySequence ext(std::uint8_t scan) {
    return keys(0x00, scan);
}
// An extended key followed by a plain one fills three bytes and leaves the fourth for the end
// mark. Here the second key is stored as its ordinary character, 0x31 for '1', unlike the control
// codes used after the Ctrl prefixes.
constexpr KeySequence ext_then(std::uint8_t scan, std::uint8_t b) {
    return {0x00, scan, b, kSequenceEnd};
}

// clang-format off
constexpr std::array<KeyBinding, kLastEditorCommand - kFirstEditorCommand + 1> kEditorBindings = {{
    //  command                    primary                 alternate
    {kLineUp,                   ext(0x48),              key(0x05)},         // Up, Ctrl-E
    {kLineDown,                 ext(0x50),              key(0x18)},         // Down, Ctrl-X
    {kLeft,                     ext(0x4B),              key(0x13)},         // Left, Ctrl-S
    {kRight,                    ext(0x4D),              key(0x04)},         // Right, Ctrl-D
    {kWordLeft,                 ext(0x73),              key(0x01)},         // Ctrl-Left, Ctrl-A
    {kWordRight,                ext(0x74),              key(0x06)},         // Ctrl-Right, Ctrl-F
    {kStartOfLine,              ext(0x47),              keys(0x11, 0x13)},  // Home, Ctrl-Q S
    {kEndOfLine,                ext(0x4F),              keys(0x11, 0x04)},  // End, Ctrl-Q D
    {kStartOfPage,              ext(0x77),              keys(0x11, 0x05)},  // Ctrl-Home, Ctrl-Q E
    {kEndOfPage,                ext(0x75),              keys(0x11, 0x18)},  // Ctrl-End, Ctrl-Q X
    {kScrollUp,                 none,                   key(0x17)},         // Ctrl-W
    {kScrollDown,               none,                   key(0x1A)},         // Ctrl-Z
    {kPageUp,                   ext(0x49),              key(0x12)},         // PgUp, Ctrl-R
    {kPageDown,                 ext(0x51),              key(0x03)},         // PgDn, Ctrl-C
    {kStartOfText,              ext(0x84),              keys(0x11, 0x12)},  // Ctrl-PgUp, Ctrl-Q R
    {kEndOfText,                ext(0x76),              keys(0x11, 0x03)},  // Ctrl-PgDn, Ctrl-Q C
    {kPreviousPosition,         none,                   keys(0x11, 0x10)},  // Ctrl-Q P
    {kGotoLine,                 ext(0x5F),              none},              // Ctrl-F2
    {kGotoPosition,             ext(0x55),              none},              // Shift-F2
    {kGotoBlockStart,           none,                   keys(0x11, 0x02)},  // Ctrl-Q B
    {kGotoBlockEnd,             none,                   keys(0x11, 0x0B)},  // Ctrl-Q K
    {kInsertNewLine,            none,                   key(0x0E)},         // Ctrl-N
    {kBackspace,                key(0x08),              key(0x08)},         // Backspace, Ctrl-H
    {kDeleteCharacter,          ext(0x53),              key(0x07)},         // Del, Ctrl-G
    {kDeleteWord,               none,                   key(0x14)},         // Ctrl-T
    {kDeleteToStartOfLine,      none,                   keys(0x11, 0x14)},  // Ctrl-Q T
    {kDeleteToEndOfLine,        none,                   keys(0x11, 0x19)},  // Ctrl-Q Y
    {kDeleteLine,               key(0x7F),              key(0x19)},         // Ctrl-BackSpace, Ctrl-Y
    {kSearch,                   ext(0x60),              none},              // Ctrl-F3
    {kSearchAgain,              ext(0x56),              none},              // Shift-F3
    {kReplace,                  ext(0x61),              none},              // Ctrl-F4
    {kReplaceAgain,             ext(0x57),              none},              // Shift-F4
    {kWordStarSearch,           none,                   keys(0x11, 0x06)},  // Ctrl-Q F
    {kWordStarSearchAgain,      none,                   key(0x0F)},         // Ctrl-O
    {kWordStarReplace,          none,                   keys(0x11, 0x01)},  // Ctrl-Q A
    {kWordStarReplaceAgain,     none,                   key(0x0C)},         // Ctrl-L
    {kBlockSelect,              none,                   keys(0x0B, 0x0D)},  // Ctrl-K M
    {kCopyBlockToPasteBuffer,   none,                   keys(0x0B, 0x09)},  // Ctrl-K I
    {kMoveBlockToPasteBuffer,   none,                   keys(0x0B, 0x19)},  // Ctrl-K Y
    {kPaste,                    ext(0x64),              key(0x15)},         // Ctrl-F7, Ctrl-U
    {kMarkBlockStart,           none,                   keys(0x0B, 0x02)},  // Ctrl-K B
    {kMarkBlockEnd,             none,                   keys(0x0B, 0x0B)},  // Ctrl-K K
    {kWordStarShowHideBlock,    none,                   keys(0x0B, 0x08)},  // Ctrl-K H
    {kWordStarCopyBlock,        none,                   keys(0x0B, 0x03)},  // Ctrl-K C
    {kWordStarMoveBlock,        none,                   keys(0x0B, 0x16)},  // Ctrl-K V
    {kMultiMateCopyBlock,       ext(0x62),              none},              // Ctrl-F5
    {kMultiMateMoveBlock,       ext(0x6D),              none},              // Alt-F6
    {kMultiMateDeleteBlock,     ext(0x6E),              none},              // Alt-F7
    {kCopyBlockToPrinter,       ext(0x6F),              keys(0x0B, 0x10)},  // Alt-F8, Ctrl-K P
    {kCopyBlockToFile,          ext(0x6C),              keys(0x0B, 0x17)},  // Alt-F5, Ctrl-K W
    {kChangeCaseForBlock,       ext(0x63),              keys(0x0B, 0x05)},  // Ctrl-F6, Ctrl-K E
    {kCopyBlockFromFile,        ext(0x41),              keys(0x0B, 0x12)},  // F7, Ctrl-K R
    {kUnused313,                none,                   none},
    {kUnused314,                none,                   none},
    {kUnused315,                none,                   none},
    {kUnused316,                none,                   none},
    {kUnused317,                none,                   none},
    {kLoadFile,                 ext(0x3D),              none},              // F3
    {kPickFile,                 ext(0x6A),              none},              // Alt-F3
    {kNewFile,                  none,                   none},
    {kSaveFile,                 ext(0x3C),              keys(0x0B, 0x13)},  // F2, Ctrl-K S
    {kWriteTo,                  none,                   none},
    {kChangeDir,                none,                   keys(0x0B, 0x0C)},  // Ctrl-K L
    {kRename,                   none,                   none},
    {kFileMenu,                 ext(0x21),              none},              // Alt-F
    {kApplicationKey1,          ext_then(0x68, 0x31),   none},              // Alt-F1 1
    {kApplicationKey2,          ext_then(0x68, 0x32),   none},              // Alt-F1 2
    {kApplicationKey3,          ext_then(0x68, 0x33),   none},              // Alt-F1 3
    {kApplicationKey4,          ext_then(0x68, 0x34),   none},              // Alt-F1 4
    {kApplicationKey5,          ext_then(0x68, 0x35),   none},              // Alt-F1 5
    {kApplicationKey6,          ext_then(0x68, 0x36),   none},              // Alt-F1 6
    {kApplicationKey7,          ext_then(0x68, 0x37),   none},              // Alt-F1 7
    {kApplicationKey8,          ext_then(0x68, 0x38),   none},              // Alt-F1 8
    {kAuxEdit,                  ext(0x42),              none},              // F8
    {kEditPasteBuffer,          ext(0x65),              none},              // Ctrl-F8
    {kPopupHelpMenu,            ext(0x3B),              none},              // F1
    {kShowHelpFile,             ext(0x54),              none},              // Shift-F1
    {kAutoIndentation,          ext(0x17),              keys(0x11, 0x09)},  // Alt-I, Ctrl-Q I
    {kInsertMode,               ext(0x52),              key(0x16)},         // Ins, Ctrl-V
    {kTextMode,                 none,                   keys(0x11, 0x17)},  // Ctrl-Q W
    {kExitEditor,               ext(0x44),              keys(0x0B, 0x04)},  // F10, Ctrl-K D
    {kLowerCaseWord,            keys(0x02, 0x0C),       none},              // Ctrl-B L
    {kUpperCaseWord,            keys(0x02, 0x15),       none},              // Ctrl-B U
    {kReverseCaseWord,          keys(0x02, 0x12),       none},              // Ctrl-B R
}};

// Several sequences here also occur in the editor table: F2, F3, F8, F10, Alt-F, Alt-F3 and
// Ctrl-E. This is allowed because each table is a separate set, but the two cannot be merged
// without deciding which command wins. No global command has an alternate sequence.
constexpr std::array<KeyBinding, kLastGlobalCommand - kFirstGlobalCommand + 1> kGlobalBindings = {{
    //  command                    primary                 alternate
    {kResizeWindow,             ext(0x5D),              none},              // Shift-F10
    {kZoomWindow,               ext(0x3F),              none},              // F5
    {kGlobalF6,                 ext(0x40),              none},              // F6
    {kPreviousLine,             ext(0x42),              none},              // F8
    {kGlobalCtrlE,              key(0x05),              none},              // Ctrl-E
    {kTerminateInput,           ext(0x44),              none},              // F10
    {kGlobalAltX,               ext(0x2D),              none},              // Alt-X
    {kGlobalAltF,               ext(0x21),              none},              // Alt-F
    {kGlobalAltE,               ext(0x12),              none},              // Alt-E
    {kGlobalAltO,               ext(0x18),              none},              // Alt-O
    {kGlobalAltS,               ext(0x1F),              none},              // Alt-S
    {kGlobalAltV,               ext(0x2F),              none},              // Alt-V
    {kGlobalAltR,               ext(0x13),              none},              // Alt-R
    {kGlobalAltC,               ext(0x2E),              none},              // Alt-C
    {kGlobalCtrlF9,             ext(0x66),              none},              // Ctrl-F9
    {kGlobalShiftF9,            ext(0x5C),              none},              // Shift-F9
    {kGlobalAltF9,              ext(0x70),              none},              // Alt-F9
    {kGlobalAltD,               ext(0x20),              none},              // Alt-D
    {kGlobalAltH,               ext(0x23),              none},              // Alt-H
    {kGlobalF3,                 ext(0x3D),              none},              // F3
    {kGlobalF2,                 ext(0x3C),              none},              // F2
    {kFileMask,                 ext(0x3E),              none},              // F4
    {kGlobalF9,                 ext(0x43),              none},              // F9
    {kGlobalAltF3,              ext(0x6A),              none},              // Alt-F3
}};

// Indexed by command - 261; "" for the unnamed entries.
constexpr std::array<std::string_view, kLastGlobalCommand - kFirstEditorCommand + 1> kCommandNames = {
    "Line up",                      // 261
    "Line down",
    "Left",
    "Right",
    "Word left",
    "Word right",
    "Start of line",
    "End of line",
    "Start of page",
    "End of page",                  // 270
    "Scroll up",
    "Scroll down",
    "Page up",
    "Page down",
    "Start of text",
    "End of text",
    "Previous position",
    "Goto line",
    "Goto position",
    "Goto blockstart",              // 280
    "Goto blockend",
    "Insert new line",
    "Backspace",
    "Delete character",
    "Delete word",
    "Delete to start of line",
    "Delete to end of line",
    "Delete line",
    "Search",
    "Search again",                 // 290
    "Replace",
    "Replace again",
    "WordStar Search",
    "WordStar Search again",
    "WordStar Replace",
    "WordStar Replace again",
    "Block select",
    "Copy block to pastebuffer",
    "Move block to pastebuffer",
    "Paste",                        // 300
    "Mark blockstart",
    "Mark blockend",
    "WordStar show/hide block",
    "WordStar copy block",
    "WordStar move block",
    "MultiMate copy block",
    "MultiMate move block",
    "MultiMate delete block",
    "Copy block to printer",
    "Copy block to file",           // 310
    "Change case for a block",
    "Copy block from file",
    "",
    "",
    "",
    "",
    "",
    "Load file",
    "Pick file",
    "New file",                     // 320
    "Save file",
    "Write to",
    "Change dir",
    "Rename",
    "Filemenu",
    "Application key 1   ",
    "Application key 2   ",
    "Application key 3   ",
    "Application key 4   ",
    "Application key 5   ",         // 330
    "Application key 6   ",
    "Application key 7   ",
    "Application key 8   ",
    "Aux edit",
    "Edit paste buffer",
    "Popup help menu",
    "Show help file",
    "Auto indentation",
    "Insert mode",
    "Text mode",                    // 340
    "Exit editor",
    "Lower case word",
    "Upper case word",
    "Reverse case word",
    "Resize window",                // 345
    "Zoom window",
    "",
    "Previous line",
    "",
    "Terminate input",              // 350
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",                             // 360
    "",
    "",
    "",
    "",
    "",
    "File mask",
    "",
    "",                             // 368
};

// Help group items in menu order (command - 128).
constexpr MenuItem c(CommandId command) { return command_item(command); }

// The 21 items run from 261 - 128 = 133 to 281 - 128 = 153. The order within each of these lists
// is the menu order and is independent of the order of the key tables.
constexpr MenuItem kCursorMovementItems[] = {
    c(261), c(262), c(263), c(264), c(265), c(266), c(267), c(268), c(269), c(270), c(271),
    c(272), c(273), c(274), c(275), c(276), c(277), c(278), c(279), c(280), c(281)};
// Items 154..160, directly after the cursor movement items.
constexpr MenuItem kInsertDeleteItems[] = {c(282), c(283), c(284), c(285), c(286), c(287), c(288)};
// Two sets of search commands share this group: 289..292 are bound to function keys, 293..296 to
// control keys.
constexpr MenuItem kSearchingItems[] = {c(289), c(290), c(291), c(292),
                                        c(293), c(294), c(295), c(296)};
// The block commands 297..312 are split over two menus; this one takes the first twelve, up to
// 308.
constexpr MenuItem kBlockItems[] = {c(297), c(298), c(299), c(300), c(301), c(302),
                                    c(303), c(304), c(305), c(306), c(307), c(308)};
// The remaining four block commands, 309..312. The placeholders 313..317 that follow are left out
// of the help lists, as they have neither names nor keys.
constexpr MenuItem kSpecialBlockItems[] = {c(309), c(310), c(311), c(312)};
// New file, Write to and Rename are listed although both of their sequences are unbound, so their
// key columns are blank.
constexpr MenuItem kFileItems[] = {c(318), c(319), c(320), c(321), c(322), c(323), c(324), c(325)};
// The names of these items carry trailing blanks that make them 20 characters long, a length
// checked below for the first of them.
constexpr MenuItem kApplicationKeyItems[] = {c(326), c(327), c(328), c(329),
                                             c(330), c(331), c(332), c(333)};
// Command 341, Exit editor, is deliberately out of number order: it closes the menu after the
// three word case commands 342..344.
constexpr MenuItem kMiscellaneousItems[] = {c(334), c(335), c(336), c(337), c(338), c(339),
                                            c(340), c(342), c(343), c(344), c(341)};
// Just the five global commands that have a name appear here. Giving another global command a name
// does not put it in the menu; its item must be added to this list too. File mask, 366, comes
// before Terminate input, 350.
constexpr MenuItem kGlobalItems[] = {c(345), c(346), c(348), c(366), c(350)};

// Row i must have heading item 124 + i and code 252 + i, since both group lookups index this array
// by subtraction. The flag in the last column chooses the key table for the whole group, so editor
// and global commands cannot be mixed in one group. The item lists are referred to, not copied,
// and must live as long as this array.
constexpr std::array<HelpGroup, kHelpGroupCount> kHelpGroups = {{
    //  heading                    item  code  items                 global table
    {"Cursor movement",            124,  252,  kCursorMovementItems, false},
    {"Insert & Delete",            125,  253,  kInsertDeleteItems,   false},
    {"Searching",                  126,  254,  kSearchingItems,      false},
    {"Block functions",            127,  255,  kBlockItems,          false},
    {"Special block functions",    128,  256,  kSpecialBlockItems,   false},
    {"File functions",             129,  257,  kFileItems,           false},
    {"Application keys",           130,  258,  kApplicationKeyItems, false},
    {"Miscellaneous",              131,  259,  kMiscellaneousItems,  false},
    {"Global functions",           132,  260,  kGlobalItems,         true},
}};

// The first entry is an ordinary command item, 209, for command 337; the other nine are headings
// that open a group. Code handling a choice can tell them apart with help_group_by_item, which
// returns nullptr for 209.
constexpr std::array<MenuItem, 1 + kHelpGroupCount> kEditHelpItems = {
    kShowHelpFileItem, 124, 125, 126, 127, 128, 129, 130, 131, 132};
// clang-format on

// The tables must stay in command order: a command's entry is found by its
// number.
constexpr bool in_command_order(std::span<const KeyBinding> entries, CommandId first) {
    // Compares each row with the number its position implies: in the editor table row 2 must hold
    // 261 + 2 = 263. An empty table passes.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].command != first + i) return false;
    return true;
}
// A swapped or missing row stops the build. A missing row would otherwise go unnoticed by the
// array itself, which fills absent entries at its end with command number 0.
static_assert(in_command_order(kEditorBindings, kFirstEditorCommand));
// The same check starting from 345, so row 5 must be kTerminateInput, 350.
static_assert(in_command_order(kGlobalBindings, kFirstGlobalCommand));
// The label is 17 characters of text and three blanks. Only the first of the eight labels is
// measured, so a change to the others has to keep the length of 20 by hand.
static_assert(kCommandNames[kApplicationKey1 - kFirstEditorCommand].size() == 20);

// The table object holds a view of the binding array, not a copy; both are constants with static
// lifetime, so references and pointers to them stay valid for the whole run.
constexpr KeyTable kEditorTable{kEditorBindings, kFirstEditorCommand, kLastEditorCommand};
constexpr KeyTable kGlobalTable{kGlobalBindings, kFirstGlobalCommand, kLastGlobalCommand};

}  // namespace

// Returns the same object whose address key_table_of gives for editor commands, so the two can be
// compared by address.
const KeyTable& editor_key_table() {
    return kEditorTable;
}
// The help group with its global flag set reaches its bindings through this function.
const KeyTable& global_key_table() {
    return kGlobalTable;
}

// The view refers to a string literal, so callers may keep it without copying. Command 300 is
// index 300 - 261 = 39, "Paste".
std::string_view command_name(CommandId command) {
    // Has to precede the subtraction: a number below 261 would give a negative index, and the
    // array access is unchecked.
    if (command < kFirstEditorCommand || command > kLastGlobalCommand) return {};
    return kCommandNames[command - kFirstEditorCommand];
}

// Decides by number range alone and does not look at the rows, so a placeholder such as 313 still
// gets the editor table.
const KeyTable* key_table_of(CommandId command) {
    // The ranges meet without overlapping: 344 ends here and 345 falls to the next test.
    if (command >= kFirstEditorCommand && command <= kLastEditorCommand) return &kEditorTable;
    if (command >= kFirstGlobalCommand && command <= kLastGlobalCommand) return &kGlobalTable;
    // Plain characters, 0..255, and the help codes 256..260 end here, so the result must be tested
    // before use.
    return nullptr;
}

// The groups come in the order of their headings in the top help menu, with group i belonging to
// entry i + 1 there, after the help file item.
const std::array<HelpGroup, kHelpGroupCount>& help_groups() {
    return kHelpGroups;
}

// Item 127 gives index 127 - 124 = 3, "Block functions". The pointer refers to constant data and
// is never owned by the caller.
const HelpGroup* help_group_by_item(MenuItem item) {
    // Command items start at 133, right after the last heading, so they are rejected here along
    // with everything below 124.
    if (item < kFirstHeadingItem || item > kLastHeadingItem) return nullptr;
    return &kHelpGroups[item - kFirstHeadingItem];
}

// Does the same by help code: 255 - 252 = 3 also gives "Block functions".
const HelpGroup* help_group_by_code(std::uint16_t code) {
    // The limits are derived from the heading items, 124 + 128 = 252 and 132 + 128 = 260, so
    // moving the headings moves the codes accepted here; the codes stored in the group rows must
    // then be changed to match.
    if (code < item_command(kFirstHeadingItem) || code > item_command(kLastHeadingItem))
        return nullptr;
    return &kHelpGroups[code - item_command(kFirstHeadingItem)];
}

// Has one entry more than there are groups, because the help file item stands in front of the
// headings.
const std::array<MenuItem, 1 + kHelpGroupCount>& edit_help_items() {
    return kEditHelpItems;
}

// Works for a mixed menu such as the top help menu, where item 209 gives "Show help file" and item
// 124 gives "Cursor movement".
std::string_view menu_item_text(MenuItem item) {
    // Headings must be tried first: item 124 would otherwise be read as command 252, which has no
    // name, and the heading would come out empty.
    if (const HelpGroup* group = help_group_by_item(item)) return group->heading;
    // Items that map outside the command range, such as 0 (128) or 255 (383), give an empty view
    // here, as do the unnamed commands.
    return command_name(item_command(item));
}

}  // namespace kalm

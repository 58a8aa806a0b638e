// The command numbers the key tables bind and the command reader returns.
// 261..344 live in the editor table, 345..368 in the global table.
#pragma once

#include "keyboard/key_binding.h"

namespace kalm {

// Raising or lowering a bound resizes the arrays in key_tables.cpp, so rows and names must change
// with it. The lower bound also leaves room for the help headings: menu items are command - 128,
// so 261 becomes 133, just above the last heading item 132, and a command numbered 260 would
// collide with that heading.
constexpr CommandId kFirstEditorCommand = 261;
// The editor range is inclusive, which gives 344 - 261 + 1 = 84 table rows.
constexpr CommandId kLastEditorCommand = 344;
// This must stay one above kLastEditorCommand, because the command names form a single array
// running across both ranges without a gap.
constexpr CommandId kFirstGlobalCommand = 345;
// The global range holds 368 - 345 + 1 = 24 rows. Its last menu item is 368 - 128 = 240; a command
// above 383 would no longer fit in a one-byte menu item.
constexpr CommandId kLastGlobalCommand = 368;

// Cursor movement.
constexpr CommandId kLineUp = 261;
constexpr CommandId kLineDown = 262;
constexpr CommandId kLeft = 263;
constexpr CommandId kRight = 264;
constexpr CommandId kWordLeft = 265;
constexpr CommandId kWordRight = 266;
constexpr CommandId kStartOfLine = 267;
constexpr CommandId kEndOfLine = 268;
constexpr CommandId kStartOfPage = 269;
constexpr CommandId kEndOfPage = 270;
constexpr CommandId kScrollUp = 271;
constexpr CommandId kScrollDown = 272;
constexpr CommandId kPageUp = 273;
constexpr CommandId kPageDown = 274;
constexpr CommandId kStartOfText = 275;
constexpr CommandId kEndOfText = 276;
constexpr CommandId kPreviousPosition = 277;
constexpr CommandId kGotoLine = 278;
constexpr CommandId kGotoPosition = 279;
constexpr CommandId kGotoBlockStart = 280;
constexpr CommandId kGotoBlockEnd = 281;

// Insert and delete.
constexpr CommandId kInsertNewLine = 282;
constexpr CommandId kBackspace = 283;
constexpr CommandId kDeleteCharacter = 284;
constexpr CommandId kDeleteWord = 285;
constexpr CommandId kDeleteToStartOfLine = 286;
constexpr CommandId kDeleteToEndOfLine = 287;
constexpr CommandId kDeleteLine = 288;

// Searching.
constexpr CommandId kSearch = 289;
constexpr CommandId kSearchAgain = 290;
constexpr CommandId kReplace = 291;
constexpr CommandId kReplaceAgain = 292;
constexpr CommandId kWordStarSearch = 293;
constexpr CommandId kWordStarSearchAgain = 294;
constexpr CommandId kWordStarReplace = 295;
constexpr CommandId kWordStarReplaceAgain = 296;

// Blocks.
constexpr CommandId kBlockSelect = 297;
constexpr CommandId kCopyBlockToPasteBuffer = 298;
constexpr CommandId kMoveBlockToPasteBuffer = 299;
constexpr CommandId kPaste = 300;
constexpr CommandId kMarkBlockStart = 301;
constexpr CommandId kMarkBlockEnd = 302;
constexpr CommandId kWordStarShowHideBlock = 303;
constexpr CommandId kWordStarCopyBlock = 304;
constexpr CommandId kWordStarMoveBlock = 305;
constexpr CommandId kMultiMateCopyBlock = 306;
constexpr CommandId kMultiMateMoveBlock = 307;
constexpr CommandId kMultiMateDeleteBlock = 308;
constexpr CommandId kCopyBlockToPrinter = 309;
constexpr CommandId kCopyBlockToFile = 310;
constexpr CommandId kChangeCaseForBlock = 311;
constexpr CommandId kCopyBlockFromFile = 312;

// Entries without keys or names.
constexpr CommandId kUnused313 = 313;
// These numbers hold their places so that later commands keep their index. kLoadFile, for example,
// is row 318 - 261 = 57, and removing a placeholder would shift it.
constexpr CommandId kUnused314 = 314;
constexpr CommandId kUnused315 = 315;
constexpr CommandId kUnused316 = 316;
constexpr CommandId kUnused317 = 317;

// Files.
constexpr CommandId kLoadFile = 318;
constexpr CommandId kPickFile = 319;
constexpr CommandId kNewFile = 320;
constexpr CommandId kSaveFile = 321;
constexpr CommandId kWriteTo = 322;
constexpr CommandId kChangeDir = 323;
constexpr CommandId kRename = 324;
constexpr CommandId kFileMenu = 325;

// Application keys 1..8 are kApplicationKey1 + 0..7.
constexpr CommandId kApplicationKey1 = 326;
// The eight numbers must stay consecutive, since the range test below checks just the two ends.
constexpr CommandId kApplicationKey2 = 327;
constexpr CommandId kApplicationKey3 = 328;
constexpr CommandId kApplicationKey4 = 329;
constexpr CommandId kApplicationKey5 = 330;
constexpr CommandId kApplicationKey6 = 331;
constexpr CommandId kApplicationKey7 = 332;
constexpr CommandId kApplicationKey8 = 333;
// Both ends count: 326 and 333 pass, 325 and 334 do not. For a number that passes, c -
// kApplicationKey1 gives a zero-based index of 0..7.
constexpr bool is_application_key(CommandId c) {
    return c >= kApplicationKey1 && c <= kApplicationKey8;
}

// Miscellaneous.
constexpr CommandId kAuxEdit = 334;
constexpr CommandId kEditPasteBuffer = 335;
constexpr CommandId kPopupHelpMenu = 336;
constexpr CommandId kShowHelpFile = 337;
constexpr CommandId kAutoIndentation = 338;
constexpr CommandId kInsertMode = 339;
constexpr CommandId kTextMode = 340;
// The help menu lists this command after 344, so menu order does not follow the numbers here.
constexpr CommandId kExitEditor = 341;
constexpr CommandId kLowerCaseWord = 342;
constexpr CommandId kUpperCaseWord = 343;
constexpr CommandId kReverseCaseWord = 344;

// Global commands, shared by the editor, the line input field and the
// dialogs. The unnamed ones exist so that their keys are read as whole
// sequences; they are named here by their key.
constexpr CommandId kResizeWindow = 345;
constexpr CommandId kZoomWindow = 346;
constexpr CommandId kGlobalF6 = 347;
// Its key, F8, is also bound to kAuxEdit in the editor table. A key sequence therefore identifies
// a command only together with the table it is looked up in.
constexpr CommandId kPreviousLine = 348;
constexpr CommandId kGlobalCtrlE = 349;
// F10 is shared in the same way with kExitEditor.
constexpr CommandId kTerminateInput = 350;
constexpr CommandId kGlobalAltX = 351;
constexpr CommandId kGlobalAltF = 352;
constexpr CommandId kGlobalAltE = 353;
constexpr CommandId kGlobalAltO = 354;
constexpr CommandId kGlobalAltS = 355;
constexpr CommandId kGlobalAltV = 356;
constexpr CommandId kGlobalAltR = 357;
constexpr CommandId kGlobalAltC = 358;
constexpr CommandId kGlobalCtrlF9 = 359;
constexpr CommandId kGlobalShiftF9 = 360;
constexpr CommandId kGlobalAltF9 = 361;
constexpr CommandId kGlobalAltD = 362;
constexpr CommandId kGlobalAltH = 363;
constexpr CommandId kGlobalF3 = 364;
constexpr CommandId kGlobalF2 = 365;
// This one has a name and a help menu entry although its neighbours have neither, so it is listed
// singly in the global help group.
constexpr CommandId kFileMask = 366;
constexpr CommandId kGlobalF9 = 367;
constexpr CommandId kGlobalAltF3 = 368;

}  // namespace kalm

#include "commands/block_commands.h"

#include <algorithm>
#include <array>
#include <string>

#include "commands/blocks.h"
#include "commands/file_actions.h"
#include "commands/file_window.h"
#include "commands/search_replace.h"
#include "dialogs/prompts.h"
#include "editor/display.h"
#include "editor/editor_run.h"
#include "editor/editor_state.h"
#include "editor/motion.h"
#include "editor/paste_buffer.h"
#include "editor/text_mode.h"
#include "files/whole_file.h"
#include "keyboard/command_ids.h"
#include "runtime/case_mapping.h"
#include "runtime/char_class.h"
#include "runtime/errors.h"
#include "runtime/heap.h"
#include "runtime/machine.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

// The two marking steps of a MultiMate command, by what it does.
struct MultiMateMessages {
    std::string_view mark_end;
    std::string_view mark_insert;
};
constexpr MultiMateMessages kMultiMateCopy = {"Copy block, mark blockend",
                                              "Copy block, mark insert"};
constexpr MultiMateMessages kMultiMateMove = {"Move block, mark blockend",
                                              "Move block, mark insert"};
constexpr std::string_view kMultiMateDeleteMessage = "Delete block, mark blockend";

struct ApplicationKeyState {
    ApplicationKeyHook hook;
};

EditorState& state() {
    return editor_state();
}

std::string_view block_text() {
    const EditorState& s = state();
    return editor_text().view().substr(s.block_start, s.block_end - s.block_start);
}

void block_select() {
    EditorState& s = state();
    if (end_block_marking()) {
        drop_block();
        redraw_window_soon();
        return;
    }
    show_message_line(kBlockMarkingMessage, 1);
    s.block_start = s.block_end = s.cursor;
    s.block_hidden = false;
    s.block_marking = true;
    redraw_window_soon();
}

void mark_block_start() {
    EditorState& s = state();
    s.block_start = s.cursor;
    s.block_hidden = false;
    redraw_window_soon();
}

void mark_block_end() {
    EditorState& s = state();
    s.block_end = s.cursor;
    s.block_hidden = false;
    redraw_window_soon();
    end_block_marking();
}

void show_hide_block() {
    EditorState& s = state();
    s.block_hidden = !s.block_hidden;
    redraw_window_soon();
    if (end_block_marking()) drop_block();
}

// The copies and moves paste only what they themselves took: without a
// block, or when the paste buffer could not take it, nothing is inserted.
void paste_taken_block(bool taken) {
    if (taken && paste_buffer().length() > 0)
        paste_block();
    else
        redraw_window_soon();
}

// The copy of a copy or move command: the block to the paste buffer;
// whether there was a block to take.
bool take_block_copy() {
    const bool taken = block_has_text();
    copy_block(false);
    return taken;
}

// The cut of a move, which carries the cursor along with its text. A block
// the paste buffer cannot take stays where it is.
bool take_block_cut() {
    const bool taken = block_has_text();
    cut_block(true, false, WithoutCopy::keep);
    return taken;
}

// The first MultiMate step: the block is marked from the cursor until the
// command's key comes again. False when Esc abandoned it.
bool mark_multimate_block(CommandId command, std::string_view message) {
    EditorState& s = state();
    // A "Block select" marking in progress gives way, message line and all:
    // two marking messages would leave one behind.
    end_block_marking();
    s.block_hidden = false;
    s.block_start = s.block_end = s.cursor;
    redraw_window_soon();
    s.block_marking = true;
    show_message_line(message, 1);
    mark_loop(command);
    if (s.aborted) {
        cancel_block();
        return false;
    }
    s.block_marking = false;
    return true;
}

void multimate_copy_or_move(CommandId command) {
    EditorState& s = state();
    const MultiMateMessages& messages =
        command == kMultiMateCopyBlock ? kMultiMateCopy : kMultiMateMove;
    if (!mark_multimate_block(command, messages.mark_end)) return;
    show_message_line(messages.mark_insert, 0);
    mark_loop(command);
    if (s.aborted) {
        cancel_block();
        return;
    }
    remove_message_line();
    const bool taken = command == kMultiMateCopyBlock ? take_block_copy() : take_block_cut();
    drop_block();
    paste_taken_block(taken);
}

void multimate_delete() {
    if (!mark_multimate_block(kMultiMateDeleteBlock, kMultiMateDeleteMessage)) return;
    remove_message_line();
    cut_block(true, false);
    drop_block();
    redraw_window_soon();
}

// Printer errors are not reported: a print that fails is simply not made.
void copy_block_to_printer() {
    if (!block_has_text()) return;
    trap_errors([] { write_string_to_file(kPrinterDevice, block_text(), LineEnds::cr_lf); });
    if (end_block_marking()) drop_block();
    redraw_window_soon();
}

// The block goes to a file (or device) the user names; the text keeps its
// own name and changed flags, so the block has a saved flag of its own.
void copy_block_to_file() {
    if (!block_has_text()) return;
    bool block_saved = true;
    std::string mask;
    std::string name;
    write_text_as(true, block_saved, mask, name, block_text(), 0);
    if (end_block_marking()) drop_block();
    redraw_window_soon();
}

// u, l or r (in either case) for "Upper/Lower or Reverse case"; 0 for
// any other answer.
std::uint8_t case_letter(char answer) {
    const std::uint8_t letter = to_lower_case(static_cast<std::uint8_t>(answer));
    return letter == 'u' || letter == 'l' || letter == 'r' ? letter : 0;
}

std::uint8_t in_case(std::uint8_t letter, std::uint8_t b) {
    if (letter == 'u') return to_upper_case(b);
    if (letter == 'l') return to_lower_case(b);
    return char_class(b) == CharClass::lower ? to_upper_case(b) : to_lower_case(b);
}

void change_case_for_block() {
    EditorState& s = state();
    s.block_hidden = false;
    mark_changed();
    if (s.redisplay_pending) redraw_window();
    std::uint8_t letter = 0;
    while (letter == 0) {
        std::array<char, 2> answer{};
        if (!ask_on_bottom_row(screen_state().left, kCaseQuestion, answer.data(), 2, kNoEndKey))
            break;
        letter = case_letter(answer[0]);
    }
    if (letter != 0) {
        TextBuffer& t = editor_text();
        for (TextPos p = s.block_start; p < s.block_end; ++p) t.set(p, in_case(letter, t.at(p)));
    }
    if (end_block_marking()) drop_block();
    redraw_window_soon();
}

}  // namespace

void block_command(CommandId command) {
    switch (command) {
        case kBlockSelect:
            block_select();
            break;
        case kCopyBlockToPasteBuffer:
            copy_block(true);
            break;
        case kMoveBlockToPasteBuffer:
            cut_block(true, true);
            break;
        case kPaste:
            paste_block();
            break;
        case kMarkBlockStart:
            mark_block_start();
            break;
        case kMarkBlockEnd:
            mark_block_end();
            break;
        case kWordStarShowHideBlock:
            show_hide_block();
            break;
        case kWordStarCopyBlock:
            paste_taken_block(take_block_copy());
            break;
        case kWordStarMoveBlock:
            paste_taken_block(take_block_cut());
            break;
        case kMultiMateCopyBlock:
        case kMultiMateMoveBlock:
            multimate_copy_or_move(command);
            break;
        case kMultiMateDeleteBlock:
            multimate_delete();
            break;
        case kCopyBlockToPrinter:
            copy_block_to_printer();
            break;
        case kCopyBlockToFile:
            copy_block_to_file();
            break;
        case kChangeCaseForBlock:
            change_case_for_block();
            break;
        default:
            break;
    }
}

void edit_paste_buffer() {
    std::string text = paste_buffer_as_string();
    HeapCharge copy_charge(text.size() + 1);
    open_run_window(kEditPasteBufferTitle);
    std::string result;
    try {
        edit_string(text, result);
    } catch (...) {
        remove_window();
        throw;
    }
    remove_window();
    text.clear();
    copy_charge.release();
    set_paste_buffer_text(result);
}

void install_application_key_hook(ApplicationKeyHook hook) {
    run_state<ApplicationKeyState>().hook = std::move(hook);
}

void application_key(int number) {
    EditorState& s = state();
    // A start marked after the end counts as an empty block here too.
    const bool hidden_or_empty = !block_has_text();
    const TextPos old_start = s.block_start;
    const TextPos old_end = s.block_end;
    ApplicationKeyInputs in;
    in.key = number;
    in.text = editor_text().view();
    in.cursor = static_cast<std::uint16_t>(s.cursor - s.text_start + 1);
    in.block_start =
        hidden_or_empty ? 0 : static_cast<std::uint16_t>(s.block_start - s.text_start + 1);
    in.block_length =
        s.block_start < s.block_end ? static_cast<std::uint16_t>(s.block_end - s.block_start) : 0;
    in.marking = s.block_marking;
    ApplicationKeyRequests out;
    out.marking = in.marking;
    const ApplicationKeyHook& hook = run_state<ApplicationKeyState>().hook;
    if (hook) {
        try {
            hook(in, out);
        } catch (const RunError& e) {
            if (e.number() != 0) show_error(e.number(), "");
            return;
        }
    }
    const bool may_edit = s.mode != EditMode::view;
    const auto text_length = [&s] { return static_cast<unsigned>(s.text_end - s.text_start); };
    // A deletion may not reach the text's last byte.
    if (out.delete_start != 0 && may_edit &&
        unsigned(out.delete_start - 1) + out.delete_length + 1 <= text_length()) {
        s.block_start = static_cast<TextPos>(s.text_start + out.delete_start - 1);
        s.block_end = static_cast<TextPos>(s.block_start + out.delete_length);
        s.block_hidden = false;
        cut_block(false, false);
    }
    if (out.paste_position != 0 && may_edit && unsigned(out.paste_position - 1) <= text_length()) {
        move_cursor_to(static_cast<TextPos>(s.text_start + out.paste_position - 1));
        paste_at_cursor();
        if (s.text_mode) reflow_current_paragraph();
    }
    if (out.block_start != 0 && unsigned(out.block_start - 1) + out.block_length <= text_length()) {
        s.block_start = static_cast<TextPos>(s.text_start + out.block_start - 1);
        s.block_end = static_cast<TextPos>(s.block_start + out.block_length);
        s.block_hidden = false;
    } else if (out.block_start == 0) {
        // The block as it was, also a hidden one, which was passed as 0.
        s.block_start = std::min(old_start, s.text_end);
        s.block_end = std::min(old_end, s.text_end);
    }
    if (out.cursor != 0)
        move_cursor_to(
            static_cast<TextPos>(std::min<unsigned>(s.text_start + out.cursor - 1u, s.text_end)));
    if (out.marking == 0 && in.marking) {
        if (end_block_marking()) drop_block();
    } else if (out.marking == 1 && !in.marking) {
        block_select();
    }
    redraw_window();
    trim_text_block();
}

}  // namespace kalm

/*
 * Carries one editor run from the caller's text to the result text. The run functions all work on
 * the one shared editor state: run_editor saves it, fills it for the new run and puts it back on
 * every way out, which lets a run start inside another. Between those points run_body places the
 * cursor, draws the window and enters the loop for the mode, where keys are read and handed to the
 * dispatchers. Numbered errors are shown and the loop is entered again; other exceptions pass
 * through run_editor, which decides what becomes of unsaved text. The entry functions at the end
 * fill in fixed arguments for run_editor.
 */
#include "editor/editor_run.h"

#include <algorithm>

#include "dialogs/prompts.h"
#include "editor/dispatchers.h"
#include "editor/display.h"
#include "editor/motion.h"
#include "editor/paste_buffer.h"
#include "editor/recovery.h"
#include "editor/start_message.h"
#include "editor/text_entry.h"
#include "editor/text_mode.h"
#include "keyboard/command_ids.h"
#include "keyboard/keyboard.h"
#include "platform/bios_keys.h"
#include "platform/host_files.h"
#include "platform/platform.h"
#include "runtime/errors.h"
#include "runtime/machine.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace kalm {
namespace {

constexpr std::string_view kExternalCopyMark = "External copy, Mark block";

// Texts that run_editor puts aside when the terminal goes away while they have unsaved changes.
struct RescueState {
    std::vector<RescuedText> texts;
};

// Where the cursor row stands in the window, for the next run's placement.
void remember_cursor_row() {
    const ScreenState& sc = screen_state();
    // The offset is unsigned, so a negative difference must be cut to 0: -1 would be stored as
    // 65535, which run_body takes as "outside the window" and answers by recentring.
    editor_state().cursor_row_offset =
        static_cast<std::uint16_t>(std::max(0, sc.cursor_row - sc.top));
}

// The modes in which the run marks one block and copies it to the paste buffer instead of editing.
bool is_external_copy(EditMode mode) {
    return mode == EditMode::external_copy_twice || mode == EditMode::external_copy_marks;
}

// Shows the cursor's line `row_offset` rows below the window's top text
// row (fewer near the text start) and counts the line numbers afresh.
void show_cursor_line_at_row(int row_offset) {
    EditorState& s = editor_state();
    const ScreenState& sc = screen_state();
    // Keeps the row inside the window, whatever its height is now.
    row_offset = std::clamp(row_offset, 0, sc.bottom - sc.top);
    TextPos top = line_start_of(s.cursor);
    int rows = 0;
    // Each step goes to the break before the line, and from there to the start of the line it
    // ends. With the cursor on the third line and an offset of 5, the walk stops after 2 steps at
    // the text start, and the cursor goes 2 rows below the top.
    while (rows < row_offset && top > 0) {
        top = line_start_of(static_cast<TextPos>(top - 1));
        ++rows;
    }
    s.window_top = top;
    s.top_line_number = line_number_of(top);
    s.column = column_of(s.cursor);
    // Uses the rows really walked, not the offset asked for. Only the row matters here: the redraw
    // that follows sets the screen column from s.column.
    goto_cell(sc.top + rows, sc.left);
}

// After these commands remembered_column is kept, so that a move through a short line does not
// lose the column the cursor came from.
bool is_vertical_move(KeyCode c) {
    return c == kLineUp || c == kLineDown || c == kScrollUp || c == kScrollDown;
}

// Where Enter does not end the run it goes on to the dispatchers like other keys.
bool ends_run(KeyCode c) {
    return c == kExitEditor || (c == bios::kEnter && editor_state().enter_ends_run);
}

// One command in an edit mode; false when the run ends.
bool handle_edit_command(KeyCode c) {
    EditorState& s = editor_state();
    if (ends_run(c)) return false;
    // Taken before the dispatch, because the command may move the cursor.
    const TextPos before = s.cursor;
    if (c == kPasteKeyCode) {
        insert_pasted_text(read_pasted_text());
    } else if (s.block_marking) {
        // The range test relies on the command numbers from kBlockSelect to kCopyBlockFromFile
        // standing together; a command numbered between them is sent to the "other" dispatcher
        // while marking.
        const bool block_key =
            (c >= kBlockSelect && c <= kCopyBlockFromFile) || is_application_key(c);
        if (block_key) {
            dispatch_other(c);
        } else if (dispatch_view(c) == LoopStep::stop) {
            // Esc abandons the marking, not the run.
            s.block_marking = false;
            remove_message_line();
            // Equal ends make the block empty, and the redraw then takes its highlight off the
            // screen.
            s.block_start = s.block_end = s.text_start;
            s.block_hidden = true;
            redraw_window();
        }
    } else if (dispatch_edit(c) == LoopStep::stop) {
        // Leaves before s.aborted is cleared below, so a command that stops the run can still pass
        // its abort on to the exit status.
        return false;
    }
    if (!is_vertical_move(c)) s.remembered_column = s.column;
    // An abort inside a command that did not end the run must not count against the run later.
    s.aborted = false;
    s.previous_position = before;
    return true;
}

void edit_loop() {
    EditorState& s = editor_state();
    // Once: afterwards each command leaves where it started, so that
    // "Previous position" goes back there.
    s.previous_position = s.cursor;
    // Before each read, keys_waiting records whether more input is there. While it is set,
    // redraw_window_soon only marks the redisplay as pending, so a burst of keys is handled
    // without a full redraw for each; redraw_window clears the mark.
    for (;;) {
        if (s.redisplay_pending) {
            if (editor_key_pressed()) {
                s.keys_waiting = true;
            } else {
                // The keyboard is idle: do the postponed work now, status
                // numbers included, so the last screen of a burst is right.
                s.keys_waiting = false;
                redraw_window();
                status_line_numbers();
            }
        } else {
            s.keys_waiting = editor_key_pressed();
            if (!s.keys_waiting) status_line_numbers();
        }
        // A paste goes into the text whole; while marking a block, or where
        // Enter ends the run (a field), it comes as typed keys.
        const bool paste_whole = !s.block_marking && !s.enter_ends_run;
        KeyCode c;
        {
            // The scope closes before the command is handled, so the recovery task is tied to the
            // wait for a key and not to the change of the text.
            const IdleTaskScope recovery(kRecoveryCopyTask);
            c = paste_whole ? read_editor_command_or_paste() : read_editor_command();
        }
        if (!handle_edit_command(c)) return;
    }
}

// In view mode these commands and the application keys go to the edit dispatcher; the rest go to
// the view dispatcher.
bool goes_to_edit_dispatcher_in_view(KeyCode c) {
    switch (c) {
        case kBlockSelect:
        case kCopyBlockToPasteBuffer:
        case kMarkBlockStart:
        case kMarkBlockEnd:
        case kWordStarShowHideBlock:
        case kCopyBlockToPrinter:
        case kCopyBlockToFile:
        case kPopupHelpMenu:
        case kShowHelpFile:
            return true;
        default:
            return is_application_key(c);
    }
}

// Unlike edit_loop, this does not postpone drawing for waiting keys: the pending redraw is done
// once at the start, and the status numbers are written before each read.
void view_loop() {
    EditorState& s = editor_state();
    if (s.redisplay_pending) redraw_window();
    if (s.aborted) return;
    for (;;) {
        if (s.status_line_enabled) status_line_numbers();
        const KeyCode c = read_editor_command();
        if (ends_run(c)) return;
        const LoopStep step =
            goes_to_edit_dispatcher_in_view(c) ? dispatch_edit(c) : dispatch_view(c);
        if (step == LoopStep::stop) return;
    }
}

void external_copy_marking() {
    EditorState& s = editor_state();
    // In this mode one command marks both the start and the end; otherwise each end has its own.
    const bool twice = s.mode == EditMode::external_copy_twice;
    show_message_line(std::string(kExternalCopyMark) + "start", 2);
    mark_loop(twice ? kCopyBlockFromFile : kMarkBlockStart);
    // The block begins empty at the cursor, and marking is switched on before the second
    // mark_loop, whose commands move the end. If the first wait left the run aborted, the second
    // returns without reading a key and nothing is copied.
    s.block_start = s.block_end = s.cursor;
    s.block_marking = true;
    show_message_line(std::string(kExternalCopyMark) + "end", 0);
    mark_loop(twice ? kCopyBlockFromFile : kMarkBlockEnd);
    // The block as marked and shown, whichever way the cursor went.
    if (!s.aborted) copy_to_paste_buffer(s.block_start, s.block_end);
    remove_message_line();
    s.block_marking = false;
}

// Passed by value, because run_body clears the start position and message after an error. The
// views point at the caller's strings, which must outlive the run.
struct BodyArguments {
    bool show_bottom_line;
    std::string_view bottom_line;
    std::uint16_t start_position;
    std::string_view message;
    std::string_view explanation;
};

// The run's placement and loop, with the error trap that survives
// numbered errors. Returns false when the run failed.
bool run_body(BodyArguments args) {
    EditorState& s = editor_state();
    s.changed = false;
    // The bottom line that was there before, and whether there was one; both are needed to put it
    // back on leaving.
    std::pair<std::string, bool> previous_bottom{"", false};
    if (args.show_bottom_line) previous_bottom = swap_bottom_line(args.bottom_line);
    s.block_start = s.block_end = s.text_start;
    bool failed = false;
    for (;;) {
        // The loop head, also after a numbered error.
        s.redisplay_pending = true;
        s.aborted = false;
        s.keys_waiting = false;
        s.block_marking = false;
        s.block_hidden = false;
        // The two scroll fields describe one view: the limit is kept a window width beyond the
        // first column, and sideways scrolling shifts both by the same amount.
        s.scroll_column = 0;
        s.scroll_limit = static_cast<TextColumn>(screen_state().width());
        status_line_setup();
        int error = 0;
        try {
            // A text that already holds a soft break counts as wrapped and is not reflowed, which
            // also covers most returns here after an error.
            if (s.text_mode &&
                editor_text().view().find(static_cast<char>(kSoftBreak)) == std::string_view::npos)
                reflow_all();
            if (!args.message.empty() || args.start_position != 0) {
                // A start position past the end is cut to it: 500 in a text of 200 bytes puts the
                // cursor at 200.
                move_cursor_to(std::min<TextPos>(args.start_position, s.text_end));
                // The status line is complete while the message is up.
                refresh_all();
                if (!args.message.empty()) show_start_message(args.message, args.explanation);
            } else {
                if (s.cursor > s.text_end) s.cursor = s.text_start;
                const ScreenState& sc = screen_state();
                // A new run arrives with an offset larger than the window, so its cursor line goes
                // to the recentring depth. After an error the offset is the real row, and the
                // window comes back as it stood.
                if (s.cursor_row_offset > sc.bottom - sc.top)
                    show_cursor_line_at_row(s.recentre_depth);
                else
                    show_cursor_line_at_row(s.cursor_row_offset);
            }
            refresh_all();
            s.previous_position = s.cursor;
            s.remembered_column = s.column;
            if (s.mode == EditMode::view)
                view_loop();
            else if (is_external_copy(s.mode))
                external_copy_marking();
            else
                edit_loop();
            // The mode's loop ended by itself; only a caught error goes on to the code below.
            break;
        } catch (const RunError& e) {
            error = e.number();
        }
        // Only the catch leads here, so 0 is an error without a message number: show_error would
        // show nothing, and the run ends as failed.
        if (error == 0) {
            failed = true;
            break;
        }
        show_error(error, "");
        // Back to the loop head with the cursor where it was and the window
        // as it stood; the start message is not shown again.
        args.start_position = 0;
        args.message = {};
        // Without this cut, the loop head would send a cursor beyond the text end back to the text
        // start.
        s.cursor = std::min(s.cursor, s.text_end);
        // Measured while the status line still holds its row, since the loop head sets that line
        // up again before it uses the offset.
        remember_cursor_row();
        if (!s.message_text.empty()) remove_message_line();
        release_status_row();
    }
    // Leaving.
    const TextPos position = s.cursor;
    if (!s.message_text.empty()) remove_message_line();
    // Gives the window back unscrolled. The cursor goes to its line's start, as its column may lie
    // outside the unscrolled view.
    if (s.scroll_column > 0) {
        s.scroll_column = 0;
        s.scroll_limit = static_cast<TextColumn>(screen_state().width());
        s.cursor = line_start_of(s.cursor);
        s.column = 0;
        redraw_window();
    } else if ((s.block_start != s.text_start || s.block_end != s.text_start) &&
               s.mode != EditMode::external_copy_twice) {
        // Emptying the block before the redraw removes the highlight from the window left on the
        // screen.
        s.block_start = s.block_end = s.text_start;
        restore_window_attribute();
        redraw_window();
    }
    remember_cursor_row();
    release_status_row();
    if (args.show_bottom_line) {
        if (previous_bottom.second)
            set_bottom_line(previous_bottom.first);
        else
            remove_bottom_line();
    }
    // Undoes the move to the line start above, because run_editor reports s.cursor as the final
    // position.
    s.cursor = position;
    // This flag is how the failure reaches run_editor, which turns it into exit status 1.
    if (failed) s.aborted = true;
    return !failed;
}

}  // namespace

std::vector<RescuedText>& rescued_texts() {
    return run_state<RescueState>().texts;
}

// Passes keys to the view dispatcher until the terminator, a key that ends the run, or a stop. The
// caller is not told which it was and can only look at s.aborted.
void mark_loop(CommandId terminator) {
    EditorState& s = editor_state();
    if (s.redisplay_pending) redraw_window();
    if (s.aborted) return;
    for (;;) {
        status_line_numbers();
        const KeyCode c = read_editor_command();
        if (c == terminator || ends_run(c)) return;
        if (dispatch_view(c) == LoopStep::stop) return;
    }
}

// On a normal return, changed is only ever raised, so a caller can gather it over several runs,
// while the other results are overwritten. When the run throws, none of these outputs is written.
void run_editor(EditMode mode, std::string_view text, std::string& result_text,
                std::string_view file_name, std::string_view file_mask,
                std::string_view status_text, bool show_bottom_line, std::string_view bottom_line,
                bool status_line, bool enter_ends, bool file_commands, std::uint16_t start_position,
                std::string_view message, std::string_view explanation,
                std::string_view help_file_name, bool confirm_abandon, bool auto_indent,
                bool insert, bool text_mode, bool& changed, bool& changed_since_save,
                std::uint8_t& exit_status, std::uint16_t& position, const FileForm& file_form,
                RunFile* final_file) {
    HeapCharge save_slot(sizeof(EditorState));
    // A full copy, so that an outer run finds its state again as it left it, on return as well as
    // after an exception.
    const EditorState saved = editor_state();
    EditorState& s = editor_state();
    s.insert_mode = insert;
    s.auto_indent = auto_indent;
    s.text_mode = text_mode;
    try {
        s.changed = false;
        s.changed_since_save = false;
        // More than the rows any window can have: on a 25-row screen this is 26, while a
        // full-height window has a row difference of 24. The first placement therefore recentres.
        s.cursor_row_offset = static_cast<std::uint16_t>(screen_state().screen_rows + 1);
        // The run's own text block. Only the modes that edit take memory
        // for it: view and external copy runs show the caller's text, whose
        // memory the caller holds already.
        const bool edits = mode_edits(mode);
        TextBuffer buffer(text);
        // One byte more than the text, matching the capacity below: 100 bytes of text are charged
        // as 101.
        if (edits) buffer.charge().resize(std::size_t(buffer.length()) + 1);
        // The state now points at a local object, so it must not stay in place after this block;
        // both ways out restore the saved state.
        s.text = &buffer;
        s.caller_text = text;
        s.buffer_start = s.text_start = 0;
        s.text_end = s.buffer_end = buffer.length();
        s.capacity = static_cast<std::uint16_t>(buffer.length() + 1);
        s.file_name = std::string(file_name.substr(0, kMaxFileNameLength));
        s.file_form = file_form;
        s.file_mask = std::string(file_mask);
        s.status_text = std::string(status_text);
        s.mode = mode;
        s.confirm_abandon = confirm_abandon;
        s.status_line_enabled = status_line;
        s.enter_ends_run = enter_ends;
        s.file_commands_enabled = file_commands;
        // An empty name leaves the one already in the state, so a nested run inherits the help
        // file of the run around it.
        if (!help_file_name.empty()) s.help_file_name = std::string(help_file_name);
        s.window_top = s.cursor = s.text_start;
        s.column = 0;
        s.top_line_number = 1;
        s.message_text.clear();
        RecoveryScope recovery(s, buffer);
        try {
            run_body({show_bottom_line, bottom_line, start_position, message, explanation});
        } catch (const TerminalGone&) {
            // Nothing typed may be lost: leave the text for the program's end.
            if (s.changed_since_save) {
                // The text is copied out here because the buffer is destroyed as the exception
                // travels on. The recovery copy is kept too, and its path goes into the entry.
                std::string kept = buffer.str();
                soften_breaks(kept);
                rescued_texts().push_back(
                    {s.file_name, std::move(kept), s.file_form.line_ends, recovery.path()});
            } else {
                recovery.discard();
            }
            throw;
        } catch (...) {
            // A failure leaves an unsaved text's recovery copy for the next
            // start to offer.
            if (!s.changed_since_save) recovery.discard();
            throw;
        }
        // Saved, or left without saving: either way the copy has served.
        recovery.discard();
        // Unchanged texts, and those of modes that do not edit, come back exactly as the caller
        // passed them.
        result_text = edits && s.changed ? buffer.str() : std::string(text);
        // The results are read before the restore below, after which s refers to the outer run's
        // values.
        const bool run_changed = s.changed;
        const bool run_changed_since_save = s.changed_since_save;
        const bool run_aborted = s.aborted;
        const TextPos run_position = s.cursor;
        if (final_file != nullptr) *final_file = {s.file_name, s.file_form};
        editor_state() = saved;
        if (run_changed) changed = true;
        changed_since_save = run_changed_since_save;
        exit_status = run_aborted ? 1 : 0;
        position = run_position;
    } catch (...) {
        editor_state() = saved;
        throw;
    }
}

void edit_text(std::string_view text, std::string& result_text, std::string_view status_text,
               std::string_view file_name, std::string_view message, std::uint16_t start_position,
               std::string_view help_file_name, EditMode mode, bool auto_indent, bool insert,
               bool text_mode, std::uint16_t& position, std::uint16_t& exit_status,
               bool status_line, bool confirm_abandon, bool discard_paste_buffer_after,
               bool enter_ends, bool file_commands, std::string_view explanation,
               std::string_view bottom_line, const FileForm& file_form) {
    // The edited text is delivered in result_text here, so editing in place is run as editing a
    // copy.
    if (mode == EditMode::edit_in_place) mode = EditMode::edit_copy;
    bool changed = false;
    bool changed_since_save = false;
    std::uint8_t status = 1;
    run_editor(mode, text, result_text, file_name, "*.*", status_text, !bottom_line.empty(),
               bottom_line, status_line, enter_ends, file_commands, start_position, message,
               explanation, help_file_name, confirm_abandon, auto_indent, insert, text_mode,
               changed, changed_since_save, status, position, file_form);
    soften_breaks(result_text);
    exit_status = status;
    // Reached only when the run returns normally; after an exception the paste buffer keeps its
    // contents.
    if (discard_paste_buffer_after) discard_paste_buffer();
}

// Fixes the rest for ordinary editing: Enter does not end the run, file commands are on, and the
// standard bottom line is shown.
void edit_text_with_flags(std::string_view text, std::string& result_text,
                          std::string_view status_text, std::string_view file_name,
                          std::string_view message, std::uint16_t start_position,
                          std::string_view help_file_name, EditMode mode, bool auto_indent,
                          bool insert, bool text_mode, std::uint16_t& position,
                          std::uint16_t& exit_status, bool status_line, bool confirm_abandon,
                          bool discard_paste_buffer_after) {
    edit_text(text, result_text, status_text, file_name, message, start_position, help_file_name,
              mode, auto_indent, insert, text_mode, position, exit_status, status_line,
              confirm_abandon, discard_paste_buffer_after, false, true, "", kEditBottomLine);
}

// Adds a status line, no question before abandoning, and a paste buffer that is kept.
void edit_text_basic(std::string_view text, std::string& result_text, std::string_view status_text,
                     std::string_view file_name, std::string_view message,
                     std::uint16_t start_position, std::string_view help_file_name, EditMode mode,
                     bool auto_indent, bool insert, bool text_mode, std::uint16_t& position,
                     std::uint16_t& exit_status) {
    edit_text_with_flags(text, result_text, status_text, file_name, message, start_position,
                         help_file_name, mode, auto_indent, insert, text_mode, position,
                         exit_status, true, false, false);
}

// Inserts with auto indent and without text mode. The empty bottom line means the screen's own is
// left alone, and the final position is not reported.
void edit_text_simple(std::string_view text, std::string& result_text, std::string_view status_text,
                      std::string_view file_name, std::string_view message,
                      std::uint16_t start_position, std::string_view help_file_name,
                      std::uint8_t& exit_status) {
    std::uint16_t position = 0;
    std::uint16_t status = 1;
    edit_text(text, result_text, status_text, file_name, message, start_position, help_file_name,
              EditMode::edit_copy, true, true, false, position, status, true, false, false, false,
              true, "", "");
    // Nothing is lost by the narrowing, as the status is 0 or 1.
    exit_status = static_cast<std::uint8_t>(status);
}

// Runs with the current help file and returns only the text: whether it changed, the exit status
// and the position are dropped.
void edit_in_mode(EditMode mode, std::string_view text, std::string& result_text,
                  std::string_view bottom_line) {
    std::string_view status_text;
    if (is_external_copy(mode))
        status_text = "External copy";
    else if (mode == EditMode::aux_edit)
        status_text = "Aux edit";
    bool changed = false;
    bool changed_since_save = false;
    std::uint8_t status = 1;
    std::uint16_t position = 0;
    const std::string help = editor_state().help_file_name;
    run_editor(mode, text, result_text, "", "*.*", status_text, true, bottom_line, true, false,
               true, 0, "", "", help, false, true, true, false, changed, changed_since_save, status,
               position);
}

void edit_string(std::string_view text, std::string& result_text) {
    edit_in_mode(EditMode::edit_copy, text, result_text, kEditBottomLine);
    soften_breaks(result_text);
}

// A view run hands back the text it was given, so the result is thrown away.
void view_text(std::string_view text) {
    std::string ignored;
    edit_in_mode(EditMode::view, text, ignored, kViewBottomLine);
}

}  // namespace kalm

// Where every key code of an editor run is routed to the command that
// carries it out, as a table of cases. The editor reaches these through the
// table that install_command_dispatchers puts in place.
#include "commands/dispatch.h"

#include "commands/block_commands.h"
#include "commands/external_copy.h"
#include "commands/file_actions.h"
#include "commands/help.h"
#include "commands/search_replace.h"
#include "dialogs/prompts.h"
#include "editor/display.h"
#include "editor/editor_run.h"
#include "editor/editor_state.h"
#include "editor/motion.h"
#include "editor/text_entry.h"
#include "keyboard/command_ids.h"
#include "platform/bios_keys.h"
#include "screen/screen.h"

namespace kalm {
namespace {

using bios::kEnter;
using bios::kEsc;

// The file action behind each of the commands 318..324.
int file_action_number(KeyCode c) {
    // These are the numbers file_action switches on. Its number 3, the save that asks first, has
    // no key code here. The default is kRename only because the caller passes just these seven
    // codes.
    switch (c) {
        case kLoadFile:
            return 0;
        case kPickFile:
            return 1;
        case kNewFile:
            return 7;
        case kSaveFile:
            return 2;
        case kWriteTo:
            return 4;
        case kChangeDir:
            return 5;
        default:
            return 6;  // kRename
    }
}

// Esc in an edit mode: with unsaved changes the user may think again.
LoopStep abandon_run() {
    // The run ends as aborted unless there are unsaved changes, confirm_abandon is set and the
    // answer is anything but yes; then the window is redrawn, since the question was put in its
    // bottom row.
    EditorState& s = editor_state();
    if (s.confirm_abandon && s.changed_since_save) {
        const ScreenState& sc = screen_state();
        if (ask_yes_no_at(sc.bottom, sc.left, kAbandonQuestion) != YesNoAnswer::yes) {
            s.redisplay_pending = true;
            return LoopStep::go_on;
        }
    }
    s.aborted = true;
    return LoopStep::stop;
}

// The old cursor is kept because drag_block needs to know where the marking came from. A bound
// before text_start leaves the cursor where it is, but the window is redrawn all the same.
void go_to_block_bound(TextPos bound) {
    EditorState& s = editor_state();
    const TextPos old = s.cursor;
    if (bound >= s.text_start) move_cursor_to(bound);
    if (s.block_marking) drag_block(old);
    redraw_window();
}

// The flag is turned first, and its new value decides whether the text is wrapped afresh or loses
// its soft breaks.
void toggle_text_mode() {
    EditorState& s = editor_state();
    s.text_mode = !s.text_mode;
    if (s.text_mode)
        reflow_all();
    else
        remove_soft_breaks();
    redraw_window();
    status_line_modes();
}

}  // namespace

// The order of the tests matters: Esc, Enter and Backspace are character codes too, and would be
// typed into the text if the range test for characters came before them.
LoopStep dispatch_edit_command(KeyCode c) {
    EditorState& s = editor_state();
    if (c == kEsc) return abandon_run();
    if (c == kEnter) {
        insert_char(kLineFeed);
    } else if (c == kInsertNewLine) {
        insert_new_line();
    } else if (c == kBackspace) {
        // At the start of the text there is nothing in front of the cursor to delete.
        if (s.cursor > s.text_start) delete_before_cursor();
    } else if (c < kFirstEditorCommand) {
        insert_char(static_cast<std::uint8_t>(c));
    } else if (c <= kGotoBlockEnd) {
        return dispatch_motion_command(c);
    } else {
        return dispatch_other_command(c);
    }
    // Only typed and erased characters come this far; the command dispatchers returned above apply
    // the scrolling rule themselves.
    keep_column_visible();
    return LoopStep::go_on;
}

LoopStep dispatch_motion_command(KeyCode c) {
    EditorState& s = editor_state();
    // Taken before the command moves the cursor, to be compared afterwards: the pull-back re-wrap
    // runs only when the cursor has left its line.
    const LineNumber line_before = current_line_number();
    switch (c) {
        case kGotoBlockStart:
            go_to_block_bound(s.block_start);
            break;
        case kGotoBlockEnd:
            go_to_block_bound(s.block_end);
            break;
        case kSearch:
        case kWordStarSearch:
        case kSearchAgain:
        case kWordStarSearchAgain:
            search_command(c);
            break;
        case kTextMode:
            toggle_text_mode();
            break;
        case kResizeWindow:
            resize_or_zoom(false);
            break;
        case kZoomWindow:
            resize_or_zoom(true);
            break;
        default:
            // A code outside the motion range does nothing here, which makes this the harmless end
            // for codes passed on by the other dispatchers.
            if (c >= kLineUp && c <= kGotoPosition) run_motion_command(c);
            break;
    }
    keep_column_visible();
    place_cursor();
    if (s.text_mode && current_line_number() != line_before) pull_back_rule();
    return LoopStep::go_on;
}

LoopStep dispatch_other_command(KeyCode c) {
    EditorState& s = editor_state();
    switch (c) {
        case kDeleteCharacter:
            delete_character();
            break;
        case kDeleteWord:
            delete_word();
            break;
        case kDeleteToStartOfLine:
            delete_to_line_start();
            break;
        case kDeleteToEndOfLine:
            delete_to_line_end(false);
            break;
        case kDeleteLine:
            delete_to_line_end(true);
            break;
        case kReplace:
        case kReplaceAgain:
        case kWordStarReplace:
        case kWordStarReplaceAgain:
            replace_command(c);
            break;
        case kCopyBlockFromFile:
            if (!s.block_marking) {
                copy_block_from_file();
                s.redisplay_pending = true;
            }
            break;
        case kLoadFile:
        case kPickFile:
        case kNewFile:
        case kSaveFile:
        case kWriteTo:
        case kChangeDir:
        case kRename:
            // The action's result is not looked at: even a cancelled one has put boxes over the
            // text, so everything is drawn again.
            if (s.file_commands_enabled) {
                file_action(file_action_number(c));
                refresh_all();
            }
            break;
        case kFileMenu:
            // No refresh here, since file_menu does its own after an action.
            if (s.file_commands_enabled) file_menu();
            break;
        case kAuxEdit:
            aux_edit();
            s.redisplay_pending = true;
            break;
        case kEditPasteBuffer:
            edit_paste_buffer();
            break;
        case kPopupHelpMenu:
            popup_help_menu();
            break;
        case kShowHelpFile:
            show_help_file();
            break;
        case kAutoIndentation:
            s.auto_indent = !s.auto_indent;
            status_line_modes();
            break;
        case kInsertMode:
            s.insert_mode = !s.insert_mode;
            status_line_modes();
            break;
        case kLowerCaseWord:
        case kUpperCaseWord:
        case kReverseCaseWord:
            change_word_case(c);
            break;
        default:
            // Application keys are numbered from 1, so kApplicationKey1 + 2 arrives as 3. What is
            // left goes to the motion dispatcher, which does its own scrolling, hence the return.
            if (c >= kBlockSelect && c <= kChangeCaseForBlock)
                block_command(c);
            else if (is_application_key(c))
                application_key(c - kApplicationKey1 + 1);
            else
                return dispatch_motion_command(c);
            break;
    }
    keep_column_visible();
    return LoopStep::go_on;
}

LoopStep dispatch_view_command(KeyCode c) {
    EditorState& s = editor_state();
    if (c >= kFirstEditorCommand) {
        dispatch_motion_command(c);
        // A command leaves the run unaborted; Esc below is what sets the flag.
        s.aborted = false;
        // Moving up or down keeps the remembered column, so that a passage over shorter lines does
        // not lose it; other commands set it anew.
        if (c != kLineUp && c != kLineDown) s.remembered_column = s.column;
        return LoopStep::go_on;
    }
    if (c == kEsc) {
        s.aborted = true;
        return LoopStep::stop;
    }
    // Enter searches for a line break.
    search_for_character(c == kEnter ? kLineFeed : static_cast<std::uint8_t>(c));
    s.remembered_column = s.column;
    return LoopStep::go_on;
}

// The order is edit, other, view. The motion dispatcher is not in the table, as the other three
// call it directly.
void install_command_dispatchers() {
    install_dispatchers({dispatch_edit_command, dispatch_other_command, dispatch_view_command});
}

}  // namespace kalm

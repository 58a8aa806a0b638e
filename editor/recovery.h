// Crash recovery while editing: each run on a named file keeps a recovery
// copy of its text (files/recovery_copy.h) while the text has unsaved
// changes. The copy is written when the keyboard has been idle for two
// seconds, or, once 300 changes have gone unwritten, at the first moment no
// key waits; never while keys wait. A run that ends (its text saved or
// abandoned) takes its copy away; one unwound by a failure leaves it for
// the next start to offer, and the rescue takes it away once it has kept
// the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_state.h"
#include "keyboard/keyboard.h"

namespace kalm {

constexpr int kRecoveryIdleMilliseconds = 2000;
constexpr std::uint32_t kRecoveryChangeLimit = 300;

// One run's copy; the stack of nested runs, innermost last.
struct RecoveryRun {
    std::string file_name;  // the file the copy is of ("" for none)
    std::string path;       // "" when the run keeps none
    std::uint32_t copied_revision = 0;
    bool written = false;
};

struct RecoveryState {
    std::vector<RecoveryRun> runs;
    // The next run on this file starts on a text taken from its recovery
    // copy: unsaved from the start, with the copy already in place.
    std::string recovered_file;
    std::string recovered_path;
    // A copy that could not be moved aside: no run writes over it.
    std::string untouchable;
    std::size_t copies_written = 0;
};

RecoveryState& recovery_state();

// The entry of one run, from its set-up to its end.
class RecoveryScope {
  public:
    // Marks the run's text unsaved when it was taken from a recovery copy.
    RecoveryScope(EditorState& state, const TextBuffer& text);
    ~RecoveryScope();
    RecoveryScope(const RecoveryScope&) = delete;
    RecoveryScope& operator=(const RecoveryScope&) = delete;

    const std::string& path() const;
    // The copy is no longer wanted: the text was saved or left.
    void discard();

  private:
    std::size_t index_;
};

// The edit loop serves it while it waits for a command: brings the current
// run's copy up to date when it is due.
extern const IdleTask kRecoveryCopyTask;

// No run keeps its copy at this path (an earlier run's, still unclaimed).
void keep_recovery_copy_untouched(std::string path);

// The next run on file_name edits a text the user took from the recovery
// copy at `path`.
void start_with_recovered_text(std::string_view file_name, std::string path);

}  // namespace kalm

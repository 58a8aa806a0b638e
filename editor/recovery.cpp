#include "editor/recovery.h"

#include "editor/text_mode.h"
#include "files/recovery_copy.h"
#include "platform/platform.h"
#include "runtime/machine.h"

namespace kalm {
namespace {

void forget(RecoveryRun& run) {
    if (run.written) remove_recovery_copy(run.path);
    run.written = false;
}

// The run's copy belongs to the file it edits now: the file commands may
// have put another file into the run, or named its text.
void follow_file(RecoveryRun& run, const EditorState& s) {
    // Both branches lvalues: no copy of the name at every idle check.
    static const std::string kNoFile;
    const std::string& name = mode_edits(s.mode) ? s.file_name : kNoFile;
    if (name == run.file_name) return;
    forget(run);
    run.file_name = name;
    run.path = name.empty() ? "" : recovery_copy_path(name);
    if (!run.path.empty() && run.path == recovery_state().untouchable) run.path.clear();
}

}  // namespace

RecoveryState& recovery_state() {
    return run_state<RecoveryState>();
}

RecoveryScope::RecoveryScope(EditorState& s, const TextBuffer& text) {
    RecoveryState& r = recovery_state();
    RecoveryRun run;
    follow_file(run, s);
    run.copied_revision = text.revision();
    if (!run.path.empty() && r.recovered_file == s.file_name && r.recovered_path == run.path) {
        // The text differs from the file: it must be saved, and its copy
        // is the one it came from.
        s.changed_since_save = true;
        run.written = true;
    }
    r.recovered_file.clear();
    r.recovered_path.clear();
    index_ = r.runs.size();
    r.runs.push_back(std::move(run));
}

RecoveryScope::~RecoveryScope() {
    recovery_state().runs.resize(index_);
}

const std::string& RecoveryScope::path() const {
    return recovery_state().runs[index_].path;
}

void RecoveryScope::discard() {
    RecoveryState& r = recovery_state();
    RecoveryRun& run = r.runs[index_];
    if (!run.written) return;
    forget(run);
    // An outer run on the same file loses the copy with it: it writes its
    // own again at its next chance.
    for (std::size_t i = 0; i < index_; ++i)
        if (r.runs[i].path == run.path) r.runs[i].written = false;
}

namespace {

// The current run's copy when the run keeps one.
RecoveryRun* current_run() {
    RecoveryState& r = recovery_state();
    if (r.runs.empty() || editor_state().text == nullptr) return nullptr;
    RecoveryRun& run = r.runs.back();
    follow_file(run, editor_state());
    return run.path.empty() ? nullptr : &run;
}

int recovery_copy_due() {
    RecoveryRun* run = current_run();
    if (run == nullptr) return -1;
    const EditorState& s = editor_state();
    const std::uint32_t revision = s.text->revision();
    if (!s.changed_since_save) {
        // Saved: the file holds the text now.
        forget(*run);
        run->copied_revision = revision;
        return -1;
    }
    if (run->written && revision == run->copied_revision) return -1;
    return revision - run->copied_revision >= kRecoveryChangeLimit ? 0 : kRecoveryIdleMilliseconds;
}

void bring_recovery_copy_up_to_date() {
    RecoveryRun* run = current_run();
    if (run == nullptr) return;
    const EditorState& s = editor_state();
    std::string text = s.text->str();
    soften_breaks(text);
    // A copy that cannot be written is tried again after as many changes,
    // or at the next quiet spell: never at every key.
    run->copied_revision = s.text->revision();
    if (write_recovery_copy(run->path, text) == 0) {
        run->written = true;
        ++recovery_state().copies_written;
    }
}

}  // namespace

const IdleTask kRecoveryCopyTask{recovery_copy_due, bring_recovery_copy_up_to_date};

void keep_recovery_copy_untouched(std::string path) {
    recovery_state().untouchable = std::move(path);
}

void start_with_recovered_text(std::string_view file_name, std::string path) {
    RecoveryState& r = recovery_state();
    r.recovered_file = std::string(file_name);
    r.recovered_path = std::move(path);
}

}  // namespace kalm

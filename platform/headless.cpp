/*
 * Lets a test driver and the program under test take turns through one mutex and one condition
 * variable. The program takes keys from a queue and, when it is empty, marks itself idle and
 * sleeps. The driver queues keys, sends a break or ends the input, and can wait for the idle mark
 * before it goes on.
 */
#include "platform/headless.h"

namespace kalm {

void HeadlessScreen::present(const VideoMemory& video) {
    shown_ = video;
    ++presentations_;
}

std::optional<BiosKey> HeadlessKeyboard::poll_key() {
    std::lock_guard lock(mutex_);
    if (keys_.empty()) return std::nullopt;
    const BiosKey k = keys_.front();
    keys_.pop_front();
    return k;
}

BiosKey HeadlessKeyboard::wait_key() {
    // next_key returns nothing only when a break may end the wait, so with false it gives a key or
    // throws.
    return *next_key(false);
}

std::optional<BiosKey> HeadlessKeyboard::wait_key_or_break() {
    return next_key(true);
}

std::optional<BiosKey> HeadlessKeyboard::next_key(bool break_ends) {
    std::unique_lock lock(mutex_);
    // Keys already queued are handed out before a stop, a closed input or a break is looked at.
    while (keys_.empty()) {
        if (stopping_) throw HeadlessStop();
        if (closed_) throw TerminalGone();
        // The break stays pending here; take_break is what clears it.
        if (break_ends && break_) return std::nullopt;
        idle_ = true;
        break_ends_wait_ = break_ends;
        changed_.notify_all();
        changed_.wait(
            lock, [&] { return !keys_.empty() || stopping_ || closed_ || (break_ends && break_); });
        idle_ = false;
        break_ends_wait_ = false;
    }
    const BiosKey k = keys_.front();
    keys_.pop_front();
    return k;
}

// Time is virtual here: a timed wait returns at once.
void HeadlessKeyboard::wait_key_or_timeout(int) {
    std::lock_guard lock(mutex_);
    if (stopping_) throw HeadlessStop();
}

bool HeadlessKeyboard::take_break() {
    std::lock_guard lock(mutex_);
    const bool b = break_;
    break_ = false;
    return b;
}

void HeadlessKeyboard::queue(const std::vector<BiosKey>& keys) {
    std::lock_guard lock(mutex_);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    changed_.notify_all();
}

void HeadlessKeyboard::send_break() {
    std::lock_guard lock(mutex_);
    break_ = true;
    // Otherwise wait_until_idle could return on the old mark before the program has run.
    if (break_ends_wait_) idle_ = false;  // the program is about to wake
    changed_.notify_all();
}

void HeadlessKeyboard::wait_until_idle() {
    std::unique_lock lock(mutex_);
    // Queuing keys leaves the idle mark set until the program wakes, so the queue must be empty
    // too.
    changed_.wait(lock, [&] { return finished_ || (idle_ && keys_.empty()); });
}

void HeadlessKeyboard::program_finished() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

void HeadlessKeyboard::stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
}

void HeadlessKeyboard::close_input() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    idle_ = false;  // the program is about to wake and end
    changed_.notify_all();
}

std::size_t HeadlessKeyboard::queued() const {
    std::lock_guard lock(mutex_);
    return keys_.size();
}

std::uint32_t VirtualClock::ticks() {
    // Starting from 1000, the first read gives 1001; kTicksPerDay - 1 is followed by 0.
    ticks_ = (ticks_ + 1) % kTicksPerDay;
    return ticks_;
}

}  // namespace kalm

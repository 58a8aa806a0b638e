#include "commands/search_replace.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "dialogs/line_input.h"
#include "dialogs/prompts.h"
#include "editor/display.h"
#include "editor/editor_state.h"
#include "editor/motion.h"
#include "editor/text_mode.h"
#include "keyboard/command_ids.h"
#include "keyboard/keyboard.h"
#include "platform/bios_keys.h"
#include "runtime/case_mapping.h"
#include "runtime/char_class.h"
#include "runtime/machine.h"
#include "screen/screen.h"

namespace kalm {
namespace {

using bios::kEnter;

constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kNoLetter = 'n';
constexpr std::uint8_t kRestLetter = 'r';

// The other case of a letter, when the case mapping gives it one; the byte
// itself otherwise. A search byte matches the text byte it maps to.
std::uint8_t case_partner(std::uint8_t b) {
    const CharClass c = char_class(b);
    if (c == CharClass::lower) {
        const std::uint8_t upper = to_upper_case(b);
        if (char_class(upper) == CharClass::upper) return upper;
    } else if (c == CharClass::upper) {
        const std::uint8_t lower = to_lower_case(b);
        if (char_class(lower) == CharClass::lower) return lower;
    }
    return b;
}

// Where an occurrence can start: two bytes of the search text, each in
// either case, at their offsets from there. Looking at two bytes far apart
// keeps few of the near misses that a scan for the first byte alone stops
// at. A byte whose other case differs from it in bit 5 alone (every ASCII
// letter, and every byte without a case) is tested in one step: x | fold
// equals the byte | fold; so the two are the first and the last of those
// where the text has any.
struct AnchorByte {
    std::uint8_t byte = 0;
    std::uint8_t partner = 0;
    std::uint8_t fold = 0;  // 0x20 or 0; meaningful when foldable
    bool foldable = false;
};

AnchorByte anchor_byte(std::uint8_t b, std::uint8_t partner) {
    AnchorByte a{b, partner, 0, true};
    if (partner == (b ^ 0x20))
        a.fold = 0x20;
    else if (partner != b)
        a.foldable = false;
    return a;
}

struct Anchor {
    AnchorByte first;
    AnchorByte last;
    std::size_t first_offset = 0;
    std::size_t last_offset = 0;
};

bool anchored_at(const std::uint8_t* d, std::size_t p, const Anchor& a) {
    const std::uint8_t f = d[p + a.first_offset];
    const std::uint8_t l = d[p + a.last_offset];
    return (f == a.first.byte || f == a.first.partner) && (l == a.last.byte || l == a.last.partner);
}

#if defined(__x86_64__)
// With AVX2, where the processor has it, the scan skips 64 positions a
// step while none of them is a candidate.
#define KALM_AVX2 __attribute__((target("avx2")))

struct LaneTest {
    __m256i fold, folded, byte, partner;
};

KALM_AVX2 LaneTest lane_test(const AnchorByte& a) {
    return {_mm256_set1_epi8(static_cast<char>(a.fold)),
            _mm256_set1_epi8(static_cast<char>(a.byte | a.fold)),
            _mm256_set1_epi8(static_cast<char>(a.byte)),
            _mm256_set1_epi8(static_cast<char>(a.partner))};
}

template <bool kFoldable>
KALM_AVX2 __m256i lanes_holding(const std::uint8_t* q, const LaneTest& t) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    if constexpr (kFoldable)
        return _mm256_cmpeq_epi8(_mm256_or_si256(x, t.fold), t.folded);
    else
        return _mm256_or_si256(_mm256_cmpeq_epi8(x, t.byte), _mm256_cmpeq_epi8(x, t.partner));
}

template <bool kFoldable>
KALM_AVX2 std::size_t scan_chunks_avx2(const std::uint8_t* d, std::size_t p, std::size_t to,
                                       const Anchor& a) {
    const LaneTest first = lane_test(a.first);
    const LaneTest last = lane_test(a.last);
    const std::uint8_t* b = d + a.first_offset;
    const std::uint8_t* e = d + a.last_offset;
    while (p + 64 <= to) {
        const __m256i h0 = _mm256_and_si256(lanes_holding<kFoldable>(b + p, first),
                                            lanes_holding<kFoldable>(e + p, last));
        const __m256i h1 = _mm256_and_si256(lanes_holding<kFoldable>(b + p + 32, first),
                                            lanes_holding<kFoldable>(e + p + 32, last));
        const __m256i hits = _mm256_or_si256(h0, h1);
        if (!_mm256_testz_si256(hits, hits)) break;
        p += 64;
    }
    return p;
}

std::size_t skip_to_candidates(const std::uint8_t* d, std::size_t from, std::size_t to,
                               const Anchor& a) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (!avx2) return from;
    if (a.first.foldable && a.last.foldable) return scan_chunks_avx2<true>(d, from, to, a);
    return scan_chunks_avx2<false>(d, from, to, a);
}
#endif

// The first position in [from, to) where the anchor holds, or `to`; every
// position below `to` has its last byte inside the text. Most of a search
// is this scan.
std::size_t find_anchor(const std::uint8_t* d, std::size_t from, std::size_t to, const Anchor& a) {
    std::size_t p = from;
#if defined(__x86_64__)
    p = skip_to_candidates(d, p, to, a);
#endif
    for (; p < to; ++p) {
        if (anchored_at(d, p, a)) return p;
    }
    return to;
}

// The text looked for, each byte with the one other byte it also matches.
class SearchPattern {
  public:
    explicit SearchPattern(std::string_view text) {
        for (char c : text) {
            const auto b = static_cast<std::uint8_t>(c);
            bytes_.push_back(b);
            partners_.push_back(case_partner(b));
        }
        if (bytes_.empty()) return;
        std::size_t i = 0;
        std::size_t j = bytes_.size() - 1;
        const auto foldable = [&](std::size_t k) {
            return anchor_byte(bytes_[k], partners_[k]).foldable;
        };
        while (i < j && !foldable(i)) ++i;
        while (j > i && !foldable(j)) --j;
        if (!foldable(i)) {
            i = 0;
            j = bytes_.size() - 1;
        }
        anchor_ = {anchor_byte(bytes_[i], partners_[i]), anchor_byte(bytes_[j], partners_[j]), i,
                   j};
    }

    std::size_t size() const { return bytes_.size(); }

    // Whether the pattern stands at p of a text of `end` bytes; the text's
    // NUL ends every comparison.
    bool matches_at(const std::uint8_t* d, std::size_t p, std::size_t end) const {
        if (p > end || end - p < bytes_.size()) return false;
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            const std::uint8_t t = d[p + i];
            if (t != bytes_[i] && t != partners_[i]) return false;
        }
        return true;
    }

    // The first occurrence starting in [from, end), or end.
    std::size_t find(const std::uint8_t* d, std::size_t from, std::size_t end) const {
        if (bytes_.empty() || end < bytes_.size()) return end;
        const std::size_t last = end - bytes_.size();
        for (std::size_t p = from; p <= last; ++p) {
            p = find_anchor(d, p, last + 1, anchor_);
            if (p > last) break;
            if (matches_at(d, p, end)) return p;
        }
        return end;
    }

  private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> partners_;
    Anchor anchor_;
};

std::string_view text_of(const std::array<char, kSearchFieldSize + 1>& buffer) {
    return {buffer.data(), std::strlen(buffer.data())};
}

// Moves the cursor (its position only) to the pattern's first occurrence
// after it; false, with the cursor where it was, when there is none.
bool find_pattern_forward(const SearchPattern& pattern) {
    EditorState& s = editor_state();
    if (pattern.size() == 0 || s.cursor >= s.text_end) return false;
    const std::size_t p = pattern.find(editor_text().data(), s.cursor + 1u, s.text_end);
    if (p >= s.text_end) return false;
    s.cursor = static_cast<TextPos>(p);
    return true;
}

int window_left() {
    return screen_state().left;
}

void redraw_first_if_pending() {
    if (editor_state().redisplay_pending) redraw_window();
}

// Finds text after the cursor and shows where the cursor now stands; a
// block being marked follows it. Nothing tells a miss: the cursor stays.
void search_and_show(std::string_view text) {
    EditorState& s = editor_state();
    const TextPos old = s.cursor;
    find_forward(text);
    move_cursor_to(s.cursor);
    drag_block(old);
    redraw_window_soon();
}

// --- Replace -------------------------------------------------------------

// Every replace command ends so, however it ends.
void end_replace() {
    trim_text_block();
    SearchState& st = search_state();
    st.replace_answer[0] = static_cast<char>(prompt_state().yes_letter);
    st.replace_answer[1] = '\0';
}

void cancel_replace() {
    editor_state().aborted = true;
    redraw_window();
    end_replace();
}

// A replacement leaves the block's bounds where they stood; a text that got
// shorter must still hold them.
void keep_block_in_text() {
    EditorState& s = editor_state();
    s.block_start = std::min(s.block_start, s.text_end);
    s.block_end = std::min(s.block_end, s.text_end);
}

// The three questions of "Replace". False when one was cancelled.
bool ask_replace_texts(int end_key) {
    SearchState& st = search_state();
    if (!ask_on_bottom_row(window_left(), kReplaceOldPrompt, st.search_text.data(),
                           kSearchFieldSize, end_key))
        return false;
    // The new text's prompt follows the old text on the row when the
    // window is wide enough, else it takes the row's start.
    int column = window_left() + static_cast<int>(kReplaceOldPrompt.size()) +
                 static_cast<int>(search_text().size()) + 1;
    if (column > screen_state().right - 56) column = window_left();
    if (!ask_on_bottom_row(column, kReplaceNewPrompt, st.replacement_text.data(), kSearchFieldSize,
                           end_key))
        return false;
    for (;;) {
        st.replace_answer.fill('\0');
        if (!ask_on_bottom_row(window_left(), kPromptBeforeReplacing, st.replace_answer.data(),
                               kAnswerFieldSize, kNoEndKey))
            return false;
        const std::uint8_t answer = to_lower_case(static_cast<std::uint8_t>(st.replace_answer[0]));
        if (answer == prompt_state().yes_letter || answer == kNoLetter) return true;
    }
}

// Replaces the occurrence of old_length bytes at the cursor; the cursor
// stays in front of the new text. False, with nothing changed, when the
// text block cannot take it. Checked before anything is removed, so the
// occurrence is never lost on the way.
bool replace_at_cursor(std::size_t old_length, std::string_view new_text) {
    EditorState& s = editor_state();
    if (new_text.size() > old_length && !text_has_room(new_text.size() - old_length)) return false;
    const TextPos p = s.cursor;
    remove_text(p, static_cast<TextPos>(p + old_length));
    insert_text_at_cursor(new_text);
    keep_block_in_text();
    if (s.text_mode) reflow_current_paragraph();
    return true;
}

// Replaces every occurrence from `from` on without asking. The changed
// tail is built once and put in with one move, where replacing one by one
// would move the text's tail for each. The searches go as they would one
// by one: each starts right after the text just put in. False when an
// occurrence did not fit: the text holds every replacement before it, and
// the cursor stands on it.
bool replace_rest(const SearchPattern& pattern, std::string_view new_text, TextPos from) {
    EditorState& s = editor_state();
    const std::uint8_t* d = editor_text().data();
    const std::size_t end = s.text_end;
    if (from >= end) return true;
    std::string tail;
    std::size_t length = end;
    std::size_t read = from;
    bool fits = true;
    TextPos refused_at = 0;
    for (;;) {
        const std::size_t p = pattern.find(d, read, end);
        if (p >= end) break;
        const std::size_t grown = length - pattern.size() + new_text.size();
        // The text as it would stand after this one must fit the block.
        if (grown > end && !text_has_room(grown - end)) {
            fits = false;
            refused_at = static_cast<TextPos>(from + tail.size() + (p - read));
            break;
        }
        tail.append(reinterpret_cast<const char*>(d) + read, p - read);
        tail.append(new_text);
        read = p + pattern.size();
        length = grown;
    }
    if (read != from) {
        tail.append(reinterpret_cast<const char*>(d) + read, end - read);
        s.cursor = from;
        remove_text(from, static_cast<TextPos>(end));
        insert_text_at_cursor(tail);
        keep_block_in_text();
    }
    s.cursor = fits ? from : refused_at;
    return fits;
}

// The occurrence at the cursor does not fit: it stays as it was, and the
// command ends with the cursor on it.
void refuse_replacement() {
    EditorState& s = editor_state();
    move_cursor_to(s.cursor);
    redraw_window();
    show_error(kTextBlockFullError, "");
    if (s.text_mode) reflow_current_paragraph();
    move_cursor_to(s.cursor);
    redraw_window();
    end_replace();
}

// The cursor goes n characters on and one back, so that the next search
// begins right after the text replaced or skipped.
void step_over(std::size_t n) {
    EditorState& s = editor_state();
    TextPos c = static_cast<TextPos>(std::min<std::size_t>(s.cursor + n, s.text_end));
    if (c > s.text_start) --c;
    s.cursor = c;
}

// The loop of "Replace" and "Replace again".
void replace_occurrences() {
    EditorState& s = editor_state();
    SearchState& st = search_state();
    bool prompting = to_lower_case(static_cast<std::uint8_t>(st.replace_answer[0])) != kNoLetter;
    TextPos return_position = s.cursor;
    grow_text_block();
    mark_changed();
    const std::string old_text(search_text());
    const std::string new_text(replacement_text());
    const SearchPattern pattern(old_text);

    while (!s.aborted) {
        // Text mode re-wraps after each replacement, which changes where
        // the next one matches; there they go one by one.
        if (!prompting && !s.text_mode) {
            const TextPos from =
                s.cursor < s.text_end ? static_cast<TextPos>(s.cursor + 1) : s.text_end;
            if (!replace_rest(pattern, new_text, from)) return refuse_replacement();
            break;
        }
        if (!find_pattern_forward(pattern)) break;
        const TextPos p = s.cursor;
        bool replacing = true;
        if (prompting) {
            return_position = p;
            move_cursor_to(p);
            redraw_window();
            keep_column_visible();
            std::array<char, kAnswerFieldSize> answer{};
            if (!ask_on_bottom_row(window_left(), kReplaceQuestion, answer.data(), kAnswerFieldSize,
                                   kNoEndKeyBlinking))
                s.aborted = true;
            const std::uint8_t letter = to_lower_case(static_cast<std::uint8_t>(answer[0]));
            replacing =
                !s.aborted && (letter == prompt_state().yes_letter || letter == kRestLetter);
            if (replacing && letter == kRestLetter) {
                prompting = false;
                if (!s.text_mode) {
                    if (!replace_rest(pattern, new_text, p)) return refuse_replacement();
                    break;
                }
            }
        }
        if (replacing && !replace_at_cursor(old_text.size(), new_text)) return refuse_replacement();
        if (s.aborted) break;
        step_over(replacing ? new_text.size() : old_text.size());
    }

    move_cursor_to(return_position);
    redraw_window();
    keep_column_visible();
    if (s.text_mode) {
        reflow_current_paragraph();
        redraw_window();
    }
    end_replace();
}

}  // namespace

SearchState& search_state() {
    return run_state<SearchState>();
}

std::string_view search_text() {
    return text_of(search_state().search_text);
}

std::string_view replacement_text() {
    return text_of(search_state().replacement_text);
}

bool ask_on_bottom_row(int column, std::string_view prompt, char* buffer, int size, int end_key) {
    EditorState& s = editor_state();
    const ScreenState& sc = screen_state();
    make_room_at_bottom(1);
    place_cursor();
    const int row = sc.cursor_row;
    const int cursor_column = sc.cursor_column;
    const std::uint8_t attribute = get_attribute();
    const bool break_checking = set_break_checking(false);

    // The text cursor's cell keeps its mark until the next redraw.
    if (row >= sc.top && row <= sc.bottom && cursor_column >= sc.left &&
        cursor_column <= sc.right) {
        const std::uint8_t mark =
            s.status_attribute | (end_key == kNoEndKeyBlinking ? kBlinkBit : 0);
        colour_field(row - sc.top, cursor_column - sc.left, 1, mark);
    }
    goto_cell(sc.bottom, column);
    set_attribute(s.status_attribute);
    put_string(prompt);
    set_attribute(attribute);
    clear_to_end_of_line();

    // The end key's own keys reach the field as the same code: each is
    // bound once, and not in the global table the field reads first.
    const int first = end_key >= 0 ? end_key : kNoTerminator;
    const int second = end_key >= 0 ? kTerminateInput : kNoTerminator;
    set_attribute(s.status_attribute);
    const bool entered = edit_line(buffer, size, buffer, first, second);

    set_attribute(attribute);
    goto_cell(row, cursor_column);
    set_break_checking(break_checking);
    return entered;
}

bool text_matches_at(TextPos p, std::string_view text) {
    return SearchPattern(text).matches_at(editor_text().data(), p, editor_state().text_end);
}

bool find_forward(std::string_view text) {
    return find_pattern_forward(SearchPattern(text));
}

void search_command(CommandId command) {
    EditorState& s = editor_state();
    if (command == kSearch || command == kWordStarSearch) {
        redraw_first_if_pending();
        const int end_key = command == kSearch ? kSearch : kEnter;
        if (!ask_on_bottom_row(window_left(), kSearchPrompt, search_state().search_text.data(),
                               kSearchFieldSize, end_key)) {
            s.aborted = true;
            redraw_window();
            return;
        }
    }
    search_and_show(search_text());
}

void replace_command(CommandId command) {
    if (command == kReplace || command == kWordStarReplace) {
        redraw_first_if_pending();
        if (!ask_replace_texts(command == kReplace ? kReplace : kEnter)) return cancel_replace();
    }
    replace_occurrences();
}

void search_for_character(std::uint8_t ch) {
    const char text = static_cast<char>(ch);
    search_and_show(std::string_view(&text, 1));
}

}  // namespace kalm

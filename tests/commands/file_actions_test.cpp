// Save and the recent-files list.
#include "commands/file_actions.h"

#include <gtest/gtest.h>

#include "editor/edit_fixture.h"
#include "platform/host_files.h"
#include "platform/test_driver.h"

namespace kalm {
namespace {

// Checks the order, limit and positions of the recent-files list, then what F2 does to it when a
// save succeeds or fails. The count includes slot 0, which holds no remembered file, so names()
// starts at slot 1: three files give a count of 4, and a count of 1 gives an empty result. It
// needs a count of at least 1 and returns copies, so earlier snapshots keep their order.
std::vector<std::string> names(const RecentFiles& r) {
    return std::vector<std::string>(r.slots.begin() + 1, r.slots.begin() + r.count);
}

TEST(RecentFiles, TheMostRecentComesFirstAndAtMostSevenAreKept) {
    TestDriver d;
    std::vector<std::vector<std::string>> seen;
    std::vector<std::uint16_t> positions;
    d.start([&] {
        remember_file("ONE", 1);
        remember_file("TWO", 2);
        remember_file("THREE", 3);
        seen.push_back(names(recent_files()));
        remember_file("TWO", 20);  // moves to the top with its new position
        seen.push_back(names(recent_files()));
        // Three names plus five make eight, one over the limit, so ONE, the oldest, drops out.
        for (const char* n : {"A", "B", "C", "D", "E"}) remember_file(n, 0);
        seen.push_back(names(recent_files()));
        remember_file("C", 5);
        seen.push_back(names(recent_files()));
        const RecentFiles& r = recent_files();
        positions.assign(r.positions.begin(), r.positions.begin() + r.count);
        return 0;
    });
    // If the run stopped early, seen could hold fewer than four lists and the indexing below would
    // go past its end.
    ASSERT_TRUE(d.finished());
    using V = std::vector<std::string>;
    EXPECT_EQ(seen[0], (V{"THREE", "TWO", "ONE"}));
    EXPECT_EQ(seen[1], (V{"TWO", "THREE", "ONE"}));
    EXPECT_EQ(seen[2], (V{"E", "D", "C", "B", "A", "TWO", "THREE"}));
    EXPECT_EQ(seen[3], (V{"C", "E", "D", "B", "A", "TWO", "THREE"}));
    // Eight values for seven files: the first is slot 0's, then C has 5, TWO its updated 20 and
    // THREE its 3.
    EXPECT_EQ(positions, (std::vector<std::uint16_t>{0, 5, 0, 0, 0, 0, 20, 3}));
}

// A save remembers the file with the cursor position.
TEST(Save, RemembersTheFileWithTheCursorPosition) {
    TestDriver d;
    test::EditResults r;
    std::vector<std::string> recent;
    std::uint16_t position = 0;
    d.write_file("notes.txt", "old\r\n");
    test::start_edit(d, {.text = "abc\ndef", .file_form = {LineEnds::cr_lf}}, r);
    d.type("<Down><Right><F2>");
    EXPECT_EQ(d.read_file("notes.txt"), "abc\r\ndef");
    d.type("<F10>");
    ASSERT_TRUE(r.returned);
    recent = names(recent_files());
    position = recent_files().positions[1];
    EXPECT_EQ(recent, (std::vector<std::string>{"notes.txt"}));
    // The position is an offset in the text, not in the CR LF file: "abc\n" takes 4, and Right
    // makes it 5.
    EXPECT_EQ(position, 5);
}

// A failed save shows the error with the file name; the text stays unsaved.
TEST(Save, AFailureIsShownWithTheFileNameAndTheTextStaysUnsaved) {
    TestDriver d;
    test::EditResults r;
    d.write_file("notes.txt", "old\r\n");
    test::start_edit(d, {.text = "abc"}, r);
    set_disk_capacity(0);
    d.type("x<F2>");
    // The box reads the error's text, ": " and the file name.
    EXPECT_NE(d.dump().find("Disk full: notes.tx"), std::string::npos) << d.dump();
    d.type(" ");
    set_disk_capacity(std::nullopt);
    EXPECT_EQ(d.dump().find("Disk full"), std::string::npos);
    // Slot 0 alone is counted: the failed save did not remember the file.
    EXPECT_TRUE(recent_files().count == 1);
    // Still unsaved: Esc asks.
    d.type("<Esc>");
    EXPECT_EQ(d.text(22, 1, 20), "Are you sure (y/n): ");
    d.type("n");
    d.type("<F2>");
    EXPECT_EQ(d.read_file("notes.txt"), "xabc");
    // After the successful save Esc no longer asks, so the run ends at once.
    d.type("<Esc>");
    EXPECT_TRUE(r.returned);
}

}  // namespace
}  // namespace kalm

// The program started without a name: the file is picked in the main
// window, edited, and Esc leads back to the picker.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/program.h"
#include "editor/edit_fixture.h"
#include "editor/start_message.h"
#include "files/file_test_support.h"
#include "platform/host_files.h"
#include "platform/test_driver.h"

namespace kalm {
namespace {

using test::dos_dir;
using test::trimmed;

void start_without_name(TestDriver& d) {
    d.platform().start_data().arguments = {};
    d.start([] {
        run_program();
        return 99;
    });
    d.type(" ");  // past the start-up box
}

class ProgramWithoutName : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(d.dir() / "sub");
        d.write_file("sub/deep.txt", "deep\r\n");
        d.write_file("abc.txt", "abc text\r\n");
        d.write_file("b.txt", "b text\r\n");
        start_without_name(d);
    }
    bool shows_picker() const {
        return d.row(0).find(" Directory: " + dos_dir(d) + "\\*.* ") != std::string::npos &&
               d.text(1, 1, 50) == " ABC.TXT        B.TXT          SUB\\           ..\\ ";
    }

    TestDriver d;
};

TEST_F(ProgramWithoutName, ThePickerFillsTheMainWindowAndEscShowsItAgain) {
    EXPECT_TRUE(shows_picker()) << d.dump();
    // The picker's title is on the main window's frame.
    EXPECT_EQ(static_cast<unsigned char>(d.row(0)[0]), 0xDA);
    EXPECT_EQ(static_cast<unsigned char>(d.row(23)[79]), 0xD9);
    d.type("<Esc>");
    EXPECT_FALSE(d.finished());
    EXPECT_TRUE(shows_picker()) << d.dump();
}

TEST_F(ProgramWithoutName, APickedFileIsBackedUpAndEditedAndF10Ends) {
    d.type("<Right><Enter>");
    EXPECT_EQ(d.read_file("B.bak"), "b text\r\n");
    EXPECT_EQ(trimmed(d.text(1, 1, 78)).substr(0, 35), "KALMit V1.0   Line 1     Col 1     ");
    EXPECT_NE(d.row(1).find(dos_dir(d) + "\\B.TXT"), std::string::npos) << d.dump();
    EXPECT_EQ(trimmed(d.text(2, 1, 78)), "b text");
    d.type("<Right>");
    EXPECT_EQ(trimmed(d.row(24)), std::string(kPickerBottomLine));
    d.type("x<F10>");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(d.exit_status(), 0);
    EXPECT_EQ(d.read_file("b.txt"), "b text\r\n");
}

TEST_F(ProgramWithoutName, EscFromThePickedFileShowsThePickerAgain) {
    // A file in the subdirectory; the picker comes back on the current
    // directory.
    d.type("<Right><Right><Enter>");
    EXPECT_EQ(d.text(1, 1, 30), " DEEP.TXT       ..\\           ");
    d.type("<Enter><Right>");
    EXPECT_EQ(trimmed(d.text(2, 1, 78)), "deep");
    d.type("<Esc>");
    ASSERT_FALSE(d.finished());
    EXPECT_TRUE(shows_picker()) << d.dump();
    // A changed text asks before it is given up.
    d.type("<Enter>");
    d.type("x");
    d.type("<Esc>");
    EXPECT_EQ(d.text(22, 1, 20), "Are you sure (y/n): ");
    d.type("n");
    EXPECT_EQ(trimmed(d.text(2, 1, 78)), "xabc text");
    d.type("<Esc>");
    d.type("y");
    // The picker again, now with the start-up backup of the file left.
    EXPECT_EQ(d.text(1, 1, 31), " ABC.BAK        ABC.TXT        ") << d.dump();
    EXPECT_EQ(d.read_file("abc.txt"), "abc text\r\n");
    EXPECT_EQ(d.read_file("sub/deep.txt"), "deep\r\n");
    d.type("<Enter>");
    d.type("<F10>");
    ASSERT_TRUE(d.finished());
    EXPECT_EQ(d.exit_status(), 0);
}

}  // namespace
}  // namespace kalm

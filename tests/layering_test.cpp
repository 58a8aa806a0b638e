// The folders are layered: each may include only the project headers of
// the folders after it in kLayerOrder. This test reads every #include of
// the program's sources and names each one that reaches upward.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The order the README states; tests/ and bench/ stand outside it.
constexpr std::array<std::string_view, 9> kLayerOrder = {
    "app", "commands", "editor", "dialogs", "files", "keyboard", "screen", "platform", "runtime"};

// A smaller number is a higher layer: app is 0 and runtime is 8. A folder outside the order gives
// -1, which callers must test before comparing.
int layer_of(std::string_view folder) {
    const auto* it = std::find(kLayerOrder.begin(), kLayerOrder.end(), folder);
    return it == kLayerOrder.end() ? -1 : static_cast<int>(it - kLayerOrder.begin());
}

bool is_source(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

// "file:line: folder/ includes folder/header.h, which is above it" for every
// include in root's layered folders that names a folder earlier in the order.
std::vector<std::string> upward_includes(const fs::path& root) {
    // The group catches the first folder of a quoted path. System headers in angle brackets and
    // quoted names without a folder don't match, and neither does an include behind comment signs,
    // as only blanks may precede the #.
    static const std::regex include_line(R"(^\s*#\s*include\s*"([a-z_]+)/[^"]*")");
    std::vector<std::string> found;
    for (const std::string_view folder : kLayerOrder) {
        const fs::path dir = root / folder;
        // The iterator below would throw on a missing folder, and the planted trees hold only a
        // few of them.
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && is_source(entry.path())) files.push_back(entry.path());
        // Directory iteration has no fixed order; sorting keeps the report the same from run to
        // run.
        std::sort(files.begin(), files.end());
        const int own = layer_of(folder);
        for (const fs::path& file : files) {
            std::ifstream in(file);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                if (!std::regex_search(line, m, include_line)) continue;
                const int target = layer_of(m[1].str());
                // From screen (6), an include of editor (2) is reported, while runtime (8) and
                // screen itself pass. The first test lets headers outside the order through, whose
                // target is -1.
                if (target >= 0 && target < own) {
                    // Takes everything from the opening quote to the end of the line, so a
                    // trailing comment shows up in the message.
                    const std::string header = line.substr(line.find('"'));
                    found.push_back(fs::relative(file, root).string() + ":" +
                                    std::to_string(number) + ": " + std::string(folder) +
                                    "/ includes " + header + ", a folder above it");
                }
            }
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

TEST(Layering, NoFolderIncludesOneAboveIt) {
    const std::vector<std::string> found = upward_includes(KALM_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << "Upward includes (allowed order: app, commands, editor, "
                                  "dialogs, files, keyboard, screen, platform, runtime):\n"
                               << joined(found);
}

// Gives each test an empty source tree of its own in the temporary folder, so the checker can be
// tried on includes whose verdict is known.
class PlantedTree : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ =
            fs::temp_directory_path() /
            ("kalm_layering_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name.
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void write(const std::string& name, const std::string& text) {
        fs::create_directories((root_ / name).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before upward_includes reads it.
        std::ofstream(root_ / name) << text;
    }
    fs::path root_;
};

TEST_F(PlantedTree, AnUpwardIncludeIsNamedWithItsFileAndLine) {
    write("screen/windows.cpp", "#include \"screen/windows.h\"\n\n#include \"editor/display.h\"\n");
    write("editor/display.cpp", "#include \"screen/windows.h\"\n#include \"runtime/heap.h\"\n");
    // Blanks around the # and a comment after the header must not hide the include.
    write("runtime/heap.cpp", "  #  include \"app/program.h\"  // reaching to the top\n");
    const std::vector<std::string> found = upward_includes(root_);
    // Five includes are planted, but the one within screen and the two downward ones from editor
    // don't count. The ASSERT guards the indexing below.
    ASSERT_EQ(found.size(), 2u) << joined(found);
    // Results follow kLayerOrder, so screen comes before runtime whatever the order of writing.
    EXPECT_EQ(found[0],
              "screen/windows.cpp:3: screen/ includes \"editor/display.h\", a folder above it");
    EXPECT_EQ(found[1],
              "runtime/heap.cpp:1: runtime/ includes \"app/program.h\"  // reaching to the top, a "
              "folder above it");
}

TEST_F(PlantedTree, DownwardSystemAndOutsideIncludesPass) {
    write("app/main.cpp",
          "#include <vector>\n#include \"commands/dispatch.h\"\n#include \"runtime/errors.h\"\n");
    // The folder tests is not in the order, so including from it is ignored.
    write("commands/dispatch.cpp", "#include \"editor/dispatchers.h\"\n#include \"tests/x.h\"\n");
    // Files under tests and bench are never opened, because only the folders of kLayerOrder are
    // walked; they may include app freely.
    write("tests/editor/a_test.cpp", "#include \"app/program.h\"\n");
    write("bench/b.cpp", "#include \"app/program.h\"\n");
    EXPECT_TRUE(upward_includes(root_).empty()) << joined(upward_includes(root_));
}

}  // namespace

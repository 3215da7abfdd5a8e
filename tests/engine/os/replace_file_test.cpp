#include "engine/os/files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("quelmar_replace_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    static std::string contents(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    fs::path root;
};

TEST_F(ReplaceFileTest, NewAndExistingFilesGetExactlyTheBytesAndNoTemporaryStays) {
    const std::string path = (root / "players.xml").string();
    std::string error;
    ASSERT_TRUE(os::writeFileReplacing(path, std::string("first\0bytes", 11), &error)) << error;
    EXPECT_EQ(contents(path), std::string("first\0bytes", 11));

    ASSERT_TRUE(os::writeFileReplacing(path, "second", &error)) << error;
    EXPECT_EQ(contents(path), "second");
    ASSERT_TRUE(os::writeFileReplacing(path, "", &error)) << error;
    EXPECT_EQ(contents(path), "");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(ReplaceFileTest, AFailedReplaceKeepsTheOldContentsAndSaysWhy) {
    // A folder where the temporary file should go: the write itself cannot start.
    const std::string blocked = (root / "blocked.xml").string();
    std::ofstream(blocked) << "old";
    fs::create_directories(blocked + ".tmp");
    std::string error;
    EXPECT_FALSE(os::writeFileReplacing(blocked, "new", &error));
    EXPECT_NE(error.find("blocked.xml.tmp"), std::string::npos) << error;
    EXPECT_EQ(contents(blocked), "old");

    // A folder at the path: the last step (the rename) fails, and the temporary file goes.
    const std::string folder = (root / "folder.xml").string();
    fs::create_directories(folder + "/inside");
    error.clear();
    EXPECT_FALSE(os::writeFileReplacing(folder, "new", &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(folder + "/inside"));
    EXPECT_FALSE(fs::exists(folder + ".tmp"));

    // A folder that does not exist.
    EXPECT_FALSE(os::writeFileReplacing((root / "missing" / "x.xml").string(), "new"));
    EXPECT_FALSE(os::writeFileReplacing("", "new"));
}

TEST_F(ReplaceFileTest, RenameReplacesAFileAndFailsWithoutASource) {
    const std::string from = (root / "a").string();
    const std::string to = (root / "b").string();
    std::ofstream(from) << "A";
    std::ofstream(to) << "B";
    EXPECT_TRUE(os::renameFile(from, to));
    EXPECT_EQ(contents(to), "A");
    EXPECT_FALSE(fs::exists(from));
    EXPECT_FALSE(os::renameFile(from, to));
    EXPECT_FALSE(os::renameFile("", to));
}

}  // namespace

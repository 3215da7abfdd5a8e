/*
 * Exercises os::writeFileReplacing and os::renameFile inside a fresh folder per test. Each test
 * writes through the function, reads the bytes back with contents, and lists the folder with
 * entries to show that no temporary file stays beside the target. The cases cover new and existing
 * files, embedded null bytes and empty contents, failures that must keep the old contents and
 * report why, links planted at likely temporary names, and two writers racing while a reader
 * watches for torn contents.
 */
#include "engine/os/files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep parallel test processes and successive tests out
        // of each other's folders; remove_all first clears anything a previous run left there.
        root = fs::temp_directory_path() / ("quelmar_replace_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    static std::string contents(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The names in the folder, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root)) {
            names.push_back(entry.path().filename().string());
        }
        // Sorting makes the comparison independent of the order in which the directory is
        // iterated.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
};

TEST_F(ReplaceFileTest, NewAndExistingFilesGetExactlyTheBytesAndNoTemporaryStays) {
    const std::string path = (root / "players.xml").string();
    std::string error;
    // The explicit length of 11 keeps the embedded null byte, which a plain C string would cut off
    // after "first", at 5 bytes.
    ASSERT_TRUE(os::writeFileReplacing(path, std::string("first\0bytes", 11), &error)) << error;
    EXPECT_EQ(contents(path), std::string("first\0bytes", 11));

    ASSERT_TRUE(os::writeFileReplacing(path, "second", &error)) << error;
    EXPECT_EQ(contents(path), "second");
    ASSERT_TRUE(os::writeFileReplacing(path, "", &error)) << error;
    EXPECT_EQ(contents(path), "");
    // After three replaces only the target name is listed, so every temporary file was renamed
    // into place.
    EXPECT_EQ(entries(), (std::vector<std::string>{"players.xml"}));
}

TEST_F(ReplaceFileTest, AFailedReplaceKeepsTheOldContentsAndSaysWhy) {
    // A folder that does not exist: the write cannot start.
    std::string error;
    EXPECT_FALSE(os::writeFileReplacing((root / "missing" / "x.xml").string(), "new", &error));
    EXPECT_NE(error.find("cannot create a temporary file beside"), std::string::npos) << error;
    // An empty path fails as well, and the error pointer may be left out.
    EXPECT_FALSE(os::writeFileReplacing("", "new"));

    // A folder at the path: the last step (the rename) fails, and the temporary file goes.
    const std::string folder = (root / "folder.xml").string();
    // The child inside lets the later check prove that the folder was neither removed nor
    // replaced.
    fs::create_directories(folder + "/inside");
    error.clear();
    EXPECT_FALSE(os::writeFileReplacing(folder, "new", &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(folder + "/inside"));
    // Only the folder is listed, so the temporary written before the failed rename was removed.
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder.xml"}));
}

TEST_F(ReplaceFileTest, LinksAtTemporaryNamesAreNeverWrittenThrough) {
    // Links planted at the old fixed temporary name and at names this process would try first:
    // none is opened, truncated or followed; the writer takes a name nobody has.
    const std::string path = (root / "players.xml").string();
    const std::string outside = (root / "outside").string();
    std::ofstream(outside) << "keep";
    fs::create_symlink(outside, path + ".tmp");
    for (int n = 0; n < 10; ++n) {
        // Opening any of these links for writing would change outside, so its unchanged "keep"
        // shows the writer chose a name that did not yet exist.
        fs::create_symlink(outside, path + "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp");
    }
    std::string error;
    ASSERT_TRUE(os::writeFileReplacing(path, "new", &error)) << error;
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(contents(outside), "keep");
}

TEST_F(ReplaceFileTest, WritersOfTheSameFileAtOnceAllSucceedAndLeaveItWhole) {
    // Two writers replace the file over and over while a reader checks that it only ever holds
    // one writer's whole contents.
    const std::string path = (root / "players.xml").string();
    // The two versions have different lengths (40000 and 50000 bytes), so a partly written or
    // mixed file can equal neither.
    const std::string versions[] = {std::string(40000, 'a'), std::string(50000, 'b')};
    // Seeding the file first means a read never meets a missing file, which contents would return
    // as empty and the reader would count as torn.
    ASSERT_TRUE(os::writeFileReplacing(path, versions[0]));
    constexpr int kRounds = 150;
    std::atomic<bool> writing{true};
    std::atomic<int> failures{0};
    std::atomic<int> torn{0};
    std::vector<std::string> errors[2];
    // Reads repeatedly until the writers have finished; every read equal to neither version counts
    // as torn.
    std::thread reader([&] {
        while (writing.load()) {
            const std::string seen = contents(path);
            if (seen != versions[0] && seen != versions[1]) {
                ++torn;
            }
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        // w is captured by value because the loop variable moves on before the thread uses it.
        writers.emplace_back([&, w] {
            for (int round = 0; round < kRounds; ++round) {
                std::string error;
                if (!os::writeFileReplacing(path, versions[w], &error)) {
                    ++failures;
                    errors[w].push_back(error);
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    writing = false;
    reader.join();
    // gtest builds this message only when the check fails, so front is reached only once at least
    // one error has been recorded.
    EXPECT_EQ(failures.load(), 0) << (errors[0].empty() ? errors[1] : errors[0]).front();
    EXPECT_EQ(torn.load(), 0);
    const std::string last = contents(path);
    EXPECT_TRUE(last == versions[0] || last == versions[1]);
    // Racing writers must not leave a temporary file behind either.
    EXPECT_EQ(entries(), (std::vector<std::string>{"players.xml"}));  // no temporary file stays
}

TEST_F(ReplaceFileTest, RenameReplacesAFileAndFailsWithoutASource) {
    const std::string from = (root / "a").string();
    const std::string to = (root / "b").string();
    std::ofstream(from) << "A";
    std::ofstream(to) << "B";
    // The rename replaces an existing target. The source is then gone, so renaming it again fails,
    // and so does an empty source.
    EXPECT_TRUE(os::renameFile(from, to));
    EXPECT_EQ(contents(to), "A");
    EXPECT_FALSE(fs::exists(from));
    EXPECT_FALSE(os::renameFile(from, to));
    EXPECT_FALSE(os::renameFile("", to));
}

}  // namespace

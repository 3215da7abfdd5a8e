/*
 * Tests the os file helpers, each in a fresh scratch folder under the system temp folder: sorted
 * listings, existence and folder checks, the working folder, home and app data folders driven by
 * HOME and XDG_DATA_HOME through test::ScopedEnv, removal of stale temporaries beside a file, the
 * exclusive FileLock across processes, and handing paths to an xdg-open found on PATH.
 */
#include "engine/os/files.h"

#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
class FilesTest : public ::testing::Test {
protected:
    // The process id and test name keep runs and tests apart; removing the folder first clears
    // whatever a crashed run left.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() /
               ("quelmar_files_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    void touch(const fs::path& path, const std::string& text = "x") { std::ofstream(path) << text; }

    fs::path root;
};

using test::ScopedEnv;

TEST_F(FilesTest, ListingsSeparateFilesFromFoldersAndSortByUpperCasedNames) {
    for (const char* name : {"b", "a", "A", "_x", "Z", "level10", "Level2"}) {
        touch(root / name);
    }
    fs::create_directories(root / "pack_b");
    fs::create_directories(root / "Pack_A");
    fs::create_directories(root / "tutorial");

    // Upper-cased, "LEVEL10" sorts before "LEVEL2" because '1' precedes '2', and "_X" follows "Z"
    // because '_' comes after the capitals in ASCII.
    EXPECT_EQ(os::listFiles(root.string()),
              (std::vector<std::string>{"A", "a", "b", "level10", "Level2", "Z", "_x"}));
    EXPECT_EQ(os::listFolders(root.string()), (std::vector<std::string>{"Pack_A", "pack_b", "tutorial"}));
    EXPECT_TRUE(os::listFiles((root / "missing").string()).empty());
    EXPECT_TRUE(os::listFolders((root / "b").string()).empty());  // a file is no folder
}

TEST_F(FilesTest, ExistenceFolderTestsAndMakingFolders) {
    touch(root / "file.xml");
    const std::string nested = (root / "one" / "two" / "three").string();

    EXPECT_TRUE(os::exists((root / "file.xml").string()));
    EXPECT_FALSE(os::isFolder((root / "file.xml").string()));
    EXPECT_FALSE(os::exists(nested));
    EXPECT_FALSE(os::exists(""));

    EXPECT_TRUE(os::makeFolders(nested));
    EXPECT_TRUE(os::isFolder(nested));
    EXPECT_TRUE(os::makeFolders(nested));  // already there
    // Fails because a file stands where a folder would have to be made.
    EXPECT_FALSE(os::makeFolders((root / "file.xml" / "below").string()));
}

TEST_F(FilesTest, CurrentFolderCanBeChangedAndRead) {
    const std::string start = os::currentFolder();
    ASSERT_FALSE(start.empty());
    // The working folder belongs to the whole process, so it is put back to start at the end for
    // later tests.
    ASSERT_TRUE(os::setCurrentFolder(root.string()));
    // Compared with the canonical path since the temp path may pass through symbolic links.
    EXPECT_EQ(fs::path(os::currentFolder()), fs::canonical(root));
    EXPECT_TRUE(os::exists("."));
    EXPECT_FALSE(os::setCurrentFolder((root / "missing").string()));
    ASSERT_TRUE(os::setCurrentFolder(start));
}

TEST_F(FilesTest, AppDataFolderFollowsXdgDataHomeOnlyWhenAbsolute) {
    const std::string dataHome = (root / "data home").string();
    const std::string home = (root / "home").string();
    // HOME points into the scratch folder so any folders created here are removed with it.
    ScopedEnv homeEnv("HOME", home.c_str());
    {
        ScopedEnv xdg("XDG_DATA_HOME", (dataHome + "/").c_str());
        EXPECT_EQ(os::appDataFolder(), dataHome);
        EXPECT_TRUE(os::isFolder(dataHome));  // created on demand
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
        // A relative XDG_DATA_HOME is ignored in favour of HOME/.local/share.
        EXPECT_EQ(os::appDataFolder(), home + "/.local/share");
        EXPECT_TRUE(os::isFolder(home + "/.local/share"));
    }
}

// Without an absolute HOME the account's home from the password database stands in: a save must
// never go through a relative path (the working folder is the game's Resources).
TEST_F(FilesTest, HomeFolderComesFromTheAccountWithoutAnAbsoluteHome) {
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    ASSERT_EQ(account->pw_dir[0], '/');
    const std::string accountHome = account->pw_dir;
    // With XDG_DATA_HOME unset, appDataFolder has to build its path from the home folder.
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(home != nullptr ? home : "(unset)");
        ScopedEnv homeEnv("HOME", home);
        EXPECT_EQ(os::homeFolder(), accountHome);
        EXPECT_EQ(os::appDataFolder(), accountHome + "/.local/share");
    }
}

TEST_F(FilesTest, StaleTemporariesOfTheFileGoAndEverythingElseStays) {
    const fs::path players = root / "players.xml";
    for (const char* name : {"players.xml.412-0.tmp", "players.xml.9-17.tmp", "players.xml", "players.xml.bak",
                             "players.xml.corrupt", "players.xml.tmp", "players.xml.1-1.tmp.keep", "game.xml.5-0.tmp",
                             "other players.xml.3-0.tmp"}) {
        touch(root / name);
    }
    // A folder whose name ends in .tmp must survive together with what is inside it.
    fs::create_directories(root / "players.xml.folder.tmp" / "inside");

    // Only the two names of the form players.xml.<number>-<number>.tmp go; every other name and
    // the folder stay.
    os::removeStaleTemporaries(players.string());

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"game.xml.5-0.tmp", "other players.xml.3-0.tmp", "players.xml",
                                              "players.xml.1-1.tmp.keep", "players.xml.bak", "players.xml.corrupt",
                                              "players.xml.folder.tmp", "players.xml.tmp"}));
}

TEST_F(FilesTest, AFileLockIsHeldByOneHolderAtATimeAndGoesWithItsProcess) {
    const std::string path = (root / "game.lock").string();
    os::FileLock first;
    os::FileLock second;
    EXPECT_EQ(first.lock(path), os::FileLock::State::held);
    EXPECT_EQ(second.lock(path), os::FileLock::State::taken);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(second.lock(path), os::FileLock::State::held);
    second.release();

    // A process that dies holding it (no clean-up of its own) leaves it free.
    int ready[2];
    // The pipe lets the child report that it holds the lock before the parent tests it.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child takes the lock, reports y or n, and pauses until killed, so it never releases the
    // lock itself.
    if (child == 0) {
        os::FileLock held;
        const char answer = held.lock(path) == os::FileLock::State::held ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(first.lock(path), os::FileLock::State::taken);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Once the child is killed and reaped, the lock is free again without any release on its side.
    EXPECT_EQ(first.lock(path), os::FileLock::State::held);

    EXPECT_EQ(second.lock((root / "missing" / "game.lock").string()), os::FileLock::State::failed);
}

TEST_F(FilesTest, OpenWithDesktopRunsXdgOpenWithThePathAndLeavesNoChildBehind) {
    // A stand-in xdg-open that writes the path it was given into that very file.
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    {
        std::ofstream script(bin / "xdg-open");
        // Writing to a .part file and renaming it makes each result appear whole to the polling
        // below.
        script << "#!/bin/sh\nprintf '%s' \"$1\" > \"$1.part\"\nmv \"$1.part\" \"$1\"\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);

    {
        // A PATH folder that does not exist means no xdg-open is found; the check after the wait
        // shows nothing was written.
        ScopedEnv path("PATH", (root / "empty").c_str());
        os::openWithDesktop((root / "nowhere.txt").string());  // no xdg-open: nothing happens
    }
    constexpr int kOpens = 20;
    std::vector<fs::path> opened;
    {
        ScopedEnv path("PATH", (bin.string() + ":/usr/bin:/bin").c_str());
        for (int i = 0; i < kOpens; ++i) {
            opened.push_back(root / ("opened " + std::to_string(i) + ".txt"));
            os::openWithDesktop(opened.back().string());
        }
    }
    // The openers run detached; wait for what they wrote.
    const auto allWritten = [&] {
        return std::all_of(opened.begin(), opened.end(), [](const fs::path& file) { return fs::exists(file); });
    };
    // Polls every 10 ms for at most two minutes; files still missing then fail the comparison
    // below.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!allWritten() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const fs::path& file : opened) {
        std::ifstream result(file);
        const std::string text((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
        // Each file holds its own path, so the path reached xdg-open whole as its first argument,
        // spaces included.
        EXPECT_EQ(text, file.string());
    }
    EXPECT_FALSE(fs::exists(root / "nowhere.txt"));

    // None of them is a child of this process, running or finished and unreaped.
    errno = 0;
    // With WNOHANG, waitpid gives -1 and ECHILD only when there are no children; a running child
    // gives 0, an unreaped one its pid.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace

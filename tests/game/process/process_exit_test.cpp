// How the game ends, as the system sees it: the built executable in a process of its own (its
// working folder holds the Resources folder, its save folder is the test's own, its stderr goes to
// a file), ended by a quit event or a signal, or by a Resources folder that cannot set it up; and
// the game run in a forked child that makes a profile and is then sent SIGHUP. The status the
// parent reads is the one a shell, `set -e` or a session manager reads.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "support/built_resources.h"
#include "support/game_player.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Far longer than any start, set-up or exit under the sanitizers on a busy machine (a loaded
// ThreadSanitizer start has taken 30 s): a child still running then hangs.
constexpr auto kBound = 120s;

// "exit N" or "signal N", for the failure messages and the comparisons.
std::string describe(int status) {
    if (WIFEXITED(status)) {
        return "exit " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "signal " + std::to_string(WTERMSIG(status));
    }
    return "status " + std::to_string(status);
}

// Waits for the child to end, at most `bound`; the wait status, or nothing when it still runs
// (it is then killed, so that no test leaves a process behind).
std::optional<int> waitEnd(pid_t child, std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(20ms);
    }
    return status;
}

// The built game started in `startFolder` (the folder that holds its Resources) with its saves
// under `dataHome` and its stderr in `errors`.
class GameProcess {
public:
    GameProcess(const fs::path& startFolder, const fs::path& dataHome, const fs::path& errors) {
        const std::string executable = (test::buildFolder() / "nonogram").string();
        pid_ = fork();
        if (pid_ == 0) {
            FILE* out = std::fopen(errors.c_str(), "w");
            if (out == nullptr || dup2(fileno(out), STDERR_FILENO) < 0 || chdir(startFolder.c_str()) != 0) {
                _exit(120);
            }
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
            _exit(121);
        }
    }
    ~GameProcess() {
        if (!ended_) {
            waitEnd(0ms);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Waits until the game catches the signal itself (its handler is installed once the window
    // system is up); false when it never does within the bound or the game has ended.
    bool catches(int signal) const {
        const auto until = std::chrono::steady_clock::now() + kBound;
        const std::string statusFile = "/proc/" + std::to_string(pid_) + "/status";
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream lines(statusFile);
            std::string line;
            while (std::getline(lines, line)) {
                if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) {
                    return false;
                }
                if (line.rfind("SigCgt:", 0) == 0 && ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1U)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    std::optional<int> waitEnd(std::chrono::milliseconds bound = kBound) {
        ended_ = true;
        return ::waitEnd(pid_, bound);
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

class ProcessExit : public test::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        fs::create_directories(dataHome_);
    }

    fs::path saves() const { return dataHome_ / "Fastolm" / "QuillWren"; }
    fs::path errors() const { return dataHome_ / "stderr.txt"; }
};

TEST_F(ProcessExit, AQuitOrAnEndSignalSavesAndEndsWithStatusZero) {
    struct Case {
        const char* what;
        int signal;
    };
    for (const Case& end : {Case{"Ctrl-C: a quit event", SIGINT}, Case{"SIGTERM", SIGTERM},
                            Case{"SIGHUP: the terminal closed", SIGHUP}}) {
        SCOPED_TRACE(end.what);
        fs::remove_all(saves());
        GameProcess game(built_.folder(), dataHome_, errors());
        ASSERT_TRUE(game.catches(end.signal)) << readFile(errors());
        kill(game.pid(), end.signal);
        const std::optional<int> status = game.waitEnd();
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_EQ(describe(*status), "exit 0") << readFile(errors());
        // The settings are saved on the way out.
        EXPECT_TRUE(fs::exists(saves() / "game.xml"));
    }
}

TEST_F(ProcessExit, AFailedSetUpEndsWithAFailureStatusAndSaysWhatFailed) {
    struct Case {
        const char* what;
        std::function<fs::path()> start;  // the folder the game starts in
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"game.xml names an edition that editions.xml lacks",
         [this] {
             useEdition("pc_nowhere");
             return dataHome_ / "edition";
         },
         {"edition", "pc_nowhere", "data/share/main/other editions.xml"}},
        {"the trophies are missing (the set-up on the loader thread fails)",
         [this] {
             const fs::path start = copyResources("no_trophies");
             fs::remove(start / "Resources/data/share/main/other/trophies.xml");
             return start;
         },
         {"trophies", "data/share/main/other trophies.xml"}},
    };
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.what);
        GameProcess game(failure.start(), dataHome_, errors());
        const std::optional<int> status = game.waitEnd();
        ASSERT_TRUE(status.has_value()) << "still running";
        const std::string said = readFile(errors());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << describe(*status) << "\n" << said;
        EXPECT_NE(said.find("could not be set up"), std::string::npos) << said;
        for (const std::string& text : failure.said) {
            EXPECT_NE(said.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << said;
        }
    }
}

// The window closes while the loader thread still sets the game up, and the set-up then meets a
// document it cannot read: nothing may wait for a main loop that has already ended.
TEST_F(ProcessExit, AFatalLoadErrorAfterTheWindowClosedDuringLoadingStillEndsTheProcess) {
    const fs::path start = copyResources("short_window_list");
    const fs::path list = start / "Resources/data/share/main/other/windows.xml";
    const std::string text = readFile(list);
    std::ofstream(list, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
    for (const auto delay : {0ms, 200ms, 600ms}) {
        SCOPED_TRACE(std::to_string(delay.count()) + " ms after the window system is up");
        GameProcess game(start, dataHome_, errors());
        ASSERT_TRUE(game.catches(SIGTERM)) << readFile(errors());
        std::this_thread::sleep_for(delay);
        kill(game.pid(), SIGTERM);
        const std::optional<int> status = game.waitEnd();
        ASSERT_TRUE(status.has_value()) << "the process hangs";
        const std::string said = readFile(errors());
        EXPECT_EQ(describe(*status), "exit 255") << said;
        EXPECT_NE(said.find("data/share/main/other windows.xml"), std::string::npos) << said;
    }
}

// A forked child plays the game and makes a profile; the parent then sends SIGHUP, as a closing
// terminal or a logout does.
TEST_F(ProcessExit, AProfileMadeBeforeSighupIsOnDiskAndTheStatusIsZero) {
    int made[2];
    ASSERT_EQ(pipe(made), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(made[0]);
        test::GamePlayer player;
        player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
        player.click(512, 480);
        player.waitShown("Players_EditBox");
        player.type("Rowan");
        player.click(392, 476);
        player.waitShown("Packs");
        player.act([&] {
            const char byte = 1;
            (void)!write(made[1], &byte, 1);
        });
        // The game goes on until something ends it.
        player.waitFor([] { return false; });
        const std::int32_t result = player.run();
        _exit(player.stuck() ? 125 : QEL::processExitStatus(result));
    }
    close(made[1]);
    pollfd madeEnd{made[0], POLLIN, 0};
    const bool profileMade = poll(&madeEnd, 1, 240'000) == 1;
    close(made[0]);
    if (!profileMade) {
        waitEnd(child, 0ms);
        FAIL() << "the child never made its profile";
    }
    // Only the save on the way out can bring the players file back.
    fs::remove(saves() / "players.xml");
    fs::remove(saves() / "players.xml.bak");
    kill(child, SIGHUP);
    const std::optional<int> status = waitEnd(child, kBound);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(describe(*status), "exit 0");
    const std::string players = readFile(saves() / "players.xml");
    EXPECT_NE(players.find("Rowan"), std::string::npos) << players;
}

}  // namespace

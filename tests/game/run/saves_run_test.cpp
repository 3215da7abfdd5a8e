// The game's saves when something stands in their way, played through SDL's event queue: a disk
// that takes no more bytes, a damaged players file, and a second copy of the game started on the
// same saves (the game's own program, in a process of its own). Pictures of the notices go to
// <build>/screens/.
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_main.h"
#include "run_steps.h"
#include "support/disk_full.h"
#include "support/game_player.h"
#include "support/scoped_env.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <pwd.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class SavesRun : public test::GameRunTest {
protected:
    // The save folder the game will use, known before it first runs: the user data folder, then
    // the company and product of the built game.xml.
    fs::path plannedSaveFolder() const {
        fs::path folder = dataHome_;
        for (const char* key : {"company", "product"}) {
            folder /= builtConfig(key);
        }
        return folder;
    }
    // A value of the built game.xml.
    std::string builtConfig(const char* key) const {
        pugi::xml_document config;
        EXPECT_TRUE(config.load_file((built_.folder() / "Resources" / "game.xml").c_str()));
        return config.document_element().find_child_by_attribute("key", key).attribute("value").value();
    }
    std::vector<std::string> temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(saveFolder())) {
            if (entry.path().extension() == ".tmp") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }
};

// Title, play, a name typed and confirmed: the new profile's packs.
void startWithProfile(test::GamePlayer& player, const std::string& name) {
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.click(512, 480);
    player.waitShown("Players_EditBox");
    player.type(name);
    player.waitFrames(2);
    player.click(392, 476);
    player.waitShown("Packs");
}

// The player switches to another window and back; the game saves when it loses the focus.
void switchAwayAndBack(test::GamePlayer& player) {
    player.act([] {
        test::pushWindowEvent(test::GamePlayer::native(), SDL_WINDOWEVENT_FOCUS_LOST);
        test::pushWindowEvent(test::GamePlayer::native(), SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    player.waitFrames(2);
}

using run::NoticeText;
using run::noticeText;
using run::unbroken;

TEST_F(SavesRun, AFailedSaveIsToldOnceInTheGameWhichGoesOnAndTheFileSavedBeforeStaysWhole) {
    test::GamePlayer player;
    std::optional<test::DiskFull> full;
    std::string before;
    std::string after;
    std::vector<std::string> leftovers;
    NoticeText notice;
    bool toldAgain = false;

    startWithProfile(player, "Rowan");
    player.act([&] {
        before = readFile(saveFolder() / "players.xml");
        full.emplace();
        ASSERT_TRUE(full->ok());
    });
    switchAwayAndBack(player);
    player.waitShown(gcGame::kSaveFailed);
    player.act([&] {
        after = readFile(saveFolder() / "players.xml");
        leftovers = temporaries();
        full.reset();  // the picture is written next
        notice = noticeText(gcGame::kSaveFailed);
    });
    player.capture("save_failed");
    player.clickWidget(gcGame::kSaveFailed, JCWindow_Confirm::kYesId);
    player.waitGone(gcGame::kSaveFailed);

    // Later saves that fail are not told again.
    player.act([&] { full.emplace(); });
    switchAwayAndBack(player);
    player.waitFrames(60);
    player.act([&] {
        toldAgain = test::isVisible(gcGame::kSaveFailed);
        full.reset();
    });
    // The game goes on: the first pack opens its levels.
    run::clickUntilShown(player, [](int& x, int& y) { return run::packCardPoint(0, x, y); }, "Levels");
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(player.done());
    ASSERT_NE(before.find("name=\"Rowan\""), std::string::npos) << before;
    EXPECT_EQ(after, before) << "the players file saved before the failure is no longer whole";
    EXPECT_TRUE(leftovers.empty()) << leftovers.front();
    EXPECT_NE(unbroken(notice.text).find("File too large"), std::string::npos) << unbroken(notice.text);
    // The folder stands on its own line, under the message, broken only at its slashes.
    EXPECT_EQ(unbroken(notice.folder).rfind("Save folder:", 0), 0u) << unbroken(notice.folder);
    EXPECT_NE(unbroken(notice.folder).find(saveFolder().string()), std::string::npos) << unbroken(notice.folder);
    EXPECT_TRUE(notice.fitsCard) << unbroken(notice.text);
    EXPECT_TRUE(notice.clearOfTitleAndButton) << unbroken(notice.text);
    EXPECT_FALSE(toldAgain);
    EXPECT_EQ(player.pictures(), std::vector<std::string>{"save_failed"});
}

TEST_F(SavesRun, ADamagedPlayersFileIsToldInTheGameOnceLoadedAndAnEndSignalThenStillSaves) {
    const fs::path folder = plannedSaveFolder();
    fs::create_directories(folder);
    const std::string damaged = "<Players current=\"Ash\"><player name=\"Ash\" sound_vol";
    std::ofstream(folder / "players.xml") << damaged;
    std::ofstream(folder / "players.xml.bak")
        << "<?xml version=\"1.0\"?>\n<Players current=\"Ash\" version=\"1\"><player name=\"Ash\" sound_volume=\"0.8\" "
           "music_volume=\"0.8\" passed_tutorial=\"true\" game_cursor=\"true\" inapp_bought=\"false\"><playeritems>"
           "<item name=\"error\" count=\"3\"/><item name=\"hint_start\" count=\"3\"/><item name=\"life\" count=\"5\"/>"
           "</playeritems><health increment=\"false\" count=\"5\" countdown=\"0\" time_refill_heart=\"1800\"/>"
           "<statistic><param key=\"money\" value=\"0\"/></statistic></player></Players>\n";

    test::GamePlayer player;
    bool toldWhileLoading = false;
    bool titleUnder = false;
    NoticeText notice;
    player.then([&] {
        toldWhileLoading = toldWhileLoading || (!test::gameLoaded() && test::isVisible(gcGame::kPlayersNotice));
        return test::gameLoaded();
    });
    player.waitShown(gcGame::kPlayersNotice);
    player.act([&] {
        titleUnder = test::isVisible("Title");
        notice = noticeText(gcGame::kPlayersNotice);
    });
    player.capture("players_notice");
    // The loop runs behind the notice: an end signal ends the game, which saves on its way out.
    player.act([] { std::raise(SIGTERM); });

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(player.done());
    EXPECT_FALSE(toldWhileLoading);
    EXPECT_TRUE(titleUnder);
    const std::string kept = (folder / "players.xml.corrupt").string();
    for (const std::string& named : {std::string("players.xml.corrupt"), folder.string()}) {
        EXPECT_NE(unbroken(notice.text).find(named), std::string::npos) << unbroken(notice.text);
    }
    EXPECT_TRUE(notice.fitsCard) << unbroken(notice.text);
    EXPECT_TRUE(notice.clearOfTitleAndButton) << unbroken(notice.text);
    EXPECT_EQ(readFile(kept), damaged);
    const std::string saved = readFile(folder / "players.xml");
    EXPECT_NE(saved.find("<Players current=\"Ash\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<player name=\"Ash\""), std::string::npos) << saved;
}

// The process runs as an account the password database does not know (its real user id; the
// effective one stays, so files are reached as before) while the scope lives.
class UnknownAccount {
public:
    static constexpr uid_t kId = 4242;
    // Only root can take another id and come back.
    static bool possible() { return ::geteuid() == 0 && ::getpwuid(kId) == nullptr; }
    UnknownAccount() { ok_ = ::setresuid(kId, 0, 0) == 0; }
    ~UnknownAccount() { (void)!::setresuid(0, 0, 0); }
    UnknownAccount(const UnknownAccount&) = delete;
    UnknownAccount& operator=(const UnknownAccount&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// No HOME and an account without a home: no folder for saves can be found. The player is told that
// nothing will be saved, and nothing is written through a relative path into the game's folder.
TEST_F(SavesRun, WithoutAnyFolderForSavesThePlayerIsToldAndNothingIsWrittenIntoTheGamesFolder) {
    if (!UnknownAccount::possible()) {
        GTEST_SKIP() << "needs root and a user id the password database does not know";
    }
    useEdition(builtConfig("edition"));  // a Resources folder of this test's own, to look into after
    const fs::path gameFolder = dataHome_ / "edition";
    const std::string config = readFile(gameFolder / "Resources" / "game.xml");
    test::ScopedEnv noDataHome("XDG_DATA_HOME", nullptr);
    test::ScopedEnv noHome("HOME", nullptr);
    const UnknownAccount account;
    ASSERT_TRUE(account.ok());

    test::GamePlayer player;
    NoticeText notice;
    player.waitFor([] { return test::gameLoaded(); });
    player.waitShown(gcGame::kSaveFailed);
    player.act([&] { notice = noticeText(gcGame::kSaveFailed); });
    player.capture("save_no_folder");
    player.clickWidget(gcGame::kSaveFailed, JCWindow_Confirm::kYesId);
    player.waitGone(gcGame::kSaveFailed);
    startWithProfile(player, "Rowan");
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(player.done());
    EXPECT_NE(unbroken(notice.text).find("Nothing of this game will be saved"), std::string::npos)
        << unbroken(notice.text);
    EXPECT_TRUE(notice.fitsCard);
    // A relative path is one below the working folder: the game's Resources folder.
    std::vector<std::string> written;
    for (const fs::path& folder : {gameFolder, gameFolder / "Resources"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("players.xml") || name.ends_with(".tmp") || name == "game.lock") {
                written.push_back(entry.path().string());
            }
        }
    }
    EXPECT_EQ(written, std::vector<std::string>{});
    EXPECT_EQ(readFile(gameFolder / "Resources" / "game.xml"), config);
}

// Starts the game's program from the build folder (its Resources beside it) on the same saves;
// what it writes goes to the log.
pid_t startSecondCopy(const fs::path& log) {
    const fs::path build = test::buildFolder();
    std::string program = (build / "nonogram").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, build.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    char* arguments[] = {program.data(), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ) != 0) {
        child = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Waits for the child until the deadline; true with its status when it ended.
bool waitUntil(pid_t child, std::chrono::steady_clock::time_point deadline, int& status) {
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Far longer than a sanitized start of the game's program on a loaded machine.
constexpr auto kSecondCopyBound = std::chrono::seconds(150);

TEST_F(SavesRun, ASecondCopyOnTheSameSavesEndsAtOnceAndTheFirstKeepsItsProfiles) {
    ASSERT_TRUE(fs::exists(test::buildFolder() / "nonogram")) << "the game's program is not built";
    const fs::path log = dataHome_ / "second.log";
    test::GamePlayer player;
    // The wait for the second copy comes on top of the usual passes.
    player.setPassLimit(test::GamePlayer::kPassLimit + 60 * 150);
    pid_t second = -1;
    std::chrono::steady_clock::time_point started;
    std::string writing;

    // The first copy is at its title and in the middle of a save when the second one starts.
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title"); });
    player.act([&] {
        writing = "players.xml." + std::to_string(::getpid()) + "-99.tmp";
        std::ofstream(saveFolder() / writing) << "<Players";
        started = std::chrono::steady_clock::now();
        second = startSecondCopy(log);
        ASSERT_GT(second, 0);
    });
    // The first copy holds the saves until the second has ended (or a bound far past any sanitized
    // start on a busy machine has passed): only then does it make a profile and end, so that the
    // second copy meets a lock that is held however slowly it starts.
    int status = 0;
    bool endedAlone = false;
    player.waitFor([&] {
        if (second <= 0 || ::waitpid(second, &status, WNOHANG) == second) {
            endedAlone = second > 0;
            return true;
        }
        return std::chrono::steady_clock::now() > started + kSecondCopyBound;
    });
    startWithProfile(player, "Rowan");
    player.quit();
    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    ASSERT_GT(second, 0);

    if (!endedAlone) {
        // A copy that went on: it is ended as a closed window ends it, then for good.
        ::kill(second, SIGTERM);
        if (!waitUntil(second, std::chrono::steady_clock::now() + std::chrono::seconds(30), status)) {
            ::kill(second, SIGKILL);
            ::waitpid(second, &status, 0);
        }
    }
    const std::string said = readFile(log);
    EXPECT_TRUE(endedAlone) << "the second copy went on playing on the same saves";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "status " << status << "\n" << said;
    EXPECT_NE(said.find("already running"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(saveFolder() / writing)) << "the second copy removed a save in the making";
    const std::string players = readFile(saveFolder() / "players.xml");
    EXPECT_NE(players.find("<player name=\"Rowan\""), std::string::npos) << players;
}

}  // namespace

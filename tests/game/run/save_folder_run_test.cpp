// Saves into a folder that cannot be written, played through SDL's event queue: the save folder
// turns read-only while a profile plays. The player is told once ("Progress not saved", naming the
// folder and the system's reason), the game goes on, and the players file saved before stays as it
// was, byte for byte, after the run and after a restart on the still read-only folder, which plays
// the saved profile. Pictures go to <build>/screens/save_folder_*.png.
#include "engine/ui/dialogs.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "run_steps.h"
#include "support/game_player.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder nobody may write into while the scope lives: its write permissions are taken away, and
// for root, whom permissions do not bind, the process's effective user becomes an ordinary one for
// the time (every thread takes the change; the saved user stays root, so it comes back). The
// process keeps reading what it read before: the files of the build are readable by everyone.
class ReadOnlyFolder {
public:
    static constexpr uid_t kUser = 4242;

    explicit ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
        std::error_code error;
        mode_ = fs::status(folder_, error).permissions();
        fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, error);
        if (::geteuid() == 0) {
            ordinary_ = ::setresuid(static_cast<uid_t>(-1), kUser, static_cast<uid_t>(-1)) == 0;
        }
        // The folder really refuses a new file.
        const fs::path probe = folder_ / "probe";
        const int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        refuses_ = descriptor < 0 && errno == EACCES;
        if (descriptor >= 0) {
            ::close(descriptor);
            ::unlink(probe.c_str());
        }
    }
    ~ReadOnlyFolder() {
        if (ordinary_) {
            (void)!::setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1));
        }
        std::error_code error;
        fs::permissions(folder_, mode_, error);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when the folder could still be written: the test cannot make its failure.
    bool ok() const { return refuses_; }

private:
    fs::path folder_;
    fs::perms mode_ = fs::perms::none;
    bool ordinary_ = false;
    bool refuses_ = false;
};

class SaveFolderRun : public test::GameRunTest {
protected:
    // Every file of the save folder with its bytes.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(saveFolder())) {
            found[entry.path().filename().string()] = readFile(entry.path());
        }
        return found;
    }
};

// The player switches to another window and back; the game saves when it loses the focus.
void switchAwayAndBack(test::GamePlayer& player) {
    player.act([] {
        test::pushWindowEvent(test::GamePlayer::native(), SDL_WINDOWEVENT_FOCUS_LOST);
        test::pushWindowEvent(test::GamePlayer::native(), SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    player.waitFrames(2);
}

// Whether the notice's text holds the words, wherever its card broke the lines (a break stands for
// a space between words, and for nothing after a '/' in a path).
bool holds(const std::wstring& text, const std::string& words) {
    const auto squeezed = [](const std::string& from) {
        std::string out;
        for (const char c : from) {
            if (c != ' ') {
                out += c;
            }
        }
        return out;
    };
    return squeezed(run::unbroken(text)).find(squeezed(words)) != std::string::npos;
}

// What the player was told in one run: the notice's text, and whether a notice was up at the end
// (a notice stays until its button is pressed, so a second one would still be up).
struct Told {
    run::NoticeText notice;
    bool shown = false;
    bool upAtEnd = false;
};

// Once the notice is up: its text read, a picture taken (the picture folder is written with the
// process's own rights back), closed with its button.
void readAndClose(test::GamePlayer& player, Told& told, std::optional<ReadOnlyFolder>& readOnly, const fs::path& folder,
                  const std::string& picture) {
    player.waitShown(gcGame::kSaveFailed);
    player.act([&told, &readOnly] {
        told.shown = true;
        told.notice = run::noticeText(gcGame::kSaveFailed);
        readOnly.reset();
    });
    player.capture(picture);
    player.act([&readOnly, &folder] {
        readOnly.emplace(folder);
        ASSERT_TRUE(readOnly->ok());
    });
    player.clickWidget(gcGame::kSaveFailed, JCWindow_Confirm::kYesId);
    player.waitGone(gcGame::kSaveFailed);
}

TEST_F(SaveFolderRun, AReadOnlySaveFolderIsToldOnceTheGameGoesOnAndThePlayersFileStaysWhole) {
    // The game starts from a copy of its Resources in the test's own folder, which the ordinary user
    // a root run turns into can read wherever the build lies (a build under a private home folder).
    const fs::path start = copyResources("game");
    test::usePathsOf(start);
    {
        const fs::path trial = dataHome_ / "trial";
        fs::create_directories(trial);
        const ReadOnlyFolder readOnly(trial);
        if (!readOnly.ok()) {
            GTEST_SKIP() << "a folder cannot be made read-only here (root without the right to change its user)";
        }
        ASSERT_TRUE(std::ifstream(start / "Resources" / "game.xml").good())
            << "the game's Resources cannot be read while the save folder is read-only";
    }
    test::GamePlayer player;
    std::optional<ReadOnlyFolder> readOnly;
    std::map<std::string, std::string> before;
    fs::path folder;
    Told first;
    Told second;
    bool levelsOpened = false;
    bool profileBack = false;

    // A profile is made and saved; then the folder turns read-only and the player switches away.
    run::newProfile(player, "Rowan");
    player.act([&] {
        before = files();
        folder = saveFolder();
        readOnly.emplace(folder);
        ASSERT_TRUE(readOnly->ok()) << "the save folder cannot be made read-only here";
    });
    switchAwayAndBack(player);
    readAndClose(player, first, readOnly, folder, "save_folder_read_only");
    // Saves that fail later are not told again, and the game goes on: the first pack opens its
    // levels, and switching away saves again.
    switchAwayAndBack(player);
    run::clickUntilShown(player, [](int& x, int& y) { return run::packCardPoint(0, x, y); }, "Levels");
    player.act([&] { levelsOpened = true; });
    switchAwayAndBack(player);
    player.waitFrames(60);
    player.act([&] { first.upAtEnd = test::isVisible(gcGame::kSaveFailed); });
    player.quit();  // its save on the way out fails too

    const std::int32_t status = player.run();
    const std::map<std::string, std::string> afterRun = files();

    EXPECT_EQ(status, 100500);
    EXPECT_FALSE(player.stuck());
    ASSERT_TRUE(player.done());
    ASSERT_TRUE(before.contains("players.xml"));
    EXPECT_NE(before["players.xml"].find("<player name=\"Rowan\""), std::string::npos) << before["players.xml"];
    EXPECT_EQ(afterRun, before) << "the save folder changed while it could not be written";
    EXPECT_TRUE(first.shown);
    EXPECT_FALSE(first.upAtEnd) << "a failed save is told more than once";
    EXPECT_TRUE(levelsOpened);
    const std::string text = run::unbroken(first.notice.text);
    EXPECT_TRUE(holds(first.notice.text, "Permission denied")) << text;
    EXPECT_TRUE(holds(first.notice.text, saveFolder().string())) << text;
    EXPECT_TRUE(first.notice.fitsCard) << text;

    // Started again on the folder that is still read-only: the saved profile plays, a failed save
    // is told once again, and nothing on disk changes.
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.clickWidget("Title", 1);
    player.waitShown("Packs");
    player.act([&] {
        const gcAppServices* hub = test::runningServices();
        profileBack = hub->players.current() != nullptr && hub->players.current()->name() == L"Rowan" &&
                      hub->players.playerNames().size() == 1;
    });
    switchAwayAndBack(player);
    readAndClose(player, second, readOnly, folder, "save_folder_read_only_again");
    switchAwayAndBack(player);
    player.waitFrames(60);
    player.act([&] { second.upAtEnd = test::isVisible(gcGame::kSaveFailed); });
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(player.done());
    readOnly.reset();
    EXPECT_TRUE(profileBack) << "the restart does not play the saved profile";
    EXPECT_TRUE(second.shown);
    EXPECT_FALSE(second.upAtEnd);
    EXPECT_EQ(files(), before) << "the save folder changed while it could not be written";
    EXPECT_EQ(player.pictures(), (std::vector<std::string>{"save_folder_read_only", "save_folder_read_only_again"}));
}

}  // namespace

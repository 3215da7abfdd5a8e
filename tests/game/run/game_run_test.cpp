// The real game in this process, played through SDL's event queue as a player would: it starts
// through the application's main function (offscreen video, null sound, a save folder of its own),
// loads, shows the title with its music, takes a profile name typed on the keyboard after play,
// fades on, and ends through the exit question. Pictures of the loading screen, the title, the
// name entry and the exit question go to <build>/screens/.
#include "engine/core/engine.h"
#include "engine/core/engine_platform.h"
#include "engine/platform/sound_groups.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/linebox.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_main.h"
#include "support/built_resources.h"
#include "support/game_driver.h"
#include "support/scoped_env.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The longest a run may take before it is ended as stuck: about two minutes of passes.
constexpr std::int32_t kPassLimit = 60 * 120;

class GameRunTitle : public ::testing::Test {
protected:
    void SetUp() override {
        dataHome_ = fs::temp_directory_path() / ("quelmar_game_run_" + std::to_string(getpid()));
        fs::remove_all(dataHome_);
        env_ = std::make_unique<test::ScopedEnv>("XDG_DATA_HOME", dataHome_.c_str());
        ASSERT_TRUE(built_.enter("data"));
        screens_ = test::buildFolder() / "screens";
        fs::create_directories(screens_);
    }
    void TearDown() override {
        built_.leave();
        env_.reset();
        fs::remove_all(dataHome_);
    }

    fs::path dataHome_;
    fs::path screens_;
    std::unique_ptr<test::ScopedEnv> env_;
    test::BuiltResources built_;
};

JCWindowManager* windows() {
    gcAppServices* hub = appRun().shutDown ? nullptr : gcAppContext::instance()->services();
    return hub != nullptr ? &hub->windows : nullptr;
}

// The window is up and its opening has ended.
bool fullyShown(const char* name) {
    JCWindowManager* manager = windows();
    JCWindow* window = manager != nullptr ? manager->findVisible(name) : nullptr;
    return window != nullptr && window->shown && !window->inTransition;
}
bool isVisible(const char* name) {
    JCWindowManager* manager = windows();
    return manager != nullptr && manager->findVisible(name) != nullptr;
}

// What the player does, one step after another. A step either waits (returns false until its
// condition holds) or acts once (returns true). Steps never block the loop.
class Player {
public:
    using Step = std::function<bool()>;

    void then(Step step) { steps_.push_back(std::move(step)); }
    void act(std::function<void()> action) {
        then([action = std::move(action)] {
            action();
            return true;
        });
    }
    void waitFor(std::function<bool()> condition) { then(std::move(condition)); }
    // Lets the given number of drawn frames pass.
    void waitFrames(std::int32_t count) {
        auto left = std::make_shared<std::int32_t>(-1);
        then([this, left, count] {
            if (*left < 0) {
                *left = frames + count;
            }
            return frames >= *left;
        });
    }
    // Points at a design point, rests there while the button notices, presses and releases.
    void click(int x, int y) {
        act([x, y] { test::pushMouseMove(native(), x, y); });
        waitFrames(8);
        act([x, y] { test::pushButton(native(), true, SDL_BUTTON_LEFT, x, y); });
        waitFrames(2);
        act([x, y] { test::pushButton(native(), false, SDL_BUTTON_LEFT, x, y); });
    }
    // Each character as a key press and release (capitals with shift held).
    void type(const std::string& text) {
        for (const char c : text) {
            const bool capital = c >= 'A' && c <= 'Z';
            const SDL_Keycode key = capital ? static_cast<SDL_Keycode>(c - 'A' + 'a') : static_cast<SDL_Keycode>(c);
            const auto modifiers = static_cast<std::uint16_t>(capital ? KMOD_LSHIFT : KMOD_NONE);
            act([key, modifiers] { test::pushKey(native(), true, key, modifiers); });
            waitFrames(1);
            act([key, modifiers] { test::pushKey(native(), false, key, modifiers); });
            waitFrames(1);
        }
    }

    // One pass of the main loop: runs the steps that are ready; false once none is left.
    bool step() {
        while (!steps_.empty() && steps_.front()()) {
            steps_.pop_front();
        }
        return !steps_.empty();
    }
    bool done() const { return steps_.empty(); }
    std::size_t left() const { return steps_.size(); }

    static void* native() { return QEL::defaultEnginePlatform().mainWindowHandle(); }

    std::int32_t frames = 0;

private:
    std::deque<Step> steps_;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(GameRunTitle, FromStartThroughANewProfileToTheExitQuestion) {
    Player player;
    std::string capture;  // the picture the next drawn frame goes to
    std::vector<std::string> written;
    bool musicAtTitle = false;
    std::wstring typed;
    std::string saveFolder;
    bool stuck = false;

    auto requestCapture = [&](const std::string& name) {
        player.act([&capture, name] { capture = name; });
        player.waitFor([&capture] { return capture.empty(); });
    };

    // The loading screen with its first splash up.
    player.waitFrames(30);
    player.waitFor([] { return appRun().state == gcAppState::loading; });
    requestCapture("loading");
    // The title, once it and its greeting have come in; its music plays.
    player.waitFor([] { return appRun().state == gcAppState::game && fullyShown("Title") && fullyShown("Title_Top"); });
    player.act([&] {
        JCSoundGroup* music = gcAppContext::instance()->services()->sounds.find("music");
        musicAtTitle = music != nullptr && music->playlistActive();
        saveFolder = gcAppContext::instance()->savePath();
    });
    requestCapture("title");

    // Play without a profile asks for a name; it is typed and confirmed.
    player.click(512, 480);
    player.waitFor([] { return fullyShown("Players_EditBox"); });
    player.type("Rowan");
    player.waitFrames(2);
    player.act([&] {
        if (auto* entry = dynamic_cast<JCWindow_Editbox*>(windows()->find("Players_EditBox"))) {
            typed = entry->text();
        }
    });
    requestCapture("name_entry");
    player.click(392, 476);
    // The fade covers the screen, the title goes under it and the fade clears again.
    player.waitFor([] { return isVisible("Fade_Transition"); });
    player.waitFor([] { return !isVisible("Fade_Transition") && !isVisible("Title"); });

    // The packs screen comes with its own helper; until then the run comes back to the title the
    // way its back button will, through the game's command router.
    player.act([] { gcAppContext::instance()->services()->game->sendCommand("windows::open::Title"); });
    player.waitFor([] { return fullyShown("Title") && fullyShown("Title_Top"); });

    // Exit asks first; yes ends the game.
    player.click(512, 624);
    player.waitFor([] { return fullyShown("Confirm_Exit"); });
    requestCapture("confirm_exit");
    player.click(392, 460);

    test::GameDriver driver(
        [&](std::int32_t pass) {
            if (stuck) {
                return;
            }
            if (pass >= kPassLimit) {
                stuck = true;
                test::pushQuit();
                return;
            }
            player.step();
        },
        [&] {
            ++player.frames;
            if (!capture.empty()) {
                const fs::path path = screens_ / (capture + ".png");
                if (test::GameDriver::captureFrame(path.string())) {
                    written.push_back(capture);
                }
                capture.clear();
            }
        });
    const std::int32_t result = driver.run();

    EXPECT_FALSE(stuck) << "the run stopped with " << player.left() << " steps to go";
    EXPECT_TRUE(player.done());
    EXPECT_EQ(result, 100500);
    EXPECT_TRUE(musicAtTitle) << "the music playlist plays at the title";
    EXPECT_EQ(typed, L"Rowan");
    EXPECT_EQ(written, (std::vector<std::string>{"loading", "title", "name_entry", "confirm_exit"}));
    ASSERT_FALSE(saveFolder.empty());
    const std::string players = readFile(fs::path(saveFolder) / "players.xml");
    EXPECT_NE(players.find("Rowan"), std::string::npos) << players;
}

}  // namespace

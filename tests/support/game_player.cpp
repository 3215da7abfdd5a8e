/*
 * Drives the real game from a queue of steps. Each GamePlayer helper appends closures to steps_.
 * run() hands GameDriver a script that, on every pass of the main loop, calls the front step and
 * pops it while it answers true. The driver's frame hook counts drawn frames into frames_, which
 * the waiting steps measure against, and writes a pending capture. The free functions read the
 * running game's window manager so that steps know when to go on, and GameRunTest gives each test
 * a data home of its own for the saves.
 */
#include "game_player.h"

#include "engine/core/engine_platform.h"
#include "engine/ui/widget.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_main.h"
#include "game_driver.h"
#include "sdl_events.h"

#include <pugixml.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <sstream>

namespace fs = std::filesystem;

namespace test {

// Null once appRun() reports shut-down, so every lookup below, which chains through this one, also
// answers null after the game has ended.
gcAppServices* runningServices() { return appRun().shutDown ? nullptr : gcAppContext::instance()->services(); }

gcGame* runningGame() {
    gcAppServices* hub = runningServices();
    return hub != nullptr ? hub->game : nullptr;
}

JCWindowManager* runningWindows() {
    gcAppServices* hub = runningServices();
    return hub != nullptr ? &hub->windows : nullptr;
}

JCWindow* loadedWindow(const std::string& name) {
    JCWindowManager* windows = runningWindows();
    return windows != nullptr ? windows->find(name) : nullptr;
}

bool isVisible(const std::string& name) {
    JCWindowManager* windows = runningWindows();
    return windows != nullptr && windows->findVisible(name) != nullptr;
}

namespace {

// Up, its opening over, and standing where it is shown: a move ends a frame after the opening's
// end, and a point read from a widget before then is off by that frame's step.
bool atRest(const JCWindow& window) {
    // A closing window (shown false) or one still in its opening transition is never at rest,
    // wherever it stands.
    if (!window.shown || window.inTransition) {
        return false;
    }
    const QEL::JS_VECTOR3& at = window.placement.transform.position;
    const QEL::JS_VECTOR3& place = window.shownAt.transform.position;
    // Half a pixel of slack on each axis: x at 511.7 against 512.0 counts as standing there, 511.4
    // does not.
    return std::abs(at.x - place.x) < 0.5f && std::abs(at.y - place.y) < 0.5f;
}

}  // namespace

bool fullyShown(const std::string& name) {
    JCWindowManager* windows = runningWindows();
    JCWindow* window = windows != nullptr ? windows->findVisible(name) : nullptr;
    return window != nullptr && atRest(*window);
}

// Needs both the state and a live game; after shut-down runningGame is null, so this is false even
// while the state still reads game.
bool gameLoaded() { return appRun().state == gcAppState::game && runningGame() != nullptr; }

bool screenStill() {
    JCWindowManager* windows = runningWindows();
    // Before the window manager exists nothing counts as still, so waitStill then waits out its
    // patience; an empty visible stack counts as still.
    if (windows == nullptr) {
        return false;
    }
    for (const JCWindow* window : windows->visible) {
        if (!atRest(*window)) {
            return false;
        }
    }
    return true;
}

bool widgetPoint(const std::string& window, std::int32_t id, int& x, int& y) {
    JCWindow* loaded = loadedWindow(window);
    QEL::JC_GUI_OBJECT* widget = loaded != nullptr ? loaded->gui->rootWidget->findById(id) : nullptr;
    if (widget == nullptr) {
        return false;
    }
    const QEL::JS_TRANSFORM world = widget->transform->world();
    // Rounds to the nearest pixel by adding 0.5 before truncating: a non-negative 99.6 becomes
    // 100.
    x = static_cast<int>(world.position.x + 0.5f);
    y = static_cast<int>(world.position.y + 0.5f);
    return true;
}

// ------------------------------------------------------------------------------------- player

namespace {

// The windows in the visible stack, top first, with their state.
void traceWindows(std::int32_t pass) {
    std::fprintf(stderr, "[player] pass %d, windows:", pass);
    if (JCWindowManager* windows = runningWindows()) {
        for (const JCWindow* window : windows->visible) {
            std::fprintf(stderr, " %s%s", window->name.c_str(),
                         !window->shown ? "(closing)" : window->inTransition ? "(opening)" : "");
        }
    }
    std::fprintf(stderr, "\n");
}

}  // namespace

// QUELMAR_PLAYER_TRACE=N prints every finished step with its pass and frame, and the windows up
// every N passes (to find where a long script waits).
GamePlayer::GamePlayer() : screens_(buildFolder() / "screens") {
    // Made up front so the frame hook can write a picture without creating folders.
    fs::create_directories(screens_);
    if (const char* trace = std::getenv("QUELMAR_PLAYER_TRACE")) {
        // atoi gives 0 for text that is not a number, and anything below 1 is raised to 1, which
        // means a trace every pass.
        traceEvery_ = std::max(1, std::atoi(trace));
    }
}

void GamePlayer::then(Step step) { steps_.push_back(std::move(step)); }

void GamePlayer::act(std::function<void()> action) {
    // The wrapped action answers true, so it finishes on the pass where it first runs.
    then([action = std::move(action)] {
        action();
        return true;
    });
}

void GamePlayer::waitFrames(std::int32_t count) {
    // The target is fixed the first time the step is asked, not when it is queued: first asked at
    // frame 40 with count 8, it waits until frame 48. The shared pointer lets the step keep that
    // state across the passes.
    auto until = std::make_shared<std::int32_t>(-1);
    then([this, until, count] {
        if (*until < 0) {
            *until = frames_ + count;
        }
        return frames_ >= *until;
    });
}

void GamePlayer::waitShown(const std::string& name) {
    waitFor([name] { return fullyShown(name); });
}

void GamePlayer::waitGone(const std::string& name) {
    waitFor([name] { return !isVisible(name); });
}

void GamePlayer::waitStill() {
    auto since = std::make_shared<std::int32_t>(-1);
    then([this, since] {
        if (*since < 0) {
            *since = frames_;
        }
        // Ends when the screen is still, or after 120 frames of a screen that keeps moving, so
        // endless animation delays a script instead of blocking it.
        return screenStill() || frames_ - *since >= kStillPatience;
    });
}

void GamePlayer::moveTo(int x, int y) {
    waitStill();
    act([x, y] { pushMouseMove(native(), x, y); });
    // Eight frames under the pointer let hover frames show before any press.
    waitFrames(8);
}

void GamePlayer::click(int x, int y, std::uint8_t button) {
    moveTo(x, y);
    act([x, y, button] { pushButton(native(), true, button, x, y); });
    // Two frames between press and release so the widget sees a held button.
    waitFrames(2);
    act([x, y, button] { pushButton(native(), false, button, x, y); });
}

void GamePlayer::clickWidget(const std::string& window, std::int32_t id, int dx, int dy) {
    // Shared by the three steps: the first fills it when it runs and the press and release read
    // it, so the click lands where the widget stands once the screen is still, not where it stood
    // when the script was built.
    auto point = std::make_shared<std::pair<int, int>>();
    waitStill();
    act([window, id, dx, dy, point] {
        if (!widgetPoint(window, id, point->first, point->second)) {
            // A non-fatal failure; the steps after it still run.
            ADD_FAILURE() << "no widget " << id << " in the window " << window;
        }
        point->first += dx;
        point->second += dy;
        pushMouseMove(native(), point->first, point->second);
    });
    waitFrames(8);
    act([point] { pushButton(native(), true, SDL_BUTTON_LEFT, point->first, point->second); });
    waitFrames(2);
    act([point] { pushButton(native(), false, SDL_BUTTON_LEFT, point->first, point->second); });
}

void GamePlayer::key(std::int32_t sdlKey) {
    act([sdlKey] { pushKey(native(), true, static_cast<SDL_Keycode>(sdlKey)); });
    waitFrames(1);
    act([sdlKey] { pushKey(native(), false, static_cast<SDL_Keycode>(sdlKey)); });
    waitFrames(1);
}

void GamePlayer::type(const std::string& text) {
    for (const char c : text) {
        const bool capital = c >= 'A' && c <= 'Z';
        // A capital becomes its lowercase keycode with left shift: 'Q' gives 81 - 65 + 97 = 113,
        // that is 'q'. Every other character, digits and punctuation included, goes through as its
        // own code without modifiers.
        const SDL_Keycode code = capital ? static_cast<SDL_Keycode>(c - 'A' + 'a') : static_cast<SDL_Keycode>(c);
        const auto modifiers = static_cast<std::uint16_t>(capital ? KMOD_LSHIFT : KMOD_NONE);
        act([code, modifiers] { pushKey(native(), true, code, modifiers); });
        waitFrames(1);
        act([code, modifiers] { pushKey(native(), false, code, modifiers); });
        waitFrames(1);
    }
}

void GamePlayer::capture(const std::string& name) {
    // The frame hook writes on the next drawn frame and clears capture_, which ends the waiting
    // step.
    act([this, name] { capture_ = name; });
    waitFor([this] { return capture_.empty(); });
}

void GamePlayer::quit() {
    act([] { pushQuit(); });
}

std::int32_t GamePlayer::run() {
    // Reset for a restart on the same player; finished_ and frames_ carry on across runs.
    stuck_ = false;
    GameDriver driver(
        [this](std::int32_t pass) {
            // Once stuck, no further step runs while the pushed quit works its way through the
            // loop.
            if (stuck_) {
                return;
            }
            // The pass number restarts at 0 with every driver, so the limit holds for each run.
            if (pass >= passLimit_) {
                stuck_ = true;
                ADD_FAILURE() << "the run was ended as stuck at step " << finished_ << " (counted from 0) with "
                              << steps_.size() << " steps to go";
                pushQuit();
                return;
            }
            if (traceEvery_ > 0 && pass % traceEvery_ == 0) {
                traceWindows(pass);
            }
            // Several steps that finish at once can all finish in one pass; the loop stops at the
            // first step that answers false, which is asked again on the next pass.
            while (!steps_.empty() && steps_.front()()) {
                steps_.pop_front();
                if (traceEvery_ > 0) {
                    std::fprintf(stderr, "[player] step %d done at pass %d, frame %d\n", finished_, pass, frames_);
                }
                ++finished_;
            }
        },
        [this] {
            ++frames_;
            if (capture_.empty()) {
                return;
            }
            const fs::path path = screens_ / (capture_ + ".png");
            if (GameDriver::captureFrame(path.string())) {
                written_.push_back(capture_);
            } else {
                ADD_FAILURE() << "no picture for " << path;
            }
            // Cleared on failure too, so the capture step never waits forever.
            capture_.clear();
        });
    return driver.run();
}

void* GamePlayer::native() { return QEL::defaultEnginePlatform().mainWindowHandle(); }

// ------------------------------------------------------------------------------------- fixture

void GameRunTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's names keep parallel processes and tests from sharing saves;
    // any leftover from an earlier run is removed first.
    dataHome_ = fs::temp_directory_path() /
                ("quelmar_run_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dataHome_);
    env_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", dataHome_.c_str());
    ASSERT_TRUE(built_.enter("data"));
}

void GameRunTest::TearDown() {
    built_.leave();
    env_.reset();
    std::error_code ignored;
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
    fs::remove_all(dataHome_, ignored);
}

fs::path GameRunTest::copyResources(const std::string& folder) {
    const fs::path start = dataHome_ / folder;
    const fs::path resources = start / "Resources";
    // Emptied first, so a second call with the same folder starts from a fresh copy.
    fs::remove_all(start);
    fs::create_directories(resources);
    for (const fs::directory_entry& entry : fs::directory_iterator(built_.folder() / "Resources")) {
        // Pictures written by hand-started runs are no content.
        if (entry.path().filename() != "screens") {
            fs::copy(entry.path(), resources / entry.path().filename(), fs::copy_options::recursive);
        }
    }
    return start;
}

void GameRunTest::useEdition(const std::string& edition) {
    const fs::path start = copyResources("edition");
    const fs::path config = start / "Resources" / "game.xml";
    std::string text = readFile(config);
    const std::string key = "key=\"edition\" value=\"";
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << "game.xml names no edition";
    const std::size_t from = at + key.size();
    // Only the first param keyed edition changes: with value="base" and edition "gold", from
    // points just past the opening quote, the length runs to the next quote, and those 4
    // characters become "gold".
    text.replace(from, text.find('"', from) - from, edition);
    std::ofstream(config, std::ios::trunc) << text;
    usePathsOf(start);
}

void GameRunTest::writeSaveFile(const std::string& name, const std::string& text) {
    // The save folder is <data home>/<company>/<product>/, both named by the built game.xml.
    pugi::xml_document config;
    ASSERT_TRUE(config.load_file((built_.folder() / "Resources" / "game.xml").c_str()));
    const auto setting = [&](const char* key) {
        return config.document_element().find_child_by_attribute("param", "key", key).attribute("value").value();
    };
    const fs::path folder = dataHome_ / setting("company") / setting("product");
    fs::create_directories(folder);
    // Binary, so the text reaches the file byte for byte.
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << text;
}

// Asks the app context, so it means something only once a run has created it.
fs::path GameRunTest::saveFolder() const { return fs::path(gcAppContext::instance()->savePath()); }

std::string GameRunTest::readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace test

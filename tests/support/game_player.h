#pragma once
// Plays the real game in this process as a player would: a script of steps run one pass of the
// main loop at a time through test::GameDriver, acting only through SDL's event queue (pointer
// moves, clicks, keys, typed text) and looking at the game to decide when to go on. Pictures of the
// screens it passes go to <build>/screens/<name>.png. Only for test folders that link SDL.
//
//   test::GamePlayer player;
//   player.waitFor([] { return test::fullyShown("Title"); });
//   player.capture("title");
//   player.click(512, 480);
//   ...
//   EXPECT_EQ(player.run(), 100500);
//   EXPECT_FALSE(player.stuck());

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "built_resources.h"
#include "scoped_env.h"

class gcAppServices;
class gcGame;
class JCWindow;
class JCWindowManager;

namespace test {

// The running game's pieces; null while none runs (before the set-up made them, after shut-down).
gcAppServices* runningServices();
gcGame* runningGame();
JCWindowManager* runningWindows();
// The loaded window of that name, or null.
JCWindow* loadedWindow(const std::string& name);
// The window is in the visible stack.
bool isVisible(const std::string& name);
// The window is up, its opening has ended and it stands where it is shown.
bool fullyShown(const std::string& name);
// The game has finished loading (its first window may still be opening).
bool gameLoaded();
// No window of the stack is opening, closing or waiting to leave it (a press that lands while one
// is takes nothing below it).
bool screenStill();
// Where the widget of that id in the loaded window stands on screen, in design pixels: its
// transform's world position (the centre of a widget placed by its centre). False when the window
// or the widget is not there.
bool widgetPoint(const std::string& window, std::int32_t id, int& x, int& y);

class GamePlayer {
public:
    using Step = std::function<bool()>;

    // The longest a run may take before it is ended as stuck: about three minutes of passes.
    static constexpr std::int32_t kPassLimit = 60 * 180;
    // A longer limit for a long script (a whole pack of lessons, the main road).
    void setPassLimit(std::int32_t passes) { passLimit_ = passes; }

    GamePlayer();

    // A step that waits: it is asked again every pass until it answers true.
    void then(Step step);
    void waitFor(std::function<bool()> condition) { then(std::move(condition)); }
    // A step that acts once.
    void act(std::function<void()> action);
    // Lets the number of drawn frames pass.
    void waitFrames(std::int32_t count);
    // Waits until the window is up, its opening has ended and it stands where it is shown.
    void waitShown(const std::string& name);
    // Waits until the window has left the stack.
    void waitGone(const std::string& name);
    // Waits until the screen is still (screenStill), or kStillPatience frames at the most.
    void waitStill();
    static constexpr std::int32_t kStillPatience = 120;

    // Once the screen is still, points at a design point and rests there while the widgets notice
    // (buttons show their hover frame first, as under a real pointer).
    void moveTo(int x, int y);
    // Moves there, presses and releases the button (SDL_BUTTON_LEFT or SDL_BUTTON_RIGHT).
    void click(int x, int y, std::uint8_t button = 1);
    // Once the screen is still, clicks the widget of that id of the window where it stands when the
    // step runs (plus an offset); a failure when it is not there.
    void clickWidget(const std::string& window, std::int32_t id, int dx = 0, int dy = 0);
    // One key pressed and released.
    void key(std::int32_t sdlKey);
    // Each character as a key press and release (capitals with shift held), with its text.
    void type(const std::string& text);
    // The next drawn frame is written to <build>/screens/<name>.png; the step waits until it is.
    void capture(const std::string& name);
    // Asks the game to end as a closed window does.
    void quit();

    // Runs the game through its main function with this script and returns its result. The run is
    // ended as stuck (a failure names the step) when the script has not finished in kPassLimit
    // passes. The script may be run again (a restart on the same save folder) after more steps
    // were added.
    std::int32_t run();

    bool stuck() const { return stuck_; }
    bool done() const { return steps_.empty(); }
    std::size_t left() const { return steps_.size(); }
    std::int32_t frames() const { return frames_; }
    // The pictures written so far, by name, in order.
    const std::vector<std::string>& pictures() const { return written_; }
    const std::filesystem::path& pictureFolder() const { return screens_; }

    // The main window's native handle (for the SDL event helpers).
    static void* native();

private:
    std::deque<Step> steps_;
    std::int32_t finished_ = 0;  // steps done over every run, for the stuck report and the trace
    std::int32_t traceEvery_ = 0;  // passes between two window traces; 0: no trace
    std::int32_t frames_ = 0;
    std::string capture_;
    std::vector<std::string> written_;
    std::filesystem::path screens_;
    bool stuck_ = false;
    std::int32_t passLimit_ = kPassLimit;
};

// A whole run's surroundings: a save folder of the test's own (kept across the runs of one test, so
// that a second run is a restart on the same saves) and the built Resources folder as working
// folder.
class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The save folder the game writes (valid once a run has started).
    std::filesystem::path saveFolder() const;
    // Runs the game in another of its shipped editions (editions.xml): a copy of the built Resources
    // whose game.xml names that edition becomes the game's folder, as a player who edits game.xml
    // has it. Call before the first run.
    void useEdition(const std::string& edition);
    // A copy of the built Resources, changed as a test wants it, in a folder of the test's own;
    // returns the folder that holds the copy (the one a game starts in).
    std::filesystem::path copyResources(const std::string& folder);
    // Writes a file of the save folder (players.xml written by hand) before the first run.
    void writeSaveFile(const std::string& name, const std::string& text);
    static std::string readFile(const std::filesystem::path& path);

    std::filesystem::path dataHome_;
    std::unique_ptr<ScopedEnv> env_;
    BuiltResources built_;
};

}  // namespace test

#pragma once
// The puzzle screen controller over fakes of what surrounds it: a profile with items and
// statistics, a current pack and level as property maps, screens that record what they are asked,
// a frame view and HUD controls that record their calls, and a Resources folder in a temporary
// directory holding the documents a test writes.

#include "board_fixture.h"

#include "engine/core/property_map.h"
#include "engine/os/files.h"
#include "engine/os/image.h"
#include "engine/platform/input.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "game/play/gameplay.h"
#include "support/built_resources.h"
#include "support/test_images.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fixture {

struct FakePlayer : gcGameplayPlayer {
    std::int32_t item(const std::string& name) const override {
        const auto found = items.find(name);
        return found != items.end() ? found->second : 0;
    }
    void addStatistic(const std::string& key, std::int32_t amount) override {
        statistics[key] += static_cast<float>(amount);
    }
    float statistic(const std::string& key) const override {
        const auto found = statistics.find(key);
        return found != statistics.end() ? found->second : 0.0f;
    }
    void setStatistic(const std::string& key, float value) override { statistics[key] = value; }
    float musicVolume() const override { return music; }
    bool hasLivesLeft() const override { return lives; }

    std::map<std::string, std::int32_t> items{{"error", 3}, {"hint_start", 2}};
    std::map<std::string, float> statistics{{"level_time_min", 1000.0f}};
    float music = 80.0f;
    bool lives = true;
};

struct FakeProgress : gcGameplayProgress {
    JCPropertyMap* currentPack() override { return &pack; }
    JCPropertyMap* currentLevel() override { return &level; }
    bool isTutorialPack() const override {
        if (onTutorialAsked) {
            onTutorialAsked();
        }
        return tutorial;
    }
    std::int32_t levelCount() const override { return levels; }
    JCPropertyMap* nextLevel() override { return &next; }
    std::int32_t normalPackStars() const override { return stars; }
    std::vector<JCPropertyMap*> openPacksWithStars(std::int32_t value) override {
        offeredStars = value;
        return {&followingPack};
    }
    JCPropertyMap* nextPack() override { return hasNextPack ? &followingPack : nullptr; }
    JCPropertyMap* nextPackFirstLevel() override { return hasNextPack ? &followingFirst : nullptr; }

    JCPropertyMap pack;
    JCPropertyMap level;
    JCPropertyMap next;
    JCPropertyMap followingPack;
    JCPropertyMap followingFirst;
    bool tutorial = false;
    bool hasNextPack = true;
    std::int32_t levels = 12;
    std::int32_t stars = 0;
    std::int32_t offeredStars = -1;
    // Called whenever the controller asks whether the pack is a tutorial (its handlers of 19 to 22
    // ask first): a probe of what the other listeners have done by then.
    std::function<void()> onTutorialAsked;
};

// Records the calls as words: "fade", "hide_fade", "shop", "levels", "end_tutorial",
// "restart_tutorial", "next_step".
struct FakeScreens : gcGameplayScreens {
    bool showFadeTransition(std::function<void()> onShown) override {
        calls.push_back("fade");
        if (!hasFade) {
            return false;
        }
        pendingFade = std::move(onShown);
        return true;
    }
    void hideFadeTransition() override { calls.push_back("hide_fade"); }
    void showShop() override { calls.push_back("shop"); }
    void openLevels() override { calls.push_back("levels"); }
    void endTutorial() override { calls.push_back("end_tutorial"); }
    void restartTutorial() override { calls.push_back("restart_tutorial"); }
    void nextTutorialStep() override { calls.push_back("next_step"); }
    bool showConfirmation(const std::string& name, std::function<void()> onShown, float delay,
                          std::function<void(std::int32_t)> onAnswer, const std::string& price) override {
        calls.push_back("confirm " + name + (price.empty() ? "" : " " + price));
        if (!windows.count(name)) {
            return false;
        }
        shownCallback = std::move(onShown);
        showDelay = delay;
        answer = std::move(onAnswer);
        return true;
    }
    bool showResult(const std::string& name, const gcLevelResult* value) override {
        calls.push_back("result " + name);
        result = value;
        return windows.count(name) != 0;
    }
    bool enqueueWindow(const std::string& name) override {
        calls.push_back("enqueue " + name);
        return windows.count(name) != 0;
    }

    // Answers the confirmation shown last (its on-shown call first).
    void reply(std::int32_t value) {
        if (shownCallback) {
            shownCallback();
        }
        auto callback = std::move(answer);
        answer = nullptr;
        callback(value);
    }

    std::set<std::string> windows{"GP_Finish", "Tutorial_Finish", "Confirm_SecondChance", "Confirm_SecondChanceBuy",
                                  "Confirm_Restart_Finish", "confirm_restart_health_is_empty"};
    std::function<void()> shownCallback;
    std::function<void(std::int32_t)> answer;
    float showDelay = 0.0f;
    const gcLevelResult* result = nullptr;
    bool hasFade = true;
    std::function<void()> pendingFade;
    std::vector<std::string> calls;
};

// Records the calls as words: "save", "lose_life", "trophies", "hint_trophy N", "buy".
struct FakeGame : gcGameplayGame {
    void saveAll() override { calls.push_back("save"); }
    void loseLife() override { calls.push_back("lose_life"); }
    void updateTrophies() override { calls.push_back("trophies"); }
    void updateHintTrophy(std::uint32_t count) override { calls.push_back("hint_trophy " + std::to_string(count)); }
    bool secondChanceExists() const override { return productExists; }
    bool secondChanceValid() const override { return productValid; }
    std::string secondChancePrice() const override { return "TEST"; }
    void buySecondChance() override { calls.push_back("buy"); }

    bool productExists = true;
    bool productValid = true;
    std::vector<std::string> calls;
};

struct FakeFrame : gcGameplayFrame {
    bool load(const gcBoardSettings&) override {
        calls.push_back("load");
        return loads;
    }
    void update() override { calls.push_back("update"); }
    void drawBlocks() override { calls.push_back("blocks"); }
    void drawStrips() override { calls.push_back("strips"); }
    void drawHighlight() override { calls.push_back("highlight"); }
    void drawOverlay() override { calls.push_back("overlay"); }
    void loadResources() override {}
    void releaseResources() override {}
    void onCommand(const std::deque<std::string>& tokens) override {
        calls.push_back("command " + (tokens.empty() ? std::string() : tokens.front()));
    }
    void setErrorCapacity(std::int32_t value) override { capacity = value; }
    void clearErrorMarks() override { calls.push_back("clear_marks"); }
    void setErrorCount(std::int32_t value) override { count = value; }
    std::int32_t shownScore() const override { return score; }
    void setShownScore(std::int32_t value) override { score = value; }

    bool loads = true;
    std::int32_t capacity = -1;
    std::int32_t count = -1;
    std::int32_t score = 0;
    std::vector<std::string> calls;
};

struct FakeControls : gcGameplayControls {
    void addDelegate(gcControl_Delegate* value) override { delegate = value; }
    bool isCheckModeOn() const override { return checkOn; }
    void setHintCount(std::int32_t value) override { hintCount = value; }
    std::int32_t onMouseDown(std::int32_t code) override {
        calls.push_back("down " + std::to_string(code));
        return 0;
    }
    std::int32_t onMouseUp(std::int32_t code) override {
        calls.push_back("up " + std::to_string(code));
        return 0;
    }
    std::int32_t onMouseMove() override { return 0; }
    void onCommand(const std::deque<std::string>& tokens) override {
        std::string text;
        for (const std::string& token : tokens) {
            text += (text.empty() ? "" : " ") + token;
        }
        commands.push_back(text);
    }
    std::int32_t update() override { return 0; }
    void draw() override { calls.push_back("draw"); }
    void loadResources() override {}
    void releaseResources() override {}

    gcControl_Delegate* delegate = nullptr;
    bool checkOn = true;
    std::int32_t hintCount = -1;
    std::vector<std::string> calls;
    std::vector<std::string> commands;
};

// Counts the controller's plain events (4 to 11) and remembers the text of 11.
class PlainEvents : public QEL::gListener, public test::RecordedEntries {
public:
    explicit PlainEvents(QEL::gEventManager& events) {
        listen<4>();
        listen<5>();
        listen<6>();
        listen<7>();
        listen<8>();
        listen<9>();
        listen<10>();
        addHandler(11, Closure<void(std::string)>::member<&PlainEvents::onText>(this));
        events.addListener(this);
    }
private:
    template <int Id>
    void listen() {
        addHandler(Id, Closure<void()>::member<&PlainEvents::heard<Id>>(this));
    }
    template <int Id>
    void heard() {
        entries.push_back(std::to_string(Id));
    }
    void onText(std::string text) { entries.push_back("11 " + text); }
};

// A Resources folder of its own for each test, with the group "gp" the test fills.
class GameplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fresh fakes (a test may run SetUp again for each case of a table).
        player = FakePlayer();
        hasPlayer = true;
        progress = FakeProgress();
        screens = FakeScreens();
        game = FakeGame();
        edition = JCPropertyMap();
        gameplayMap = JCPropertyMap();
        // The engine's settings record clears the engine objects when it is first made: make it now.
        QEL::appSettings();
        repository = std::make_unique<QEL::JC_REPOSITORY>();
        previous_ = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("quelmar_gp_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "Resources" / "gp");
        root_ = std::filesystem::canonical(root_);
        test::usePathsOf(root_);
        QEL::gEngineObjects.repository = repository.get();
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        write("settings.xml", R"(<settings sunime_one="10" sunime_bonus="50" max_hints="4"/>)");
        write("effects.xml", R"(<effects><settings><param key="open_delay" value="0"/></settings></effects>)");
        gameplayMap.setString("settings", "gp settings.xml");
        gameplayMap.setString("effects", "gp effects.xml");
        progress.pack.setString("background", "gp paper.png");
    }

    void TearDown() override {
        gameplay.reset();
        QEL::gEngineObjects.repository = nullptr;
        repository.reset();
        QEL::gEngineCallbacks.frameTime = 0.0f;
        std::filesystem::current_path(previous_);
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }

    // A file of the group "gp" (written before the group is registered).
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "Resources" / "gp" / name, std::ios::binary) << text;
    }

    // A picture of the group: a white image of the size, as PNG.
    void writePicture(const std::string& name, int width, int height) {
        const std::vector<std::uint8_t> png = os::encodePng(test::filledImage(width, height, 0xFF));
        write(name, std::string(png.begin(), png.end()));
    }

    // The controller's links to the test's events, maps and fakes.
    gcGameplayLinks fakeLinks() {
        gcGameplayLinks links;
        links.events = &events;
        links.edition = &edition;
        links.gameplay = &gameplayMap;
        links.currentPlayer = [this]() -> gcGameplayPlayer* { return hasPlayer ? &player : nullptr; };
        links.progress = &progress;
        links.screens = &screens;
        links.game = &game;
        return links;
    }

    // Registers the group and builds the controller with the fakes (the frame and the controls
    // unless told otherwise), then reads the two set-up documents.
    void build(bool withFrame = true, bool withControls = true) {
        ASSERT_EQ(repository->load("gp"), 1);
        gameplay = std::make_unique<gcGameplay>(fakeLinks(), nullptr,
                                                withFrame ? fakeFrameMaker() : gcGameplay::FrameMaker());
        if (withControls) {
            auto owned = std::make_unique<FakeControls>();
            controls = owned.get();
            gameplay->setControls(std::move(owned));
        }
        gameplay->loadSettings();
        gameplay->loadEffects();
    }

    // Makes a fake frame and remembers it as `frame`.
    gcGameplay::FrameMaker fakeFrameMaker() {
        return [this](const gcBoardSettings&) {
            auto owned = std::make_unique<FakeFrame>();
            frame = owned.get();
            return owned;
        };
    }

    // Writes the picture as a level file of the group and loads it.
    bool loadPicture(const std::vector<std::string>& rows, const std::string& file = "level.xml") {
        write(file, levelXml(rows));
        repository->loadGroup("gp");  // a file written after the group was registered
        return gameplay->loadLevel("gp " + file);
    }

    // The mouse at the centre of the cell.
    void pointAt(std::int32_t column, std::int32_t row) {
        const QEL::JS_VECTOR2 centre = gameplay->settings().cellCentre(column, row);
        input.mousePoint.x = static_cast<std::int32_t>(centre.x);
        input.mousePoint.y = static_cast<std::int32_t>(centre.y);
    }

    // A press at one cell, a move to another and the release, as the input road delivers them.
    void drag(gcCellPos from, gcCellPos to, std::int32_t button = 1) {
        pointAt(from.column, from.row);
        input.keys[button] = 1;
        gameplay->onMouseDown(button);
        pointAt(to.column, to.row);
        gameplay->onMouseMove();
        input.keys[button] = -1;
        gameplay->onMouseUp(button);
        input.keys[button] = 0;
    }

    // Updates as the game object does: the controller, then the queued events.
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            gameplay->update();
            events.dispatchQueued();
        }
    }

    QEL::JC_INPUT input;  // slots 17 and 19 point at it
    std::unique_ptr<QEL::JC_REPOSITORY> repository;
    QEL::gEventManager events;
    JCPropertyMap edition;
    JCPropertyMap gameplayMap;
    FakePlayer player;
    bool hasPlayer = true;
    FakeProgress progress;
    FakeScreens screens;
    FakeGame game;
    FakeFrame* frame = nullptr;
    FakeControls* controls = nullptr;
    std::unique_ptr<gcGameplay> gameplay;
    EventLog log{events};
    PlainEvents plain{events};

private:
    std::filesystem::path previous_;
    std::filesystem::path root_;
};

}  // namespace fixture

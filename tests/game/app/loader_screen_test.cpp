// The loading screen: the splash timeline with its key presses, the rule that ends loading, the
// screen's document (missing document, missing splash files, no back colour), destruction while
// the set-up still runs, and the shipped screen over the built Resources, drawn offscreen into the
// build tree (loading_splash.png, loading_screen.png) for a person to look at.

#include "game/app/loader_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/os/image.h"
#include "engine/resources/repository.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"
#include "support/test_images.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 0.25f;  // exact in binary: splash times add up without rounding

// A window that does nothing on clicks: the fade cover of the tests.
class CoverWindow : public JCWindow {
public:
    std::int32_t onButtonClicked(std::int32_t) override { return 0; }
};

std::int32_t finishAtOnce(QEL::JC_LOADER* loader) {
    loader->setProgress(100);
    return 1;
}

// The splash elements of a document: one per file name, centred on the screen.
std::string splashElements(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& file : files) {
        text += "<splash><FILE>" + file + "</FILE><POS>512 384</POS><HOT_SPOT/></splash>";
    }
    return text;
}

// A Resources folder of the test's own with screen_loading.xml and splash pictures, made the
// engine's working folder, a repository that knows the document, the real renderer offscreen
// and a window manager that may hold "Fade_Transition".
class LoaderScreen : public ::testing::Test {
protected:
    static constexpr const char* kAttributes = R"(time_per_splash="1.0" time_fade="0.5" back_color="255 40 80 120")";

    void SetUp() override {
        QEL::appSettings();
        previousFolder_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("quelmar_loader_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(resources() / "data/share/main/other");
        fs::create_directories(resources() / "splash");
        ASSERT_TRUE(os::writePng((resources() / "splash/one.png").string(), test::filledImage(200, 100, 0xFF)));
        ASSERT_TRUE(os::writePng((resources() / "splash/two.png").string(), test::filledImage(300, 150, 0x80)));
        ASSERT_NO_FATAL_FAILURE(screen_.open("loading screen", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        savedRepository_ = QEL::gEngineObjects.repository;
        savedFrameTime_ = QEL::gEngineCallbacks.frameTime;
        QEL::gEngineCallbacks.frameTime = kFrame;
    }

    void TearDown() override {
        loader_.reset();
        windows_.clear();
        QEL::gEngineCallbacks.frameTime = savedFrameTime_;
        QEL::gEngineObjects.repository = savedRepository_;
        repository_.reset();
        QEL::gEngineCallbacks.renderer = nullptr;
        screen_.close();
        fs::current_path(previousFolder_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path resources() const { return root_ / "Resources"; }

    // Writes the document (none for an empty text) and makes the screen from it.
    void make(const std::string& splashes, const std::string& attributes = kAttributes,
              QEL::JS_LOADER_ROUTINE routine = &finishAtOnce) {
        if (!splashes.empty()) {
            std::ofstream(resources() / "data/share/main/other/screen_loading.xml")
                << "<screen_loading><splashes " << attributes << ">" << splashes << "</splashes></screen_loading>";
        }
        test::usePathsOf(root_);
        loader_.reset();
        // A repository of its own for every screen: it reads the document as it is now.
        repository_ = std::make_unique<QEL::JC_REPOSITORY>();
        QEL::gEngineObjects.repository = repository_.get();
        const std::int32_t loaded = repository_->load("data/share/main/other");
        if (!splashes.empty()) {
            ASSERT_EQ(loaded, 1);
        }
        loader_ = std::make_unique<gcLoaderScreen>(windows_, routine);
    }
    void makeWithTwoSplashes() { make(splashElements({"splash/one.png", "splash/two.png"})); }

    // "Fade_Transition", fading in and out over half a second.
    JCWindow* addFadeWindow() {
        auto* window = new CoverWindow;
        pugi::xml_document document;
        document.load_string(R"(<w _name="Fade_Transition" _typeOpen="SH_FADE" _typeClose="SH_FADE"
                                   _timeShow="0.5" _timeHide="0.5" _layer="100"/>)");
        window->loadDescription(document.first_child());
        window->layout();
        window->manager = &windows_;
        windows_.loaded.push_back(window);
        return window;
    }

    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            loader_->update();
        }
    }
    // Ticks (asking isDone as the draw callback does) until loading ends; the frames it took, or -1
    // after the limit.
    int framesUntilDone(int limit = 200) {
        for (int frame = 0; frame < limit; ++frame) {
            if (loader_->isDone()) {
                return frame;
            }
            tick();
        }
        return -1;
    }

    fs::path root_;
    fs::path previousFolder_;
    test::OffscreenRenderer screen_;
    std::unique_ptr<QEL::JC_REPOSITORY> repository_;
    QEL::JC_REPOSITORY* savedRepository_ = nullptr;
    float savedFrameTime_ = 0.0f;
    JCWindowManager windows_{nullptr};
    std::unique_ptr<gcLoaderScreen> loader_;
};

// ------------------------------------------------------------------------------ the document

TEST_F(LoaderScreen, ReadsTheTimesTheBackColourAndTheSplashesThatExist) {
    ASSERT_NO_FATAL_FAILURE(make(splashElements({"splash/one.png", "splash/missing.png", "splash/two.png"})));
    EXPECT_FLOAT_EQ(loader_->timePerSplash, 1.0f);
    EXPECT_FLOAT_EQ(loader_->fadeTime, 0.5f);
    ASSERT_EQ(loader_->splashCount(), 2);  // the missing file is skipped
    EXPECT_EQ(loader_->splashes[0]->texture->width, 200);
    EXPECT_EQ(loader_->splashes[1]->texture->width, 300);
    // Centred on POS.
    EXPECT_FLOAT_EQ(loader_->splashes[0]->transform->position.x, 512.0f);
    EXPECT_FLOAT_EQ(loader_->splashes[0]->transform->pivot.x, 100.0f);
    EXPECT_FLOAT_EQ(loader_->splashes[0]->transform->pivot.y, 50.0f);

    // The back colour: a 2 x 2 texture over the whole screen, centred.
    ASSERT_NE(loader_->backTexture(), nullptr);
    EXPECT_EQ(loader_->backTexture()->width, 2);
    EXPECT_EQ(loader_->backSprite.texture, loader_->backTexture());
    EXPECT_FLOAT_EQ(loader_->backSprite.width(), 1024.0f);
    EXPECT_FLOAT_EQ(loader_->backSprite.height(), 768.0f);
    EXPECT_FLOAT_EQ(loader_->backSprite.transform->position.x, 512.0f);
    EXPECT_FLOAT_EQ(loader_->backSprite.transform->position.y, 384.0f);
}

// Whatever the document lacks, the screen still ends loading once the set-up reports 100.
TEST_F(LoaderScreen, AMissingDocumentSplashFilesOrBackColourStillEndLoading) {
    struct Case {
        const char* name;
        std::string splashes;  // empty: no document at all
        std::string attributes;
        bool backColour;
    };
    const std::vector<Case> cases = {
        {"no document", "", "", false},
        {"no splash element", " ", LoaderScreen::kAttributes, true},
        {"no splash file present", splashElements({"splash/none.png", "Splash/one.png"}), LoaderScreen::kAttributes, true},
        {"no back colour", splashElements({"splash/one.png"}), R"(time_per_splash="1.0")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(resources() / "data/share/main/other/screen_loading.xml");
        ASSERT_NO_FATAL_FAILURE(make(c.splashes, c.attributes));
        EXPECT_EQ(loader_->backTexture() != nullptr, c.backColour);
        if (!c.backColour) {
            // The back sprite keeps the renderer's default texture and its own white.
            EXPECT_EQ(loader_->backSprite.texture, screen_.renderer()->defaultTexture());
            EXPECT_EQ(loader_->backSprite.vertexArray()[0].color, 0xFFFFFFFFu);
        }
        EXPECT_FALSE(loader_->isDone());  // progress 0
        loader_->setProgress(100);
        // Splashes present take their time; none: done at once (no fade window here).
        const int expected = loader_->splashCount() == 0 ? 0 : 4;
        EXPECT_EQ(framesUntilDone(), expected);
        loader_.reset();
    }
}

// ------------------------------------------------------------------------------ the timeline

// Steps of a timeline: a frame of update, or a key press; after each the splash on screen and the
// fade-outs started so far.
TEST_F(LoaderScreen, SplashesLeaveOnTheirTimeOrAtAKeyPress) {
    enum Action { FRAME, PRESS };
    struct Step {
        Action action;
        std::int32_t index;  // the splash index afterwards
        std::size_t fades;   // fade-outs started so far
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"time only: four frames a splash",
         {{FRAME, 0, 0}, {FRAME, 0, 0}, {FRAME, 0, 0}, {FRAME, 1, 1}, {FRAME, 1, 1}, {FRAME, 1, 1}, {FRAME, 1, 1},
          {FRAME, 2, 2}, {FRAME, 2, 2}}},
        {"a press moves on at once and the next splash gets its whole time",
         {{FRAME, 0, 0}, {FRAME, 0, 0}, {PRESS, 1, 1}, {FRAME, 1, 1}, {FRAME, 1, 1}, {FRAME, 1, 1}, {FRAME, 2, 2}}},
        {"a press during the last splash ends the splash phase", {{PRESS, 1, 1}, {PRESS, 2, 2}}},
        {"presses after the last splash change nothing",
         {{PRESS, 1, 1}, {PRESS, 2, 2}, {PRESS, 2, 2}, {PRESS, 2, 2}, {FRAME, 2, 2}, {PRESS, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fades that outlast the test: the fade bots count the fade-outs started.
        ASSERT_NO_FATAL_FAILURE(make(splashElements({"splash/one.png", "splash/two.png"}),
                                     R"(time_per_splash="1.0" time_fade="100")"));
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            if (step.action == FRAME) {
                tick();
            } else {
                loader_->nextSplash();
            }
            EXPECT_EQ(loader_->splashIndex, step.index);
            EXPECT_EQ(loader_->fadeBots.size(), step.fades);
        }
        loader_.reset();
    }
}

TEST_F(LoaderScreen, ASplashFadesOutOverItsFadeTimeTowardsTransparentWhite) {
    ASSERT_NO_FATAL_FAILURE(makeWithTwoSplashes());
    QEL::JC_QUAD* first = loader_->splashes[0];
    EXPECT_EQ(first->vertexArray()[0].color, 0xFFFFFFFFu);
    EXPECT_TRUE(loader_->skipSplash());  // starts the fade of splash 0
    ASSERT_EQ(loader_->fadeBots.size(), 1u);
    tick(2);  // the first tick writes the start; the second half way (callers advance the index)
    EXPECT_EQ(loader_->splashIndex, 0);
    const std::uint32_t alpha = first->vertexArray()[0].color >> 24;
    EXPECT_GT(alpha, 100u);
    EXPECT_LT(alpha, 160u);
    tick();
    EXPECT_EQ(first->vertexArray()[0].color, gcLoaderScreen::kFadedColor);
    EXPECT_TRUE(loader_->fadeBots.empty());

    loader_->splashIndex = loader_->splashCount();
    EXPECT_FALSE(loader_->skipSplash());  // no splash at the index
}

// ------------------------------------------------------------------------------ the done rule

TEST_F(LoaderScreen, LoadingEndsWithTheSetUpTheSplashesAndTheOpenedFade) {
    enum Fade { ABSENT, OPENING, OPENED };
    struct Case {
        std::int32_t progress;
        bool splashesDone;
        Fade fade;
        bool done;
    };
    const std::vector<Case> cases = {
        {40, false, ABSENT, false},   {40, false, OPENING, false}, {40, true, ABSENT, false},
        {40, true, OPENING, false},   {100, false, ABSENT, false}, {100, false, OPENING, false},
        {100, true, ABSENT, true},    {100, true, OPENING, false}, {100, true, OPENED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("progress " + std::to_string(c.progress) + (c.splashesDone ? ", splashes done" : "") +
                     (c.fade == ABSENT ? ", no fade window" : c.fade == OPENING ? ", fade opening" : ", fade opened"));
        windows_.clear();
        ASSERT_NO_FATAL_FAILURE(makeWithTwoSplashes());
        JCWindow* fade = c.fade == ABSENT ? nullptr : addFadeWindow();
        if (c.splashesDone) {
            loader_->nextSplash();
            loader_->nextSplash();
        }
        loader_->setProgress(c.progress);
        const bool first = loader_->isDone();
        if (fade != nullptr) {
            // The fade is shown only once the set-up and the splashes are done.
            EXPECT_EQ(fade->shown, c.progress == 100 && c.splashesDone);
        }
        if (c.fade == OPENED) {
            EXPECT_FALSE(first);
            for (int frame = 0; frame < 8 && !loader_->fadeShown; ++frame) {
                tick();
            }
            ASSERT_TRUE(loader_->fadeShown);
            // Its closure was taken back and it closes while the first game window opens.
            EXPECT_TRUE(fade->inTransition);
            EXPECT_FALSE(static_cast<bool>(fade->closures.onShown));
            EXPECT_EQ(loader_->isDone(), c.done);
        } else {
            EXPECT_EQ(first, c.done);
        }
        loader_.reset();
    }
}

TEST_F(LoaderScreen, ASetUpThatFinishesEarlyDoesNotShortenTheSplashes) {
    ASSERT_NO_FATAL_FAILURE(makeWithTwoSplashes());
    JCWindow* fade = addFadeWindow();
    ASSERT_TRUE(loader_->start());
    // The result is published first, then the progress reaches 100: wait for the second.
    while (loader_->progress() < 100) {
        std::this_thread::yield();
    }
    ASSERT_NE(loader_->exitCode(), 259);
    for (int frame = 0; frame < 7; ++frame) {
        EXPECT_FALSE(loader_->isDone());
        EXPECT_FALSE(fade->shown) << "frame " << frame;
        tick();
    }
    tick();  // two seconds: both splashes are done
    EXPECT_TRUE(loader_->splashesDone());
    EXPECT_FALSE(loader_->isDone());
    EXPECT_TRUE(fade->shown);
    EXPECT_EQ(framesUntilDone(), 2);  // the half second of the fade's opening
}

TEST_F(LoaderScreen, KeyPressesAfterTheLastSplashStillLetLoadingEnd) {
    ASSERT_NO_FATAL_FAILURE(makeWithTwoSplashes());
    for (int press = 0; press < 5; ++press) {
        loader_->nextSplash();
    }
    EXPECT_EQ(loader_->splashIndex, loader_->splashCount());
    loader_->setProgress(100);
    EXPECT_TRUE(loader_->isDone());
}

TEST_F(LoaderScreen, StartPlaysTheAnimationFromItsFirstFrame) {
    ASSERT_NO_FATAL_FAILURE(makeWithTwoSplashes());
    loader_->animation.setFrameCount(4);
    loader_->animation.setFrame(2);
    ASSERT_TRUE(loader_->start());
    EXPECT_TRUE(loader_->animation.playing);
    EXPECT_EQ(loader_->animation.currentFrame(), 0);
    EXPECT_EQ(loader_->animation.step, 1);
}

// ------------------------------------------------------------------------------ destruction

std::atomic<bool> gDestroying{false};

// Reads the first splash once the screen is being destroyed, as a set-up step still running at
// exit would use the screen.
std::int32_t readSplashWhileDestroyed(QEL::JC_LOADER* loader) {
    while (!gDestroying.load()) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto* screen = static_cast<gcLoaderScreen*>(loader);
    const std::uint32_t color = screen->splashes.front()->vertexArray()[0].color;
    loader->setProgress(100);
    return color == 0xFFFFFFFFu ? 1 : -112;
}

class DestroyedScreen : public gcLoaderScreen {
public:
    using gcLoaderScreen::gcLoaderScreen;
    ~DestroyedScreen() override { gDestroying.store(true); }
};

TEST_F(LoaderScreen, DestroyingTheScreenWaitsForTheSetUpFirst) {
    ASSERT_NO_FATAL_FAILURE(makeWithTwoSplashes());
    loader_.reset();
    gDestroying.store(false);
    auto screen = std::make_unique<DestroyedScreen>(windows_, &readSplashWhileDestroyed);
    ASSERT_EQ(screen->splashCount(), 2);
    ASSERT_TRUE(screen->start());
    screen.reset();  // under ASan a splash freed before the worker ends is reported here
    EXPECT_TRUE(gDestroying.load());
}

// ------------------------------------------------------------------------------ shipped content

class ShippedLoaderScreen : public ::testing::Test {
protected:
    void SetUp() override {
        QEL::appSettings();
        ASSERT_TRUE(built_.enter("data/share/main/other/screen_loading.xml"));
        ASSERT_NO_FATAL_FAILURE(screen_.open("loading screen", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        QEL::gEngineObjects.repository = &repository_;
        savedFrameTime_ = QEL::gEngineCallbacks.frameTime;
        QEL::gEngineCallbacks.frameTime = 1.0f / 30.0f;
        for (const char* group : {"data/share/main/other", "data/share/image/backgrounds", "data/share/image/loading"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
    }
    void TearDown() override {
        if (loader_ != nullptr) {
            loader_->background.releaseTexture();
            loader_->logo.releaseTexture();
            loader_->animation.releaseTexture();
            loader_.reset();
        }
        QEL::gEngineCallbacks.frameTime = savedFrameTime_;
        QEL::gEngineObjects.repository = nullptr;
        QEL::gEngineCallbacks.renderer = nullptr;
        screen_.close();
        built_.leave();
    }

    void drawTo(const std::string& file) {
        QEL::JC_RENDERER* renderer = screen_.renderer();
        ASSERT_EQ(renderer->beginFrame(), 1);
        loader_->draw();
        ASSERT_NO_FATAL_FAILURE(screen_.capture());
        renderer->endFrame();
        EXPECT_TRUE(os::writePng((test::buildFolder() / file).string(), screen_.image()));
    }

    test::BuiltResources built_;
    test::OffscreenRenderer screen_;
    QEL::JC_REPOSITORY repository_;
    float savedFrameTime_ = 0.0f;
    JCWindowManager windows_{nullptr};
    std::unique_ptr<gcLoaderScreen> loader_;
};

TEST_F(ShippedLoaderScreen, LoadsDrawsItsSplashesAndEndsOnTheLogoAndTheAnimation) {
    loader_ = std::make_unique<gcLoaderScreen>(windows_, &finishAtOnce);
    // As the start-up does: the three sprites take their textures, then the thread starts.
    loader_->background.acquireTexture();
    loader_->logo.acquireTexture();
    loader_->animation.acquireTexture();
    EXPECT_TRUE(loader_->background.hasTexture());
    EXPECT_TRUE(loader_->logo.hasTexture());
    EXPECT_TRUE(loader_->animation.hasTexture());
    EXPECT_EQ(loader_->animation.frameCount(), 16);
    EXPECT_FLOAT_EQ(loader_->animation.width(), 96.0f);
    ASSERT_EQ(loader_->splashCount(), 2);
    ASSERT_NE(loader_->backTexture(), nullptr);
    EXPECT_FLOAT_EQ(loader_->timePerSplash, 2.0f);
    EXPECT_FLOAT_EQ(loader_->fadeTime, 0.5f);
    ASSERT_TRUE(loader_->start());

    // The first splash: the engine's seal on the paper colour, which covers the whole screen.
    loader_->update();
    ASSERT_NO_FATAL_FAILURE(drawTo("loading_splash.png"));
    EXPECT_EQ(screen_.at(8, 8), (test::Rgb{244, 238, 225}));
    EXPECT_EQ(screen_.at(1015, 760), (test::Rgb{244, 238, 225}));

    // Through both splashes (two seconds each); no window list here, so loading ends with them.
    int frames = 0;
    while (!loader_->isDone() && frames < 300) {
        loader_->update();
        ++frames;
    }
    EXPECT_TRUE(loader_->isDone());
    EXPECT_GE(frames, 118);
    EXPECT_LE(frames, 122);
    // The last splash has faded; the picture shows the circle nearly drawn.
    for (int frame = 0; frame < 24 || (loader_->animation.currentFrame() != 10 && frame < 60); ++frame) {
        loader_->update();
    }
    ASSERT_NO_FATAL_FAILURE(drawTo("loading_screen.png"));
    // The paper shows where nothing is drawn, and the logo's ink where its name is written.
    const test::Rgb paper = screen_.at(150, 650);
    EXPECT_GT(paper.r, 200);
    EXPECT_GT(paper.r, paper.b);
    int inkPixels = 0;
    for (int x = 312; x < 712; x += 2) {
        const test::Rgb pixel = screen_.at(x, 290);
        inkPixels += pixel.r < 80 && pixel.g < 80 && pixel.b < 80 ? 1 : 0;
    }
    EXPECT_GT(inkPixels, 10);
}

}  // namespace

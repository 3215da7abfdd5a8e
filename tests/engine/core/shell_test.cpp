/*
 * Drives the engine shell through a fake clock and a fake platform and checks what callers can
 * observe. It covers the start-up order and failures of engineInit, the frame loop of engineRun
 * and engineStepFrame under update and draw caps, shutdown, default settings and command-line
 * parsing. Probe objects stand in for script callbacks: each places its own JS_CALLBACK record in
 * gEngineCallbacks, counts its calls and runs a per-test action that can advance the fake clock or
 * clear the running flag. Engine state lives in globals shared by every test, so the fixture
 * resets the callback table and settings on both sides of each test and shuts the engine down
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/property_map.h"
#include "support/fake_clock.h"
#include "support/fake_engine_platform.h"

namespace {

using QEL::appSettings;
using QEL::gEngineCallbacks;
using QEL::gEngineObjects;

// A callback slot that counts its calls and runs an action.
struct Probe {
    // Handed to the engine by address; userWord carries this Probe so the captureless function can
    // find it again.
    QEL::JS_CALLBACK record;
    int calls = 0;
    // What the callback returns to the engine; init.result = 7, for example, becomes engineInit's
    // return value.
    std::int32_t result = 1;
    // Runs after the count is bumped, so inside it calls already includes the current call:
    // draw.calls is 5 during the fifth draw.
    std::function<void()> action;

    Probe() {
        // Storing this ties the record to this object's address, and a copied or moved Probe would
        // still report to the original, so probes stay in place as fixture members.
        record.userWord = reinterpret_cast<std::intptr_t>(this);
        // Captureless, so it converts to a plain function pointer; the engine hands userWord back
        // as self.
        record.function = [](std::intptr_t self) {
            auto* probe = reinterpret_cast<Probe*>(self);
            ++probe->calls;
            if (probe->action) {
                probe->action();
            }
            return probe->result;
        };
    }
};

// Nothing in the table or the engine objects points to an object the shell deleted.
void expectNoEngineObjects() {
    EXPECT_EQ(gEngineCallbacks.input, nullptr);
    EXPECT_EQ(gEngineCallbacks.mousePoint, nullptr);
    EXPECT_EQ(gEngineCallbacks.renderer, nullptr);
    EXPECT_EQ(gEngineCallbacks.soundManager, nullptr);
    EXPECT_EQ(gEngineCallbacks.stepFrame, nullptr);
    EXPECT_EQ(gEngineCallbacks.releaseResource, nullptr);
    EXPECT_EQ(gEngineObjects.input, nullptr);
    EXPECT_EQ(gEngineObjects.mainWindow, nullptr);
    EXPECT_EQ(gEngineObjects.renderer, nullptr);
    EXPECT_EQ(gEngineObjects.frameTimer, nullptr);
    EXPECT_EQ(gEngineObjects.soundManager, nullptr);
    EXPECT_EQ(gEngineObjects.repository, nullptr);
}

// The shell on a fake clock and a fake platform; every test starts from fresh settings and an
// empty table and shuts the engine down afterwards.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Assigning a value-initialised table drops every slot a previous test left behind.
        gEngineCallbacks = QEL::JS_ENGINE_CALLBACKS{};
        QEL::engineResetSettings();  // the limiter timer starts on the fake clock
    }
    void TearDown() override {
        // Shutdown comes before the table is cleared so it still sees this test's slots and
        // objects; many tests already shut down themselves, so this second call must be harmless.
        QEL::engineShutdown();
        gEngineCallbacks = QEL::JS_ENGINE_CALLBACKS{};
        QEL::engineResetSettings();
    }

    // engineInit with an init callback that succeeds.
    void start(std::int32_t updateCap, std::int32_t drawCap) {
        // init has to be set before engineInit, which otherwise returns -108, as a later test
        // shows.
        gEngineCallbacks.init = &init.record;
        ASSERT_EQ(QEL::engineInit(""), 1);
        // A cap of 0 lets every pass run, as the first test shows; 60 limits passes to 60 a
        // second.
        appSettings().updateCap = updateCap;
        appSettings().drawCap = drawCap;
        gEngineCallbacks.update = &update.record;
        gEngineCallbacks.draw = &draw.record;
        gEngineCallbacks.onStart = &onStart.record;
        gEngineCallbacks.onExit = &onExit.record;
    }

    // The position of the last logged call with that name, or -1.
    int lastCall(const std::string& name) const {
        const auto& calls = platform.calls;
        // Searches from the back so the last match wins: for calls {a, b, a}, rend() minus the
        // iterator at the final a is 3, and subtracting 1 gives index 2.
        const auto it = std::find(calls.rbegin(), calls.rend(), name);
        return it == calls.rend() ? -1 : static_cast<int>(calls.rend() - it) - 1;
    }

    test::FakeClock clock;
    // Declared after clock because members initialise in declaration order and this one is built
    // from clock.
    test::ScopedClock useClock{clock};
    test::FakeEnginePlatform platform;
    // One probe for each slot the tests watch; start() puts their records into the table.
    Probe init, update, draw, onStart, onExit;
};

TEST_F(ShellTest, WithoutCapsEveryPassUpdatesAndDrawsWithoutSleeping) {
    start(0, 0);
    // Each update costs 7 ms of fake time, so the published frame time settles at 0.007 s.
    update.action = [&] { clock.advance(7); };
    draw.action = [&] {
        // The fifth draw clears running, so onExit runs after exactly five full passes.
        if (draw.calls == 5) {
            appSettings().running = false;
        }
    };
    QEL::engineRun();

    EXPECT_EQ(onStart.calls, 1);
    EXPECT_EQ(update.calls, 5);
    EXPECT_EQ(draw.calls, 5);
    EXPECT_EQ(platform.count("endFrame"), 5);
    EXPECT_EQ(platform.count("ageKeys"), 5);
    EXPECT_EQ(platform.count("pumpMessages"), 5);
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_FLOAT_EQ(gEngineCallbacks.frameTime, 0.007f);
    EXPECT_EQ(onExit.calls, 1);
}

TEST_F(ShellTest, AnEarlyUpdatePassSleepsTheRestOfItsSlotAndDoesNothingElse) {
    start(60, 0);
    // Drops the calls logged by engineInit so only the ticks below are checked.
    platform.calls.clear();

    // With a cap of 60 each slot lasts 1000 / 60 = 16.67 ms.
    QEL::engineUpdateTick();  // no time has passed since the limiter started
    // A draw tick after a skipped update must do nothing either.
    QEL::engineDrawTick();
    EXPECT_EQ(clock.sleeps, std::vector<std::uint32_t>{16});  // 1/60 s, truncated
    EXPECT_EQ(update.calls, 0);
    EXPECT_TRUE(platform.calls.empty());  // no ageing, no pump, no frame
    EXPECT_EQ(gEngineCallbacks.frameTime, 0.0f);

    QEL::engineUpdateTick();  // 16 ms < 16.67 ms: sleeps the truncated remainder, 0 ms
    EXPECT_EQ(clock.sleeps, (std::vector<std::uint32_t>{16, 0}));
    EXPECT_EQ(update.calls, 0);

    // Elapsed time is now 17 ms, past the 16.67 ms slot, so this pass updates; its frame time of
    // 0.017 s includes the 16 ms slept earlier.
    clock.advance(1);
    QEL::engineUpdateTick();
    EXPECT_EQ(update.calls, 1);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"ageKeys", "pumpMessages"}));
    // The published frame time covers the whole interval since the previous executed update.
    EXPECT_FLOAT_EQ(gEngineCallbacks.frameTime, 0.017f);

    // The frame timer clamps what it publishes to maximum, so 500 ms later the frame time reads
    // 1/30 s rather than 0.5 s.
    gEngineObjects.frameTimer->maximum = 1.0f / 30.0f;
    clock.advance(500);
    QEL::engineUpdateTick();
    EXPECT_EQ(update.calls, 2);
    EXPECT_FLOAT_EQ(gEngineCallbacks.frameTime, 1.0f / 30.0f);
}

TEST_F(ShellTest, OnlyAPassWhoseUpdateRanAccountsItsFrameTimeAndDraws) {
    start(60, 0);
    // 20 ms exceeds the slot, so the update runs and its frame time goes into drawAccumulator
    // once.
    clock.advance(20);
    QEL::engineUpdateTick();
    QEL::engineDrawTick();
    EXPECT_EQ(draw.calls, 1);
    EXPECT_FLOAT_EQ(appSettings().drawAccumulator, 0.020f);

    QEL::engineUpdateTick();  // early: sleeps
    QEL::engineDrawTick();
    EXPECT_EQ(draw.calls, 1);
    EXPECT_FLOAT_EQ(appSettings().drawAccumulator, 0.020f);  // the same frame time is not added again
}

// The game advances only in its draws, by the frame time of the last update: with both caps at 60
// every update must draw, or the game clock falls behind. Updates cost 1 ms and draws 2 ms; a sleep
// takes at least 1 ms and may overshoot; present either returns at once or waits for the next
// refresh of a 60 Hz display. Over ten seconds the game sees the real time and the rate is 60.
TEST_F(ShellTest, GameTimeKeepsRealTimeWhetherOrNotPresentWaits) {
    struct Case {
        const char* name;
        std::uint32_t overshoot;  // a sleep lasts up to this much longer than asked
        bool vsync;
    };
    for (const Case& c : {Case{"present returns at once", 0, false}, Case{"sleeps overshoot", 4, false},
                          Case{"present waits for the display", 1, true}}) {
        SCOPED_TRACE(c.name);
        start(60, 60);
        clock.shortestSleep = 1;
        // A fixed seed makes the overshoot sequence, and so every run of the test, the same.
        std::uint32_t noise = 12345;
        clock.extraSleep = [&]() -> std::uint32_t {
            // Linear congruential step; the high bits of the state choose an overshoot from 0 to
            // c.overshoot.
            noise = noise * 1664525u + 1013904223u;
            return c.overshoot == 0 ? 0 : (noise >> 16) % (c.overshoot + 1);
        };
        // The fake clock keeps running across cases, so the limiter is restarted on the current
        // time.
        appSettings().limiterTimer = QEL::JS_FRAME_TIMER();
        gEngineObjects.frameTimer->maximum = 1.0f / 30.0f;
        const std::uint32_t begin = clock.now;
        update.calls = draw.calls = 0;
        // Sum of the frame times the draws see, which is the game's view of elapsed time.
        float gameTime = 0.0f;
        update.action = [&] { clock.advance(1); };
        draw.action = [&] {
            gameTime += gEngineCallbacks.frameTime;
            clock.advance(2);
            if (c.vsync) {  // the next refresh: refreshes are 1000/60 ms apart
                const std::uint32_t elapsed = clock.now - begin;
                // Rounds elapsed time up to a refresh index: at 20 ms, (1200 + 999) / 1000 = 2,
                // and (2000 + 59) / 60 = 34 moves the clock to 34 ms, the second refresh rounded
                // up to a whole millisecond.
                const std::uint32_t refresh = (elapsed * 60 + 999) / 1000;
                clock.now = begin + (refresh * 1000 + 59) / 60;
            }
            if (clock.now - begin >= 10000) {
                appSettings().running = false;
            }
        };
        QEL::engineRun();

        const float realTime = static_cast<float>(clock.now - begin) / 1000.0f;
        EXPECT_NEAR(gameTime, realTime, 0.02f);
        // Equal counts show every executed update was followed by a draw.
        EXPECT_EQ(draw.calls, update.calls);
        // About 10 s at 60 a second, allowing a few passes either way.
        EXPECT_GE(draw.calls, 597);
        EXPECT_LE(draw.calls, 601);
        EXPECT_NEAR(appSettings().measuredDrawRate, 60, 1);
        EXPECT_NEAR(appSettings().measuredUpdateRate, 60, 1);
        // Shutting down per case lets the next start() begin from a fresh engine; extraSleep is
        // cleared because it captures c and noise, which go out of scope.
        QEL::engineShutdown();
        clock.extraSleep = nullptr;
    }
}

// An uncapped update with a draw cap of 60: the draws keep to about 60 a second.
TEST_F(ShellTest, TheDrawCapHoldsWhenUpdatesAreUncapped) {
    start(0, 60);
    const std::uint32_t begin = clock.now;
    // Each update costs 3 ms, so about 3333 updates fit in the 10 s run while draws stay near 600.
    update.action = [&] {
        clock.advance(3);
        if (clock.now - begin >= 10000) {
            appSettings().running = false;
        }
    };
    QEL::engineRun();
    EXPECT_GT(update.calls, 3000);
    EXPECT_GE(draw.calls, 595);
    EXPECT_LE(draw.calls, 610);
    EXPECT_GE(appSettings().measuredDrawRate, 59);
    EXPECT_LE(appSettings().measuredDrawRate, 61);
}

TEST_F(ShellTest, ADeviceLostOrResetSkipsTheDrawAndThePresent) {
    struct Case {
        std::int32_t frameResult;
        int draws;
    };
    // Only a frame result of 1 lets the draw and present run; -1, -110 and 0 skip both.
    for (const Case& c : {Case{-1, 0}, Case{-110, 0}, Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.frameResult);
        start(0, 0);
        platform.frameResult = c.frameResult;
        draw.calls = 0;
        platform.calls.clear();
        // engineStepFrame runs a pass only while running is set, and start() leaves it cleared.
        appSettings().running = true;

        // Still returns 1: the engine runs on even though this frame was skipped.
        EXPECT_EQ(QEL::engineStepFrame(0), 1);
        EXPECT_EQ(platform.count("beginFrame"), 1);
        EXPECT_EQ(draw.calls, c.draws);
        EXPECT_EQ(platform.count("endFrame"), c.draws);
        EXPECT_EQ(appSettings().drawCount, c.draws);
        EXPECT_EQ(update.calls > 0, true);  // updates go on
        QEL::engineShutdown();
    }
}

TEST_F(ShellTest, ClearingTheRunningFlagInsideAPassEndsTheLoopBeforeTheDraw) {
    struct Case {
        const char* where;
        bool inInput;
    };
    for (const Case& c : {Case{"update callback", false}, Case{"input callback", true}}) {
        SCOPED_TRACE(c.where);
        start(0, 0);
        update.calls = draw.calls = onExit.calls = 0;
        // keyDown needs no userWord; it clears running itself and is invoked only from the pump
        // hook in the input case.
        QEL::JS_CALLBACK keyDown;
        keyDown.function = [](std::intptr_t) {
            appSettings().running = false;
            return 1;
        };
        gEngineCallbacks.keyDown = &keyDown;
        update.action = [&] {
            if (update.calls == 3 && !c.inInput) {
                appSettings().running = false;
            }
        };
        // Fires once update.calls reaches 3, so both cases stop in the third pass with three
        // updates and two draws.
        platform.onPump = [&] {
            if (update.calls == 3 && c.inInput) {
                QEL::invokeKeyCallback(gEngineCallbacks.keyDown, 27);
            }
        };
        QEL::engineRun();

        EXPECT_EQ(update.calls, 3);
        EXPECT_EQ(draw.calls, 2);
        // The last pumpMessages comes after the last beginFrame, so the third pass pumped input
        // but began no frame.
        EXPECT_LT(lastCall("beginFrame"), lastCall("pumpMessages"));
        EXPECT_EQ(onExit.calls, 1);
        // Cleared because the hook captures c, which the next iteration replaces.
        platform.onPump = nullptr;
        QEL::engineShutdown();
    }
}

TEST_F(ShellTest, StepFrameReportsWhetherTheEngineRuns) {
    start(0, 0);
    // start() leaves running cleared, so the step reports -109 without updating.
    EXPECT_EQ(QEL::engineStepFrame(0), -109);
    EXPECT_EQ(update.calls, 0);

    appSettings().running = true;
    // Calling through the stepFrame slot that engineInit installed behaves like a direct call.
    EXPECT_EQ(QEL::JS_CALLBACK::call(gEngineCallbacks.stepFrame, 0), 1);
    EXPECT_EQ(draw.calls, 1);

    update.action = [] { appSettings().running = false; };
    // The update runs and clears running, so the same pass skips its draw and reports -109.
    EXPECT_EQ(QEL::engineStepFrame(0), -109);
    EXPECT_EQ(update.calls, 2);
    EXPECT_EQ(draw.calls, 1);
}

TEST_F(ShellTest, RunReturnsAtOnceWithoutInputOrRenderer) {
    gEngineCallbacks.onStart = &onStart.record;
    gEngineCallbacks.onExit = &onExit.record;
    // No engineInit was called, so there is neither input nor renderer and run returns without
    // calling a slot or starting the sound thread.
    QEL::engineRun();
    EXPECT_EQ(onStart.calls, 0);
    EXPECT_EQ(onExit.calls, 0);
    EXPECT_FALSE(appSettings().running);
    EXPECT_EQ(appSettings().soundThread, nullptr);
}

TEST_F(ShellTest, InitCreatesEveryObjectInOrderAndThenCallsTheInitSlot) {
    init.result = 7;
    gEngineCallbacks.init = &init.record;
    // engineInit returns the init slot's own result.
    EXPECT_EQ(QEL::engineInit("Title"), 7);
    EXPECT_EQ(appSettings().title, "Title");
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"createInput", "createMainWindow", "createRenderer",
                                                        "createSoundManager", "createRepository"}));
    EXPECT_EQ(appSettings().desktopWidth, 1920);
    EXPECT_EQ(appSettings().desktopHeight, 1080);
    ASSERT_NE(gEngineObjects.frameTimer, nullptr);
    // The frame timer publishes straight into the callback table, where callbacks read frameTime.
    EXPECT_EQ(gEngineObjects.frameTimer->output, &gEngineCallbacks.frameTime);
    // A maximum of 0 does not clamp: the first test reads 0.007 s with it.
    EXPECT_EQ(gEngineObjects.frameTimer->maximum, 0.0f);
    ASSERT_NE(gEngineCallbacks.releaseResource, nullptr);
    ASSERT_NE(gEngineCallbacks.stepFrame, nullptr);

    // releaseResource forwards its argument to the platform as a handle and returns 0.
    EXPECT_EQ(QEL::JS_CALLBACK::call(gEngineCallbacks.releaseResource, 1234), 0);
    EXPECT_EQ(platform.releasedHandle, 1234);
}

TEST_F(ShellTest, InitWithoutAnInitCallbackReturnsMinus108AfterEveryObjectExists) {
    // Every object is made before the missing init slot is noticed.
    EXPECT_EQ(QEL::engineInit(""), -108);
    EXPECT_NE(gEngineObjects.input, nullptr);
    EXPECT_NE(gEngineObjects.mainWindow, nullptr);
    EXPECT_NE(gEngineObjects.renderer, nullptr);
    EXPECT_NE(gEngineObjects.frameTimer, nullptr);
    EXPECT_NE(gEngineObjects.soundManager, nullptr);
    EXPECT_NE(gEngineObjects.repository, nullptr);
    EXPECT_NE(gEngineCallbacks.stepFrame, nullptr);
    QEL::engineShutdown();

    // A slot whose function is unset makes engineInit return 0 rather than -108.
    QEL::JS_CALLBACK noFunction;
    gEngineCallbacks.init = &noFunction;
    EXPECT_EQ(QEL::engineInit(""), 0);
}

TEST_F(ShellTest, AWindowOrRendererThatCannotBeMadeFailsStartUp) {
    struct Case {
        std::int32_t window;
        std::int32_t renderer;
        const char* message;
    };
    for (const Case& c : {Case{-1, 1, "The main window could not be created."},
                          Case{1, -3, "The renderer could not be started."}}) {
        SCOPED_TRACE(c.message);
        platform.windowResult = c.window;
        platform.rendererResult = c.renderer;
        // The loop never shuts down between cases; it relies on a failed start-up taking down what
        // it made.
        platform.calls.clear();
        gEngineCallbacks.init = &init.record;

        ::testing::internal::CaptureStderr();
        // engineInit returns the failing platform call's code.
        EXPECT_EQ(QEL::engineInit(""), c.window < 0 ? c.window : c.renderer);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(c.message), std::string::npos);

        // Start-up stops at the failure: init is never called and the sound manager is never made.
        EXPECT_EQ(init.calls, 0);
        EXPECT_EQ(platform.count("createSoundManager"), 0);
        EXPECT_EQ(platform.count("destroyInput"), 1);  // what was made is taken down again
        expectNoEngineObjects();
    }
}

TEST_F(ShellTest, NoSoundDeviceWarnsAndStartUpGoesOn) {
    platform.soundResult = -1;
    gEngineCallbacks.init = &init.record;
    ::testing::internal::CaptureStderr();
    // Unlike a window or renderer failure, a failed sound manager still lets start-up create the
    // repository and return init's result.
    EXPECT_EQ(QEL::engineInit(""), 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "No sound device has been detected. The game will continue without audio."),
              std::string::npos);
    EXPECT_EQ(init.calls, 1);
    EXPECT_EQ(platform.count("createRepository"), 1);
}

TEST_F(ShellTest, SettingTheVideoModeTouchesThePlatformOnlyOnAChange) {
    start(0, 0);
    platform.calls.clear();
    QEL::engineSetVideoMode(false);  // the defaults have stretch off
    QEL::engineSetVideoMode(false);
    // The repeated call with an unchanged value never reaches the platform.
    EXPECT_EQ(platform.count("setVideoMode"), 1);
    EXPECT_TRUE(appSettings().stretch);
    QEL::engineSetVideoMode(true);
    EXPECT_EQ(platform.count("setVideoMode"), 2);
    EXPECT_TRUE(appSettings().fullScreen);
    // Switching to full screen leaves the stored size at its defaults.
    EXPECT_EQ(appSettings().width, 1024);
    EXPECT_EQ(appSettings().height, 768);
}

TEST_F(ShellTest, ShutdownJoinsTheSoundThreadAndClearsEveryPointerToWhatItDeletes) {
    start(0, 0);
    // The loop ends after the first update, which is enough for engineRun to have started the
    // sound thread.
    update.action = [] { appSettings().running = false; };
    QEL::engineRun();
    QEL::JS_THREAD* soundThread = appSettings().soundThread;
    ASSERT_NE(soundThread, nullptr);
    EXPECT_EQ(soundThread->exitCode(), 259);
    const auto threads = QEL::engineThreads();
    // engineThreads lists the sound thread until shutdown joins it.
    EXPECT_NE(std::find(threads.begin(), threads.end(), soundThread), threads.end());

    platform.calls.clear();
    EXPECT_EQ(QEL::engineShutdown(), 1);
    // Destruction follows this order, not the reverse of creation.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"destroyInput", "destroyRenderer", "destroyMainWindow",
                                                        "closeSoundManager", "destroyRepository"}));
    // The sound thread made at least one pass before it was joined.
    EXPECT_GE(platform.soundPasses.load(), 1);
    EXPECT_EQ(appSettings().soundThread, nullptr);
    EXPECT_TRUE(QEL::engineThreads().empty());
    expectNoEngineObjects();
}

TEST_F(ShellTest, ResetSettingsGivesTheDefaults) {
    appSettings().updateCap = 60;
    appSettings().title = "x";
    QEL::engineResetSettings();
    const QEL::JS_APP_SETTINGS& settings = appSettings();
    // gEngineObjects.settings points at the same object appSettings() returns.
    EXPECT_EQ(gEngineObjects.settings, &settings);
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_FALSE(settings.stretch);
    EXPECT_FALSE(settings.running);
    EXPECT_EQ(settings.title, "Quelmar Game");
    EXPECT_EQ(settings.width, 1024);
    EXPECT_EQ(settings.height, 768);
    EXPECT_EQ(settings.drawCap, 60);
    EXPECT_EQ(settings.updateCap, 0);
    // The limiter timer restarts at the current fake time and publishes nowhere.
    EXPECT_EQ(settings.limiterTimer.startTime, clock.now);
    EXPECT_EQ(settings.limiterTimer.output, nullptr);
}

TEST(Shell, CommandLineNamesTakeTheNextArgumentOrTrue) {
    struct Case {
        std::vector<const char*> arguments;
        std::vector<std::pair<std::string, std::string>> expected;  // key, text form
    };
    // A -name takes the next argument as its value unless that one starts with '-', in which case
    // it stores 1; a name in last position is dropped and plain words are skipped. In the last
    // case -5 meets -n and stores key 5 as 1, and the later -n 7 leaves n at 7.
    const Case cases[] = {
        {{"nonogram", "-a", "-b", "5"}, {{"a", "1"}, {"b", "5"}}},
        {{"nonogram", "-a", "1", "2"}, {{"a", "1"}}},
        {{"nonogram", "-a"}, {}},
        {{"nonogram", "free", "-x", "", "-"}, {{"x", ""}}},
        {{"-first", "second"}, {{"first", "second"}}},  // the program name takes part
        {{"nonogram", "-n", "-5", "-n", "7"}, {{"5", "1"}, {"n", "7"}}},
    };
    for (const Case& c : cases) {
        JCPropertyMap map;
        QEL::readCommandLine(map, static_cast<int>(c.arguments.size()), c.arguments.data());
        std::vector<std::pair<std::string, std::string>> stored;
        for (const auto& [key, property] : map.entries()) {
            stored.emplace_back(key, property.text());
        }
        EXPECT_EQ(stored, c.expected) << c.arguments.size() << " arguments from " << c.arguments[0];
    }
    JCPropertyMap map;
    const char* flag[] = {"nonogram", "-windowed", "-level", "3"};
    QEL::readCommandLine(map, 4, flag);
    ASSERT_NE(map.find("windowed"), nullptr);
    // A name stored without a value reads back as integer 1.
    EXPECT_EQ(map.find("windowed")->intValue(), 1);
    EXPECT_EQ(map.find("level")->intValue(), 3);
}

TEST(Shell, MainStoresTheCommandLineAndCallsTheRegisteredAppMain) {
    gEngineCallbacks.appMain = nullptr;
    char program[] = "nonogram";
    char name[] = "-level";
    char value[] = "3";
    char* argv[] = {program, name, value, nullptr};
    // With no app main registered, engineMain still stores the command line and returns -108.
    EXPECT_EQ(QEL::engineMain(3, argv), -108);
    ASSERT_NE(gEngineObjects.commandLine, nullptr);
    ASSERT_NE(gEngineObjects.commandLine->find("level"), nullptr);
    EXPECT_EQ(gEngineObjects.commandLine->find("level")->text(), "3");
    // setCommandLineProperty replaces an existing key and adds a new one.
    setCommandLineProperty("level", "4");
    setCommandLineProperty("lang", "en");
    EXPECT_EQ(gEngineObjects.commandLine->find("level")->intValue(), 4);
    EXPECT_EQ(gEngineObjects.commandLine->find("lang")->text(), "en");

    // engineRegister stores the app main and installs engineDefaultClose as the close slot.
    QEL::engineRegister([](std::intptr_t) { return 100500; });
    ASSERT_NE(gEngineCallbacks.close, nullptr);
    EXPECT_EQ(gEngineCallbacks.close->function, &QEL::engineDefaultClose);
    // With an app main registered, engineMain returns its result.
    EXPECT_EQ(QEL::engineMain(1, argv), 100500);

    QEL::engineShutdown();
    EXPECT_EQ(gEngineObjects.commandLine, nullptr);
    setCommandLineProperty("late", "1");  // no map any more: nothing happens
    // The slots engineRegister made are deleted and cleared here so no later test sees them.
    delete gEngineCallbacks.appMain;
    delete gEngineCallbacks.close;
    gEngineCallbacks.appMain = nullptr;
    gEngineCallbacks.close = nullptr;
}

TEST(ShellDeathTest, TheDefaultCloseEndsTheProcessWithMinus100500) {
    // Exit statuses keep only the low 8 bits, so -100500 is expected in its uint8_t form, 108.
    EXPECT_EXIT(QEL::engineDefaultClose(0), ::testing::ExitedWithCode(static_cast<std::uint8_t>(-100500)), "");
}

TEST(Shell, GameXmlPathAppendsTheFileName) {
    EXPECT_EQ(QEL::gameXmlPath("/home/u/.local/share/co/pr/"), "/home/u/.local/share/co/pr/game.xml");
}

}  // namespace

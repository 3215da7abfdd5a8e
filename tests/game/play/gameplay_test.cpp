// The puzzle screen controller: its set-up documents, the buttons and the claimed types, the press
// and move road, level load, close, restart and leave, pause and resume, and the "gameplay" verbs.

#include "gameplay_fixture.h"

#include "engine/core/property_map.h"

#include <cstdlib>

namespace {

using fixture::GameplayTest;

const std::vector<std::string> kPicture = {"##.##", ".....", "#####"};

// The fixture's effects document is swapped for this one before build(), which holds two
// animations under the same name and gives the hint a position. The rules' defaults are checked
// against the fixture's settings document, which stays as it is.
TEST_F(GameplayTest, SetUpDocumentsFillTheRulesAndTheEffects) {
    write("effects.xml", R"(<effects>
        <animations>
          <a name="square"><ANIMATION frames="3"/></a>
          <a name="hint"><POS>900 80</POS><ANIMATION frames="4"/></a>
          <a name="square"><ANIMATION frames="8"/></a>
        </animations>
        <settings><param key="open_delay" value="0.25"/><param key="end_level_time" value="1.5"/></settings>
        <hint_fly deflection1="-120" deflection2="-60" speed="700"/>
      </effects>)");
    build();
    EXPECT_EQ(gameplay->defaults().sunimeOne, 10);
    EXPECT_EQ(gameplay->defaults().sunimeBonus, 50);
    EXPECT_EQ(gameplay->defaults().maxHints, 4);
    EXPECT_EQ(gameplay->defaults().errorsAllowed, 6);  // the profile sets it at level load
    gcBoardSettings& settings = gameplay->settings();
    EXPECT_EQ(settings.animation("square").frameCount(), 8);  // the later one wins
    EXPECT_FLOAT_EQ(settings.effects.find("open_delay")->floatValue(), 0.25f);
    EXPECT_FLOAT_EQ(settings.effects.find("end_level_time")->floatValue(), 1.5f);
    EXPECT_EQ(gameplay->deflection1(), -120);
    EXPECT_EQ(gameplay->deflection2(), -60);
    EXPECT_FLOAT_EQ(gameplay->hintSpeed(), 700.0f);
    // The hint is placed but invisible until it flies.
    const QEL::G_ANIMATION& hint = settings.animation("hint");
    // The POS text "900 80" supplies the transform's x, so the hint is placed before it is ever
    // shown.
    EXPECT_FLOAT_EQ(hint.transform->position.x, 900.0f);
    // Each vertex is white with a zero top byte, which keeps the hint hidden while it sits in
    // place.
    for (const QEL::JS_VERTEX& vertex : hint.vertexArray()) {
        EXPECT_EQ(vertex.color, 0x00FFFFFFu);
    }
}

// Only sunime_bonus is present. Every absent attribute reads 0, and the negative value is kept
// rather than clamped.
TEST_F(GameplayTest, MissingSettingsAttributesReadZero) {
    write("settings.xml", R"(<settings sunime_bonus="-5"/>)");
    build();
    EXPECT_EQ(gameplay->defaults().sunimeOne, 0);
    EXPECT_EQ(gameplay->defaults().sunimeBonus, -5);
    EXPECT_EQ(gameplay->defaults().maxHints, 0);
}

using GameplayDeathTest = GameplayTest;

// The threadsafe style runs each death statement in a fresh copy of the binary, so the variable is
// set beforehand and the child inherits it. Both cases must exit with 255 and print the key of the
// missing document.
TEST_F(GameplayDeathTest, MissingDocumentsAreFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("QUELMAR_NO_DIALOGS", "1", 1);
    // The name points into the group at a document that does not exist, so build() dies on the
    // settings key.
    gameplayMap.setString("settings", "gp nothing.xml");
    EXPECT_EXIT(build(), ::testing::ExitedWithCode(255), "gameplay\\.settings");
    gameplayMap.setString("settings", "gp settings.xml");
    edition.setString("unused", "");
    // A map holding only "settings" drops the effects key entirely. The second exit then names
    // gameplay.effects.
    JCPropertyMap withoutEffects;
    withoutEffects.setString("settings", "gp settings.xml");
    gameplayMap = withoutEffects;
    EXPECT_EXIT(build(), ::testing::ExitedWithCode(255), "gameplay\\.effects");
}

TEST_F(GameplayDeathTest, MissingLevelDocumentIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("QUELMAR_NO_DIALOGS", "1", 1);
    build();
    // The level path goes into the failure message. The dot is escaped because the pattern is a
    // regular expression.
    EXPECT_EXIT(gameplay->loadLevel("gp missing.xml"), ::testing::ExitedWithCode(255), "gp missing\\.xml");
}

// ---------------------------------------------------------------- buttons

TEST_F(GameplayTest, ButtonsClaimTypesThroughTheCheckMode) {
    struct Case {
        std::int32_t code;
        int check;  // 1 on, 0 off, -1 no controls
        GEElement::Type type;
    };
    // With the check mode on, code 1 claims filled, code 2 claims empty and every other code
    // claims filled. Turning it off swaps only 1 and 2. With no controls the result matches check
    // mode on. The -1 rows come last because setControls(nullptr) cannot be undone inside the
    // loop.
    const Case cases[] = {
        {1, 1, GEElement::FILLED},  {2, 1, GEElement::EMPTY},  {4, 1, GEElement::FILLED},  {65, 1, GEElement::FILLED},
        {1, 0, GEElement::EMPTY},   {2, 0, GEElement::FILLED}, {4, 0, GEElement::FILLED},  {0, 0, GEElement::FILLED},
        {1, -1, GEElement::FILLED}, {2, -1, GEElement::EMPTY}, {13, -1, GEElement::FILLED},
    };
    build(true, true);
    for (const Case& c : cases) {
        if (c.check < 0) {
            gameplay->setControls(nullptr);
        } else {
            // Each row sets the mode explicitly, so a row never depends on the row before it.
            controls->checkOn = c.check == 1;
        }
        EXPECT_EQ(gameplay->cellTypeForButton(c.code), c.type) << c.code << " " << c.check;
    }
}

TEST_F(GameplayTest, HeldButtonTypeFollowsTheButtonHeldLonger) {
    struct Case {
        std::int8_t left, right;
        GEElement::Type type;  // check mode on: left 100, right 101
    };
    // Key values are -1 for just released, 0 for up, and otherwise how long the button has been
    // held. A released left gives the right button's type. Otherwise the right wins when it is
    // above 0 and held at least as long as the left. For example, 3 against 3 gives empty, 7
    // against 3 gives filled, and 0 against 0 gives filled.
    const Case cases[] = {
        {-1, 0, GEElement::EMPTY},  {-1, 5, GEElement::EMPTY},  // the left was just released
        {3, 3, GEElement::EMPTY},   {3, 7, GEElement::EMPTY},   // the right held as long or longer
        {7, 3, GEElement::FILLED},  {3, -1, GEElement::FILLED}, {3, 0, GEElement::FILLED},
        {0, 2, GEElement::EMPTY},   {0, 0, GEElement::FILLED},  {0, -1, GEElement::FILLED},
    };
    build();
    for (const Case& c : cases) {
        // Slots 1 and 2 are the left and right buttons, the same codes used in the table above.
        input.keys[1] = c.left;
        input.keys[2] = c.right;
        EXPECT_EQ(gameplay->heldButtonCellType(), c.type) << int(c.left) << " " << int(c.right);
        controls->checkOn = false;  // the check mode swaps the answer
        EXPECT_EQ(gameplay->heldButtonCellType(),
                  c.type == GEElement::FILLED ? GEElement::EMPTY : GEElement::FILLED);
        // The mode is restored so the next row's first expectation again reads it as on.
        controls->checkOn = true;
    }
}

// ---------------------------------------------------------------- input road

TEST_F(GameplayTest, ADragOpensARunThroughTheInputRoad) {
    build();
    // kPicture has three rows of five cells, 15 in all. Row 2 is one full run and row 1 has none.
    ASSERT_TRUE(loadPicture(kPicture));
    // Events from the level load are drained so that only the drag's claims are compared.
    log.take();
    drag({0, 2}, {4, 2});
    // The controls hear exactly one press and one release for the whole drag, however many cells
    // it crosses.
    EXPECT_EQ(controls->calls, (std::vector<std::string>{"down 1", "up 1"}));
    tick(3);
    // The order is one 18 per cell as the drag passes it, then a single 20 listing the whole run
    // once it closes.
    EXPECT_EQ(fixture::claims(log.take()),
              (std::vector<std::string>{"18 0,2", "18 1,2", "18 2,2", "18 3,2", "18 4,2", "20 0,2 1,2 2,2 3,2 4,2"}));
    // With the check mode off the left button claims empty.
    controls->checkOn = false;
    // Column 2 is empty in rows 0 and 1 of kPicture, so an empty claim there matches the picture.
    drag({2, 0}, {2, 1});
    tick(3);
    EXPECT_EQ(fixture::claims(log.take()), (std::vector<std::string>{"18 2,0", "18 2,1", "20 2,0 2,1"}));
}

TEST_F(GameplayTest, BothButtonsHeldCancelAnUnlockedSelection) {
    build();
    ASSERT_TRUE(loadPicture(kPicture));
    pointAt(0, 0);
    input.keys[1] = 1;
    gameplay->onMouseDown(1);
    pointAt(3, 0);
    // A key value of 2 means still held, so the move extends the open selection from (0,0) to
    // (3,0).
    input.keys[1] = 2;
    gameplay->onMouseMove();
    log.take();
    input.keys[2] = 1;
    // With both buttons down, the right press cancels the open selection and returns RESULT_STOP,
    // emitting the same 16 and 17 pair that the reset control sends.
    EXPECT_EQ(gameplay->onMouseDown(2), QEL::RESULT_STOP);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"16", "17"}));
    EXPECT_TRUE(gameplay->board().selection().empty());
    // Over an empty selection the press starts one with the pressed button's type.
    EXPECT_EQ(gameplay->onMouseDown(2), 0);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"12 3,0 101", "13 3,0 101"}));
    // A selection whose first cell is locked stays; the press goes on as a normal press.
    gameplay->board().cellAt(3, 0)->locked = true;
    // The press is not a cancel here: it returns 0 and leaves the one-cell selection at (3,0) in
    // place.
    EXPECT_EQ(gameplay->onMouseDown(1), 0);
    EXPECT_EQ(gameplay->board().selection().size(), 1u);
}

TEST_F(GameplayTest, PressesNeedARunningUnblockedLevel) {
    build();
    pointAt(0, 0);
    input.keys[1] = 1;
    // Before any level the press returns 0 and the move returns -1. Neither touches the board.
    EXPECT_EQ(gameplay->onMouseDown(1), 0);  // no level
    EXPECT_EQ(gameplay->onMouseMove(), -1);
    ASSERT_TRUE(loadPicture(kPicture));
    gameplay->pause();
    pointAt(0, 0);
    // While paused the press neither opens a selection nor reaches the controls.
    gameplay->onMouseDown(1);
    EXPECT_TRUE(gameplay->board().selection().empty());
    EXPECT_TRUE(controls->calls.empty());
    gameplay->resume();
    gameplay->onMouseDown(1);
    EXPECT_EQ(gameplay->board().selection().size(), 1u);
    // The hint (code 4 among them) reaches the controls but starts no selection.
    gameplay->board().resetSelection(true);
    gameplay->onMouseDown(4);
    EXPECT_TRUE(gameplay->board().selection().empty());
    EXPECT_EQ(controls->calls.back(), "down 4");
}

TEST_F(GameplayTest, HoverPostsOnChangeAndCountsTheBorders) {
    build();
    ASSERT_TRUE(loadPicture(kPicture));
    // Load-time events are drained so each step hears only what its own move causes.
    plain.take();
    const gcBoardSettings& s = gameplay->settings();
    // The origin is truncated to whole pixels, matching the integer mouse point.
    const auto left = static_cast<std::int32_t>(s.originX);
    const auto top = static_cast<std::int32_t>(s.originY);
    struct Step {
        std::int32_t x, y;
        const char* event;  // "" for none
    };
    // Bounds are inclusive. The origin plus the full width or height still counts as inside, and
    // one pixel more is outside. An event fires only when inside or outside changes, so the second
    // outside step at left - 1 is silent.
    const Step steps[] = {
        {left, top, "9"},  {left + 5, top + 5, ""},
        {left + s.boardWidth, top + s.boardHeight, ""},  // the far corner is inside
        {left + s.boardWidth + 1, top, "10"},  {left - 1, top, ""},
        {left, top + s.boardHeight, "9"},  {left, top + s.boardHeight + 1, "10"},
    };
    for (const Step& step : steps) {
        input.mousePoint = {step.x, step.y};
        gameplay->onMouseMove();
        const std::vector<std::string> heard = plain.take();
        EXPECT_EQ(heard.empty() ? "" : heard.front(), std::string(step.event)) << step.x << " " << step.y;
        // A single move never produces more than one event.
        EXPECT_LE(heard.size(), 1u);
    }
}

TEST_F(GameplayTest, ResetSelectionControlClearsTheSelection) {
    build();
    ASSERT_TRUE(loadPicture(kPicture));
    // onControl is called directly here, so this check confirms the controls report to this
    // screen.
    ASSERT_EQ(controls->delegate, gameplay.get());
    gameplay->board().beginSelectionAt(GEElement::FILLED, {1, 1}, false);
    log.take();
    // Control 0 leaves the open selection alone. Control 4 clears it.
    gameplay->onControl(0);
    EXPECT_TRUE(log.take().empty());
    gameplay->onControl(4);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"16", "17"}));
}

// ---------------------------------------------------------------- levels

TEST_F(GameplayTest, LevelLoadStartsWithTheProfileAndCountsThePlay) {
    // The count is stored before loading so the increment can be seen: 2 becomes 3.
    progress.level.setInt("play_count", 2);
    build();
    ASSERT_TRUE(loadPicture(kPicture));
    EXPECT_TRUE(gameplay->isActive());
    EXPECT_FALSE(gameplay->isPaused());
    EXPECT_EQ(gameplay->levelPath(), "gp level.xml");
    EXPECT_EQ(gameplay->result().hints, 2);  // "hint_start"
    EXPECT_EQ(controls->hintCount, 2);
    // The profile's error count replaces the working rules and the defaults together, and also the
    // frame view's capacity, all at 3.
    EXPECT_EQ(gameplay->rules().errorsAllowed, 3);  // "error"
    EXPECT_EQ(gameplay->defaults().errorsAllowed, 3);
    EXPECT_EQ(frame->capacity, 3);
    EXPECT_EQ(gameplay->rules().sunimeOne, 10);
    // The same count in the fixture starts at 0 in the other tests, which is why they read 1 after
    // a load.
    EXPECT_EQ(progress.level.find("play_count")->intValue(), 3);
    EXPECT_EQ(gameplay->background().textureName(), "gp paper.png");
    EXPECT_EQ(controls->commands,
              (std::vector<std::string>{"hint visible true", "store visible true", "reset_selection visible true"}));
    // A successful load emits exactly one plain event, 4.
    EXPECT_EQ(plain.take(), (std::vector<std::string>{"4"}));
    EXPECT_EQ(gameplay->board().cells(gcProcess::ALL).size(), 15u);
}

TEST_F(GameplayTest, LoadingWhileALevelRunsClosesItFirst) {
    build();
    ASSERT_TRUE(loadPicture(kPicture));
    // This raises only the working rules to 9, so the later check of 4 shows they are rebuilt on
    // load.
    gameplay->runCommand("max_hint::9");
    drag({0, 0}, {1, 0});
    tick(3);
    // Two filled cells at 10 each give 20.
    ASSERT_EQ(gameplay->result().levelMoney, 20);
    screens.calls.clear();
    ASSERT_TRUE(loadPicture({"#.", ".#"}, "second.xml"));
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"end_tutorial"}));  // its step window too
    EXPECT_EQ(gameplay->levelPath(), "gp second.xml");
    // The second picture is 2 by 2, so the board now has 4 cells.
    EXPECT_EQ(gameplay->board().cells(gcProcess::ALL).size(), 4u);
    EXPECT_EQ(gameplay->result().hints, 2);  // not 4: the unload emptied them
    EXPECT_EQ(gameplay->result().levelMoney, 0);
    EXPECT_EQ(gameplay->rules().maxHints, 4);  // the working rules start again from the defaults
    // The frame's score is also reset along with the level money.
    EXPECT_EQ(frame->score, 0);
}

TEST_F(GameplayTest, InappFreezesTheStartingHints) {
    edition.setString("inapp", "store.xml");
    build();
    ASSERT_TRUE(loadPicture(kPicture));
    EXPECT_TRUE(gameplay->result().inapp);
    // With an inapp document the starting hints are 0, both in the result and on the controls,
    // rather than the profile's 2.
    EXPECT_EQ(gameplay->result().hints, 0);
    EXPECT_EQ(controls->hintCount, 0);
}

TEST_F(GameplayTest, TutorialPackLocksTheBoardAfterTheStart) {
    progress.tutorial = true;
    build();
    ASSERT_TRUE(loadPicture(kPicture));
    // The board unlocks its cells on event 4, which comes after "process::is_block::true".
    for (const gcElement* cell : gameplay->board().cells(gcProcess::ALL)) {
        EXPECT_FALSE(cell->locked);
    }
    gameplay->runCommand("process::is_block::true");
    EXPECT_TRUE(gameplay->board().cellAt(0, 0)->locked);
}

TEST_F(GameplayTest, FailedLoadsLeaveNothingBehind) {
    build();
    // A load with no current player fails before any cells are built and leaves the path empty.
    hasPlayer = false;
    EXPECT_FALSE(loadPicture(kPicture));
    EXPECT_TRUE(gameplay->levelPath().empty());
    hasPlayer = true;
    // The frame view fails after the cells were built: they go, and so does the path.
    frame->loads = false;
    // This time the frame view fails after the cells are built. The checks below confirm the cells
    // are removed and the path is cleared.
    EXPECT_FALSE(loadPicture(kPicture));
    EXPECT_FALSE(gameplay->isActive());
    EXPECT_TRUE(gameplay->levelPath().empty());
    EXPECT_TRUE(gameplay->board().cells(gcProcess::ALL).empty());
    frame->loads = true;
    write("broken.xml", "<level><settings elSize=\"20 20\"/></level>");
    // The group is reloaded so the repository can find the document written just above.
    repository->loadGroup("gp");
    EXPECT_FALSE(gameplay->loadLevel("gp broken.xml"));
    // A level whose document has no picture fails, and emits no event 4.
    EXPECT_TRUE(plain.take().empty());  // no event 4
    ASSERT_TRUE(loadPicture(kPicture));
    // A normal load still works after three failures, and its cell count shows nothing was left
    // over from them.
    EXPECT_EQ(gameplay->board().cells(gcProcess::ALL).size(), 15u);
}

TEST_F(GameplayTest, CloseAndRestart) {
    build();
    // With no level, closeLevel returns false and restartLevel does nothing, not even a screen
    // call.
    EXPECT_FALSE(gameplay->closeLevel());
    gameplay->restartLevel();  // no level: nothing happens
    EXPECT_FALSE(gameplay->isActive());
    EXPECT_TRUE(screens.calls.empty());
    ASSERT_TRUE(loadPicture(kPicture));
    drag({0, 0}, {1, 0});
    tick(3);
    gameplay->runCommand("restart");
    EXPECT_TRUE(gameplay->isActive());
    EXPECT_EQ(gameplay->levelPath(), "gp level.xml");
    EXPECT_EQ(gameplay->result().levelMoney, 0);
    // Every cell reads as unopened again, including the two opened by the drag.
    EXPECT_EQ(fixture::openedRows(gameplay->board(), gameplay->settings()),
              (std::vector<std::string>{".....", ".....", "....."}));
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"restart_tutorial"}));
    // A restart counts as another play: the count goes from 1 at the load to 2.
    EXPECT_EQ(progress.level.find("play_count")->intValue(), 2);
    gameplay->runCommand("close");
    EXPECT_FALSE(gameplay->isActive());
    EXPECT_TRUE(gameplay->levelPath().empty());
    // After close, update returns -1, the same value it gives when no level has been loaded.
    EXPECT_EQ(gameplay->update(), -1);
}

TEST_F(GameplayTest, LeaveGoesBehindTheFadeCover) {
    build();
    ASSERT_TRUE(loadPicture(kPicture));
    // While a fade cover exists, only "fade" is recorded at first. The switch to the level list
    // and the hiding of the cover wait until pendingFade runs.
    gameplay->leave(false, false);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"fade"}));
    screens.pendingFade();
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"fade", "levels", "hide_fade"}));
    // Without a cover the change happens at once.
    screens.calls.clear();
    screens.hasFade = false;
    gameplay->leave(false, false);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"fade", "levels", "hide_fade"}));
    // With the first flag set, the sequence ends with restart_tutorial.
    gameplay->leave(true, false);
    EXPECT_EQ(screens.calls.back(), "restart_tutorial");
}

// The store edition sells lives for money, the coins edition for coins: the shop asked for opens
// over the level list in both.
TEST_F(GameplayTest, LeaveToTheShopInEitherEdition) {
    for (const char* inapp : {"store.xml", ""}) {
        SCOPED_TRACE(std::string("inapp \"") + inapp + "\"");
        // The fixture is torn down and rebuilt so each edition starts from a fresh build.
        // SCOPED_TRACE names the edition in any failure.
        TearDown();
        SetUp();
        edition.setString("inapp", inapp);
        build();
        ASSERT_TRUE(loadPicture(kPicture));
        gameplay->leave(false, true);
        screens.pendingFade();
        EXPECT_EQ(screens.calls, (std::vector<std::string>{"fade", "levels", "shop", "hide_fade"}));
    }
}

TEST_F(GameplayTest, UpdateAndDrawRunInTheirOrder) {
    build();
    gameplay->draw();
    EXPECT_TRUE(frame->calls.empty());  // nothing without a level
    ASSERT_TRUE(loadPicture(kPicture));
    frame->calls.clear();
    // One update returns 0 and adds one frame of 1/60 s to the level time.
    EXPECT_EQ(gameplay->update(), 0);
    EXPECT_FLOAT_EQ(gameplay->result().levelTime, 1.0f / 60.0f);
    gameplay->draw();
    // The frame view is drawn in this order, and the controls draw once after it.
    EXPECT_EQ(frame->calls, (std::vector<std::string>{"update", "blocks", "strips", "highlight", "overlay"}));
    EXPECT_EQ(controls->calls, (std::vector<std::string>{"draw"}));
    gameplay->pause();
    EXPECT_EQ(gameplay->update(), -1);
    // A paused update returns -1 and leaves the level time unchanged.
    EXPECT_FLOAT_EQ(gameplay->result().levelTime, 1.0f / 60.0f);
}

// ---------------------------------------------------------------- verbs

TEST_F(GameplayTest, PauseAndResumeQueueTheirEvents) {
    build();
    // Without a level the verb is ignored.
    gameplay->runCommand("pause");  // the verb needs a level
    EXPECT_FALSE(gameplay->isPaused());
    ASSERT_TRUE(loadPicture(kPicture));
    plain.take();
    gameplay->runCommand("resume");  // not paused: nothing
    gameplay->runCommand("pause");
    // A second pause while already paused adds no second event.
    gameplay->runCommand("pause");
    EXPECT_TRUE(gameplay->isPaused());
    // The pause event waits in the queue until dispatchQueued runs, and then only one 7 arrives.
    EXPECT_TRUE(plain.take().empty());  // queued
    events.dispatchQueued();
    EXPECT_EQ(plain.take(), (std::vector<std::string>{"7"}));
    gameplay->runCommand("resume");
    gameplay->runCommand("resume");
    events.dispatchQueued();
    // The two resumes likewise deliver a single 8.
    EXPECT_EQ(plain.take(), (std::vector<std::string>{"8"}));
}

TEST_F(GameplayTest, BuyVerbs) {
    build();
    ASSERT_TRUE(loadPicture(kPicture));
    plain.take();
    gameplay->runCommand("buy::refill_hint");
    EXPECT_EQ(plain.take(), (std::vector<std::string>{"11 refill_hint"}));
    // The refill moves the hint count from the profile's 2 to 6 and pushes the new value to the
    // controls.
    EXPECT_EQ(gameplay->result().hints, 6);
    EXPECT_EQ(controls->hintCount, 6);
    player.items["error"] = 5;
    gameplay->runCommand("buy::error");
    // The new error allowance is taken from the player's item count and is written to the working
    // rules, the defaults and the frame view's capacity together.
    EXPECT_EQ(gameplay->rules().errorsAllowed, 5);
    EXPECT_EQ(gameplay->defaults().errorsAllowed, 5);
    EXPECT_EQ(frame->capacity, 5);
    gameplay->runCommand("buy::sword");
    gameplay->runCommand("buy");  // no item: an empty name
    // An unknown item, and a buy with no item at all, still post event 11 with whatever name was
    // given.
    EXPECT_EQ(plain.take(), (std::vector<std::string>{"11 error", "11 sword", "11 "}));
}

TEST_F(GameplayTest, RefillHintWithInappOnlyRefreshesTheCount) {
    edition.setString("inapp", "store.xml");
    build();
    ASSERT_TRUE(loadPicture(kPicture));
    plain.take();
    // The -1 marker shows the count is pushed to the controls again, even though it stays at 0.
    controls->hintCount = -1;
    gameplay->runCommand("buy::refill_hint");
    EXPECT_EQ(plain.take(), (std::vector<std::string>{"11 refill_hint"}));
    EXPECT_EQ(gameplay->result().hints, 0);
    EXPECT_EQ(controls->hintCount, 0);
}

TEST_F(GameplayTest, AddMoneyPaysOnTheFirstPlayOnly) {
    build();
    ASSERT_TRUE(loadPicture(kPicture));  // play_count 1
    gameplay->runCommand("add_money::50");
    gameplay->runCommand("add_money");  // no amount: 0
    // Only the first play of a level pays. The empty verb adds 0, so the total is 50.
    EXPECT_EQ(player.statistics["money"], 50);
    gameplay->restartLevel();  // play_count 2
    gameplay->runCommand("add_money::50");
    EXPECT_EQ(player.statistics["money"], 50);
}

TEST_F(GameplayTest, RoutedAndTutorialVerbs) {
    build();
    ASSERT_TRUE(loadPicture(kPicture));
    controls->commands.clear();
    // The words after "control" reach the controls joined by spaces.
    gameplay->runCommand("control::hint::visible::false");
    EXPECT_EQ(controls->commands, (std::vector<std::string>{"hint visible false"}));
    gameplay->runCommand("ambient::errors::is_visible::false");
    EXPECT_EQ(frame->calls.back(), "command errors");
    // The argument is read as column then row, so the bonus lands on column 1 of row 2.
    gameplay->runCommand("process::make_bonus::1 2");
    EXPECT_TRUE(gameplay->board().cellAt(1, 2)->bonus);
    screens.calls.clear();
    gameplay->runCommand("tutorial::next_step");
    gameplay->runCommand("tutorial::other");
    gameplay->runCommand("tutorial");
    // Only next_step is forwarded. Any other tutorial word, or none at all, is ignored.
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"next_step"}));
    gameplay->runCommand("max_hint::2");
    EXPECT_EQ(gameplay->rules().maxHints, 2);
    gameplay->runCommand("max_hint");
    // A max_hint with no number sets the working limit to 0.
    EXPECT_EQ(gameplay->rules().maxHints, 0);
    gameplay->runCommand("dance::now");
    gameplay->runCommand("");
    // An unknown verb or an empty command leaves the level running.
    EXPECT_TRUE(gameplay->isActive());
}

}  // namespace

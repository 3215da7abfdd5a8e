// The four HUD buttons: the hint counter (its cell, its dip and the hint used once the dip has
// ended, blocked only meanwhile), the pause button (opens the pause menu through the command
// router, blocked or not), the store button (offered only while no hint is left) and the
// reset-selection button (armed by a started selection, focused under the mouse, dropping the
// selection or flashing its feedback window). Their pictures load through a real renderer on an
// offscreen window. Also: a press a HUD control takes starts no selection on the board below it.

#include "gameplay_fixture.h"

#include "engine/os/image.h"
#include "engine/ui/button.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "game/play/board_events.h"
#include "game/play/hud_buttons.h"
#include "support/offscreen_renderer.h"
#include "support/test_images.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct Reports : gcControl_Delegate {
    void onControl(std::int32_t id) override { ids.push_back(id); }
    std::vector<std::int32_t> ids;
};

// What the hint button's use-hint function saw, and the button it hands the new count to, as the
// controller does.
struct HintUse {
    static inline std::vector<gcGameplay*> calls;
    static inline gcControl_ButtonHint* button = nullptr;
    static void use(gcGameplay* gameplay) {
        calls.push_back(gameplay);
        if (button != nullptr) {
            button->setCount(button->count - 1);
        }
    }
};

// A window that takes no clicks: the stand-in for the feedback flash.
struct PlainWindow : JCWindow {
    std::int32_t onButtonClicked(std::int32_t) override { return 0; }
};

// Hint counter 64 x 64 cells centred at (900, 500), its lamp above; pause at (900, 100); store at
// (900, 500) in the counter's place; reset at (900, 650). Every slide and fade takes half a second.
constexpr const char* kHint = R"(<hint_button speed="0.5">
  <TRANSFORM>900 500 0 0 0 0 0 0 0 1 1 1</TRANSFORM>
  <hint><FILE>gp lamp.png</FILE><POS>0 -50</POS><ANIMATION grid="1 1" frames="1"/></hint>
  <button_sprite><FILE>gp digits.png</FILE></button_sprite>
</hint_button>)";
constexpr const char* kPause = R"(<pause_button>
  <TRANSFORM>900 100 0 0 0 0 0 0 0 1 1 1</TRANSFORM>
  <BUTTON5 ID="1" TEXTURE="gp strip.png"/>
</pause_button>)";
constexpr const char* kStore = R"(<store_button speed="0.5">
  <TRANSFORM>900 500 0 0 0 0 0 0 0 1 1 1</TRANSFORM>
  <BUTTON5 ID="1" TEXTURE="gp strip.png"/>
</store_button>)";
constexpr const char* kReset = R"(<reset_selection time="0.5" begin_color="255 10 20 30" mid_color="255 40 50 60"
                                                 end_color="255 70 80 90">
  <TRANSFORM>900 650 0 0 0 0 0 0 0 1 1 1</TRANSFORM>
  <sprite><FILE>gp reset.png</FILE><ANIMATION grid="1 1" frames="1"/></sprite>
</reset_selection>)";

constexpr std::uint32_t kBegin = 0xFF0A141E;
constexpr std::uint32_t kMid = 0xFF28323C;
constexpr std::uint32_t kEnd = 0xFF46505A;

class HudButtons : public fixture::GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(screen_.open("hud buttons", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        writePicture("digits.png", 320, 64);
        writePicture("lamp.png", 40, 40);
        writePicture("strip.png", 320, 64);
        writePicture("reset.png", 64, 64);
        write("check_mode.xml", "<check_mode/>");
        write("hint.xml", kHint);
        write("pause.xml", kPause);
        write("store.xml", kStore);
        write("reset.xml", kReset);
        gameplayMap.setString("check_mode", "gp check_mode.xml");
        gameplayMap.setString("hint_button", "gp hint.xml");
        gameplayMap.setString("pause_button", "gp pause.xml");
        gameplayMap.setString("store_button", "gp store.xml");
        gameplayMap.setString("reset_selection", "gp reset.xml");
        HintUse::calls.clear();
        HintUse::button = nullptr;
        commands.clear();
        reports.ids.clear();
    }

    void TearDown() override {
        if (set != nullptr) {
            set->releaseResources();
        }
        set.reset();
        GameplayTest::TearDown();
        windows.reset();
        QEL::gEngineCallbacks.renderer = nullptr;
        screen_.close();
    }

    // The links with a router that records the commands and a window manager holding a plain
    // "GP_FeedBack_Reset" that fades in and out in a tenth of a second.
    gcGameplayLinks links() {
        gcGameplayLinks result = fakeLinks();
        result.sendCommand = [this](const std::string& text) { commands.push_back(text); };
        if (windows == nullptr) {
            windows = std::make_unique<JCWindowManager>(nullptr);
            auto* feedback = new PlainWindow;
            feedback->name = "GP_FeedBack_Reset";
            feedback->openType = feedback->closeType = SH_FADE;
            feedback->showTime = feedback->hideTime = 0.1f;
            feedback->manager = windows.get();
            windows->loaded.push_back(feedback);
        }
        result.windows = windows.get();
        return result;
    }

    // The set with every control read from the test's documents, its pictures loaded and the
    // reports delegate; the hint count as a level would start it.
    void makeSet(std::int32_t hints) {
        if (gameplay == nullptr) {
            ASSERT_EQ(repository->load("gp"), 1);
        }
        set = std::make_unique<gcControlSet>(links(), nullptr, &HintUse::use);
        set->addDelegate(&reports);
        ASSERT_TRUE(set->loadAll());
        set->setHintCount(hints);
        set->loadResources();
        hint = dynamic_cast<gcControl_ButtonHint*>(set->control(1));
        pause = dynamic_cast<gcControl_ButtonPause*>(set->control(2));
        store = dynamic_cast<gcControl_ButtonStore*>(set->control(3));
        reset = dynamic_cast<gcControl_ButtonResetSelection*>(set->control(4));
        ASSERT_TRUE(hint != nullptr && pause != nullptr && store != nullptr && reset != nullptr);
        HintUse::button = hint;
        run(1.0f);
    }

    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            set->update();
            if (windows != nullptr) {
                windows->update();
            }
        }
    }

    void moveTo(std::int32_t x, std::int32_t y) {
        input.mousePoint = {x, y};
        set->onMouseMove();
    }

    std::int32_t press(std::int32_t code = 1) {
        input.keys[code] = 1;
        const std::int32_t result = set->onMouseDown(code);
        input.keys[code] = 2;
        return result;
    }

    std::int32_t release(std::int32_t code = 1) {
        input.keys[code] = -1;
        const std::int32_t result = set->onMouseUp(code);
        input.keys[code] = 0;
        return result;
    }

    // A move onto the point, a press and its release: what the two answered.
    using Answers = std::pair<std::int32_t, std::int32_t>;
    Answers clickAt(std::int32_t x, std::int32_t y) {
        moveTo(x, y);
        const std::int32_t down = press();
        return {down, release()};
    }

    static std::vector<float> uvs(const QEL::G_SPRITE& sprite) {
        std::vector<float> values;
        for (const QEL::JS_VERTEX& vertex : sprite.vertexArray()) {
            values.push_back(vertex.u);
            values.push_back(vertex.v);
        }
        return values;
    }

    std::unique_ptr<JCWindowManager> windows;
    std::unique_ptr<gcControlSet> set;
    gcControl_ButtonHint* hint = nullptr;
    gcControl_ButtonPause* pause = nullptr;
    gcControl_ButtonStore* store = nullptr;
    gcControl_ButtonResetSelection* reset = nullptr;
    Reports reports;
    std::vector<std::string> commands;
    gcElement cell{0, 0, GEElement::FILLED};  // where the selections of event 13 start

private:
    test::OffscreenRenderer screen_;
};

// ------------------------------------------------------------------------------------------ set

TEST_F(HudButtons, TheSetMakesTheFiveControlsAndPassesTheHintCount) {
    makeSet(2);
    const char* names[] = {"check_mode", "hint", "pause", "store", "reset_selection"};
    for (std::int32_t id = 0; id < 5; ++id) {
        ASSERT_NE(set->control(id), nullptr) << id;
        EXPECT_EQ(set->control(id)->name, names[id]);
    }
    EXPECT_EQ(hint->count, 2);
    EXPECT_EQ(store->hintCount, 2u);
    set->setHintCount(0);
    EXPECT_EQ(hint->count, 0);
    EXPECT_EQ(store->hintCount, 0u);
}

// ----------------------------------------------------------------------------------------- hint

TEST_F(HudButtons, TheCounterShowsTheCellOfTheCount) {
    makeSet(1);
    // One cell of the sheet, centred on the counter's place.
    EXPECT_FLOAT_EQ(hint->digit.width(), 64.0f);
    EXPECT_FLOAT_EQ(hint->digit.height(), 64.0f);
    EXPECT_FLOAT_EQ(hint->shown.y, 0.0f);
    EXPECT_FLOAT_EQ(hint->hidden.y, 64.0f);

    struct Case {
        std::int32_t count;
        std::int32_t rows;      // of the sheet
        std::vector<float> uv;  // top-left, top-right, bottom-right, bottom-left
    };
    const Case cases[] = {
        {3, 1, {0.6f, 0.0f, 0.8f, 0.0f, 0.8f, 1.0f, 0.6f, 1.0f}},
        {1, 1, {0.2f, 0.0f, 0.4f, 0.0f, 0.4f, 1.0f, 0.2f, 1.0f}},
        // Past the one-row sheet: its last cell, never a row that is not there.
        {6, 1, {0.8f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.8f, 1.0f}},
        // A sheet of two rows shows 5 to 9 on its second row.
        {7, 2, {0.4f, 0.5f, 0.6f, 0.5f, 0.6f, 1.0f, 0.4f, 1.0f}},
        {12, 2, {0.8f, 0.5f, 1.0f, 0.5f, 1.0f, 1.0f, 0.8f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        hint->rows = c.rows;
        set->setHintCount(c.count);
        const std::vector<float> got = uvs(hint->digit);
        ASSERT_EQ(got.size(), c.uv.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.uv[i], 1e-6f) << i;
        }
    }

    // 0 slides the counter down and fades the lamp out; the store button rises into its place.
    hint->rows = 1;
    set->setHintCount(0);
    EXPECT_FLOAT_EQ(store->button->transform->position.y, store->hidden.y);
    run(0.6f);
    EXPECT_FLOAT_EQ(hint->digit.transform->position.y, 64.0f);
    EXPECT_EQ(hint->hintImage.vertexArray()[0].color >> 24, 0u);
    EXPECT_FLOAT_EQ(store->button->transform->position.y, store->shown.y);
    EXPECT_FALSE(hint->blocked);  // a hide without a click blocks nothing
}

TEST_F(HudButtons, AClickDipsTheCounterThenUsesTheHint) {
    makeSet(4);
    // Only a left press on the counter counts.
    EXPECT_EQ(clickAt(900, 500 - 60).first, 0);  // on the lamp
    moveTo(900, 500);
    EXPECT_EQ(press(2), 0);
    release(2);
    EXPECT_TRUE(HintUse::calls.empty());

    moveTo(900, 500);
    EXPECT_EQ(press(1), QEL::RESULT_STOP);
    release(1);
    EXPECT_TRUE(hint->blocked);
    // A second press while the counter dips does nothing.
    EXPECT_EQ(press(1), 0);
    release(1);
    run(0.25f);
    EXPECT_GT(hint->digit.transform->position.y, 10.0f);
    EXPECT_TRUE(HintUse::calls.empty());

    // Arrived: the hint is used with the owner, the count drops to 3 and the counter comes back.
    run(0.3f);
    ASSERT_EQ(HintUse::calls.size(), 1u);
    EXPECT_EQ(HintUse::calls.front(), nullptr);
    EXPECT_EQ(hint->count, 3);
    EXPECT_FALSE(hint->blocked);
    EXPECT_NEAR(hint->digit.vertexArray()[0].u, 0.6f, 1e-6f);
    run(0.6f);
    EXPECT_FLOAT_EQ(hint->digit.transform->position.y, 0.0f);
    EXPECT_EQ(hint->hintImage.vertexArray()[0].color, 0xFFFFFFFFu);

    // Blocked by the command, the counter takes nothing.
    set->onCommand({"hint", "is_block", "true"});
    EXPECT_EQ(clickAt(900, 500).first, 0);
}

TEST_F(HudButtons, ALevelStartedWithoutHintsTakesTheFirstHintItEarns) {
    // The level starts with no hint: the counter is hidden as the textures load, and a click in
    // its place is the store's.
    makeSet(0);
    EXPECT_EQ(clickAt(900, 500).first, QEL::RESULT_STOP);
    EXPECT_EQ(commands, (std::vector<std::string>{"windows::open::Shop"}));
    EXPECT_TRUE(HintUse::calls.empty());
    events.post(4);  // the level start unblocks every control
    set->releaseResources();
    set->loadResources();  // the level's textures load after its start
    run(0.6f);
    // A hint earned later: the counter slides in and takes the click.
    set->setHintCount(1);
    run(0.6f);
    EXPECT_FALSE(hint->blocked);
    EXPECT_EQ(clickAt(900, 500).first, QEL::RESULT_STOP);
    run(0.6f);
    EXPECT_EQ(HintUse::calls.size(), 1u);
    EXPECT_EQ(hint->count, 0);
}

TEST_F(HudButtons, TheHintDrawsOnlyWhileVisibleWithHintsLeft) {
    makeSet(2);
    auto drawn = [&] {
        QEL::JC_RENDERER* renderer = QEL::gEngineCallbacks.renderer;
        EXPECT_EQ(renderer->beginFrame(), 1);
        hint->draw();
        const std::int32_t count = renderer->drawCalls();
        renderer->endFrame();
        return count;
    };
    EXPECT_EQ(drawn(), 2);  // the lamp and the counter
    set->onCommand({"hint", "visible", "false"});
    EXPECT_EQ(drawn(), 0);
    set->onCommand({"hint", "visible", "true"});
    set->setHintCount(0);
    EXPECT_EQ(drawn(), 0);
}

// ---------------------------------------------------------------------------------- pause, store

TEST_F(HudButtons, ThePauseButtonOpensThePauseMenuBlockedOrNot) {
    makeSet(2);
    // Beside the button nothing happens.
    EXPECT_EQ(clickAt(900, 200), Answers(0, 0));
    EXPECT_TRUE(commands.empty());

    EXPECT_EQ(clickAt(900, 100), Answers(QEL::RESULT_STOP, QEL::RESULT_STOP));
    EXPECT_EQ(commands, (std::vector<std::string>{"windows::open::GP_Menu"}));

    set->onCommand({"is_block", "true"});
    moveTo(0, 0);
    EXPECT_EQ(clickAt(900, 100), Answers(QEL::RESULT_STOP, QEL::RESULT_STOP));
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(HudButtons, APauseDocumentWithoutAButtonLoadsNothing) {
    write("pause.xml", "<pause_button><TRANSFORM>900 100 0 0 0 0 0 0 0 1 1 1</TRANSFORM></pause_button>");
    ASSERT_EQ(repository->load("gp"), 1);
    gcControl_ButtonPause bare(links());
    EXPECT_FALSE(bare.load());
    bare.loadResources();
    input.mousePoint = {900, 100};
    input.keys[1] = 1;
    EXPECT_EQ(bare.onMouseMove(), 0);
    EXPECT_EQ(bare.onMouseDown(1), 0);
    input.keys[1] = -1;
    EXPECT_EQ(bare.onMouseUp(1), 0);
    bare.draw();
    EXPECT_TRUE(commands.empty());
}

TEST_F(HudButtons, TheStoreTakesInputOnlyWithoutHintsAndUnblocked) {
    struct Case {
        std::int32_t hints;
        bool blocked;
        bool opens;
    };
    const Case cases[] = {{0, false, true}, {0, true, false}, {3, false, false}, {3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hints) + (c.blocked ? " blocked" : ""));
        TearDown();
        SetUp();
        makeSet(c.hints);
        set->setControl(1, nullptr);  // the counter in the same place would take the press first
        // Out of view (one button height lower) while hints remain, in place without.
        EXPECT_FLOAT_EQ(store->button->transform->position.y, c.hints == 0 ? 0.0f : 64.0f);
        set->onCommand({"store", "is_block", c.blocked ? "true" : "false"});
        moveTo(900, 500);
        const std::int32_t down = press();
        EXPECT_EQ(down, c.opens ? QEL::RESULT_STOP : 0);
        EXPECT_EQ(release(), 0);
        EXPECT_EQ(commands, c.opens ? std::vector<std::string>{"windows::open::Shop"} : std::vector<std::string>{});
    }
}

// ------------------------------------------------------------------------------ reset selection

TEST_F(HudButtons, TheResetButtonArmsFocusesAndDropsTheSelection) {
    makeSet(2);
    EXPECT_EQ(reset->sprite.vertexArray()[0].color, kBegin);

    // A started selection arms it; the mouse over it focuses it.
    postEvent<gcEvent::SelectionStarted>(events, &cell, GEElement::FILLED);
    run(0.6f);
    EXPECT_TRUE(reset->activated);
    EXPECT_EQ(reset->sprite.vertexArray()[0].color, kMid);
    moveTo(900, 650);
    run(0.6f);
    EXPECT_TRUE(reset->focused);
    EXPECT_EQ(reset->sprite.vertexArray()[2].color, kEnd);
    // Leaving returns to the armed look; coming back focuses again.
    moveTo(700, 650);
    run(0.6f);
    EXPECT_EQ(reset->sprite.vertexArray()[0].color, kMid);
    moveTo(900, 650);

    // A release while focused drops the selection and is taken; the look goes back to idle.
    press();
    EXPECT_EQ(release(), QEL::RESULT_STOP);
    EXPECT_EQ(reports.ids, (std::vector<std::int32_t>{4}));
    EXPECT_FALSE(reset->activated);
    EXPECT_FALSE(reset->focused);
    run(0.6f);
    EXPECT_EQ(reset->sprite.vertexArray()[0].color, kBegin);

    // Armed but not focused: a release elsewhere is nobody's business.
    postEvent<gcEvent::SelectionStarted>(events, &cell, GEElement::EMPTY);
    moveTo(700, 650);
    EXPECT_EQ(release(), 0);
    EXPECT_EQ(reports.ids.size(), 1u);

    // The "reset" command reports even while idle; "focus" sets the look.
    set->onCommand({"reset_selection", "reset"});
    set->onCommand({"reset_selection", "reset"});
    EXPECT_EQ(reports.ids, (std::vector<std::int32_t>{4, 4, 4}));
    set->onCommand({"reset_selection", "focus", "true"});
    EXPECT_TRUE(reset->focused);
    set->onCommand({"reset_selection", "focus"});
    EXPECT_FALSE(reset->focused);
}

TEST_F(HudButtons, AnIdleClickFlashesTheFeedbackWindow) {
    makeSet(2);
    moveTo(900, 650);
    press();
    EXPECT_EQ(release(), 0);  // not taken
    EXPECT_TRUE(reports.ids.empty());
    JCWindow* feedback = windows->findVisible("GP_FeedBack_Reset");
    ASSERT_NE(feedback, nullptr);
    EXPECT_TRUE(feedback->closures.onShown);
    // Once open it closes by itself and forgets the closure.
    run(0.15f);
    EXPECT_FALSE(feedback->closures.onShown);
    run(0.3f);
    EXPECT_EQ(windows->findVisible("GP_FeedBack_Reset"), nullptr);

    // Beside the button, blocked, or without the window: nothing.
    moveTo(700, 650);
    release();
    set->onCommand({"reset_selection", "is_block", "1"});
    moveTo(900, 650);
    release();
    EXPECT_EQ(windows->findVisible("GP_FeedBack_Reset"), nullptr);
    set->onCommand({"reset_selection", "is_block", "0"});
    windows->loaded.front()->name = "Renamed";
    release();
    EXPECT_TRUE(windows->visible.empty());
}

TEST_F(HudButtons, AResetButtonWithoutItsAnimationIsAbsentButStillReports) {
    write("reset.xml", R"(<reset_selection><sprite><FILE>gp reset.png</FILE></sprite></reset_selection>)");
    makeSet(2);
    EXPECT_FALSE(reset->present);
    EXPECT_FALSE(reset->sprite.hasTexture());
    postEvent<gcEvent::SelectionStarted>(events, &cell, GEElement::FILLED);
    moveTo(900, 650);
    EXPECT_FALSE(reset->focused);
    EXPECT_EQ(release(), 0);
    EXPECT_TRUE(windows->visible.empty());
    set->onCommand({"reset_selection", "reset"});
    EXPECT_EQ(reports.ids, (std::vector<std::int32_t>{4}));
}

// ---------------------------------------------------------------------- on the puzzle screen

// A press a control takes starts no selection, also where the control lies over the board; a
// press beside it on the board does.
TEST_F(HudButtons, APressOnAControlOverTheBoardStartsNoSelection) {
    build(true, false);
    ASSERT_TRUE(loadPicture({"#...", "....", "....", "...."}));
    const QEL::JS_VECTOR2 over = gameplay->settings().cellCentre(1, 1);
    write("pause.xml", "<pause_button><TRANSFORM>" + std::to_string(over.x) + " " + std::to_string(over.y) +
                           " 0 0 0 0 0 0 0 1 1 1</TRANSFORM><BUTTON5 ID=\"1\" TEXTURE=\"gp lamp.png\"/></pause_button>");
    repository->loadGroup("gp");
    set = std::make_unique<gcControlSet>(links(), gameplay.get(), &HintUse::use);
    ASSERT_TRUE(set->loadAll());
    gameplay->setControls(std::move(set));
    gameplay->loadResources();

    // On the button (a 40 x 40 strip: frames of 8 x 40 around the centre). The pointer over a cell
    // marks it; the press starts nothing.
    pointAt(1, 1);
    gameplay->onMouseMove();
    log.take();
    input.keys[1] = 1;
    EXPECT_EQ(gameplay->onMouseDown(1), QEL::RESULT_STOP);
    EXPECT_TRUE(log.take().empty());
    input.keys[1] = -1;
    gameplay->onMouseUp(1);
    input.keys[1] = 0;
    EXPECT_EQ(commands, (std::vector<std::string>{"windows::open::GP_Menu"}));
    EXPECT_TRUE(log.take().empty());  // nothing was opened either
    tick(30);

    // Beside it on the board: the press starts a selection.
    pointAt(3, 3);
    gameplay->onMouseMove();
    log.take();
    input.keys[1] = 1;
    EXPECT_EQ(gameplay->onMouseDown(1), 0);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"12 3,3 100", "13 3,3 100"}));
    input.keys[1] = 0;
    gameplay->releaseResources();
}

}  // namespace

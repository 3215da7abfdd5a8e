// The HUD control base, the check-mode switch and the control set: loading from the gameplay
// documents (and the fatal end without them), input in id order with the taken press hidden from
// the later controls, the "control" commands, the level start, and the switch deciding which cell
// type each button claims on the puzzle screen. The switch's pictures load through a real renderer
// on an offscreen window.

#include "gameplay_fixture.h"

#include "engine/os/image.h"
#include "engine/ui/checkbox.h"
#include "engine/ui/widget_factory.h"
#include "game/play/hud_controls.h"
#include "support/offscreen_renderer.h"
#include "support/test_images.h"

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The ids the controls reported, in order.
struct Reports : gcControl_Delegate {
    void onControl(std::int32_t id) override { ids.push_back(id); }
    std::vector<std::int32_t> ids;
};

// A control that records what reaches it into a shared list ("<id> down 2", "<id> draw", ...) and
// answers the input passes as told.
class StubControl : public gcControl_Base {
public:
    StubControl(std::int32_t id, const std::string& name, const gcGameplayLinks& links,
                std::vector<std::string>& calls)
        : gcControl_Base(name, links), id_(std::to_string(id)), log_(calls) {}

    bool load() override {
        log_.push_back(id_ + " load");
        return loads;
    }
    void draw() override { log_.push_back(id_ + " draw"); }
    std::int32_t update() override {
        log_.push_back(id_ + " update");
        return updateAnswer;
    }
    std::int32_t onMouseMove() override {
        log_.push_back(id_ + " move");
        return 0;
    }
    std::int32_t onMouseDown(std::int32_t code) override {
        log_.push_back(id_ + " down " + std::to_string(code));
        return downAnswer;
    }
    std::int32_t onMouseUp(std::int32_t code) override {
        log_.push_back(id_ + " up " + std::to_string(code));
        return upAnswer;
    }
    void onCommand(const std::deque<std::string>& tokens) override {
        log_.push_back(id_ + " command " + (tokens.empty() ? "" : tokens.front()));
        gcControl_Base::onCommand(tokens);
    }
    void onLevelStart() override { log_.push_back(id_ + " level"); }

    bool loads = true;
    std::int32_t updateAnswer = 0;
    std::int32_t downAnswer = 0;
    std::int32_t upAnswer = 0;

private:
    std::string id_;
    std::vector<std::string>& log_;
};

// A widget that answers every press with its id (code 7).
struct AnsweringWidget : QEL::JC_GUI_OBJECT {
    explicit AnsweringWidget(std::int32_t id) : JC_GUI_OBJECT(id) {}
    QEL::JS_GUI_EVENT* onMouseDown() override {
        event.code = QEL::GUI_EVENT_PRESS;
        return &event;
    }
};

// The switch's document: a 96 x 44 panel centred at (900, 450) with a 44 x 44 knob.
constexpr const char* kSwitchDocument = R"(<check_mode>
  <CHECKBOX_IOS ID="0" TX_PANEL="gp panel.png" TX_BTN="gp knob.png">
    <TRANSFORM>900 450 0 0 0 0 0 0 0 1 1 1</TRANSFORM>
  </CHECKBOX_IOS>
</check_mode>)";

constexpr float kKnobOffset = 96.0f * 0.5f - 44.0f * 0.5f;

class HudControls : public fixture::GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(screen_.open("hud controls", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        writePicture("panel.png", 96, 44);
        writePicture("knob.png", 44, 44);
        write("check_mode.xml", kSwitchDocument);
        gameplayMap.setString("check_mode", "gp check_mode.xml");
    }

    void TearDown() override {
        if (set != nullptr) {
            set->releaseResources();
        }
        set.reset();
        GameplayTest::TearDown();
        QEL::gEngineCallbacks.renderer = nullptr;
        screen_.close();
    }

    // A set with the check-mode control read and its pictures loaded; stubs at ids 1 to 4 when
    // asked (otherwise the check-mode control alone), and the reports delegate.
    void makeSet(bool withStubs = true) {
        if (gameplay == nullptr) {
            ASSERT_EQ(repository->load("gp"), 1);
        }
        set = std::make_unique<gcControlSet>(fakeLinks(), nullptr, nullptr);
        const char* names[] = {"hint", "pause", "store", "reset_selection"};
        for (std::int32_t id = 1; id <= 4; ++id) {
            std::unique_ptr<StubControl> stub;
            if (withStubs) {
                stub = std::make_unique<StubControl>(id, names[id - 1], fakeLinks(), calls);
                stubs[id] = stub.get();
            }
            set->setControl(id, std::move(stub));
        }
        set->addDelegate(&reports);
        ASSERT_TRUE(set->loadAll());
        set->loadResources();
        checkMode = set->checkMode();
        ASSERT_NE(checkMode, nullptr);
        calls.clear();
    }

    QEL::JC_GUI_CHECKBOX_IOS* toggle() const { return dynamic_cast<QEL::JC_GUI_CHECKBOX_IOS*>(checkMode->checkbox); }

    float knobX() const { return toggle()->knobQuad->transform->position.x; }

    // A press of the code with the mouse at the point.
    std::int32_t pressAt(std::int32_t x, std::int32_t y, std::int32_t code = 1) {
        input.mousePoint = {x, y};
        input.keys[code] = 1;
        const std::int32_t result = set->onMouseDown(code);
        input.keys[code] = 0;
        return result;
    }

    // Runs the set's update passes for that long, a sixtieth of a second each.
    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            set->update();
        }
    }

    std::unique_ptr<gcControlSet> set;
    gcControl_CheckMode* checkMode = nullptr;
    StubControl* stubs[5] = {};
    Reports reports;
    std::vector<std::string> calls;  // what the stubs heard

private:
    test::OffscreenRenderer screen_;
};

// ----------------------------------------------------------------------------------- loading

TEST_F(HudControls, TheSwitchComesFromItsDocumentOnce) {
    makeSet();
    ASSERT_NE(toggle(), nullptr);
    EXPECT_EQ(toggle()->id(), 0);
    EXPECT_TRUE(checkMode->loaded);
    EXPECT_TRUE(set->isCheckModeOn());
    // The tree hangs on nothing of the control: the switch stands where its own transform says.
    EXPECT_FLOAT_EQ(toggle()->transform->position.x, 900.0f);
    EXPECT_EQ(checkMode->background, nullptr);

    // A second load changes nothing and says so; loadAll then stops at the first control.
    QEL::JC_GUI_OBJECT* first = checkMode->gui.rootWidget->children.front();
    write("check_mode.xml", "<check_mode/>");
    repository->loadGroup("gp");
    calls.clear();
    EXPECT_FALSE(checkMode->load());
    EXPECT_FALSE(set->loadAll());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(checkMode->gui.rootWidget->children.front(), first);
}

TEST_F(HudControls, LoadAllStopsAtTheFirstControlThatFails) {
    ASSERT_EQ(repository->load("gp"), 1);
    set = std::make_unique<gcControlSet>(fakeLinks(), nullptr, nullptr);
    for (std::int32_t id = 1; id <= 4; ++id) {
        auto stub = std::make_unique<StubControl>(id, "stub", fakeLinks(), calls);
        stub->loads = id != 2;
        set->setControl(id, std::move(stub));
    }
    EXPECT_FALSE(set->loadAll());
    EXPECT_EQ(calls, (std::vector<std::string>{"1 load", "2 load"}));
    EXPECT_TRUE(set->checkMode()->loaded);
}

TEST_F(HudControls, WithoutACheckBoxUnderIdZeroTheModeStaysOn) {
    struct Case {
        const char* name;
        const char* document;
    };
    const Case cases[] = {
        {"empty", "<check_mode/>"},
        {"switch under another id",
         R"(<check_mode><CHECKBOX_IOS ID="3" TX_PANEL="gp panel.png" TX_BTN="gp knob.png"/></check_mode>)"},
        {"id 0 is no check box", R"(<check_mode><SIMPLESLIDER ID="0" PROGRESS="gp panel.png" RUNNER="gp knob.png"/>
                                    <CHECKBOX_IOS ID="0" TX_PANEL="gp panel.png" TX_BTN="gp knob.png"/></check_mode>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        write("check_mode.xml", c.document);
        makeSet(false);
        EXPECT_EQ(checkMode->checkbox, nullptr);
        EXPECT_TRUE(set->isCheckModeOn());
        // Level start and "tool" do nothing and report nothing.
        set->onCommand({"check_mode", "tool", "false"});
        events.post(4);
        EXPECT_TRUE(set->isCheckModeOn());
        EXPECT_TRUE(reports.ids.empty());
    }
}

TEST_F(HudControls, AWidgetOfAnotherKindUnderIdZeroStillReportsItsPress) {
    write("check_mode.xml", "<check_mode/>");
    makeSet();
    checkMode->gui.rootWidget->addChild(new AnsweringWidget(0));
    EXPECT_EQ(pressAt(10, 10, 4), QEL::RESULT_STOP);
    EXPECT_EQ(reports.ids, (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(set->isCheckModeOn());
    // An answer of another id is not the control's.
    checkMode->gui.rootWidget->children.front()->event.id = 5;
    EXPECT_EQ(pressAt(10, 10), 0);
    EXPECT_EQ(reports.ids.size(), 1u);
}

using HudControlsDeath = HudControls;

TEST_F(HudControlsDeath, AMissingKeyOrDocumentEndsTheProgram) {
    ASSERT_EQ(repository->load("gp"), 1);
    gameplayMap.setString("check_mode", "gp nowhere.xml");
    gcControl_CheckMode missingDocument(fakeLinks());
    EXPECT_EXIT(missingDocument.load(), ::testing::ExitedWithCode(255), "gameplay\\.check_mode");

    gcGameplayLinks noKey = fakeLinks();
    JCPropertyMap empty;
    noKey.gameplay = &empty;
    gcControl_CheckMode missingKey(noKey);
    EXPECT_EXIT(missingKey.load(), ::testing::ExitedWithCode(255), "gameplay\\.check_mode");

    write("broken.xml", "<check_mode><CHECKBOX_IOS");
    repository->loadGroup("gp");
    gameplayMap.setString("check_mode", "gp broken.xml");
    gcControl_CheckMode malformed(fakeLinks());
    EXPECT_EXIT(malformed.load(), ::testing::ExitedWithCode(255), "gameplay\\.check_mode");
}

// ------------------------------------------------------------------------------------- input

TEST_F(HudControls, APressOnTheSwitchIsTakenWithAnyButton) {
    makeSet();
    // The right button on the panel: the knob slides to the cross, the control reports, and the
    // buttons after it never see the press.
    EXPECT_EQ(pressAt(900, 450, 2), QEL::RESULT_STOP);
    EXPECT_EQ(reports.ids, (std::vector<std::int32_t>{0}));
    EXPECT_FALSE(set->isCheckModeOn());
    EXPECT_TRUE(calls.empty());
    run(0.5f);
    EXPECT_FLOAT_EQ(knobX(), kKnobOffset);
    calls.clear();

    // Beside the panel: nothing for the switch, every button hears the press in id order.
    EXPECT_EQ(pressAt(900, 500, 1), 0);
    EXPECT_EQ(reports.ids.size(), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"1 down 1", "2 down 1", "3 down 1", "4 down 1"}));

    // Releases and moves never reach the switch.
    calls.clear();
    input.mousePoint = {900, 450};
    EXPECT_EQ(set->onMouseUp(1), 0);
    EXPECT_EQ(set->onMouseMove(), 0);
    EXPECT_FALSE(set->isCheckModeOn());
    EXPECT_EQ(calls, (std::vector<std::string>{"1 up 1", "2 up 1", "3 up 1", "4 up 1", "1 move", "2 move", "3 move",
                                             "4 move"}));
}

TEST_F(HudControls, ATakenEventHidesItFromTheLaterControls) {
    makeSet();
    stubs[2]->downAnswer = QEL::RESULT_STOP;
    stubs[3]->upAnswer = QEL::RESULT_STOP;
    stubs[2]->updateAnswer = 7;
    EXPECT_EQ(pressAt(10, 10), QEL::RESULT_STOP);
    EXPECT_EQ(set->onMouseUp(1), QEL::RESULT_STOP);
    EXPECT_EQ(set->update(), 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"1 down 1", "2 down 1", "1 up 1", "2 up 1", "3 up 1", "1 update",
                                             "2 update"}));
}

TEST_F(HudControls, TheControlsDrawWithThePauseButtonOnTop) {
    makeSet();
    set->setControl(0, std::make_unique<StubControl>(0, "check_mode", fakeLinks(), calls));
    set->draw();
    EXPECT_EQ(calls, (std::vector<std::string>{"1 draw", "3 draw", "4 draw", "0 draw", "2 draw"}));
    // A check-mode control without a switch, and none at all, leave the mode on.
    EXPECT_TRUE(set->isCheckModeOn());
    set->setControl(0, nullptr);
    EXPECT_EQ(set->control(0), nullptr);
    EXPECT_TRUE(set->isCheckModeOn());
}

// ---------------------------------------------------------------------------------- commands

TEST_F(HudControls, ToolCommandAndLevelStart) {
    makeSet();
    // "tool" false: the knob jumps to the cross at once and the control reports.
    set->onCommand({"check_mode", "tool", "false"});
    EXPECT_FALSE(set->isCheckModeOn());
    EXPECT_TRUE(toggle()->ready);
    EXPECT_FLOAT_EQ(knobX(), kKnobOffset);
    EXPECT_EQ(reports.ids, (std::vector<std::int32_t>{0}));

    // The next level start checks it again with the slide, reports, and unblocks every control.
    set->onCommand({"is_block", "true"});
    events.post(4);
    EXPECT_TRUE(set->isCheckModeOn());
    EXPECT_FALSE(toggle()->ready);
    EXPECT_EQ(reports.ids, (std::vector<std::int32_t>{0, 0}));
    EXPECT_FALSE(checkMode->blocked);
    for (std::int32_t id = 1; id <= 4; ++id) {
        EXPECT_FALSE(stubs[id]->blocked) << id;
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "1 level"), 1);
    run(0.5f);
    EXPECT_TRUE(toggle()->ready);
    EXPECT_FLOAT_EQ(knobX(), -kKnobOffset);

    // "tool" with nothing after it reads false.
    set->onCommand({"check_mode", "tool"});
    EXPECT_FALSE(set->isCheckModeOn());
}

TEST_F(HudControls, BlockingCommands) {
    makeSet();
    // "is_block" with 1 blocks every control: a press on the switch then does nothing.
    set->onCommand({"is_block", "1"});
    EXPECT_TRUE(checkMode->blocked);
    for (std::int32_t id = 1; id <= 4; ++id) {
        EXPECT_TRUE(stubs[id]->blocked) << id;
    }
    EXPECT_EQ(pressAt(900, 450), 0);
    EXPECT_TRUE(set->isCheckModeOn());
    EXPECT_TRUE(reports.ids.empty());

    // A first token that merely begins with "is_block" reaches every control and matches no name.
    calls.clear();
    set->onCommand({"is_block_all", "false"});
    EXPECT_TRUE(checkMode->blocked);
    EXPECT_EQ(calls, (std::vector<std::string>{"1 command is_block_all", "2 command is_block_all",
                                             "3 command is_block_all", "4 command is_block_all"}));

    // One control by its name; a missing value reads false.
    set->onCommand({"check_mode", "is_block", "false"});
    EXPECT_FALSE(checkMode->blocked);
    EXPECT_TRUE(stubs[1]->blocked);
    set->onCommand({"hint", "is_block"});
    EXPECT_FALSE(stubs[1]->blocked);
    set->onCommand({"is_block"});
    EXPECT_FALSE(stubs[2]->blocked);
    set->onCommand({});
}

TEST_F(HudControls, VisibleCommandAndCommandTexts) {
    makeSet();
    set->onCommand({"hint", "visible", "false"});
    EXPECT_FALSE(stubs[1]->visible);
    EXPECT_TRUE(stubs[3]->visible);
    stubs[1]->onCommandText("hint::visible::true");
    EXPECT_TRUE(stubs[1]->visible);
    stubs[3]->onCommandText("store::visible::0");
    EXPECT_FALSE(stubs[3]->visible);
    // The name must match exactly.
    stubs[3]->onCommandText("stor::visible::1");
    stubs[3]->onCommandText("Store::visible::1");
    EXPECT_FALSE(stubs[3]->visible);
    // The check-mode control takes no command texts.
    checkMode->onCommandText("check_mode::is_block::true");
    EXPECT_FALSE(checkMode->blocked);
}

TEST_F(HudControls, DelegatesAreHeldOnce) {
    makeSet();
    set->addDelegate(&reports);
    set->addDelegate(nullptr);
    EXPECT_EQ(checkMode->delegates.size(), 1u);
    EXPECT_EQ(stubs[4]->delegates.size(), 1u);
    Reports second;
    set->addDelegate(&second);
    pressAt(900, 450);
    EXPECT_EQ(reports.ids, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(second.ids, (std::vector<std::int32_t>{0}));
}

// ------------------------------------------------------------------------- background, layout

// A control whose document carries a background and a placement.
class PlacedControl : public gcControl_Base {
public:
    explicit PlacedControl(const gcGameplayLinks& links) : gcControl_Base("placed", links) {}
    bool load() override {
        pugi::xml_document* document = acquireDocument("placed");
        loadBackground(document->document_element());
        releaseDocument(document);
        return true;
    }
};

TEST_F(HudControls, BackgroundAndScreenRelativePlacement) {
    write("placed.xml", R"(<placed>
        <TRANSFORM auto_x="0.5" auto_y="0.25">1 2 0 0 0 0 0 0 0 1 1 1</TRANSFORM>
        <background TEXTURE="gp panel.png"><POS>10 20</POS></background>
      </placed>)");
    gameplayMap.setString("placed", "gp placed.xml");
    ASSERT_EQ(repository->load("gp"), 1);
    PlacedControl control(fakeLinks());
    ASSERT_TRUE(control.load());
    EXPECT_FLOAT_EQ(control.autoX, 0.5f);
    EXPECT_FLOAT_EQ(control.autoY, 0.25f);
    EXPECT_FLOAT_EQ(control.transform.position.x, 512.0f);
    EXPECT_FLOAT_EQ(control.transform.position.y, 192.0f);
    ASSERT_NE(control.background, nullptr);
    EXPECT_EQ(control.background->transform->parent, &control.transform);

    // The document is given back once read; the texture is held between load and release.
    EXPECT_LT(repository->find("gp placed.xml")->useCount, 1);
    control.loadResources();
    control.loadResources();
    EXPECT_TRUE(control.background->hasTexture());
    EXPECT_EQ(repository->find("gp panel.png")->useCount, 1);
    control.releaseResources();
    EXPECT_FALSE(control.resourcesLoaded);
    EXPECT_EQ(repository->find("gp panel.png")->useCount, 0);

    // Layout follows the screen size; a document without background drops the old one.
    QEL::appSettings().width = 800;
    control.layout();
    EXPECT_FLOAT_EQ(control.transform.position.x, 400.0f);
    QEL::appSettings().width = 1024;
    write("bare.xml", "<placed/>");
    repository->loadGroup("gp");
    gameplayMap.setString("placed", "gp bare.xml");
    ASSERT_TRUE(control.load());
    EXPECT_EQ(control.background, nullptr);
    EXPECT_FLOAT_EQ(control.autoX, 0.5f);
}

// --------------------------------------------------------------------------- on the puzzle screen

TEST_F(HudControls, TheSwitchDecidesWhatEachButtonClaims) {
    build(true, false);
    makeSet(false);
    gameplay->setControls(std::move(set));
    ASSERT_TRUE(loadPicture({"#...", "....", "....", "...."}));
    gameplay->loadResources();
    EXPECT_EQ(gameplay->cellTypeForButton(1), GEElement::FILLED);

    // A press on the switch turns the left button to crosses; the switch takes the press, so it
    // starts no selection.
    input.mousePoint = {900, 450};
    input.keys[1] = 1;
    EXPECT_EQ(gameplay->onMouseDown(1), QEL::RESULT_STOP);
    input.keys[1] = 0;
    EXPECT_TRUE(gameplay->board().selection().empty());
    EXPECT_EQ(gameplay->cellTypeForButton(1), GEElement::EMPTY);
    EXPECT_EQ(gameplay->cellTypeForButton(2), GEElement::FILLED);

    // The next level starts with the fill tool again, once the knob has arrived.
    tick(30);
    ASSERT_TRUE(loadPicture({"#...", "....", "....", "...."}));
    EXPECT_EQ(gameplay->cellTypeForButton(1), GEElement::FILLED);
    tick(30);
    EXPECT_FLOAT_EQ(knobX(), -kKnobOffset);
    gameplay->releaseResources();
}

}  // namespace

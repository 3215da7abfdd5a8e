// The tutorial's step machine over a real board: the page filter, the manager's showing of steps
// (replay, past the end, another step), each awaited action and cell list, a wrong move undone with
// the flash and no progress, the start and end messages, the start-game button, and the faults
// that would hold the player on a step.

#include "game/play/board_fixture.h"

#include "engine/core/text.h"
#include "engine/resources/repository.h"
#include "engine/ui/label.h"
#include "engine/ui/window_manager.h"
#include "game/screens/tutorial.h"
#include "support/repository_scope.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(TutorialPages, ThePostfixFilterComparesThePartFromTheFirstUnderscoreToTheNextDot) {
    const struct {
        const char* page;
        bool kept;
    } cases[] = {
        {"step1.xml", true},        {"step2_pc.xml", true},  {"step2_mobile.xml", false},
        {"intro_pc.old.xml", true}, {"a.b_pc", true},        {"step_pcx.xml", false},
        {"step_pc", true},          {"_pc.xml", true},       {"step__pc.xml", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tutorialPageKept(c.page, "_pc"), c.kept) << c.page;
    }
}

// What a step window file says; the finish part and the settings as given.
struct StepXml {
    std::string name;
    std::string finish;
    std::string settings = R"(<param key="button_next" value="3"/>)";
    std::string later{};  // a start message sent 0.5 s after the show
};

// The tree of the first lesson: rows of five, three, one.
const std::vector<std::string> kTree = {".###.", "#####", "#####", "..#..", "..#.."};

class TutorialSteps : public fixture::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        load(kTree);
        tutorials.attach(windows, nullptr);
        gcTutorialHost host;
        host.events = &events;
        host.send = [this](const std::string& command) { route(command); };
        host.isCellOpen = [this](std::int32_t column, std::int32_t row) {
            const gcElement* cell = board.cellAt(column, row);
            return cell != nullptr && cell->opened;
        };
        tutorials.setHost(host);
    }
    void TearDown() override {
        windows.clear();
        tutorials.reset();
        BoardTest::TearDown();
    }

    // Every command is noted; the board's own ones reach the board, as the game's router does.
    void route(const std::string& command) {
        sent.push_back(command);
        std::deque<std::string> tokens = QEL::splitByString(command, "::");
        if (tokens.size() > 2 && tokens[0] == "gameplay" && tokens[1] == "process") {
            tokens.erase(tokens.begin(), tokens.begin() + 2);
            board.onCommand(tokens);
        }
    }

    gcWindow_TutorialStep* add(const StepXml& step, const std::string& tutorial = "t",
                               const std::string& transitions = R"(_typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL")") {
        const std::string xml =
            "<window _type=\"TWindow_TutorialStep\" _name=\"" + step.name + "\" " + transitions +
            "><messages_start><m value=\"start " + step.name + "\"/>" +
            (step.later.empty() ? "" : "<m value=\"" + step.later + "\" delay=\"0.5\"/>") +
            "</messages_start><messages_end><m value=\"end " + step.name + "\"/><m value=\"end2 " + step.name +
            "\" delay=\"3\"/></messages_end>" + step.finish +
            "<GUI><IMAGE ID=\"5\" VISIBLE=\"1\"><ANIMATION frames=\"1\" grid=\"1 1\" fps=\"1\"/></IMAGE></GUI>"
            "<settings><param key=\"error_time\" value=\"0.25\"/><param key=\"error_color_start\" value=\"00FFFFFF\"/>"
            "<param key=\"error_color_end\" value=\"FFC23B22\"/><param key=\"error_id\" value=\"5\"/>" +
            step.settings + "</settings></window>";
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(xml.c_str()));
        JCWindow* window = windows.createWindow(document);
        EXPECT_NE(window, nullptr);
        window->manager = &windows;
        windows.loaded.push_back(window);
        EXPECT_TRUE(tutorials.addStep(tutorial, window));
        return dynamic_cast<gcWindow_TutorialStep*>(window);
    }

    // A frame in the game's order: the puzzle screen (the board), the windows, the queued events.
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            board.update();
            windows.update();
            events.dispatchQueued();
        }
    }

    std::string current() const {
        return tutorials.currentStep() != nullptr ? tutorials.currentStep()->name : std::string("none");
    }
    bool visible(const std::string& name) const { return windows.findVisible(name) != nullptr; }

    // Opens a straight run with the claim and lets its cells open.
    void play(gcCellPos from, gcCellPos to, GEElement::Type type = GEElement::FILLED) {
        ASSERT_TRUE(dragOpen(from, to, type));
        frame(3);
    }

    test::RepositoryScope scope;
    JCWindowManager windows{nullptr};
    gcTutorialManager tutorials;
    std::vector<std::string> sent;
};

TEST_F(TutorialSteps, ShowingStepsInOrderReplayingAndPastTheEnd) {
    add({"a", ""});
    add({"b", ""});
    add({"c", ""});

    tutorials.showStep("t", 0);
    EXPECT_EQ(current(), "a");
    EXPECT_TRUE(visible("a"));
    EXPECT_EQ(sent, (std::vector<std::string>{"start a"}));

    // Another step hides the shown one at once (its end messages go) and shows itself directly.
    sent.clear();
    tutorials.showStep("t", 2);
    EXPECT_EQ(current(), "c");
    EXPECT_EQ(tutorials.stepIndex(), 2);
    EXPECT_EQ(sent, (std::vector<std::string>{"end a", "end2 a", "start c"}));
    frame();
    EXPECT_FALSE(visible("a"));
    EXPECT_TRUE(visible("c"));

    // The shown step asked again replays: end messages, then the start messages; it stays open.
    sent.clear();
    tutorials.showStep("t", 2);
    EXPECT_EQ(sent, (std::vector<std::string>{"end c", "end2 c", "start c"}));
    EXPECT_TRUE(visible("c"));

    // Past the end: the step is hidden at once and none is current; the tutorial keeps its name.
    sent.clear();
    tutorials.showStep("t", 3);
    EXPECT_EQ(current(), "none");
    EXPECT_EQ(tutorials.currentTutorial(), "t");
    EXPECT_EQ(sent, (std::vector<std::string>{"end c", "end2 c"}));
    frame();
    EXPECT_FALSE(visible("c"));

    // Restarting the level starts the tutorial over; leaving it ends the tutorial.
    tutorials.restart();
    EXPECT_EQ(current(), "a");
    tutorials.end();
    EXPECT_EQ(current(), "none");
    EXPECT_EQ(tutorials.currentTutorial(), "");
    tutorials.showStep("unknown", 0);
    EXPECT_EQ(current(), "none");
}

TEST_F(TutorialSteps, AStepInTheStackWaitsForTheQueue) {
    add({"a", "", R"(<param key="is_in_stack" value="1"/>)"});
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<w _type="G_WINDOW_CONFIRM" _name="queued" _typeOpen="SH_MOMENTAL"
                                         _typeClose="SH_MOMENTAL"/>)"));
    JCWindow* before = windows.createWindow(document);
    windows.loaded.push_back(before);
    windows.enqueue("queued");

    tutorials.showStep("t", 0);
    EXPECT_EQ(current(), "a");
    EXPECT_FALSE(visible("a"));
    before->hide(true);
    frame(2);
    EXPECT_TRUE(visible("a"));
}

TEST_F(TutorialSteps, EachAwaitedActionMovesOnOnlyOnItsOwnEvent) {
    const struct {
        const char* action;
        std::function<void(QEL::gEventManager&)> post;
        bool next;
    } cases[] = {
        {"use_reset", [](QEL::gEventManager& e) { e.post(17); }, true},
        {"use_hint", [](QEL::gEventManager& e) { e.post(24); }, true},
        {"use_store", [](QEL::gEventManager& e) { e.post(25); }, true},
        {"close_store", [](QEL::gEventManager& e) { e.post(27); }, true},
        {"level_did_complete", [](QEL::gEventManager& e) { e.post(6); }, true},
        {"buy::refill_hint", [](QEL::gEventManager& e) { e.postText("refill_hint"); }, true},
        {"buy::refill_hint", [](QEL::gEventManager& e) { e.postText("life_refill"); }, false},
        {"use_hint", [](QEL::gEventManager& e) { e.post(17); }, false},
        {"use_store", [](QEL::gEventManager& e) { e.post(27); }, false},
        {"level_did_complete", [](QEL::gEventManager& e) { e.post(24); }, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " #" + std::to_string(n));
        const std::string tutorial = "t" + std::to_string(n++);
        add({tutorial + ".a", std::string("<finish><action value=\"") + c.action + "\"/></finish>"}, tutorial);
        add({tutorial + ".b", ""}, tutorial);
        tutorials.showStep(tutorial, 0);
        frame();
        c.post(events);
        EXPECT_EQ(current(), tutorial + (c.next ? ".b" : ".a"));
        tutorials.end();
        frame(2);
    }
}

TEST_F(TutorialSteps, EveryActionAfterTheFirstActionElementCounts) {
    // The first "action" and every element after it, whatever its name, is awaited.
    gcWindow_TutorialStep* step =
        add({"a", R"(<finish><note value="not this"/><action value="use_hint"/><more value="use_store"/></finish>)"});
    EXPECT_EQ(step->actions(), (std::vector<std::string>{"use_hint", "use_store"}));
    EXPECT_FALSE(step->hasElements());
    add({"b", ""});
    tutorials.showStep("t", 0);
    events.post(25);
    EXPECT_EQ(current(), "b");
}

// Runs on the board while a step waits: which stay, which are undone with the flash, when the
// step moves on.
TEST_F(TutorialSteps, RunsAreJudgedByTheStepsCellsAndActions) {
    struct Run {
        gcCellPos from, to;
        GEElement::Type type;
    };
    const Run fillRow2a{{0, 1}, {2, 1}, GEElement::FILLED};
    const Run fillRow2b{{3, 1}, {4, 1}, GEElement::FILLED};
    const Run fillRow3{{0, 2}, {4, 2}, GEElement::FILLED};
    const Run crossRow3{{0, 2}, {1, 2}, GEElement::EMPTY};  // filled cells claimed empty: wrong
    const Run crossRow2{{0, 1}, {1, 1}, GEElement::EMPTY};
    const Run crossCorner{{0, 0}, {0, 0}, GEElement::EMPTY};
    const struct {
        const char* title;
        const char* finish;
        std::vector<Run> runs;
        std::vector<std::string> opened;  // the board afterwards
        bool next;
        int flashes;
    } cases[] = {
        {"the cells in two right runs", R"(<finish><elements value="0 1|1 1|2 1|3 1|4 1"/></finish>)",
         {fillRow2a, fillRow2b}, {".....", "#####", ".....", ".....", "....."}, true, 0},
        {"half the cells", R"(<finish><elements value="0 1|1 1|2 1|3 1|4 1"/></finish>)",
         {fillRow2a}, {".....", "###..", ".....", ".....", "....."}, false, 0},
        {"a right run elsewhere stays", R"(<finish><elements value="0 1|1 1|2 1|3 1|4 1"/></finish>)",
         {fillRow3}, {".....", ".....", "#####", ".....", "....."}, false, 0},
        {"a wrong run is undone", R"(<finish><elements value="0 1|1 1|2 1|3 1|4 1"/></finish>)",
         {crossRow3}, {".....", ".....", ".....", ".....", "....."}, false, 1},
        {"an empty cell crossed", R"(<finish><elements value="0 0"/></finish>)",
         {crossCorner}, {"x....", ".....", ".....", ".....", "....."}, true, 0},
        {"no cell listed: the first right run", R"(<finish><elements value=""/></finish>)",
         {fillRow3}, {".....", ".....", "#####", ".....", "....."}, true, 0},
        {"an action undoes a right run", R"(<finish><action value="use_hint"/></finish>)",
         {fillRow3}, {".....", ".....", ".....", ".....", "....."}, false, 1},
        {"an action undoes a wrong run", R"(<finish><action value="use_hint"/></finish>)",
         {crossRow3}, {".....", ".....", ".....", ".....", "....."}, false, 1},
        {"the win keeps right runs", R"(<finish><action value="level_did_complete"/></finish>)",
         {fillRow3, fillRow2a}, {".....", "###..", "#####", ".....", "....."}, false, 0},
        {"the win undoes a wrong run", R"(<finish><action value="level_did_complete"/></finish>)",
         {crossRow3}, {".....", ".....", ".....", ".....", "....."}, false, 1},
        {"no finish: every run stays", "", {fillRow3, crossRow2}, {".....", "##...", "#####", ".....", "....."}, false, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        load(kTree);  // a fresh board
        const std::string tutorial = "t" + std::to_string(n++);
        gcWindow_TutorialStep* step = add({tutorial + ".a", c.finish}, tutorial);
        add({tutorial + ".b", ""}, tutorial);
        tutorials.showStep(tutorial, 0);
        frame();
        ASSERT_NE(step->errorImage(), nullptr);
        EXPECT_FALSE(step->errorImage()->visible);
        sent.clear();
        for (const Run& run : c.runs) {
            play(run.from, run.to, run.type);
        }
        EXPECT_EQ(opened(), c.opened);
        EXPECT_EQ(current(), tutorial + (c.next ? ".b" : ".a"));
        EXPECT_EQ(std::count(sent.begin(), sent.end(), gcWindow_TutorialStep::kUndoCommand), c.flashes);
        if (c.flashes > 0) {
            // The edge shows, runs from the start colour to the end colour and back.
            EXPECT_TRUE(step->errorImage()->visible);
            EXPECT_FALSE(step->bots.empty());
        }
        tutorials.end();
        frame(2);
    }
}

TEST_F(TutorialSteps, TheFlashRunsForthAndBackOnTheErrorPicture) {
    gcWindow_TutorialStep* step = add({"a", R"(<finish><action value="use_hint"/></finish>)"});
    tutorials.showStep("t", 0);
    play({0, 2}, {4, 2});
    QEL::JC_GUI_IMAGE* edge = step->errorImage();
    ASSERT_TRUE(edge->visible);
    const auto colour = [edge] { return edge->animation->vertexArray().front().color; };
    EXPECT_EQ(colour(), 0x00FFFFFFu);
    // Forth to the end colour over 0.25 s, back to the start colour (transparent) over 0.25 s.
    std::uint32_t strongest = 0;
    int frames = 0;
    QEL::gEngineCallbacks.frameTime = 0.05f;
    while (!step->bots.empty() && frames < 40) {
        frame();
        ++frames;
        strongest = std::max(strongest, colour() >> 24);
    }
    EXPECT_EQ(strongest, 0xFFu);
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 13);
    EXPECT_EQ(colour(), 0x00FFFFFFu);
}

TEST_F(TutorialSteps, StartMessagesGoAtTheShowAndLaterOnesByTheirDelay) {
    gcWindow_TutorialStep* step =
        add({"a", "", R"(<param key="button_next" value="3"/>)", "later a"}, "t", R"(_typeOpen="SH_FADE" _timeShow="0.3")");
    add({"b", ""});
    bool openedBeforeMessage = true;
    tutorials.setHost([&] {
        gcTutorialHost host = tutorials.host();
        host.send = [&, step](const std::string& command) {
            if (command == "start a") {
                openedBeforeMessage = step->inTransition;
            }
            sent.push_back(command);
        };
        return host;
    }());
    tutorials.showStep("t", 0);
    EXPECT_FALSE(openedBeforeMessage);  // sent before the open transition started
    EXPECT_EQ(sent, (std::vector<std::string>{"start a"}));
    EXPECT_TRUE(step->inTransition);

    QEL::gEngineCallbacks.frameTime = 0.1f;
    frame(4);
    EXPECT_EQ(sent, (std::vector<std::string>{"start a"}));
    frame(2);
    EXPECT_EQ(sent, (std::vector<std::string>{"start a", "later a"}));

    // Replayed: the pending delayed message of the earlier showing is dropped.
    sent.clear();
    tutorials.showStep("t", 0);
    frame(2);
    tutorials.showStep("t", 0);
    frame(10);
    EXPECT_EQ(sent, (std::vector<std::string>{"end a", "end2 a", "start a", "end a", "end2 a", "start a", "later a"}));

    // The next button, while a start message still waits: end messages in order (their delays
    // unused), then the next step's start; the waiting message of the step that left never goes.
    sent.clear();
    tutorials.showStep("t", 0);
    sent.clear();
    step->onButtonClicked(3);
    frame(10);
    EXPECT_EQ(sent, (std::vector<std::string>{"end a", "end2 a", "start b"}));
    EXPECT_EQ(current(), "b");
}

// A hint used during a "use_hint" step: the hint's event moves on at once, but its cell opens in a
// later frame, while the old step is still closing. The cell must stay open.
TEST_F(TutorialSteps, TheCellOfTheAwaitedHintStaysOpen) {
    add({"a", R"(<finish><action value="use_hint"/></finish>)"}, "t", R"(_typeOpen="SH_FADE" _typeClose="SH_FADE")");
    add({"b", R"(<finish><action value="level_did_complete"/></finish>)"}, "t", R"(_typeOpen="SH_FADE" _typeClose="SH_FADE")");
    tutorials.showStep("t", 0);
    frame(30);
    // What the puzzle screen does when the hint lands: the cell opens, event 24 is queued.
    ASSERT_TRUE(board.openCell({2, 0}));
    events.post(24, true);
    windows.update();  // the rest of that frame: b is shown, a is hidden at once
    events.dispatchQueued();
    EXPECT_EQ(current(), "b");
    // The next frame's puzzle update opens the hint's cell before a's close has ended.
    for (int i = 0; i < 3 && !board.cellAt(2, 0)->opened; ++i) {
        board.update();
    }
    ASSERT_TRUE(board.cellAt(2, 0)->opened);
    frame(30);
    EXPECT_EQ(current(), "b");
    EXPECT_EQ(opened()[0], "..#..");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), gcWindow_TutorialStep::kUndoCommand), 0);
}

// The undo of a wrong run waits until its event has reached every listener: the run's cells are
// the event's payload, and the undo deletes them with the run's command.
TEST_F(TutorialSteps, ListenersAfterTheStepStillReadTheUndoneRun) {
    add({"a", R"(<finish><action value="use_hint"/></finish>)"});
    tutorials.showStep("t", 0);
    frame();
    fixture::EventLog late{events};  // registered after the step
    play({0, 2}, {1, 2}, GEElement::EMPTY);
    EXPECT_EQ(late.entries.back(), "22 0,2 1,2");
    EXPECT_NE(std::find(late.entries.begin(), late.entries.end(), "21 0,2 1,2"), late.entries.end());
    EXPECT_EQ(opened()[2], ".....");
}

TEST_F(TutorialSteps, CellsOpenBeforeTheStepShowedAreNotAwaited) {
    play({0, 1}, {2, 1});
    add({"a", R"(<finish><elements value="0 1|1 1|2 1|3 1|4 1"/></finish>)"});
    add({"b", R"(<finish><elements value="0 1|1 1"/></finish>)"});
    add({"c", ""});
    tutorials.showStep("t", 0);
    EXPECT_EQ(tutorials.currentStep()->remaining(),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 1}, {4, 1}}));
    sent.clear();
    play({3, 1}, {4, 1});
    // Every cell of step b was open already: it showed and moved on by itself in its update.
    EXPECT_EQ(current(), "c");
    EXPECT_EQ(sent, (std::vector<std::string>{"end a", "end2 a", "start b", "end b", "end2 b", "start c"}));
}

TEST_F(TutorialSteps, AStepStillClosingShowsAgainWhenAskedFor) {
    add({"a", ""}, "t", R"(_typeOpen="SH_FADE" _typeClose="SH_FADE")");
    add({"b", ""}, "t", R"(_typeOpen="SH_FADE" _typeClose="SH_FADE")");
    tutorials.showStep("t", 0);
    frame(30);
    tutorials.showStep("t", 1);  // a is hidden at once: its close ends with the next update
    tutorials.showStep("t", 0);  // asked for again in the same frame
    frame(30);
    EXPECT_TRUE(visible("a"));
    EXPECT_FALSE(visible("b"));
    EXPECT_EQ(current(), "a");
}

TEST_F(TutorialSteps, TheStartGameButtonLeavesUnderTheFadeCover) {
    gcWindow_TutorialStep* step = add({"a", "", R"(<param key="button_start_game" value="4"/>)"});
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<w _type="G_WINDOW_CONFIRM" _name="Fade_Transition" _typeOpen="SH_FADE"
                                         _typeClose="SH_FADE" _timeShow="0.3" _timeHide="0.3" _layer="100" _modal="1"/>)"));
    JCWindow* fade = windows.createWindow(document);
    windows.loaded.push_back(fade);
    std::vector<std::string> started;
    gcTutorialHost host = tutorials.host();
    host.startLevel = [&](const std::string& level) {
        started.push_back(level);
        return true;
    };
    tutorials.setHost(host);

    tutorials.showStep("t", 0);
    step->onButtonClicked(3);  // not this step's button
    EXPECT_FALSE(visible("Fade_Transition"));
    step->onButtonClicked(4);
    EXPECT_TRUE(visible("Fade_Transition"));
    EXPECT_EQ(current(), "a");
    frame(30);  // the cover is up: the game changes beneath it
    EXPECT_EQ(current(), "none");
    EXPECT_EQ(tutorials.currentTutorial(), "");
    EXPECT_FALSE(fade->closures.onShown);
    frame(30);
    EXPECT_FALSE(visible("Fade_Transition"));
    EXPECT_FALSE(visible("a"));
    EXPECT_TRUE(started.empty());  // no packs: no first level to start
}

}  // namespace

// The window manager: loading the window list through the type registry and the default creator,
// the layer-sorted stack, modal cover and top-down input, the update walk, the show queue and
// deferred deactivation.
#include "engine/ui/window_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "engine/resources/string_table.h"
#include "engine/ui/label.h"
#include "engine/ui/window.h"
#include "window_fixture.h"

namespace {

using window_fixture::Button;
using window_fixture::Log;
using window_fixture::LogWindow;

// Windows of the registry's test type log into this.
Log* gRegistryLog = nullptr;

// Registry-made windows are built through a default constructor, so they take the test log from
// gRegistryLog instead of from an argument.
class RegisteredWindow : public LogWindow {
public:
    RegisteredWindow() : LogWindow(gRegistryLog) {}
};

// A type of its own, so a dynamic_cast shows whether a window came from the default creator or
// from the registry.
class DefaultWindow : public LogWindow {
public:
    DefaultWindow() : LogWindow(gRegistryLog) {}
};

// Constructed during static initialisation, before any test runs. That is what lets
// JCWindowRegistry::create("TEST_WINDOW") succeed in the registry test.
const JS_WINDOW_TYPE_REGISTRAR<RegisteredWindow> kRegistrar("TEST_WINDOW");

// The game's side: knows "DEFAULT_WINDOW" only.
JCWindow* createDefault(const pugi::xml_document& document) {
    // document_element skips any node that is not an element, such as a leading comment, and
    // returns the root element.
    const pugi::xml_node element = document.document_element();
    if (std::string(element.attribute("_type").value()) != "DEFAULT_WINDOW") {
        // Any other type gives null. The list test relies on this for "NO_SUCH_WINDOW", which must
        // leave no window behind.
        return nullptr;
    }
    auto* window = new DefaultWindow;
    // The creator does the description and layout itself, in the same order as the fixture's
    // describe.
    window->loadDescription(element);
    window->layout();
    return window;
}

class WindowManager : public window_fixture::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        gRegistryLog = &log;
        // Each test gets a temporary folder named after the process id and the test, so runs that
        // overlap do not share files.
        root_ = std::filesystem::temp_directory_path() /
                ("quelmar_windows_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an earlier run with the same name are removed before the windows folder
        // is made.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "windows");
        savedPaths_ = QEL::enginePaths();
        // Resources resolve under the test folder, and the saved paths and repository are restored
        // in TearDown.
        QEL::enginePaths().resourcesFolder = root_.string() + "/";
        savedRepository_ = QEL::gEngineObjects.repository;
        QEL::gEngineObjects.repository = &repository_;
        manager_.defaultCreator = &createDefault;
    }
    void TearDown() override {
        // Windows are cleared while repository_ is still the engine's repository, before the saved
        // pointer is restored.
        manager_.clear();
        QEL::gEngineObjects.repository = savedRepository_;
        QEL::enginePaths() = savedPaths_;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        // Reset so that windows the registry makes outside this fixture log nowhere, since
        // LogWindow skips logging on a null log.
        gRegistryLog = nullptr;
        FrameFixture::TearDown();
    }

    void write(const std::string& file, const std::string& text) {
        // Binary mode writes the text byte for byte, with no newline translation.
        std::ofstream(root_ / "windows" / file, std::ios::binary) << text;
    }
    // A fatal failure here only ends this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test.
    void registerFiles() { ASSERT_EQ(repository_.load("windows"), 1); }

    // A window loaded straight into the manager, shown at once unless the XML says otherwise.
    LogWindow* add(const std::string& name, std::uint32_t layer = 0, bool modal = false,
                   const std::string& attributes = R"(_typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL")") {
        // For example, add("A", 5) describes <w _name="A" _layer="5" _modal="0"
        // _typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL"/>. The manager pointer is set by hand
        // because loadList would set it itself, and windows such as ShowingWindow call
        // manager->show from their hooks.
        auto* window = new LogWindow(&log);
        describe(*window, "<w _name=\"" + name + "\" _layer=\"" + std::to_string(layer) + "\" _modal=\"" +
                              (modal ? "1" : "0") + "\" " + attributes + "/>");
        window->manager = &manager_;
        manager_.loaded.push_back(window);
        return window;
    }
    // The cover hooks in the log.
    Log covers() const {
        Log entries;
        std::copy_if(log.begin(), log.end(), std::back_inserter(entries), [](const std::string& entry) {
            // A suffix of "covered" matches both "covered" and "uncovered" entries.
            return entry.ends_with("covered");
        });
        return entries;
    }
    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        // Index 0 of visible is the top of the stack, so the names run from top to bottom.
        for (const JCWindow* window : manager_.visible) {
            names.push_back(window->name);
        }
        return names;
    }

    std::filesystem::path root_;
    QEL::JS_ENGINE_PATHS savedPaths_;
    QEL::JC_REPOSITORY repository_;
    QEL::JC_REPOSITORY* savedRepository_ = nullptr;
    JCWindowManager manager_{nullptr};
};

TEST(WindowRegistry, CreatesWindowsByTypeName) {
    std::unique_ptr<JCWindow> window(JCWindowRegistry::create("TEST_WINDOW"));
    EXPECT_NE(dynamic_cast<RegisteredWindow*>(window.get()), nullptr);
    // Lookup respects case, and an empty name finds nothing.
    EXPECT_EQ(JCWindowRegistry::create("test_window"), nullptr);  // names respect case
    EXPECT_EQ(JCWindowRegistry::create(""), nullptr);

    // A later registration replaces the earlier one.
    JCWindowRegistry::add("TEST_REPLACED", []() -> JCWindow* { return new RegisteredWindow; });
    // Registering a name again replaces the factory, so the second lambda's type is the one
    // created.
    JCWindowRegistry::add("TEST_REPLACED", []() -> JCWindow* { return new DefaultWindow; });
    std::unique_ptr<JCWindow> replaced(JCWindowRegistry::create("TEST_REPLACED"));
    EXPECT_NE(dynamic_cast<DefaultWindow*>(replaced.get()), nullptr);
}

TEST_F(WindowManager, LoadsTheWindowListThroughTheRegistryAndTheDefaultCreator) {
    write("list.xml", R"(<scenes><scene file="windows first.xml"/><note/><scene file="windows second.xml"/>
                           <scene file="windows unknown.xml"/></scenes>)");
    write("first.xml", R"(<window _type="TEST_WINDOW" _name="First" _typeOpen="SH_MOMENTAL">
                            <sounds><item id="1" sound="click"/></sounds></window>)");
    // This document starts with a comment before its root element.
    write("second.xml", R"(<!-- a comment first --><window _type="DEFAULT_WINDOW" _name="Second" _layer="4"/>)");
    write("unknown.xml", R"(<window _type="NO_SUCH_WINDOW" _name="Nobody"/>)");
    ASSERT_NO_FATAL_FAILURE(registerFiles());
    std::vector<std::string> sounds;
    // The click sound is a context pointer plus a function, so the lambda collects sound names
    // into the local vector.
    manager_.clickSound = {&sounds, [](void* s, const std::string& name) {
                               static_cast<std::vector<std::string>*>(s)->push_back(name);
                           }};

    manager_.loadList("windows list.xml");
    // The file of unknown type is read but yields nothing, so only First and Second remain, in
    // list order.
    ASSERT_EQ(manager_.loaded.size(), 2u);  // the unknown type yields no window
    JCWindow* first = manager_.find("First");
    JCWindow* second = manager_.find("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(dynamic_cast<RegisteredWindow*>(first), nullptr);
    EXPECT_NE(dynamic_cast<DefaultWindow*>(second), nullptr);
    EXPECT_EQ(second->layer, 4u);
    EXPECT_EQ(first->manager, &manager_);
    EXPECT_EQ(manager_.find("Nobody"), nullptr);
    EXPECT_EQ(manager_.find("first"), nullptr);
    EXPECT_TRUE(manager_.visible.empty());  // hidden until shown
    // First came through the registry and Second through the default creator, and each ran only
    // its attribute hook.
    EXPECT_EQ(log, (Log{"First.attributes", "Second.attributes"}));

    // The documents were given back.
    EXPECT_EQ(repository_.find("windows list.xml")->useCount, 0);
    EXPECT_EQ(repository_.find("windows first.xml")->useCount, 0);

    // Every window got the manager's click sound.
    Button* button = static_cast<LogWindow*>(first)->addButton(1);
    manager_.show("First", true);
    manager_.update();
    button->up = QEL::GUI_EVENT_CLICK;
    EXPECT_TRUE(manager_.onMouseUp(1));
    EXPECT_EQ(sounds, (std::vector<std::string>{"click"}));
}

TEST_F(WindowManager, LabelsShowTheLocalisedTextOfTheirKey) {
    pugi::xml_document rows;
    // Each row maps the first cell's text, the key, to the second cell's text, the localised
    // string.
    ASSERT_TRUE(rows.load_string(
        "<Row><Cell><Data>title</Data></Cell><Cell><Data>Caf\xC3\xA9 du monde</Data></Cell></Row>"
        "<Row><Cell><Data>other</Data></Cell><Cell><Data>Other</Data></Cell></Row>"));
    JCStringTable table;
    table.load(rows.first_child());
    // The manager translates label keys through this table; the bare manager below has none.
    JCWindowManager manager(&table);

    // Label 3 is nested inside the slider's CONTEXT, so findById has to reach widgets below the
    // root's children.
    write("labels.xml", R"(<window _type="TEST_WINDOW" _name="Labels"><GUI>
                             <WLABEL ID="1" FONT="f.xml" FONT_TEXTURE="f.png" TEXT="title"/>
                             <SIMPLESLIDER ID="2" PROGRESS="bar.png" RUNNER="runner.png"><CONTEXT>
                               <WLABEL ID="3" FONT="f.xml" FONT_TEXTURE="f.png" TEXT="no_such_key"/>
                             </CONTEXT></SIMPLESLIDER></GUI></window>)");
    ASSERT_NO_FATAL_FAILURE(registerFiles());
    JCWindow* window = manager.loadWindow("windows labels.xml");
    ASSERT_NE(window, nullptr);
    auto* title = dynamic_cast<QEL::JC_GUI_WLABEL*>(window->gui->rootWidget->findById(1));
    auto* missing = dynamic_cast<QEL::JC_GUI_WLABEL*>(window->gui->rootWidget->findById(3));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(title->text, L"Caf\u00E9 du monde");
    // "Café du monde" has 13 characters (4 + 1 + 2 + 1 + 5), and the font must reserve at least
    // that many.
    EXPECT_GE(title->font.reserved(), 13);
    // A key with no row in the table keeps its own text.
    EXPECT_EQ(missing->text, L"no_such_key");  // a key without a row shows itself

    // Without a string table the texts stay.
    JCWindowManager bare(nullptr);
    JCWindow* again = bare.loadWindow("windows labels.xml");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(dynamic_cast<QEL::JC_GUI_WLABEL*>(again->gui->rootWidget->findById(1))->text, L"title");
}

// With no default creator the whole list is refused, even though TEST_WINDOW is known to the
// registry.
TEST_F(WindowManager, WithoutADefaultCreatorTheListIsNotLoaded) {
    write("list.xml", R"(<scenes><scene file="windows first.xml"/></scenes>)");
    write("first.xml", R"(<window _type="TEST_WINDOW" _name="First"/>)");
    ASSERT_NO_FATAL_FAILURE(registerFiles());
    manager_.defaultCreator = nullptr;
    // Standard error is captured across both loads to check how often the message appears.
    testing::internal::CaptureStderr();
    manager_.loadList("windows list.xml");
    manager_.loadList("windows list.xml");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(manager_.loaded.empty());
    // It says so, once.
    const auto first = said.find("no default window creator");
    ASSERT_NE(first, std::string::npos) << said;
    // Searching again from one past the first hit shows that the second load did not repeat the
    // message.
    EXPECT_EQ(said.find("no default window creator", first + 1), std::string::npos) << said;
    EXPECT_NE(said.find("windows list.xml"), std::string::npos) << said;
    // A single file still loads.
    EXPECT_NE(manager_.loadWindow("windows first.xml"), nullptr);
}

TEST_F(WindowManager, AMissingOrMalformedFileIsTheFatalLoadError) {
    write("list.xml", R"(<scenes><scene file="windows missing.xml"/></scenes>)");
    write("broken.xml", R"(<window _type="TEST_WINDOW" _name="Broken">)");
    ASSERT_NO_FATAL_FAILURE(registerFiles());
    // Each death test runs in a child process, so the fixture stays as it was. The cases are a
    // missing list, a list naming a missing file, and a window file whose root is never closed;
    // each must exit with status 255.
    EXPECT_EXIT(manager_.loadList("windows nothing.xml"), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(manager_.loadList("windows list.xml"), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(manager_.loadWindow("windows broken.xml"), ::testing::ExitedWithCode(255), "");
}

// A and B share layer 5, so B, shown later, sits above A. C, on layer 6, is on top and D, on layer
// 0, at the bottom.
TEST_F(WindowManager, TheStackIsSortedByLayerWithTheNewestOnTop) {
    add("A", 5);
    add("B", 5);
    add("C", 6);
    add("D", 0);
    Log host;
    manager_.hostText = {&host, [](void* h, const std::string& text) { static_cast<Log*>(h)->push_back(text); }};

    EXPECT_EQ(manager_.show("C"), manager_.find("C"));
    manager_.show("A");
    manager_.show("D");
    manager_.show("B");
    EXPECT_EQ(stack(), (std::vector<std::string>{"C", "B", "A", "D"}));
    // The host hears "open.<name>" in the order of the show calls, not in stack order.
    EXPECT_EQ(host, (Log{"open.C", "open.A", "open.D", "open.B"}));
    EXPECT_EQ(manager_.findVisible("A"), manager_.find("A"));
    EXPECT_EQ(manager_.show("Nobody"), nullptr);
    EXPECT_EQ(manager_.enqueue("Nobody"), nullptr);
    EXPECT_EQ(manager_.deactivate("Nobody"), nullptr);
    EXPECT_EQ(manager_.findVisible("Nobody"), nullptr);

    // Showing a shown window changes nothing.
    manager_.show("A");
    // Showing a window that is already visible neither duplicates it nor moves it.
    EXPECT_EQ(stack(), (std::vector<std::string>{"C", "B", "A", "D"}));

    // Drawing goes from the bottom to the top.
    std::vector<std::string> drawn;
    // A marker object in each window records MSG_DRAW messages, which reveals the order in which
    // the windows are drawn.
    struct Drawn : QEL::JC_BASE {
        std::vector<std::string>* out = nullptr;
        std::string label;
        std::int32_t message(std::int32_t id, float, float, float, std::intptr_t) override {
            if (id == QEL::MSG_DRAW) out->push_back(label);
            return 0;
        }
    };
    for (JCWindow* window : manager_.visible) {
        auto* marker = new Drawn;
        marker->out = &drawn;
        marker->label = window->name;
        window->objects.add(marker);
    }
    manager_.draw();
    // Drawing walks the stack in reverse: D, A, B, then C on top.
    EXPECT_EQ(drawn, (std::vector<std::string>{"D", "A", "B", "C"}));
}

TEST_F(WindowManager, AModalWindowTakesAllInputThatReachesItAndCoversTheWindowsBelow) {
    LogWindow* top = add("Top", 9);
    LogWindow* dialog = add("Dialog", 5, true);
    LogWindow* below = add("Below", 1);
    Button* topButton = top->addButton(1);
    Button* dialogButton = dialog->addButton(2);
    Button* belowButton = below->addButton(3);
    // The button below answers all three passes, so it shows whether input reaches Below.
    belowButton->down = QEL::GUI_EVENT_PRESS;
    belowButton->up = QEL::GUI_EVENT_CLICK;
    belowButton->move = QEL::GUI_EVENT_ENTER;
    manager_.show("Below");
    manager_.show("Top");
    manager_.update();

    // Without a modal window the press reaches the window below.
    EXPECT_TRUE(manager_.onMouseDown(1));
    EXPECT_EQ(below->lastEvent, &belowButton->event);

    log.clear();
    manager_.show("Dialog");
    EXPECT_EQ(stack(), (std::vector<std::string>{"Top", "Dialog", "Below"}));
    // The cover follows the sorted stack: the window above the dialog stays uncovered.
    EXPECT_EQ(covers(), (Log{"Top.uncovered", "Dialog.uncovered", "Below.covered"}));
    manager_.update();

    below->lastEvent = nullptr;
    // The modal dialog claims the event even though nothing in it answered, and Below is never
    // asked.
    EXPECT_TRUE(manager_.onMouseDown(1));    // nothing reacted, the dialog takes it anyway
    EXPECT_TRUE(manager_.onMouseUp(1));
    EXPECT_TRUE(manager_.onMouseMove());
    EXPECT_EQ(below->lastEvent, nullptr);    // never offered

    // A window above the modal one still comes first.
    topButton->down = QEL::GUI_EVENT_PRESS;
    EXPECT_TRUE(manager_.onMouseDown(1));
    EXPECT_EQ(top->lastEvent, &topButton->event);
    EXPECT_EQ(dialog->lastEvent, nullptr);
    topButton->down = 0;
    dialogButton->down = QEL::GUI_EVENT_PRESS;
    EXPECT_TRUE(manager_.onMouseDown(1));
    EXPECT_EQ(dialog->lastEvent, &dialogButton->event);

    // Once the dialog has gone, the window below is uncovered and hears input again.
    log.clear();
    // With a momental close, one update removes the dialog from the stack.
    manager_.findVisible("Dialog")->hide(false);
    manager_.update();
    EXPECT_EQ(stack(), (std::vector<std::string>{"Top", "Below"}));
    EXPECT_EQ(covers(), (Log{"Top.uncovered", "Below.uncovered"}));
    // The hide hook comes before the refreshed cover hooks in the log.
    EXPECT_EQ(log.front(), "Dialog.hideStarted");
    EXPECT_TRUE(manager_.onMouseMove());
    EXPECT_EQ(below->lastEvent, &belowButton->event);
}

TEST_F(WindowManager, APressDuringATransitionIsSwallowedButReleasesAndMovesPassOn) {
    // Only the open is a fade, so Opening is still opening after one update.
    add("Opening", 5, false, R"(_typeOpen="SH_FADE")");
    LogWindow* below = add("Below", 1);
    Button* button = below->addButton(1);
    button->down = QEL::GUI_EVENT_PRESS;
    button->up = QEL::GUI_EVENT_CLICK;
    button->move = QEL::GUI_EVENT_ENTER;
    manager_.show("Below");
    manager_.show("Opening");
    manager_.update();

    // A press during the transition is claimed and goes no further down.
    EXPECT_TRUE(manager_.onMouseDown(1));
    EXPECT_EQ(below->lastEvent, nullptr);
    EXPECT_TRUE(manager_.onMouseMove());
    EXPECT_EQ(below->lastEvent, &button->event);
    Log host;
    manager_.hostText = {&host, [](void* h, const std::string& text) { static_cast<Log*>(h)->push_back(text); }};
    EXPECT_TRUE(manager_.onMouseUp(1));
    // A click reaches the host as "click.<window>.<button id>".
    EXPECT_EQ(host, (Log{"click.Below.1"}));
}

TEST_F(WindowManager, AClosingWindowLeavesAtTheNextUpdateAndTheWindowsBelowMissThatFrame) {
    // A close of 0.25 s at 0.125 s a frame takes two updates: 2 × 0.125 = 0.25.
    LogWindow* top = add("Top", 2, false, R"(_typeOpen="SH_MOMENTAL" _typeClose="SH_FADE" _timeHide="0.25")");
    LogWindow* below = add("Below", 1);
    manager_.show("Below");
    manager_.show("Top");
    manager_.update();
    EXPECT_EQ(top->updates, 1);
    EXPECT_EQ(below->updates, 1);

    top->hide(false);
    // Showing it again while it closes changes nothing.
    EXPECT_EQ(manager_.show("Top"), top);
    EXPECT_TRUE(top->inTransition);
    manager_.update();
    EXPECT_EQ(stack(), (std::vector<std::string>{"Top", "Below"}));
    // Below is at 2 after the first update since the hide. This update removes Top and skips
    // Below, so the count stays 2, and the next update raises it to 3.
    manager_.update();  // the fade ends: Top leaves, Below is not updated in this frame
    EXPECT_EQ(stack(), (std::vector<std::string>{"Below"}));
    EXPECT_EQ(below->updates, 2);
    manager_.update();
    EXPECT_EQ(below->updates, 3);

    // Shown again once closed.
    manager_.show("Top");
    EXPECT_EQ(stack(), (std::vector<std::string>{"Top", "Below"}));
}

TEST_F(WindowManager, AWindowShownDuringTheWalkJoinsTheStackAfterIt) {
    LogWindow* first = add("First", 1);
    add("Second", 2);
    manager_.show("First");
    struct Context {
        JCWindowManager* manager;
        std::vector<std::string> stackDuring;
    } context{&manager_, {}};
    // The onShown closure runs during the update walk, and its context records the stack as it is
    // at that moment.
    first->closures.onShown = {&context, [](void* c) {
                                   auto* ctx = static_cast<Context*>(c);
                                   ctx->manager->show("Second");
                                   for (JCWindow* w : ctx->manager->visible) ctx->stackDuring.push_back(w->name);
                               }};
    manager_.update();  // First's open ends inside the walk
    // During the walk Second is held in pending and is not yet visible.
    EXPECT_EQ(context.stackDuring, (std::vector<std::string>{"First"}));
    // Second joins after the walk and goes above First because its layer, 2, is higher.
    EXPECT_EQ(stack(), (std::vector<std::string>{"Second", "First"}));
    EXPECT_TRUE(manager_.pending.empty());
}

// Shows windows by name from its move hook.
class ShowingWindow : public LogWindow {
public:
    using LogWindow::LogWindow;
    // Each named window is shown during the manager's input walk, then the list is emptied so
    // later moves show nothing again.
    QEL::JS_GUI_EVENT* onMouseMove() override {
        for (const std::string& other : toShow) {
            manager->show(other);
        }
        toShow.clear();
        return LogWindow::onMouseMove();
    }
    std::vector<std::string> toShow;
};

TEST_F(WindowManager, AWindowShownFromAMoveHookJoinsTheStackAfterTheWalk) {
    auto* mover = new ShowingWindow(&log);
    describe(*mover, R"(<w _name="Mover" _layer="1" _typeOpen="SH_MOMENTAL"/>)");
    mover->manager = &manager_;
    manager_.loaded.push_back(mover);
    add("Below", 0);
    manager_.show("Below");
    manager_.show("Mover");
    manager_.update();  // both opened
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        add(name, 2);
        mover->toShow.emplace_back(name);
    }
    // Nothing answers the move, so the call returns false.
    EXPECT_FALSE(manager_.onMouseMove());
    // All five windows share layer 2 and join in the order they were shown, so E, the newest, is
    // on top.
    EXPECT_EQ(stack(), (std::vector<std::string>{"E", "D", "C", "B", "A", "Mover", "Below"}));
    EXPECT_TRUE(manager_.pending.empty());
    // The iterating flag is cleared once the input walk ends.
    EXPECT_FALSE(manager_.iterating);
}

TEST_F(WindowManager, AWindowShownAgainFromItsHiddenClosureKeepsOnePlace) {
    LogWindow* window = add("Flash", 1);
    manager_.show("Flash");
    manager_.update();
    window->hide(false);
    window->closures.onHidden = {&manager_, [](void* m) {
                                     auto* manager = static_cast<JCWindowManager*>(m);
                                     // The closure clears itself before showing the window again,
                                     // so later hides do not show it once more.
                                     manager->find("Flash")->closures.onHidden = {};
                                     manager->show("Flash");
                                 }};
    manager_.update();
    // The window comes back as a single entry in the stack.
    EXPECT_EQ(stack(), (std::vector<std::string>{"Flash"}));
    manager_.update();
    // Three update calls give three updates, one per frame, with no extra update from showing the
    // window again mid-walk.
    EXPECT_EQ(window->updates, 3);  // one update a frame
}

TEST_F(WindowManager, QueuedWindowsAppearOneAfterAnother) {
    for (const char* name : {"One", "Two", "Three"}) {
        add(name, 1, false, R"(_typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL")");
    }
    // Only the first queued window is shown at once. The queue keeps all three, including the
    // window on screen.
    manager_.enqueue("One");
    manager_.enqueue("Two");
    manager_.enqueue("Three");
    EXPECT_EQ(stack(), (std::vector<std::string>{"One"}));
    EXPECT_EQ(manager_.queue.size(), 3u);

    manager_.update();
    manager_.findVisible("One")->hide(false);
    // Once One has closed, the next queued window is shown and joins after the walk, so it is
    // alone in the stack.
    manager_.update();  // One leaves; Two is shown and joins after the walk
    EXPECT_EQ(stack(), (std::vector<std::string>{"Two"}));
    manager_.findVisible("Two")->hide(true);
    manager_.update();
    EXPECT_EQ(stack(), (std::vector<std::string>{"Three"}));
    manager_.findVisible("Three")->hide(true);
    manager_.update();
    EXPECT_TRUE(stack().empty());
    // The queue empties once its last window closes.
    EXPECT_TRUE(manager_.queue.empty());
}

TEST_F(WindowManager, DeactivationWaitsForTheEndOfTheTransition) {
    LogWindow* window = add("W", 1, false, R"(_typeOpen="SH_MOMENTAL" _typeClose="SH_FADE" _timeHide="0.25")");
    Button* button = window->addButton(1);
    manager_.show("W");
    EXPECT_TRUE(window->active);
    // Showing the window activates it, which has its widgets load their resources once.
    EXPECT_EQ(button->loads, 1);
    manager_.update();

    manager_.findVisible("W")->hide(false);
    // During the 0.25 s fade, deactivate returns the window but only marks the deactivation as
    // deferred.
    EXPECT_EQ(manager_.deactivate("W"), window);
    EXPECT_TRUE(window->active);
    EXPECT_TRUE(window->deactivationDeferred);
    manager_.update();
    // Two updates of 0.125 s end the fade, and the deferred deactivation then releases the
    // button's resources.
    manager_.update();
    EXPECT_FALSE(window->active);
    EXPECT_EQ(button->releases, 1);

    // Without a transition at once; an inactive window is left alone.
    manager_.show("W");
    manager_.update();
    // Showing the window again reactivates it and loads the resources a second time.
    EXPECT_EQ(button->loads, 2);
    manager_.deactivate("W");
    EXPECT_FALSE(window->active);
    // Deactivating a window that is already inactive releases nothing, so the release count stays
    // at 2.
    manager_.deactivate("W");
    EXPECT_EQ(button->releases, 2);
}

}  // namespace

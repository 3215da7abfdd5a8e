// The lessons the build ships, over the real puzzle screen: the tutorial pack's step windows load
// through the pack list and the window manager, every awaited cell lies in its level's picture, and
// each lesson is played to its end doing only what its steps ask, the way a player would. The
// pictures of the steps as a player reaches them, over the HUD of a real profile and, at a lesson's
// end, its finish card, come from the tutorial run (tutorun_<n>.png).

#include "game/play/gameplay_fixture.h"

#include "engine/core/text.h"
#include "engine/graphics/font_library.h"
#include "engine/os/image.h"
#include "engine/platform/input.h"
#include "engine/platform/renderer.h"
#include "engine/resources/string_table.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/window_manager.h"
#include "game/app/levels.h"
#include "game/app/pack_list.h"
#include "game/play/hud_controls.h"
#include "game/play/puzzle_screen.h"
#include "game/screens/tutorial.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

// The screens the puzzle screen talks to: the tutorial calls reach the manager.
struct TutorialScreens : fixture::FakeScreens {
    // Each override keeps the fixture's own handling first and then forwards to the manager, so
    // the puzzle screen's tutorial calls drive the real step machine; tutorials must be set before
    // the first call, as SetUp does.
    void endTutorial() override {
        FakeScreens::endTutorial();
        tutorials->end();
    }
    void restartTutorial() override {
        FakeScreens::restartTutorial();
        tutorials->restart();
    }
    void nextTutorialStep() override {
        FakeScreens::nextTutorialStep();
        tutorials->nextStep();
    }
    // Not owned: SetUp points it at the fixture's own manager.
    gcTutorialManager* tutorials = nullptr;
};

// Builds the real puzzle screen and tutorial manager over the shipped tutorial resources. The
// host's send and isCellOpen close the loop between the step windows and the board.
class ShippedLessons : public ::testing::Test {
protected:
    void SetUp() override {
        QEL::appSettings();
        // Every later path is relative to the built resources folder entered here; TearDown leaves
        // it.
        ASSERT_TRUE(built_.enter("tutorial01/tutorial"));
        ASSERT_NO_FATAL_FAILURE(screen_.open("tutorial", 1024, 768));
        renderer_ = screen_.renderer();
        QEL::gEngineCallbacks.renderer = renderer_;
        QEL::gEngineObjects.repository = &repository_;
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        // Each resource group must load as exactly one unit; the streamed message names the group
        // that failed.
        for (const char* group : {"data/share/image/board", "data/share/image/backgrounds", "data/share/main/gameplay",
                                  "data/share/font", "data/share/image/tutorial", "data/en"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        // The string table is handed the first Row of the workbook's table; packs, windows and
        // notes read their texts from it.
        strings_.load(repository_.find("data/en strings.xml")
                          ->getXml()
                          ->child("Workbook")
                          .child("Worksheet")
                          .child("Table")
                          .child("Row"));
        ASSERT_TRUE(packs_.load(&strings_, "pack.xml"));
        gameplayMap_.loadXml(repository_.find("data/share/main/gameplay gameplay.xml")->getXml()->first_child());
        ASSERT_TRUE(fonts_.load("data/share/font fonts.xml"));

        progress_.tutorial = true;
        progress_.pack.setString("background", "data/share/image/backgrounds paper_01.png");
        // Set before the puzzle screen is made, so every tutorial call it makes reaches the
        // manager.
        screens_.tutorials = &tutorials_;
        gcGameplayLinks links;
        links.events = &events_;
        links.edition = &edition_;
        links.gameplay = &gameplayMap_;
        links.fonts = &fonts_;
        links.strings = &strings_;
        links.currentPlayer = [this]() -> gcGameplayPlayer* { return &player_; };
        links.progress = &progress_;
        links.screens = &screens_;
        // The puzzle screen is built from the links, then its own resources are loaded before any
        // level.
        gameplay_ = makePuzzleScreen(links);
        loadPuzzleScreen(*gameplay_);

        gcTutorialHost host;
        host.events = &events_;
        // Every command is recorded. Only "gameplay::" commands go on to the puzzle screen, with
        // the 10-character prefix cut off; "gameplay::process::x" arrives as "process::x". The
        // rfind at position 0 is a prefix test.
        host.send = [this](const std::string& command) {
            sent_.push_back(command);
            if (command.rfind("gameplay::", 0) == 0) {
                gameplay_->runCommand(command.substr(10));
            }
        };
        // Only records the request and reports success; no level is loaded, so the last lesson's
        // button can be checked through started_.
        host.startLevel = [this](const std::string& level) {
            started_.push_back(level);
            return true;
        };
        // A position outside the board has no cell and counts as not open.
        host.isCellOpen = [this](std::int32_t column, std::int32_t row) {
            const gcElement* cell = gameplay_->board().cellAt(column, row);
            return cell != nullptr && cell->opened;
        };
        // The host must be in place before load. The "_pc" postfix picks which step pages are
        // kept.
        tutorials_.setHost(host);
        tutorials_.load(packs_, windows_, "_pc");
        // draw writes its pictures into this folder.
        fs::create_directories(built_.folder() / "screens");
        // Set only when every ASSERT above passed, so TearDown releases only what SetUp built.
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            // The puzzle screen goes first, while the windows, fonts and packs it may still use
            // are alive. The globals below are reset even after a failed SetUp.
            gameplay_->releaseResources();
            gameplay_.reset();
            windows_.clear();
            tutorials_.reset();
            fonts_.releaseTextures();
            packs_.unload();
        }
        QEL::gEngineObjects.repository = nullptr;
        QEL::gEngineCallbacks.renderer = nullptr;
        QEL::gEngineCallbacks.frameTime = 0.0f;
        screen_.close();
        built_.leave();
    }

    // A frame in the game's order.
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The puzzle screen, then the windows, then the queued events, so events raised in a
            // frame are dispatched within that frame.
            gameplay_->update();
            windows_.update();
            events_.dispatchQueued();
        }
    }

    void draw(const std::string& file) {
        // Both draws go between beginFrame and the capture, so the picture holds the board with
        // the windows over it; beginFrame must report 1.
        ASSERT_EQ(renderer_->beginFrame(), 1);
        gameplay_->draw();
        windows_.draw();
        ASSERT_NO_FATAL_FAILURE(screen_.capture());
        renderer_->endFrame();
        const fs::path picture = built_.folder() / "screens" / file;
        ASSERT_TRUE(os::writePng(picture.string(), screen_.image())) << picture;
    }

    // A click of the button on the cell, as the player makes it.
    void click(gcCellPos cell, std::int32_t button) {
        // The press and release are sent at the cell's centre on screen. The key goes 1, then -1,
        // then 0, stepping the input state through down, released and idle. The four frames let
        // the opened cell and any step change settle.
        const QEL::JS_VECTOR2 centre = gameplay_->settings().cellCentre(cell.column, cell.row);
        input_.mousePoint = {static_cast<std::int32_t>(centre.x), static_cast<std::int32_t>(centre.y)};
        input_.keys[button] = 1;
        gameplay_->onMouseDown(button);
        input_.keys[button] = -1;
        gameplay_->onMouseUp(button);
        input_.keys[button] = 0;
        frame(4);
    }

    // The level's picture: the stored cell types of its level file.
    std::vector<std::string> picture(const std::string& path) {
        // Cells of type 100 become '#', every other type '.', in file order, cut into grid.b rows
        // of grid.a cells each; a 5 by 5 grid of 25 elements gives five strings of five.
        std::vector<std::string> rows;
        pugi::xml_document* document = acquireXmlDocument(path);
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value; an empty result tells the caller.
        EXPECT_NE(document, nullptr) << path;
        if (document == nullptr) {
            return rows;
        }
        QEL::JS_INT_PAIR grid;
        QEL::parseIntPair(document->first_child().child("settings").attribute("grid").value(), grid);
        std::string cells;
        for (const pugi::xml_node& cell : document->first_child().child("gElements").children("e")) {
            cells += cell.attribute("type").as_int() == 100 ? '#' : '.';
        }
        for (std::int32_t row = 0; row < grid.b; ++row) {
            rows.push_back(cells.substr(static_cast<std::size_t>(row * grid.a), static_cast<std::size_t>(grid.a)));
        }
        // The document is handed back to the repository by its handle.
        repository_.releaseXmlByHandle(document);
        return rows;
    }

    test::BuiltResources built_;
    test::OffscreenRenderer screen_;
    QEL::JC_RENDERER* renderer_ = nullptr;
    QEL::JC_INPUT input_;
    QEL::JC_REPOSITORY repository_;
    QEL::gEventManager events_;
    JCStringTable strings_;
    JCPackList packs_;
    JCPropertyMap edition_;
    JCPropertyMap gameplayMap_;
    JCFontLibrary fonts_;
    fixture::FakePlayer player_;
    fixture::FakeProgress progress_;
    TutorialScreens screens_;
    std::unique_ptr<gcGameplay> gameplay_;
    JCWindowManager windows_{&strings_};
    gcTutorialManager tutorials_;
    std::vector<std::string> sent_;
    std::vector<std::string> started_;
    bool ready_ = false;
};

// Exactly one tutorial pack is expected. Each of its levels needs at least three steps, and step
// names must be unique across all levels, because the window manager finds them by name.
TEST_F(ShippedLessons, EveryTutorialLevelHasStepsWhoseCellsLieInItsPicture) {
    const JCPackList::Packs& lessons = packs_.group(JCPackList::kTutorialGroup);
    ASSERT_EQ(lessons.size(), 1u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < lessons.front().levelCount(); ++i) {
        const JCLevel* level = lessons.front().levelAt(i);
        const std::string name = level->properties.find("name")->text();
        SCOPED_TRACE(name);
        const std::vector<std::string>* steps = tutorials_.steps(name);
        ASSERT_NE(steps, nullptr);
        EXPECT_GE(steps->size(), 3u);
        const std::vector<std::string> rows = picture(level->properties.find("path")->text());
        ASSERT_FALSE(rows.empty());
        EXPECT_LE(rows.size(), 5u);  // small enough to be played in a few clicks
        for (const std::string& stepName : *steps) {
            SCOPED_TRACE(stepName);
            EXPECT_TRUE(names.insert(stepName).second) << "step window names are unique";
            auto* step = dynamic_cast<gcWindow_TutorialStep*>(windows_.find(stepName));
            ASSERT_NE(step, nullptr);
            // Every awaited cell, given as column and row, must index into the picture's rows, so
            // no step waits on a cell the level lacks.
            for (const auto& [column, row] : step->elements()) {
                ASSERT_LT(static_cast<std::size_t>(row), rows.size());
                ASSERT_LT(static_cast<std::size_t>(column), rows[static_cast<std::size_t>(row)].size());
            }
            // The note's text is a text of the string table, and the step goes on somehow.
            const auto* note = dynamic_cast<QEL::JC_GUI_WLABEL*>(step->gui->rootWidget->findById(2));
            ASSERT_NE(note, nullptr);
            // This fails only when the step has no action, no cells and neither button, which
            // would hold the player on it for good.
            EXPECT_FALSE(step->actions().empty() && !step->hasElements() && !step->settings().find("button_next") &&
                         !step->settings().find("button_start_game"));
            ASSERT_NE(step->errorImage(), nullptr);
        }
    }
}

// Each lesson played as the steps ask: the cells they name clicked (filled ones with the left
// button, empty ones with the right), the hint used, the picture finished, the buttons pressed.
TEST_F(ShippedLessons, EachLessonIsPlayedToItsEndDoingWhatItsStepsAsk) {
    const JCPack& lessons = packs_.group(JCPackList::kTutorialGroup).front();
    for (std::size_t i = 0; i < lessons.levelCount(); ++i) {
        const JCLevel* level = lessons.levelAt(i);
        const std::string name = level->properties.find("name")->text();
        SCOPED_TRACE(name);
        ASSERT_TRUE(gameplay_->loadLevel(level->properties.find("path")->text()));
        gameplay_->loadResources();
        // Each lesson starts at step 0. The loop then expects exactly as many steps as the lesson
        // lists, each in index order.
        tutorials_.showStep(name, 0);
        const std::vector<std::string> rows = picture(level->properties.find("path")->text());
        const std::size_t count = tutorials_.steps(name)->size();
        for (std::size_t index = 0; index < count; ++index) {
            gcWindow_TutorialStep* step = tutorials_.currentStep();
            ASSERT_NE(step, nullptr) << "no step " << index;
            ASSERT_EQ(tutorials_.stepIndex(), static_cast<std::int32_t>(index));
            SCOPED_TRACE(step->name);
            frame(30);  // the note has faded in
            ASSERT_TRUE(windows_.findVisible(step->name));

            // True when the step lists the action among the ones it awaits.
            const auto awaits = [step](const char* action) {
                return std::find(step->actions().begin(), step->actions().end(), action) != step->actions().end();
            };
            if (step->hasElements()) {
                // Iterates over a copy, because each opened cell shrinks remaining() while the
                // loop runs. '#' cells take button 1 and the rest button 2, so every click is a
                // right one.
                for (const auto& [column, row] : std::vector(step->remaining())) {
                    const bool filled = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '#';
                    click({column, row}, filled ? 1 : 2);
                }
            } else if (awaits("use_hint")) {
                // 240 frames, four seconds at 1/60 s, let the hint land and its cell open.
                gameplay_->useHint();
                frame(240);
            } else if (awaits("level_did_complete")) {
                // Finishes the picture by opening, with button 1, each '#' cell still closed; 360
                // frames give six seconds for the win's sweep.
                for (std::size_t row = 0; row < rows.size(); ++row) {
                    for (std::size_t column = 0; column < rows[row].size(); ++column) {
                        const gcElement* cell = gameplay_->board().cellAt(static_cast<std::int32_t>(column),
                                                                          static_cast<std::int32_t>(row));
                        if (rows[row][column] == '#' && !cell->opened) {
                            click({static_cast<std::int32_t>(column), static_cast<std::int32_t>(row)}, 1);
                        }
                    }
                }
                frame(60 * 6);  // the win's sweep, then the finish window is queued
                EXPECT_TRUE(gameplay_->isEnded());
            } else {
                // A step with no cells or known action must carry a next or start-game button; the
                // start-game one is used only when next is absent.
                const JCProperty* next = step->settings().find("button_next");
                const JCProperty* play = step->settings().find("button_start_game");
                ASSERT_TRUE(next != nullptr || play != nullptr);
                step->onButtonClicked(next != nullptr ? next->intValue() : play->intValue());
            }
            // After two frames no undo may have been sent and the current step must differ;
            // otherwise the loop would repeat the same step.
            frame(2);
            EXPECT_EQ(std::count(sent_.begin(), sent_.end(), gcWindow_TutorialStep::kUndoCommand), 0);
            if (tutorials_.currentStep() == step) {
                FAIL() << "the step did not go on";
            }
        }
        // After the last step none is current; 30 frames later every window has closed and the
        // lesson counted no error.
        EXPECT_EQ(tutorials_.currentStep(), nullptr);
        frame(30);
        EXPECT_TRUE(windows_.visible.empty());
        EXPECT_EQ(gameplay_->result().errors, 0);
    }
    // The last step's button leaves for the first level of the game.
    EXPECT_EQ(started_, std::vector<std::string>{"pack01.01_leaf"});
}

// A wrong move on a lesson's step: undone, the note's edge flashes, the player can go on.
TEST_F(ShippedLessons, AWrongMoveIsUndoneAndFlashedOverTheLesson) {
    ASSERT_TRUE(gameplay_->loadLevel("tutorial01 01_tree.xml"));
    gameplay_->loadResources();
    // Step index 1 awaits the five cells of row 1, which are all filled in this picture.
    tutorials_.showStep("tutorial01.01_tree", 1);  // fill the second row
    frame(30);
    // Button 2 on a filled cell is a wrong move: the step sends one undo, the cell stays closed,
    // the error edge shows, and the board counts no error.
    click({0, 1}, 2);  // a cross on a filled cell
    EXPECT_EQ(std::count(sent_.begin(), sent_.end(), gcWindow_TutorialStep::kUndoCommand), 1);
    EXPECT_FALSE(gameplay_->board().cellAt(0, 1)->opened);
    EXPECT_TRUE(tutorials_.currentStep()->errorImage()->visible);
    EXPECT_EQ(gameplay_->result().errors, 0);
    // Six frames into the flash, so the picture catches the edge part-way through its colour run.
    frame(6);
    ASSERT_NO_FATAL_FAILURE(draw("tutorial_error.png"));
    EXPECT_EQ(tutorials_.stepIndex(), 1);
    // The five right clicks across row 1 complete the step's cells, moving the lesson from step 1
    // to step 2.
    for (std::int32_t column = 0; column < 5; ++column) {
        click({column, 1}, 1);
    }
    EXPECT_EQ(tutorials_.stepIndex(), 2);
}

}  // namespace

namespace {

// The question before the first level: a confirmation whose yes opens the tutorial.
TEST_F(ShippedLessons, TheQuestionBeforeTheFirstLevelIsAConfirmationWithItsTexts) {
    // The windows and UI groups load only here; no other test needs them.
    for (const char* group : {"data/share/main/windows", "data/share/image/ui"}) {
        ASSERT_EQ(repository_.load(group), 1) << group;
    }
    auto* question =
        dynamic_cast<JCWindow_Confirm*>(windows_.loadWindow("data/share/main/windows gp_tutorial_question.xml"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->name, "GP_Tutorial_Question");
    EXPECT_TRUE(question->modal);
    ASSERT_NE(question->message, nullptr);
    // Both buttons must exist in the loaded layout, looked up by the confirmation's own ids.
    for (const std::int32_t id : {JCWindow_Confirm::kYesId, JCWindow_Confirm::kNoId}) {
        EXPECT_NE(question->gui->rootWidget->findById(id), nullptr) << id;
    }
    std::int32_t answer = 0;
    // The closure writes the clicked result into answer through its void pointer. answer lives
    // until the end of the test, past the click that writes it.
    question->intResult = Closure<void(std::int32_t)>(&answer, [](void* target, std::int32_t value) {
        *static_cast<std::int32_t*>(target) = value;
    });
    ASSERT_TRUE(gameplay_->loadLevel("pack01 01_leaf.xml"));
    gameplay_->loadResources();
    windows_.show("GP_Tutorial_Question");
    frame(30);
    ASSERT_NO_FATAL_FAILURE(draw("tutorial_question.png"));
    // Yes is expected to deliver 1 through intResult.
    question->onButtonClicked(JCWindow_Confirm::kYesId);
    EXPECT_EQ(answer, 1);
}

}  // namespace

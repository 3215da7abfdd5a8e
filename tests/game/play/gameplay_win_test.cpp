// A shipped level played to its win on the puzzle screen, over the content the build ships: the
// board with its clues, the frame view, the hint and bonus effects and the sounds through the real
// sound manager and groups, driven by presses, mouse moves and releases as the game object hands
// them over, and drawn by the real renderer in an offscreen window. Three pictures go to the build
// tree for a person to look at: the start (gameplay_start.png), the middle with a selection open
// and a bonus flying (gameplay_middle.png) and the win (gameplay_win.png).

#include "gameplay_fixture.h"

#include "engine/graphics/font_library.h"
#include "engine/os/image.h"
#include "engine/platform/renderer.h"
#include "engine/platform/sound_groups.h"
#include "engine/platform/sound_manager.h"
#include "engine/resources/string_table.h"
#include "game/play/puzzle_screen.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct CellRun {
    gcCellPos from;
    gcCellPos to;
};

class ShippedWin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(built_.enter("data/share/sounds.zip"));
        // The engine's settings record clears the engine objects when it is first made: make it now.
        QEL::appSettings();
        input_ = std::make_unique<QEL::JC_INPUT>();
        ASSERT_NO_FATAL_FAILURE(screen_.open("puzzle screen", 1024, 768));
        renderer_ = screen_.renderer();
        QEL::gEngineCallbacks.renderer = renderer_;
        QEL::gEngineObjects.repository = &repository_;
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        ASSERT_EQ(soundManager_.open(), 1);
        repository_.setPassword("QuillWrenByFastolm");
        for (const char* group : {"pack01", "pack01/main", "data/share/image/board", "data/share/image/backgrounds",
                                  "data/share/main/gameplay", "data/share/main/other", "data/share/font", "data/en",
                                  "data/share/sounds.zip"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        gameplayMap_.loadXml(repository_.find("data/share/main/gameplay gameplay.xml")->getXml()->first_child());
        progress_.pack.loadXml(repository_.find("pack01/main pack.xml")->getXml()->first_child().child("property"));
        ASSERT_TRUE(fonts_.load("data/share/font fonts.xml"));
        pugi::xml_document* strings = repository_.find("data/en strings.xml")->getXml();
        ASSERT_NE(strings, nullptr);
        strings_.load(strings->document_element().child("Worksheet").child("Table").child("Row"));
        pugi::xml_document* sound = repository_.find("data/share/main/other sound.xml")->getXml();
        ASSERT_NE(sound, nullptr);
        ASSERT_EQ(sounds_.load(sound->child("sound")), 1);
        sounds_.find("sounds")->acquireSounds();
        soundsHeld_ = true;

        gcGameplayLinks links;
        links.events = &events_;
        links.edition = &edition_;
        links.gameplay = &gameplayMap_;
        links.fonts = &fonts_;
        links.sounds = &sounds_;
        links.strings = &strings_;
        links.currentPlayer = [this]() -> gcGameplayPlayer* { return &player_; };
        links.progress = &progress_;
        links.screens = &screens_;
        links.game = &game_;
        gameplay_ = makePuzzleScreen(links);
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            gameplay_->releaseResources();
            gameplay_.reset();
            fonts_.releaseTextures();
        }
        if (soundsHeld_) {
            for (const char* name : {"music", "sounds"}) {
                sounds_.find(name)->releaseSounds();
                sounds_.find(name)->clear();
            }
            repository_.collect();
        }
        soundManager_.close();
        QEL::gEngineCallbacks.soundSourcesInUse = 0;
        QEL::gEngineObjects.repository = nullptr;
        QEL::gEngineCallbacks.renderer = nullptr;
        QEL::gEngineCallbacks.frameTime = 0.0f;
        screen_.close();
        input_.reset();
        built_.leave();
    }

    void pointAt(gcCellPos cell) {
        const QEL::JS_VECTOR2 centre = gameplay_->settings().cellCentre(cell.column, cell.row);
        input_->mousePoint = {static_cast<std::int32_t>(centre.x), static_cast<std::int32_t>(centre.y)};
    }

    // A press on one cell and a move to another, the button held: the selection stays open.
    void press(gcCellPos from, gcCellPos to, std::int32_t button) {
        pointAt(from);
        input_->keys[button] = 1;
        gameplay_->onMouseDown(button);
        pointAt(to);
        input_->keys[button] = 2;
        gameplay_->onMouseMove();
    }

    void release(std::int32_t button) {
        input_->keys[button] = -1;
        gameplay_->onMouseUp(button);
        input_->keys[button] = 0;
    }

    // Updates as the game object does, one frame at a time, and draws every fourth frame (the
    // software rasteriser is slow under the sanitisers).
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            gameplay_->update();
            events_.dispatchQueued();
            soundManager_.refresh();
            if (++frame_ % 4 == 0) {
                ASSERT_EQ(renderer_->beginFrame(), 1);
                gameplay_->draw();
                renderer_->endFrame();
            }
        }
    }

    // Draws one frame, reads it back and writes it to the build tree.
    void capture(const char* name) {
        ASSERT_EQ(renderer_->beginFrame(), 1);
        gameplay_->draw();
        screen_.capture();
        renderer_->endFrame();
        pixels_ = screen_.image();
        const fs::path picture = built_.folder() / name;
        ASSERT_TRUE(os::writePng(picture.string(), pixels_)) << picture;
    }

    // The darkness of a pixel: 0 white, 765 black.
    int ink(float x, float y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)) * 4;
        return 765 - pixels_.rgba[i] - pixels_.rgba[i + 1] - pixels_.rgba[i + 2];
    }

    // The filled runs of the picture, row by row.
    std::vector<CellRun> filledRuns() {
        std::vector<CellRun> runs;
        const gcBoardSettings& settings = gameplay_->settings();
        for (std::int32_t row = 0; row < settings.rows; ++row) {
            for (std::int32_t column = 0; column < settings.columns; ++column) {
                if (gameplay_->board().cellAt(column, row)->type != GEElement::FILLED) {
                    continue;
                }
                CellRun run{{column, row}, {column, row}};
                while (column + 1 < settings.columns &&
                       gameplay_->board().cellAt(column + 1, row)->type == GEElement::FILLED) {
                    run.to.column = ++column;
                }
                runs.push_back(run);
            }
        }
        return runs;
    }

    bool playing(const char* name) {
        const JCSoundEntry* entry = sounds_.find("sounds")->find(name);
        return entry != nullptr && entry->sound != nullptr && entry->sound->playing();
    }

    test::BuiltResources built_;
    test::OffscreenRenderer screen_;
    QEL::JC_RENDERER* renderer_ = nullptr;
    std::unique_ptr<QEL::JC_INPUT> input_;
    QEL::JC_SOUND_MANAGER soundManager_;
    QEL::JC_REPOSITORY repository_;
    QEL::gEventManager events_;
    JCPropertyMap edition_;
    JCPropertyMap gameplayMap_;
    JCFontLibrary fonts_;
    JCStringTable strings_;
    JCSoundGroups sounds_;
    fixture::FakePlayer player_;
    fixture::FakeProgress progress_;
    fixture::FakeScreens screens_;
    fixture::FakeGame game_;
    std::unique_ptr<gcGameplay> gameplay_;
    os::Image pixels_;
    bool ready_ = false;
    bool soundsHeld_ = false;
    int frame_ = 0;
};

TEST_F(ShippedWin, ALevelPlayedToItsWin) {
    ASSERT_TRUE(gameplay_->loadLevel("pack01 06_umbrella.xml"));
    gameplay_->loadResources();
    frames(1);  // the level start places the bonus cells
    gcProcess& board = gameplay_->board();
    const gcBoardSettings& settings = gameplay_->settings();
    std::vector<CellRun> runs = filledRuns();
    ASSERT_GT(runs.size(), 6u);
    // The run holding a bonus cell is played a third of the way in.
    const auto bonusRun = std::find_if(runs.begin(), runs.end(), [&](const CellRun& run) {
        for (std::int32_t column = run.from.column; column <= run.to.column; ++column) {
            if (board.cellAt(column, run.from.row)->bonus) {
                return true;
            }
        }
        return false;
    });
    ASSERT_NE(bonusRun, runs.end()) << "every shipped level has a bonus cell";
    const CellRun bonus = *bonusRun;
    runs.erase(bonusRun);
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 3), bonus);

    capture("gameplay_start.png");
    // Nothing is open: the board's cells show the paper; the clue strips carry numbers.
    const QEL::JS_VECTOR2 first = settings.cellCentre(runs[0].from.column, runs[0].from.row);
    EXPECT_LT(ink(first.x, first.y), 250);

    // One wrong claim (a cross on a filled cell) shows a mark on the error panel.
    const gcCellPos wrong = runs.back().to;
    press(wrong, wrong, 2);
    release(2);
    for (int i = 0; i < 60 && gameplay_->result().errors == 0; ++i) {
        frames(1);
    }
    EXPECT_EQ(gameplay_->result().errors, 1);
    EXPECT_TRUE(playing("errorclick"));
    frames(30);
    EXPECT_EQ(board.cells(gcProcess::SOLVED).size(), 1u) << "the wrongly crossed filled cell shows as filled";

    std::size_t next = 0;
    bool middleTaken = false;
    for (; next < runs.size(); ++next) {
        press(runs[next].from, runs[next].to, 1);
        release(1);
        if (runs[next].from.row != bonus.from.row || runs[next].from.column != bonus.from.column) {
            if (next + 1 < runs.size()) {
                frames(20);
            }
            continue;
        }
        // The bonus cell opens, its coin plays on the cell, then it flies trailing sparks.
        const std::size_t earlier = gameplay_->flyingBonuses().size();  // of bonus cells opened before
        for (int i = 0; i < 240 && (gameplay_->flyingBonuses().size() == earlier ||
                                    !gameplay_->flyingBonuses().back()->particles.system.emitting);
             ++i) {
            frames(1);
        }
        ASSERT_GT(gameplay_->flyingBonuses().size(), earlier);
        const GG_EFFECT_BONUS* coin = gameplay_->flyingBonuses().back();
        frames(15);
        ASSERT_NE(std::find(gameplay_->flyingBonuses().begin(), gameplay_->flyingBonuses().end(), coin),
                  gameplay_->flyingBonuses().end())
            << "still in flight";
        // A selection left open over the next run.
        ASSERT_LT(next + 1, runs.size());
        ++next;
        press(runs[next].from, runs[next].to, 1);
        EXPECT_EQ(board.selection().size(), static_cast<std::size_t>(runs[next].to.column - runs[next].from.column + 1));
        frames(2);
        capture("gameplay_middle.png");
        middleTaken = true;
        release(1);
        frames(20);
    }
    ASSERT_TRUE(middleTaken);
    ASSERT_FALSE(HasFatalFailure());

    // The last run opened wins the level: the win's sweep, its jingle with the music held down,
    // and the finish window after it.
    for (int i = 0; i < 120 && !gameplay_->isEnded(); ++i) {
        frames(1);
    }
    EXPECT_TRUE(gameplay_->isEnded());
    EXPECT_FLOAT_EQ(board.solvedFraction(), 1.0f);
    EXPECT_TRUE(playing("levelwin"));
    EXPECT_TRUE(gameplay_->isMusicDucked());
    for (int i = 0; i < 600 && std::count(screens_.calls.begin(), screens_.calls.end(), "enqueue GP_Finish") == 0; ++i) {
        frames(1);
    }
    EXPECT_EQ(std::count(screens_.calls.begin(), screens_.calls.end(), "enqueue GP_Finish"), 1);
    EXPECT_TRUE(gameplay_->flyingBonuses().empty());
    const gcGameplay::Result& result = gameplay_->result();
    EXPECT_EQ(result.errors, 1);
    const auto& solution = board.cells(gcProcess::SOLUTION);
    const auto bonuses = std::count_if(solution.begin(), solution.end(), [](const gcElement* cell) { return cell->bonus; });
    EXPECT_EQ(result.levelMoney, static_cast<std::int32_t>(solution.size()) * gameplay_->rules().sunimeOne +
                                     static_cast<std::int32_t>(bonuses) * gameplay_->rules().sunimeBonus);
    EXPECT_EQ(gameplay_->frame()->shownScore(), result.levelMoney);
    capture("gameplay_win.png");
    // Every filled cell of the picture is ink now.
    for (const gcElement* cell : board.cells(gcProcess::SOLUTION)) {
        const QEL::JS_VECTOR2 centre = settings.cellCentre(cell->column, cell->row);
        EXPECT_GT(ink(centre.x, centre.y), 400) << cell->column << " " << cell->row;
    }
}

}  // namespace

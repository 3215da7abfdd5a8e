// One frame of the puzzle screen over the content the build ships: the largest shipped level
// (20 x 15) half solved, with its clues, the frame view around it and a bonus coin in flight
// trailing its sparks. The update and the draw are timed apart (processor time of this thread),
// and the whole frame by the wall clock (which also counts the rasteriser's own threads when the
// frames wait for them);
// the renderer's draw calls (the draws submitted to it), the batches it gathers them into, the draws
// it hands the device and the heap allocations are counted per frame once warm.
// Runs on the OpenGL device in a window (offscreen with SDL_VIDEODRIVER=offscreen), and on a
// device that draws nothing, which leaves the processor's part of the game and the renderer.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/events.h"
#include "engine/core/property_map.h"
#include "engine/graphics/font_library.h"
#include "engine/platform/input.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/resources/string_table.h"
#include "game/play/gameplay.h"
#include "game/play/puzzle_screen.h"
#include "support/bench_screen.h"

#include <pugixml.hpp>

namespace {

struct Player : gcGameplayPlayer {
    std::int32_t item(const std::string& name) const override { return name == "error" ? 5 : 2; }
    void addStatistic(const std::string&, std::int32_t) override {}
    float statistic(const std::string&) const override { return 0.0f; }
    void setStatistic(const std::string&, float) override {}
    float musicVolume() const override { return 80.0f; }
    bool hasLivesLeft() const override { return true; }
};

struct Progress : gcGameplayProgress {
    JCPropertyMap* currentPack() override { return &pack; }
    JCPropertyMap* currentLevel() override { return &level; }
    bool isTutorialPack() const override { return false; }
    std::int32_t levelCount() const override { return 12; }
    JCPropertyMap* nextLevel() override { return nullptr; }
    std::int32_t normalPackStars() const override { return 0; }
    std::vector<JCPropertyMap*> openPacksWithStars(std::int32_t) override { return {}; }
    JCPropertyMap* nextPack() override { return nullptr; }
    JCPropertyMap* nextPackFirstLevel() override { return nullptr; }
    JCPropertyMap pack;
    JCPropertyMap level;
};

// The screen as the game sets it up, with the level loaded and its resources taken.
class Screen {
public:
    // On the OpenGL device in a window, or on a device that draws nothing (the processor's part
    // of our own code alone).
    bool start(bool openGl, std::string& error) {
        if (!screen_.start(openGl, "pack05/12_autumn_moon.xml", error)) {
            return false;
        }
        QEL::gEngineObjects.repository = &repository_;
        for (const char* group : {"pack05", "pack05/main", "data/share/image/board", "data/share/image/backgrounds",
                                  "data/share/main/gameplay", "data/share/font", "data/en"}) {
            if (repository_.load(group) != 1) {
                error = std::string("no group ") + group;
                return false;
            }
        }
        gameplayMap_.loadXml(repository_.find("data/share/main/gameplay gameplay.xml")->getXml()->first_child());
        progress_.pack.loadXml(repository_.find("pack05/main pack.xml")->getXml()->first_child().child("property"));
        fonts_.load("data/share/font fonts.xml");
        strings_.load(repository_.find("data/en strings.xml")
                          ->getXml()
                          ->document_element()
                          .child("Worksheet")
                          .child("Table")
                          .child("Row"));

        gcGameplayLinks links;
        links.events = &events_;
        links.edition = &edition_;
        links.gameplay = &gameplayMap_;
        links.fonts = &fonts_;
        links.strings = &strings_;
        links.currentPlayer = [this]() -> gcGameplayPlayer* { return &player_; };
        links.progress = &progress_;
        gameplay_ = makePuzzleScreen(links);
        if (!gameplay_->loadLevel("pack05 12_autumn_moon.xml")) {
            error = "the level does not load";
            return false;
        }
        gameplay_->loadResources();
        frame();  // the level start places the bonus cells

        // The rows of the upper half opened run by run, the bonus cell among them, and the coin
        // slowed down so that it stays in flight for the whole run of the benchmark.
        GG_EFFECT_BONUS::speed = 0.5f;
        gcProcess& board = gameplay_->board();
        const gcBoardSettings& settings = gameplay_->settings();
        // One bonus cell: the last one placed.
        bool kept = false;
        for (auto cell = board.cells(gcProcess::ALL).rbegin(); cell != board.cells(gcProcess::ALL).rend(); ++cell) {
            (*cell)->bonus = (*cell)->bonus && !kept;
            kept = kept || (*cell)->bonus;
        }
        for (std::int32_t row = 0; row < settings.rows; ++row) {
            for (std::int32_t column = 0; column < settings.columns; ++column) {
                if (board.cellAt(column, row)->type != GEElement::FILLED) {
                    continue;
                }
                std::int32_t last = column;
                bool bonus = board.cellAt(column, row)->bonus;
                while (last + 1 < settings.columns && board.cellAt(last + 1, row)->type == GEElement::FILLED) {
                    ++last;
                    bonus = bonus || board.cellAt(last, row)->bonus;
                }
                const std::int32_t first = column;
                column = last;
                if (row >= settings.rows / 2 && !bonus) {
                    continue;
                }
                drag({first, row}, {last, row});
                for (int i = 0; i < 20; ++i) {
                    frame();
                }
            }
        }
        // Past the coin's turn on its cell: it flies and trails.
        for (int i = 0; i < 120; ++i) {
            frame();
        }
        if (gameplay_->flyingBonuses().size() != 1 || !gameplay_->flyingBonuses().front()->particles.system.emitting) {
            error = "no bonus in flight: " + std::to_string(gameplay_->flyingBonuses().size()) + " " + std::to_string(gameplay_->board().cells(gcProcess::SOLVED).size());
            return false;
        }
        return true;
    }

    ~Screen() {
        if (gameplay_) {
            gameplay_->releaseResources();
            gameplay_.reset();
            fonts_.releaseTextures();
        }
        QEL::gEngineObjects.repository = nullptr;
    }

    void update() {
        gameplay_->update();
        events_.dispatchQueued();
    }

    void draw() {
        screen_.renderer().beginFrame();
        gameplay_->draw();
        screen_.renderer().endFrame();
    }

    void frame() {
        update();
        draw();
    }

    QEL::JC_RENDERER& renderer() { return screen_.renderer(); }
    gcGameplay& gameplay() { return *gameplay_; }

private:
    void drag(gcCellPos from, gcCellPos to) {
        const QEL::JS_VECTOR2 start = gameplay_->settings().cellCentre(from.column, from.row);
        const QEL::JS_VECTOR2 end = gameplay_->settings().cellCentre(to.column, to.row);
        screen_.input().mousePoint = {static_cast<std::int32_t>(start.x), static_cast<std::int32_t>(start.y)};
        screen_.input().keys[1] = 1;
        gameplay_->onMouseDown(1);
        screen_.input().mousePoint = {static_cast<std::int32_t>(end.x), static_cast<std::int32_t>(end.y)};
        screen_.input().keys[1] = 2;
        gameplay_->onMouseMove();
        screen_.input().keys[1] = -1;
        gameplay_->onMouseUp(1);
        screen_.input().keys[1] = 0;
    }

    bench::BenchScreen screen_;
    QEL::JC_REPOSITORY repository_;
    QEL::gEventManager events_;
    JCPropertyMap edition_;
    JCPropertyMap gameplayMap_;
    JCFontLibrary fonts_;
    JCStringTable strings_;
    Player player_;
    Progress progress_;
    std::unique_ptr<gcGameplay> gameplay_;
};

void puzzleScreenFrame(benchmark::State& state, bool openGl) {
    const float speed = GG_EFFECT_BONUS::speed;
    {
        Screen screen;
        std::string error;
        if (!screen.start(openGl, error)) {
            state.SkipWithError(error.c_str());
            GG_EFFECT_BONUS::speed = speed;
            return;
        }
        // Warm: the particle pool, the bots and the text buffers have reached their size.
        for (int i = 0; i < 60; ++i) {
            screen.frame();
        }
        bench::measureFrames(
            state, screen.renderer(), [&]() { screen.update(); }, [&]() { screen.draw(); });
        state.counters["bonus_in_flight"] = static_cast<double>(screen.gameplay().flyingBonuses().size());
    }
    GG_EFFECT_BONUS::speed = speed;
}

void BM_PuzzleScreenFrame(benchmark::State& state) { puzzleScreenFrame(state, true); }
void BM_PuzzleScreenFrameOnNullDevice(benchmark::State& state) { puzzleScreenFrame(state, false); }

BENCHMARK(BM_PuzzleScreenFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PuzzleScreenFrameOnNullDevice)->Unit(benchmark::kMillisecond);

}  // namespace

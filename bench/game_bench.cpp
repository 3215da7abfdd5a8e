// The game object over the content the build ships.
// - Its set-up: the application context starts from the built Resources folder (not timed), then
//   the whole gcGame::init with the menu windows' resources, as the loader thread runs it; processor
//   time of this thread and the process's peak resident memory. The sound manager runs on OpenAL's
//   null device (ALSOFT_DRIVERS=null unless set), so the sounds are decoded as in the game.
// - One frame: a profile, the first level of the first pack on the puzzle screen and the fade window
//   shown over it; update and draw timed apart, the renderer's batches and device draws and the heap
//   allocations per frame once warm. On the OpenGL device in a window (offscreen with
//   SDL_VIDEODRIVER=offscreen) and on a device that draws nothing.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/input.h"
#include "engine/platform/renderer.h"
#include "engine/platform/sound_manager.h"
#include "engine/resources/repository.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "support/allocations.h"
#include "support/bench_screen.h"

#include <pugixml.hpp>

namespace {

namespace fs = std::filesystem;

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}


class NullDisplay : public gcGameDisplay {
public:
    int showCursor(bool show) override { return count += show ? 1 : -1; }
    void applyVideoMode() override {}
    int count = 0;
};

// The engine's objects the game needs, the Resources folder current and a save folder of its own.
class Engine {
public:
    bool start(bool openGl, std::string& error) {
        if (!screen_.start(openGl, "data/share/main/other/editions.xml", error)) {
            return false;
        }
        setenv("ALSOFT_DRIVERS", "null", 0);
        saveHome_ = fs::temp_directory_path() / ("quelmar_game_bench_" + std::to_string(getpid()));
        setenv("XDG_DATA_HOME", saveHome_.c_str(), 1);
        sounds_ = std::make_unique<QEL::JC_SOUND_MANAGER>();
        sounds_->open();
        return true;
    }

    ~Engine() {
        QEL::gEngineObjects.repository = nullptr;
        sounds_.reset();
        std::error_code ignored;
        fs::remove_all(saveHome_, ignored);
    }

    QEL::JC_RENDERER& renderer() { return screen_.renderer(); }
    QEL::JC_INPUT& input() { return screen_.input(); }

private:
    bench::BenchScreen screen_;
    std::unique_ptr<QEL::JC_SOUND_MANAGER> sounds_;
    fs::path saveHome_;
};

// One run of the game: the context started from the Resources folder (it makes the game object).
class Run {
public:
    bool start(std::string& error) {
        QEL::gEngineObjects.repository = &repository_;
        if (!context_.init() || context_.services()->game == nullptr) {
            error = "the context does not start";
            return false;
        }
        game_ = context_.services()->game;
        game_->setDisplay(&display_);
        return true;
    }
    bool setUp() { return game_->init() && game_->activateMenuWindows(); }
    // The game object outlives the context, as in the game (it is never deleted).
    ~Run() {
        if (game_ != nullptr) {
            context_.shutdown();
        }
        QEL::gEngineObjects.repository = nullptr;
    }

    gcAppContext& context() { return context_; }
    gcGame& game() { return *game_; }

private:
    QEL::JC_REPOSITORY repository_;
    gcAppContext context_;
    gcGame* game_ = nullptr;
    NullDisplay display_;
};

void BM_GameSetUp(benchmark::State& state) {
    Engine engine;
    std::string error;
    if (!engine.start(false, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double seconds = 0.0;
    long runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>();
        if (!run->start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.ResumeTiming();
        const double t0 = bench::threadSeconds();
        const bool ok = run->setUp();
        seconds += bench::threadSeconds() - t0;
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("the set-up fails");
            return;
        }
        run.reset();
        ++runs;
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = seconds * 1e3 / static_cast<double>(runs > 0 ? runs : 1);
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}

void gameFrame(benchmark::State& state, bool openGl) {
    Engine engine;
    std::string error;
    if (!engine.start(openGl, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Run run;
    if (!run.start(error) || !run.setUp()) {
        state.SkipWithError(error.empty() ? "the set-up fails" : error.c_str());
        return;
    }
    gcGame& game = run.game();
    gcAppServices& hub = *run.context().services();
    game.runMainThreadTasks();
    game.createPlayer(L"bench");
    if (!hub.packs.selectLevel("pack01.01_leaf") || !game.gameplay().loadLevel("pack01 01_leaf.xml")) {
        state.SkipWithError("the level does not load");
        return;
    }
    game.gameplay().loadResources();
    game.sendCommand("windows::open::Fade_Transition");
    engine.input().mousePoint = {512, 384};
    const auto frame = [&]() {
        game.update();
        engine.renderer().beginFrame();
        game.draw();
        engine.renderer().endFrame();
    };
    // Warm: the fade has come in, the buffers have reached their size.
    for (int i = 0; i < 120; ++i) {
        frame();
    }
    if (hub.windows.findVisible("Fade_Transition") == nullptr || !game.gameplay().isActive()) {
        state.SkipWithError("no level under a shown window");
        return;
    }
    bench::measureFrames(
        state, engine.renderer(), [&]() { game.update(); },
        [&]() {
            engine.renderer().beginFrame();
            game.draw();
            engine.renderer().endFrame();
        });
    game.gameplay().closeLevel();
    game.gameplay().releaseResources();
}

void BM_GameFrame(benchmark::State& state) { gameFrame(state, true); }
void BM_GameFrameOnNullDevice(benchmark::State& state) { gameFrame(state, false); }

BENCHMARK(BM_GameSetUp)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameOnNullDevice)->Unit(benchmark::kMillisecond);

}  // namespace

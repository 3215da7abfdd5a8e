// Start-up of the whole game, as a player sees it: a fresh process (forked for every run) enters
// the application's main function on an offscreen window with OpenAL's null device and a save
// folder of its own, and the wall clock runs until
// - the first frame of the loading screen has been drawn (first_frame_s), and
// - the title and its greeting have fully come in (title_s);
// peak_MB is the process's peak resident memory at that moment (first_frame_peak_MB at the first
// frame: the window, the GL driver and the loading screen). With skip=1 a key is pressed on
// every frame of the loading screen, as an impatient player skips the splashes: what remains is
// the set-up's own cost. With skip=0 the splashes take their full time.
// Run it alone (--benchmark_filter=Startup): it forks, which wants no other threads around.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game_main.h"
#include "support/game_driver.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct StartupTimes {
    double firstFrame = -1.0;
    double title = -1.0;
    double firstFramePeakMegabytes = 0.0;
    double peakMegabytes = 0.0;
    std::int32_t result = 0;
};

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool titleShown() {
    gcAppServices* hub = gcAppContext::instance()->services();
    if (hub == nullptr || appRun().state != gcAppState::game) {
        return false;
    }
    for (const char* name : {"Title", "Title_Top"}) {
        const JCWindow* window = hub->windows.findVisible(name);
        if (window == nullptr || !window->shown || window->inTransition) {
            return false;
        }
    }
    return true;
}

// The child's whole life: the game from its main function to the title, then it ends itself.
[[noreturn]] void runChild(int out, bool skipSplashes) {
    StartupTimes times;
    const Clock::time_point start = Clock::now();
    auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    test::GameDriver driver(
        [&](std::int32_t pass) {
            // Ends a run that never reaches the title.
            if (pass > 60 * 60) {
                QEL::appSettings().running = false;
            }
            if (skipSplashes && appRun().state == gcAppState::loading && times.firstFrame >= 0.0) {
                onKeyDown(' ');
            }
        },
        [&] {
            if (times.firstFrame < 0.0 && QEL::gEngineObjects.loaderScreen != nullptr) {
                times.firstFrame = since();
                times.firstFramePeakMegabytes = peakResidentMegabytes();
            }
            if (times.title < 0.0 && titleShown()) {
                times.title = since();
                times.peakMegabytes = peakResidentMegabytes();
                QEL::appSettings().running = false;
            }
        });
    times.result = driver.run();
    const ssize_t written = write(out, &times, sizeof times);
    _exit(written == static_cast<ssize_t>(sizeof times) ? 0 : 1);
}

void BM_Startup(benchmark::State& state) {
    const bool skip = state.range(0) != 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("QUELMAR_NO_DIALOGS", "1", 1);
    const fs::path saveHome = fs::temp_directory_path() / ("quelmar_startup_bench_" + std::to_string(getpid()));
    double firstFrame = 0.0;
    double title = 0.0;
    double peak = 0.0;
    double firstFramePeak = 0.0;
    for (auto _ : state) {
        fs::remove_all(saveHome);  // a first start every time
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            setenv("XDG_DATA_HOME", saveHome.c_str(), 1);
            // The game takes the Resources folder of the folder it starts in.
            if (chdir(QUELMAR_BENCH_BUILD_DIR) != 0) {
                _exit(2);
            }
            runChild(pipeEnds[1], skip);
        }
        close(pipeEnds[1]);
        StartupTimes times;
        const ssize_t got = read(pipeEnds[0], &times, sizeof times);
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (got != static_cast<ssize_t>(sizeof times) || times.title < 0.0 || times.result != 100500) {
            state.SkipWithError("the game did not reach its title");
            break;
        }
        state.SetIterationTime(times.title);
        firstFrame += times.firstFrame;
        title += times.title;
        peak = std::max(peak, times.peakMegabytes);
        firstFramePeak = std::max(firstFramePeak, times.firstFramePeakMegabytes);
    }
    fs::remove_all(saveHome);
    const auto runs = static_cast<double>(state.iterations());
    if (runs > 0) {
        state.counters["first_frame_s"] = firstFrame / runs;
        state.counters["title_s"] = title / runs;
        state.counters["peak_MB"] = peak;
        state.counters["first_frame_peak_MB"] = firstFramePeak;
    }
}

BENCHMARK(BM_Startup)->Arg(1)->Arg(0)->ArgName("skip")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

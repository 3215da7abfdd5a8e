#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/loader_thread.h"
#include "engine/os/thread.h"

namespace {

bool listed(const QEL::JS_THREAD* record) {
    const auto threads = QEL::engineThreads();
    return std::find(threads.begin(), threads.end(), record) != threads.end();
}

// A loading screen whose routine reports its progress steps, ends with finish as the game's set-up
// does, and then waits for the test before it returns.
class StepLoader : public QEL::JC_LOADER {
public:
    explicit StepLoader(std::int32_t result, QEL::JS_LOADER_ROUTINE routine = &StepLoader::work)
        : JC_LOADER(routine), result_(result) {}
    ~StepLoader() override { stopThread(); }

    void draw() override {}
    void update() override {}

    static std::int32_t work(QEL::JC_LOADER* loader) {
        auto* self = static_cast<StepLoader*>(loader);
        self->workerId = std::this_thread::get_id();
        for (const std::int32_t step : {10, 40}) {
            loader->setProgress(step);
        }
        const std::int32_t result = loader->finish(self->result_);
        self->waitForRelease();
        return result;
    }
    // The same steps, 100 set as a plain progress value before the routine returns.
    static std::int32_t workWithoutFinish(QEL::JC_LOADER* loader) {
        auto* self = static_cast<StepLoader*>(loader);
        for (const std::int32_t step : {10, 40, 100}) {
            loader->setProgress(step);
        }
        self->reported100 = true;
        self->waitForRelease();
        return self->result_;
    }

    void waitForRelease() const {
        while (!release.load()) {
            std::this_thread::yield();
        }
    }

    std::atomic<bool> release{false};
    std::atomic<bool> reported100{false};
    std::thread::id workerId;

private:
    std::int32_t result_;
};

void waitForProgress(const QEL::JC_LOADER& loader, std::int32_t percent) {
    while (loader.progress() < percent) {
        std::this_thread::yield();
    }
}

TEST(LoaderThread, BeforeStartNothingRunsAndTheExitCodeIsZero) {
    StepLoader loader(1);
    EXPECT_EQ(loader.progress(), 0);
    EXPECT_FALSE(loader.isDone());
    EXPECT_EQ(loader.thread(), nullptr);
    EXPECT_EQ(loader.exitCode(), 0);

    QEL::gEngineObjects.loaderScreen = nullptr;
    EXPECT_EQ(QEL::loaderExitCode(), 0) << "no loading screen at all";
    QEL::gEngineObjects.loaderScreen = &loader;
    EXPECT_EQ(QEL::loaderExitCode(), 0);
    QEL::gEngineObjects.loaderScreen = nullptr;
}

TEST(LoaderThread, IsDoneFromOneHundredPercent) {
    StepLoader loader(1);
    const struct {
        std::int32_t percent;
        bool done;
    } cases[] = {{0, false}, {40, false}, {99, false}, {100, true}, {150, true}, {-5, false}};
    for (const auto& c : cases) {
        loader.setProgress(c.percent);
        EXPECT_EQ(loader.isDone(), c.done) << c.percent;
    }
}

// The routine's result reaches the application's exit-code query as soon as the screen is done,
// while the routine has not returned yet, and stays the code after it returned.
TEST(LoaderThread, TheRoutineRunsOnAWorkerAndItsResultIsTheExitCode) {
    for (const std::int32_t result : {1, -112}) {
        StepLoader loader(result);
        QEL::gEngineObjects.loaderScreen = &loader;
        ASSERT_TRUE(loader.start());
        ASSERT_NE(loader.thread(), nullptr);
        EXPECT_TRUE(listed(loader.thread()));
        EXPECT_EQ(loader.thread()->argument, reinterpret_cast<std::intptr_t>(&loader));

        waitForProgress(loader, 100);
        EXPECT_TRUE(loader.isDone()) << "done while the routine has not returned";
        EXPECT_TRUE(loader.thread()->thread.running());
        EXPECT_EQ(QEL::loaderExitCode(), result) << "a failed set-up must not read as still running";

        loader.release = true;
        loader.thread()->thread.join();
        EXPECT_NE(loader.workerId, std::this_thread::get_id());
        EXPECT_EQ(QEL::loaderExitCode(), result);
        EXPECT_EQ(loader.thread()->thread.exitCode(), result);
        QEL::gEngineObjects.loaderScreen = nullptr;
    }
}

// A routine that sets 100 itself: the screen is not done while the exit code could still read
// 259; it is done, with the result, once the routine has returned.
TEST(LoaderThread, OneHundredWaitsForTheResultOfARoutineThatDoesNotFinish) {
    StepLoader loader(-112, &StepLoader::workWithoutFinish);
    ASSERT_TRUE(loader.start());
    while (!loader.reported100.load()) {
        std::this_thread::yield();
    }
    EXPECT_EQ(loader.progress(), 99);
    EXPECT_FALSE(loader.isDone());
    EXPECT_EQ(loader.exitCode(), os::Thread::kStillRunning);

    loader.release = true;
    waitForProgress(loader, 100);
    EXPECT_TRUE(loader.isDone());
    EXPECT_EQ(loader.exitCode(), -112);
}

// The main thread polls as the game's draw tick does: whenever it first sees the screen done, the
// exit code is the routine's result, never "still running" (many short set-ups, both endings).
TEST(LoaderThread, TheExitCodeIsPublishedBeforeTheScreenIsDone) {
    struct QuickLoader : QEL::JC_LOADER {
        explicit QuickLoader(QEL::JS_LOADER_ROUTINE routine) : JC_LOADER(routine) {}
        ~QuickLoader() override { stopThread(); }
        void draw() override {}
        void update() override {}
    };
    const QEL::JS_LOADER_ROUTINE routines[] = {
        [](QEL::JC_LOADER* loader) -> std::int32_t {
            loader->setProgress(10);
            loader->setProgress(40);
            return loader->finish(-112);
        },
        [](QEL::JC_LOADER* loader) -> std::int32_t {
            loader->setProgress(10);
            loader->setProgress(100);
            return -112;
        },
    };
    int wrongCodes = 0;
    for (int round = 0; round < 300; ++round) {
        QuickLoader loader(routines[round % 2]);
        ASSERT_TRUE(loader.start());
        while (!loader.isDone()) {
            std::this_thread::yield();
        }
        wrongCodes += loader.exitCode() != -112 ? 1 : 0;
    }
    EXPECT_EQ(wrongCodes, 0) << "rounds whose exit code was not the result when the screen was done";
}

TEST(LoaderThread, StartsOnlyOnceAndOnlyWithARoutine) {
    StepLoader loader(1);
    ASSERT_TRUE(loader.start());
    QEL::JS_THREAD* first = loader.thread();
    EXPECT_FALSE(loader.start()) << "a second worker would run the set-up twice";
    EXPECT_EQ(loader.thread(), first);
    loader.release = true;

    StepLoader empty(1, nullptr);
    EXPECT_FALSE(empty.start());
    EXPECT_EQ(empty.thread(), nullptr);
    EXPECT_EQ(empty.exitCode(), 0);
}

// Deleting the screen while its worker still runs waits for the worker, which is asked to stop,
// and takes the record out of the thread list.
TEST(LoaderThread, DeletingTheLoaderStopsAndJoinsItsWorker) {
    static std::atomic<bool> returned{false};
    struct PollingLoader : QEL::JC_LOADER {
        PollingLoader()
            : JC_LOADER([](QEL::JC_LOADER* loader) -> std::int32_t {
                  loader->setProgress(10);
                  while (!os::Thread::waitForStop(1)) {
                  }
                  returned = true;
                  return -112;
              }) {}
        void draw() override {}
        void update() override {}
    };

    returned = false;
    auto* loader = new PollingLoader;
    ASSERT_TRUE(loader->start());
    const QEL::JS_THREAD* record = loader->thread();
    waitForProgress(*loader, 10);
    EXPECT_EQ(loader->exitCode(), os::Thread::kStillRunning);
    delete loader;
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(listed(record));
}

}  // namespace

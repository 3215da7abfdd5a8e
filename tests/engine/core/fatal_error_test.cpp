// The fatal load error raised on a worker thread: while the main loop serves fatal errors, the
// worker hands the error over and the main thread shows it and ends the process; before that, and
// after the loop has ended, the worker reports on stderr and ends the process itself.

#include "engine/core/fatal_error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

TEST(FatalLoadErrorDeathTest, AWorkerHandsTheErrorToTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("QUELMAR_NO_DIALOGS", "1", 1);
            QEL::raisePendingFatalError();  // a main loop pass: nothing pending yet
            std::thread([] { QEL::fatalLoadError("data/share/main/other player.xml"); }).detach();
            while (!QEL::fatalErrorPending()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The worker waits: the process ends only when the main thread raises the error.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::fprintf(stderr, "main thread raises\n");
            QEL::raisePendingFatalError();
            std::fprintf(stderr, "not reached\n");
        },
        testing::ExitedWithCode(255), "main thread raises\n.*data/share/main/other player.xml: ");
}

TEST(FatalLoadErrorDeathTest, AWorkerEndsTheProcessWhenNoMainLoopServes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("QUELMAR_NO_DIALOGS", "1", 1);
            std::thread([] { QEL::fatalLoadError("game.xml"); }).join();
        },
        testing::ExitedWithCode(255), "game.xml: ");
}

// The loop ends (the window was closed during loading) and the exit waits for the loader thread:
// an error the worker meets then, or handed over in the loop's last pass, must not wait for a
// pass that never comes.
TEST(FatalLoadErrorDeathTest, AWorkerErrorStillEndsTheProcessOnceTheMainLoopHasEnded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("QUELMAR_NO_DIALOGS", "1", 1);
            QEL::raisePendingFatalError();
            QEL::stopServingFatalErrors();
            std::thread([] { QEL::fatalLoadError("data/share/main/other windows.xml"); }).join();
        },
        testing::ExitedWithCode(255), "data/share/main/other windows.xml: ");
    EXPECT_EXIT(
        {
            setenv("QUELMAR_NO_DIALOGS", "1", 1);
            QEL::raisePendingFatalError();
            std::thread worker([] { QEL::fatalLoadError("data/share/font fonts.xml"); });
            while (!QEL::fatalErrorPending()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::fprintf(stderr, "the loop ends\n");
            QEL::stopServingFatalErrors();
            worker.join();
        },
        testing::ExitedWithCode(255), "the loop ends\n.*data/share/font fonts.xml: ");
}

}  // namespace

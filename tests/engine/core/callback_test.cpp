/*
 * Tests JS_CALLBACK's invocation rule and the key-slot helper, using a plain function that records
 * its argument in a global and returns 7.
 */
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::intptr_t lastArgument = 0;

std::int32_t record(std::intptr_t argument) {
    lastArgument = argument;
    return 7;
}

TEST(JsCallback, CallFollowsTheInvocationRule) {
    // A null callback answers -108, and one with no function answers 0, without calling anything.
    EXPECT_EQ(QEL::JS_CALLBACK::call(nullptr, 5), -108);

    QEL::JS_CALLBACK empty;
    EXPECT_EQ(QEL::JS_CALLBACK::call(&empty, 5), 0);

    std::unique_ptr<QEL::JS_CALLBACK> callback(QEL::JS_CALLBACK::create(&record));
    EXPECT_EQ(callback->userWord, 0);
    EXPECT_TRUE(callback->name.empty());
    callback->userWord = 42;

    EXPECT_EQ(QEL::JS_CALLBACK::call(callback.get(), 5), 7);
    EXPECT_EQ(lastArgument, 5);
    // An argument of 0 is replaced by userWord, so record sees 42 instead of 0.
    EXPECT_EQ(QEL::JS_CALLBACK::call(callback.get(), 0), 7);
    EXPECT_EQ(lastArgument, 42);
}

TEST(JsCallback, KeySlotsPassTheUserWordForKeyZero) {
    QEL::JS_CALLBACK callback;
    callback.function = &record;
    callback.userWord = 9;
    QEL::invokeKeyCallback(&callback, 65);
    EXPECT_EQ(lastArgument, 65);
    // invokeKeyCallback uses the same rule: key 0 passes userWord, 9 here.
    QEL::invokeKeyCallback(&callback, 0);
    EXPECT_EQ(lastArgument, 9);
    QEL::invokeKeyCallback(nullptr, 1);  // nothing happens
}

}  // namespace

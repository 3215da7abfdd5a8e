/*
 * Tests JCCommandHistory with two helpers. MockCommand has its execute answer and completion set
 * per test, and logs a line on undo and on destruction. RecordingDelegate logs additions and keeps
 * the command it is handed on undo. A table test executes commands oldest first, undoes a set
 * number of times, and compares the results, the log and the count left. The other tests cover
 * refused commands, the delegate and the order of deletion.
 */
#include "engine/core/commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Logs "undo X" and "delete X"; its execute answers `keep` and its completion can be switched.
class MockCommand : public JICommandBase {
public:
    MockCommand(std::string label, Log& log, bool keep = true, bool complete = true)
        : JICommandBase("mock"), label_(std::move(label)), log_(log), keep_(keep), complete_(complete) {}
    ~MockCommand() override { log_.push_back("delete " + label_); }

    // Answering false here makes the history refuse the command and delete it at once.
    bool execute() override { return keep_; }
    void undo() override { log_.push_back("undo " + label_); }
    bool isComplete() override { return complete_; }

    void setComplete(bool complete) { complete_ = complete; }

private:
    std::string label_;
    Log& log_;
    bool keep_;
    bool complete_;
};

class RecordingDelegate : public JICommandHistoryDelegate {
public:
    explicit RecordingDelegate(Log& log) : log_(log) {}
    void onCommandAdded(JICommandBase* command) override { log_.push_back("added " + command->name()); }
    void onCommandUndone(JICommandBase* newest) override { newestSeen = newest; }
    JICommandBase* newestSeen = nullptr;

private:
    Log& log_;
};

// results holds one entry per undo call, and left is the history's count after all the undos.
struct UndoCase {
    const char* name;
    std::vector<bool> complete;  // the commands c0, c1, ... oldest first
    int undos;
    std::vector<bool> results;
    Log log;  // what the undos did
    std::size_t left;
};

// Undo skips incomplete commands. It takes the newest complete one, undoes it and then deletes it,
// so a running command stays even when it is the newest. With nothing complete, undo answers false
// and changes nothing.
TEST(CommandHistory, UndoTakesTheNewestCompleteCommand) {
    const std::vector<UndoCase> cases = {
        {"empty history", {}, 1, {false}, {}, 0},
        {"newest complete", {true, true}, 1, {true}, {"undo c1", "delete c1"}, 1},
        {"two undos, newest first", {true, true, true}, 2, {true, true},
         {"undo c2", "delete c2", "undo c1", "delete c1"}, 1},
        {"running newest command stays", {true, false}, 1, {true}, {"undo c0", "delete c0"}, 1},
        {"running command in the middle", {true, false, true}, 2, {true, true},
         {"undo c2", "delete c2", "undo c0", "delete c0"}, 1},
        {"nothing complete", {false, false}, 1, {false}, {}, 2},
    };
    for (const UndoCase& test : cases) {
        SCOPED_TRACE(test.name);
        Log log;
        JCCommandHistory history;
        for (std::size_t i = 0; i < test.complete.size(); ++i) {
            ASSERT_TRUE(history.execute(
                std::make_unique<MockCommand>("c" + std::to_string(i), log, true, test.complete[i])));
        }
        std::vector<bool> results;
        for (int i = 0; i < test.undos; ++i) {
            results.push_back(history.undo());
        }
        EXPECT_EQ(results, test.results);
        EXPECT_EQ(log, test.log);
        EXPECT_EQ(history.count(), test.left);
    }
}

// A null command is refused. An idle command, whose execute answers false, is deleted at once
// without the delegate hearing of it. Only a kept command reaches onCommandAdded, which logs the
// base name "mock" rather than the label.
TEST(CommandHistory, KeepsOnlyCommandsThatDidSomething) {
    Log log;
    JCCommandHistory history;
    RecordingDelegate delegate(log);
    history.setDelegate(&delegate);

    EXPECT_FALSE(history.execute(nullptr));
    EXPECT_FALSE(history.execute(std::make_unique<MockCommand>("idle", log, false)));
    EXPECT_EQ(log, Log{"delete idle"});
    EXPECT_EQ(history.count(), 0u);

    log.clear();
    EXPECT_TRUE(history.execute(std::make_unique<MockCommand>("kept", log)));
    EXPECT_EQ(log, Log{"added mock"});
    EXPECT_EQ(history.count(), 1u);
}

// Undo removes "done" but hands the delegate the newest command still held, the running one it
// skipped.
TEST(CommandHistory, DelegateSeesTheNewestCommandOnUndo) {
    Log log;
    JCCommandHistory history;
    RecordingDelegate delegate(log);
    history.setDelegate(&delegate);
    history.execute(std::make_unique<MockCommand>("done", log));
    auto running = std::make_unique<MockCommand>("running", log, true, false);
    JICommandBase* newest = running.get();
    history.execute(std::move(running));

    EXPECT_TRUE(history.undo());
    EXPECT_EQ(delegate.newestSeen, newest);
}

// The history owns its commands and deletes all of them when destroyed, complete or not, oldest
// first.
TEST(CommandHistory, DestructionDeletesEveryCommandOldestFirst) {
    Log log;
    {
        JCCommandHistory history;
        history.execute(std::make_unique<MockCommand>("first", log));
        history.execute(std::make_unique<MockCommand>("second", log, true, false));
        history.execute(std::make_unique<MockCommand>("third", log));
    }
    EXPECT_EQ(log, (Log{"delete first", "delete second", "delete third"}));
}

}  // namespace

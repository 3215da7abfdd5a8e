#pragma once
// Undoable commands and the history that keeps them. Commands may finish over several frames, so
// completion is a query of its own and undo takes the newest command that has completed.

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <utility>

class JICommandBase {
public:
    virtual ~JICommandBase() = default;

    // Performs or schedules the action; true when the history is to keep the command, false when
    // it did nothing.
    virtual bool execute() = 0;
    // Reverts the action.
    virtual void undo() = 0;
    // True once the action has fully taken effect (for delayed commands, after the last step).
    virtual bool isComplete() = 0;

    const std::string& name() const { return name_; }

protected:
    explicit JICommandBase(std::string name = {}) : name_(std::move(name)) {}

    std::string name_;
};

// Told about the history's changes; the owner of a history may set one.
class JICommandHistoryDelegate {
public:
    virtual ~JICommandHistoryDelegate() = default;
    virtual void onCommandAdded(JICommandBase* command) = 0;
    // Receives the newest command of the history, taken before the undone one is removed.
    virtual void onCommandUndone(JICommandBase* newest) = 0;
};

class JCCommandHistory {
public:
    JCCommandHistory() = default;
    JCCommandHistory(const JCCommandHistory&) = delete;
    JCCommandHistory& operator=(const JCCommandHistory&) = delete;
    // Deletes every command, oldest first.
    ~JCCommandHistory();

    // Runs the command and keeps it as the newest when its execute answers true; a command that
    // did nothing is deleted at once. False for a null command or one that did nothing.
    bool execute(std::unique_ptr<JICommandBase> command);
    // Undoes and deletes the newest complete command; newer commands still running stay. False
    // when no command is complete.
    bool undo();

    std::size_t count() const { return commands_.size(); }
    void setDelegate(JICommandHistoryDelegate* delegate) { delegate_ = delegate; }

private:
    std::list<std::unique_ptr<JICommandBase>> commands_;  // oldest first
    JICommandHistoryDelegate* delegate_ = nullptr;
};

/*
 * Keeps executed commands in a list with the newest at the back, and undoes from that end.
 */
#include "engine/core/commands.h"

JCCommandHistory::~JCCommandHistory() {
    while (!commands_.empty()) {
        commands_.pop_front();
    }
}

bool JCCommandHistory::execute(std::unique_ptr<JICommandBase> command) {
    if (command == nullptr || !command->execute()) {
        return false;
    }
    commands_.push_back(std::move(command));
    if (delegate_ != nullptr) {
        delegate_->onCommandAdded(commands_.back().get());
    }
    return true;
}

bool JCCommandHistory::undo() {
    // Walks from newest to oldest, skipping commands still in progress; std::next(it).base() is
    // the forward iterator to the same command.
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
        if (!(*it)->isComplete()) {
            continue;
        }
        (*it)->undo();
        if (delegate_ != nullptr) {
            delegate_->onCommandUndone(commands_.back().get());
        }
        commands_.erase(std::next(it).base());
        return true;
    }
    return false;
}

#pragma once
// Leaderboard names and the identifiers the score service knows them by.

#include <map>
#include <string>

class JCLeaderboardIds {
public:
    // Every child of the document's first element with "name" and "leaderboard_id"; the first
    // identifier of a name stays. A document that cannot be had is a fatal load error naming it.
    // The document stays held for the rest of the run.
    void load(const std::string& resourceName);
    // The identifier; "" for an unknown name.
    std::string find(const std::string& name) const;

    std::size_t size() const { return ids_.size(); }

private:
    std::map<std::string, std::string> ids_;
};

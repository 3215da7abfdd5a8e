#pragma once
// The list of every pack of the game. At set-up it finds the pack folders directly under the
// Resources folder: "tutorial..." folders become the tutorial packs (group 1), "pack..." folders
// the normal packs (group 0), each group in folder listing order, with its "number" counting from
// 1. It remembers the pack and level the player chose last, adds up the stars of the normal packs,
// and moves the progress of every pack and level to and from a player profile, which is what gets
// saved.
//
// Progress in a profile, keyed by the pack's or level's "name":
//   pack:  "is_lock"
//   level: "is_open", "stars", "score", "time"
// A pack's "is_open" is not stored: it follows from its levels (open when one of them is).

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "game/app/levels.h"
#include "game/play/gameplay_links.h"

class JCPlayer;
class JCStringTable;

class JCPackList {
public:
    using Packs = std::deque<JCPack>;

    static constexpr std::int32_t kNormalGroup = 0;
    static constexpr std::int32_t kTutorialGroup = 1;
    // A level's best time before it has been won.
    static constexpr float kNoTime = 9999.0f;
    // The stars of a level won without a mistake.
    static constexpr std::int32_t kMostStars = 3;

    // Both groups exist and are empty; nothing is loaded or selected.
    JCPackList();
    JCPackList(const JCPackList&) = delete;
    JCPackList& operator=(const JCPackList&) = delete;
    ~JCPackList() = default;

    // Loads every pack folder of the Resources folder (its card is the file `packFile` of its
    // "main" folder). False, and nothing happens, when the list is already loaded. A pack folder
    // without a readable card or level grid ends the process with the fatal load error.
    bool load(const JCStringTable* strings, const std::string& packFile);
    // Unloads every pack and empties the groups; nothing is selected afterwards. False when the
    // list is not loaded.
    bool unload();
    bool loaded() const { return loaded_; }

    // The packs of a group in listing order. A group that does not exist is created empty (the
    // read-only form answers an empty sequence instead).
    Packs& group(std::int32_t key);
    const Packs& group(std::int32_t key) const;
    // The first pack of the group whose "name" is the text; null when none is.
    JCPack* findPack(const std::string& name, std::int32_t groupKey);
    // The same search; an absent group is created empty on the way.
    JCPack* getPack(const std::string& name, std::int32_t groupKey);

    // Selects a level by its id "<pack folder>.<level stem>": the pack is looked for among the
    // normal packs, then the tutorial packs, by its folder (a pack's card may give it another
    // "name"); it becomes the current pack and the level (found by the whole id, the default level
    // when the pack has none of that name) its current level. False, and nothing changes, when no
    // pack has that folder.
    bool selectLevel(const std::string& levelId);
    // The pack of the last selected level; null before the first selection.
    JCPack* currentPack() const { return currentPack_; }

    // The pack after the current one in its group; the default pack when the current pack is not
    // in that group or is the last one.
    JCPack* nextPack();
    // Whether the current pack is in its group before the last position.
    bool hasNextPack() const;

    // Over the normal packs only: their stars, and their levels with three stars.
    std::int32_t totalStars() const;
    std::int32_t perfectLevelCount() const;

    // Puts the profile's saved progress on every pack and level (normal packs, then tutorial
    // packs). What the profile has not saved goes back to the state of a fresh game: levels closed
    // in normal packs and open in tutorial packs, no stars, no score, no best time, and the
    // pack's lock as its card gives it. Nothing happens for a null profile.
    void applyProgress(const JCPlayer* player);
    // Writes the progress of every pack and level into the profile, replacing what it held under
    // those names. Nothing happens for a null profile.
    void storeProgress(JCPlayer* player) const;

private:
    // Where the pack sits in its group; -1 when it is not there.
    std::int32_t positionOf(const JCPack& pack) const;
    // The pack of the group loaded from that folder; null when none was.
    JCPack* findFolder(const std::string& folder, std::int32_t groupKey);

    bool loaded_ = false;
    JCPack* currentPack_ = nullptr;
    std::map<std::int32_t, Packs> groups_;
    // The "is_lock" text of every pack's card as loaded, by pack folder.
    std::map<std::string, std::string> cardLocks_;
};

// The puzzle screen's view of the pack list: the current pack and level, the next level and
// pack, and the star unlocking of normal packs. The default level and pack, which failed look-ups
// answer, are never handed out: the screen gets null instead.
class gcPackListProgress final : public gcGameplayProgress {
public:
    explicit gcPackListProgress(JCPackList& packs) : packs_(packs) {}

    JCPropertyMap* currentPack() override;
    JCPropertyMap* currentLevel() override;
    bool isTutorialPack() const override;
    std::int32_t levelCount() const override;
    JCPropertyMap* nextLevel() override;
    std::int32_t normalPackStars() const override;
    std::vector<JCPropertyMap*> openPacksWithStars(std::int32_t stars) override;
    JCPropertyMap* nextPack() override;
    JCPropertyMap* nextPackFirstLevel() override;

private:
    JCPackList& packs_;
};

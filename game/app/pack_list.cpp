/*
 * Builds the two pack groups from the Resources folders, remembers the selected pack and level,
 * and carries progress between the packs and a player profile. load appends each pack to its
 * group's deque and records the card's "is_lock" text in cardLocks_ by folder. selectLevel sets
 * currentPack_, which nextPack and hasNextPack read through positionOf. applyProgress writes saved
 * or fresh values onto pack and level properties, and storeProgress copies them back into the
 * profile. gcPackListProgress wraps the list for the puzzle screen and turns the default level and
 * pack into null.
 */
#include "game/app/pack_list.h"

#include "engine/core/text.h"
#include "engine/resources/resource_files.h"
#include "game/app/profiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Answers the text of the "name" property. An item without one gets a function-static string, so
// the returned reference outlives the call either way.
const std::string& nameOf(const JCPagesItem& item) {
    static const std::string none;
    const JCProperty* name = item.properties.find("name");
    return name != nullptr ? name->text() : none;
}

const JCProperty* savedValue(const JCPropertyMap& saved, const char* key) {
    return saved.find(key);
}

// A saved number held to [low, high]; `none` when the key is absent or not a number.
double savedNumber(const JCPropertyMap& saved, const char* key, double low, double high, double none) {
    // An absent key gives `none`. Text readPlayersFileDecimal cannot read gives 0, so "abc" under
    // "stars" comes back 0. Text that reads as NaN falls back to `none`. Anything else is clamped:
    // "7" with high 3 gives 3.
    const JCProperty* value = savedValue(saved, key);
    const double number = value != nullptr ? readPlayersFileDecimal(value->text().c_str()) : none;
    return std::isnan(number) ? none : std::clamp(number, low, high);
}

// A saved flag: a number other than 0, or a word of the XML flag form ("true", "yes").
bool savedFlag(const JCPropertyMap& saved, const char* key) {
    const JCProperty* value = savedValue(saved, key);
    // Either test is enough: a nonzero intValue, or a text that readFlag accepts.
    return value != nullptr && (value->intValue() != 0 || QEL::readFlag(value->text().c_str()));
}

bool hasLevelFile(const JCPagesItem& item) {
    const JCProperty* path = item.properties.find("path");
    return path != nullptr && !path->text().empty();
}

// Copies the item's property under the key into the map, when the item has one.
void copyInto(JCPropertyMap& map, const JCPagesItem& item, const char* key) {
    if (const JCProperty* value = item.properties.find(key)) {
        map.setProperty(key, *value);
    }
}

// A shared empty sequence that the read-only group lookup can return by reference when the key is
// missing.
const JCPackList::Packs& emptyPacks() {
    static const JCPackList::Packs packs;
    return packs;
}

}  // namespace

JCPackList::JCPackList() {
    // operator[] creates both groups, so the read-only group() finds them even before load.
    groups_[kNormalGroup];
    groups_[kTutorialGroup];
}

bool JCPackList::load(const JCStringTable* strings, const std::string& packFile) {
    if (loaded_) {
        return false;
    }
    std::deque<std::string> folders;
    QEL::listDirectory(QEL::enginePaths().resourcesFolder, folders, 1);
    for (const std::string& folder : folders) {
        std::int32_t key = 0;
        // compare(0, n, prefix) tests the prefix, so "tutorial2" matches. A name shorter than the
        // prefix just compares unequal.
        if (folder.compare(0, 8, "tutorial") == 0) {
            key = kTutorialGroup;
        } else if (folder.compare(0, 4, "pack") == 0) {
            key = kNormalGroup;
        } else {
            continue;
        }
        Packs& packs = groups_[key];
        // A deque keeps the packs where they are while more are appended.
        JCPack& pack = packs.emplace_back();
        pack.load(folder, strings, key, packFile);
        // The pack's 1-based place in its group: the third "pack..." folder listed gets number 3.
        pack.properties.setUnsigned("number", static_cast<std::uint32_t>(packs.size()));
        const JCProperty* lock = pack.properties.find("is_lock");
        // Kept by folder so applyProgress can restore the card's lock for a profile that saved
        // none. A card without "is_lock" counts as "0".
        cardLocks_[pack.folder] = lock != nullptr ? lock->text() : std::string("0");
    }
    loaded_ = true;
    return true;
}

bool JCPackList::unload() {
    if (!loaded_) {
        return false;
    }
    for (auto& [key, packs] : groups_) {
        for (JCPack& pack : packs) {
            pack.unload();
        }
    }
    // The current pack lives in the groups: it goes with them.
    currentPack_ = nullptr;
    // This also drops the two groups the constructor made. The non-const group() recreates them on
    // demand; the const form answers the shared empty sequence meanwhile.
    groups_.clear();
    cardLocks_.clear();
    loaded_ = false;
    return true;
}

// operator[] inserts an empty group for an unknown key, which is why this form cannot be const.
JCPackList::Packs& JCPackList::group(std::int32_t key) { return groups_[key]; }

const JCPackList::Packs& JCPackList::group(std::int32_t key) const {
    const auto found = groups_.find(key);
    return found != groups_.end() ? found->second : emptyPacks();
}

JCPack* JCPackList::findPack(const std::string& name, std::int32_t groupKey) {
    const auto found = groups_.find(groupKey);
    if (found == groups_.end()) {
        return nullptr;
    }
    for (JCPack& pack : found->second) {
        if (nameOf(pack) == name) {
            return &pack;
        }
    }
    return nullptr;
}

JCPack* JCPackList::getPack(const std::string& name, std::int32_t groupKey) {
    // groups_[groupKey] inserts the group when it is absent, unlike findPack, which only looks.
    for (JCPack& pack : groups_[groupKey]) {
        if (nameOf(pack) == name) {
            return &pack;
        }
    }
    return nullptr;
}

JCPack* JCPackList::findFolder(const std::string& folder, std::int32_t groupKey) {
    const auto found = groups_.find(groupKey);
    if (found == groups_.end()) {
        return nullptr;
    }
    for (JCPack& pack : found->second) {
        if (pack.folder == folder) {
            return &pack;
        }
    }
    return nullptr;
}

bool JCPackList::selectLevel(const std::string& levelId) {
    // A level id begins with its pack's folder, which is the pack's name unless its card gave
    // it another one.
    const std::string folder = levelId.substr(0, levelId.find('.'));
    JCPack* pack = findFolder(folder, kNormalGroup);
    if (pack == nullptr) {
        pack = findFolder(folder, kTutorialGroup);
    }
    if (pack == nullptr) {
        return false;
    }
    currentPack_ = pack;
    // The pack becomes current even when findLevel has no level of that id.
    pack->currentLevel = pack->findLevel(levelId);
    return true;
}

std::int32_t JCPackList::positionOf(const JCPack& pack) const {
    const Packs& packs = group(pack.group);
    for (std::size_t i = 0; i < packs.size(); ++i) {
        // Compared by address, so a pack sharing its name with another still gets its own
        // position.
        if (&packs[i] == &pack) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

JCPack* JCPackList::nextPack() {
    // hasNextPack also rejects a null current pack, so the index below is at least 1 and inside
    // the group.
    if (!hasNextPack()) {
        return &defaultPack();
    }
    return &group(currentPack_->group)[static_cast<std::size_t>(positionOf(*currentPack_)) + 1];
}

bool JCPackList::hasNextPack() const {
    if (currentPack_ == nullptr) {
        return false;
    }
    const std::int32_t position = positionOf(*currentPack_);
    // In a group of 3 packs, positions 0 and 1 have a next pack and position 2 does not.
    return position >= 0 && static_cast<std::size_t>(position) + 1 < group(currentPack_->group).size();
}

std::int32_t JCPackList::totalStars() const {
    std::int32_t total = 0;
    for (const JCPack& pack : group(kNormalGroup)) {
        total += pack.totalStars();
    }
    return total;
}

std::int32_t JCPackList::perfectLevelCount() const {
    std::int32_t count = 0;
    for (const JCPack& pack : group(kNormalGroup)) {
        count += pack.perfectLevelCount();
    }
    return count;
}

void JCPackList::applyProgress(const JCPlayer* player) {
    if (player == nullptr) {
        return;
    }
    const JCPlayer::Progress& packMaps = player->packProgress();
    const JCPlayer::Progress& levelMaps = player->levelProgress();
    for (const std::int32_t key : {kNormalGroup, kTutorialGroup}) {
        for (JCPack& pack : group(key)) {
            const std::string& packName = nameOf(pack);
            const auto savedPack = packMaps.find(packName);
            // Only a saved entry holding "is_lock" counts. An entry without that key falls back to
            // the card, like an unsaved pack.
            const JCProperty* lock = savedPack != packMaps.end() ? savedPack->second.find("is_lock") : nullptr;
            if (lock != nullptr) {
                // A text whose number is 0 but which readFlag accepts becomes a bool property.
                // Every other text, "0" and "1" included, is copied as it stands.
                if (lock->intValue() == 0 && QEL::readFlag(lock->text().c_str())) {
                    pack.properties.setBool("is_lock", true);  // a flag word such as "true"
                } else {
                    pack.properties.setString("is_lock", lock->text());
                }
            } else {
                // Not saved: the lock the pack's card gives, not the one another profile left.
                const auto card = cardLocks_.find(pack.folder);
                pack.properties.setString("is_lock", card != cardLocks_.end() ? card->second : "0");
            }

            bool anyOpen = false;
            for (JCPagesItem* item : pack.levels.items) {
                // The value for an unsaved level: open only in a tutorial pack.
                bool open = pack.group == kTutorialGroup;
                std::uint32_t stars = 0;
                std::uint32_t score = 0;
                // The saved best time comes back; without one the level has none yet.
                float time = kNoTime;
                const auto saved = levelMaps.find(nameOf(*item));
                if (saved != levelMaps.end()) {
                    // Held to what a level can have: a hand-edited file may say anything.
                    open = savedFlag(saved->second, "is_open");
                    // Stars are held to 0..kMostStars: a saved "5" becomes 3 and "-1" becomes 0.
                    stars = static_cast<std::uint32_t>(savedNumber(saved->second, "stars", 0, kMostStars, 0));
                    score = static_cast<std::uint32_t>(
                        savedNumber(saved->second, "score", 0, std::numeric_limits<std::int32_t>::max(), 0));
                    // A time above kNoTime is held to kNoTime, and a missing or NaN time stays
                    // kNoTime.
                    time = static_cast<float>(savedNumber(saved->second, "time", 0, kNoTime, kNoTime));
                }
                item->properties.setBool("is_open", open);
                item->properties.setUnsigned("stars", stars);
                item->properties.setUnsigned("score", score);
                item->properties.setFloat("time", time);
                // A pack counts as open when any of its levels is. A pack with no levels stays
                // closed.
                anyOpen = anyOpen || open;
            }
            pack.properties.setBool("is_open", anyOpen);
        }
    }
}

void JCPackList::storeProgress(JCPlayer* player) const {
    if (player == nullptr) {
        return;
    }
    for (const std::int32_t key : {kNormalGroup, kTutorialGroup}) {
        for (const JCPack& pack : group(key)) {
            // The profile's map for the pack is replaced whole. A pack without "is_lock" therefore
            // stores an empty map and loses whatever was saved before.
            JCPropertyMap packMap;
            copyInto(packMap, pack, "is_lock");
            player->setPackProgress(nameOf(pack), packMap);
            for (const JCPagesItem* item : pack.levels.items) {
                // A card without a level file has no progress of its own.
                if (!hasLevelFile(*item)) {
                    continue;
                }
                JCPropertyMap levelMap;
                // Only these four keys go in, each only when the item has it.
                for (const char* levelKey : {"is_open", "stars", "score", "time"}) {
                    copyInto(levelMap, *item, levelKey);
                }
                player->setLevelProgress(nameOf(*item), levelMap);
            }
        }
    }
}

// ---------------------------------------------------------------- the puzzle screen's view

namespace {

// Failed look-ups answer the default level. Both it and null come out as null here.
JCLevel* realLevel(JCLevel* level) { return level != nullptr && level != &defaultLevel() ? level : nullptr; }

}  // namespace

JCPropertyMap* gcPackListProgress::currentPack() {
    JCPack* pack = packs_.currentPack();
    return pack != nullptr ? &pack->properties : nullptr;
}

JCPropertyMap* gcPackListProgress::currentLevel() {
    JCPack* pack = packs_.currentPack();
    JCLevel* level = pack != nullptr ? realLevel(pack->currentLevel) : nullptr;
    return level != nullptr ? &level->properties : nullptr;
}

bool gcPackListProgress::isTutorialPack() const {
    const JCPack* pack = packs_.currentPack();
    return pack != nullptr && pack->group == JCPackList::kTutorialGroup;
}

std::int32_t gcPackListProgress::levelCount() const {
    const JCPack* pack = packs_.currentPack();
    return pack != nullptr ? static_cast<std::int32_t>(pack->levelCount()) : 0;
}

JCPropertyMap* gcPackListProgress::nextLevel() {
    JCPack* pack = packs_.currentPack();
    JCLevel* level = pack != nullptr ? realLevel(pack->nextLevel()) : nullptr;
    return level != nullptr ? &level->properties : nullptr;
}

std::int32_t gcPackListProgress::normalPackStars() const { return packs_.totalStars(); }

std::vector<JCPropertyMap*> gcPackListProgress::openPacksWithStars(std::int32_t stars) {
    std::vector<JCPropertyMap*> opened;
    for (JCPack& pack : packs_.group(JCPackList::kNormalGroup)) {
        // tryOpen decides for each normal pack; the ones it reports as opened are returned in
        // group order.
        if (pack.tryOpen(static_cast<std::uint32_t>(stars))) {
            opened.push_back(&pack.properties);
        }
    }
    return opened;
}

JCPropertyMap* gcPackListProgress::nextPack() {
    // hasNextPack is checked first because nextPack falls back to the default pack, which must not
    // reach the screen.
    return packs_.hasNextPack() ? &packs_.nextPack()->properties : nullptr;
}

JCPropertyMap* gcPackListProgress::nextPackFirstLevel() {
    if (!packs_.hasNextPack()) {
        return nullptr;
    }
    // realLevel filters out a default level that firstLevel may answer.
    JCLevel* level = realLevel(packs_.nextPack()->firstLevel());
    return level != nullptr ? &level->properties : nullptr;
}

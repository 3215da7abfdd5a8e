#include "game/app/game_profile.h"

#include "engine/core/text.h"
#include "engine/os/clock.h"
#include "engine/os/files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>

namespace {

class SystemWallClock final : public gcWallClock {
public:
    std::int64_t seconds() const override { return os::wallClockSeconds(); }
};

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? int64Max : int64Min;
    }
    return sum;
}

std::int64_t saturatingSubtract(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return b < 0 ? int64Max : int64Min;
    }
    return difference;
}

std::int32_t saturatingAdd32(std::int32_t a, std::int64_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (sum < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(sum);
}

// Whole seconds of a decimal number, truncated towards zero and held to the 64-bit range.
std::int64_t truncatedSeconds(double value) {
    if (value >= 9.2e18) {
        return int64Max;
    }
    if (value <= -9.2e18) {
        return int64Min;
    }
    return static_cast<std::int64_t>(value);
}

// A signed whole number at the start of the text after white space; held to the 64-bit range,
// 0 when there is none.
std::int64_t readWhole(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') {
        ++text;
    }
    if (*text == '+') {
        ++text;
    }
    std::int64_t value = 0;
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        return *text == '-' ? int64Min : int64Max;
    }
    return result.ec == std::errc() ? value : 0;
}

const char* flagText(bool value) { return value ? "true" : "false"; }

// The statistics that count something: whole numbers from 0 up.
constexpr const char* kCountedStatistics[] = {
    "money", "money_max", "hint_use", "without_hint_in_row_max", "without_hint_in_row",
    "without_error_in_row_max", "without_error_in_row", "fail_level_in_row_max", "fail_level_in_row"};
// The best level time before any level was won, and the longest a best time can be.
constexpr float kNoLevelTime = 9999.0f;
// The longest refill period: the heart bar shows the countdown with two digits of hours.
constexpr std::int64_t kLongestRefillPeriod = 99 * 3600 + 59 * 60 + 59;

// A value held to [low, high]; NaN gives the fallback.
double inRange(double value, double low, double high, double fallback) {
    if (std::isnan(value)) {
        return fallback;
    }
    return std::clamp(value, low, high);
}

pugi::xml_node firstElement(pugi::xml_node parent) {
    pugi::xml_node node = parent.first_child();
    while (node && node.type() != pugi::node_element) {
        node = node.next_sibling();
    }
    return node;
}

pugi::xml_node nextElement(pugi::xml_node node) {
    do {
        node = node.next_sibling();
    } while (node && node.type() != pugi::node_element);
    return node;
}

}  // namespace

const gcWallClock& systemWallClock() {
    static const SystemWallClock clock;
    return clock;
}

// ---------------------------------------------------------------- gcPlayerHealth

gcPlayerHealth::gcPlayerHealth(const JCPlayer& owner, const gcPlayerHealth& other)
    : refilling_(other.refilling_),
      lives_(other.lives_),
      refillPeriod_(other.refillPeriod_),
      countdown_(other.countdown_),
      owner_(&owner),
      clock_(other.clock_),
      lossTimes_(other.lossTimes_) {}

std::int32_t gcPlayerHealth::maximum() const { return owner_->item("life"); }

bool gcPlayerHealth::spendLife() {
    if (lives_ <= 0) {
        return false;
    }
    if (lives_ >= maximum()) {
        // Every life is here, so whatever the list still holds (a refill by the store, a lowered
        // maximum, an older players file) belongs to no missing life. Left there, its time would
        // give the life lost now straight back.
        lossTimes_.clear();
    }
    --lives_;
    // The refill of this loss is counted from now, or queued one period after the newest loss
    // still waiting; a loss never counts from a moment already past, or it would come back at once.
    const std::int64_t now = clock_->seconds();
    std::int64_t lossTime = now;
    if (!lossTimes_.empty()) {
        lossTime = std::max(now, saturatingAdd(lossTimes_.back(), refillPeriod_));
    }
    lossTimes_.push_back(lossTime);
    update();
    return true;
}

bool gcPlayerHealth::refillOne() {
    if (lives_ >= maximum()) {
        return false;
    }
    ++lives_;
    if (!lossTimes_.empty()) {
        lossTimes_.pop_front();
    }
    update();
    return true;
}

bool gcPlayerHealth::update() {
    // Each loss time that has run out returns one life; the loop ends at the maximum, at the
    // first loss still running, or when no loss is left.
    for (;;) {
        if (lives_ >= maximum()) {
            refilling_ = false;
            countdown_ = 0.0;
            return refilling_;
        }
        if (lossTimes_.empty()) {
            // Lives missing without a loss time are not refilled by time (only by the store).
            refilling_ = false;
            countdown_ = 0.0;
            return refilling_;
        }
        const std::int64_t now = clock_->seconds();
        // A loss time later than now (the clock was wrong when the life was lost, or the file was
        // edited) counts as now: no life waits longer than one period.
        if (lossTimes_.front() > now) {
            lossTimes_.front() = now;
        }
        const std::int64_t oldest = lossTimes_.front();
        if (saturatingSubtract(now, oldest) < refillPeriod_) {
            refilling_ = true;
            countdown_ = static_cast<double>(saturatingSubtract(saturatingAdd(oldest, refillPeriod_), now));
            return refilling_;
        }
        ++lives_;
        lossTimes_.pop_front();
    }
}

void gcPlayerHealth::countDown(double frameSeconds) {
    if (!refilling_) {
        return;
    }
    countdown_ -= frameSeconds;
    if (countdown_ <= 0.0) {
        refillOne();
    }
}

void gcPlayerHealth::clearLossTimes() { lossTimes_.clear(); }

void gcPlayerHealth::refillAll() {
    clearLossTimes();
    // One step instead of one life at a time: the same end, also for a record read with a wild
    // negative count.
    if (lives_ < maximum()) {
        lives_ = maximum();
    }
    update();
}

void gcPlayerHealth::loadXml(pugi::xml_node element) {
    refilling_ = QEL::readFlag(element.attribute("increment").value());
    lives_ = QEL::readInt(element.attribute("count").value());
    countdown_ = readPlayersFileDecimal(element.attribute("countdown").value());
    // A period that is not a number reads as one below 0: no period at all.
    const double period = readPlayersFileDecimal(element.attribute("time_refill_heart").value());
    refillPeriod_ = std::isnan(period) ? -1 : truncatedSeconds(period);
    for (pugi::xml_node loss = firstElement(element); loss; loss = nextElement(loss)) {
        lossTimes_.push_back(readWhole(loss.attribute("value").value()));
    }
}

void gcPlayerHealth::holdToRange(const gcPlayerHealth& fallback) {
    if (refillPeriod_ < 0) {
        refillPeriod_ = fallback.refillPeriod_;
    }
    refillPeriod_ = std::clamp<std::int64_t>(refillPeriod_, 0, kLongestRefillPeriod);
    lives_ = std::clamp(lives_, 0, std::max(maximum(), 0));
    countdown_ = inRange(countdown_, 0.0, static_cast<double>(refillPeriod_), 0.0);
    // One loss time per missing life. Those the file lists beyond that belong to no missing life
    // (a full record forgets them at its next loss anyway); the oldest come back first and stay.
    const auto missing = static_cast<std::size_t>(std::max(maximum(), 0) - lives_);
    if (lossTimes_.size() > missing) {
        lossTimes_.resize(missing);
    }
    // A file edited by hand may be short of lives with no loss time for them: each such life waits
    // its turn from now, one period after the one before, so the heart counts down instead of
    // reading full over an empty profile.
    const std::int64_t now = clock_->seconds();
    while (lossTimes_.size() < missing) {
        lossTimes_.push_back(lossTimes_.empty() ? now : std::max(now, saturatingAdd(lossTimes_.back(), refillPeriod_)));
    }
}

void gcPlayerHealth::takeMissingValues(pugi::xml_node element, const gcPlayerHealth& fallback) {
    if (!element.attribute("increment")) {
        refilling_ = fallback.refilling_;
    }
    if (!element.attribute("count")) {
        lives_ = fallback.lives_;
    }
    if (!element.attribute("countdown")) {
        countdown_ = fallback.countdown_;
    }
    if (!element.attribute("time_refill_heart")) {
        refillPeriod_ = fallback.refillPeriod_;
    }
}

void gcPlayerHealth::saveXml(pugi::xml_node element) const {
    element.append_attribute("increment").set_value(flagText(refilling_));
    element.append_attribute("count").set_value(playersFileInteger(lives_).c_str());
    element.append_attribute("countdown").set_value(playersFileNumber(countdown_).c_str());
    element.append_attribute("time_refill_heart").set_value(playersFileInteger(refillPeriod_).c_str());
    for (const std::int64_t loss : lossTimes_) {
        element.append_child("lost_name").append_attribute("value").set_value(playersFileInteger(loss).c_str());
    }
}

void gcPlayerHealth::readBinary(JCBinaryReader& input) {
    std::uint8_t refilling = 0;
    if (input.readU8(refilling)) {
        refilling_ = refilling != 0;
    }
    input.readI32(lives_);
    double countdown = 0.0;
    if (input.readF64(countdown)) {
        countdown_ = std::isfinite(countdown) ? countdown : 0.0;
    }
    input.readI64(refillPeriod_);
    std::uint32_t count = 0;
    if (!input.readU32(count)) {
        return;
    }
    lossTimes_.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int64_t loss = 0;
        if (!input.readI64(loss)) {
            return;
        }
        lossTimes_.push_back(loss);
    }
}

void gcPlayerHealth::writeBinary(JCBinaryWriter& output) const {
    output.writeU8(refilling_ ? 1 : 0);
    output.writeI32(lives_);
    output.writeF64(countdown_);
    output.writeI64(refillPeriod_);
    if (lossTimes_.size() > std::numeric_limits<std::uint32_t>::max()) {
        output.ok = false;
        return;
    }
    output.writeU32(static_cast<std::uint32_t>(lossTimes_.size()));
    for (const std::int64_t loss : lossTimes_) {
        output.writeI64(loss);
    }
}

// ---------------------------------------------------------------- gcPlayer

gcPlayer::gcPlayer(const gcWallClock& clock) : health_(*this, clock) { resetStatistics(); }

gcPlayer::gcPlayer(const gcPlayer& other)
    : JCPlayer(other), statistic_(other.statistic_), health_(*this, other.health_), inappBought_(other.inappBought_) {}

void gcPlayer::loadXml(pugi::xml_node element) {
    JCPlayer::loadXml(element);
    if (pugi::xml_node health = element.child("health")) {
        health_.loadXml(health);
    }
    statistic_.loadXml(element.child("statistic"));
    inappBought_ = QEL::readFlag(element.attribute("inapp_bought").value());
}

void gcPlayer::saveXml(pugi::xml_node element) const {
    JCPlayer::saveXml(element);
    health_.saveXml(element.append_child("health"));
    statistic_.saveXml(element.append_child("statistic"));
    element.append_attribute("inapp_bought").set_value(flagText(inappBought_));
}

void gcPlayer::readBinary(JCBinaryReader& input) {
    JCPlayer::readBinary(input);
    health_.readBinary(input);
}

void gcPlayer::writeBinary(JCBinaryWriter& output) const {
    JCPlayer::writeBinary(output);
    health_.writeBinary(output);
}

void gcPlayer::resetStatistics() {
    for (const char* key : kCountedStatistics) {
        statistic_.setInt(key, 0);
    }
    statistic_.setFloat("level_time_min", kNoLevelTime);
}

void gcPlayer::takeMissingValues(pugi::xml_node element, const gcPlayer& fallback) {
    const auto absent = [&element](const char* name) { return !element.attribute(name); };
    if (absent("sound_volume")) {
        setSoundVolume(fallback.soundVolume());
    }
    if (absent("music_volume")) {
        setMusicVolume(fallback.musicVolume());
    }
    if (absent("passed_tutorial")) {
        setPassedTutorial(fallback.passedTutorial());
    }
    if (absent("game_cursor")) {
        setGameCursor(fallback.gameCursor());
    }
    if (absent("inapp_bought")) {
        inappBought_ = fallback.inappBought_;
    }
    // The items as JCPlayer::loadXml reads them (every element from the first "item" on, a later
    // one of a name winning): whether the one that counts gives its count.
    std::map<std::string, bool> counted;
    for (pugi::xml_node item = element.child("playeritems").child("item"); item; item = nextElement(item)) {
        counted[item.attribute("name").value()] = !item.attribute("count").empty();
    }
    for (const auto& [name, count] : fallback.items()) {
        const auto found = counted.find(name);
        if (found == counted.end() || !found->second) {
            setItem(name, count);
        }
    }
    // Progress: the profile's file holds every level and pack the profile saw, so what is
    // missing is what the fallback's progress gives (a new profile's first level open).
    const auto takeProgress = [](const JCPlayer::Progress& from, const auto& find, const auto& set) {
        for (const auto& [name, values] : from) {
            JCPropertyMap* own = find(name);
            if (own == nullptr) {
                set(name, values);
                continue;
            }
            for (const auto& [key, value] : values.entries()) {
                if (!own->contains(key)) {
                    own->setProperty(key, value);
                }
            }
        }
    };
    takeProgress(
        fallback.levelProgress(), [this](const std::string& name) { return findLevelProgress(name); },
        [this](const std::string& name, const JCPropertyMap& values) { setLevelProgress(name, values); });
    takeProgress(
        fallback.packProgress(), [this](const std::string& name) { return findPackProgress(name); },
        [this](const std::string& name, const JCPropertyMap& values) { setPackProgress(name, values); });
    health_.takeMissingValues(element.child("health"), fallback.health_);
    std::set<std::string> stored;
    for (pugi::xml_node param : element.child("statistic").children()) {
        stored.insert(param.attribute("key").value());
    }
    for (const auto& [key, value] : fallback.statistic_.entries()) {
        if (!stored.contains(key)) {
            statistic_.setString(key, value.text());
        }
    }
}

void gcPlayer::holdToRange(const gcPlayer& fallback, const JCStoreItemList* catalogue) {
    setSoundVolume(static_cast<float>(inRange(soundVolume(), 0.0, 1.0, fallback.soundVolume())));
    setMusicVolume(static_cast<float>(inRange(musicVolume(), 0.0, 1.0, fallback.musicVolume())));
    for (auto& [name, count] : items()) {
        count = std::max(count, 0);
    }
    // A count beyond what the store can give was written by hand. The lives' maximum also bounds
    // the loss times the lives record keeps and makes up. Fewer lives than a new profile has were
    // written by hand too, and at 0 the profile could never play again.
    const bool sold = catalogue != nullptr && !catalogue->empty();
    const std::map<std::string, std::int32_t> tiers = sold ? catalogue->highestTiers() : std::map<std::string, std::int32_t>();
    for (const auto& [name, top] : tiers) {
        if (const auto found = items().find(name); found != items().end()) {
            found->second = std::min(found->second, std::max(top, fallback.item(name)));
        }
    }
    if (const auto life = items().find("life"); life != items().end()) {
        const std::int32_t least = std::max(fallback.item("life"), 0);
        life->second = std::max(life->second, least);
        if (sold && tiers.count("life") == 0) {
            // A store that sells no lives leaves a new profile's maximum as it is.
            life->second = least;
        }
    }
    // Statistics are read from their text: "1e30" is a number far beyond the range, not 1.
    const auto statistic = [](const JCPropertyMap& map, const char* key) {
        const JCProperty* value = map.find(key);
        return value != nullptr ? readPlayersFileDecimal(value->text().c_str()) : 0.0;
    };
    for (const char* key : kCountedStatistics) {
        const double count = inRange(statistic(statistic_, key), 0.0, std::numeric_limits<std::int32_t>::max(),
                                     statistic(fallback.statistic_, key));
        statistic_.setInt(key, static_cast<std::int32_t>(count));
    }
    statistic_.setFloat("level_time_min",
                        static_cast<float>(inRange(statistic(statistic_, "level_time_min"), 0.0, kNoLevelTime,
                                                   statistic(fallback.statistic_, "level_time_min"))));
    health_.holdToRange(fallback.health_);
}

void gcPlayer::raiseMaximum(const std::string& key, std::int32_t value) {
    const std::string maximumKey = key + "_max";
    if (const JCProperty* maximum = statistic_.find(maximumKey)) {
        statistic_.setInt(maximumKey, std::max(maximum->intValue(), value));
    }
}

void gcPlayer::addStatistic(const std::string& key, std::int32_t amount) {
    const JCProperty* value = statistic_.find(key);
    const std::int32_t sum = saturatingAdd32(value != nullptr ? value->intValue() : 0, amount);
    statistic_.setInt(key, sum);
    raiseMaximum(key, sum);
}

void gcPlayer::subtractStatistic(const std::string& key, std::int32_t amount) {
    const JCProperty* value = statistic_.find(key);
    const std::int32_t old = value != nullptr ? value->intValue() : 0;
    statistic_.setInt(key, saturatingAdd32(old, -static_cast<std::int64_t>(amount)));
}

std::int32_t gcPlayer::money() const {
    const JCProperty* value = statistic_.find("money");
    return value != nullptr ? value->intValue() : 0;
}

void gcPlayer::resetStatistic(const std::string& key) {
    statistic_.setInt(key, 0);
    raiseMaximum(key, 0);
}

// ---------------------------------------------------------------- players file

namespace {

// The name, or when a profile has it already, the name followed by the first free number from 2.
std::wstring freeName(const JCPlayerManager& manager, const std::wstring& name) {
    std::wstring candidate = name;
    for (int number = 2; manager.findByName(candidate) != nullptr; ++number) {
        candidate = name + (name.empty() ? L"" : L" ") + std::to_wstring(number);
    }
    return candidate;
}

// The profiles of a good players file: every "player" element becomes a profile held to the valid
// ranges (`fallback` gives what is missing or not a number, `catalogue` the highest counts the
// store can give), the first one read is selected when the list was
// empty, then the delegate hears onPlayersLoaded and the profile named by "current" is selected.
// A second profile of a name already taken keeps its progress under a free name.
void readProfiles(JCPlayerManager& manager, pugi::xml_node root, const gcWallClock& clock,
                  const gcPlayer& fallback, const JCStoreItemList* catalogue) {
    const std::wstring currentName = QEL::utf8ToWide(root.attribute("current").value());
    for (pugi::xml_node element = root.child("player"); element; element = element.next_sibling("player")) {
        auto player = std::make_unique<gcPlayer>(clock);
        player->loadXml(element);
        player->takeMissingValues(element, fallback);
        player->holdToRange(fallback, catalogue);
        // Lives that came back while the game was not running are there from the start.
        player->health().update();
        player->setName(freeName(manager, player->name()));
        const bool wasEmpty = manager.empty();
        JCPlayer* added = manager.addPlayer(std::move(player));
        if (wasEmpty) {
            manager.selectPlayer(added);
        }
    }
    manager.markPlayersRead();
    if (JIPlayerManagerDelegate* delegate = manager.delegate()) {
        delegate->onPlayersLoaded(&manager);
    }
    if (!currentName.empty()) {
        manager.selectByName(currentName);
    }
}

}  // namespace

bool loadPlayers(JCPlayerManager& manager, const std::string& saveFolder, const gcWallClock& clock,
                 std::string* message, const gcPlayer* templatePlayer, const JCStoreItemList* catalogue) {
    const gcPlayer defaults(clock);
    const gcPlayer& fallback = templatePlayer != nullptr ? *templatePlayer : defaults;
    const std::string path = saveFolder + JCPlayerManager::fileName;
    const std::string backupPath = saveFolder + JCPlayerManager::backupFileName;
    const auto setMessage = [&](const std::string& text) {
        if (message != nullptr) {
            *message = text;
        }
    };
    // No profiles: the list stays as it was and the delegate still hears the end of reading.
    const auto none = [&](const std::string& text) {
        setMessage(text);
        if (JIPlayerManagerDelegate* delegate = manager.delegate()) {
            delegate->onPlayersLoaded(&manager);
        }
        return false;
    };

    JCPlayersFile file;
    inspectPlayersFile(path, file);
    if (file.state == JCPlayersFileState::good) {
        readProfiles(manager, file.document.document_element(), clock, fallback, catalogue);
        setMessage(std::string());
        return true;
    }
    if (file.state == JCPlayersFileState::unreadable) {
        // The profiles are there but out of reach: saving now would replace them.
        const std::string text = "The player profiles in " + path +
                                 " cannot be read. They are left as they are, and nothing of this run will be "
                                 "saved. Check that the game may read the file, then start it again.";
        manager.tellPlayer(text);
        return none(text);
    }

    std::string text;
    if (file.state == JCPlayersFileState::missing) {
        text = path + " does not exist";
    } else {
        const std::string kept = movePlayersFileAside(path, file.state);
        if (kept.empty()) {
            text = file.reason + " and cannot be moved aside, so it is left as it is and nothing of this run "
                                 "will be saved";
            manager.tellPlayer(text + ".");
            return none(text);
        }
        text = file.reason + "; it was kept as " + kept;
    }

    // The last good copy, kept by the save before the last one.
    JCPlayersFile backup;
    inspectPlayersFile(backupPath, backup);
    if (backup.state == JCPlayersFileState::good) {
        text += ", so the profiles were read from the last good copy " + backupPath +
                " (the progress of the last save may be missing)";
        manager.tellPlayer(text + ".");
        readProfiles(manager, backup.document.document_element(), clock, fallback, catalogue);
        setMessage(text);
        return true;
    }
    manager.markPlayersRead();
    if (file.state == JCPlayersFileState::missing) {
        return none("no " + path + ": no profiles saved yet");
    }
    text += ", and the game starts without profiles";
    manager.tellPlayer(text + ".");
    return none(text);
}

gcPlayer* createPlayer(JCPlayerManager& manager, const gcPlayer& templatePlayer, const std::wstring& name) {
    if (manager.findByName(name) != nullptr) {
        return nullptr;
    }
    auto player = std::make_unique<gcPlayer>(templatePlayer);
    player->setName(name);
    auto* added = static_cast<gcPlayer*>(manager.addPlayer(std::move(player)));
    if (manager.size() == 1) {
        manager.selectPlayer(added);
    }
    return added;
}

// ---------------------------------------------------------------- the puzzle screen's view

gcPlayer* gcCurrentGameplayPlayer::player() const { return dynamic_cast<gcPlayer*>(manager_.current()); }

gcGameplayPlayer* gcCurrentGameplayPlayer::get() { return player() != nullptr ? this : nullptr; }

std::int32_t gcCurrentGameplayPlayer::item(const std::string& name) const {
    const gcPlayer* current = player();
    return current != nullptr ? current->item(name) : 0;
}

void gcCurrentGameplayPlayer::addStatistic(const std::string& key, std::int32_t amount) {
    if (gcPlayer* current = player()) {
        current->addStatistic(key, amount);
    }
}

float gcCurrentGameplayPlayer::statistic(const std::string& key) const {
    const gcPlayer* current = player();
    const JCProperty* value = current != nullptr ? current->statistic().find(key) : nullptr;
    return value != nullptr ? value->floatValue() : 0.0f;
}

void gcCurrentGameplayPlayer::setStatistic(const std::string& key, float value) {
    gcPlayer* current = player();
    if (current == nullptr) {
        return;
    }
    if (value == 0.0f) {
        current->resetStatistic(key);
    } else {
        current->statistic().setFloat(key, value);
    }
}

float gcCurrentGameplayPlayer::musicVolume() const {
    const gcPlayer* current = player();
    return current != nullptr ? current->musicVolume() : 0.0f;
}

bool gcCurrentGameplayPlayer::hasLivesLeft() const {
    const gcPlayer* current = player();
    return current != nullptr && current->health().lives() > 0;
}

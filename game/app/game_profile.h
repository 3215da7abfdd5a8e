#pragma once
// The game's profile: a JCPlayer with the player's statistics (money, streaks, hint use, best
// level time), a lives record that refills lost lives over wall-clock time, and a purchase flag.
// The template profile of the edition is one; every new profile is a copy of it.
//
// In players.xml a game profile adds, after the children of JCPlayer:
//   <health increment="true|false" count="%d" countdown="%g" time_refill_heart="%d">
//     <lost_name value="loss time, seconds since 1970-01-01 UTC"/>...   (oldest first)
//   </health>
//   <statistic><param key="..." value="..."/>...</statistic>
// and the attribute inapp_bought="true|false" on "player".
//
// Lives: each lost life is one loss time, the moment from which its refill is counted; a life
// comes back one refill period after its loss time, the oldest first, up to the profile's item
// "life". Losses in quick succession queue one period apart. Because the times are wall-clock
// values, lives also come back while the game is not running. A full record has no life waiting:
// loss times still listed when a life is lost at the maximum are forgotten, so that the new loss
// waits its whole period.

#include "game/app/profiles.h"
#include "game/app/store_catalogue.h"
#include "game/play/gameplay_links.h"

#include <cstdint>
#include <deque>
#include <string>

// Wall-clock seconds since 1970-01-01 UTC; the lives read time only through one of these.
class gcWallClock {
public:
    virtual ~gcWallClock() = default;
    virtual std::int64_t seconds() const = 0;
};

// The system's clock.
const gcWallClock& systemWallClock();

class gcPlayer;

class gcPlayerHealth {
public:
    gcPlayerHealth(const JCPlayer& owner, const gcWallClock& clock) : owner_(&owner), clock_(&clock) {}
    // A copy of the record that belongs to another profile.
    gcPlayerHealth(const JCPlayer& owner, const gcPlayerHealth& other);
    gcPlayerHealth(const gcPlayerHealth&) = delete;
    gcPlayerHealth& operator=(const gcPlayerHealth&) = delete;

    // A life is lost: false, and nothing changes, without a life left. Otherwise one life less,
    // a loss time is queued and the record is brought up to date.
    bool spendLife();
    // One life back: false, and the loss times stay, at or above the maximum. Otherwise one life
    // more, the oldest loss time dropped and the record brought up to date.
    bool refillOne();
    // Brings the record up to date with the wall clock (every loss time that has run out returns
    // its life) and returns whether lives are still being refilled.
    bool update();
    // The per-frame countdown: while refilling, the countdown loses the frame time and a life
    // comes back when it runs out.
    void countDown(double frameSeconds);
    // Forgets every loss time: no lost life comes back by time any more.
    void clearLossTimes();
    // The store's life refill: every lost life comes back at once (the loss times are forgotten,
    // then lives are refilled one at a time up to the maximum).
    void refillAll();

    // The profile's item "life"; 0 without it.
    std::int32_t maximum() const;

    bool refilling() const { return refilling_; }
    std::int32_t lives() const { return lives_; }
    std::int64_t refillPeriod() const { return refillPeriod_; }
    double countdown() const { return countdown_; }
    const std::deque<std::int64_t>& lossTimes() const { return lossTimes_; }

    void setLives(std::int32_t lives) { lives_ = lives; }
    void setRefillPeriod(std::int64_t seconds) { refillPeriod_ = seconds; }
    const gcWallClock& clock() const { return *clock_; }

    // Holds a record read from a file to its valid range: lives from 0 to the maximum, the
    // refill period from 0 to 99:59:59 (one below 0 or not a number is the fallback's), the
    // countdown within the period, and one loss time for every missing life: the oldest ones the
    // file lists, then one queued from now for each missing life that has none. Loss times beyond
    // the missing lives are dropped, so the work and the list are bounded by the maximum.
    void holdToRange(const gcPlayerHealth& fallback);
    // What the "health" element (null: no element) does not give takes the fallback's: the lives,
    // the refill period, the countdown and the refilling flag.
    void takeMissingValues(pugi::xml_node element, const gcPlayerHealth& fallback);

    // The "health" element.
    void loadXml(pugi::xml_node element);
    void saveXml(pugi::xml_node element) const;
    // Refilling, lives, countdown, period, the number of loss times and each of them.
    void readBinary(JCBinaryReader& input);
    void writeBinary(JCBinaryWriter& output) const;

private:
    bool refilling_ = false;
    std::int32_t lives_ = 0;
    std::int64_t refillPeriod_ = 0;
    double countdown_ = 0.0;
    const JCPlayer* owner_;
    const gcWallClock* clock_;
    std::deque<std::int64_t> lossTimes_;
};

class gcPlayer : public JCPlayer {
public:
    explicit gcPlayer(const gcWallClock& clock = systemWallClock());
    // Copies everything, loss times included; the copy's lives record belongs to the copy.
    gcPlayer(const gcPlayer& other);
    gcPlayer& operator=(const gcPlayer&) = delete;
    ~gcPlayer() override = default;

    void loadXml(pugi::xml_node element) override;
    void saveXml(pugi::xml_node element) const override;
    void readBinary(JCBinaryReader& input) override;
    void writeBinary(JCBinaryWriter& output) const override;

    // Sets the default statistics (missing keys are inserted; present ones set to the default).
    void resetStatistics();
    // Holds a profile read from a file to the valid ranges: volumes from 0 to 1, item counts and
    // counted statistics from 0 up, the best level time from 0 to 9999 s, and the lives record
    // (gcPlayerHealth::holdToRange). A value that is not a number takes the fallback's (the
    // template profile's). The item "life", the most lives, is at least the fallback's. With a
    // catalogue that is not empty, every item the store can raise is at most its highest tier (or
    // the fallback's count when that is higher), and "life" is the fallback's when the catalogue
    // sells no lives. Without one (tools, tests) counts have no upper bound.
    void holdToRange(const gcPlayer& fallback, const JCStoreItemList* catalogue = nullptr);
    // What the "player" element does not give takes the fallback's (the template profile's): a
    // volume, a flag, an item or an item's count, the lives record or one of its values, a
    // statistic, and the progress of a level or pack (or one of its values) that the fallback
    // has and the profile lacks. A profile written by hand without its items so has a new
    // profile's lives, and without its levels a new profile's first level open.
    void takeMissingValues(pugi::xml_node element, const gcPlayer& fallback);
    // key += amount; a "_max" twin of the key keeps the largest value the key ever reached.
    void addStatistic(const std::string& key, std::int32_t amount);
    // key -= amount; the "_max" twin is not touched.
    void subtractStatistic(const std::string& key, std::int32_t amount);
    // key := 0; a "_max" twin below 0 is raised to 0.
    void resetStatistic(const std::string& key);

    JCPropertyMap& statistic() { return statistic_; }
    const JCPropertyMap& statistic() const { return statistic_; }
    // The integer form of the "money" statistic (0 when absent).
    std::int32_t money() const;
    gcPlayerHealth& health() { return health_; }
    const gcPlayerHealth& health() const { return health_; }
    bool inappBought() const { return inappBought_; }
    void setInappBought(bool bought) { inappBought_ = bought; }

private:
    // The "_max" twin becomes the larger of itself and the value.
    void raiseMaximum(const std::string& key, std::int32_t value);

    JCPropertyMap statistic_;
    gcPlayerHealth health_;
    bool inappBought_ = false;
};

// Reads players.xml of the save folder into the manager. Every "player" element becomes a
// gcPlayer whose missing values are the template profile's (gcPlayer::takeMissingValues; the
// defaults without a template), held to the valid ranges (gcPlayer::holdToRange, with the store
// catalogue when one is given and not empty) and whose lives are brought up to date with the
// wall clock; a name already
// in the list takes a free name ("Name 2"), and the first profile read becomes current when the
// list was empty. Then the delegate
// hears onPlayersLoaded and the profile named by "current" is selected. Returns whether profiles
// were read; `message` (when given) says what was wrong with the file, empty when nothing was.
// A file that is damaged, no players file or of a newer format is moved aside (see
// movePlayersFileAside) so that the next save cannot overwrite it. When players.xml is missing
// or was moved aside, the last good copy players.xml.bak is read in its place. When the file
// cannot be read or moved aside, the manager is not marked as read and refuses to save. Anything
// but a first start without a file is told to the player (JCPlayerManager::tellPlayer).
bool loadPlayers(JCPlayerManager& manager, const std::string& saveFolder, const gcWallClock& clock,
                 std::string* message = nullptr, const gcPlayer* templatePlayer = nullptr,
                 const JCStoreItemList* catalogue = nullptr);

// A new profile: a copy of the template with the name, appended to the manager and selected when
// it is the only profile. Null, and nothing changes, when the name is taken.
gcPlayer* createPlayer(JCPlayerManager& manager, const gcPlayer& templatePlayer, const std::wstring& name);

// The puzzle screen's view of the manager's current profile.
class gcCurrentGameplayPlayer final : public gcGameplayPlayer {
public:
    explicit gcCurrentGameplayPlayer(const JCPlayerManager& manager) : manager_(manager) {}

    // This view while the current profile is a game profile; null otherwise.
    gcGameplayPlayer* get();

    std::int32_t item(const std::string& name) const override;
    void addStatistic(const std::string& key, std::int32_t amount) override;
    float statistic(const std::string& key) const override;
    // 0 resets the statistic (a streak's maximum stays); other values are set as they are.
    void setStatistic(const std::string& key, float value) override;
    float musicVolume() const override;
    bool hasLivesLeft() const override;

private:
    gcPlayer* player() const;

    const JCPlayerManager& manager_;
};

// The game object's trophy feed: which trophy hears which game value, when, and what winning one
// brings (money and the "Trophy_Get" announcement). Trophies are never saved: they are derived
// again from a profile's progress and statistics whenever it becomes current.
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/trophies.h"
#include "game/screens/trophy_windows.h"

#include <string>

namespace {

using Condition = QEL::JS_TROPHY_CONDITION;

// A pack's trophy name is this prefix followed by the pack's "name" property, as packTrophy builds
// it.
constexpr const char* kAllTrophies = "tr_all_trophy";
constexpr const char* kTutorialTrophy = "tr_complete_tutorial";
constexpr const char* kPackTrophyPrefix = "tr_complete_";
constexpr const char* kTrophyGet = "Trophy_Get";

// The trophies fed from the profile, in the order both feeds send them, with how each reads its
// value. Hint use and lives are looked at only when a profile becomes current.
struct ProfileTrophy {
    const char* trophy;
    // How valueOf builds the condition value: a uint or float statistic read by key, the pack
    // list's count of three-star levels, or the count of the player item named by the statistic
    // field.
    enum Form { uintStatistic, floatStatistic, perfectLevels, lifeItem } form;
    const char* statistic;
    // Only entries with this set are fed by updateTrophies after a win; checkTrophies feeds every
    // entry.
    bool afterWin;
};

// Entries that share a value (the three star trophies, the three coin trophies) all receive the
// same number; each trophy's own condition in the manager decides whether that number wins it.
constexpr ProfileTrophy kProfileTrophies[] = {
    {"pc_tr_without_hint", ProfileTrophy::uintStatistic, "without_hint_in_row_max", true},
    {"tr_without_error", ProfileTrophy::uintStatistic, "without_error_in_row_max", true},
    {"pc_tr_hint_use", ProfileTrophy::uintStatistic, "hint_use", false},
    {"m_tr_time", ProfileTrophy::floatStatistic, "level_time_min", true},
    {"m_tr_lifes", ProfileTrophy::lifeItem, "life", false},
    {"tr_stars_1", ProfileTrophy::perfectLevels, nullptr, true},
    {"tr_stars_2", ProfileTrophy::perfectLevels, nullptr, true},
    {"tr_stars_3", ProfileTrophy::perfectLevels, nullptr, true},
    {"tr_bronze_coin", ProfileTrophy::uintStatistic, "money_max", true},
    {"tr_silver_coin", ProfileTrophy::uintStatistic, "money_max", true},
    {"tr_gold_coin", ProfileTrophy::uintStatistic, "money_max", true},
};

const JCProperty* statistic(const gcPlayer& player, const char* key) {
    return player.statistic().find(key);
}

// Wraps the entry's current value in a condition with an empty name; the caller hands it to
// trophies.update under the entry's trophy name.
Condition valueOf(const ProfileTrophy& entry, const gcPlayer& player, const JCPackList& packs) {
    switch (entry.form) {
    case ProfileTrophy::floatStatistic:
        if (const JCProperty* value = statistic(player, entry.statistic)) {
            return Condition::withFloat("", value->floatValue());
        }
        // Without a best time, no time has been made: never "fast enough".
        return Condition::withFloat("", JCPackList::kNoTime);
    case ProfileTrophy::perfectLevels:
        return Condition::withUint("", static_cast<std::uint32_t>(packs.perfectLevelCount()));
    case ProfileTrophy::lifeItem:
        return Condition::withInt("", player.item(entry.statistic));
    case ProfileTrophy::uintStatistic:
        break;
    }
    // The uintStatistic case breaks out of the switch to land here; a statistic the profile lacks
    // counts as 0.
    const JCProperty* value = statistic(player, entry.statistic);
    return Condition::withUint("", value != nullptr ? value->unsignedValue() : 0u);
}

std::string packTrophy(const JCPack& pack) {
    const JCProperty* name = pack.propertyConst("name");
    // A pack without a "name" property yields the bare prefix.
    return kPackTrophyPrefix + (name != nullptr ? name->text() : std::string());
}

}  // namespace

// Pays out trophies reached since the last check, feeding the tutorial, pack and profile trophies
// in that order; each one won goes through onTrophyAchieved for its money and announcement.
// Without a current gcPlayer nothing happens.
void gcGame::updateTrophies() {
    auto* player = dynamic_cast<gcPlayer*>(hub_->players.current());
    if (player == nullptr) {
        return;
    }
    QEL::G_TROPHY_MANAGER& trophies = hub_->trophies;
    JCPackList& packs = hub_->packs;

    // Starts true, so every tutorial pack must be fully passed (fraction 1) to keep it; with no
    // tutorial packs at all the tutorial counts as done.
    bool tutorialDone = true;
    for (const JCPack& pack : std::as_const(packs).group(JCPackList::kTutorialGroup)) {
        tutorialDone = tutorialDone && pack.passedFraction() >= 1.0f;
    }
    if (tutorialDone) {
        if (trophies.update(kTutorialTrophy, Condition::withBool("", true))) {
            onTrophyAchieved(kTutorialTrophy);
        }
        player->setPassedTutorial(true);
    }

    for (const JCPack& pack : std::as_const(packs).group(JCPackList::kNormalGroup)) {
        const std::string name = packTrophy(pack);
        QEL::G_TROPHY* trophy = trophies.find(name);
        // Pack trophies are checked by hand rather than through update: unknown ones, ones already
        // won and ones with other than exactly one condition are skipped.
        if (trophy == nullptr || trophy->achieved || trophy->conditions.size() != 1) {
            continue;
        }
        // Example: 8 of 10 levels with stars hands 0.8 to the single condition; only a progress of
        // 1.0 or more marks the trophy achieved, notifies the manager's listeners and pays out.
        if (trophy->conditions.front().progress(Condition::withFloat("", pack.passedFraction())) >= 1.0) {
            trophy->achieved = true;
            QEL::G_TROPHY_MANAGER::notifyAchieved(trophies.eventManager(), trophy);
            onTrophyAchieved(name);
        }
    }

    for (const ProfileTrophy& entry : kProfileTrophies) {
        // The && keeps update from running for entries that are not afterWin, so hint use and
        // lives are not touched here.
        if (entry.afterWin && trophies.update(entry.trophy, valueOf(entry, *player, packs))) {
            onTrophyAchieved(entry.trophy);
        }
    }
}

// Rebuilds every achieved flag from the given profile, once per profile serial: a second call for
// the same profile returns at once. Results of update are ignored, so nothing is paid or announced
// for trophies derived this way.
void gcGame::checkTrophies(JCPlayer* player) {
    auto* profile = dynamic_cast<gcPlayer*>(player);
    if (profile == nullptr || profile->serial() == checkedPlayer_) {
        return;
    }
    checkedPlayer_ = profile->serial();
    QEL::G_TROPHY_MANAGER& trophies = hub_->trophies;
    const JCPackList& packs = hub_->packs;
    // Clearing first keeps a trophy won by the previous profile from staying won for this one.
    for (const auto& trophy : trophies.trophies()) {
        trophy->achieved = false;
    }

    for (const JCPack& pack : packs.group(JCPackList::kNormalGroup)) {
        trophies.update(packTrophy(pack), Condition::withFloat("", pack.passedFraction()));
    }
    trophies.update(kTutorialTrophy, Condition::withBool("", profile->passedTutorial()));
    for (const ProfileTrophy& entry : kProfileTrophies) {
        trophies.update(entry.trophy, valueOf(entry, *profile, packs));
    }
    trophies.update(kAllTrophies, Condition::withBool("", allTrophiesAchieved()));
}

// Returns false for a name the manager does not know; otherwise pays the trophy's bonus into the
// "money" statistic, queues its announcement and then checks whether the all-trophy is now won.
bool gcGame::onTrophyAchieved(const std::string& name) {
    QEL::G_TROPHY_MANAGER& trophies = hub_->trophies;
    QEL::G_TROPHY* trophy = trophies.find(name);
    if (trophy == nullptr) {
        return false;
    }
    // A trophy won without a current profile has nobody to pay.
    if (auto* player = dynamic_cast<gcPlayer*>(hub_->players.current())) {
        player->addStatistic("money", trophy->bonus);
    }
    if (auto* announcement = dynamic_cast<gcWindow_TrophyGet*>(hub_->windows.find(kTrophyGet))) {
        announcement->addPending(trophy);
        // A trophy won in a level is announced once the level has had its say (its finish
        // window), or once the level is left.
        if (gameplay_.isActive()) {
            ++heldAnnouncements_;
        } else {
            hub_->windows.enqueue(kTrophyGet);
        }
    }
    // The !all->achieved test guards the recursive call below, which runs this method for the
    // all-trophy itself.
    QEL::G_TROPHY* all = trophies.find(kAllTrophies);
    if (all != nullptr && !all->achieved &&
        trophies.update(kAllTrophies, Condition::withBool("", allTrophiesAchieved()))) {
        onTrophyAchieved(kAllTrophies);
    }
    return true;
}

void gcGame::releaseAnnouncements() {
    // Enqueues the announcement window once per held count and leaves the count at 0.
    for (; heldAnnouncements_ > 0; --heldAnnouncements_) {
        hub_->windows.enqueue(kTrophyGet);
    }
}

void gcGame::showWaitingAnnouncement() {
    auto* announcement = dynamic_cast<gcWindow_TrophyGet*>(hub_->windows.find(kTrophyGet));
    // Shows the window only when it has pending trophies and is not already shown.
    if (announcement != nullptr && !announcement->pending().empty() && !announcement->shown) {
        hub_->windows.show(kTrophyGet, false);
    }
}

// True when every trophy other than the all-trophy is achieved; an empty trophy list gives true.
bool gcGame::allTrophiesAchieved() const {
    for (const auto& trophy : hub_->trophies.trophies()) {
        if (trophy->name != kAllTrophies && !trophy->achieved) {
            return false;
        }
    }
    return true;
}

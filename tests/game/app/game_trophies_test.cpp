// The trophy feed over the shipped packs and trophies: what a won level, a profile becoming current
// and one achieved trophy do (the bonus, the announcement, the trophy of all trophies).

#include "game_fixture.h"

#include "engine/os/files.h"
#include "game/app/trophies.h"
#include "game/screens/trophy_windows.h"

#include <new>
#include <string>
#include <vector>

namespace {

using game_fixture::GameTest;

class GameTrophies : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (!ready_) {
            return;
        }
        ASSERT_EQ(repository_.load("data/share/main/other"), 1);
        ASSERT_TRUE(os::setCurrentFolder((built_.folder() / "Resources").string()));
        ASSERT_TRUE(hub().packs.load(nullptr, "pack.xml"));
        ASSERT_TRUE(hub().trophies.load("data/share/main/other trophies.xml"));
        announcement_ = add<gcWindow_TrophyGet>(gcWindow_TrophyGet::kName, 60);
    }

    gcPlayer* current() { return static_cast<gcPlayer*>(hub().players.current()); }
    std::int32_t money() { return static_cast<std::int32_t>(current()->statistic().find("money")->intValue()); }
    bool achieved(const std::string& name) { return hub().trophies.find(name)->achieved; }
    std::int32_t bonus(const std::string& name) { return hub().trophies.find(name)->bonus; }

    // Every level of the pack with the stars.
    void solvePack(JCPack& pack, std::int32_t stars) {
        for (std::size_t i = 0; i < pack.levelCount(); ++i) {
            pack.levelAt(i)->property("stars")->setInt(stars);
        }
    }
    JCPackList::Packs& normalPacks() { return hub().packs.group(JCPackList::kNormalGroup); }
    JCPackList::Packs& tutorialPacks() { return hub().packs.group(JCPackList::kTutorialGroup); }

    // The trophy on screen (the window takes it when it shows), then those still waiting.
    std::vector<std::string> announced() {
        std::vector<std::string> names;
        if (visible(gcWindow_TrophyGet::kName) && announcement_->shownTrophy() != nullptr) {
            names.push_back(announcement_->shownTrophy()->name);
        }
        for (const QEL::G_TROPHY* trophy : announcement_->pending()) {
            names.push_back(trophy->name);
        }
        return names;
    }

    gcWindow_TrophyGet* announcement_ = nullptr;
};

// After a win: each statistic trophy just below its target stays open; at its target it is won,
// paid and announced.
TEST_F(GameTrophies, AWinRewardsEachStatisticTrophyAtItsTargetAndNotBelow) {
    struct Case {
        const char* trophy;
        const char* statistic;  // null: levels with three stars
        float below;
        float at;
    };
    const Case cases[] = {
        {"pc_tr_without_hint", "without_hint_in_row_max", 9, 10},
        {"tr_without_error", "without_error_in_row_max", 9, 10},
        {"m_tr_time", "level_time_min", 30.5f, 30},
        {"tr_stars_1", nullptr, 9, 10},
        {"tr_bronze_coin", "money_max", 499, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trophy);
        addPlayer(L"p" + QEL::utf8ToWide(c.trophy));
        game_->checkTrophies(current());
        auto set = [&](float value) {
            if (c.statistic != nullptr) {
                current()->statistic().find(c.statistic)->setFloat(value);
                return;
            }
            // Spread over the packs, so that no pack is finished on the way.
            for (std::size_t i = 0; i < static_cast<std::size_t>(value); ++i) {
                JCPack& pack = normalPacks()[i % normalPacks().size()];
                pack.levelAt(i / normalPacks().size())->property("stars")->setInt(3);
            }
        };
        set(c.below);
        const std::int32_t before = money();
        game_->updateTrophies();
        EXPECT_FALSE(achieved(c.trophy));
        set(c.at);
        game_->updateTrophies();
        EXPECT_TRUE(achieved(c.trophy));
        EXPECT_EQ(money(), before + bonus(c.trophy));
        EXPECT_EQ(announced(), std::vector<std::string>{c.trophy});
        hub().packs.applyProgress(nullptr);
        announcement_->hide(true);
        settle();
        ASSERT_TRUE(announced().empty());
    }
}

TEST_F(GameTrophies, TwoTrophiesFromOneWinGiveTwoBonusesAndTwoAnnouncements) {
    addPlayer();
    game_->checkTrophies(current());
    current()->statistic().find("without_hint_in_row_max")->setInt(10);
    current()->statistic().find("without_error_in_row_max")->setInt(10);
    const std::int32_t before = money();
    game_->updateTrophies();
    EXPECT_EQ(announced(), (std::vector<std::string>{"pc_tr_without_hint", "tr_without_error"}));
    EXPECT_EQ(money(), before + bonus("pc_tr_without_hint") + bonus("tr_without_error"));
    // The first is shown at once; the second waits in the show queue.
    EXPECT_TRUE(visible(gcWindow_TrophyGet::kName));
    EXPECT_EQ(windows().queue.size(), 2u);
}

TEST_F(GameTrophies, ThePackTrophyAndTheTutorialTrophyAreWonByFinishingThem) {
    addPlayer();
    game_->checkTrophies(current());
    ASSERT_FALSE(tutorialPacks().empty());
    solvePack(normalPacks()[0], 2);
    game_->updateTrophies();
    EXPECT_FALSE(achieved("tr_complete_tutorial"));
    EXPECT_FALSE(current()->passedTutorial());
    const std::string packTrophy = "tr_complete_" + normalPacks()[0].propertyConst("name")->text();
    EXPECT_TRUE(achieved(packTrophy));
    EXPECT_FALSE(achieved("tr_complete_" + normalPacks()[1].propertyConst("name")->text()));

    for (JCPack& pack : tutorialPacks()) {
        solvePack(pack, 1);
    }
    const std::int32_t before = money();
    game_->updateTrophies();
    EXPECT_TRUE(achieved("tr_complete_tutorial"));
    EXPECT_TRUE(current()->passedTutorial());
    EXPECT_EQ(money(), before + bonus("tr_complete_tutorial"));
    // Later wins do not win it again.
    game_->updateTrophies();
    EXPECT_EQ(money(), before + bonus("tr_complete_tutorial"));
}

TEST_F(GameTrophies, TheTrophyOfAllTrophiesFollowsTheLastOtherOne) {
    addPlayer();
    game_->checkTrophies(current());
    for (const auto& trophy : hub().trophies.trophies()) {
        trophy->achieved = trophy->name != "tr_all_trophy" && trophy->name != "tr_gold_coin";
    }
    EXPECT_FALSE(game_->allTrophiesAchieved());
    current()->statistic().find("money_max")->setInt(5000);
    const std::int32_t before = money();
    game_->updateTrophies();
    EXPECT_TRUE(achieved("tr_gold_coin"));
    EXPECT_TRUE(achieved("tr_all_trophy"));
    EXPECT_EQ(money(), before + bonus("tr_gold_coin") + bonus("tr_all_trophy"));
    EXPECT_EQ(announced(), (std::vector<std::string>{"tr_gold_coin", "tr_all_trophy"}));
}

// A profile becoming current: its trophies are derived again without money or announcement; the
// same profile is not checked twice, another one always is, also one made after a removal.
TEST_F(GameTrophies, ABecomingCurrentProfileIsCheckedSilentlyOnceAndNeverTakenForARemovedOne) {
    gcPlayer* rich = addPlayer(L"rich");
    rich->statistic().find("money_max")->setInt(600);
    rich->statistic().find("money")->setInt(7);
    game_->checkTrophies(rich);
    EXPECT_TRUE(achieved("tr_bronze_coin"));
    EXPECT_FALSE(achieved("tr_silver_coin"));
    EXPECT_EQ(money(), 7);
    EXPECT_TRUE(announcement_->pending().empty());
    EXPECT_FALSE(visible(gcWindow_TrophyGet::kName));

    // Not checked again: what was cleared by hand stays cleared.
    hub().trophies.find("tr_bronze_coin")->achieved = false;
    game_->checkTrophies(rich);
    EXPECT_FALSE(achieved("tr_bronze_coin"));

    // A new profile made where a removed one lived (the same address) is another profile: checked.
    alignas(gcPlayer) unsigned char storage[sizeof(gcPlayer)];
    auto* removed = new (storage) gcPlayer;
    removed->statistic().find("money_max")->setInt(600);
    game_->checkTrophies(removed);
    EXPECT_TRUE(achieved("tr_bronze_coin"));
    removed->~gcPlayer();
    auto* fresh = new (storage) gcPlayer;
    game_->checkTrophies(fresh);
    EXPECT_FALSE(achieved("tr_bronze_coin"));
    fresh->~gcPlayer();

    game_->checkTrophies(nullptr);
    EXPECT_FALSE(achieved("tr_bronze_coin"));
}

// A trophy won in a level waits for the level: it is announced after the window the level queues
// next (its finish window), or once the level is left.
TEST_F(GameTrophies, ATrophyWonInALevelIsAnnouncedAfterTheLevelHadItsSay) {
    addPlayer();
    game_->checkTrophies(current());
    startLevel();
    EXPECT_TRUE(game_->onTrophyAchieved("m_tr_time"));
    frames(3);
    EXPECT_FALSE(visible(gcWindow_TrophyGet::kName));
    auto* finish = add("GP_Finish", 50);
    windows().enqueue("GP_Finish");
    game_->releaseAnnouncements();
    frames(3);
    EXPECT_TRUE(visible("GP_Finish"));
    EXPECT_FALSE(visible(gcWindow_TrophyGet::kName));
    ASSERT_EQ(windows().queue.size(), 2u);
    EXPECT_EQ(windows().queue.back()->name, gcWindow_TrophyGet::kName);
    finish->hide(true);
    settle();
    EXPECT_EQ(announced(), std::vector<std::string>{"m_tr_time"});

    // Won in a level that is then left: announced in the menus.
    announcement_->hide(true);
    settle();
    EXPECT_TRUE(game_->onTrophyAchieved("tr_gold_coin"));
    game_->gameplay().closeLevel();
    frames(3);
    EXPECT_EQ(announced(), std::vector<std::string>{"tr_gold_coin"});
}

TEST_F(GameTrophies, AnAchievedTrophyWithoutAProfileIsAnnouncedButPaysNobody) {
    ASSERT_EQ(hub().players.current(), nullptr);
    EXPECT_TRUE(game_->onTrophyAchieved("m_tr_time"));
    EXPECT_EQ(announced(), (std::vector<std::string>{"m_tr_time"}));
    EXPECT_FALSE(game_->onTrophyAchieved("no_such_trophy"));
}

// The hint road reports the player's hint use: the twentieth hint wins the trophy.
TEST_F(GameTrophies, TheHintRoadWinsTheHintTrophy) {
    gcPlayer* player = addPlayer();
    game_->checkTrophies(player);
    startLevel();
    player->statistic().find("hint_use")->setInt(18);
    const auto hint = [&]() {
        game_->gameplay().useHint();
        frames(240);  // the hint flies to its cell
    };
    hint();
    EXPECT_EQ(player->statistic().find("hint_use")->intValue(), 19);
    EXPECT_FALSE(achieved("pc_tr_hint_use"));
    const std::int32_t before = money();
    hint();
    EXPECT_TRUE(achieved("pc_tr_hint_use"));
    EXPECT_EQ(money(), before + bonus("pc_tr_hint_use"));
    EXPECT_EQ(announced(), (std::vector<std::string>{"pc_tr_hint_use"}));
}

}  // namespace

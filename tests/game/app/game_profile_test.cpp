#include "profile_fixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <sstream>

namespace {

using fixture::FakeWallClock;

// 10:00:00 of some day, in wall-clock seconds.
constexpr std::int64_t tenOClock = 1'700'042'400;

struct LivesTest : ::testing::Test {
    LivesTest() {
        clock.now = tenOClock;
        player.setItem("life", 5);
        health().setLives(5);
        health().setRefillPeriod(600);
    }
    gcPlayerHealth& health() { return player.health(); }

    FakeWallClock clock;
    gcPlayer player{clock};
};

TEST_F(LivesTest, LossesInQuickSuccessionComeBackOnePeriodApart) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(health().spendLife());
        clock.now += 1;  // a few seconds between the losses
    }
    EXPECT_EQ(health().lives(), 2);
    EXPECT_EQ(health().lossTimes(), (std::deque<std::int64_t>{tenOClock, tenOClock + 600, tenOClock + 1200}));
    EXPECT_TRUE(health().refilling());

    struct Step {
        std::int64_t at;  // seconds after 10:00:00
        std::int32_t lives;
        double countdown;
    };
    const Step steps[] = {
        {599, 2, 1.0}, {600, 3, 600.0}, {1199, 3, 1.0}, {1200, 4, 600.0}, {1799, 4, 1.0}, {1800, 5, 0.0},
    };
    for (const Step& step : steps) {
        clock.now = tenOClock + step.at;
        health().update();
        EXPECT_EQ(health().lives(), step.lives) << step.at;
        EXPECT_EQ(health().countdown(), step.countdown) << step.at;
        EXPECT_EQ(health().refilling(), step.lives < 5) << step.at;
    }
    EXPECT_TRUE(health().lossTimes().empty());
}

TEST_F(LivesTest, ALongAbsenceReturnsEveryLifeThatIsDueAtTheFirstUpdate) {
    for (int i = 0; i < 5; ++i) {
        health().spendLife();
    }
    EXPECT_EQ(health().lives(), 0);
    EXPECT_FALSE(health().spendLife());  // none left: nothing changes
    EXPECT_EQ(health().lossTimes().size(), 5u);

    clock.now = tenOClock + 2 * 600 + 150;  // back after two and a quarter periods
    EXPECT_TRUE(health().update());
    EXPECT_EQ(health().lives(), 2);
    EXPECT_EQ(health().countdown(), 450.0);

    clock.now = tenOClock + 2 * 3600;  // two hours after the losses
    EXPECT_FALSE(health().update());
    EXPECT_EQ(health().lives(), 5);
    EXPECT_EQ(health().countdown(), 0.0);
}

TEST_F(LivesTest, TheFrameCountdownReturnsALifeWhenItRunsOut) {
    health().spendLife();
    health().spendLife();
    ASSERT_EQ(health().countdown(), 600.0);
    for (int frame = 0; frame < 599 * 30; ++frame) {
        health().countDown(1.0 / 30.0);
    }
    EXPECT_EQ(health().lives(), 3);
    clock.now += 600;  // the wall clock moved on with the frames
    for (int frame = 0; frame < 2 * 30; ++frame) {
        health().countDown(1.0 / 30.0);
    }
    EXPECT_EQ(health().lives(), 4);
    EXPECT_NEAR(health().countdown(), 600.0, 1.0);

    // Without refilling the countdown stands still.
    health().refillOne();
    EXPECT_FALSE(health().refilling());
    health().countDown(1000.0);
    EXPECT_EQ(health().lives(), 5);
}

TEST_F(LivesTest, RefillAndMaximumEdges) {
    // At the maximum no life comes back and the loss list stays.
    health().spendLife();
    health().setLives(5);
    EXPECT_FALSE(health().refillOne());
    EXPECT_EQ(health().lossTimes().size(), 1u);

    // A purchase refill works without a loss time; missing lives without one never come back by time.
    health().setLives(3);
    ASSERT_TRUE(health().refillOne());  // drops the one loss time
    EXPECT_EQ(health().lives(), 4);
    EXPECT_TRUE(health().lossTimes().empty());
    clock.now += 100 * 600;
    EXPECT_FALSE(health().update());
    health().countDown(1e9);
    EXPECT_EQ(health().lives(), 4);

    // Without the item "life" the maximum is 0: never refilling.
    gcPlayer noLife(clock);
    noLife.health().setLives(0);
    EXPECT_EQ(noLife.health().maximum(), 0);
    EXPECT_FALSE(noLife.health().update());
    EXPECT_FALSE(noLife.health().spendLife());
    noLife.health().setLives(2);
    EXPECT_TRUE(noLife.health().spendLife());
    EXPECT_FALSE(noLife.health().update());
    EXPECT_FALSE(noLife.health().refillOne());
}

TEST_F(LivesTest, ALossAfterAnOverdueRefillCountsFromNow) {
    // One life lost, then the game was away (asleep, or the profile not in use) far longer than a
    // period without bringing the record up to date; then a second life is lost.
    health().spendLife();
    clock.now += 5 * 3600;
    ASSERT_TRUE(health().spendLife());
    // The overdue life is back, the new loss still costs its life for a whole period.
    EXPECT_EQ(health().lives(), 4);
    EXPECT_EQ(health().lossTimes(), (std::deque<std::int64_t>{clock.now}));
    EXPECT_EQ(health().countdown(), 600.0);
}

TEST_F(LivesTest, ALifeLostAtFullLivesWaitsItsWholePeriodWhateverTheListStillHolds) {
    // Loss times left in the list while every life is there: the life of that loss came back
    // some other way (the store, a lowered maximum, an older players file).
    struct Case {
        const char* what;
        std::int64_t staleAge;  // seconds between the stale loss time and the new loss
    };
    for (const Case c : {Case{"long run out", 2 * 3600}, Case{"still running", 10}}) {
        SCOPED_TRACE(c.what);
        clock.now = tenOClock;
        health().clearLossTimes();
        health().setLives(5);
        ASSERT_TRUE(health().spendLife());
        health().setLives(5);
        ASSERT_EQ(health().lossTimes().size(), 1u);

        clock.now = tenOClock + c.staleAge;
        ASSERT_TRUE(health().spendLife());
        EXPECT_EQ(health().lives(), 4);
        EXPECT_EQ(health().lossTimes(), (std::deque<std::int64_t>{clock.now}));
        EXPECT_TRUE(health().refilling());
        EXPECT_EQ(health().countdown(), 600.0);
        clock.now += 599;
        EXPECT_TRUE(health().update());
        EXPECT_EQ(health().lives(), 4);
    }
}

TEST_F(LivesTest, TheStoresLifeRefillReturnsEveryLostLifeAndForgetsTheLosses) {
    for (int i = 0; i < 3; ++i) {
        health().spendLife();
    }
    clock.now += 30;
    health().refillAll();
    EXPECT_EQ(health().lives(), 5);
    EXPECT_TRUE(health().lossTimes().empty());
    EXPECT_FALSE(health().refilling());
    EXPECT_EQ(health().countdown(), 0.0);
    // The next loss is counted from its own moment, not queued behind the forgotten ones.
    clock.now += 10;
    health().spendLife();
    EXPECT_EQ(health().lossTimes(), (std::deque<std::int64_t>{clock.now}));

    // With every life there the refill changes no count; a wild count read from a file is
    // refilled in one step.
    health().setLives(5);
    health().refillAll();
    EXPECT_EQ(health().lives(), 5);
    health().setLives(-2147483647 - 1);
    health().refillAll();
    EXPECT_EQ(health().lives(), 5);
    EXPECT_FALSE(health().refilling());
}

TEST_F(LivesTest, ACopyKeepsTheLivesRecordAndOwnsIt) {
    health().spendLife();
    health().spendLife();
    gcPlayer copy(player);
    EXPECT_EQ(copy.health().lossTimes(), health().lossTimes());
    EXPECT_EQ(copy.health().lives(), 3);
    EXPECT_EQ(copy.health().countdown(), 600.0);
    // The copy's maximum is its own item "life".
    copy.setItem("life", 3);
    EXPECT_FALSE(copy.health().update());
    EXPECT_TRUE(health().update());
    EXPECT_EQ(health().maximum(), 5);
}

TEST_F(LivesTest, HealthElementReadsPeriodsAndLossTimesBeyondThirtyTwoBits) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        "<player><playeritems><item name=\"life\" count=\"5\"/></playeritems>"
        "<health increment=\"Y\" count=\"4\" countdown=\"12.5\" time_refill_heart=\"300.7\">"
        "<lost_name value=\"4102444800\"/></health></player>"));
    gcPlayer loaded(clock);
    loaded.loadXml(document.child("player"));
    EXPECT_TRUE(loaded.health().refilling());
    EXPECT_EQ(loaded.health().lives(), 4);
    EXPECT_EQ(loaded.health().countdown(), 12.5);
    EXPECT_EQ(loaded.health().refillPeriod(), 300);
    // A loss in the year 2100 is kept whole, not cut to its low 32 bits.
    ASSERT_EQ(loaded.health().lossTimes(), (std::deque<std::int64_t>{4102444800}));
    pugi::xml_document saved;
    loaded.saveXml(saved.append_child("player"));
    EXPECT_STREQ(saved.child("player").child("health").child("lost_name").attribute("value").value(), "4102444800");
    clock.now = 4102444800 + 299;
    EXPECT_TRUE(loaded.health().update());
    EXPECT_EQ(loaded.health().countdown(), 1.0);
    clock.now += 1;
    EXPECT_FALSE(loaded.health().update());
    EXPECT_EQ(loaded.health().lives(), 5);
}

TEST_F(LivesTest, ALossTimeLaterThanNowWaitsOnePeriodAtTheMost) {
    constexpr std::int64_t kPeriod = 1800;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* what;
        std::int64_t lossTime;
        std::int32_t lives;  // at once
        double countdown;    // at once
    };
    const Case cases[] = {
        {"past", tenOClock - 600, 4, 1200.0},
        {"now", tenOClock, 4, 1800.0},
        {"slightly future", tenOClock + 395, 4, 1800.0},
        {"ten years ahead", tenOClock + 10 * 365 * 86400LL, 4, 1800.0},
        {"the latest time", kMax, 4, 1800.0},
        {"the earliest time", kMin, 5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.now = tenOClock;
        pugi::xml_document document;
        const std::string text = "<player><playeritems><item name=\"life\" count=\"5\"/></playeritems>"
                                 "<health count=\"4\" time_refill_heart=\"1800\"><lost_name value=\"" +
                                 std::to_string(c.lossTime) + "\"/></health></player>";
        ASSERT_TRUE(document.load_string(text.c_str()));
        gcPlayer loaded(clock);
        loaded.loadXml(document.child("player"));
        loaded.health().update();
        EXPECT_EQ(loaded.health().lives(), c.lives);
        EXPECT_EQ(loaded.health().countdown(), c.countdown);
        // The life is back one period later at the latest, also after a restart on the saved file.
        pugi::xml_document saved;
        loaded.saveXml(saved.append_child("player"));
        gcPlayer restarted(clock);
        restarted.loadXml(saved.child("player"));
        clock.now += kPeriod;
        restarted.health().update();
        EXPECT_EQ(restarted.health().lives(), 5);
        EXPECT_FALSE(restarted.health().refilling());
    }
}

// ---------------------------------------------------------------- statistics

TEST(StatisticsTest, DefaultsAndTheTemplateOnTop) {
    FakeWallClock clock;
    gcPlayer player(clock);
    const std::pair<const char*, const char*> defaults[] = {
        {"money", "0"}, {"money_max", "0"}, {"hint_use", "0"}, {"without_hint_in_row_max", "0"},
        {"without_hint_in_row", "0"}, {"without_error_in_row_max", "0"}, {"without_error_in_row", "0"},
        {"fail_level_in_row_max", "0"}, {"fail_level_in_row", "0"}, {"level_time_min", "9999"},
    };
    EXPECT_EQ(player.statistic().size(), std::size(defaults));
    for (const auto& [key, value] : defaults) {
        ASSERT_NE(player.statistic().find(key), nullptr) << key;
        EXPECT_EQ(player.statistic().find(key)->text(), value) << key;
    }
    EXPECT_EQ(player.statistic().find("level_time_min")->floatValue(), 9999.0f);

    pugi::xml_document document;
    document.load_string("<player><statistic><param key=\"money\" value=\"250\"/>"
                         "<param key=\"extra\" value=\"7\"/></statistic></player>");
    player.loadXml(document.child("player"));
    EXPECT_EQ(player.statistic().find("money")->intValue(), 250);
    EXPECT_EQ(player.statistic().find("extra")->intValue(), 7);
    EXPECT_EQ(player.statistic().find("hint_use")->intValue(), 0);
    player.resetStatistics();
    EXPECT_EQ(player.statistic().find("money")->intValue(), 0);
    EXPECT_EQ(player.statistic().find("extra")->intValue(), 7);
}

TEST(StatisticsTest, RunningMaximaFollowAdditionsButNotSubtractionsOrResets) {
    FakeWallClock clock;
    gcPlayer player(clock);
    JCPropertyMap& statistic = player.statistic();
    statistic.setInt("money", 100);
    statistic.setInt("money_max", 120);
    player.addStatistic("money", 50);
    EXPECT_EQ(statistic.find("money")->intValue(), 150);
    EXPECT_EQ(statistic.find("money_max")->intValue(), 150);
    player.subtractStatistic("money", 80);
    EXPECT_EQ(statistic.find("money")->intValue(), 70);
    EXPECT_EQ(statistic.find("money_max")->intValue(), 150);
    player.addStatistic("money", 10);
    EXPECT_EQ(statistic.find("money_max")->intValue(), 150);

    for (int i = 0; i < 4; ++i) {
        player.addStatistic("without_error_in_row", 1);
    }
    player.resetStatistic("without_error_in_row");
    EXPECT_EQ(statistic.find("without_error_in_row")->intValue(), 0);
    EXPECT_EQ(statistic.find("without_error_in_row_max")->intValue(), 4);
    // A negative maximum is raised to 0 by a reset; a key without a twin has no maximum.
    statistic.setInt("fail_level_in_row_max", -3);
    player.resetStatistic("fail_level_in_row");
    EXPECT_EQ(statistic.find("fail_level_in_row_max")->intValue(), 0);
    player.addStatistic("hint_use", 2);
    EXPECT_EQ(statistic.find("hint_use_max"), nullptr);
    // Sums stay within 32 bits.
    statistic.setInt("money", 2147483000);
    player.addStatistic("money", 1000);
    EXPECT_EQ(statistic.find("money")->intValue(), 2147483647);
    EXPECT_EQ(statistic.find("money_max")->intValue(), 2147483647);
}

TEST(StatisticsTest, EveryChangeReachesTheMapsListenerWithItsKey) {
    FakeWallClock clock;
    gcPlayer player(clock);
    std::vector<std::string> heard;
    player.statistic().setListener(reinterpret_cast<std::intptr_t>(&heard),
                                   [](std::intptr_t user, const std::string& key, JCProperty* property) {
                                       reinterpret_cast<std::vector<std::string>*>(user)->push_back(
                                           key + "=" + property->text());
                                   });
    player.addStatistic("money", 5);
    player.subtractStatistic("money", 2);
    player.resetStatistic("without_hint_in_row");
    EXPECT_EQ(heard, (std::vector<std::string>{"money=5", "money_max=5", "money=3", "without_hint_in_row=0",
                                               "without_hint_in_row_max=0"}));
}

// ---------------------------------------------------------------- the puzzle screen's view

TEST(CurrentGameplayPlayerTest, ServesThePuzzleScreenFromTheCurrentProfile) {
    FakeWallClock clock;
    JCPlayerManager manager;
    gcCurrentGameplayPlayer view(manager);
    EXPECT_EQ(view.get(), nullptr);

    gcPlayer templatePlayer(clock);
    templatePlayer.setItem("error", 3);
    templatePlayer.setItem("life", 1);
    templatePlayer.setMusicVolume(0.6f);
    templatePlayer.health().setLives(1);
    templatePlayer.health().setRefillPeriod(600);
    gcPlayer* player = createPlayer(manager, templatePlayer, L"A");
    ASSERT_EQ(view.get(), &view);
    gcGameplayPlayer& screen = *view.get();

    EXPECT_EQ(screen.item("error"), 3);
    EXPECT_EQ(screen.item("hint_start"), 0);
    EXPECT_EQ(screen.musicVolume(), 0.6f);
    EXPECT_EQ(screen.statistic("level_time_min"), 9999.0f);
    EXPECT_EQ(screen.statistic("no_such_key"), 0.0f);

    // A won level: a streak grows, the best time falls; a lost one resets the streak.
    screen.addStatistic("without_error_in_row", 1);
    screen.addStatistic("without_error_in_row", 1);
    screen.setStatistic("level_time_min", 42.5f);
    screen.setStatistic("without_error_in_row", 0.0f);
    EXPECT_EQ(player->statistic().find("level_time_min")->floatValue(), 42.5f);
    EXPECT_EQ(player->statistic().find("without_error_in_row")->intValue(), 0);
    EXPECT_EQ(player->statistic().find("without_error_in_row_max")->intValue(), 2);

    EXPECT_TRUE(screen.hasLivesLeft());
    player->health().spendLife();
    EXPECT_FALSE(screen.hasLivesLeft());

    manager.removePlayer(L"A");
    EXPECT_EQ(view.get(), nullptr);
}

}  // namespace

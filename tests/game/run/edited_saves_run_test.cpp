// players.xml edited by hand, read by the real game at its start and written again on its way
// out, then read by a restart: the largest counts the file can hold, a maximum of lives edited to
// 0, a profile without its items or lives. What the player gets: the lives and the countdown on
// the heart over the pack list, a level that starts, and a players.xml as small as the game writes
// it. Pictures edited_saves_*.png.
#include "engine/core/text.h"
#include "engine/ui/label.h"
#include "game/app/app_context.h"
#include "game/app/game_profile.h"
#include "game/screens/bar_health.h"
#include "run_steps.h"
#include "support/fake_clock.h"
#include "support/game_player.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using EditedSavesRun = test::GameRunTest;

constexpr std::int64_t kStart = 1'900'000'000;  // the wall clock of the runs
// A new profile's players.xml holds every level and is about 14 KB; a million lives with one
// loss time each made 36 MB.
constexpr std::uintmax_t kSmall = 64 * 1024;

// The countdown of a life due a refill period (half an hour) from now, read within a minute of
// frame time.
bool aboutHalfAnHour(const std::wstring& timer) { return timer == L"30:00" || timer.rfind(L"29:", 0) == 0; }

// A profile as the game writes it, with the items and the lives record given.
std::string playersFile(const std::string& items, const std::string& health) {
    return "<?xml version=\"1.0\"?>\n<Players current=\"Pia\" version=\"1\">"
           "<player name=\"Pia\" sound_volume=\"0.8\" music_volume=\"0.8\" passed_tutorial=\"true\" "
           "game_cursor=\"true\" inapp_bought=\"false\"><playeritems>" +
           items +
           "</playeritems><levels><level name=\"pack01.01_leaf\"><param key=\"is_open\" value=\"1\"/>"
           "<param key=\"score\" value=\"0\"/><param key=\"stars\" value=\"0\"/><param key=\"time\" value=\"9999\"/>"
           "</level></levels>" +
           health +
           "<statistic><param key=\"money\" value=\"0\"/><param key=\"money_max\" value=\"0\"/></statistic>"
           "</player></Players>\n";
}

// What the heart over the pack list and the profile show.
struct Seen {
    std::wstring lives;
    std::wstring timer;
    std::wstring full;        // the heart's text for full lives
    std::int32_t most = -1;   // the profile's item "life"
    std::int32_t errors = -1; // the profile's item "error"
    bool levelStarted = false;
};

// The profile's counts as players.xml holds them, and the file's size.
struct Saved {
    std::uintmax_t size = 0;
    std::int32_t most = -1;
    std::int32_t errors = -1;
    std::int32_t refillHint = -1;
    std::int32_t lives = -1;
    std::size_t losses = 0;
};

Saved saved(const fs::path& players) {
    Saved seen;
    pugi::xml_document document;
    if (!document.load_file(players.c_str())) {
        return seen;
    }
    seen.size = fs::file_size(players);
    const pugi::xml_node player = document.child("Players").child("player");
    const auto count = [&player](const char* item) {
        return player.child("playeritems").find_child_by_attribute("item", "name", item).attribute("count").as_int(-1);
    };
    seen.most = count("life");
    seen.errors = count("error");
    seen.refillHint = count("refill_hint");
    const pugi::xml_node health = player.child("health");
    seen.lives = health.attribute("count").as_int(-1);
    for (pugi::xml_node loss = health.child("lost_name"); loss; loss = loss.next_sibling("lost_name")) {
        ++seen.losses;
    }
    return seen;
}

// From the title: play, to the pack list under the heart; what they show, a picture, then (when
// asked) the first level of the first pack started from its list.
void lookAtTheHeart(test::GamePlayer& player, Seen& seen, const std::string& picture, bool startLevel) {
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.clickWidget("Title", 1);
    player.waitShown("Packs");
    player.waitShown("Heart");
    player.waitStill();
    player.waitFrames(10);
    player.act([&seen] {
        if (auto* bar = dynamic_cast<gcWindow_BarHealth*>(test::loadedWindow("Heart"))) {
            seen.lives = bar->livesLabel != nullptr ? bar->livesLabel->text : L"";
            seen.timer = bar->timerLabel != nullptr ? bar->timerLabel->text : L"";
        }
        seen.full = test::runningServices()->strings.getWide("label_lives_full");
        seen.most = run::profile() != nullptr ? run::profile()->item("life") : -1;
        seen.errors = run::profile() != nullptr ? run::profile()->item("error") : -1;
    });
    player.capture(picture);
    if (startLevel) {
        run::clickAt(player, [](int& x, int& y) { return run::packCardPoint(0, x, y); });
        run::startLevelFromList(player, 0, true);
        player.act([&seen] { seen.levelStarted = run::levelRunning(); });
    }
    player.quit();
}

// The largest numbers the file can hold: the start neither runs out of memory nor makes up
// billions of lost lives. Every count the store raises is held to its highest tier (lives 8,
// allowed errors 5, the hint refill 1), the lives wait their refill on the heart, and the file the
// game writes back holds one loss time per missing life.
TEST_F(EditedSavesRun, TheLargestCountsAFileCanHoldAreHeldToWhatTheStoreCanGive) {
    writeSaveFile("players.xml",
                  playersFile("<item name=\"error\" count=\"2147483647\"/><item name=\"hint_start\" count=\"3\"/>"
                              "<item name=\"life\" count=\"2147483647\"/><item name=\"refill_hint\" count=\"2147483647\"/>",
                              "<health increment=\"false\" count=\"0\" countdown=\"0\" time_refill_heart=\"1800\"/>"));
    test::ScopedWallClock clock(kStart);
    test::GamePlayer player;
    Seen first;
    lookAtTheHeart(player, first, "edited_saves_largest_counts", false);
    ASSERT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck());
    EXPECT_EQ(first.most, 8);
    EXPECT_EQ(first.errors, 5);
    EXPECT_EQ(first.lives, L"0");
    EXPECT_TRUE(aboutHalfAnHour(first.timer)) << "the first life waits its refill period, not "
                                              << QEL::wideToUtf8(first.timer);
    const Saved written = saved(saveFolder() / "players.xml");
    EXPECT_EQ(written.most, 8);
    EXPECT_EQ(written.errors, 5);
    EXPECT_EQ(written.refillHint, 1);
    EXPECT_EQ(written.lives, 0);
    EXPECT_EQ(written.losses, 8u);
    EXPECT_LT(written.size, kSmall);

    // Started again: the same lives, and the file stays as it was written.
    Seen again;
    lookAtTheHeart(player, again, "edited_saves_largest_counts_again", false);
    ASSERT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_EQ(again.most, 8);
    EXPECT_EQ(again.lives, L"0");
    const Saved rewritten = saved(saveFolder() / "players.xml");
    EXPECT_EQ(rewritten.most, 8);
    EXPECT_EQ(rewritten.lives, 0);
    EXPECT_EQ(rewritten.losses, 8u);
    EXPECT_LT(rewritten.size, kSmall);
}

// A maximum of lives edited to 0 (or below) is a new profile's 5: the three lives the file gives
// are on the heart, the two missing ones come back by time, and a level starts.
TEST_F(EditedSavesRun, AMaximumOfLivesEditedTo0IsANewProfilesAndALevelStarts) {
    writeSaveFile("players.xml",
                  playersFile("<item name=\"error\" count=\"3\"/><item name=\"hint_start\" count=\"3\"/>"
                              "<item name=\"life\" count=\"0\"/>",
                              "<health increment=\"false\" count=\"3\" countdown=\"0\" time_refill_heart=\"1800\"/>"));
    test::ScopedWallClock clock(kStart);
    test::GamePlayer player;
    player.setPassLimit(60 * 300);
    Seen first;
    lookAtTheHeart(player, first, "edited_saves_most_lives_0", true);
    ASSERT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck());
    EXPECT_EQ(first.most, 5);
    EXPECT_EQ(first.lives, L"3");
    EXPECT_TRUE(aboutHalfAnHour(first.timer)) << QEL::wideToUtf8(first.timer);
    EXPECT_TRUE(first.levelStarted);
    const Saved written = saved(saveFolder() / "players.xml");
    EXPECT_EQ(written.most, 5);
    EXPECT_EQ(written.lives, 3);
    EXPECT_EQ(written.losses, 2u);

    Seen again;
    lookAtTheHeart(player, again, "edited_saves_most_lives_0_again", false);
    ASSERT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_EQ(again.most, 5);
    EXPECT_EQ(again.lives, L"3");
    EXPECT_EQ(saved(saveFolder() / "players.xml").losses, 2u);
}

// A profile written without its items and its lives record plays with a new profile's: five
// lives, a full heart, a level that starts; the file the game writes back has them.
TEST_F(EditedSavesRun, AProfileWithoutItsItemsHasANewProfilesLives) {
    writeSaveFile("players.xml", "<Players current=\"Pia\"><player name=\"Pia\" passed_tutorial=\"true\"/></Players>");
    test::ScopedWallClock clock(kStart);
    test::GamePlayer player;
    player.setPassLimit(60 * 300);
    Seen first;
    lookAtTheHeart(player, first, "edited_saves_no_items", true);
    ASSERT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck());
    EXPECT_EQ(first.most, 5);
    EXPECT_EQ(first.errors, 3);
    EXPECT_EQ(first.lives, L"5");
    EXPECT_EQ(first.timer, first.full);
    EXPECT_EQ(first.full, L"Full");
    EXPECT_TRUE(first.levelStarted);
    const Saved written = saved(saveFolder() / "players.xml");
    EXPECT_EQ(written.most, 5);
    EXPECT_EQ(written.errors, 3);
    EXPECT_EQ(written.lives, 5);
    EXPECT_EQ(written.losses, 0u);

    Seen again;
    lookAtTheHeart(player, again, "edited_saves_no_items_again", false);
    ASSERT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_EQ(again.lives, L"5");
    EXPECT_EQ(again.timer, again.full);
}

}  // namespace

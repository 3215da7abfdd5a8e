// The health bar (the heart at the top right of the menu screens) pressed as a player presses it,
// in both shipped editions, played through SDL's event queue. A press flashes the note that lost
// lives come back with time, which fades out again by itself, and opens nothing else: not with
// every life there, not pressed again while the note fades in or out, not with no life left. With no life
// left the way to more lives is a level's question, "No lives left", whose shop sells a refill:
// for coins in the coins edition, through the store in the store edition; the heart then shows
// every life back and "Full", and the profile on disk holds them. Pictures go to
// <build>/screens/health_<edition>_*.png.
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/screens/bar_health.h"
#include "game/screens/shop.h"
#include "run_steps.h"
#include "support/game_player.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using run::lives;
using run::profile;

constexpr const char* kHeart = "Heart";
constexpr const char* kFeedback = gcWindow_BarHealth::kFeedbackWindow;
constexpr std::int32_t kHeartButton = 3;

using HealthRun = test::GameRunTest;

// What the heart shows: the lives and the countdown (or the full text).
struct Bar {
    std::wstring lives;
    std::wstring timer;
};

Bar heartBar() {
    auto* bar = dynamic_cast<gcWindow_BarHealth*>(test::loadedWindow(kHeart));
    Bar shown;
    if (bar != nullptr && bar->livesLabel != nullptr && bar->timerLabel != nullptr) {
        shown.lives = bar->livesLabel->text;
        shown.timer = bar->timerLabel->text;
    }
    return shown;
}

std::set<std::string> visibleWindows() {
    std::set<std::string> names;
    if (JCWindowManager* windows = test::runningWindows()) {
        for (const JCWindow* window : windows->visible) {
            names.insert(window->name);
        }
    }
    return names;
}

// What one press of the heart brought: whether the note came, the windows that opened beside it
// (none should), whether the note went again by itself, the lives before and after.
struct Press {
    bool noteShown = false;
    std::set<std::string> others;
    bool noteGone = false;
    std::int32_t livesBefore = -2;
    std::int32_t livesAfter = -2;
    std::set<std::string> stackBefore;
    std::set<std::string> stackAfter;
};

// A press and release on the heart pushed at once, without waiting for a still screen (as a
// player who presses again while the note moves).
void pressHeartNow() {
    int x = 0;
    int y = 0;
    ASSERT_TRUE(test::widgetPoint(kHeart, kHeartButton, x, y));
    test::pushButton(test::GamePlayer::native(), true, SDL_BUTTON_LEFT, x, y);
    test::pushButton(test::GamePlayer::native(), false, SDL_BUTTON_LEFT, x, y);
}

// The note's opacity while it is in the stack; -1 when it is not.
float noteAlpha() {
    const JCWindowManager* windows = test::runningWindows();
    const JCWindow* note = windows != nullptr ? windows->findVisible(kFeedback) : nullptr;
    return note != nullptr && note->gui != nullptr ? note->gui->rootWidget->alpha : -1.0f;
}

// Presses the heart and watches the screen until the note has gone (or well past the time it
// takes). With `again`, the heart is pressed twice more: while the note fades in, and while it
// fades out.
void pressHeart(test::GamePlayer& player, Press& press, const std::string& picture, bool again = false) {
    player.waitStill();
    player.act([&press] {
        press.livesBefore = lives();
        press.stackBefore = visibleWindows();
    });
    player.clickWidget(kHeart, kHeartButton);
    player.waitFor([] { return test::isVisible(kFeedback); });
    player.act([&press] { press.noteShown = true; });
    if (again) {
        player.act(pressHeartNow);
        // Fading out: its opacity falls from one pass to the next.
        auto last = std::make_shared<float>(-1.0f);
        player.then([last] {
            const float alpha = noteAlpha();
            const bool falling = alpha >= 0.0f && alpha < *last;
            *last = alpha;
            return falling;
        });
        player.act(pressHeartNow);
    }
    if (!again) {
        player.waitFrames(15);  // the note half faded in
    }
    player.capture(picture);
    // Two seconds and a half of frames: the note's fade in and out take 1.3 s.
    auto frames = std::make_shared<std::int32_t>(0);
    player.then([&press, frames] {
        for (const std::string& name : visibleWindows()) {
            if (name != kFeedback && press.stackBefore.count(name) == 0) {
                press.others.insert(name);
            }
        }
        return ++*frames >= 150;
    });
    player.act([&press] {
        press.noteGone = !test::isVisible(kFeedback);
        press.livesAfter = lives();
        press.stackAfter = visibleWindows();
    });
}

void expectOnlyTheNote(const Press& press, const char* where) {
    SCOPED_TRACE(where);
    EXPECT_TRUE(press.noteShown) << "the heart's note did not come";
    EXPECT_EQ(press.others, std::set<std::string>{}) << "a press of the heart opened more than its note";
    EXPECT_TRUE(press.noteGone) << "the heart's note stays up";
    EXPECT_EQ(press.stackAfter, press.stackBefore);
    EXPECT_EQ(press.livesAfter, press.livesBefore);
}

std::int32_t savedLives(const std::filesystem::path& players) {
    pugi::xml_document document;
    if (!document.load_file(players.c_str())) {
        return -1;
    }
    return document.select_node("/Players/player/health").node().attribute("count").as_int(-1);
}

// The heart pressed with every life there (once, then again while its note moves), with no
// life left, and after a refill bought in the shop that the level list's "No lives left" opens.
void heartAndRefill(test::GamePlayer& player, const std::string& edition) {
    const bool store = edition == "pc_full";
    player.setPassLimit(60 * 300);
    const std::string prefix = "health_" + edition + "_";
    struct Seen {
        Bar full;
        std::wstring fullText;
        Press packs;
        Press twice;
        Bar empty;
        Press levels;
        bool asked = false;
        bool shop = false;
        std::int32_t moneyBefore = -1;
        std::int32_t moneyAfter = -1;
        std::int32_t livesBought = -1;
        bool sawFail = false;
        Bar refilled;
        Press afterRefill;
    } seen;

    // Every life there: the heart on the pack list reads 5 and "Full".
    run::newProfile(player, "Wren");
    player.waitShown(kHeart);
    player.act([&] {
        seen.full = heartBar();
        seen.fullText = test::runningServices()->strings.getWide("label_lives_full");
    });
    pressHeart(player, seen.packs, prefix + "note");
    pressHeart(player, seen.twice, prefix + "note_again", true);

    // No life left, on the level list.
    player.act([] {
        while (profile()->health().spendLife()) {
        }
        profile()->addStatistic("money", 500);  // enough for a refill in coins
    });
    run::clickUntilShown(player, [](int& x, int& y) { return run::packCardPoint(0, x, y); }, "Levels");
    player.waitShown(kHeart);
    player.waitFor([] { return heartBar().lives == L"0"; });
    player.act([&] { seen.empty = heartBar(); });
    pressHeart(player, seen.levels, prefix + "note_no_lives");

    // The first level asks, and its shop sells the refill.
    run::clickAt(player, [](int& x, int& y) { return run::levelCardPoint(0, x, y); });
    player.waitShown("confirm_health_is_empty");
    player.act([&] { seen.asked = true; });
    player.clickWidget("confirm_health_is_empty", JCWindow_Confirm::kYesId);
    player.waitShown("Shop");
    player.act([&] {
        seen.shop = true;
        seen.moneyBefore = run::money();
    });
    player.waitFor([] { return run::buyEnabled("life_refill"); });
    run::clickShopBuy(player, "life_refill");
    if (store) {
        run::storePurchase(player, prefix + "refill", seen.sawFail);
    }
    player.waitFor([] { return lives() == 5; });
    player.act([&] {
        seen.livesBought = lives();
        seen.moneyAfter = run::money();
    });
    player.clickWidget("Shop", gcWindow_Shop::kClose);
    player.waitGone("Shop");
    player.waitFor([] { return heartBar().lives == L"5"; });
    player.act([&] { seen.refilled = heartBar(); });
    pressHeart(player, seen.afterRefill, prefix + "note_refilled");
    player.quit();

    ASSERT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck());

    EXPECT_EQ(seen.fullText, L"Full");
    EXPECT_EQ(seen.full.lives, L"5");
    EXPECT_EQ(seen.full.timer, seen.fullText);
    expectOnlyTheNote(seen.packs, "the pack list");
    expectOnlyTheNote(seen.twice, "pressed again");
    EXPECT_EQ(seen.empty.lives, L"0");
    EXPECT_NE(seen.empty.timer, seen.fullText) << "no life left, and the heart reads full";
    expectOnlyTheNote(seen.levels, "no life left");
    EXPECT_TRUE(seen.asked);
    EXPECT_TRUE(seen.shop);
    EXPECT_FALSE(seen.sawFail);
    EXPECT_EQ(seen.livesBought, 5);
    if (store) {
        EXPECT_EQ(seen.moneyAfter, seen.moneyBefore) << "the store's refill costs no coins";
    } else {
        EXPECT_LT(seen.moneyAfter, seen.moneyBefore) << "the coins edition's refill is paid in coins";
    }
    EXPECT_EQ(seen.refilled.lives, L"5");
    EXPECT_EQ(seen.refilled.timer, seen.fullText);
    expectOnlyTheNote(seen.afterRefill, "after the refill");
}

TEST_F(HealthRun, InTheCoinsEditionTheHeartFlashesItsNoteAndLivesAreBoughtWithCoins) {
    useEdition("pc_coins");
    test::GamePlayer player;
    heartAndRefill(player, "pc_coins");
    EXPECT_EQ(savedLives(saveFolder() / "players.xml"), 5) << "the lives bought are not saved";
}

TEST_F(HealthRun, InTheStoreEditionTheHeartFlashesItsNoteAndLivesAreBoughtInTheStore) {
    useEdition("pc_full");
    test::GamePlayer player;
    heartAndRefill(player, "pc_full");
    EXPECT_EQ(savedLives(saveFolder() / "players.xml"), 5) << "the lives bought are not saved";
}

}  // namespace

// The game in its edition without the store ("pc_coins" in editions.xml: everything is paid with
// the money earned in play, and every level starts with the profile's hints), played through SDL's
// event queue: a new profile uses a hint from the puzzle screen's hint button in the first level,
// looks at the pause menu and wins the level; in the next one it uses every hint, opens the shop
// from the store button that comes up then, buys a hint refill with its money and uses that hint
// too, and leaves the level. The game is ended and started again on the same saves, where the
// money spent and the level won are as they were. Pictures go to <build>/screens/coins_*.png.
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/app/levels.h"
#include "game/app/pack_list.h"
#include "game/play/element.h"
#include "game/play/process.h"
#include "game/screens/shop.h"
#include "run_steps.h"
#include "support/game_player.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using CoinsRun = test::GameRunTest;
using run::gameplay;

// The picture's cells that are open.
std::int32_t openPictureCells() {
    std::int32_t open = 0;
    for (const gcElement* cell : gameplay().board().cells(gcProcess::SOLUTION)) {
        open += cell->opened ? 1 : 0;
    }
    return open;
}

// One hint from the hint button, once it is up: waits until the hint has landed.
void useHint(test::GamePlayer& player) {
    auto before = std::make_shared<std::int32_t>(-1);
    player.waitFor([] {
        int x = 0;
        int y = 0;
        return run::hintPoint(x, y) && run::boardSettled();
    });
    player.act([before] { *before = gameplay().result().hintsUsed; });
    run::clickAt(player, run::hintPoint);
    player.waitFor([before] { return gameplay().result().hintsUsed > *before && run::boardSettled(); });
}

// Hints from the hint button until none is left (cells a hint opens may earn another) and the
// store button has come up in its place.
void useEveryHint(test::GamePlayer& player) {
    auto before = std::make_shared<std::int32_t>(-1);
    auto clicker = std::make_shared<run::Clicker>(
        player, SDL_BUTTON_LEFT,
        [before](int& x, int& y) {
            *before = gameplay().result().hintsUsed;
            return run::boardSettled() && run::hintPoint(x, y);
        },
        [before] { return gameplay().result().hintsUsed > *before && run::boardSettled(); }, 120);
    player.then([clicker] {
        int x = 0;
        int y = 0;
        if (clicker->idle() && run::boardSettled() && run::hintCount() == 0 && run::storeButtonPoint(x, y)) {
            return true;
        }
        (*clicker)();
        return false;
    });
}

std::int32_t firstLevelStars() {
    const JCPackList::Packs& packs = test::runningServices()->packs.group(JCPackList::kNormalGroup);
    JCLevel* first = packs.empty() ? nullptr : packs.front().firstLevel();
    const JCProperty* stars = first != nullptr ? first->properties.find("stars") : nullptr;
    return stars != nullptr ? stars->intValue() : 0;
}

TEST_F(CoinsRun, HintsAreUsedAndARefillIsBoughtWithMoney) {
    useEdition("pc_coins");
    test::GamePlayer player;
    player.setPassLimit(60 * 600);
    // Money is earned by play, a little a cell; this run is given it once, as the levels' money
    // would reach the profile, so that the hint refill's price is within reach after one level.
    constexpr std::int32_t kGift = 100;
    struct Seen {
        std::int32_t hintsAtStart = -1;
        std::int32_t openBeforeHint = -1;
        std::int32_t openAfterHint = -1;
        std::int32_t hintsAfterOne = -1;
        bool paused = false;
        std::int32_t hintsUsedAtFinish = -1;
        std::int32_t hintsInNextLevel = -1;
        bool refillForSale = false;
        std::int32_t moneyBeforeRefill = -1;
        std::int32_t moneyAfterRefill = -1;
        std::int32_t hintsAfterRefill = -1;
        std::int32_t usedBeforeRefill = -1;
        std::int32_t usedAfterRefill = -1;
        std::int32_t moneyAtExit = -1;
        std::int32_t starsAtExit = -1;
    } seen;

    // A new profile, its first level.
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.capture("coins_title");
    run::newProfile(player, "Hana");
    player.act([] { run::profile()->addStatistic("money", kGift); });
    player.waitFrames(10);
    run::clickAt(player, [](int& x, int& y) { return run::packCardPoint(0, x, y); });
    run::startLevelFromList(player, 0, true);

    // The hint button shows the profile's hints; one of them opens a cell of the picture.
    player.waitFor([] {
        int x = 0;
        int y = 0;
        return run::hintPoint(x, y);
    });
    player.act([&] {
        seen.hintsAtStart = run::hintCount();
        seen.openBeforeHint = openPictureCells();
    });
    player.capture("coins_puzzle_hints");
    useHint(player);
    player.act([&] {
        seen.hintsAfterOne = run::hintCount();
        seen.openAfterHint = openPictureCells();
    });
    player.capture("coins_hint_used");

    // The pause button, then on to the finish.
    player.click(932, 96);
    player.waitShown("GP_Menu");
    player.act([&] { seen.paused = gameplay().isPaused(); });
    player.clickWidget("GP_Menu", 1);
    player.waitGone("GP_Menu");
    player.waitFor([] { return !gameplay().isPaused(); });
    run::solve(player);
    player.waitShown("GP_Finish");
    player.act([&] { seen.hintsUsedAtFinish = gameplay().result().hintsUsed; });
    player.capture("coins_finish");
    player.clickWidget("GP_Finish", 1);
    run::waitShownPastTrophies(player, "GP_Start");
    player.clickWidget("GP_Start", 1);
    player.waitFor([] { return !test::isVisible("GP_Start") && gameplay().isActive() && !gameplay().isPaused(); });

    // The next level: every hint used, the store button comes up and opens the shop.
    player.waitFor([] {
        int x = 0;
        int y = 0;
        return run::hintPoint(x, y);
    });
    player.act([&] { seen.hintsInNextLevel = run::hintCount(); });
    useEveryHint(player);
    player.capture("coins_no_hints_left");
    run::clickUntilShown(player, run::storeButtonPoint, "Shop");
    player.waitFrames(10);
    player.act([&] {
        seen.refillForSale = run::buyEnabled("refill_hint");
        seen.moneyBeforeRefill = run::money();
    });
    player.capture("coins_shop");
    run::clickShopBuy(player, "refill_hint");
    player.waitFor([&] { return run::money() < seen.moneyBeforeRefill; });
    player.waitFrames(10);
    player.act([&] { seen.moneyAfterRefill = run::money(); });
    player.capture("coins_shop_bought");
    player.clickWidget("Shop", gcWindow_Shop::kClose);
    player.waitGone("Shop");
    player.waitFor([] { return !gameplay().isPaused(); });
    player.act([&] {
        seen.hintsAfterRefill = run::hintCount();
        seen.usedBeforeRefill = gameplay().result().hintsUsed;
    });
    useHint(player);
    player.act([&] { seen.usedAfterRefill = gameplay().result().hintsUsed; });
    player.capture("coins_refill_used");

    // Left through the pause menu, back to the title, out through the exit question.
    player.click(932, 96);
    player.waitShown("GP_Menu");
    player.clickWidget("GP_Menu", 3);
    player.waitShown("Confirm_Close_Lvl");
    player.clickWidget("Confirm_Close_Lvl", 3);
    player.waitShown("Levels");
    player.waitFor([] { return !test::isVisible(gcGame::kFadeTransition); });
    player.clickWidget("Sidebar", 5);
    player.waitShown("Packs");
    player.waitFor([] { return !test::isVisible(gcGame::kFadeTransition); });
    player.clickWidget("Sidebar", 5);
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] {
        seen.moneyAtExit = run::money();
        seen.starsAtExit = firstLevelStars();
    });
    player.clickWidget("Title", 3);
    player.waitShown("Confirm_Exit");
    player.clickWidget("Confirm_Exit", 3);

    ASSERT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck());
    EXPECT_EQ(seen.hintsAtStart, 3) << "a level starts with the profile's hints";
    EXPECT_EQ(seen.hintsAfterOne, 2);
    EXPECT_EQ(seen.openAfterHint, seen.openBeforeHint + 1) << "the hint opens a cell of the picture";
    EXPECT_TRUE(seen.paused);
    EXPECT_GE(seen.hintsUsedAtFinish, 1);
    EXPECT_EQ(seen.hintsInNextLevel, 3);
    EXPECT_TRUE(seen.refillForSale) << "the refill is sold once no hint is left";
    EXPECT_EQ(seen.moneyAfterRefill, seen.moneyBeforeRefill - 60) << "the refill's price";
    EXPECT_GT(seen.hintsAfterRefill, 0);
    EXPECT_EQ(seen.usedAfterRefill, seen.usedBeforeRefill + 1) << "a bought hint is used like any other";
    EXPECT_EQ(seen.moneyAtExit, seen.moneyAfterRefill);
    EXPECT_GE(seen.starsAtExit, 1);

    // Again on the same saves: the money spent and the level won are as they were.
    std::int32_t moneyAgain = -1;
    std::int32_t starsAgain = -1;
    player.waitFor([] {
        return test::gameLoaded() && run::profile() != nullptr && test::fullyShown("Title") &&
               test::fullyShown("Title_Top");
    });
    player.act([&] {
        moneyAgain = run::money();
        starsAgain = firstLevelStars();
    });
    player.clickWidget("Title", 3);
    player.waitShown("Confirm_Exit");
    player.clickWidget("Confirm_Exit", 3);
    ASSERT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_EQ(moneyAgain, seen.moneyAtExit);
    EXPECT_EQ(starsAgain, seen.starsAtExit);
}

}  // namespace

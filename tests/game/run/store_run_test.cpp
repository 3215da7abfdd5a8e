// The store in the real game (the edition "pc_full"), played through SDL's event queue: a new
// profile opens the shop from the side bar, plays the first level from the puzzle screen's store
// button, loses it by errors and buys the second chance in the simulated store ("TEST": started,
// two seconds, succeeded), plays on to the finish; loses the next level, leaves it and buys a life
// refill in the store from the side bar of the level list; ends through the exit question and
// starts again on the same saves, where every purchase is still there. Pictures of the shop, the purchase windows and the second
// chance windows go to <build>/screens/storerun_*.png.
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/app/pack_list.h"
#include "game/screens/shop.h"
#include "run_steps.h"
#include "support/game_player.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using run::buyEnabled;
using run::clickAt;
using run::clickShopBuy;
using run::clickUntilShown;
using run::gameplay;
using run::lives;
using run::loseByErrors;
using run::money;
using run::profile;
using run::shopCard;
using run::solve;
using run::startLevelFromList;
using run::storePurchase;

using StoreRun = test::GameRunTest;

// The last stage the script reached, for the failure message of a stuck run.
std::string stage;
void mark(test::GamePlayer& player, const char* name) {
    player.act([name] { stage = name; });
}

TEST_F(StoreRun, TheShopTheStoreAndTheSecondChanceSurviveARestart) {
    useEdition("pc_full");
    test::GamePlayer player;
    player.setPassLimit(60 * 600);
    constexpr std::int32_t kGift = 500;
    struct Seen {
        bool hintCardInMenus = true;
        bool lifeCardWithFullLives = true;
        bool hintCardInLevel = true;
        std::string lifePrice;
        std::int32_t livesAfterSecondChanceLoss = -1;
        std::int32_t livesAfterSecondChance = -1;
        bool secondChanceWon = false;
        std::int32_t livesAfterLeaving = -1;
        bool lifeCardWhileRefilling = false;
        std::int32_t livesAfterRefill = -1;
        std::int32_t moneyBeforeStore = -1;
        std::int32_t moneyAfterStore = -1;
        std::int32_t moneyAtExit = -1;
        bool sawFail = false;
        std::string savedAtExit;
    } seen;

    // Title, play, a new profile typed and confirmed; the packs come in with their bars.
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.click(512, 480);
    mark(player, "title");
    player.waitShown("Players_EditBox");
    player.type("Wren");
    player.click(392, 476);
    mark(player, "name");
    player.waitShown("Packs");
    player.waitShown("Sidebar");
    // Money is earned by play on the main road; this run is given it once, as the level's money
    // would reach the profile, so that the shop has something to show against the prices.
    player.act([] { profile()->addStatistic("money", kGift); });

    // The shop from the side bar of the packs: the hint refill is sold only during a level and the
    // life refill only while lives refill.
    mark(player, "packs");
    clickUntilShown(player, 43, 378, "Shop");
    player.waitShown("Shop");
    player.waitFrames(10);
    player.act([&] {
        seen.hintCardInMenus = buyEnabled("refill_hint");
        seen.lifeCardWithFullLives = buyEnabled("life_refill");
        if (gcPagesItem_Shop* card = shopCard("life_refill")) {
            seen.lifePrice = card->priceText;
        }
    });
    player.capture("storerun_shop_menu");
    player.clickWidget("Shop", gcWindow_Shop::kClose);
    player.waitGone("Shop");

    mark(player, "shop closed");
    // The first pack, its first level.
    player.waitFrames(10);
    run::clickAt(player, [](int& x, int& y) { return run::packCardPoint(0, x, y); });
    startLevelFromList(player, 0, true);

    mark(player, "level 1");
    // The puzzle screen's store button (up while no hint is held) opens the shop over the level.
    player.waitFor([] {
        int x = 0;
        int y = 0;
        return run::storeButtonPoint(x, y);
    });
    clickUntilShown(player, run::storeButtonPoint, "Shop");
    player.waitFrames(10);
    player.act([&] { seen.hintCardInLevel = buyEnabled("refill_hint"); });
    player.capture("storerun_shop_level");
    player.clickWidget("Shop", gcWindow_Shop::kClose);
    player.waitGone("Shop");
    player.waitFor([] { return !gameplay().isPaused(); });

    mark(player, "shop in level closed");
    // Lost by errors: the second chance is offered, then sold for the store's price.
    loseByErrors(player);
    mark(player, "errors");
    player.waitShown("Confirm_SecondChance");
    player.act([&] { seen.livesAfterSecondChanceLoss = lives(); });
    player.capture("storerun_second_chance");
    player.clickWidget("Confirm_SecondChance", 4);
    player.waitShown("Confirm_SecondChanceBuy");
    player.capture("storerun_second_chance_buy");
    player.act([&] { seen.moneyBeforeStore = money(); });
    player.clickWidget("Confirm_SecondChanceBuy", 3);
    storePurchase(player, "storerun_second_chance_purchase", seen.sawFail);
    player.act([&] { seen.livesAfterSecondChance = lives(); });
    mark(player, "second chance bought");
    // Played on to the finish.
    player.waitFor([] { return !gameplay().isEnded() && !gameplay().isInputBlocked() && !gameplay().isPaused(); });
    solve(player);
    mark(player, "solving");
    player.waitShown("GP_Finish");
    player.act([&] { seen.secondChanceWon = true; });
    player.clickWidget("GP_Finish", 3);
    // The level's trophies are announced over the level list.
    run::waitShownPastTrophies(player, "Levels");

    mark(player, "finished");
    // The next level lost and left: a life is gone and refills.
    startLevelFromList(player, 1, false);
    loseByErrors(player);
    player.waitShown("Confirm_SecondChance");
    player.clickWidget("Confirm_SecondChance", 5);
    player.waitShown("Levels");
    player.waitShown("Sidebar");
    player.act([&] { seen.livesAfterLeaving = lives(); });

    mark(player, "left level 2");
    // The life refill from the side bar's shop, bought in the store.
    clickUntilShown(player, 43, 378, "Shop");
    player.waitFrames(10);
    player.act([&] { seen.lifeCardWhileRefilling = buyEnabled("life_refill"); });
    player.capture("storerun_shop_refilling");
    clickShopBuy(player, "life_refill");
    storePurchase(player, "storerun_life_refill_purchase", seen.sawFail);
    player.act([&] {
        seen.livesAfterRefill = lives();
        seen.moneyAfterStore = money();
    });
    player.capture("storerun_shop_after");
    player.clickWidget("Shop", gcWindow_Shop::kClose);
    player.waitGone("Shop");

    mark(player, "life refill");
    // Back to the packs, back to the title, and out through the exit question.
    player.waitFrames(10);
    clickUntilShown(player, 43, 616, "Packs");
    player.waitFrames(10);
    player.click(43, 616);
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] { seen.moneyAtExit = money(); });
    mark(player, "title at exit");
    player.click(512, 624);
    player.waitShown("Confirm_Exit");
    player.click(392, 460);

    ASSERT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck()) << "stuck after " << stage;
    EXPECT_FALSE(seen.hintCardInMenus) << "the hint refill is sold only during a level";
    EXPECT_FALSE(seen.lifeCardWithFullLives) << "no life refill with full lives";
    EXPECT_EQ(seen.lifePrice, "TEST");
    EXPECT_FALSE(seen.hintCardInLevel) << "the store edition freezes the hint count: a refill would add nothing";
    EXPECT_EQ(seen.livesAfterSecondChanceLoss, 4);
    EXPECT_EQ(seen.livesAfterSecondChance, 5) << "the second chance gives the lost life back";
    EXPECT_TRUE(seen.secondChanceWon);
    EXPECT_EQ(seen.livesAfterLeaving, 4);
    EXPECT_TRUE(seen.lifeCardWhileRefilling);
    EXPECT_EQ(seen.livesAfterRefill, 5);
    EXPECT_EQ(seen.moneyAfterStore, seen.moneyAtExit);
    EXPECT_GE(seen.moneyBeforeStore, kGift);
    EXPECT_FALSE(seen.sawFail) << "no purchase failed";

    // Again on the same saves: the profile comes back with its lives refilled, its money and the
    // level won through the second chance.
    std::int32_t livesAgain = -1;
    std::int32_t moneyAgain = -1;
    std::int32_t starsAgain = -1;
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] {
        ASSERT_NE(profile(), nullptr);
        EXPECT_EQ(profile()->name(), L"Wren");
        livesAgain = lives();
        moneyAgain = money();
        JCPackList& packs = test::runningServices()->packs;
        JCLevel* first = packs.group(JCPackList::kNormalGroup).front().firstLevel();
        const JCProperty* stars = first != nullptr ? first->properties.find("stars") : nullptr;
        starsAgain = stars != nullptr ? stars->intValue() : 0;
    });
    player.capture("storerun_title_again");
    player.click(512, 624);
    player.waitShown("Confirm_Exit");
    player.click(392, 460);

    mark(player, "started again");
    ASSERT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck()) << "stuck after " << stage;
    EXPECT_EQ(livesAgain, 5) << "the life refill bought in the store was saved";
    EXPECT_EQ(moneyAgain, seen.moneyAtExit);
    EXPECT_GE(starsAgain, 1) << "the level won through the second chance was saved";
}

}  // namespace

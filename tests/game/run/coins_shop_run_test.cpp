// The shop of the edition without the store ("pc_coins"), played through SDL's event queue: every
// card is bought with money in a level and in the menus, and each is checked by the lives, the
// allowed mistakes and the money that follow. A new profile loses its first level and buys the
// second chance from the question that follows (the level goes on); loses it again, tries again,
// makes a mistake and opens the shop from the pause menu: a life refill, the second chance, one
// more allowed mistake and one more life (its trophy announced once the level is left); leaves the
// level (a life) and buys a life refill, a life and a mistake more in the side bar's shop. The game
// is ended and started again on the same saves, where all of it is still there. Pictures go to
// <build>/screens/coinshop_*.png.
#include "engine/ui/label.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/play/gameplay.h"
#include "game/screens/game_menu.h"
#include "game/screens/shop.h"
#include "game/screens/trophy_windows.h"
#include "run_steps.h"
#include "support/game_player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using run::gameplay;
using run::lives;
using run::money;
using run::profile;

using CoinsShopRun = test::GameRunTest;

// What the profile holds: its lives, their maximum, its allowed mistakes and its money.
struct Holding {
    std::int32_t lives = -1;
    std::int32_t maxLives = -1;
    std::int32_t mistakes = -1;
    std::int32_t money = -1;

    bool operator==(const Holding&) const = default;
};

Holding holding() {
    Holding now;
    if (gcPlayer* player = profile()) {
        now = {player->health().lives(), player->health().maximum(), player->item("error"), player->money()};
    }
    return now;
}

std::ostream& operator<<(std::ostream& out, const Holding& h) {
    return out << h.lives << " of " << h.maxLives << " lives, " << h.mistakes << " mistakes, " << h.money << " coins";
}

// A card bought with the buy button; `after` is what the profile holds once the money has gone.
void buyCard(test::GamePlayer& player, const std::string& type, bool& forSale, Holding& after) {
    auto before = std::make_shared<std::int32_t>(-1);
    player.act([before, type, &forSale] {
        *before = money();
        forSale = run::buyEnabled(type);
    });
    run::clickShopBuy(player, type);
    player.waitFor([before] { return money() != *before; });
    player.waitFrames(10);
    player.act([&after] { after = holding(); });
}

// The level runs and takes input.
bool levelRuns() {
    return gameplay().isActive() && !gameplay().isEnded() && !gameplay().isPaused() && run::boardSettled();
}

TEST_F(CoinsShopRun, EveryCardIsBoughtWithMoneyInALevelAndInTheMenus) {
    useEdition("pc_coins");
    test::GamePlayer player;
    player.setPassLimit(60 * 600);
    // Money is earned by play; this run is given enough once for every card.
    constexpr std::int32_t kGift = 3000;
    struct Seen {
        Holding lost;
        std::wstring secondChanceQuestion;
        Holding secondChance;
        std::int32_t errorsAfterSecondChance = -1;
        Holding lostAgain;
        std::int32_t errorsBeforeShop = -1;
        bool refillForSale = false, chanceForSale = false, errorForSale = false, lifeForSale = false;
        Holding refillInLevel, chanceInLevel, errorInLevel, lifeInLevel;
        std::int32_t errorsAfterCard = -1;
        std::int32_t allowedInLevel = -1;
        bool levelGoesOn = false;
        bool trophyAnnounced = false;
        Holding left;
        bool chanceInMenus = true;
        bool menuRefillForSale = false, menuLifeForSale = false, menuErrorForSale = false;
        Holding refillInMenus, lifeInMenus, errorInMenus;
        Holding atExit;
    } seen;

    // A new profile and its first level.
    run::newProfile(player, "Iris");
    player.act([] { profile()->addStatistic("money", kGift); });
    player.waitFrames(10);
    run::clickAt(player, [](int& x, int& y) { return run::packCardPoint(0, x, y); });
    run::startLevelFromList(player, 0, true);

    // Lost by mistakes: the second chance is sold for its catalogue price, and the level goes on.
    run::loseByErrors(player);
    player.waitShown("Confirm_SecondChance");
    player.act([&] { seen.lost = holding(); });
    player.clickWidget("Confirm_SecondChance", 4);
    player.waitShown("Confirm_SecondChanceBuy");
    player.act([&] {
        JCWindow* question = test::loadedWindow("Confirm_SecondChanceBuy");
        if (auto* text = question->gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(2)) {
            seen.secondChanceQuestion = text->text;
        }
    });
    player.capture("coinshop_second_chance_buy");
    player.clickWidget("Confirm_SecondChanceBuy", 3);
    player.waitGone("Confirm_SecondChanceBuy");
    player.waitFor(levelRuns);
    player.act([&] {
        seen.secondChance = holding();
        seen.errorsAfterSecondChance = gameplay().result().errors;
    });

    // Lost again and tried again; one mistake, then the shop from the pause menu.
    run::loseByErrors(player);
    player.waitShown("Confirm_SecondChance");
    player.act([&] { seen.lostAgain = holding(); });
    player.clickWidget("Confirm_SecondChance", 3);
    player.waitGone("Confirm_SecondChance");
    player.waitFor(levelRuns);
    run::makeErrors(player, 1);
    player.act([&] { seen.errorsBeforeShop = gameplay().result().errors; });
    player.click(932, 96);
    player.waitShown("GP_Menu");
    player.clickWidget("GP_Menu", gcWindow_GameMenu::kShopId);
    player.waitShown("Shop");
    player.waitFrames(10);
    player.capture("coinshop_level");
    buyCard(player, "life_refill", seen.refillForSale, seen.refillInLevel);
    buyCard(player, "second_chance", seen.chanceForSale, seen.chanceInLevel);
    player.act([&] { seen.errorsAfterCard = gameplay().result().errors; });
    buyCard(player, "error", seen.errorForSale, seen.errorInLevel);
    player.act([&] { seen.allowedInLevel = gameplay().rules().errorsAllowed; });
    buyCard(player, "life", seen.lifeForSale, seen.lifeInLevel);
    player.capture("coinshop_level_bought");
    player.clickWidget("Shop", gcWindow_Shop::kClose);
    player.waitGone("Shop");
    player.clickWidget("GP_Menu", gcWindow_GameMenu::kResumeId);
    player.waitGone("GP_Menu");
    player.waitFor(levelRuns);
    player.act([&] { seen.levelGoesOn = gameplay().isActive() && !gameplay().isEnded(); });

    // Left through the pause menu (a life): the lives trophy is announced over the level list.
    player.click(932, 96);
    player.waitShown("GP_Menu");
    player.clickWidget("GP_Menu", gcWindow_GameMenu::kLeaveId);
    player.waitShown("Confirm_Close_Lvl");
    player.clickWidget("Confirm_Close_Lvl", 3);
    player.waitShown("Trophy_Get");
    player.act([&] { seen.trophyAnnounced = true; });
    player.capture("coinshop_trophy");
    run::waitShownPastTrophies(player, "Levels");
    player.act([&] { seen.left = holding(); });

    // The side bar's shop: the second chance is for a level only; the rest is sold here too.
    run::clickUntilShown(player, 43, 378, "Shop");
    player.waitFrames(10);
    player.act([&] { seen.chanceInMenus = run::buyEnabled("second_chance"); });
    buyCard(player, "life_refill", seen.menuRefillForSale, seen.refillInMenus);
    buyCard(player, "life", seen.menuLifeForSale, seen.lifeInMenus);
    buyCard(player, "error", seen.menuErrorForSale, seen.errorInMenus);
    player.capture("coinshop_menu_bought");
    player.clickWidget("Shop", gcWindow_Shop::kClose);
    player.waitGone("Shop");

    // Back to the title and out through the exit question.
    player.waitFrames(10);
    run::clickUntilShown(player, 43, 616, "Packs");
    player.waitFrames(10);
    player.click(43, 616);
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] { seen.atExit = holding(); });
    player.clickWidget("Title", 3);
    player.waitShown("Confirm_Exit");
    player.clickWidget("Confirm_Exit", 3);

    ASSERT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck());
    const std::int32_t start = kGift;
    EXPECT_EQ(seen.lost, (Holding{4, 5, 3, start}));
    EXPECT_NE(seen.secondChanceQuestion.find(L"for 150 coins?"), std::wstring::npos) << "the catalogue's price is asked, in coins";
    EXPECT_EQ(seen.secondChance, (Holding{5, 5, 3, start - 150})) << "the lost life back";
    EXPECT_EQ(seen.errorsAfterSecondChance, 0);
    EXPECT_EQ(seen.lostAgain, (Holding{4, 5, 3, start - 150}));
    EXPECT_EQ(seen.errorsBeforeShop, 1);
    EXPECT_TRUE(seen.refillForSale && seen.chanceForSale && seen.errorForSale && seen.lifeForSale);
    EXPECT_EQ(seen.refillInLevel, (Holding{5, 5, 3, start - 270}));
    EXPECT_EQ(seen.chanceInLevel, (Holding{5, 5, 3, start - 420}));
    EXPECT_EQ(seen.errorsAfterCard, 0) << "the second chance forgives the mistakes";
    EXPECT_EQ(seen.errorInLevel, (Holding{5, 5, 4, start - 670}));
    EXPECT_EQ(seen.allowedInLevel, 4) << "the level allows the mistake bought";
    EXPECT_EQ(seen.lifeInLevel, (Holding{6, 6, 4, start - 870})) << "the life bought is given; its trophy pays 100";
    EXPECT_TRUE(seen.levelGoesOn);
    EXPECT_TRUE(seen.trophyAnnounced);
    EXPECT_EQ(seen.left, (Holding{5, 6, 4, start - 870}));
    EXPECT_FALSE(seen.chanceInMenus) << "the second chance is sold during a level only";
    EXPECT_TRUE(seen.menuRefillForSale && seen.menuLifeForSale && seen.menuErrorForSale);
    EXPECT_EQ(seen.refillInMenus, (Holding{6, 6, 4, start - 990}));
    EXPECT_EQ(seen.lifeInMenus, (Holding{7, 7, 4, start - 1490}));
    EXPECT_EQ(seen.errorInMenus, (Holding{7, 7, 5, start - 1940}));
    EXPECT_EQ(seen.atExit, seen.errorInMenus);

    // Again on the same saves.
    Holding again;
    player.waitFor([] {
        return test::gameLoaded() && profile() != nullptr && test::fullyShown("Title") && test::fullyShown("Title_Top");
    });
    player.act([&] { again = holding(); });
    player.clickWidget("Title", 3);
    player.waitShown("Confirm_Exit");
    player.clickWidget("Confirm_Exit", 3);
    ASSERT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_EQ(again, seen.atExit);
}

}  // namespace

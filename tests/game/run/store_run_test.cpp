// The store in the real game, played through SDL's event queue: a new profile opens the shop from
// the side bar, plays the first level from the puzzle screen's store button, loses it by errors and
// buys the second chance in the simulated store ("TEST": started, two seconds, succeeded), plays
// on to the finish; loses the next level, leaves it and buys a life refill in the store from the
// side bar of the level list; ends through the exit question and starts again on the same saves,
// where every purchase is still there. Pictures of the shop, the purchase windows and the second
// chance windows go to <build>/screens/storerun_*.png.
#include "engine/ui/button.h"
#include "engine/ui/pages.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_main.h"
#include "game/app/game_profile.h"
#include "game/app/pack_list.h"
#include "game/play/element.h"
#include "game/play/hud_buttons.h"
#include "game/play/hud_controls.h"
#include "game/screens/level_window.h"
#include "game/screens/pack_window.h"
#include "game/screens/shop.h"
#include "support/game_player.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

gcPlayer* profile() {
    gcAppServices* hub = test::runningServices();
    return hub != nullptr ? dynamic_cast<gcPlayer*>(hub->players.current()) : nullptr;
}

std::int32_t money() {
    gcPlayer* player = profile();
    const JCProperty* cash = player != nullptr ? player->statistic().find("money") : nullptr;
    return cash != nullptr ? cash->intValue() : -1;
}

std::int32_t lives() {
    gcPlayer* player = profile();
    return player != nullptr ? player->health().lives() : -1;
}

gcGameplay& gameplay() { return test::runningGame()->gameplay(); }

// The puzzle screen's store button (up while no hint is held).
gcControl_ButtonStore* storeButton() {
    auto* controls = dynamic_cast<gcControlSet*>(gameplay().controls());
    return controls != nullptr ? dynamic_cast<gcControl_ButtonStore*>(controls->control(gcControl_ButtonStore::kId))
                               : nullptr;
}

// The on-screen centre of a card's widget tree (the card itself with id 0).
bool cardPoint(JCPagesItem* card, std::int32_t widget, int& x, int& y) {
    if (card == nullptr || card->gui == nullptr) {
        return false;
    }
    QEL::JC_GUI_OBJECT* target = widget == 0 ? card->gui->rootWidget : card->gui->rootWidget->findById(widget);
    if (target == nullptr) {
        return false;
    }
    const QEL::JS_TRANSFORM world = target->transform->world();
    x = static_cast<int>(world.position.x + 0.5f);
    y = static_cast<int>(world.position.y + 0.5f);
    return true;
}

gcPagesItem_Shop* shopCard(const std::string& type) {
    auto* shop = dynamic_cast<gcWindow_Shop*>(test::loadedWindow("Shop"));
    if (shop == nullptr || shop->pages() == nullptr) {
        return nullptr;
    }
    for (JCPagesItem* item : shop->pages()->items) {
        if (auto* card = dynamic_cast<gcPagesItem_Shop*>(item); card != nullptr && card->type == type) {
            return card;
        }
    }
    return nullptr;
}

bool buyEnabled(const std::string& type) {
    gcPagesItem_Shop* card = shopCard(type);
    QEL::JC_GUI_OBJECT* button = card != nullptr && card->gui != nullptr ? card->gui->rootWidget->findById(1) : nullptr;
    return button != nullptr && button->enabled;
}

// A script step that clicks, one after another, the points `next` names (false: no more), each
// with the button, and after each waits until `settled` says the click took effect.
class Clicker {
public:
    using Next = std::function<bool(int& x, int& y)>;

    // A click not settled after `patience` frames counts as settled (the next one may try again).
    Clicker(test::GamePlayer& player, std::uint8_t button, Next next, std::function<bool()> settled,
            std::int32_t patience = test::GamePlayer::kPassLimit)
        : player_(player), button_(button), next_(std::move(next)), settled_(std::move(settled)), patience_(patience) {}

    bool operator()() {
        const std::int32_t now = player_.frames();
        switch (phase_) {
            case 0:
                if (!next_(x_, y_)) {
                    return true;
                }
                test::pushMouseMove(test::GamePlayer::native(), x_, y_);
                at_ = now;
                phase_ = 1;
                return false;
            case 1:
                if (now - at_ >= 4) {
                    test::pushButton(test::GamePlayer::native(), true, button_, x_, y_);
                    at_ = now;
                    phase_ = 2;
                }
                return false;
            case 2:
                if (now - at_ >= 2) {
                    test::pushButton(test::GamePlayer::native(), false, button_, x_, y_);
                    at_ = now;
                    phase_ = 3;
                }
                return false;
            default:
                if (settled_() || now - at_ >= patience_) {
                    phase_ = 0;
                }
                return false;
        }
    }

private:
    test::GamePlayer& player_;
    std::uint8_t button_;
    Next next_;
    std::function<bool()> settled_;
    std::int32_t patience_;
    std::int32_t phase_ = 0;
    std::int32_t at_ = 0;
    int x_ = 0;
    int y_ = 0;
};

// The first closed cell of the picture (a filled cell of the solution not opened yet).
gcElement* closedPictureCell() {
    for (gcElement* cell : gameplay().board().cells(gcProcess::SOLUTION)) {
        if (!cell->opened && !cell->isOpening()) {
            return cell;
        }
    }
    return nullptr;
}

bool cellPoint(gcElement* cell, int& x, int& y) {
    if (cell == nullptr) {
        return false;
    }
    const QEL::JS_VECTOR2 centre = gameplay().settings().cellCentre(cell->column, cell->row);
    x = static_cast<int>(centre.x + 0.5f);
    y = static_cast<int>(centre.y + 0.5f);
    return true;
}

// Crosses closed cells of the picture (each one an error) until the level is lost.
void loseByErrors(test::GamePlayer& player) {
    auto errors = std::make_shared<std::int32_t>(0);
    auto clicker = std::make_shared<Clicker>(
        player, SDL_BUTTON_RIGHT,
        [errors](int& x, int& y) {
            *errors = gameplay().result().errors;
            return !gameplay().isEnded() && cellPoint(closedPictureCell(), x, y);
        },
        [errors] { return gameplay().isEnded() || gameplay().result().errors > *errors; });
    player.then([clicker] { return (*clicker)(); });
}

// Fills every closed cell of the picture until the level is won.
void solve(test::GamePlayer& player) {
    auto target = std::make_shared<gcElement*>(nullptr);
    auto clicker = std::make_shared<Clicker>(
        player, SDL_BUTTON_LEFT,
        [target](int& x, int& y) {
            *target = gameplay().isEnded() ? nullptr : closedPictureCell();
            return cellPoint(*target, x, y);
        },
        [target] { return (*target)->opened || gameplay().isEnded(); });
    player.then([clicker] { return (*clicker)(); });
}

// Clicks a point read from the game when the step runs.
void clickAt(test::GamePlayer& player, std::function<bool(int& x, int& y)> where) {
    auto done = std::make_shared<bool>(false);
    auto clicker = std::make_shared<Clicker>(
        player, SDL_BUTTON_LEFT,
        [done, where = std::move(where)](int& x, int& y) {
            if (*done) {
                return false;
            }
            *done = true;
            if (!where(x, y)) {
                ADD_FAILURE() << "nothing to click";
                return false;
            }
            return true;
        },
        [] { return true; });
    player.then([clicker] { return (*clicker)(); });
}

// Clicks the point until the window shows (a click that lands while the screen below still settles
// is tried again).
void clickUntilShown(test::GamePlayer& player, int x, int y, const std::string& window) {
    auto clicker = std::make_shared<Clicker>(
        player, SDL_BUTTON_LEFT,
        [x, y, window](int& atX, int& atY) {
            atX = x;
            atY = y;
            return !test::isVisible(window);
        },
        [window] { return test::isVisible(window); }, 60);
    player.then([clicker] { return (*clicker)(); });
    player.waitShown(window);
}

void clickShopBuy(test::GamePlayer& player, const std::string& type) {
    clickAt(player, [type](int& x, int& y) { return cardPoint(shopCard(type), gcPagesItem_Shop::kBuy, x, y); });
}

// Opens a level of the list by its card; the first level asks about the tutorial first.
void startLevelFromList(test::GamePlayer& player, std::size_t index, bool tutorialQuestion) {
    player.waitShown("Levels");
    player.waitFrames(10);
    clickAt(player, [index](int& x, int& y) {
        auto* levels = dynamic_cast<gcWindow_Level*>(test::loadedWindow("Levels"));
        return levels != nullptr && levels->levelGrid != nullptr && index < levels->levelGrid->items.size() &&
               cardPoint(levels->levelGrid->items[index], 0, x, y);
    });
    if (tutorialQuestion) {
        player.waitShown("GP_Tutorial_Question");
        player.clickWidget("GP_Tutorial_Question", 4);
    }
    player.waitShown("GP_Start");
    player.clickWidget("GP_Start", 1);
    player.waitFor([] { return !test::isVisible("GP_Start") && gameplay().isActive() && !gameplay().isPaused(); });
    player.waitFrames(10);
}

// A purchase in the simulated store: its animation while it runs, then "purchase_success", closed.
void storePurchase(test::GamePlayer& player, const std::string& picturePrefix, bool& sawFail) {
    player.waitFor([] { return test::runningGame()->isPurchaseRunning(); });
    player.waitFrames(20);
    player.capture(picturePrefix + "_running");
    player.waitShown("purchase_success");
    player.act([&sawFail] { sawFail = sawFail || test::isVisible("purchase_fail"); });
    player.capture(picturePrefix + "_success");
    player.clickWidget("purchase_success", 3);
    player.waitGone("purchase_success");
}

using StoreRun = test::GameRunTest;

// The last stage the script reached, for the failure message of a stuck run.
std::string stage;
void mark(test::GamePlayer& player, const char* name) {
    player.act([name] { stage = name; });
}

// Disabled for now: the script does not fit one run under the sanitizers; it gets through the
// shop, the second chance bought in the store and its purchase windows, then runs out of passes
// while solving on.
TEST_F(StoreRun, DISABLED_TheShopTheStoreAndTheSecondChanceSurviveARestart) {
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
    clickAt(player, [](int& x, int& y) {
        auto* packs = dynamic_cast<gcWindow_Pack*>(test::loadedWindow("Packs"));
        return packs != nullptr && !packs->pages.items.empty() && cardPoint(packs->pages.items.front(), 0, x, y);
    });
    startLevelFromList(player, 0, true);

    mark(player, "level 1");
    // The puzzle screen's store button (up while no hint is held) opens the shop over the level.
    player.waitFor([] {
        gcControl_ButtonStore* store = storeButton();
        if (store == nullptr || store->button == nullptr) {
            return false;
        }
        const QEL::JS_VECTOR3& at = store->button->transform->position;
        return std::abs(at.x - store->shown.x) < 0.5f && std::abs(at.y - store->shown.y) < 0.5f;
    });
    clickAt(player, [](int& x, int& y) {
        gcControl_ButtonStore* store = storeButton();
        if (store == nullptr || store->button == nullptr) {
            return false;
        }
        const QEL::JS_TRANSFORM world = store->button->transform->world();
        x = static_cast<int>(world.position.x + 0.5f);
        y = static_cast<int>(world.position.y + 0.5f);
        return true;
    });
    player.waitShown("Shop");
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

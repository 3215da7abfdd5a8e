// The cards and questions of the menu screens in the real game, reached as a player reaches them
// from a first start: the pack list with the packs still closed, the question a closed pack asks,
// a pack sold for coins with its price and the player's coins, what it says without the coins and
// the question it asks with them, the tutorial list with its card, the shop, and the question
// before a profile is deleted, with its name. Each is written as a picture cards_<screen>.png into
// the build folder.

#include "engine/ui/label.h"
#include "engine/ui/pages.h"
#include "engine/ui/widget.h"
#include "engine/ui/window.h"
#include "game/app/app_context.h"
#include "game/app/game_profile.h"
#include "game/app/pack_list.h"
#include "game/screens/pack_tutorial.h"
#include "game/screens/pack_window.h"
#include "game/screens/players.h"
#include "game/screens/sidebar.h"
#include "run_steps.h"
#include "support/game_player.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using MenuCards = test::GameRunTest;

// The pack card's widgets (assets/levels/pack_card.xml).
constexpr std::int32_t kClosedSeal = 17;
constexpr std::int32_t kRequired = 6;
constexpr std::int32_t kProgress = 10;
constexpr std::int32_t kPrice = 9;
constexpr std::int32_t kPriceToOpen = 21;
constexpr std::int32_t kCoins = 19;
constexpr std::int32_t kLessons = 22;
// What an open card without a footer of its own must not show: the closed face, its picture, veil
// and seal; the star won, the star to earn, the coin and the price seal.
constexpr std::int32_t kNotOnAnOpenCard[] = {2, 12, 16, 17, 13, 14, 15, 8};

// The widget is drawn: windows and cards draw their widgets one by one, each by its own flag.
bool drawn(QEL::JC_GUI_OBJECT* root, std::int32_t id) {
    QEL::JC_GUI_OBJECT* widget = root != nullptr ? root->findById(id) : nullptr;
    return widget != nullptr && widget->visible;
}

bool drawn(JCPagesItem* card, std::int32_t id) { return card->gui != nullptr && drawn(card->gui->rootWidget, id); }

bool windowShows(const std::string& window, std::int32_t id) {
    JCWindow* loaded = test::loadedWindow(window);
    return loaded != nullptr && drawn(loaded->gui->rootWidget, id);
}

std::wstring labelText(QEL::JC_GUI_OBJECT* root, std::int32_t id) {
    auto* label = root != nullptr ? root->findWidget<QEL::JC_GUI_WLABEL>(id) : nullptr;
    return label != nullptr ? label->text : L"<none>";
}

std::wstring messageOf(const std::string& window) {
    JCWindow* loaded = test::loadedWindow(window);
    return loaded != nullptr ? labelText(loaded->gui->rootWidget, 2) : L"<none>";
}

std::deque<JCPagesItem*> packCards() { return dynamic_cast<gcWindow_Pack*>(test::loadedWindow("Packs"))->pages.items; }

struct ClosedCard {
    bool seal = false;
    std::wstring required;
    std::wstring progress;
};

TEST_F(MenuCards, ClosedPacksTheTutorialCardAndTheQuestionsShowWhatIsInPlay) {
    test::GamePlayer player;
    std::vector<ClosedCard> closed;
    std::wstring closedQuestion, buyQuestion, noCoinsNotice, deleteName;
    std::wstring price, coins, coinsAfterGift, lessons;
    bool priceSaysToOpen = false, questionBeforeNotice = false;
    std::vector<std::int32_t> tutorialMarks;
    bool offerInSidebar = true, offerInShop = true, noMoneyShown = false, keptAfterNo = false;

    run::newProfile(player, "Ada");
    player.act([&] {
        for (JCPagesItem* card : packCards()) {
            if (drawn(card, 2)) {
                closed.push_back({drawn(card, kClosedSeal), drawn(card, kRequired) ? labelText(card->gui->rootWidget, kRequired) : L"",
                                  drawn(card, kProgress) ? labelText(card->gui->rootWidget, kProgress) : L""});
            }
        }
        offerInSidebar = windowShows("Sidebar", gcWindow_Sidebar::kOfferwall);
    });
    player.capture("cards_packs");

    // A closed pack says what opens it.
    run::clickUntilShown(player, [](int& x, int& y) { return run::packCardPoint(1, x, y); }, "confirm_pack_is_close");
    player.act([&] { closedQuestion = messageOf("confirm_pack_is_close"); });
    player.capture("cards_pack_closed");
    player.clickWidget("confirm_pack_is_close", 3);
    player.waitGone("confirm_pack_is_close");

    // A pack sold for coins (as a profile that has one locked holds it) shows its price as the
    // closed packs show their stars, and the coins the player has. Without the coins, a click says
    // at once how many are missing; with them, it asks with the price.
    player.act([&] {
        test::runningServices()->packs.group(JCPackList::kNormalGroup)[2].properties.setBool("is_lock", true);
        test::loadedWindow("Packs")->onRefresh();
        JCPagesItem* card = packCards()[2];
        price = drawn(card, kPrice) && drawn(card, 15) ? labelText(card->gui->rootWidget, kPrice) : L"";
        priceSaysToOpen = drawn(card, kPriceToOpen) && labelText(card->gui->rootWidget, kPriceToOpen) == L"to open";
        coins = drawn(card, kCoins) ? labelText(card->gui->rootWidget, kCoins) : L"";
    });
    player.capture("cards_packs_one_for_coins");
    run::clickUntilShown(player, [](int& x, int& y) { return run::packCardPoint(2, x, y); },
                         "confirm_pack_buy_dont_have_money");
    player.act([&] {
        noMoneyShown = true;
        questionBeforeNotice = questionBeforeNotice || test::isVisible("confirm_pack_buy");
        noCoinsNotice = messageOf("confirm_pack_buy_dont_have_money");
    });
    player.capture("cards_pack_buy_no_coins");
    player.clickWidget("confirm_pack_buy_dont_have_money", 3);
    player.waitGone("confirm_pack_buy_dont_have_money");
    player.act([&] {
        run::profile()->addStatistic("money", 400);
        test::loadedWindow("Packs")->onRefresh();
        coinsAfterGift = labelText(packCards()[2]->gui->rootWidget, kCoins);
    });
    run::clickUntilShown(player, [](int& x, int& y) { return run::packCardPoint(2, x, y); }, "confirm_pack_buy");
    player.act([&] { buyQuestion = messageOf("confirm_pack_buy"); });
    player.capture("cards_pack_buy");
    player.clickWidget("confirm_pack_buy", 4);
    player.waitGone("confirm_pack_buy");

    // The tutorial list through the side bar.
    player.clickWidget("Sidebar", gcWindow_Sidebar::kTutorials);
    player.waitShown("Tutorial");
    player.waitFor([] { return !test::isVisible("Packs") && test::screenStill(); });
    player.act([&] {
        for (JCPagesItem* card : dynamic_cast<gcWindow_PackTutorial*>(test::loadedWindow("Tutorial"))->grid.items) {
            lessons += drawn(card, kLessons) ? labelText(card->gui->rootWidget, kLessons) : L"";
            for (const std::int32_t mark : kNotOnAnOpenCard) {
                if (drawn(card, mark)) {
                    tutorialMarks.push_back(mark);
                }
            }
        }
    });
    player.capture("cards_tutorial");

    // The shop through the side bar.
    player.clickWidget("Sidebar", gcWindow_Sidebar::kShop);
    player.waitShown("Shop");
    player.act([&] { offerInShop = windowShows("Shop", 9); });
    player.capture("cards_shop");
    player.clickWidget("Shop", 1);
    player.waitGone("Shop");

    // Back at the title, the profile list asks before it deletes Ada; no keeps her.
    player.clickWidget("Sidebar", gcWindow_Sidebar::kBack);
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top") && test::screenStill(); });
    run::clickAt(player, run::changePlayerPoint);
    player.waitShown("Players");
    run::clickAt(player, [](int& x, int& y) { return run::profileRowPoint(L"Ada", x, y); });
    player.clickWidget("Players", gcWindow_Players::kDeleteId);
    player.waitShown("Players_Confirm_Del");
    player.capture("cards_player_delete");
    player.clickWidget("Players_Confirm_Del", 4);
    player.waitGone("Players_Confirm_Del");
    player.act([&] {
        const std::vector<std::wstring> names = test::runningServices()->players.playerNames();
        keptAfterNo = names == std::vector<std::wstring>{L"Ada"};
    });
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    // Every closed pack shows the seal, the stars that open it and the stars the player has.
    ASSERT_EQ(closed.size(), 4u);
    const wchar_t* needed[] = {L"12", L"30", L"60", L"95"};
    for (std::size_t i = 0; i < closed.size(); ++i) {
        EXPECT_TRUE(closed[i].seal) << "pack " << i + 2;
        EXPECT_EQ(closed[i].required, needed[i]);
        EXPECT_EQ(closed[i].progress, L"Stars so far: 0");
    }
    EXPECT_NE(closedQuestion.find(L"12 stars"), std::wstring::npos) << testing::PrintToString(closedQuestion);
    // "400 (coin) to open", and the player's coins under it, as the closed packs show their stars.
    EXPECT_EQ(price, L"400");
    EXPECT_TRUE(priceSaysToOpen);
    EXPECT_EQ(coins, L"Your coins: 0");
    EXPECT_EQ(coinsAfterGift, L"Your coins: 400");
    // Without the coins no question is asked: the notice says what is missing, and how much.
    EXPECT_TRUE(noMoneyShown);
    EXPECT_FALSE(questionBeforeNotice);
    for (const wchar_t* part : {L"400 coins", L"you have 0", L"the 400 still missing"}) {
        EXPECT_NE(noCoinsNotice.find(part), std::wstring::npos) << testing::PrintToString(noCoinsNotice);
    }
    EXPECT_NE(buyQuestion.find(L"400 coins"), std::wstring::npos) << testing::PrintToString(buyQuestion);
    // The tutorial's card is open and has no stars or coins to count: its open face, and under its
    // rule the lessons it holds.
    EXPECT_TRUE(tutorialMarks.empty()) << testing::PrintToString(tutorialMarks);
    EXPECT_EQ(lessons, L"3 lessons");
    // No offer provider exists: nothing leads to the offer wall.
    EXPECT_FALSE(offerInSidebar);
    EXPECT_FALSE(offerInShop);
    EXPECT_TRUE(keptAfterNo);
}

}  // namespace

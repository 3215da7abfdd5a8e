// The game object's ad policy over fake providers: which providers the full-screen and banner
// queues take and in what turn, the no-ads flag of the run, ads asked for before the game centre
// reported, the ad delegate's roads, and that with no provider at all nothing but the queues moves.

#include "game_fixture.h"

#include "fake_ads.h"
#include "game/app/ad_manager.h"
#include "game/screens/offerwall.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using game_fixture::GameTest;

using test_ads::AdCall;
using test_ads::FakeAds;

// Every provider call the game makes goes to ads_, which records it in ads_.log. ready_ guards
// both attaching and detaching, so a base fixture that did not get ready leaves the game
// untouched.
class AdPolicy : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (ready_) {
            game_->setAdManager(&ads_);
        }
    }
    // The manager is cleared before the base tear-down runs, so the game stops pointing at ads_
    // before the base fixture ends its game.
    void TearDown() override {
        if (ready_) {
            game_->setAdManager(nullptr);
        }
        GameTest::TearDown();
    }
    // add registers providers by name, and log holds one AdCall per call in call order. As the
    // checks below read it, shown() picks out the providers of the log's show calls.
    FakeAds ads_;
};

// No provider is added, so no request, report or reward has a provider to reach. The log stays
// empty, both queues end empty, the no-ads flag stays off, and a reward of 0 leaves the new
// player's money at 0.
TEST_F(AdPolicy, WithoutAnyProviderRequestsOnlyTurnTheQueues) {
    context_->edition().setString("platform", "ios");  // banners also ask provider 0
    gcPlayer* player = addPlayer();
    game_->onGameCenterStatus1();
    game_->showAd("start_game");
    game_->showBannerAd();
    game_->onAdNext(0, false);
    game_->showVideoAd();
    game_->hideBanner();
    game_->onAdReward(0, 0);
    EXPECT_TRUE(ads_.log.empty());
    EXPECT_TRUE(game_->fullScreenAdQueue().empty());
    EXPECT_TRUE(game_->bannerAdQueue().empty());
    EXPECT_FALSE(game_->templatePlayer().inappBought());
    EXPECT_EQ(player->statistic().find("money")->intValue(), 0);
}

// Before the first game-centre report the request is only kept: adPending is true, adsReady is
// false and no provider is called. Each of the two reports then shows it again on the same
// provider, so the log holds two identical show calls and the request is still pending.
TEST_F(AdPolicy, AnAdAskedForBeforeTheGameCentreWaitsAndEveryReportAsksAgain) {
    ads_.add({"chartboost"});
    game_->showAd("start_game");
    EXPECT_TRUE(game_->adPending());
    EXPECT_FALSE(game_->adsReady());
    EXPECT_TRUE(ads_.log.empty());

    game_->onGameCenterStatus1();
    game_->onGameCenterStatus2();
    const AdCall fullScreen{AD_PROVIDER_CHARTBOOST, "show", AD_MODE_FULL_SCREEN, "start_game"};
    EXPECT_EQ(ads_.log, (std::vector<AdCall>{fullScreen, fullScreen}));
    EXPECT_TRUE(game_->adPending());
}

TEST_F(AdPolicy, FullScreenProvidersTakeTurnsAndTheNoAdsFlagKeepsOnlyTheThirdParty) {
    ads_.add({"chartboost", "admob", "iad_fs", "adcolony"});
    game_->onGameCenterStatus1();
    for (int i = 0; i < 3; ++i) {
        game_->showAd("from_game_to_menu");
    }
    // The shown providers are sorted before the check, so only which ones were shown counts, not
    // their turn. The fourth provider, adcolony, is never shown for a full-screen ad.
    std::vector<std::int32_t> shown = ads_.shown();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::int32_t>{AD_PROVIDER_IAD_FS, AD_PROVIDER_ADMOB, AD_PROVIDER_CHARTBOOST}));
    EXPECT_TRUE(game_->fullScreenAdQueue().empty());

    ads_.log.clear();
    // With the no-ads flag set, each full-screen request goes to the chartboost provider alone.
    game_->templatePlayer().setInappBought(true);
    game_->showAd("from_game_to_menu");
    game_->showAd("from_game_to_menu");
    EXPECT_EQ(ads_.shown(), (std::vector<std::int32_t>{AD_PROVIDER_CHARTBOOST, AD_PROVIDER_CHARTBOOST}));
}

TEST_F(AdPolicy, BannersRotateOnTheMobileCodeAndStopWithTheNoAdsFlag) {
    context_->edition().setString("platform", "ios");
    ads_.add({"admob", "iad", "flurry"});
    game_->showBannerAd();
    // The current banners are hidden first; provider 0 joins the queue last, so it shows first.
    EXPECT_EQ(ads_.log, (std::vector<AdCall>{{AD_PROVIDER_FLURRY, "hide", AD_MODE_BANNER, ""},
                                             {AD_PROVIDER_IAD, "hide", AD_MODE_BANNER, ""},
                                             {AD_PROVIDER_IAD, "show", AD_MODE_BANNER, ""}}));
    EXPECT_EQ(game_->bannerAdQueue(), std::vector<std::int32_t>{AD_PROVIDER_ADMOB});

    ads_.log.clear();
    // A next-report whose flag is true moves nothing; only false takes the next banner from the
    // queue.
    game_->onAdNext(0, true);
    EXPECT_TRUE(ads_.log.empty());
    game_->onAdNext(0, false);
    EXPECT_EQ(ads_.shown(), std::vector<std::int32_t>{AD_PROVIDER_ADMOB});
    EXPECT_TRUE(game_->bannerAdQueue().empty());
    game_->onAdNext(0, false);  // an empty queue asks for a new banner round
    EXPECT_EQ(ads_.shown(), (std::vector<std::int32_t>{AD_PROVIDER_ADMOB, AD_PROVIDER_IAD}));

    ads_.log.clear();
    // The no-ads flag stops showBannerAd before it makes any provider call.
    game_->templatePlayer().setInappBought(true);
    game_->showBannerAd();
    EXPECT_TRUE(ads_.log.empty()) << "not even the current banner is hidden";
}

// Rewards go only to the current player. With the level paused, an opened ad hides the iad banner,
// and a closed one resumes play. The closed ad then tells its own provider first and ends with a
// video call to adcolony. Only the first and last of those calls are pinned.
TEST_F(AdPolicy, TheAdDelegateRewardsMutesResumesAndPreparesAsTheLevelAllows) {
    ads_.add({"admob", "iad", "adcolony", "sponsorpay"});
    // The offerwall window is registered under the name that onOfferAvailable is later checked
    // through.
    add<gcWindow_Offerwall>("Offerwall");

    game_->onAdReward(25, 0);  // no profile: dropped
    gcPlayer* player = addPlayer();
    game_->onAdReward(25, 0);
    EXPECT_EQ(player->statistic().find("money")->intValue(), 25);

    startLevel();
    game_->gameplay().pause();
    ads_.log.clear();
    game_->onAdOpened();
    EXPECT_EQ(ads_.log, (std::vector<AdCall>{{AD_PROVIDER_IAD, "hide", AD_MODE_BANNER, ""}}));
    ads_.log.clear();
    game_->onAdClosed(AD_PROVIDER_ADMOB);
    EXPECT_FALSE(game_->gameplay().isPaused());
    // The size check keeps front() and back() from running on a log with fewer than two calls.
    ASSERT_GE(ads_.log.size(), 2u);
    EXPECT_EQ(ads_.log.front(), (AdCall{AD_PROVIDER_ADMOB, "closed", -1, ""}));
    EXPECT_EQ(ads_.log.back(), (AdCall{AD_PROVIDER_ADCOLONY, "video", -1, ""}));

    // During a level a banner is prepared only when the edition allows ads in play; full-screen
    // ads never.
    ads_.log.clear();
    game_->onGameplayAd(AD_PROVIDER_ADMOB, AD_MODE_BANNER);
    game_->onGameplayAd(AD_PROVIDER_ADMOB, AD_MODE_FULL_SCREEN);
    EXPECT_TRUE(ads_.log.empty());
    context_->edition().setString("gameplay_ad", "true");
    game_->onGameplayAd(AD_PROVIDER_ADMOB, AD_MODE_BANNER);
    // Once closeLevel ends the level, the full-screen prepare after it goes through. The banner
    // prepare before it went through only because gameplay_ad had been set to true.
    game_->gameplay().closeLevel();
    game_->onGameplayAd(AD_PROVIDER_ADMOB, AD_MODE_FULL_SCREEN);
    EXPECT_EQ(ads_.log, (std::vector<AdCall>{{AD_PROVIDER_ADMOB, "prepare", AD_MODE_BANNER, ""},
                                             {AD_PROVIDER_ADMOB, "prepare", AD_MODE_FULL_SCREEN, ""}}));

    game_->onOfferAvailable(AD_PROVIDER_SPONSORPAY);
    // dynamic_cast yields null if the window named Offerwall is of another type, and the assertion
    // stops the test before it is read.
    auto* wall = dynamic_cast<gcWindow_Offerwall*>(windows().find("Offerwall"));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->offers, std::vector<std::int32_t>{AD_PROVIDER_SPONSORPAY});
}

}  // namespace

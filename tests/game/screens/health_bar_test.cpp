// The health bar from its shipped window file: the lives and the refill countdown it shows, its
// refresh once per second of frame time, and the note a click flashes.
#include "game/screens/bar_health.h"

#include "game/screens/window_factory.h"

#include "engine/ui/label.h"
#include "game/app/game_profile.h"
#include "title_screens_fixture.h"

namespace {

using title_screens::ShippedWindows;

class FixedClock : public gcWallClock {
public:
    std::int64_t seconds() const override { return now; }
    std::int64_t now = 1'000'000;
};

class HealthBar : public ShippedWindows {
protected:
    // A current profile of five lives on the fixed clock; it has lost the given number of lives
    // just now, each coming back after the refill period.
    gcPlayer* addPlayer(std::int32_t lost, std::int64_t period) {
        auto* player = static_cast<gcPlayer*>(hub().players.addPlayer(std::make_unique<gcPlayer>(clock_)));
        player->setName(L"tester");
        player->setItem("life", 5);
        player->health().setLives(5);
        player->health().setRefillPeriod(period);
        for (std::int32_t i = 0; i < lost; ++i) {
            player->health().spendLife();
        }
        hub().players.selectPlayer(player);
        return player;
    }

    FixedClock clock_;
};

TEST(HealthBarText, CountdownTable) {
    struct Case {
        double seconds;
        const wchar_t* text;
    };
    const Case cases[] = {
        {125.7, L"02:05"}, {3725.0, L"01:02:05"}, {59.99, L"00:59"}, {3600.0, L"01:00:00"},
        {0.0, L"Full"},    {-4.0, L"Full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(gcWindow_BarHealth::countdownText(c.seconds, L"Full"), c.text);
    }
}

TEST(HealthBarWindow, TheGamesCreatorMakesItUnderItsType) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<w _type="GG_WINDOW_HEALTH" _name="Heart"><GUI/></w>)"));
    std::unique_ptr<JCWindow> window(createWindowFromXml(document));
    auto* bar = dynamic_cast<gcWindow_BarHealth*>(window.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->name, "Heart");
    // Without its labels the bar has nothing to show and refreshes quietly.
    EXPECT_EQ(bar->livesLabel, nullptr);
    EXPECT_EQ(bar->timerLabel, nullptr);
    bar->refresh();
    std::unique_ptr<JCWindow> registered(JCWindowRegistry::create("GG_WINDOW_HEALTH"));
    EXPECT_EQ(registered, nullptr);
}

TEST_F(HealthBar, ShowsTheLivesAndTheCountdownOrTheFullText) {
    auto* bar = load<gcWindow_BarHealth>("heart.xml");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->livesLabel, nullptr);
    ASSERT_NE(bar->timerLabel, nullptr);
    // Label 2's text in the file is the key of the full text.
    EXPECT_EQ(bar->fullText, hub().strings.getWide("label_lives_full"));
    EXPECT_NE(bar->fullText, L"label_lives_full");

    // Without a profile the labels keep what they had.
    const std::wstring before = bar->livesLabel->text;
    windows().show("Heart", true);
    EXPECT_EQ(bar->livesLabel->text, before);
    bar->hide(true);
    settle(2);

    gcPlayer* player = addPlayer(0, 130);
    windows().show("Heart", true);
    EXPECT_EQ(bar->livesLabel->text, L"5");
    EXPECT_EQ(bar->timerLabel->text, bar->fullText);
    bar->hide(true);
    settle(2);

    // Two lives lost: 130 s to go, 4.3 of them already counted down.
    player->health().spendLife();
    player->health().spendLife();
    player->health().countDown(4.3);
    ASSERT_NEAR(player->health().countdown(), 125.7, 1e-9);
    windows().show("Heart", true);
    EXPECT_EQ(bar->livesLabel->text, L"3");
    EXPECT_EQ(bar->timerLabel->text, L"02:05");
}

TEST_F(HealthBar, RefreshesOncePerSecondOfFrameTime) {
    auto* bar = load<gcWindow_BarHealth>("heart.xml");
    ASSERT_NE(bar, nullptr);
    gcPlayer* player = addPlayer(1, 3725);
    windows().show("Heart", true);
    EXPECT_EQ(bar->timerLabel->text, L"01:02:05");
    QEL::gEngineCallbacks.frameTime = 0.25f;
    for (std::int32_t second = 1; second <= 3; ++second) {
        SCOPED_TRACE(second);
        player->health().setLives(second);
        settle(3);  // 0.75 s: not yet
        EXPECT_NE(bar->livesLabel->text, std::to_wstring(second));
        settle(1);  // the second is full
        EXPECT_EQ(bar->livesLabel->text, std::to_wstring(second));
    }
}

TEST_F(HealthBar, AClickFlashesTheNote) {
    load("title.xml");
    auto* bar = load<gcWindow_BarHealth>("heart.xml");
    JCWindow* note = load("feedback_heart.xml");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(note, nullptr);
    addPlayer(1, 1200);
    windows().show("Title", true);
    windows().show("Heart", true);
    settle(2);

    clickAt(880, 60);
    ASSERT_TRUE(visible("FeedBack_Heart"));
    EXPECT_TRUE(note->inTransition);  // opening
    // Half-way in: the picture of the menu screen with the bar and the note.
    settle(15);
    ASSERT_TRUE(visible("FeedBack_Heart"));
    ASSERT_NO_FATAL_FAILURE(writePicture("heart"));

    // As soon as it is in, it closes again and leaves the stack; the bar stays.
    settle(120);
    EXPECT_FALSE(visible("FeedBack_Heart"));
    EXPECT_FALSE(note->closures.onShown);
    EXPECT_TRUE(visible("Heart"));

    // A second click flashes it again.
    clickAt(880, 60);
    EXPECT_TRUE(visible("FeedBack_Heart"));
}

}  // namespace

// The level finish window: the figures and the star picture a result shows, the stars that appear
// one by one, the label formats reused at every showing, the three ways on (next level, restart
// without a life, level list) and the hand-over of the result from a won level. Then the
// confirmations a level's end opens, shipped and answered.

#include "play_windows_fixture.h"

#include "engine/graphics/bots.h"
#include "engine/ui/gui_bots.h"
#include "game/screens/game_finish.h"

#include <pugixml.hpp>

namespace {

using play_windows::PlayWindowsTest;

// Fixture for the level finish window. Its setup loads the level and tutorial finish windows and
// the restart confirmation. Its helpers win a level into a chosen finish window and read widget
// visibility and bot delays.
class GameFinish : public PlayWindowsTest {
protected:
    void SetUp() override {
        PlayWindowsTest::SetUp();
        // When the base fixture is not ready, nothing is loaded and each test's own steps run
        // against an empty window list.
        if (!ready_) {
            return;
        }
        // Only the level finish window is kept in a member. Tests reach the tutorial finish and
        // the restart confirmation by their names, "Tutorial_Finish" and
        // "Confirm_Restart_In_Finish".
        finish_ = load<gcWindow_GameFinish>("gp_finish.xml");
        ASSERT_NE(finish_, nullptr);
        ASSERT_NE(load<gcWindow_GameFinish>("tutorial_finish.xml"), nullptr);
        ASSERT_NE(load<JCWindow_Confirm>("confirm_restart_in_finish.xml"), nullptr);
    }

    // The level won with that record and its window shown.
    gcWindow_GameFinish* won(const std::string& levelId, const gcLevelResult& result, const char* name = "GP_Finish") {
        // Starts the level before the window is filled, so the window reads the level that is now
        // running.
        play(levelId);
        auto* window = dynamic_cast<gcWindow_GameFinish*>(windows().find(name));
        // The record is copied into the fixture member before its address goes to showResult. The
        // window keeps that pointer (the hand-over test compares it), so the record must outlive
        // this call.
        result_ = result;
        window->showResult(&result_);
        // The window is shown through the manager and settled, so the returned window is already
        // on screen with its buttons live.
        windows().show(name);
        settle();
        EXPECT_TRUE(visible(name));
        return window;
    }
    // True when the widget with that id in the window's GUI is visible.
    bool shown(JCWindow* window, std::int32_t id) { return window->gui->rootWidget->findById(id)->visible; }
    // Start delays of the bots in the window's bot list, in order.
    static std::vector<float> delays(JCWindow* window) {
        // Each object of the window's bot list is read as a JCBot, in list order. Tests compare
        // the whole list, so both order and count matter.
        std::vector<float> found;
        for (QEL::JC_BASE* object : window->bots.objects()) {
            found.push_back(static_cast<JCBot*>(object)->startDelay());
        }
        return found;
    }

    // The level finish window, kept from setup for direct calls.
    gcWindow_GameFinish* finish_ = nullptr;
    // Backing store for the record that `won` hands to a window.
    gcLevelResult result_;
};

TEST_F(GameFinish, ShowsTheFiguresThePictureOfTheStarsAndTheStarsOneByOne) {
    struct Case {
        const char* level;
        gcLevelResult result;
        float best;  // the level's stored best time when the window fills
        std::wstring time, bestTime;
        std::int32_t stars;
    };
    // Times are truncated to whole seconds. 75.4 gives 75 s, shown as 01:15, and 130.9 gives
    // 02:10. 3725 s is 1 h 2 min 5 s, so it takes the hour form 01:02:05, while 600 stays 10:00.
    const Case cases[] = {
        // A new best time: the win stored the level time as the best before the window filled.
        {"pack01.01_leaf", {false, 75.4f, 0, 1, 1, 3, 120}, 75.4f, L"01:15", L"01:15", 3},
        {"pack01.03_mountain", {false, 130.9f, 1, 2, 0, 2, 45}, 62.0f, L"02:10", L"01:02", 2},
        {"pack01.07_bonsai", {false, 3725.0f, 5, 0, 0, 0, 0}, 600.0f, L"01:02:05", L"10:00", 1},
    };
    gcPlayer* player = addPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The stored coins are set to the after-win sum (560 plus the level's coins), and the
        // player-money label must show exactly that stored figure.
        player->statistic().setInt("money", 560 + c.result.levelMoney);
        play(c.level);
        // The best time is written after play() and before showResult, so the window reads this
        // value as the level's best.
        level()->properties.setFloat("time", c.best);
        finish_->showResult(&c.result);
        EXPECT_EQ(text(finish_, gcWindow_GameFinish::kTimeId), c.time);
        EXPECT_EQ(text(finish_, gcWindow_GameFinish::kBestTimeId), c.bestTime);
        EXPECT_EQ(text(finish_, gcWindow_GameFinish::kHintsUsedId), std::to_wstring(c.result.hintsUsed));
        EXPECT_EQ(text(finish_, gcWindow_GameFinish::kErrorsId), std::to_wstring(c.result.errors));
        EXPECT_EQ(text(finish_, gcWindow_GameFinish::kLevelMoneyId), std::to_wstring(c.result.levelMoney));
        EXPECT_EQ(text(finish_, gcWindow_GameFinish::kPlayerMoneyId), std::to_wstring(560 + c.result.levelMoney));
        const std::wstring number = std::to_wstring(level()->properties.find("number")->intValue());
        EXPECT_EQ(text(finish_, gcWindow_GameFinish::kNumberId), L"Level " + number + L" solved");
        // Star pictures have ids 31 to 33, and only the one matching the star count shows. A
        // 2-star result shows id 32 alone.
        for (std::int32_t stars = 1; stars <= 3; ++stars) {
            EXPECT_EQ(shown(finish_, 30 + stars), stars == c.stars) << "picture of " << stars;
        }
        for (std::int32_t star : {40, 41, 42}) {
            EXPECT_FALSE(shown(finish_, star));  // not before the window has opened
        }

        // Opening the window is what starts the stars, so no bot exists until frames have passed.
        windows().show("GP_Finish");
        EXPECT_TRUE(finish_->bots.empty());
        // At the 60 frames a second this count implies, 18 frames are the 0.3 s fade-in.
        frames(18);  // the fade-in (0.3 s) has just ended: the first star is on its way
        // Each star gets two bots with the same delay, and the stars come 0.45 s apart. Two stars
        // keep the first four entries: 0, 0, 0.45, 0.45.
        const std::vector<float> expected = {0.0f, 0.0f, 0.45f, 0.45f, 0.9f, 0.9f};
        EXPECT_EQ(delays(finish_), std::vector<float>(expected.begin(), expected.begin() + 2 * c.stars));
        // Another 90 frames (1.5 s) pass the last star's 0.9 s delay, so every earned star is
        // visible by now.
        frames(90);
        for (std::int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(shown(finish_, 40 + i), i < c.stars) << "star " << i;
        }
        // Hidden and settled so the next case opens the window afresh.
        finish_->hide(true);
        settle();
    }
}

TEST_F(GameFinish, NextStartsTheNextLevelOrAfterTheLastOneFadesToThePackOrTutorialList) {
    addPlayer();
    struct Case {
        const char* level;
        const char* window;
        const char* nextLevel;  // the level then running; null: the screen below
        const char* screen;
        bool brokenNext;  // the next card has no level file
    };
    // The tutorial pack ends on the sun level, so Next there returns to the tutorial list rather
    // than starting a level.
    const Case cases[] = {
        {"pack01.03_mountain", "GP_Finish", "pack01.04_lantern", nullptr, false},
        {"pack01.12_fuji", "GP_Finish", nullptr, "Packs", false},
        {"tutorial01.03_sun", "Tutorial_Finish", nullptr, "Tutorial", false},
        {"tutorial01.01_tree", "Tutorial_Finish", "tutorial01.02_house", nullptr, false},
        // A card without a level file behind it ends the pack like its last level.
        {"pack01.03_mountain", "GP_Finish", nullptr, "Packs", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        play(c.level);
        // A card of the grid without a level file keeps the default level's name and path.
        JCLevel* next = hub().packs.currentPack()->nextLevel();
        const std::string name = next->properties.find("name")->text();
        const std::string path = next->properties.find("path")->text();
        if (c.brokenNext) {
            // Gives the card the default level's name and an empty path, which is how a card
            // without a level file stands.
            next->properties.setString("name", defaultLevel().properties.find("name")->text());
            next->properties.setString("path", "");
        }
        auto* window = won(c.level, {false, 10.0f, 0, 0, 0, 0, 0}, c.window);
        window->onButtonClicked(gcWindow_GameFinish::kNextId);
        // The long settle lets the fade transition run to its end before anything is checked.
        settleLong();
        EXPECT_FALSE(visible(c.window));
        EXPECT_FALSE(visible("Fade_Transition"));
        // Once the fade has ended, no shown-callback may stay attached to the fade window.
        EXPECT_FALSE(windows().find("Fade_Transition")->closures.onShown);
        if (c.nextLevel != nullptr) {
            EXPECT_EQ(level()->properties.find("name")->text(), c.nextLevel);
            EXPECT_TRUE(game_->gameplay().isActive());
        } else {
            EXPECT_TRUE(visible(c.screen));
            EXPECT_FALSE(game_->gameplay().isActive());
        }
        next->properties.setString("name", name);
        next->properties.setString("path", path);
        // Iterates a copy of the visible list, so the loop does not depend on whether hide edits
        // that list.
        for (JCWindow* shown : std::vector<JCWindow*>(windows().visible)) {
            shown->hide(true);
        }
        settle();
    }
}

TEST_F(GameFinish, RestartAsksFirstAndCostsNoLifeAndTheListButtonFadesToTheLevelList) {
    // Two lives are given so the test can show that a confirmed restart leaves them at 2.
    gcPlayer* player = playerWithLives(2);
    won("pack01.02_teacup", {false, 10.0f, 1, 0, 0, 0, 0});
    // Clears earlier calls, so only this restart is counted.
    tutorials_.calls.clear();
    finish_->onButtonClicked(gcWindow_GameFinish::kRestartId);
    settle();
    auto* confirm = dynamic_cast<JCWindow_Confirm*>(windows().findVisible("Confirm_Restart_In_Finish"));
    ASSERT_NE(confirm, nullptr);
    // No keeps the finish window up and makes no restart call.
    confirm->onButtonClicked(JCWindow_Confirm::kNoId);
    settle();
    EXPECT_TRUE(visible("GP_Finish"));
    EXPECT_TRUE(tutorials_.calls.empty());

    // The same confirmation object is asked again. Yes brings exactly one "restart" call.
    finish_->onButtonClicked(gcWindow_GameFinish::kRestartId);
    settle();
    confirm->onButtonClicked(JCWindow_Confirm::kYesId);
    settle();
    EXPECT_EQ(tutorials_.calls, std::vector<std::string>{"restart"});
    EXPECT_FALSE(visible("GP_Finish"));
    EXPECT_EQ(player->health().lives(), 2);

    // Shown again so the level-list button can be pressed from a fresh finish window.
    windows().show("GP_Finish");
    settle();
    finish_->onButtonClicked(gcWindow_GameFinish::kLevelListId);
    settleLong();
    EXPECT_FALSE(visible("GP_Finish"));
    EXPECT_TRUE(visible("Levels"));
    EXPECT_FALSE(visible("Fade_Transition"));
    EXPECT_FALSE(windows().find("Fade_Transition")->closures.onShown);
}

// Star widgets may be any widget (only an image has texture halves), and the window may be shown
// before any result reached it.
TEST_F(GameFinish, StarsThatAreNotImagesStillAppearAndAWindowWithoutAResultShowsNoStars) {
    // Star 40 is a label and star 41 an image. Id 42 is not in the GUI, so only two stars are
    // collected.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<w _type="TWindow_GameFinish" _name="Plain" _typeOpen="SH_MOMENTAL">
        <GUI><WLABEL ID="40" FONT="f" FONT_TEXTURE="t" TEXT="*"/><IMAGE ID="41"/></GUI>
        <settings><param key="star_one" value="40"/><param key="star_two" value="41"/>
          <param key="star_three" value="42"/><param key="star_time" value="0.5"/></settings></w>)"));
    auto* plain = dynamic_cast<gcWindow_GameFinish*>(windows().createWindow(document));
    ASSERT_NE(plain, nullptr);
    // A window built straight from XML gets its game and manager set by hand, and it is added to
    // the loaded list so show() can find it by name.
    plain->game = game_.get();
    plain->manager = &windows();
    windows().loaded.push_back(plain);
    EXPECT_EQ(plain->stars.size(), 2u);  // the list ends at the missing third

    // Shown before any result reached it: no star bots are made.
    windows().show("Plain");
    frames(2);
    EXPECT_TRUE(plain->bots.empty());
    plain->hide(true);
    settle();

    const gcLevelResult perfect{false, 5.0f, 0, 0, 0, 0, 0};
    // With a zero-fault record and star_time 0.5, calling onShown directly builds the bots: two
    // per star, 0.5 s apart.
    plain->showResult(&perfect);
    plain->onShown();
    EXPECT_EQ(delays(plain), (std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f}));
    windows().show("Plain");
    // 40 frames cover the 0.5 s delay of the second star.
    frames(40);
    EXPECT_TRUE(shown(plain, 40));
    EXPECT_TRUE(shown(plain, 41));
}

TEST_F(GameFinish, AWonLevelHandsItsResultToTheFinishWindowAndOpensItLater) {
    addPlayer();
    play("pack01.05_fish");
    // Winning fills the finish window with a pointer to the gameplay's own result and its number
    // label right away, but the window itself opens only later.
    game_->gameplay().endLevel(true);
    EXPECT_EQ(finish_->result, &game_->gameplay().result());
    EXPECT_EQ(text(finish_, gcWindow_GameFinish::kNumberId), L"Level 5 solved");
    EXPECT_FALSE(visible("GP_Finish"));
    // Polls up to 600 frames for the delayed opening.
    for (int i = 0; i < 600 && !visible("GP_Finish"); ++i) {
        frames(1);
    }
    EXPECT_TRUE(visible("GP_Finish"));
}

// ------------------------------------------------------------------------------ a lost level

class LevelLost : public PlayWindowsTest {
protected:
    void SetUp() override {
        PlayWindowsTest::SetUp();
        if (!ready_) {
            return;
        }
        // The four confirmations a loss can open, each reached later by name.
        for (const char* file : {"confirm_secondchance.xml", "confirm_secondchancebuy.xml", "confirm_restart_finish.xml",
                                 "confirm_restart_health_is_empty.xml"}) {
            ASSERT_NE(load<JCWindow_Confirm>(file), nullptr);
        }
        // The edition without the store: the catalogue sells the second chance for money.
        hub().storeItems.load(repository_.find("data/share/main/other store.xml")->getXml()->document_element());
    }
    // The confirmation standing on top once its show delay has passed.
    std::string asked() {
        // Waits 150 frames for the show delay, then returns the front visible window's name. It
        // returns empty when nothing is shown.
        frames(150);
        return windows().visible.empty() ? std::string() : windows().visible.front()->name;
    }
    void answer(std::int32_t button) {
        // Presses the button on whichever confirmation is in front.
        auto* confirm = dynamic_cast<JCWindow_Confirm*>(windows().visible.front());
        ASSERT_NE(confirm, nullptr);
        confirm->onButtonClicked(button);
    }
};

TEST_F(LevelLost, TheShippedConfirmationsLeadToARestartTheOfferOrTheLevelList) {
    enum Outcome { restarted, left, playedOn, shopped };
    struct Case {
        const char* name;
        std::int32_t lives;  // before the loss, which spends one
        std::int32_t money;  // the second chance costs 150
        bool offer;          // the second-chance offer is in the window list
        std::vector<std::pair<std::string, std::int32_t>> answers;  // the window asked, the button
        Outcome outcome;
        std::int32_t livesAfter;
        std::int32_t moneyAfter;
    };
    // Button meanings as these cases use them. In the offer window, 3 tries again, 4 opens the buy
    // window and 5 leaves. In the buy window, 3 buys and 4 declines. In the other two windows, 3
    // restarts or opens the shop and 4 leaves.
    const Case cases[] = {
        {"offer, try again", 2, 150, true, {{"Confirm_SecondChance", 3}}, restarted, 1, 150},
        {"offer, leave", 2, 150, true, {{"Confirm_SecondChance", 5}}, left, 1, 150},
        {"offer, not bought, offer again",
         2,
         150,
         true,
         {{"Confirm_SecondChance", 4}, {"Confirm_SecondChanceBuy", 4}, {"Confirm_SecondChance", 5}},
         left,
         1,
         150},
        {"offer, bought with money: the lost life back, the level goes on",
         2,
         200,
         true,
         {{"Confirm_SecondChance", 4}, {"Confirm_SecondChanceBuy", 3}},
         playedOn,
         2,
         50},
        {"offer, no life left, the shop",
         1,
         150,
         true,
         {{"Confirm_SecondChance", 3}, {"confirm_restart_health_is_empty", 3}},
         shopped,
         0,
         150},
        {"too little money, no offer", 2, 149, true, {{"Confirm_Restart_Finish", 4}}, left, 1, 149},
        {"no offer, restart", 2, 150, false, {{"Confirm_Restart_Finish", 3}}, restarted, 1, 150},
        {"no offer, leave", 2, 150, false, {{"Confirm_Restart_Finish", 4}}, left, 1, 150},
        {"no offer, no life", 1, 150, false, {{"confirm_restart_health_is_empty", 4}}, left, 0, 150},
    };
    // Starts with no lives; each case then sets its own lives and coins.
    gcPlayer* player = playerWithLives(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JCWindow* offer = windows().find("Confirm_SecondChance");
        // Renaming the offer window makes lookups by its name fail, which stands for an edition
        // without the offer. The name is restored at the end of the case.
        if (!c.offer) {
            offer->name = "Confirm_SecondChance_Aside";
        }
        player->health().setLives(c.lives);
        player->statistic().setInt("money", c.money);
        play("pack01.01_leaf");
        tutorials_.calls.clear();
        game_->gameplay().endLevel(false);
        // The loss spends one life before anything is asked. In the bought case that is 2 to 1,
        // then the purchase brings it back to 2 and coins go from 200 to 50.
        EXPECT_EQ(player->health().lives(), c.lives - 1);
        for (const auto& [window, button] : c.answers) {
            // A wrong window stops the case at once, since later answers would go to the wrong
            // buttons.
            ASSERT_EQ(asked(), window);
            if (window == "Confirm_SecondChanceBuy") {
                // Widget 2 of the buy window carries the price read from the loaded catalogue.
                EXPECT_NE(text(windows().visible.front(), 2).find(L"150"), std::wstring::npos)
                    << "the catalogue's price";
            }
            answer(button);
        }
        settleLong();
        switch (c.outcome) {
            case restarted:
                EXPECT_EQ(tutorials_.calls, std::vector<std::string>{"restart"});
                EXPECT_TRUE(game_->gameplay().isActive());
                break;
            case left:
                EXPECT_TRUE(visible("Levels"));
                EXPECT_FALSE(game_->gameplay().isActive());
                break;
            case shopped:
                EXPECT_TRUE(visible("Levels"));
                EXPECT_TRUE(visible("Shop")) << "the edition without a store sells lives for coins";
                EXPECT_FALSE(game_->gameplay().isActive());
                break;
            case playedOn:
                EXPECT_TRUE(tutorials_.calls.empty());
                EXPECT_TRUE(game_->gameplay().isActive());
                EXPECT_FALSE(game_->gameplay().isEnded());
                EXPECT_FALSE(game_->gameplay().isPaused());
                EXPECT_EQ(game_->gameplay().result().errors, 0);
                break;
        }
        EXPECT_EQ(player->health().lives(), c.livesAfter);
        EXPECT_EQ(player->money(), c.moneyAfter);
        // A played-on level is still running, so it is closed before the next case starts another.
        if (c.outcome == playedOn) {
            game_->gameplay().closeLevel();
            settleLong();
        }
        offer->name = "Confirm_SecondChance";
        for (JCWindow* shown : std::vector<JCWindow*>(windows().visible)) {
            shown->hide(true);
        }
        settle();
    }
}

}  // namespace

// The pause menu over a running level: the restart button by the lives left, resume, the
// confirmations of restart and leave by pack group, what yes costs and does (a life, a restart,
// the fade to the level list) and that no changes nothing.

#include "play_windows_fixture.h"

#include "engine/ui/button.h"
#include "game/screens/game_menu.h"

namespace {

using play_windows::PlayWindowsTest;

// Loads the pause menu and the four confirmation windows from their shipped files after the base
// setup. pauseIn brings a level under the shown menu, and answer replies to whichever confirmation
// is on top.
class GameMenu : public PlayWindowsTest {
protected:
    void SetUp() override {
        PlayWindowsTest::SetUp();
        // When the base fixture leaves ready_ false, nothing is loaded, so menu_ stays null.
        if (!ready_) {
            return;
        }
        menu_ = load<gcWindow_GameMenu>("gp_menu.xml");
        ASSERT_NE(menu_, nullptr);
        // There is a plain and a tutor variant of each of the restart and leave confirmations.
        // Each must load, because the tests expect them on top of the stack by name.
        for (const char* file : {"confirm_restart_level.xml", "confirm_restart_level_tutor.xml", "confirm_close_lvl.xml",
                                 "confirm_close_lvl_tutor.xml"}) {
            ASSERT_NE(load<JCWindow_Confirm>(file), nullptr);
        }
    }

    // The level running with the menu shown over it.
    void pauseIn(const std::string& levelId, std::int32_t lives) {
        // The profile is made only on the first call, so the cases of a loop share one player.
        if (player_ == nullptr) {
            player_ = playerWithLives(lives);
        }
        // Lives are set again on every call because the shared player keeps whatever the previous
        // case spent.
        player_->health().setLives(lives);
        play(levelId);
        windows().show("GP_Menu");
        settle();
        // Showing the menu must also pause the gameplay, which is checked before any button is
        // pressed.
        ASSERT_TRUE(visible("GP_Menu"));
        ASSERT_TRUE(game_->gameplay().isPaused());
    }
    // The confirmation on top of the stack, answered.
    void answer(std::int32_t button) {
        ASSERT_FALSE(windows().visible.empty());
        // visible.front() is taken as the top of the stack; the tests also compare its name with
        // the expected confirmation.
        auto* confirm = dynamic_cast<JCWindow_Confirm*>(windows().visible.front());
        ASSERT_NE(confirm, nullptr) << windows().visible.front()->name;
        settle();  // its open transition ends
        confirm->onButtonClicked(button);
        settle();
    }
    std::int32_t lives() const { return player_->health().lives(); }
    // Looks the restart button up by its id under the menu's root widget, so the test reads the
    // widget itself rather than the menu's own state.
    QEL::JC_GUI_BUTTON5* restart() {
        return menu_->gui->rootWidget->findWidget<QEL::JC_GUI_BUTTON5>(gcWindow_GameMenu::kRestartId);
    }

    gcWindow_GameMenu* menu_ = nullptr;
    gcPlayer* player_ = nullptr;
};

// The last case of 0 lives follows 3, so it proves the button is disabled again rather than
// keeping the state of an earlier showing. The level is played without pauseIn, and the menu is
// shown directly.
TEST_F(GameMenu, RestartIsOfferedOnlyWithALifeLeftAtEveryShowing) {
    player_ = playerWithLives(0);
    play("pack01.01_leaf");
    struct Case {
        std::int32_t lives;
        bool enabled;
        std::int32_t frame;
    };
    for (const Case& c : {Case{0, false, QEL::JC_GUI_BUTTON5::DISABLED}, Case{1, true, QEL::JC_GUI_BUTTON5::NORMAL},
                          Case{3, true, QEL::JC_GUI_BUTTON5::NORMAL}, Case{0, false, QEL::JC_GUI_BUTTON5::DISABLED}}) {
        player_->health().setLives(c.lives);
        windows().show("GP_Menu");
        EXPECT_EQ(restart()->enabled, c.enabled) << c.lives;
        EXPECT_EQ(restart()->state, c.frame) << c.lives;
        // The menu is hidden and settled so that every case is a fresh showing.
        menu_->hide(true);
        settle();
    }
}

// Options and shop open over the menu without hiding it or unpausing the level. Resume leaves the
// lives untouched.
TEST_F(GameMenu, ResumeHidesTheMenuAndResumesAndOptionsAndShopOpenOverIt) {
    pauseIn("pack01.01_leaf", 3);
    menu_->onButtonClicked(gcWindow_GameMenu::kOptionsId);
    menu_->onButtonClicked(gcWindow_GameMenu::kShopId);
    settle();
    EXPECT_TRUE(visible("Options"));
    EXPECT_TRUE(visible("Shop"));
    EXPECT_TRUE(visible("GP_Menu"));
    EXPECT_TRUE(game_->gameplay().isPaused());

    menu_->onButtonClicked(gcWindow_GameMenu::kResumeId);
    // The unpause happens on the click itself, before any frame; the menu only leaves the stack
    // once its close transition has run.
    EXPECT_FALSE(game_->gameplay().isPaused());
    settle();
    EXPECT_FALSE(visible("GP_Menu"));
    EXPECT_EQ(lives(), 3);
}

// Levels of the pack01 group ask the plain confirmations, and those of the tutorial group ask the
// Tutor ones.
TEST_F(GameMenu, RestartAndLeaveAskTheConfirmationOfThePackGroupAndNoChangesNothing) {
    struct Case {
        const char* level;
        std::int32_t button;
        const char* confirmation;
    };
    const Case cases[] = {
        {"pack01.01_leaf", gcWindow_GameMenu::kRestartId, "Confirm_Restart_Level"},
        {"pack01.01_leaf", gcWindow_GameMenu::kLeaveId, "Confirm_Close_Lvl"},
        {"tutorial01.01_tree", gcWindow_GameMenu::kRestartId, "Confirm_Restart_Level_Tutor"},
        {"tutorial01.01_tree", gcWindow_GameMenu::kLeaveId, "Confirm_Close_Lvl_Tutor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confirmation);
        pauseIn(c.level, 2);
        // The calls are cleared so that any restart triggered by answering no would show up in
        // them.
        tutorials_.calls.clear();
        menu_->onButtonClicked(c.button);
        settle();
        EXPECT_EQ(windows().visible.front()->name, c.confirmation);
        answer(JCWindow_Confirm::kNoId);
        EXPECT_FALSE(visible(c.confirmation));
        EXPECT_TRUE(visible("GP_Menu"));
        EXPECT_TRUE(game_->gameplay().isPaused());
        EXPECT_TRUE(game_->gameplay().isActive());
        EXPECT_EQ(lives(), 2);
        EXPECT_TRUE(tutorials_.calls.empty());  // no restart
        // The menu is hidden so that the next case's pauseIn shows it anew.
        menu_->hide(true);
        settle();
    }
}

// A pack level costs a life, from 2 down to 1, while the tutorial level restarts with its 2 lives
// kept.
TEST_F(GameMenu, RestartYesSpendsALifeThenRestartsTheLevelThenHidesTheMenu) {
    struct Case {
        const char* level;
        std::int32_t lives;
        std::int32_t after;
    };
    for (const Case& c : {Case{"pack01.01_leaf", 2, 1}, Case{"tutorial01.01_tree", 2, 2}}) {
        SCOPED_TRACE(c.level);
        pauseIn(c.level, c.lives);
        tutorials_.calls.clear();
        menu_->onButtonClicked(gcWindow_GameMenu::kRestartId);
        settle();
        answer(JCWindow_Confirm::kYesId);
        EXPECT_EQ(lives(), c.after);
        // The level was loaded again (its tutorial starts over) while the menu still stood.
        EXPECT_EQ(tutorials_.calls, std::vector<std::string>{"restart"});
        EXPECT_FALSE(visible("GP_Menu"));
        EXPECT_TRUE(game_->gameplay().isActive());
    }
}

TEST_F(GameMenu, LeaveYesSpendsALifeAndFadesToTheLevelListWithOrWithoutLives) {
    struct Case {
        std::int32_t lives;
        std::int32_t after;
        bool fade;  // without the cover the level list opens at once
    };
    JCWindow* fade = windows().find("Fade_Transition");
    // Leaving with 0 lives still ends at 0, never below.
    for (const Case& c : {Case{1, 0, true}, Case{0, 0, true}, Case{2, 1, false}}) {
        SCOPED_TRACE(c.lives);
        // The case goes without the fade by giving the window another name; the name is restored
        // after the loop.
        fade->name = c.fade ? "Fade_Transition" : "Fade_Transition_Aside";
        pauseIn("pack01.01_leaf", c.lives);
        menu_->onButtonClicked(gcWindow_GameMenu::kLeaveId);
        settle();
        answer(JCWindow_Confirm::kYesId);
        EXPECT_EQ(lives(), c.after);
        settleLong();
        EXPECT_FALSE(visible("GP_Menu"));
        EXPECT_TRUE(visible("Levels"));
        EXPECT_TRUE(visible("Level_Title"));
        // The fade is gone and its onShown closure is cleared, so no callback is left pending for
        // the next case.
        EXPECT_FALSE(fade->shown);
        EXPECT_FALSE(fade->closures.onShown);
        EXPECT_FALSE(game_->gameplay().isActive());  // the level was closed on the way
        // Every window the level list brought is hidden, so the next case starts from a bare stack
        // again.
        for (const char* name : {"Levels", "Level_Title", "Back", "Sidebar", "Sumie", "Stars", "Heart"}) {
            windows().find(name)->hide(true);
        }
        settle();
    }
    fade->name = "Fade_Transition";
}

}  // namespace

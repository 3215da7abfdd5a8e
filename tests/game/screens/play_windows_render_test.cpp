// The level's windows drawn by the real renderer over a running level, once their open
// transitions have ended: each card stands on the dimmed level. The HUD and the menu bars are
// stood in for here, so no picture is written; the main road run draws these windows as a player
// reaches them, over the level's whole HUD (road_gp_start, road_gp_menu, road_gp_finish,
// road_confirm_close_lvl, road_confirm_secondchance).

#include "play_windows_fixture.h"

#include "engine/platform/renderer.h"
#include "game/screens/game_finish.h"
#include "game/screens/game_menu.h"
#include "game/screens/game_start.h"
#include "support/offscreen_renderer.h"

#include <string>

namespace {

class PlayWindowsDrawn : public play_windows::PlayWindowsTest {
protected:
    void SetUp() override {
        QEL::appSettings();
        ASSERT_NO_FATAL_FAILURE(screen_.open("level windows", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        PlayWindowsTest::SetUp();
    }
    void TearDown() override {
        for (JCWindow* window : windows().loaded) {
            window->deactivate();
        }
        if (ready_) {
            game_->gameplay().closeLevel();
            game_->gameplay().releaseResources();
        }
        PlayWindowsTest::TearDown();
        QEL::gEngineCallbacks.renderer = nullptr;
        screen_.close();
    }

    // Draws the game (the level and the windows over it) and reads the frame back.
    void drawFrame() {
        ASSERT_EQ(screen_.renderer()->beginFrame(), 1);
        game_->draw();
        ASSERT_NO_FATAL_FAILURE(screen_.capture());
        screen_.renderer()->endFrame();
    }
    // The colour at a design pixel of the last frame.
    test::Rgb at(int x, int y) const { return screen_.at(x, y); }

    test::OffscreenRenderer screen_;
};

TEST_F(PlayWindowsDrawn, TheLevelWindowsDrawOverTheDimmedLevel) {
    ASSERT_NE(load<gcWindow_GameStart>("gp_start.xml"), nullptr);
    ASSERT_NE(load<gcWindow_GameMenu>("gp_menu.xml"), nullptr);
    auto* finish = load<gcWindow_GameFinish>("gp_finish.xml");
    ASSERT_NE(finish, nullptr);
    ASSERT_NE(load<JCWindow_Confirm>("confirm_close_lvl.xml"), nullptr);
    ASSERT_NE(load<JCWindow_Confirm>("confirm_secondchance.xml"), nullptr);
    gcPlayer* player = playerWithLives(3);
    player->statistic().setInt("money", 1240);
    play("pack01.03_mountain");

    for (const std::string window : {"GP_Start", "GP_Menu", "Confirm_Close_Lvl", "Confirm_SecondChance", "GP_Finish"}) {
        SCOPED_TRACE(window);
        if (window == "GP_Finish") {
            level()->properties.setFloat("time", 94.0f);
            static const gcLevelResult result{false, 131.6f, 1, 2, 1, 1, 85};
            finish->showResult(&result);
        }
        windows().show(window);
        frames(120);  // opened, and the finish window's stars have all appeared
        ASSERT_NO_FATAL_FAILURE(drawFrame());
        // The card stands on the dimmed level: its middle is light paper, a corner of the screen
        // is darker than the paper.
        const test::Rgb paper = at(300, 450);
        const test::Rgb corner = at(8, 8);
        EXPECT_LT(corner.r + corner.g + corner.b, paper.r + paper.g + paper.b) << corner << " " << paper;
        windows().find(window)->hide(true);
        settle();
    }
}

}  // namespace

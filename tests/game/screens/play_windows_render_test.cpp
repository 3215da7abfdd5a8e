// The level's windows drawn by the real renderer over a running level, as a player sees them once
// their open transitions have ended. The pictures go to build-tests/screens/ for a person to look
// at: gp_start.png, gp_menu.png, gp_finish.png (two stars), confirm_close_lvl.png and
// confirm_secondchance.png (with its close button).

#include "play_windows_fixture.h"

#include "engine/os/image.h"
#include "engine/platform/renderer.h"
#include "game/screens/game_finish.h"
#include "game/screens/game_menu.h"
#include "game/screens/game_start.h"
#include "support/offscreen_renderer.h"

#include <filesystem>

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

    // Draws the game (the level and the windows over it), reads the frame back and writes it.
    void picture(const char* name) {
        ASSERT_EQ(screen_.renderer()->beginFrame(), 1);
        game_->draw();
        screen_.capture();
        screen_.renderer()->endFrame();
        image_ = screen_.image();
        const std::filesystem::path folder = test::buildFolder() / "screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(os::writePng((folder / name).string(), image_)) << name;
    }
    // The colour at a design pixel of the last picture.
    test::Rgb at(int x, int y) const { return screen_.at(x, y); }

    test::OffscreenRenderer screen_;
    os::Image image_;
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

    struct Shot {
        const char* window;
        const char* file;
    };
    for (const Shot& shot : {Shot{"GP_Start", "gp_start.png"}, Shot{"GP_Menu", "gp_menu.png"},
                             Shot{"Confirm_Close_Lvl", "confirm_close_lvl.png"},
                             Shot{"Confirm_SecondChance", "confirm_secondchance.png"}, Shot{"GP_Finish", "gp_finish.png"}}) {
        SCOPED_TRACE(shot.window);
        if (std::string(shot.window) == "GP_Finish") {
            level()->properties.setFloat("time", 94.0f);
            static const gcLevelResult result{false, 131.6f, 1, 2, 1, 1, 85};
            finish->showResult(&result);
        }
        windows().show(shot.window);
        frames(120);  // opened, and the finish window's stars have all appeared
        picture(shot.file);
        // The card stands on the dimmed level: its middle is light paper, a corner of the screen
        // is darker than the paper.
        const test::Rgb paper = at(300, 450);
        const test::Rgb corner = at(8, 8);
        EXPECT_LT(corner.r + corner.g + corner.b, paper.r + paper.g + paper.b) << corner << " " << paper;
        windows().find(shot.window)->hide(true);
        settle();
    }
}

}  // namespace

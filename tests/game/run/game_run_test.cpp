// The real game in this process, played through SDL's event queue as a player would: it starts
// through the application's main function (offscreen video, null sound, a save folder of its own),
// loads, shows the title with its music, takes a profile name typed on the keyboard after play,
// fades on, and ends through the exit question. Pictures of the loading screen, the title, the
// name entry and the exit question go to <build>/screens/.
#include "engine/platform/sound_groups.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_main.h"
#include "game/screens/sidebar.h"
#include "support/game_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GameRunTitle = test::GameRunTest;

TEST_F(GameRunTitle, FromStartThroughANewProfileToTheExitQuestion) {
    test::GamePlayer player;
    bool musicAtTitle = false;
    bool packsUnderTitle = true;
    std::wstring typed;

    // The loading screen with its first splash up.
    player.waitFrames(30);
    player.waitFor([] { return appRun().state == gcAppState::loading; });
    player.capture("loading");
    // The title, once it and its greeting have come in; its music plays.
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] {
        JCSoundGroup* music = test::runningServices()->sounds.find("music");
        musicAtTitle = music != nullptr && music->playlistActive();
    });
    player.capture("title");

    // Play without a profile asks for a name; it is typed and confirmed.
    player.click(512, 480);
    player.waitShown("Players_EditBox");
    player.type("Rowan");
    player.waitFrames(2);
    player.act([&] {
        if (auto* entry = dynamic_cast<JCWindow_Editbox*>(test::loadedWindow("Players_EditBox"))) {
            typed = entry->text();
        }
    });
    player.capture("name_entry");
    player.click(392, 476);
    // The fade covers the screen, the title goes under it and the fade clears again on the packs.
    player.waitFor([] { return test::isVisible("Fade_Transition"); });
    player.waitFor([] { return !test::isVisible("Fade_Transition") && !test::isVisible("Title"); });
    player.waitShown("Packs");

    // Back to the title through the side bar's back button, then exit: it asks first; yes ends the
    // game. The pack list has gone from under the title by then.
    player.waitFor([] { return test::fullyShown("Sidebar") && test::screenStill(); });
    player.clickWidget("Sidebar", gcWindow_Sidebar::kBack);
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.waitFor([] { return !test::isVisible("Fade_Transition") && test::screenStill(); });
    player.act([&] { packsUnderTitle = test::isVisible("Packs") || test::isVisible("Pack_Title"); });
    player.click(512, 624);
    player.waitShown("Confirm_Exit");
    player.capture("confirm_exit");
    player.click(392, 460);

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(player.done());
    EXPECT_TRUE(musicAtTitle) << "the music playlist plays at the title";
    EXPECT_EQ(typed, L"Rowan");
    EXPECT_FALSE(packsUnderTitle) << "the pack list leaves when the side bar goes back to the title";
    EXPECT_EQ(player.pictures(), (std::vector<std::string>{"loading", "title", "name_entry", "confirm_exit"}));
    const std::string players = readFile(saveFolder() / "players.xml");
    EXPECT_NE(players.find("Rowan"), std::string::npos) << players;
}

// The game object outlives its run; a second run in the same process (a restart on the same saves,
// as the whole-game tests do) must not reach the first run's services through the process-wide
// store or ads.
TEST_F(GameRunTitle, ASecondRunInTheSameProcessStartsClean) {
    test::GamePlayer player;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title"); });
        player.quit();
        EXPECT_EQ(player.run(), 100500);
        EXPECT_FALSE(player.stuck());
    }
}

}  // namespace

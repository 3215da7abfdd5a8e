// The options, the help and the credits in the real game, played through SDL's event queue: a new
// profile is named from the title, the options are opened from the title, the volume sliders are
// dragged (the sound groups follow at once), full screen and the game cursor are switched, cancel
// puts everything back and applies it, a second change is kept with OK and saved; then every page
// of every help window is turned through its page and topic buttons and the credits open and close;
// the tutorial pack list is opened from the side bar, and the options once more from the pause menu
// of a level.
// Pictures of every screen passed go to <build>/screens/optrun_*.png.
#include "engine/core/property_map.h"
#include "engine/platform/sound_groups.h"
#include "engine/ui/button.h"
#include "engine/ui/page_number.h"
#include "engine/ui/pages.h"
#include "engine/ui/simple_slider.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/play/gameplay.h"
#include "game/play/hud_buttons.h"
#include "game/play/hud_controls.h"
#include "game/screens/help.h"
#include "game/screens/level_window.h"
#include "game/screens/options.h"
#include "game/screens/pack_tutorial.h"
#include "game/screens/pack_window.h"
#include "support/game_player.h"
#include "support/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using OptionsRun = test::GameRunTest;
using Point = std::pair<int, int>;
using Locate = std::function<bool(Point&)>;

Point worldPoint(const QEL::JS_TRANSFORM& transform) {
    const QEL::JS_TRANSFORM world = transform.world();
    return {static_cast<int>(std::lround(world.position.x)), static_cast<int>(std::lround(world.position.y))};
}

// Clicks the point the locator finds when the step runs, as a player would once the screen is
// still: the pointer rests on it first, then the button goes down and up.
void clickAt(test::GamePlayer& player, const std::string& what, Locate locate) {
    auto point = std::make_shared<Point>();
    player.waitStill();
    player.act([point, what, locate] {
        if (!locate(*point)) {
            ADD_FAILURE() << "nothing to click: " << what;
        }
        test::pushMouseMove(test::GamePlayer::native(), point->first, point->second);
    });
    // Rests a while: a window that has just come in may not hear the pointer at once.
    player.waitFrames(24);
    player.act([point] { test::pushButton(test::GamePlayer::native(), true, SDL_BUTTON_LEFT, point->first, point->second); });
    player.waitFrames(2);
    player.act([point] { test::pushButton(test::GamePlayer::native(), false, SDL_BUTTON_LEFT, point->first, point->second); });
    player.waitFrames(2);
}

QEL::JC_GUI_SIMPLE_SLIDER* slider(std::int32_t id) {
    JCWindow* options = test::loadedWindow("Options");
    return options != nullptr ? options->gui->rootWidget->findWidget<QEL::JC_GUI_SIMPLE_SLIDER>(id) : nullptr;
}

// Drags the slider's runner to the fraction of its track in small moves and lets it go.
void dragSlider(test::GamePlayer& player, std::int32_t id, float fraction) {
    auto from = std::make_shared<Point>();
    auto to = std::make_shared<Point>();
    player.act([=] {
        QEL::JC_GUI_SIMPLE_SLIDER* widget = slider(id);
        ASSERT_NE(widget, nullptr) << "slider " << id;
        *from = worldPoint(*widget->runner->transform);
        const float left = widget->bar->transform->world().position.x - widget->travel * 0.5f;
        *to = {static_cast<int>(std::lround(left + widget->travel * fraction)), from->second};
        test::pushMouseMove(test::GamePlayer::native(), from->first, from->second);
    });
    player.waitFrames(4);
    player.act([=] { test::pushButton(test::GamePlayer::native(), true, SDL_BUTTON_LEFT, from->first, from->second); });
    player.waitFrames(2);
    for (int step = 1; step <= 4; ++step) {
        player.act([=] {
            const int x = from->first + (to->first - from->first) * step / 4;
            test::pushMouseMove(test::GamePlayer::native(), x, from->second);
        });
        player.waitFrames(2);
    }
    player.act([=] { test::pushButton(test::GamePlayer::native(), false, SDL_BUTTON_LEFT, to->first, to->second); });
    player.waitFrames(2);
}

gcPlayer* profile() {
    gcAppServices* hub = test::runningServices();
    return hub != nullptr ? dynamic_cast<gcPlayer*>(hub->players.current()) : nullptr;
}

float groupVolume(const char* group) {
    JCSoundGroup* found = test::runningServices()->sounds.find(group);
    return found != nullptr ? found->volume() : -1.0f;
}

bool windowFullscreen() {
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(test::GamePlayer::native())) &
            (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

gcHelpPagesWindow* helpWindow(const std::string& name) {
    return dynamic_cast<gcHelpPagesWindow*>(test::loadedWindow(name));
}

// The help window's next-page button.
Locate nextPageButton(const std::string& window) {
    return [window](Point& point) {
        JCWindow* help = test::loadedWindow(window);
        auto* indicator = help != nullptr ? help->gui->rootWidget->findWidget<QEL::JCGUI_PageNumber>(20) : nullptr;
        if (indicator == nullptr || indicator->page->next == nullptr) {
            return false;
        }
        point = worldPoint(*indicator->page->next->transform);
        return true;
    };
}

Locate at(int x, int y) {
    return [x, y](Point& point) {
        point = {x, y};
        return true;
    };
}

Locate widget(const std::string& window, std::int32_t id) {
    return [window, id](Point& point) { return test::widgetPoint(window, id, point.first, point.second); };
}

// The number of pages of a help document of the built Resources (its cards over columns x rows).
std::int32_t documentPages(const std::string& file) {
    pugi::xml_document document;
    const std::filesystem::path path = std::filesystem::path("data/share/main/pages") / file;  // the run starts in Resources
    if (!document.load_file(path.c_str())) {
        ADD_FAILURE() << "no help document " << path;
        return 0;
    }
    const pugi::xml_node pages = document.document_element();
    const std::int32_t perPage = std::max(1, pages.attribute("cols").as_int(1) * pages.attribute("rows").as_int(1));
    std::int32_t items = 0;
    for (pugi::xml_node item = pages.child("item"); item; item = item.next_sibling("item")) {
        ++items;
    }
    return (items + perPage - 1) / perPage;
}

// Every page of the help window, turned with its next button, each one drawn; on the last page the
// next button is disabled.
void browsePages(test::GamePlayer& player, const std::string& window, const std::string& file,
                 const std::string& picture) {
    const std::int32_t pages = documentPages(file);
    player.waitShown(window);
    player.act([=] {
        gcHelpPagesWindow* help = helpWindow(window);
        ASSERT_NE(help, nullptr) << window;
        EXPECT_EQ(help->grid.pageCount, pages) << window;
        EXPECT_EQ(help->grid.currentPage, 0) << window << " opens on its first page";
    });
    player.waitFrames(6);
    player.capture(picture + "_1");
    for (std::int32_t page = 1; page < pages; ++page) {
        clickAt(player, window + " next page", nextPageButton(window));
        player.waitFor([=] { return helpWindow(window)->grid.currentPage == page; });
        player.waitFrames(40);  // the slide ends
        player.capture(picture + "_" + std::to_string(page + 1));
    }
    if (pages > 1) {
        player.act([=] {
            JCWindow* help = test::loadedWindow(window);
            auto* indicator = help->gui->rootWidget->findWidget<QEL::JCGUI_PageNumber>(20);
            EXPECT_EQ(indicator->page->next->state, QEL::JC_GUI_BUTTON5::DISABLED) << window << ": no page after the last";
        });
    }
}

// The "fullscreen" of a saved settings file: -1 without the file or the value.
int savedFullscreen(const std::filesystem::path& path) {
    pugi::xml_document settings;
    if (!settings.load_file(path.c_str())) {
        return -1;
    }
    JCPropertyMap saved;
    saved.loadXml(settings.document_element());
    const JCProperty* fullscreen = saved.find("fullscreen");
    return fullscreen != nullptr ? fullscreen->intValue() : -1;
}

// What the options show and the game applies, read at one moment.
struct Applied {
    float soundVolume = -1.0f;   // the profile's
    float musicVolume = -1.0f;
    bool gameCursor = false;
    bool fullscreen = false;     // the configuration's
    float soundsGroup = -1.0f;   // what is heard
    float musicGroup = -1.0f;
    bool windowFullscreen = false;
};

Applied applied() {
    Applied now;
    gcPlayer* player = profile();
    if (player != nullptr) {
        now.soundVolume = player->soundVolume();
        now.musicVolume = player->musicVolume();
        now.gameCursor = player->gameCursor();
    }
    now.fullscreen = gcAppContext::instance()->fullscreen();
    now.soundsGroup = groupVolume("sounds");
    now.musicGroup = groupVolume("music");
    now.windowFullscreen = windowFullscreen();
    return now;
}

// The options' sliders, check boxes and buttons, where they stand in the window file.
constexpr int kFullscreenBoxX = 240;
constexpr int kFullscreenBoxY = 386;
constexpr int kCursorBoxX = 240;
constexpr int kCursorBoxY = 446;

// Drags both sliders, switches full screen on and the game cursor over, and checks each change is
// heard or seen at once.
void changeOptions(test::GamePlayer& player, float sound, float music, const std::string& picture) {
    dragSlider(player, gcWindow_Options::kSoundId, sound);
    player.act([=] {
        const Applied now = applied();
        EXPECT_NEAR(now.soundVolume, sound, 0.02f) << "the sound slider sets the profile's volume";
        EXPECT_FLOAT_EQ(now.soundsGroup, now.soundVolume) << "the sounds are heard at the new volume while dragged";
    });
    dragSlider(player, gcWindow_Options::kMusicId, music);
    player.act([=] {
        const Applied now = applied();
        EXPECT_NEAR(now.musicVolume, music, 0.02f);
        EXPECT_FLOAT_EQ(now.musicGroup, now.musicVolume) << "the music follows its slider";
    });
    player.click(kFullscreenBoxX, kFullscreenBoxY);
    player.click(kCursorBoxX, kCursorBoxY);
    player.waitFor([] { return windowFullscreen(); });
    player.waitFrames(10);
    player.act([] {
        const Applied now = applied();
        EXPECT_TRUE(now.fullscreen);
        EXPECT_FALSE(now.gameCursor) << "the cursor box was checked at the show";
    });
    player.capture(picture);
}

TEST_F(OptionsRun, VolumesFullScreenCancelOkEveryHelpPageAndTheCredits) {
    test::GamePlayer player;
    auto before = std::make_shared<Applied>();
    auto kept = std::make_shared<Applied>();
    int savedBeforeOk = -2;

    // The title; play without a profile asks for a name, and the new profile goes to the packs.
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.capture("optrun_title");
    clickAt(player, "point 512 480", at(512, 480));
    player.waitShown("Players_EditBox");
    player.type("Wren");
    clickAt(player, "point 392 476", at(392, 476));
    player.waitShown("Packs");
    player.waitShown("Sidebar");
    // Back to the title through the side bar.
    player.waitFrames(30);
    clickAt(player, "side bar back", widget("Sidebar", 5));
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top"); });

    // Options from the title: the profile's values, applied.
    clickAt(player, "point 512 552", at(512, 552));
    player.waitShown("Options");
    player.act([before] {
        ASSERT_NE(profile(), nullptr);
        *before = applied();
        EXPECT_FALSE(before->fullscreen);
        EXPECT_FALSE(before->windowFullscreen);
        EXPECT_TRUE(before->gameCursor);
        EXPECT_FLOAT_EQ(before->soundsGroup, before->soundVolume);
        EXPECT_FLOAT_EQ(before->musicGroup, before->musicVolume);
        EXPECT_NEAR(slider(gcWindow_Options::kSoundId)->value, before->soundVolume, 0.02f);
        EXPECT_NEAR(slider(gcWindow_Options::kMusicId)->value, before->musicVolume, 0.02f);
    });
    player.capture("optrun_options");
    changeOptions(player, 0.2f, 0.8f, "optrun_options_changed");
    player.act([this, &savedBeforeOk] { savedBeforeOk = savedFullscreen(saveFolder() / "game.xml"); });

    // Cancel: every value goes back and is applied again.
    clickAt(player, "point 632 622", at(632, 622));
    player.waitGone("Options");
    player.waitFor([] { return !windowFullscreen(); });
    player.waitFrames(10);
    player.act([before] {
        const Applied now = applied();
        EXPECT_FLOAT_EQ(now.soundVolume, before->soundVolume);
        EXPECT_FLOAT_EQ(now.musicVolume, before->musicVolume);
        EXPECT_FLOAT_EQ(now.soundsGroup, before->soundVolume) << "the restored sound volume is heard";
        EXPECT_FLOAT_EQ(now.musicGroup, before->musicVolume) << "the restored music volume is heard";
        EXPECT_TRUE(now.gameCursor);
        EXPECT_FALSE(now.fullscreen);
        EXPECT_FALSE(now.windowFullscreen);
    });
    player.capture("optrun_title_after_cancel");

    // Again, and OK: kept, applied and saved.
    clickAt(player, "point 512 552", at(512, 552));
    player.waitShown("Options");
    player.act([] {
        EXPECT_FALSE(gcAppContext::instance()->fullscreen()) << "the cancelled change does not come back";
    });
    changeOptions(player, 0.3f, 0.6f, "optrun_options_changed_again");
    clickAt(player, "point 392 622", at(392, 622));
    player.waitGone("Options");
    player.act([this, kept] {
        *kept = applied();
        EXPECT_TRUE(kept->windowFullscreen);
        EXPECT_TRUE(kept->fullscreen);
        EXPECT_FALSE(kept->gameCursor);
        EXPECT_FLOAT_EQ(kept->soundsGroup, kept->soundVolume);
        EXPECT_FLOAT_EQ(kept->musicGroup, kept->musicVolume);

        pugi::xml_document players;
        ASSERT_TRUE(players.load_file((saveFolder() / "players.xml").c_str()));
        pugi::xml_node wren = players.find_node([](pugi::xml_node node) {
            return std::string(node.attribute("sound_volume").value()).size() > 0;
        });
        ASSERT_TRUE(wren) << readFile(saveFolder() / "players.xml");
        EXPECT_NEAR(wren.attribute("sound_volume").as_float(), kept->soundVolume, 0.001f);
        EXPECT_NEAR(wren.attribute("music_volume").as_float(), kept->musicVolume, 0.001f);

        EXPECT_EQ(savedFullscreen(saveFolder() / "game.xml"), 1) << readFile(saveFolder() / "game.xml");
    });
    player.capture("optrun_title_fullscreen");

    // Help from the options: the menu, then every topic with every page, through the topic buttons.
    clickAt(player, "point 512 552", at(512, 552));
    player.waitShown("Options");
    clickAt(player, "point 392 550", at(392, 550));
    player.waitGone("Options");
    browsePages(player, "Help", "help_menu.xml", "optrun_help");
    clickAt(player, "point 272 505", at(272, 505));
    browsePages(player, "Help_Solving", "help_solving.xml", "optrun_help_solving");
    clickAt(player, "gameplay topic", widget("Help_Solving", 6));
    browsePages(player, "Help_Gameplay", "help_gameplay.xml", "optrun_help_gameplay");
    clickAt(player, "tips topic", widget("Help_Gameplay", 7));
    browsePages(player, "Help_TipsTricks", "help_tips.xml", "optrun_help_tips");
    // Back to the help menu, closed to the options.
    clickAt(player, "back to the help menu", widget("Help_TipsTricks", 4));
    player.waitShown("Help");
    clickAt(player, "help closed", widget("Help", 3));
    player.waitShown("Options");

    // The credits over the options, closed again.
    clickAt(player, "point 632 550", at(632, 550));
    player.waitShown("Credits");
    player.capture("optrun_credits");
    clickAt(player, "point 512 622", at(512, 622));
    player.waitGone("Credits");
    player.act([] { EXPECT_TRUE(test::fullyShown("Options")) << "the options stay under the credits"; });
    clickAt(player, "options OK", at(392, 622));
    player.waitGone("Options");

    // The tutorial pack list from the side bar of the packs, and back.
    clickAt(player, "play", at(512, 480));
    player.waitShown("Packs");
    player.waitShown("Sidebar");
    player.waitFrames(30);
    clickAt(player, "side bar tutorials", widget("Sidebar", 8));
    player.waitShown("Tutorial");
    player.waitShown("Tutorial_Title");
    player.act([] {
        auto* list = dynamic_cast<gcWindow_PackTutorial*>(test::loadedWindow("Tutorial"));
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(list->grid.items.empty()) << "the tutorial packs are listed";
        EXPECT_FALSE(test::isVisible("Packs"));
    });
    player.waitFrames(10);
    player.capture("optrun_tutorial_list");
    clickAt(player, "side bar packs", widget("Sidebar", 2));
    player.waitShown("Packs");
    player.waitGone("Tutorial");

    // Options from the pause menu of a level: a change kept with OK, back to the menu, resumed.
    player.waitFrames(30);
    clickAt(player, "the first pack", [](Point& point) {
        auto* packs = dynamic_cast<gcWindow_Pack*>(test::loadedWindow("Packs"));
        if (packs == nullptr || packs->pages.items.empty()) {
            return false;
        }
        point = worldPoint(*packs->pages.items.front()->gui->rootWidget->transform);
        return true;
    });
    player.waitShown("Levels");
    player.waitFrames(30);
    clickAt(player, "the first level", [](Point& point) {
        auto* levels = dynamic_cast<gcWindow_Level*>(test::loadedWindow("Levels"));
        if (levels == nullptr || levels->levelGrid == nullptr || levels->levelGrid->items.empty()) {
            return false;
        }
        point = worldPoint(*levels->levelGrid->items.front()->gui->rootWidget->transform);
        return true;
    });
    player.waitShown("GP_Tutorial_Question");
    clickAt(player, "no tutorial", widget("GP_Tutorial_Question", 4));
    player.waitShown("GP_Start");
    clickAt(player, "start", widget("GP_Start", 1));
    player.waitFor([] {
        gcGameplay& play = test::runningGame()->gameplay();
        return !test::isVisible("GP_Start") && play.isActive() && !play.isPaused();
    });
    clickAt(player, "pause", at(932, 96));
    player.waitShown("GP_Menu");
    clickAt(player, "options", widget("GP_Menu", 4));
    player.waitShown("Options");
    player.act([] {
        EXPECT_TRUE(test::runningGame()->gameplay().isPaused()) << "the level stays paused under the options";
    });
    player.capture("optrun_options_in_level");
    dragSlider(player, gcWindow_Options::kSoundId, 0.5f);
    clickAt(player, "options OK", at(392, 622));
    player.waitGone("Options");
    player.waitShown("GP_Menu");
    player.act([] {
        const Applied now = applied();
        EXPECT_NEAR(now.soundVolume, 0.5f, 0.02f);
        EXPECT_FLOAT_EQ(now.soundsGroup, now.soundVolume);
        EXPECT_TRUE(test::runningGame()->gameplay().isPaused()) << "back in the pause menu";
    });
    player.capture("optrun_pause_menu_after_options");
    clickAt(player, "resume", widget("GP_Menu", 1));
    player.waitGone("GP_Menu");
    player.waitFor([] { return !test::runningGame()->gameplay().isPaused(); });

    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(player.done());
    EXPECT_NE(savedBeforeOk, 1) << "the window mode is saved only with OK";
}

}  // namespace

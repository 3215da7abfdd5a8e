// The level list's pages as a player turns them, through SDL's event queue: the first pack's list
// turned to its second page with the page indicator, then the second pack's list opened from the
// pack list. Its indicator shows the page its grid shows, and its "next" button turns it.
// Pictures level_pages_<n>.png.
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/page_number.h"
#include "engine/ui/pages.h"
#include "engine/ui/widget.h"
#include "game/screens/bar_health.h"
#include "game/screens/level_window.h"
#include "run_steps.h"
#include "support/game_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using LevelPagesRun = test::GameRunTest;

// A profile as the game writes it, with the first level of each of the first two packs open and
// the second pack unlocked; the levels and packs it does not list are as a profile that has not
// reached them finds them.
constexpr const char* kPlayers =
    "<?xml version=\"1.0\"?>\n<Players current=\"Pia\" version=\"1\">"
    "<player name=\"Pia\" sound_volume=\"0.8\" music_volume=\"0.8\" passed_tutorial=\"true\" "
    "game_cursor=\"true\" inapp_bought=\"false\">"
    "<playeritems><item name=\"error\" count=\"3\"/><item name=\"hint_start\" count=\"3\"/>"
    "<item name=\"life\" count=\"5\"/></playeritems><levels>"
    "<level name=\"pack01.01_leaf\"><param key=\"is_open\" value=\"1\"/><param key=\"score\" value=\"0\"/>"
    "<param key=\"stars\" value=\"0\"/><param key=\"time\" value=\"9999\"/></level>"
    "<level name=\"pack02.01_moon\"><param key=\"is_open\" value=\"1\"/><param key=\"score\" value=\"0\"/>"
    "<param key=\"stars\" value=\"0\"/><param key=\"time\" value=\"9999\"/></level>"
    "</levels><packs><pack name=\"pack01\"><param key=\"is_lock\" value=\"0\"/></pack>"
    "<pack name=\"pack02\"><param key=\"is_lock\" value=\"0\"/></pack></packs>"
    "<health increment=\"false\" count=\"5\" countdown=\"0\" time_refill_heart=\"1800\"/>"
    "<statistic><param key=\"level_time_min\" value=\"9999\"/><param key=\"money\" value=\"0\"/>"
    "<param key=\"money_max\" value=\"0\"/></statistic></player></Players>\n";

JCPages* levelGrid() {
    auto* levels = dynamic_cast<gcWindow_Level*>(test::loadedWindow("Levels"));
    return levels != nullptr ? levels->levelGrid : nullptr;
}

QEL::JCGUI_PageNumber* indicator() {
    JCPages* grid = levelGrid();
    return grid != nullptr ? grid->pageNumber : nullptr;
}

// What the level list shows of its pages.
struct Pages {
    std::int32_t grid = -1;       // the grid's current page
    std::int32_t indicator = -1;  // the page the indicator marks
    std::uint32_t count = 0;
    bool nextEnabled = false;
};

Pages pages() {
    Pages seen;
    JCPages* grid = levelGrid();
    QEL::JCGUI_PageNumber* pageNumber = indicator();
    if (grid == nullptr || pageNumber == nullptr) {
        return seen;
    }
    seen.grid = grid->currentPage;
    seen.indicator = pageNumber->page->currentPage;
    seen.count = pageNumber->page->pageCount;
    seen.nextEnabled = pageNumber->page->next->state != QEL::JC_GUI_BUTTON5::DISABLED;
    return seen;
}

bool nextButton(int& x, int& y) {
    QEL::JCGUI_PageNumber* pageNumber = indicator();
    if (pageNumber == nullptr || !pageNumber->visible) {
        return false;
    }
    const QEL::JS_TRANSFORM world = pageNumber->page->next->transform->world();
    x = static_cast<int>(world.position.x + 0.5f);
    y = static_cast<int>(world.position.y + 0.5f);
    return true;
}

// Clicks the indicator's "next" and lets the grid slide.
void turnPage(test::GamePlayer& player) {
    run::clickAt(player, nextButton);
    player.waitFrames(60);
    player.waitStill();
}

void openPack(test::GamePlayer& player, std::size_t index) {
    run::clickAt(player, [index](int& x, int& y) { return run::packCardPoint(index, x, y); });
    player.waitShown("Levels");
    player.waitStill();
    player.waitFrames(10);
}

TEST_F(LevelPagesRun, AnotherPacksListShowsItsOwnPageAndTurns) {
    const fs::path saves = dataHome_ / "Fastolm" / "QuillWren";
    fs::create_directories(saves);
    std::ofstream(saves / "players.xml") << kPlayers;

    test::GamePlayer player;
    Pages firstTurned;
    Pages secondOpened;
    Pages secondTurned;
    std::wstring livesShown;

    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.clickWidget("Title", 1);
    player.waitShown("Packs");
    player.waitStill();
    openPack(player, 0);
    turnPage(player);
    player.act([&] {
        firstTurned = pages();
        if (auto* heart = dynamic_cast<gcWindow_BarHealth*>(test::loadedWindow("Heart"))) {
            livesShown = heart->livesLabel != nullptr ? heart->livesLabel->text : L"";
        }
    });
    player.capture("level_pages_1");

    player.clickWidget("Sidebar", 2);
    player.waitShown("Packs");
    player.waitStill();
    openPack(player, 1);
    player.act([&] { secondOpened = pages(); });
    player.capture("level_pages_2");
    turnPage(player);
    player.act([&] { secondTurned = pages(); });
    player.capture("level_pages_3");
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(player.done()) << player.left() << " steps left";
    EXPECT_EQ(livesShown, L"5") << "the heart over the list shows the profile's lives";
    EXPECT_EQ(firstTurned.grid, 1);
    EXPECT_EQ(firstTurned.indicator, 1);
    // The second pack's list opens on its own first page, and the indicator says so.
    EXPECT_EQ(secondOpened.count, 2u);
    EXPECT_EQ(secondOpened.grid, 0);
    EXPECT_EQ(secondOpened.indicator, 0);
    EXPECT_TRUE(secondOpened.nextEnabled);
    EXPECT_EQ(secondTurned.grid, 1);
    EXPECT_EQ(secondTurned.indicator, 1);
    EXPECT_EQ(player.pictures(), (std::vector<std::string>{"level_pages_1", "level_pages_2", "level_pages_3"}));
}

}  // namespace

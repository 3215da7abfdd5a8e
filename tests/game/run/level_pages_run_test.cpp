// The level list's pages as a player turns them, through SDL's event queue: the first pack's list
// turned to its second page with the page indicator, then the second pack's list opened from the
// pack list. Its indicator shows the page its grid shows, and its "next" button turns it.
// Pictures level_pages_<n>.png.
#include "engine/ui/button.h"
#include "engine/ui/page_number.h"
#include "engine/ui/pages.h"
#include "engine/ui/widget.h"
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

// A profile with the first level of each of the first two packs open, the second pack unlocked.
constexpr const char* kPlayers =
    "<Players current=\"Pia\"><player name=\"Pia\" passed_tutorial=\"true\"><levels>"
    "<level name=\"pack01.01_leaf\"><param key=\"is_open\" value=\"1\"/></level>"
    "<level name=\"pack02.01_moon\"><param key=\"is_open\" value=\"1\"/></level>"
    "</levels><packs><pack name=\"pack02\"><param key=\"is_lock\" value=\"0\"/></pack>"
    "</packs></player></Players>";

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

    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.clickWidget("Title", 1);
    player.waitShown("Packs");
    player.waitStill();
    openPack(player, 0);
    turnPage(player);
    player.act([&] { firstTurned = pages(); });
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

// The level list: the marking of the shipped level cards, the grid it borrows from the current
// pack, what a click on a card does, and the level start under the fade cover. A PNG of the list
// (and of the side bar over it) is written into the build folder.

#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/page_number.h"
#include "engine/platform/renderer.h"
#include "engine/os/image.h"
#include "game/screens/level_window.h"
#include "game/screens/level_screen_fixture.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include <string>
#include <vector>

namespace {

using level_screen::LevelScreenTest;
using game_fixture::StubWindow;

// The widget of the card's property.
QEL::JC_GUI_OBJECT* part(JCPagesItem& card, const char* key, int offset = 0) {
    return card.gui->rootWidget->findById(card.properties.find(key)->intValue() + offset);
}
bool shown(JCPagesItem& card, const char* key) { return part(card, key)->visible; }
// The left edge (u) of the texture part a star image shows.
float starU(JCPagesItem& card, int k) {
    return dynamic_cast<QEL::JC_GUI_IMAGE*>(part(card, "gui_star", k))->animation->vertexArray()[0].u;
}

class LevelWindowTest : public LevelScreenTest {
protected:
    void SetUp() override {
        LevelScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        levels = dynamic_cast<gcWindow_Level*>(load("levels.xml"));
        ASSERT_NE(levels, nullptr);
    }

    // The pack's card of the level at that position (from 0).
    JCPagesItem& card(JCPack& pack, std::size_t index) { return *pack.levels.items[index]; }
    void click(JCPack& pack, std::size_t index) { levels->onItemClicked(&card(pack, index)); }

    gcWindow_Level* levels = nullptr;
};

TEST_F(LevelWindowTest, MarksTheLevelToPlayNextAndShowsOpenClosedSolvedAndStars) {
    struct Case {
        const char* name;
        std::size_t open;
        int active;  // the marked card's index; -1: none
    };
    const Case cases[] = {
        {"levels 1 to 4 open", 4, 3},
        {"every level open", 12, -1},
        {"the first level closed", 0, -1},
        {"only the first open", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JCPack& p = pack("pack01", c.open, {3, 2, 1});
        refreshLevelCards(p.levels);
        for (std::size_t i = 0; i < p.levelCount(); ++i) {
            SCOPED_TRACE(i + 1);
            const bool open = i < c.open;
            JCPagesItem& level = card(p, i);
            EXPECT_EQ(shown(level, "gui_active"), static_cast<int>(i) == c.active);
            EXPECT_EQ(shown(level, "gui_open"), open);
            EXPECT_EQ(shown(level, "gui_close"), !open);
            EXPECT_EQ(shown(level, "gui_number"), open);
            // A solved level shows its picture, an unsolved open one its blank card with the size.
            const bool solved = open && i < 3;
            EXPECT_EQ(shown(level, "gui_picture"), solved);
            EXPECT_EQ(shown(level, "gui_blank"), open && !solved);
        }
    }
    // The number label shows the card's number, as written (not read as a format).
    EXPECT_EQ(dynamic_cast<QEL::JC_GUI_WLABEL*>(part(card(pack("pack01", 12), 9), "gui_number"))->text, L"10");
    // The blank card of a level names its size: the leaf is 5 x 5, Mount Fuji 20 x 15.
    for (const auto& [index, text] : {std::pair<std::size_t, const wchar_t*>{0, L"5 x 5"}, {11, L"20 x 15"}}) {
        auto* size = dynamic_cast<QEL::JC_GUI_WLABEL*>(part(card(pack("pack01", 12), index), "gui_blank")->children.at(0));
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->text, text);
    }
}

TEST_F(LevelWindowTest, EachEarnedStarShowsTheRightHalfOfItsTexture) {
    JCPack& p = pack("pack01", 4, {0, 1, 2, 3});
    refreshLevelCards(p.levels);
    for (int stars = 0; stars <= 3; ++stars) {
        SCOPED_TRACE(stars);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(starU(card(p, stars), k), k < stars ? 0.5f : 0.0f) << "star " << k;
        }
    }
}

TEST_F(LevelWindowTest, BorrowsTheCurrentPacksGridWhileShown) {
    JCPack& first = pack("pack01", 3);
    JCPack& second = pack("pack02", 1);
    makeCurrent("pack01");
    windows().show("Levels", true);
    ASSERT_EQ(levels->levelGrid, &first.levels);
    EXPECT_EQ(levels->objects.size(), 1u);
    EXPECT_EQ(levels->objects.at(0), &first.levels);
    EXPECT_EQ(first.levels.ownerDelegate, levels);
    EXPECT_EQ(first.levels.transform.parent, &levels->placement.transform);
    EXPECT_FALSE(first.levels.slideEffect.enabled);  // desktop: pages turn by the indicator only
    // The page indicator of the window file: 12 levels, 8 a page.
    auto* indicator = levels->gui->rootWidget->findWidget<QEL::JCGUI_PageNumber>(30);
    EXPECT_EQ(first.levels.pageNumber, indicator);
    EXPECT_EQ(first.levels.pageCount, 2);
    // The pack's title from the strings.
    auto* title = levels->gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(20);
    EXPECT_EQ(title->text, hub().strings.getWide("pack01"));
    EXPECT_FALSE(title->text.empty());
    EXPECT_TRUE(shown(card(first, 2), "gui_active"));

    levels->hide(true);
    settle();
    EXPECT_TRUE(levels->objects.empty());
    EXPECT_EQ(first.levels.items.size(), 12u);  // given back, not deleted

    makeCurrent("pack02");
    windows().show("Levels", true);
    EXPECT_EQ(levels->levelGrid, &second.levels);
    ASSERT_EQ(levels->objects.size(), 1u);
    EXPECT_EQ(levels->objects.at(0), &second.levels);
    EXPECT_TRUE(shown(card(second, 0), "gui_active"));
}

TEST_F(LevelWindowTest, ACardClickStartsOpenLevelsAndSendsThePlayerWithoutLivesToTheShop) {
    auto* confirm = add<JCWindow_Confirm>("confirm_health_is_empty");
    add("Shop");
    add("Fade_Transition");
    struct Case {
        const char* name;
        const char* pack;
        int lives;          // -1: no profile
        std::size_t index;  // the card clicked; levels 1 to 3 are open
        bool asks;          // "confirm_health_is_empty"
        bool fades;         // the level start begins
    };
    const Case cases[] = {
        {"an open level", "pack01", 2, 0, false, true},
        {"a closed level", "pack01", 2, 5, false, false},
        {"no life left", "pack01", 0, 0, true, false},
        {"no life left, closed level", "pack01", 0, 5, true, false},
        {"no life left in a tutorial pack", "tutorial01", 0, 0, false, true},
        {"no profile", "pack01", -1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub().players.clear();
        if (c.lives >= 0) {
            playerWithLives(c.lives);
        }
        JCPack& p = pack(c.pack, 3);
        makeCurrent(c.pack);
        levels->selectedLevel.clear();
        click(p, c.index);
        EXPECT_EQ(visible("confirm_health_is_empty"), c.asks);
        EXPECT_EQ(visible("Fade_Transition"), c.fades);
        EXPECT_EQ(levels->selectedLevel, c.fades ? card(p, c.index).properties.find("name")->text() : "");
        EXPECT_FALSE(visible("Shop"));
        for (const char* name : {"confirm_health_is_empty", "Fade_Transition"}) {
            windows().find(name)->closures.onShown = {};
            if (JCWindow* window = windows().findVisible(name)) {
                window->hide(true);
            }
        }
        settle();
    }

    // Yes to the shop's offer opens the shop; no does not.
    playerWithLives(0);
    makeCurrent("pack01");
    click(pack("pack01", 3), 0);
    confirm->onButtonClicked(JCWindow_Confirm::kNoId);
    settle();
    EXPECT_FALSE(visible("Shop"));
    click(pack("pack01", 3), 0);
    confirm->onButtonClicked(JCWindow_Confirm::kYesId);
    EXPECT_TRUE(visible("Shop"));
}

class LevelStartTest : public LevelWindowTest {
protected:
    void SetUp() override {
        LevelWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NE(load("fade_transition.xml"), nullptr);  // the shipped cover, with its fade times
        addAll({"Back", "Level_Title", "Sumie", "Stars", "Heart", "Sidebar"});
        playerWithLives(3);
        first = &pack("pack01", 3);
        makeCurrent("pack01");
        game_->openLevels(true);
        settle();
        ASSERT_TRUE(visible("Levels"));
    }

    JCPack* first = nullptr;
};

TEST_F(LevelStartTest, AnOpenLevelStartsUnderTheFadeCoverOnceTheBarsHaveHidden) {
    // "Sumie" is loaded first but not shown: the hand-over goes to "Stars".
    windows().find("Sumie")->hide(true);
    settle();
    StubWindow* other = add("Other");
    other->activate();

    click(*first, 1);
    EXPECT_FALSE(game_->gameplay().isActive());  // not before the cover is up
    settle();
    settle();
    EXPECT_TRUE(game_->gameplay().isActive());
    EXPECT_EQ(hub().packs.currentPack()->currentLevel, first->levelAt(1));
    for (const char* name : {"Fade_Transition", "Levels", "Level_Title", "Back", "Stars", "Heart", "Sidebar"}) {
        EXPECT_FALSE(visible(name)) << name;
    }
    EXPECT_FALSE(windows().find("Fade_Transition")->closures.onShown);
    EXPECT_FALSE(other->active);  // the menu windows' resources are released

    // The bar that ran the hand-over forgets it: its next hide starts nothing.
    for (const char* bar : {"Sumie", "Stars", "Heart", "Sidebar"}) {
        EXPECT_FALSE(windows().find(bar)->closures.onHidden) << bar;
    }
    game_->gameplay().closeLevel();
    windows().show("Stars", true);
    settle();
    windows().find("Stars")->hide(true);
    settle();
    EXPECT_FALSE(game_->gameplay().isActive());
}

TEST_F(LevelStartTest, ALevelThatCannotStartBringsTheLevelListBack) {
    // A tutorial level asks for no life, but without a profile the puzzle screen refuses it.
    hub().players.clear();
    JCPack& lessons = pack("tutorial01", 1);
    makeCurrent("tutorial01");
    click(lessons, 0);
    settle();
    settle();
    EXPECT_FALSE(game_->gameplay().isActive());
    EXPECT_TRUE(visible("Levels"));
    EXPECT_TRUE(visible("Sidebar"));
    EXPECT_FALSE(visible("Fade_Transition"));
    EXPECT_FALSE(windows().find("Fade_Transition")->closures.onHidden);
}

// The real renderer on an offscreen window, opened before the game and closed after every
// texture went back.
class LevelScreenDrawing : public LevelScreenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(screen_.open("levels", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        LevelScreenTest::SetUp();
    }
    void TearDown() override {
        if (ready_) {
            windows().clear();
            for (JCPack& p : hub().packs.group(JCPackList::kNormalGroup)) {
                p.levels.close();
            }
            hub().fonts.releaseTextures();
            repository_.collect();
        }
        QEL::gEngineCallbacks.renderer = nullptr;
        screen_.close();
        LevelScreenTest::TearDown();
    }
    // Draws the visible windows and writes the frame to build-tests/screens/<file>.
    void draw(const char* file) {
        std::filesystem::create_directories(test::buildFolder() / "screens");
        ASSERT_EQ(screen_.renderer()->beginFrame(), 1);
        windows().draw();
        ASSERT_NO_FATAL_FAILURE(screen_.capture());
        screen_.renderer()->endFrame();
        EXPECT_TRUE(os::writePng((test::buildFolder() / "screens" / file).string(), screen_.image()));
    }
    static int sum(const test::Rgb& c) { return c.r + c.g + c.b; }

    test::OffscreenRenderer screen_;
};

// The level list over a pack with solved levels and stars, then the side bar over it, then the
// shop's offer to a player without lives.
TEST_F(LevelScreenDrawing, DrawsTheLevelListAndTheSideBar) {
    for (const char* file : {"levels.xml", "level_title.xml", "sidebar.xml"}) {
        load(file)->activate();
    }
    playerWithLives(3);
    pack("pack01", 6, {3, 2, 3, 1, 2});
    makeCurrent("pack01");
    windows().show("Level_Title", true);
    windows().show("Levels", true);
    settle();
    ASSERT_NO_FATAL_FAILURE(draw("levels.png"));
    // Level 1 (a solved 5 x 5 leaf, top-left card): ink in its picture; level 6 (open, unsolved):
    // a light blank card; level 7 (closed): the vermilion seal.
    const JCPack& shown = *hub().packs.currentPack();
    const auto centre = [&](std::size_t index) {
        const QEL::JS_TRANSFORM world = shown.levels.items[index]->transform.world();
        return std::pair<int, int>(static_cast<int>(world.position.x), static_cast<int>(world.position.y));
    };
    const auto [leafX, leafY] = centre(0);
    int inkPixels = 0;
    for (int dy = -40; dy <= 40; dy += 4) {
        for (int dx = -40; dx <= 40; dx += 4) {
            inkPixels += sum(screen_.at(leafX + dx, leafY + dy)) < 150 ? 1 : 0;
        }
    }
    EXPECT_GT(inkPixels, 20);
    const auto [sealX, sealY] = centre(6);
    const test::Rgb seal = screen_.at(sealX - 13, sealY);  // left of the lock drawn on it
    EXPECT_GT(seal.r, seal.g + 60) << seal;

    windows().show("Sidebar", true);
    settle();
    ASSERT_NO_FATAL_FAILURE(draw("levels_sidebar.png"));
    EXPECT_GT(sum(screen_.at(80, 400)), 680);  // the strip's light paper between the buttons' column and its edge

    // No life left: the offer of the shop over the dimmed list.
    load("confirm_health_is_empty.xml")->activate();
    windows().show("confirm_health_is_empty", true);
    settle();
    ASSERT_NO_FATAL_FAILURE(draw("levels_no_life.png"));
    EXPECT_LT(sum(screen_.at(20, 20)), sum(screen_.at(512, 300)));  // dimmed around the card

    // A level lost without a life left asks the same: one title, one message, the same two answers
    // in the same order.
    const auto texts = [](JCWindow* window, std::initializer_list<std::int32_t> ids) {
        std::vector<std::wstring> found;
        for (const std::int32_t id : ids) {
            auto* label = window != nullptr ? window->gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(id) : nullptr;
            found.push_back(label != nullptr ? label->text : L"<none>");
        }
        return found;
    };
    const std::vector<std::wstring> inList = texts(windows().find("confirm_health_is_empty"), {11, 2, 13, 14});
    const std::vector<std::wstring> inLevel = texts(load("confirm_restart_health_is_empty.xml"), {11, 2, 103, 104});
    EXPECT_EQ(inList, inLevel);
    EXPECT_EQ(inList.front(), L"No lives left");
}

}  // namespace

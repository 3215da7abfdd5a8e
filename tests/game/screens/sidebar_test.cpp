// The side bar: what each button does on each menu screen, the way back, and the back button on
// the mobile platforms.

#include "game/screens/level_screen_fixture.h"
#include "game/screens/sidebar.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using level_screen::LevelScreenTest;

// The side bar with its ad requests written down.
class SpySidebar : public gcWindow_Sidebar {
public:
    std::vector<std::string> ads;

protected:
    void showAd(const std::string& placement) override { ads.push_back(placement); }
};

class SidebarTest : public LevelScreenTest {
protected:
    void SetUp() override {
        LevelScreenTest::SetUp();
        // Stop here if the base SetUp failed, because an ASSERT there only returns from that
        // function and the steps below would run on a half-made fixture.
        if (HasFatalFailure()) {
            return;
        }
        // The level list is loaded before the bar. The last test shows that a bar loaded first
        // sets no onShow or onHide closure on the list, and the mobile back-button test depends on
        // those hooks.
        levels = load("levels.xml");
        ASSERT_NE(levels, nullptr);
        addAll({"Pack_Title", "Packs", "Level_Title", "Tutorial_Title", "Tutorial", "Trophy_Title", "Trophy",
                "Options", "Shop", "Offerwall", "Title", "Back", "Sumie", "Stars", "Heart"});
        add("Fade_Transition", 100);
        // The bar is loaded as the spy, so each showAd call it makes is written to ads rather than
        // shown.
        sidebar = loadAs<SpySidebar>("sidebar.xml");
        playerWithLives(3);
        pack("pack01", 2);
        // pack01 is made current so that Back from the level list has a pack to return to.
        makeCurrent("pack01");
    }

    // Only the bar and the named screens shown, their transitions over.
    void showOnly(std::initializer_list<const char*> names) {
        // The loop walks a copy of the visible list, so it does not depend on whether hide()
        // changes that list while it runs.
        for (JCWindow* window : std::vector<JCWindow*>(windows().visible)) {
            window->hide(true);
        }
        // Settling between the hides and the shows lets every closing transition end before the
        // new screens start to open.
        settle();
        // The bar is shown first, then each named screen over it.
        windows().show("Sidebar", true);
        for (const char* name : names) {
            windows().show(name, true);
        }
        settle();
    }
    // Turning the stack into a set drops order and duplicates, so the tests compare what is shown
    // and not how it is stacked.
    std::set<std::string> shownNames() {
        const std::vector<std::string> names = stack();
        return {names.begin(), names.end()};
    }
    // The click goes straight to the bar's handler with no pointer input, then settles so the
    // transitions it starts have ended.
    void click(std::int32_t id) {
        sidebar->onButtonClicked(id);
        settle();
    }
    // The back button is looked up by its id in the bar's own widget tree.
    QEL::JC_GUI_OBJECT* backButton() { return sidebar->gui->rootWidget->findById(gcWindow_Sidebar::kBack); }

    JCWindow* levels = nullptr;
    SpySidebar* sidebar = nullptr;
};

TEST_F(SidebarTest, EachButtonShowsItsScreenUnlessItIsAlreadyThere) {
    struct Case {
        const char* name;
        std::int32_t id;
        std::vector<const char*> before;  // the screens shown (the bar always is)
        bool free;
        std::set<std::string> after;      // everything shown afterwards, the bars of the game included
        bool ad;                          // "from_levels_to_packs" requested
    };
    // These are the game's bars shown together with some screens. For example, "trophies from the
    // levels" expects Trophy plus all five of these, with nothing else left over.
    const std::set<std::string> bars = {"Sidebar", "Back", "Sumie", "Stars", "Heart"};
    const auto with = [&](std::set<std::string> names) {
        names.insert(bars.begin(), bars.end());
        return names;
    };
    // Pressing the button of the screen already shown leaves the set as it was. Options, Shop and
    // Offerwall open over the current screen, and the other buttons replace it. Only Packs pressed
    // from the levels in the free edition asks for the ad; the paid edition and the trophy screen
    // do not.
    const Case cases[] = {
        {"packs on the pack list", 2, {"Pack_Title", "Packs"}, true, {"Sidebar", "Pack_Title", "Packs"}, false},
        {"packs from the levels, free", 2, {"Level_Title", "Levels"}, true, {"Sidebar", "Packs"}, true},
        {"packs from the levels, paid", 2, {"Level_Title", "Levels"}, false, {"Sidebar", "Packs"}, false},
        {"packs from the trophies, free", 2, {"Trophy_Title", "Trophy"}, true, {"Sidebar", "Packs"}, false},
        {"trophies on the trophies", 3, {"Trophy_Title", "Trophy"}, true, {"Sidebar", "Trophy_Title", "Trophy"}, false},
        {"trophies from the levels", 3, {"Level_Title", "Levels"}, true, with({"Trophy"}), false},
        {"tutorials on the tutorials", 8, {"Tutorial"}, false, {"Sidebar", "Tutorial"}, false},
        {"tutorials from the packs", 8, {"Pack_Title", "Packs"}, false, with({"Tutorial"}), false},
        {"options over the packs", 4, {"Packs"}, false, {"Sidebar", "Packs", "Options"}, false},
        {"shop over the levels", 6, {"Levels"}, true, {"Sidebar", "Levels", "Shop"}, false},
        {"offer wall over the trophies", 9, {"Trophy"}, true, {"Sidebar", "Trophy", "Offerwall"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The edition flag is set before the screens are shown, for each case.
        context_->edition().setString("free", c.free ? "true" : "false");
        showOnly({});
        for (const char* name : c.before) {
            windows().show(name, true);
        }
        settle();
        // Earlier requests are cleared, so only the ads asked for by this click are compared.
        sidebar->ads.clear();
        click(c.id);
        EXPECT_EQ(shownNames(), c.after);
        EXPECT_EQ(sidebar->ads, c.ad ? std::vector<std::string>{"from_levels_to_packs"} : std::vector<std::string>{});
    }
}

TEST_F(SidebarTest, BackFromTheLevelListReturnsToTheListOfItsPack) {
    struct Case {
        const char* pack;
        const char* list;
    };
    // pack01 leads back to Packs and tutorial01 back to Tutorial, so the list chosen depends on
    // the current pack.
    for (const Case& c : {Case{"pack01", "Packs"}, Case{"tutorial01", "Tutorial"}}) {
        SCOPED_TRACE(c.pack);
        pack(c.pack, 1);
        makeCurrent(c.pack);
        showOnly({"Level_Title", "Levels"});
        click(gcWindow_Sidebar::kBack);
        EXPECT_EQ(shownNames(), (std::set<std::string>{"Sidebar", c.list}));
    }
}

TEST_F(SidebarTest, BackElsewhereFadesToTheTitleOnTheDesktopOnly) {
    showOnly({"Trophy_Title", "Trophy", "Back", "Sumie", "Heart"});
    // No settle here, so the checks below see the fade in the middle of its show.
    sidebar->onButtonClicked(gcWindow_Sidebar::kBack);
    JCWindow* fade = windows().find("Fade_Transition");
    EXPECT_TRUE(visible("Fade_Transition"));
    // While the fade shows, its onShown closure is set. After settling it is cleared and only
    // Title is left, without the bar.
    EXPECT_TRUE(fade->closures.onShown);
    settle();
    EXPECT_EQ(shownNames(), std::set<std::string>{"Title"});
    EXPECT_FALSE(fade->closures.onShown);

    // On android the same Back press changes nothing.
    context_->edition().setString("platform", "android");
    showOnly({"Trophy_Title", "Trophy"});
    click(gcWindow_Sidebar::kBack);
    EXPECT_EQ(shownNames(), (std::set<std::string>{"Sidebar", "Trophy_Title", "Trophy"}));
}

TEST_F(SidebarTest, OnMobileTheBackButtonShowsOnlyWhileTheLevelListShows) {
    struct Case {
        const char* platform;
        bool mobile;
    };
    for (const Case& c : {Case{"pc", false}, Case{"ios", true}, Case{"android", true}}) {
        SCOPED_TRACE(c.platform);
        context_->edition().setString("platform", c.platform);
        showOnly({});
        EXPECT_EQ(backButton()->visible, !c.mobile);  // the bar's own show hides it
        // The list is shown without settling, so the check sees the button at the very start of
        // the show.
        windows().show("Levels", false);
        EXPECT_TRUE(backButton()->visible);  // as soon as the list starts to show
        EXPECT_TRUE(backButton()->enabled);
        settle();
        // The same holds for hiding: the check runs before the hide has settled.
        levels->hide(false);
        EXPECT_EQ(backButton()->visible, !c.mobile);  // as soon as it starts to hide
        EXPECT_EQ(backButton()->enabled, !c.mobile);
        settle();
    }
}

// This test uses the plain level fixture so that the bar can be loaded before the level list.
TEST_F(LevelScreenTest, ASideBarLoadedBeforeTheLevelListLeavesItAlone) {
    load("sidebar.xml");
    JCWindow* levels = load("levels.xml");
    EXPECT_FALSE(levels->closures.onShow);
    EXPECT_FALSE(levels->closures.onHide);
}

}  // namespace

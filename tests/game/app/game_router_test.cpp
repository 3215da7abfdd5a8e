// The game object's command router and window navigation over a window manager of stub windows:
// which receiver and verb each text reaches, the screen pairs and bars the navigation helpers
// leave visible, where the level screen's closure goes, and which menu windows hold resources.

#include "game_fixture.h"

#include <map>

namespace {

using game_fixture::GameTest;
using game_fixture::StubWindow;

// Hears event 11 (an item bought), which the puzzle screen posts for "gameplay::buy::<item>".
class BoughtLog : public QEL::gListener {
public:
    explicit BoughtLog(QEL::gEventManager& events) : events_(events) {
        addHandler(11, Closure<void(std::string)>::member<&BoughtLog::onBought>(this));
        events_.addListener(this);
    }
    ~BoughtLog() { events_.removeListener(this); }
    void onBought(std::string item) { items.push_back(std::move(item)); }

    std::vector<std::string> items;

private:
    QEL::gEventManager& events_;
};

const std::vector<const char*> kScreens = {"Pack_Title", "Packs",    "Level_Title", "Levels",
                                           "Tutorial_Title", "Tutorial", "Trophy_Title", "Trophy"};
const std::vector<const char*> kBars = {"Back", "Sidebar", "Sumie", "Stars", "Heart"};

class GameRouter : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (!ready_) {
            return;
        }
        for (const char* name : kScreens) {
            add(name);
        }
        for (const char* name : kBars) {
            add(name);
        }
        addAll({"Options", "Title", "Title_Top", "Confirm_Exit", "Players"});
    }

    std::vector<std::string> visibleScreens() {
        std::vector<std::string> names;
        for (const char* name : kScreens) {
            if (visible(name)) {
                names.emplace_back(name);
            }
        }
        return names;
    }
    void showAll(const std::vector<const char*>& names) {
        for (const char* name : names) {
            windows().show(name, true);
        }
    }
};

TEST_F(GameRouter, RoutesCommandsByReceiverAndVerb) {
    struct Case {
        const char* text;
        std::vector<std::string> bought;  // what reached the puzzle screen's "buy"
        bool optionsVisible;
    };
    const Case cases[] = {
        {"gameplay::buy::refill_hint", {"refill_hint"}, false},
        {"gameplay::buy", {""}, false},
        {"Gameplay::buy::refill_hint", {}, false},  // receivers are compared exactly
        {"tutorial::next_step", {}, false},
        {"", {}, false},
        {"::", {}, false},
        {"windows::open::Options", {}, true},
        {"windows::Open::Options", {}, false},
        {"windows::open::Nowhere", {}, false},
        {"windows::open", {}, false},  // no window name: ignored
        {"windows", {}, false},
        {"windows::close::Options", {}, false},  // not visible: nothing
        {"windows::show::Options", {}, false},
    };
    for (const Case& c : cases) {
        BoughtLog log(hub().events);
        game_->sendCommand(c.text);
        frames(1);
        EXPECT_EQ(log.items, c.bought) << c.text;
        EXPECT_EQ(visible("Options"), c.optionsVisible) << c.text;
        if (JCWindow* options = windows().findVisible("Options")) {
            options->hide(true);
            settle();
        }
    }
}

TEST_F(GameRouter, ClosesAVisibleWindowWithItsTransition) {
    game_->sendCommand("windows::open::Options");
    frames(1);
    ASSERT_TRUE(visible("Options"));
    game_->sendCommand("windows::close::Options");
    EXPECT_TRUE(windows().find("Options")->inTransition);  // not at once: the close runs its course
    settle();
    EXPECT_FALSE(visible("Options"));
}

TEST_F(GameRouter, GameplayCommandsReachARunningLevel) {
    startLevel();
    game_->sendCommand("gameplay::pause");
    EXPECT_TRUE(game_->gameplay().isPaused());
    game_->sendCommand("gameplay::resume");
    EXPECT_FALSE(game_->gameplay().isPaused());
    game_->sendCommand("gameplay::close");
    EXPECT_FALSE(game_->gameplay().isActive());
}

TEST_F(GameRouter, OpeningPacksDuringALevelClosesItAndLeavesOnlyThePackScreen) {
    startLevel();
    showAll({"Level_Title", "Levels", "Trophy_Title", "Trophy", "Tutorial"});
    game_->openPacks();
    EXPECT_FALSE(game_->gameplay().isActive());
    settle();  // the other screens finish closing
    EXPECT_EQ(visibleScreens(), (std::vector<std::string>{"Pack_Title", "Packs"}));
    for (const char* bar : kBars) {
        EXPECT_TRUE(visible(bar)) << bar;
    }
}

TEST_F(GameRouter, EachScreenHidesTheOtherPairs) {
    struct Case {
        void (*open)(gcGame&);
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {[](gcGame& game) { game.openLevels(true); }, {"Level_Title", "Levels"}},
        {[](gcGame& game) { game.openLevels(false); }, {"Level_Title", "Levels"}},
        // The own pair is left as it was (its title was shown); only the screen is shown.
        {[](gcGame& game) { game.openTrophies(); }, {"Trophy_Title", "Trophy"}},
        {[](gcGame& game) { game.openTutorials(); }, {"Tutorial_Title", "Tutorial"}},
    };
    for (const Case& c : cases) {
        showAll(kScreens);
        frames(1);
        c.open(*game_);
        settle();
        EXPECT_EQ(visibleScreens(), c.left);
        for (const char* name : kScreens) {
            windows().find(name)->hide(true);
        }
        settle();
    }
}

TEST_F(GameRouter, HidingTheMenuBarsLeavesTheScreens) {
    showAll(kBars);
    showAll({"Packs"});
    game_->hideMenuBars();
    settle();
    for (const char* bar : kBars) {
        EXPECT_FALSE(visible(bar)) << bar;
    }
    EXPECT_TRUE(visible("Packs"));
}

// The level screen hands its closure to the first visible bar of "Sumie", "Stars", "Heart",
// "Sidebar"; with none of them visible the closure runs at once.
TEST_F(GameRouter, TheLevelScreenClosureWaitsForTheFirstVisibleBar) {
    struct Case {
        std::vector<const char*> shown;
        const char* receiver;  // null: called at once
    };
    const Case cases[] = {
        {{"Back", "Sumie", "Stars", "Heart", "Sidebar"}, "Sumie"},
        {{"Back", "Stars", "Heart", "Sidebar"}, "Stars"},
        {{"Heart", "Sidebar"}, "Heart"},
        {{"Sidebar"}, "Sidebar"},
        {{"Back"}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        for (const char* bar : kBars) {
            windows().find(bar)->closures.onHidden = {};
        }
        showAll(c.shown);
        showAll({"Level_Title", "Levels"});
        frames(1);
        int calls = 0;
        game_->hideLevelScreen(Closure<void()>(&calls, [](void* count) { ++*static_cast<int*>(count); }));
        if (c.receiver == nullptr) {
            EXPECT_EQ(calls, 1) << "none of the four bars visible";
        } else {
            EXPECT_EQ(calls, 0) << c.receiver;
            EXPECT_TRUE(windows().find(c.receiver)->closures.onHidden) << c.receiver;
        }
        settle();
        EXPECT_EQ(calls, 1) << (c.receiver != nullptr ? c.receiver : "none");
        EXPECT_TRUE(stack().empty());
    }
}

TEST_F(GameRouter, MenuWindowsTakeTheirResourcesAtTheEndOfTheSetUp) {
    // A window left active by the set-up gives its resources back; one in its transition waits.
    StubWindow* fade = add("Fade_Transition");
    StubWindow* shop = add("Shop");
    fade->active = true;
    fade->inTransition = true;
    shop->active = true;
    game_->activateMenuWindows();
    EXPECT_TRUE(fade->deactivationDeferred);
    EXPECT_FALSE(shop->active);
    for (const char* name : {"Title", "Title_Top", "Options", "Confirm_Exit", "Players", "Packs", "Sidebar", "Trophy",
                             "Levels"}) {
        EXPECT_TRUE(windows().find(name)->active) << name;
    }
    EXPECT_FALSE(windows().find("Level_Title")->active);

    game_->deactivateMenuWindows();
    for (const char* name : {"Title", "Title_Top", "Options", "Packs", "Levels"}) {
        EXPECT_FALSE(windows().find(name)->active) << name;
    }
}

TEST_F(GameRouter, MobilePlatformsLeaveTheTitleWindowsAlone) {
    context_->edition().setString("platform", "android");
    game_->activateMenuWindows();
    EXPECT_FALSE(windows().find("Title")->active);
    EXPECT_FALSE(windows().find("Title_Top")->active);
    EXPECT_TRUE(windows().find("Options")->active);
}

}  // namespace

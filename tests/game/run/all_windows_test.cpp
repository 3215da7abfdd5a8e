// Every window of the shipped window list in the real game: each one opens alone on an empty
// screen, opens fully, draws and closes again without a crash or a complaint on stderr (a picture of
// each window that shows nothing of a game in play goes to <build>/screens/allwindows_<name>.png);
// and every window the game's code opens by name is in that list.

#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "support/built_resources.h"
#include "support/game_player.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kWindowList = "data/share/main/other windows.xml";

// The file of a resource name ("folder file") in the built Resources folder.
fs::path builtFile(const std::string& resource) {
    std::string relative = resource;
    std::replace(relative.begin(), relative.end(), ' ', '/');
    return test::buildFolder() / "Resources" / relative;
}

struct ListedWindow {
    std::string file;
    std::string name;  // empty when the file cannot be read
};

// The shipped window list with the "_name" of each window file, in list order.
std::vector<ListedWindow> shippedWindows() {
    std::vector<ListedWindow> listed;
    pugi::xml_document list;
    if (!list.load_file(builtFile(kWindowList).c_str())) {
        ADD_FAILURE() << "the window list " << builtFile(kWindowList) << " cannot be read";
        return listed;
    }
    for (const pugi::xml_node& entry : list.document_element().children()) {
        ListedWindow window{entry.attribute("file").value(), {}};
        pugi::xml_document file;
        if (file.load_file(builtFile(window.file).c_str())) {
            window.name = file.document_element().attribute("_name").value();
        }
        listed.push_back(window);
    }
    return listed;
}

// Every window name the game's code opens, finds or hides by name. Gathered with grep over game/:
// the names passed to show, enqueue, enqueueWindow, showResult, find, findVisible, showConfirm,
// deactivate and the level's confirm/confirmOrLeave; the "windows::open::" commands of the HUD
// buttons (openWindow); the named constants (kTitle = "Title" and the like) of the screens; and the
// tables of game/app/game_navigation.cpp (the screen pairs, the bars, the menu windows held
// loaded). Tutorial step windows are named by their own data, not by code.
constexpr const char* kWindowsNamedInCode[] = {
    // title, profiles and options
    "Title", "Title_Top", "Players", "Players_EditBox", "Players_Confirm_Del", "Confirm_Exit", "Options",
    "Credits", "Help", "Help_Solving", "Help_Gameplay", "Help_TipsTricks",
    // menu screens, their titles and bars
    "Packs", "Pack_Title", "Levels", "Level_Title", "Tutorial", "Tutorial_Title", "Trophy", "Trophy_Title", "Back",
    "Sidebar", "Sumie", "Stars", "Heart", "FeedBack_Heart", "Fade_Transition",
    // packs
    "confirm_pack_is_close", "confirm_pack_is_close_order", "confirm_pack_buy", "confirm_pack_buy_dont_have_money",
    "confirm_health_is_empty", "level_cannot_start",
    // a level
    "GP_Tutorial_Question", "GP_Start", "GP_Menu", "GP_Finish", "Tutorial_Finish", "GP_FeedBack_Reset",
    "Confirm_Restart_Level", "Confirm_Restart_Level_Tutor", "Confirm_Close_Lvl", "Confirm_Close_Lvl_Tutor",
    "Confirm_Restart_In_Finish", "Confirm_SecondChance", "Confirm_SecondChanceBuy", "Confirm_Restart_Finish",
    "confirm_restart_health_is_empty",
    // trophies and the store
    "Trophy_Get", "Shop", "Offerwall", "purchase_success", "purchase_fail",
};

// Windows that show what is in play (a level, a pack, a price, a trophy, a name) are empty when
// they open alone; the runs that reach them as a player does draw them: the level list and level
// start and finish (road_*), the tutorial list and a lesson's finish (cards_tutorial, tutorun_*),
// the trophy announcement (trophyrun_trophy_get), the second chance for sale (storerun_*), the questions of
// the pack list and the profile list (cards_*), the notices of a failed save and of damaged
// profiles (save_failed, players_notice).
const std::set<std::string> kShowsPlayData = {
    "Levels", "Level_Title", "GP_Start", "GP_Finish", "Tutorial", "Tutorial_Finish", "Trophy_Get",
    "Confirm_SecondChanceBuy", "confirm_pack_buy", "confirm_pack_is_close", "Players_Confirm_Del",
    "Save_Failed", "Players_Notice",
};

// Hides every window in the stack at once.
void hideAll() {
    JCWindowManager* windows = test::runningWindows();
    const std::vector<JCWindow*> shown = windows->visible;
    for (JCWindow* window : shown) {
        window->hide(true);
    }
}

// Hides the windows of the stack that stand fully open.
void hideSettled() {
    JCWindowManager* windows = test::runningWindows();
    const std::vector<JCWindow*> shown = windows->visible;
    for (JCWindow* window : shown) {
        if (window->shown && !window->inTransition) {
            window->hide(true);
        }
    }
}

bool stackEmpty() { return test::runningWindows()->visible.empty(); }

using AllWindows = test::GameRunTest;

TEST_F(AllWindows, EveryWindowOfTheListOpensDrawsAndClosesAlone) {
    const std::vector<ListedWindow> listed = shippedWindows();
    ASSERT_FALSE(listed.empty());
    for (const ListedWindow& window : listed) {
        EXPECT_FALSE(window.name.empty()) << window.file << " has no readable window description";
    }

    test::GamePlayer player;
    std::vector<std::string> missing;
    std::vector<std::string> opened;
    std::string current;
    // A profile first, as a player has one on every screen but the title.
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.click(512, 480);
    player.waitShown("Players_EditBox");
    player.type("Every");
    player.click(392, 476);
    player.waitFor([] { return test::fullyShown("Packs") && !test::isVisible("Fade_Transition"); });

    for (const ListedWindow& window : listed) {
        const std::string name = window.name;
        auto seen = std::make_shared<bool>(false);
        player.act([name, &current] {
            current = name;
            hideAll();
        });
        // Windows that others show when they hide (the title after the profile list) go too, once
        // they are up; a window already closing is left to finish.
        player.waitFor([] {
            hideSettled();
            return stackEmpty();
        });
        player.act([name, &missing] {
            if (test::runningWindows()->show(name, false) == nullptr) {
                missing.push_back(name);
            }
        });
        // Open: up with its opening ended, or gone again on its own after it was up (a flash).
        player.waitFor([name, seen] {
            const bool visible = test::isVisible(name);
            *seen = *seen || visible;
            return test::fullyShown(name) || (*seen && !visible) || test::loadedWindow(name) == nullptr;
        });
        player.waitFrames(2);
        player.act([name, seen, &opened] {
            if (*seen) {
                opened.push_back(name);
            }
        });
        if (kShowsPlayData.count(name) == 0) {
            player.capture("allwindows_" + name);
        }
    }
    player.act(hideAll);
    player.waitFor(stackEmpty);
    player.quit();

    testing::internal::CaptureStderr();
    const std::int32_t result = player.run();
    const std::string complaints = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, 100500);
    EXPECT_FALSE(player.stuck()) << "at " << current;
    EXPECT_TRUE(player.done());
    EXPECT_TRUE(missing.empty()) << "not loaded: " << testing::PrintToString(missing);
    std::vector<std::string> names;
    for (const ListedWindow& window : listed) {
        names.push_back(window.name);
    }
    EXPECT_EQ(opened, names);
    // The first start has no profiles file yet and says so; anything else on stderr is a fault.
    std::string unexpected;
    std::istringstream lines(complaints);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("players: no ", 0) != 0 || line.find("no profiles saved yet") == std::string::npos) {
            unexpected += line + "\n";
        }
    }
    EXPECT_EQ(unexpected, "");
}

TEST_F(AllWindows, EveryWindowNamedInCodeIsInTheList) {
    std::set<std::string> names;
    for (const ListedWindow& window : shippedWindows()) {
        EXPECT_TRUE(names.insert(window.name).second) << "two windows are named " << window.name;
    }
    for (const char* name : kWindowsNamedInCode) {
        EXPECT_TRUE(names.count(name) == 1) << name << " is opened by the game but not in the window list";
    }
    for (const std::string& name : kShowsPlayData) {
        EXPECT_TRUE(names.count(name) == 1) << name << " is not a window of the list";
    }
}

}  // namespace

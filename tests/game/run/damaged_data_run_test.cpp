// The real game on files it did not write, played through SDL's event queue: a copy of the built
// Resources with a level file taken away or cut short, or with its sound archive damaged, and a
// players.xml edited by hand. What the player sees goes to <build>/screens/damaged_<screen>.png.
#include "engine/ui/dialogs.h"
#include "engine/ui/listbox.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/app/levels.h"
#include "game/play/gameplay.h"
#include "game/screens/level_window.h"
#include "game/screens/title.h"
#include "run_steps.h"
#include "support/game_player.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using DamagedData = test::GameRunTest;

gcAppServices& hub() { return *test::runningServices(); }

// The level cards of the list the player looks at.
std::deque<JCPagesItem*> levelCards() {
    auto* levels = dynamic_cast<gcWindow_Level*>(test::loadedWindow("Levels"));
    return levels != nullptr && levels->levelGrid != nullptr ? levels->levelGrid->items : std::deque<JCPagesItem*>{};
}

std::string propertyText(const JCPagesItem* item, const char* key) {
    const JCProperty* value = item->properties.find(key);
    return value != nullptr ? value->text() : std::string();
}

// From the title with a new profile to the level list of the first pack.
void toFirstPackLevels(test::GamePlayer& player) {
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.clickWidget("Title", 1);
    player.waitShown("Players_EditBox");
    player.type("Ada");
    player.waitFrames(2);
    player.clickWidget("Players_EditBox", 3);
    player.waitShown("Packs");
    player.waitFor([] { return !test::isVisible(gcGame::kFadeTransition); });
    run::clickAt(player, [](int& x, int& y) { return run::packCardPoint(0, x, y); });
    player.waitShown("Levels");
    player.waitFor([] { return !test::isVisible(gcGame::kFadeTransition); });
}

TEST_F(DamagedData, AMissingLevelFileLeavesTheOtherLevelsOfItsPackPlayable) {
    const fs::path start = copyResources("damaged");
    fs::remove(start / "Resources" / "pack01" / "02_teacup.xml");
    test::usePathsOf(start);
    test::GamePlayer player;
    std::vector<std::string> cards;
    std::string started;

    toFirstPackLevels(player);
    player.act([&] {
        for (const JCPagesItem* card : levelCards()) {
            cards.push_back(propertyText(card, "name"));
        }
    });
    player.capture("damaged_missing_level_list");
    // The first level starts as it always does.
    run::startLevelFromList(player, 0, true);
    player.act([&] {
        const JCPack* pack = hub().packs.currentPack();
        started = pack != nullptr && pack->currentLevel != nullptr ? propertyText(pack->currentLevel, "name") : "";
    });
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    // Eleven cards, each with its own level: the one without its file is not among them.
    const std::vector<std::string> expected = {
        "pack01.01_leaf",  "pack01.03_mountain", "pack01.04_lantern", "pack01.05_fish",
        "pack01.06_umbrella", "pack01.07_bonsai", "pack01.08_cat",    "pack01.09_fan",
        "pack01.10_crane", "pack01.11_pagoda",   "pack01.12_fuji"};
    EXPECT_EQ(cards, expected);
    EXPECT_EQ(started, "pack01.01_leaf");
    // The profile keeps no level of a card without its file.
    const std::string players = readFile(saveFolder() / "players.xml");
    EXPECT_EQ(players.find("\"empty\""), std::string::npos) << players;
    EXPECT_EQ(players.find("02_teacup"), std::string::npos);
    EXPECT_NE(players.find("pack01.03_mountain"), std::string::npos);
}

TEST_F(DamagedData, ALevelThatCannotStartSaysSoOverTheLevelList) {
    // A level file that still reads as XML but has lost its board settings (one it cannot read at
    // all ends the game with the load error, as every file the game needs does).
    const fs::path start = copyResources("damaged");
    const fs::path level = start / "Resources" / "pack01" / "01_leaf.xml";
    std::string text = readFile(level);
    for (const std::string tag : {"<settings", "</settings>"}) {
        const std::size_t at = text.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        text.insert(at + tag.find("settings"), "lost_");
    }
    std::ofstream(level, std::ios::binary | std::ios::trunc) << text;
    test::usePathsOf(start);
    test::GamePlayer player;
    bool levelsUnder = false;
    bool playing = true;

    toFirstPackLevels(player);
    run::clickAt(player, [](int& x, int& y) { return run::levelCardPoint(0, x, y); });
    player.waitShown("level_cannot_start");
    player.act([&] {
        levelsUnder = test::isVisible("Levels");
        playing = run::gameplay().isActive();
    });
    player.capture("damaged_level_cannot_start");
    player.clickWidget("level_cannot_start", 3);
    player.waitGone("level_cannot_start");
    player.waitShown("Levels");
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(levelsUnder);
    EXPECT_FALSE(playing);
}

TEST_F(DamagedData, ANameEditedByHandIsShownCutOnOneLineAndKeptWhole) {
    const std::string longTail(100000, 'x');
    // Only the names are edited here; the rest of each profile is left out, which a profile
    // read from the file takes from a new profile's.
    writeSaveFile("players.xml",
                  "<?xml version=\"1.0\"?><Players current=\"Ro&#10;wan&#9;" + longTail + "\" version=\"1\">"
                  "<player name=\"Ro&#10;wan&#9;" + longTail + "\"/><player name=\"Ben\"/></Players>");
    test::GamePlayer player;
    std::wstring greeted;
    std::vector<std::wstring> rows;
    std::wstring current;

    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] {
        if (auto* top = dynamic_cast<gcWindow_TitleTop*>(test::loadedWindow("Title_Top"))) {
            greeted = top->playerName;
        }
    });
    player.capture("damaged_long_name_title");
    run::clickAt(player, run::changePlayerPoint);
    player.waitShown("Players");
    player.act([&] {
        JCWindow* players = test::loadedWindow("Players");
        if (auto* list = players->gui->rootWidget->findWidget<QEL::JC_GUI_LISTBOX>(4)) {
            rows = list->rows;
        }
    });
    player.capture("damaged_long_name_players");
    // Chosen in the list by the row that shows it, the profile is the one of the whole name.
    run::clickAt(player, [](int& x, int& y) { return run::profileRowPoint(L"Ben", x, y); });
    run::clickAt(player, [](int& x, int& y) { return run::profileRowPoint(L"Rowan" + std::wstring(11, L'x'), x, y); });
    player.clickWidget("Players", 8);
    player.waitGone("Players");
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] { current = hub().players.current() != nullptr ? hub().players.current()->name() : L""; });
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    const std::wstring shown = L"Rowan" + std::wstring(11, L'x');
    EXPECT_EQ(greeted, shown);
    EXPECT_EQ(rows, (std::vector<std::wstring>{shown, L"Ben"}));
    const std::wstring whole = L"Ro\nwan\t" + std::wstring(100000, L'x');
    EXPECT_EQ(current, whole);
    // The file keeps the name as it was written.
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file((saveFolder() / "players.xml").c_str()));
    EXPECT_EQ(std::string(saved.document_element().child("player").attribute("name").value()),
              "Ro\nwan\t" + longTail);
}

// Every sound of the game is in one archive: one that is cut short or holds random bytes silences
// them all, and the line on stderr is what tells the player why. The game itself plays on.
TEST_F(DamagedData, ADamagedSoundArchiveIsNamedOnStderrAndTheGamePlaysOn) {
    struct Case {
        const char* what;
        const char* folder;
        std::string (*damage)(const std::string& bytes);
    };
    const Case cases[] = {
        {"cut short", "damaged_sounds_cut", [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }},
        {"random bytes", "damaged_sounds_random",
         [](const std::string& bytes) {
             std::mt19937 random(35);
             std::string noise(bytes.size(), '\0');
             for (char& c : noise) {
                 c = static_cast<char>(random() & 0xFFu);
             }
             return noise;
         }},
    };
    for (const Case& damage : cases) {
        SCOPED_TRACE(damage.what);
        const fs::path start = copyResources(damage.folder);
        const fs::path archive = start / "Resources" / "data" / "share" / "sounds.zip";
        const std::string bytes = readFile(archive);
        ASSERT_GT(bytes.size(), 1000U);
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << damage.damage(bytes);
        test::usePathsOf(start);
        test::GamePlayer player;
        bool titleShown = false;
        player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
        player.act([&] { titleShown = true; });
        player.quit();

        ::testing::internal::CaptureStderr();
        const std::int32_t result = player.run();
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 100500);
        EXPECT_FALSE(player.stuck());
        EXPECT_TRUE(titleShown);
        EXPECT_NE(told.find("Resources: the archive \"data/share/sounds.zip\" cannot be read"), std::string::npos)
            << told;
    }
}

}  // namespace

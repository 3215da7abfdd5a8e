#pragma once
// The game over the shipped Resources with the shipped packs loaded, the strings read, and the
// level list's and side bar's window files at hand: windows load from their shipped files (or as
// a class of the test's own over a shipped file), everything else is a stub that only shows and
// hides.

#include "engine/os/files.h"
#include "engine/ui/pages.h"
#include "game/app/game_fixture.h"
#include "game/app/game_profile.h"
#include "game/screens/level_window.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace level_screen {

class LevelScreenTest : public game_fixture::GameTest {
protected:
    static constexpr const char* kWindowFolder = "data/share/main/windows ";

    void SetUp() override {
        GameTest::SetUp();
        if (!ready_) {
            return;
        }
        setMenuContext(context_.get());
        ASSERT_TRUE(os::setCurrentFolder((built_.folder() / "Resources").string()));
        for (const char* group : {"data/share/main/windows", "data/share/image/levels", "data/share/image/ui",
                                  "data/share/image/sidebar", "data/en"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        pugi::xml_document* strings = repository_.find("data/en strings.xml")->getXml();
        ASSERT_NE(strings, nullptr);
        hub().strings.setKeyColumn(1);
        hub().strings.setValueColumn(2);
        hub().strings.load(strings->child("Workbook").child("Worksheet").child("Table").child("Row"));
        ASSERT_TRUE(hub().packs.load(&hub().strings, "pack.xml"));
    }

    void TearDown() override {
        if (ready_) {
            // The windows borrow the packs' grids: they go before the packs.
            windows().clear();
            hub().packs.unload();
        }
        setMenuContext(nullptr);
        GameTest::TearDown();
    }

    // Enough frames for the slowest shipped transition (0.35 s) and for every closing window to
    // leave the stack.
    void settle() { frames(40); }

    // A shipped window file, loaded as the game loads it.
    JCWindow* load(const std::string& file) {
        JCWindow* window = windows().loadWindow(kWindowFolder + file);
        EXPECT_NE(window, nullptr) << file;
        return window;
    }
    // A shipped window file read into a window of the test's own class.
    template <typename Window>
    Window* loadAs(const std::string& file) {
        pugi::xml_document* document = repository_.find(kWindowFolder + file)->getXml();
        auto* window = new Window;
        window->loadDescription(document->document_element());
        window->layout();
        window->manager = &windows();
        windows().localizeLabels(window->gui->rootWidget);
        windows().loaded.push_back(window);
        return window;
    }

    // A pack's progress: its first `open` levels open, the stars in order from the first level.
    JCPack& pack(const std::string& folder, std::size_t open, const std::vector<int>& stars = {}) {
        JCPack* found = hub().packs.findPack(folder, JCPackList::kNormalGroup);
        if (found == nullptr) {
            found = hub().packs.findPack(folder, JCPackList::kTutorialGroup);
        }
        EXPECT_NE(found, nullptr) << folder;
        for (std::size_t i = 0; i < found->levelCount(); ++i) {
            JCLevel* level = found->levelAt(i);
            level->properties.setBool("is_open", i < open);
            level->properties.setInt("stars", i < stars.size() ? stars[i] : 0);
        }
        return *found;
    }
    // Makes the pack the current one (its first level selected); its progress stays.
    void makeCurrent(const std::string& folder) { ASSERT_TRUE(hub().packs.selectLevel(folder + ".01")); }
    // A profile with that many lives.
    gcPlayer* playerWithLives(int lives) {
        gcPlayer* player = addPlayer();
        player->health().setLives(lives);
        return player;
    }
};

}  // namespace level_screen

#pragma once
// The game object with the windows that stand over a level loaded from the shipped window files
// (through the real loaders, labels localised by the shipped strings), the shipped packs, the
// real fade cover, and stubs for the menu screens they lead to. A tutorial recorder notes what
// reaches the tutorial and whether the level was paused then.

#include "engine/resources/string_table.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/window_manager.h"
#include "game/app/game_fixture.h"
#include "game/screens/window_factory.h"
#include "game/screens/play_window.h"

#include "engine/os/files.h"

#include <string>
#include <vector>

namespace play_windows {

class TutorialLog : public gcTutorials {
public:
    void load(JCPackList&, JCWindowManager&, const std::string&) override {}
    void showStep(const std::string& level, std::int32_t step) override {
        calls.push_back("step " + level + " " + std::to_string(step) + (paused() ? " paused" : ""));
    }
    void end() override { calls.push_back("end"); }
    void restart() override { calls.push_back("restart"); }
    void nextStep() override { calls.push_back("next"); }

    std::vector<std::string> calls;

    gcGame* game = nullptr;

private:
    bool paused() { return game != nullptr && game->gameplay().isPaused(); }
};

class PlayWindowsTest : public game_fixture::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (!ready_) {
            return;
        }
        ready_ = false;
        for (const char* group : {"data/share/main/windows", "data/share/main/other", "data/en", "data/share/image/ui",
                                  "data/share/image/finish"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        pugi::xml_document* strings = repository_.find("data/en strings.xml")->getXml();
        ASSERT_NE(strings, nullptr);
        hub().strings.load(strings->document_element().child("Worksheet").child("Table").child("Row"));
        ASSERT_TRUE(os::setCurrentFolder((built_.folder() / "Resources").string()));
        ASSERT_TRUE(hub().packs.load(nullptr, "pack.xml"));
        context_->edition().setString("heart", "1");
        windows().defaultCreator = &createWindowFromXml;
        ASSERT_NE(windows().loadWindow("data/share/main/windows fade_transition.xml"), nullptr);
        for (const char* name : {"Pack_Title", "Packs", "Level_Title", "Levels", "Tutorial_Title", "Tutorial",
                                 "Trophy_Title", "Trophy", "Back", "Sidebar", "Sumie", "Stars", "Heart", "Options",
                                 "Shop"}) {
            add(name, 10);
        }
        tutorials_.game = game_.get();
        game_->setTutorials(&tutorials_);
        ready_ = true;
    }

    void TearDown() override {
        if (game_) {
            game_->setTutorials(nullptr);
        }
        GameTest::TearDown();
    }

    // A shipped window file of the level's windows, working for the fixture's game.
    template <class Window>
    Window* load(const std::string& file) {
        JCWindow* loaded = windows().loadWindow("data/share/main/windows " + file);
        auto* window = dynamic_cast<Window*>(loaded);
        EXPECT_NE(window, nullptr) << file;
        if (auto* play = dynamic_cast<gcPlayWindow*>(loaded)) {
            play->game = game_.get();
        }
        return window;
    }

    // A profile with that many lives, current.
    gcPlayer* playerWithLives(std::int32_t lives) {
        gcPlayer* player = addPlayer();
        player->setItem("life", 5);
        player->health().setRefillPeriod(3600);  // a spent life stays spent during the test
        player->health().setLives(lives);
        return player;
    }

    // The level of that id selected and running on the puzzle screen, as the level list starts it.
    void play(const std::string& levelId) {
        ASSERT_TRUE(game_->startLevel(levelId)) << levelId;
        windows().queue.clear();  // the start window is not under test here
    }

    JCLevel* level() { return hub().packs.currentPack()->currentLevel; }

    std::wstring text(JCWindow* window, std::int32_t id) {
        auto* label = window->gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(id);
        return label != nullptr ? label->text : L"<none>";
    }
    std::wstring localised(const std::string& key) { return QEL::utf8ToWide(hub().strings.find(key)); }

    // Enough frames for a fade to open and the windows behind it to settle.
    void settleLong() { frames(90); }

    TutorialLog tutorials_;
};

}  // namespace play_windows

#pragma once
// The game object over the content the build ships: the groups the puzzle screen reads, the
// gameplay map and the fonts in a context of the test's own, windows added by hand (stubs that
// count what reaches them), a display that records what is asked of it and on which thread, and a
// shipped level to put on the puzzle screen.

#include "engine/core/engine.h"
#include "engine/graphics/font_library.h"
#include "engine/platform/input.h"
#include "engine/resources/repository.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/screens/screens_context.h"
#include "support/built_resources.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace game_fixture {

// A window that opens and closes at once and counts its updates and the input that reaches it.
class StubWindow : public JCWindow {
public:
    std::int32_t onButtonClicked(std::int32_t) override { return 0; }
    std::int32_t update() override {
        ++updates;
        return JCWindow::update();
    }
    std::intptr_t onMouseDown(std::int32_t key) override {
        downs.push_back(key);
        return JCWindow::onMouseDown(key);
    }
    QEL::JS_GUI_EVENT* onMouseUp(std::int32_t key) override {
        ups.push_back(key);
        return JCWindow::onMouseUp(key);
    }
    QEL::JS_GUI_EVENT* onMouseMove() override {
        ++moves;
        return JCWindow::onMouseMove();
    }
    void onRefresh() override { refreshThreads.push_back(std::this_thread::get_id()); }

    int updates = 0;
    int moves = 0;
    std::vector<std::int32_t> downs;
    std::vector<std::int32_t> ups;
    std::vector<std::thread::id> refreshThreads;
};

// Counts the system cursor like the platform does and notes the thread of every call.
class RecordingDisplay : public gcGameDisplay {
public:
    int showCursor(bool show) override {
        threads.push_back(std::this_thread::get_id());
        count += show ? 1 : -1;
        return count;
    }
    void applyVideoMode() override {
        threads.push_back(std::this_thread::get_id());
        ++videoModes;
    }

    int count = 0;
    int videoModes = 0;
    std::vector<std::thread::id> threads;
};

class GameTest : public ::testing::Test {
protected:
    static constexpr const char* kMarker = "data/share/main/gameplay/gameplay.xml";
    static constexpr const char* kLevel = "pack01 01_leaf.xml";

    void SetUp() override {
        ASSERT_TRUE(test::BuiltResources::has(kMarker));
        // The engine's settings record clears the engine objects when it is first made: make it now.
        QEL::appSettings();
        ASSERT_TRUE(built_.enter(kMarker));
        // Saves go to a folder of the test's own.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataHome_ = std::filesystem::temp_directory_path() /
                    ("quelmar_game_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dataHome_);
        std::filesystem::create_directories(dataHome_);
        dataHomeEnv_.emplace("XDG_DATA_HOME", dataHome_.c_str());
        QEL::gEngineObjects.repository = &repository_;
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        for (const char* group : {"pack01", "pack01/main", "data/share/image/board", "data/share/image/backgrounds",
                                  "data/share/main/gameplay", "data/share/font"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        context_ = std::make_unique<gcAppContext>();
        // The game's windows work with this context.
        setScreenContext(context_.get());
        context_->edition().setString("platform", "pc");
        context_->gameplay().loadXml(
            repository_.find("data/share/main/gameplay gameplay.xml")->getXml()->first_child());
        ASSERT_TRUE(context_->services()->fonts.load("data/share/font fonts.xml"));
        game_ = std::make_unique<gcGame>(*context_);
        game_->setDisplay(&display_);
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            game_->gameplay().closeLevel();
            game_->gameplay().releaseResources();
            game_.reset();
            context_->services()->windows.clear();
            context_->services()->fonts.releaseTextures();
            context_.reset();
            setScreenContext(nullptr);
        }
        QEL::gEngineObjects.repository = nullptr;
        QEL::gEngineCallbacks.frameTime = 0.0f;
        built_.leave();
        if (!dataHome_.empty()) {
            dataHomeEnv_.reset();
            std::error_code ignored;
            std::filesystem::remove_all(dataHome_, ignored);
        }
    }

    gcAppServices& hub() { return *context_->services(); }
    JCWindowManager& windows() { return hub().windows; }

    // A window put straight into the manager's list, hidden until shown.
    template <typename Window = StubWindow>
    Window* add(const std::string& name, std::uint32_t layer = 0) {
        auto* window = new Window;
        pugi::xml_document document;
        const std::string xml = "<w _name=\"" + name + "\" _layer=\"" + std::to_string(layer) +
                                "\" _typeOpen=\"SH_MOMENTAL\" _typeClose=\"SH_MOMENTAL\"/>";
        EXPECT_TRUE(document.load_string(xml.c_str()));
        window->loadDescription(document.first_child());
        window->layout();
        window->manager = &windows();
        windows().loaded.push_back(window);
        return window;
    }
    void addAll(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            add(name);
        }
    }
    // The names of the windows in the visible stack, top first.
    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        for (const JCWindow* window : context_->services()->windows.visible) {
            names.push_back(window->name);
        }
        return names;
    }
    bool visible(const std::string& name) { return windows().findVisible(name) != nullptr; }

    // A shipped level on the puzzle screen.
    void startLevel() {
        if (hub().players.current() == nullptr) {
            addPlayer();
        }
        ASSERT_TRUE(game_->gameplay().loadLevel(kLevel));
        ASSERT_TRUE(game_->gameplay().isActive());
    }

    // Game frames: update only (the windows' transitions end in updates).
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            game_->update();
        }
    }
    // Enough frames for every closing window to leave the stack (one leaves per frame).
    void settle() { frames(20); }

    // A profile made current without telling the game.
    gcPlayer* addPlayer(const std::wstring& name = L"tester") {
        auto* player = static_cast<gcPlayer*>(hub().players.addPlayer(std::make_unique<gcPlayer>()));
        player->setName(name);
        hub().players.selectPlayer(player);
        return player;
    }

    test::BuiltResources built_;
    QEL::JC_REPOSITORY repository_;
    QEL::JC_INPUT input_;
    std::unique_ptr<gcAppContext> context_;
    std::unique_ptr<gcGame> game_;
    RecordingDisplay display_;
    std::filesystem::path dataHome_;
    std::optional<test::ScopedEnv> dataHomeEnv_;
    bool ready_ = false;
};

}  // namespace game_fixture

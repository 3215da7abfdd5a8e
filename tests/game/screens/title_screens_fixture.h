#pragma once
// The title screen's and the health bar's windows over the content the build ships: the game's
// own context (the one the windows reach) with its strings, fonts and a game object, the real
// renderer on an offscreen window, an input state for the pointer, and a save folder of the
// test's own. Windows are loaded from their shipped files through the window manager.

#include "engine/core/engine.h"
#include "engine/os/image.h"
#include "engine/platform/input.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace title_screens {

class NullDisplay : public gcGameDisplay {
public:
    int showCursor(bool show) override { return count += show ? 1 : -1; }
    void applyVideoMode() override {}
    int count = 0;
};

class ShippedWindows : public ::testing::Test {
protected:
    static constexpr std::int32_t kLeftButton = 1;

    void SetUp() override {
        QEL::appSettings();  // made on first use, which clears the engine objects: before they are set
        ASSERT_TRUE(built_.enter("data/share/main/windows/title.xml"));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataHome_ = std::filesystem::temp_directory_path() /
                    ("quelmar_title_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(dataHome_);
        dataHomeEnv_.emplace("XDG_DATA_HOME", dataHome_.c_str());
        ASSERT_NO_FATAL_FAILURE(screen_.open("title screens", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        QEL::gEngineObjects.repository = &repository_;
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        for (const char* group : {"pack01", "pack01/main", "data/share/image/board", "data/share/image/backgrounds",
                                  "data/share/main/gameplay", "data/share/font", "data/en", "data/share/main/windows",
                                  "data/share/image/ui", "data/share/image/title", "data/share/image/heart"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        gcAppContext& context = *gcAppContext::instance();
        ASSERT_NE(context.services(), nullptr);
        context.edition().setString("platform", "pc");
        context.gameplay().loadXml(
            repository_.find("data/share/main/gameplay gameplay.xml")->getXml()->first_child());
        pugi::xml_document* strings = repository_.find("data/en strings.xml")->getXml();
        ASSERT_NE(strings, nullptr);
        hub().strings.load(strings->document_element().child("Worksheet").child("Table").child("Row"));
        ASSERT_TRUE(hub().fonts.load("data/share/font fonts.xml"));
        game_ = std::make_unique<gcGame>(context);
        game_->setDisplay(&display_);
        game_->loadPlayers();  // none yet: the profiles may be saved from now on
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            windows().clear();
            hub().players.clear();
            game_.reset();
            hub().fonts.releaseTextures();
            hub().strings.clear();
        }
        QEL::appSettings().running = false;
        QEL::gEngineObjects.repository = nullptr;
        QEL::gEngineCallbacks.renderer = nullptr;
        QEL::gEngineCallbacks.frameTime = 0.0f;
        screen_.close();
        built_.leave();
        dataHomeEnv_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataHome_, ignored);
    }

    gcAppServices& hub() { return *gcAppContext::instance()->services(); }
    JCWindowManager& windows() { return hub().windows; }
    bool visible(const std::string& name) { return windows().findVisible(name) != nullptr; }

    // The shipped window file of that name, loaded and with its resources in.
    template <class Window = JCWindow>
    Window* load(const std::string& file) {
        auto* window = dynamic_cast<Window*>(windows().loadWindow("data/share/main/windows " + file));
        EXPECT_NE(window, nullptr) << file;
        if (window != nullptr) {
            window->activate();
        }
        return window;
    }

    // Updates until every transition has ended (one closed window leaves the stack per frame).
    void settle(int frames = 90) {
        for (int i = 0; i < frames; ++i) {
            windows().update();
        }
    }

    // Hides the visible window at once and lets it leave the stack.
    void close(const std::string& name) {
        JCWindow* window = windows().findVisible(name);
        ASSERT_NE(window, nullptr) << name;
        window->hide(true);
        settle(2);
    }

    void moveTo(int x, int y) {
        input_.onMouseMove(x, y);
        windows().onMouseMove();
    }
    // A left click at the point, through the manager, as the game passes it on.
    void clickAt(int x, int y) {
        moveTo(x, y);
        moveTo(x, y);
        input_.onKeyDown(kLeftButton);
        windows().onMouseDown(kLeftButton);
        input_.age();
        input_.onKeyUp(kLeftButton);
        windows().onMouseUp(kLeftButton);
        input_.age();
    }

    // Draws the visible windows into a frame and reads it back.
    void drawFrame() {
        ASSERT_EQ(screen_.renderer()->beginFrame(), 1);
        windows().draw();
        ASSERT_NO_FATAL_FAILURE(screen_.capture());
        screen_.renderer()->endFrame();
    }
    // ... and writes it to build-tests/screens/<name>.png.
    void writePicture(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(drawFrame());
        const std::filesystem::path folder = test::buildFolder() / "screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(os::writePng((folder / (name + ".png")).string(), screen_.image())) << name;
    }

    test::BuiltResources built_;
    test::OffscreenRenderer screen_;
    QEL::JC_REPOSITORY repository_;
    QEL::JC_INPUT input_;
    NullDisplay display_;
    std::unique_ptr<gcGame> game_;
    std::filesystem::path dataHome_;
    std::optional<test::ScopedEnv> dataHomeEnv_;
    bool ready_ = false;
};

}  // namespace title_screens

// Windows drawn for real: backgrounds taken from the repository on activation and given back on
// deactivation, and the stack drawn from the bottom up.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_fixture.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "window_fixture.h"

namespace {

using sprite_fixture::Picture;
using window_fixture::LogWindow;

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

class WindowDrawing : public sprite_fixture::DrawingFixture {
protected:
    void SetUp() override {
        // The settings record is made before the drawing fixture's own setup, for the same reason
        // as in the window fixture: making it later would clear engine object pointers that setup
        // has already set.
        QEL::appSettings();
        ASSERT_NO_FATAL_FAILURE(DrawingFixture::SetUp());
        savedFrameTime_ = QEL::gEngineCallbacks.frameTime;
        // Frame time is fixed at 0.125 s so window transitions advance the same way on every run;
        // TearDown puts the saved value back.
        QEL::gEngineCallbacks.frameTime = 0.125f;
        ASSERT_NO_FATAL_FAILURE(writePicture("red.png", Picture(8, 8, kRed)));
        ASSERT_NO_FATAL_FAILURE(writePicture("blue.png", Picture(8, 8, kBlue)));
        ASSERT_NO_FATAL_FAILURE(registerGroup());
    }
    void TearDown() override {
        // The manager is cleared first, while the drawing fixture is still set up, and only then
        // is the base torn down.
        manager_.clear();
        QEL::gEngineCallbacks.frameTime = savedFrameTime_;
        DrawingFixture::TearDown();
    }

    // Builds a window with momental open and close and a square background. For example,
    // add("Small", 2, "blue.png", 100) gives _layer="2" and SIZE="100 100". The window only goes
    // into the manager's loaded list and is not shown here.
    LogWindow* add(const std::string& name, int layer, const std::string& picture, int size) {
        auto* window = new LogWindow;
        pugi::xml_document document;
        const std::string xml = "<w _name=\"" + name + "\" _layer=\"" + std::to_string(layer) +
                                "\" _typeOpen=\"SH_MOMENTAL\" _typeClose=\"SH_MOMENTAL\"><background SIZE=\"" +
                                std::to_string(size) + " " + std::to_string(size) + "\">" + resourceName(picture) +
                                "</background></w>";
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // that return void.
        EXPECT_TRUE(document.load_string(xml.c_str()));
        window->loadDescription(document.first_child());
        window->layout();
        manager_.loaded.push_back(window);
        return window;
    }

    // A manager without a string table.
    JCWindowManager manager_{nullptr};
    float savedFrameTime_ = 0.0f;
};

TEST_F(WindowDrawing, TheStackIsDrawnFromTheBottomUp) {
    add("Large", 1, "red.png", 200);
    add("Small", 2, "blue.png", 100);
    // The upper window is shown first: the order of drawing follows the layers.
    manager_.show("Small");
    manager_.show("Large");
    // One update after showing is enough to activate Large, so its background now holds the red
    // picture once.
    manager_.update();
    EXPECT_EQ(resource("red.png")->useCount, 1);

    // A frame must have begun before anything is drawn into the renderer.
    ASSERT_EQ(renderer_->beginFrame(), 1);
    renderer_->clear();
    manager_.draw();
    // The probes move outward from one point. The first expects the small upper window over the
    // large one, the second only the large one and the third neither, so the upper window was
    // drawn last.
    EXPECT_EQ(pixel(512, 384), kBlue);
    EXPECT_EQ(pixel(512 + 80, 384), kRed);
    EXPECT_EQ(pixel(512 + 120, 384), 0xFF000000u);
    renderer_->endFrame();

    // Deactivated: the picture goes back to the repository and is collected.
    manager_.findVisible("Large")->hide(false);
    manager_.update();
    manager_.update();
    // The window has already closed, so deactivation has no transition to wait for and gives its
    // picture back at once.
    manager_.deactivate("Large");
    EXPECT_EQ(resource("red.png")->useCount, 0);
    EXPECT_FALSE(resource("red.png")->loaded);
    // Small is still active, so the blue picture keeps its one user.
    EXPECT_EQ(resource("blue.png")->useCount, 1);
}

}  // namespace

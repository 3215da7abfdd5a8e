#pragma once
// The game object over the shipped content with the menu windows loaded from their own window
// files, an offscreen renderer to draw them into PNGs for a person to look at, the shipped strings,
// a desktop of a chosen size and the mouse driven like the platform drives it.

#include "../app/game_fixture.h"

#include "engine/core/engine.h"
#include "engine/os/image.h"
#include "engine/platform/input.h"
#include "game/screens/screens_context.h"
#include "support/offscreen_renderer.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace options_fixture {

// Hears the option events 0 to 3 in the order they are posted.
class EventSpy : public QEL::gListener {
public:
    EventSpy() {
        addHandler(0, Closure<void()>(this, &heard<0>));
        addHandler(1, Closure<void()>(this, &heard<1>));
        addHandler(2, Closure<void()>(this, &heard<2>));
        addHandler(3, Closure<void()>(this, &heard<3>));
    }
    std::vector<int> ids;

private:
    template <int Id>
    static void heard(void* spy) {
        static_cast<EventSpy*>(spy)->ids.push_back(Id);
    }
};

class MenuWindowsTest : public game_fixture::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(screen_.open("menu windows", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        for (const char* group : {"data/en", "data/share/main/windows", "data/share/main/pages", "data/share/image/ui",
                                  "data/share/image/options", "data/share/image/help"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        JCStringTable& strings = hub().strings;
        strings.setKeyColumn(1);
        strings.setValueColumn(2);
        QEL::JS_RESOURCE* table = repository_.find("data/en strings.xml");
        ASSERT_NE(table, nullptr);
        strings.load(table->getXml()->child("Workbook").child("Worksheet").child("Table").child("Row"));
        setScreenContext(context_.get());
        setDesktop(1920, 1080);
        hub().events.addListener(&spy_);
    }

    void TearDown() override {
        if (ready_) {
            hub().events.removeListener(&spy_);
            windows().clear();
        }
        setScreenContext(nullptr);
        QEL::gEngineCallbacks.desktopWidth = 0;
        QEL::gEngineCallbacks.desktopHeight = 0;
        GameTest::TearDown();
        QEL::gEngineCallbacks.renderer = nullptr;
        screen_.close();
    }

    static void setDesktop(int width, int height) {
        QEL::gEngineCallbacks.desktopWidth = width;
        QEL::gEngineCallbacks.desktopHeight = height;
    }

    // A shipped window file of data/share/main/windows, loaded as the window list loads it.
    template <typename Window = JCWindow>
    Window* load(const std::string& file) {
        JCWindow* window = windows().loadWindow("data/share/main/windows " + file);
        EXPECT_NE(window, nullptr) << file;
        auto* typed = dynamic_cast<Window*>(window);
        EXPECT_NE(typed, nullptr) << file;
        return typed;
    }
    void loadAll(std::initializer_list<const char*> files) {
        for (const char* file : files) {
            load(file);
        }
    }

    // Shows the window with its resources and lets its transition end.
    JCWindow* open(const std::string& name) {
        JCWindow* window = windows().find(name);
        EXPECT_NE(window, nullptr) << name;
        if (window != nullptr) {
            window->activate();
            windows().show(name, false);
            wait();
        }
        return window;
    }

    // A second of frames: every transition ends, every closed window leaves the stack.
    void wait() { frames(60); }

    // The pointer moves to the point, then the left button goes down and up there.
    void moveTo(int x, int y) {
        input_.mousePoint = {x, y};
        windows().onMouseMove();
    }
    void press(int x, int y) {
        moveTo(x, y);
        input_.keys[1] = 1;
        windows().onMouseDown(1);
    }
    void release() {
        input_.keys[1] = -1;
        windows().onMouseUp(1);
        input_.keys[1] = 0;
    }
    void click(int x, int y) {
        press(x, y);
        release();
    }

    // Draws the visible windows and writes them to build-tests/screens/<name>.png.
    void writePicture(const std::string& name) {
        for (JCWindow* window : windows().visible) {
            window->activate();
        }
        QEL::JC_RENDERER* renderer = screen_.renderer();
        ASSERT_EQ(renderer->beginFrame(), 1);
        windows().draw();
        ASSERT_NO_FATAL_FAILURE(screen_.capture());
        renderer->endFrame();
        const std::filesystem::path folder = built_.folder() / "screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(os::writePng((folder / (name + ".png")).string(), screen_.image()));
    }

    test::OffscreenRenderer screen_;
    EventSpy spy_;
};

}  // namespace options_fixture

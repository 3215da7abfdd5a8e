#pragma once
// Windows for the window and window-manager tests: a window that logs its hooks, a widget that
// answers presses and releases on demand, and a fixture that steps frames at a fixed frame time.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widget.h"
#include "engine/ui/window.h"

namespace window_fixture {

using Log = std::vector<std::string>;

// Answers the press pass with `down` and the release pass with `up` (0: nothing).
class Button : public QEL::JC_GUI_OBJECT {
public:
    explicit Button(std::int32_t id) : JC_GUI_OBJECT(id) {}

    QEL::JS_GUI_EVENT* onMouseDown() override { return answer(down); }
    QEL::JS_GUI_EVENT* onMouseUp() override { return answer(up); }
    QEL::JS_GUI_EVENT* onMouseMove() override { return answer(move); }
    void loadResources() override { ++loads; }
    void releaseResources() override { ++releases; }

    std::int32_t down = 0;
    std::int32_t up = 0;
    std::int32_t move = 0;
    int loads = 0;
    int releases = 0;

private:
    QEL::JS_GUI_EVENT* answer(std::int32_t code) {
        if (code == 0) {
            return nullptr;
        }
        event.code = code;
        return &event;
    }
};

// Logs every hook as "<name>.<hook>".
class LogWindow : public JCWindow {
public:
    explicit LogWindow(Log* log = nullptr) : log_(log) {}

    void setLog(Log* log) { log_ = log; }
    Button* addButton(std::int32_t id) {
        auto* button = new Button(id);
        gui->rootWidget->addChild(button);
        gui->rebuildDrawLists();
        return button;
    }

    void onLoadAttributes(const pugi::xml_node&) override { note("attributes"); }
    void onGuiLoaded(const pugi::xml_node&) override { note("gui"); }
    void onLoadSettings(const pugi::xml_node& settings) override {
        note("settings " + std::string(settings.attribute("value").value()));
    }
    void onBeforeShow() override { note("beforeShow"); }
    void onShowStarted() override { note("showStarted"); }
    void onShown() override { note("shown"); }
    void onHideStarted() override { note("hideStarted"); }
    std::int32_t onHide() override {
        note("hide");
        return hideResult;
    }
    void onHidden() override { note("hidden"); }
    void onCovered() override { note("covered"); }
    void onUncovered() override { note("uncovered"); }
    void onActivated() override { note("activated"); }
    void onDeactivated() override { note("deactivated"); }
    void onUpdate() override { ++updates; }
    void onSecond() override { note("second"); }
    std::int32_t onButtonClicked(std::int32_t id) override {
        note("clicked " + std::to_string(id));
        return 1;
    }

    std::int32_t hideResult = 7;
    int updates = 0;

private:
    void note(const std::string& what) {
        if (log_ != nullptr) {
            log_->push_back(name + "." + what);
        }
    }
    Log* log_;
};

// Steps frames at 0.125 s through the frame-time slot of the engine callback table.
class FrameFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.125f;

    void SetUp() override {
        // The settings record is made on first use, which clears the engine object pointers: it
        // must exist before a test points them anywhere. Windows read the screen size from it.
        QEL::appSettings();
        savedFrameTime_ = QEL::gEngineCallbacks.frameTime;
        QEL::gEngineCallbacks.frameTime = kFrame;
    }
    void TearDown() override { QEL::gEngineCallbacks.frameTime = savedFrameTime_; }

    // The window's description from XML text, then its layout.
    static void describe(JCWindow& window, const std::string& xml) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(xml.c_str())) << xml;
        window.loadDescription(document.first_child());
        window.layout();
    }

    Log log;

private:
    float savedFrameTime_ = 0.0f;
};

}  // namespace window_fixture

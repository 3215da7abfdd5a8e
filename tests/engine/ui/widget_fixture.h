#pragma once
// The widget tests' world: a temporary Resources folder with the group "data/share/ui" (pictures
// and a small bitmap font written by the test), a real repository over it, a renderer on a
// recording device, and the input state the widgets read (mouse point and key table).

#include "engine/core/engine.h"
#include "engine/os/image.h"
#include "engine/platform/input.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "engine/ui/widget.h"
#include "support/built_resources.h"
#include "support/recording_gpu_device.h"
#include "support/test_images.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ui_fixture {

namespace fs = std::filesystem;

// "A" and "B" on a 64 x 32 page, line height 12.
inline const char* kFontXml = R"(<?xml version="1.0"?>
<font>
  <info face="Widgets" size="10"/>
  <common lineHeight="12" base="10" scaleW="64" scaleH="32" pages="1"/>
  <chars count="2">
    <char id="65" x="0" y="0" width="8" height="10" xoffset="0" yoffset="0" xadvance="10"/>
    <char id="66" x="16" y="0" width="6" height="10" xoffset="0" yoffset="0" xadvance="8"/>
  </chars>
</font>
)";

class WidgetResources : public ::testing::Test {
protected:
    static constexpr const char* kGroup = "data/share/ui";

    void SetUp() override {
        folder = fs::temp_directory_path() / ("quelmar_widgets_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "Resources" / kGroup);
        folder = fs::canonical(folder);
        write("font.xml", kFontXml);
        picture("font.png", 64, 32);
        writeFiles();

        ASSERT_EQ(renderer.start(nullptr, 0.1f, 0.0f), 1);
        previousFolder = fs::current_path();
        test::usePathsOf(folder);
        ASSERT_EQ(repository.load(kGroup), 1);
        savedRepository = QEL::gEngineObjects.repository;
        QEL::gEngineObjects.repository = &repository;
        QEL::gEngineCallbacks.frameTime = 0.0f;
    }
    void TearDown() override {
        QEL::gEngineObjects.repository = savedRepository;
        QEL::gEngineCallbacks.frameTime = 0.0f;
        fs::current_path(previousFolder);
        std::error_code error;
        fs::remove_all(folder, error);
    }

    // The test's own files, written before the group is registered.
    virtual void writeFiles() {}

    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder / "Resources" / kGroup / name, std::ios::binary) << text;
    }
    void picture(const std::string& name, int width, int height) {
        ASSERT_TRUE(os::writePng((folder / "Resources" / kGroup / name).string(), test::filledImage(width, height, 0xFF)));
    }
    static std::string name(const std::string& file) { return std::string(kGroup) + " " + file; }
    QEL::JS_RESOURCE* resource(const std::string& file) { return repository.find(name(file)); }
    std::int32_t uses(const std::string& file) { return resource(file)->useCount; }
    QEL::JS_TEXTURE* defaultTexture() { return renderer.defaultTexture(); }

    // Input as the message pump leaves it for one pass.
    void mouseAt(int x, int y) { input.mousePoint = {x, y}; }
    void buttonDown() { input.keys[1] = 1; }
    void buttonUp() { input.keys[1] = -1; }
    void keyDown(int key) { input.keys[key] = 1; }
    void calm() {
        for (auto& key : input.keys) key = 0;
    }

    // One pass of each kind as the owner runs them on the tree.
    QEL::JS_GUI_EVENT* move(int x, int y) {
        calm();
        mouseAt(x, y);
        return root.rootWidget->onMouseMoveTree();
    }
    QEL::JS_GUI_EVENT* press() {
        calm();
        buttonDown();
        return root.rootWidget->onMouseDownTree();
    }
    QEL::JS_GUI_EVENT* release() {
        calm();
        buttonUp();
        return root.rootWidget->onMouseUpTree();
    }
    static std::int32_t code(const QEL::JS_GUI_EVENT* event) { return event != nullptr ? event->code : 0; }

    fs::path folder;
    fs::path previousFolder;
    QEL::JC_RENDERER renderer{test::RecordingGpuDevice::factory()};
    QEL::JC_REPOSITORY repository;
    QEL::JC_REPOSITORY* savedRepository = nullptr;
    QEL::JC_INPUT input;
    QEL::JC_GUI_ROOT root;  // the widget tree the passes run on; destroyed before what it uses
};

}  // namespace ui_fixture

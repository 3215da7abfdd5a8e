#pragma once
// The puzzle screen as the game sets it up over the content the build ships, drawn by the real
// renderer in an offscreen window: the pack's groups and the screen's registered, the gameplay map,
// the pack's properties, the fonts and the strings read, the screen made with fakes of the profile,
// the progress and the screens, and a router that records the commands sent to it.

#include "gameplay_fixture.h"

#include "engine/graphics/font_library.h"
#include "engine/os/image.h"
#include "engine/platform/renderer.h"
#include "engine/resources/string_table.h"
#include "game/play/puzzle_screen.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"

#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fixture {

class ShippedPuzzleTest : public ::testing::Test {
protected:
    // Call from SetUp, wrapped in ASSERT_NO_FATAL_FAILURE.
    void open(const std::string& pack) {
        // The engine's settings record clears the engine objects when it is first made: make it now.
        QEL::appSettings();
        ASSERT_TRUE(built_.enter(pack + "/main/pack.xml"));
        ASSERT_NO_FATAL_FAILURE(screen_.open("puzzle screen", 1024, 768));
        renderer_ = screen_.renderer();
        QEL::gEngineCallbacks.renderer = renderer_;
        QEL::gEngineObjects.repository = &repository_;
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        for (const std::string& group : {pack, pack + "/main", std::string("data/share/image/board"),
                                         std::string("data/share/image/backgrounds"),
                                         std::string("data/share/main/gameplay"), std::string("data/share/main/windows"),
                                         std::string("data/share/main/other"), std::string("data/share/font"),
                                         std::string("data/en")}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        gameplayMap_.loadXml(repository_.find("data/share/main/gameplay gameplay.xml")->getXml()->first_child());
        progress_.pack.loadXml(repository_.find(pack + "/main pack.xml")->getXml()->first_child().child("property"));
        ASSERT_TRUE(fonts_.load("data/share/font fonts.xml"));
        strings_.load(repository_.find("data/en strings.xml")
                          ->getXml()
                          ->document_element()
                          .child("Worksheet")
                          .child("Table")
                          .child("Row"));
        gcGameplayLinks links;
        links.events = &events_;
        links.edition = &edition_;
        links.gameplay = &gameplayMap_;
        links.fonts = &fonts_;
        links.strings = &strings_;
        links.currentPlayer = [this]() -> gcGameplayPlayer* { return &player_; };
        links.progress = &progress_;
        links.screens = &screens_;
        links.sendCommand = [this](const std::string& text) { commands_.push_back(text); };
        gameplay_ = makePuzzleScreen(links);
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            gameplay_->releaseResources();
            gameplay_.reset();
            fonts_.releaseTextures();
        }
        QEL::gEngineObjects.repository = nullptr;
        QEL::gEngineCallbacks.renderer = nullptr;
        QEL::gEngineCallbacks.frameTime = 0.0f;
        screen_.close();
        built_.leave();
    }

    // Frames as the game object runs them: the screen's update, then the queued events.
    void tick(int frames) {
        for (int i = 0; i < frames; ++i) {
            gameplay_->update();
            events_.dispatchQueued();
        }
    }

    void pointAt(std::int32_t column, std::int32_t row) {
        const QEL::JS_VECTOR2 centre = gameplay_->settings().cellCentre(column, row);
        input_.mousePoint = {static_cast<std::int32_t>(centre.x), static_cast<std::int32_t>(centre.y)};
    }

    // Draws one frame (the screen, then what the caller adds) and reads it back.
    void drawFrame(const std::function<void()>& over = nullptr) {
        ASSERT_EQ(renderer_->beginFrame(), 1);
        gameplay_->draw();
        if (over) {
            over();
        }
        ASSERT_NO_FATAL_FAILURE(screen_.capture());
        renderer_->endFrame();
    }

    // Writes the last frame read back into the build tree under the relative name.
    void writeFrame(const std::string& name) {
        const std::filesystem::path picture = built_.folder() / name;
        std::filesystem::create_directories(picture.parent_path());
        ASSERT_TRUE(os::writePng(picture.string(), screen_.image())) << picture;
    }

    test::Rgb at(float x, float y) const { return screen_.at(static_cast<int>(x), static_cast<int>(y)); }

    test::BuiltResources built_;
    test::OffscreenRenderer screen_;
    QEL::JC_RENDERER* renderer_ = nullptr;
    QEL::JC_INPUT input_;
    QEL::JC_REPOSITORY repository_;
    QEL::gEventManager events_;
    JCPropertyMap edition_;
    JCPropertyMap gameplayMap_;
    JCFontLibrary fonts_;
    JCStringTable strings_;
    FakePlayer player_;
    FakeProgress progress_;
    FakeScreens screens_;
    std::vector<std::string> commands_;  // what was sent to the router
    std::unique_ptr<gcGameplay> gameplay_;
    bool ready_ = false;
};

}  // namespace fixture

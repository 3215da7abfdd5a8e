#pragma once
// The game object over the shipped content (game_fixture::GameTest) with what the profile and pack
// lists need on top: the menu pictures, the window files, the shipped strings and every shipped
// pack, and this test's context as the one the game's windows work with. Windows come from their
// shipped files through the window manager; windows other screens ship are stood in for by the
// fixture's stubs. The offscreen renderer opens first, so that every picture and font reaches the
// GPU (windows take their resources when they show); pictures of the windows go to
// <build>/screens/.

#include "game/app/game_fixture.h"

#include "engine/os/image.h"
#include "engine/platform/renderer.h"
#include "engine/ui/dialogs.h"
#include "game/screens/screens_context.h"
#include "support/offscreen_renderer.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <string>

namespace menu_fixture {

class MenuWindowsTest : public game_fixture::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(screen_.open("menu windows", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        setScreenContext(context_.get());
        for (const char* group : {"data/share/main/windows", "data/share/main/other", "data/share/image/ui",
                                  "data/share/image/packs", "data/share/image/players"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        pugi::xml_document strings;
        ASSERT_TRUE(strings.load_file("data/en/strings.xml"));
        hub().strings.setKeyColumn(1);
        hub().strings.setValueColumn(2);
        hub().strings.load(strings.child("Workbook").child("Worksheet").child("Table").child("Row"));
        hub().players.markPlayersRead();
    }

    void TearDown() override {
        if (ready_) {
            windows().clear();
            hub().packs.unload();
        }
        setScreenContext(nullptr);
        GameTest::TearDown();
        QEL::gEngineCallbacks.renderer = nullptr;
        screen_.close();
    }

    // A shipped window file of data/share/main/windows, loaded through the window manager.
    template <typename Window>
    Window* load(const std::string& file) {
        JCWindow* window = windows().loadWindow("data/share/main/windows " + file);
        EXPECT_NE(window, nullptr) << file;
        auto* typed = dynamic_cast<Window*>(window);
        EXPECT_NE(typed, nullptr) << file;
        return typed;
    }

    // The name entry another screen ships, made here with the widgets the profile list uses.
    JCWindow_Editbox* addNameEntry() {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(
            R"(<window _type="G_WINDOW_EDITBOX" _name="Players_EditBox" _typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL" _modal="1" _layer="50">
                 <GUI>
                   <LINEBOX ID="2" TEXTURE="data/share/image/players list_selection.png" FONT="data/share/font text_24.xml" FONT_TEXTURE="data/share/font text_24.png"/>
                   <BUTTON5 ID="3" TEXTURE="data/share/image/ui button.png"/>
                   <BUTTON5 ID="4" TEXTURE="data/share/image/ui button.png"/>
                 </GUI>
               </window>)"));
        auto* entry = dynamic_cast<JCWindow_Editbox*>(windows().createWindow(document));
        EXPECT_NE(entry, nullptr);
        entry->manager = &windows();
        windows().loaded.push_back(entry);
        return entry;
    }

    // Loads every shipped pack, as the set-up does before the window list.
    void loadPacks() {
        ASSERT_TRUE(hub().packs.load(&hub().strings, "pack.xml"));
        ASSERT_GE(hub().packs.group(JCPackList::kNormalGroup).size(), 5u);
    }

    // Draws the visible windows and writes the frame to <build>/screens/<name>.png.
    void renderTo(const std::string& name) {
        ASSERT_EQ(screen_.renderer()->beginFrame(), 1);
        screen_.renderer()->clear();
        windows().draw();
        ASSERT_NO_FATAL_FAILURE(screen_.capture());
        screen_.renderer()->endFrame();
        const std::filesystem::path folder = built_.folder() / "screens";
        std::filesystem::create_directories(folder);
        const std::filesystem::path picture = folder / (name + ".png");
        ASSERT_TRUE(os::writePng(picture.string(), screen_.image())) << picture;
    }

    // Enough frames for a window's slide or fade to end.
    void settleTransitions() { frames(60); }

    test::OffscreenRenderer screen_;
};

}  // namespace menu_fixture

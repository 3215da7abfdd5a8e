// The frame view around a 10 x 10 board of 20-pixel cells in blocks of 5 with 2-pixel gaps
// (board 206 x 206, upper-left corner 409 281): the strips' separators, the highlight, the error
// panel's marks, locks and undo, its command, and the parts the document must have.

#include "board_fixture.h"

#include "engine/core/property_map.h"
#include "engine/core/text.h"
#include "game/play/ambient_view.h"
#include "support/recording_gpu_device.h"

#include <cstdlib>

namespace {

const char* const kAmbient = R"(<ambient>
  <left_ear size="120"><background TEXTURE="strip.png"/><stick TEXTURE="stick.png"/><stickBlock TEXTURE="block.png"/></left_ear>
  <up_ear><background TEXTURE="strip.png"/></up_ear>
  <highlight vertical="band.png" horisontal="band.png" shift="0 0"/>
  <error_panel pos="900 300" grid="4 2" interval="6 4" ping="0.3">
    <sprite TEXTURE="mark.png"><SIZE>24 20</SIZE><ANIMATION grid="1 1" frames="1" fps="1" loop="0" reverese="1"/></sprite>
    <sprite_lock TEXTURE="lock.png"><SIZE>24 20</SIZE></sprite_lock>
  </error_panel>
  <sunime fntName="score" pos="930 200"/>
</ambient>)";

class AmbientTest : public fixture::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        load(std::vector<std::string>(10, "#####....."));
        ASSERT_TRUE(ambient.load_string(kAmbient));
        fonts["score"] = std::make_unique<QEL::JC_WFONT>();
    }

    bool loadView() { return view.loadElement(ambient.document_element(), &fonts); }

    // The panel loaded, its mark size taken as the textures would give it, capacity set.
    gcErrorPanel& panel(std::int32_t capacity) {
        EXPECT_TRUE(loadView());
        view.loadResources();
        view.errorPanel.capacity = capacity;
        return view.errorPanel;
    }

    void claimWrong(std::int32_t column, std::int32_t row) {
        gcElement* cell = board.cellAt(column, row);
        cell->right = false;
        postEvent<gcEvent::ClaimWrong>(events, cell);
    }

    void tickView(int updates) {
        for (int i = 0; i < updates; ++i) {
            view.update();
        }
    }

    pugi::xml_document ambient;
    JCFontLibrary::FontMap fonts;
    gcAmbientView view{settings, events};
};

std::string describe(const std::vector<gcEarStrip::Separator>& separators) {
    std::string text;
    for (const gcEarStrip::Separator& separator : separators) {
        text += (text.empty() ? "" : " ") + QEL::floatToString(separator.x) + (separator.block ? "B" : "");
    }
    return text;
}

TEST_F(AmbientTest, StripsStandOnTheBoardEdgesWithASeparatorAtEveryCellEdge) {
    ASSERT_TRUE(loadView());
    // Block sticks at 0, 5 and 10, half a gap back; each one moves the later ones a gap on.
    const std::string expected = "1B 22 42 62 82 103B 124 144 164 184 205B";
    EXPECT_EQ(describe(view.upEar.separators()), expected);
    EXPECT_EQ(describe(view.leftEar.separators()), expected);

    // Along the top edge, and up the left edge from the lower-left corner, a quarter turn back.
    EXPECT_FLOAT_EQ(view.upEar.transform.position.x, 409.0f);
    EXPECT_FLOAT_EQ(view.upEar.transform.position.y, 281.0f);
    EXPECT_FLOAT_EQ(view.upEar.transform.rotation.z, 0.0f);
    EXPECT_FLOAT_EQ(view.leftEar.transform.position.x, 409.0f);
    EXPECT_FLOAT_EQ(view.leftEar.transform.position.y, 281.0f + 206.0f);
    EXPECT_FLOAT_EQ(view.leftEar.transform.rotation.z, -1.5707964f);
    // The strip's length is the board's; its thickness "size", 160 without one.
    EXPECT_FLOAT_EQ(view.upEar.background.width(), 206.0f);
    EXPECT_FLOAT_EQ(view.upEar.background.height(), 160.0f);
    EXPECT_FLOAT_EQ(view.leftEar.background.height(), 120.0f);
    EXPECT_EQ(view.leftEar.background.anchor(), QEL::HS_DL);
    EXPECT_EQ(view.leftEar.stick.anchor(), QEL::HS_MD);
    EXPECT_EQ(view.leftEar.stick.transform->parent, &view.leftEar.transform);
    EXPECT_EQ(view.leftEar.stick.textureName(), "stick.png");

    // Without blocks only the first separator is a block stick.
    view.upEar.blockEvery = 0;
    EXPECT_EQ(describe(view.upEar.separators()), "1B 22 42 62 82 102 122 142 162 182 202");
}

TEST_F(AmbientTest, HighlightFollowsTheSelectionAndHidesWhenItGoes) {
    ASSERT_TRUE(loadView());
    gcHighlight& highlight = view.highlight;
    EXPECT_FALSE(highlight.visible);
    EXPECT_FLOAT_EQ(highlight.horizontal.width(), 206.0f);
    EXPECT_FLOAT_EQ(highlight.horizontal.height(), 20.0f);
    EXPECT_FLOAT_EQ(highlight.vertical.width(), 20.0f);
    EXPECT_FLOAT_EQ(highlight.vertical.height(), 206.0f);

    const auto select = [&](std::int32_t column, std::int32_t row) {
        postEvent<gcEvent::SelectionChanged>(events, board.cellAt(column, row), GEElement::FILLED);
    };
    select(6, 2);
    EXPECT_TRUE(highlight.visible);
    const QEL::JS_VECTOR2 centre = settings.cellCentre(6, 2);
    EXPECT_FLOAT_EQ(highlight.horizontal.transform->position.x, 409.0f);
    EXPECT_FLOAT_EQ(highlight.horizontal.transform->position.y, centre.y);
    EXPECT_FLOAT_EQ(highlight.vertical.transform->position.x, centre.x);
    EXPECT_FLOAT_EQ(highlight.vertical.transform->position.y, 281.0f);

    events.post(10);  // the pointer left the board
    EXPECT_FALSE(highlight.visible);
    select(1, 8);
    EXPECT_TRUE(highlight.visible);
    EXPECT_FLOAT_EQ(highlight.vertical.transform->position.x, settings.cellCentre(1, 8).x);
    postEvent<gcEvent::SelectionClearing>(events);
    EXPECT_FALSE(highlight.visible);
}

TEST_F(AmbientTest, SlotsFillRowByRow) {
    gcErrorPanel& errors = panel(8);
    ASSERT_EQ(errors.markWidth, 24);
    ASSERT_EQ(errors.markHeight, 20);
    const struct {
        std::int32_t slot;
        float x;
        float y;
    } cases[] = {{0, 900, 300}, {1, 930, 300}, {3, 990, 300}, {4, 900, 324}, {7, 990, 324}};
    for (const auto& c : cases) {
        const QEL::JS_VECTOR2 at = errors.slotPosition(c.slot);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.slot;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.slot;
    }
}

TEST_F(AmbientTest, MarksAppearOnePingApartAtTheNextSlots) {
    gcErrorPanel& errors = panel(6);
    claimWrong(5, 0);
    claimWrong(6, 0);
    claimWrong(7, 0);
    EXPECT_EQ(errors.count, 3);
    EXPECT_EQ(errors.pendingCount(), 3u);
    // At 60 updates a second: a mark 0.3 s, 0.6 s and 0.9 s on (and a tick to start each wait).
    const struct {
        int updates;  // since the claims
        std::size_t marks;
    } timeline[] = {{17, 0}, {22, 1}, {35, 1}, {42, 2}, {53, 2}, {60, 3}};
    int done = 0;
    for (const auto& moment : timeline) {
        tickView(moment.updates - done);
        done = moment.updates;
        EXPECT_EQ(errors.marks.size(), moment.marks) << "after " << moment.updates << " updates";
    }
    EXPECT_EQ(errors.pendingCount(), 0u);
    for (std::size_t k = 0; k < errors.marks.size(); ++k) {
        const QEL::JS_VECTOR2 slot = errors.slotPosition(static_cast<std::int32_t>(k));
        EXPECT_FLOAT_EQ(errors.marks[k]->transform->position.x, slot.x);
        EXPECT_FLOAT_EQ(errors.marks[k]->transform->position.y, slot.y);
        EXPECT_TRUE(errors.marks[k]->playing);
    }
}

TEST_F(AmbientTest, ClaimsBeyondTheCapacityAreNotCounted) {
    gcErrorPanel& errors = panel(2);
    claimWrong(5, 0);
    claimWrong(6, 0);
    claimWrong(7, 0);
    EXPECT_EQ(errors.count, 2);
    tickView(120);
    EXPECT_EQ(errors.marks.size(), 2u);
}

TEST_F(AmbientTest, UndoTakesBackThePendingMarkThenTheShownOne) {
    gcErrorPanel& errors = panel(6);
    claimWrong(5, 0);
    tickView(25);  // shown
    claimWrong(6, 0);
    tickView(3);   // still pending
    ASSERT_EQ(errors.marks.size(), 1u);
    ASSERT_EQ(errors.pendingCount(), 1u);
    ASSERT_EQ(errors.count, 2);

    board.cellAt(4, 0)->right = true;  // a right claim of the run takes nothing back
    const gcCellList run{board.cellAt(4, 0), board.cellAt(5, 0), board.cellAt(6, 0)};
    postEvent<gcEvent::RunUndone>(events, &run);
    EXPECT_EQ(errors.pendingCount(), 0u);
    EXPECT_EQ(errors.marks.size(), 0u);
    EXPECT_EQ(errors.count, 0);
    tickView(60);
    EXPECT_EQ(errors.marks.size(), 0u);
}

// A claim that found the panel full never got a mark: undoing it leaves the count and the marks of
// the counted claims alone, so later marks still land on free slots.
TEST_F(AmbientTest, UndoOfAnUncountedClaimKeepsTheCountRight) {
    gcErrorPanel& errors = panel(1);
    claimWrong(5, 0);
    tickView(25);
    claimWrong(6, 1);  // beyond the capacity
    ASSERT_EQ(errors.count, 1);
    const gcCellList second{board.cellAt(6, 1)};
    postEvent<gcEvent::RunUndone>(events, &second);
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(errors.marks.size(), 1u);

    const gcCellList first{board.cellAt(5, 0)};
    postEvent<gcEvent::RunUndone>(events, &first);
    EXPECT_EQ(errors.count, 0);
    EXPECT_EQ(errors.marks.size(), 0u);
    postEvent<gcEvent::RunUndone>(events, &first);  // twice: nothing left to take back
    EXPECT_EQ(errors.count, 0);

    // After the marks were cleared (a second chance), an older claim has nothing to give back.
    claimWrong(7, 2);
    tickView(25);
    errors.clearMarks();
    errors.count = 0;
    claimWrong(8, 3);
    tickView(25);
    const gcCellList older{board.cellAt(7, 2)};
    postEvent<gcEvent::RunUndone>(events, &older);
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(errors.marks.size(), 1u);
}

class AmbientDrawTest : public AmbientTest {
protected:
    void SetUp() override {
        AmbientTest::SetUp();
        ASSERT_EQ(renderer.start(nullptr, 0.1f, 0.0f), 1);
        QEL::gEngineCallbacks.renderer = &renderer;
    }
    void TearDown() override {
        QEL::gEngineCallbacks.renderer = nullptr;
        AmbientTest::TearDown();
    }

    // Triangles the panel draws in one frame.
    std::uint32_t panelTriangles() {
        test::RecordingGpuDevice* device = test::RecordingGpuDevice::last();
        device->draws.clear();
        EXPECT_EQ(renderer.beginFrame(), 1);
        view.errorPanel.draw();
        renderer.endFrame();
        std::uint32_t triangles = 0;
        for (const test::RecordingGpuDevice::Draw& draw : device->draws) {
            triangles += draw.count;
        }
        return triangles;
    }

    QEL::JC_RENDERER renderer{test::RecordingGpuDevice::factory()};
};

TEST_F(AmbientDrawTest, LocksCoverTheSlotsBeyondTheCapacity) {
    gcErrorPanel& errors = panel(3);
    EXPECT_EQ(panelTriangles(), 2u * 5u);  // slots 7 down to 3
    claimWrong(5, 0);
    claimWrong(6, 0);
    tickView(40);
    EXPECT_EQ(panelTriangles(), 2u * (5u + 2u));
    errors.capacity = 8;
    EXPECT_EQ(panelTriangles(), 2u * 2u);
    errors.capacity = 0;
    EXPECT_EQ(panelTriangles(), 2u * (8u + 2u));
}

TEST_F(AmbientDrawTest, ErrorsCommandHidesThePanel) {
    gcErrorPanel& errors = panel(3);
    claimWrong(5, 0);
    tickView(25);
    ASSERT_GT(panelTriangles(), 0u);
    view.onCommand({"errors", "is_visible", "0"});
    EXPECT_FALSE(errors.visible);
    EXPECT_EQ(panelTriangles(), 0u);
    view.onCommand({"panel", "is_visible", "true"});  // not "errors": nothing
    EXPECT_FALSE(errors.visible);
    view.onCommand({"errors", "is_visible", "true"});
    EXPECT_TRUE(errors.visible);
    view.onCommand({"errors", "is_visible", "false"});
    EXPECT_FALSE(errors.visible);
    view.onCommand({"errors", "is_visible"});  // no value: nothing
    EXPECT_FALSE(errors.visible);
}

// Every required part, taken away one at a time, fails the load; the optional ones do not.
TEST_F(AmbientTest, MissingPartsFailTheLoad) {
    const struct {
        const char* path;  // element to remove, or element/@attribute
        bool loads;
    } cases[] = {
        {"left_ear", false},           {"up_ear", false},
        {"highlight", false},          {"highlight/@vertical", false},
        {"highlight/@horisontal", false}, {"highlight/@shift", false},
        {"error_panel", false},        {"error_panel/@pos", false},
        {"error_panel/@grid", false},  {"error_panel/@interval", false},
        {"error_panel/@ping", false},  {"error_panel/sprite", false},
        {"error_panel/sprite_lock", false}, {"sunime", false},
        {"sunime/@pos", false},        {"sunime/@fntName", false},
        {"left_ear/background", true}, {"left_ear/@size", true},
    };
    for (const auto& c : cases) {
        pugi::xml_document document;
        document.load_string(kAmbient);
        pugi::xml_node root = document.document_element();
        const std::string path = c.path;
        const std::size_t at = path.find("/@");
        const std::size_t slash = path.find('/');
        if (at != std::string::npos) {
            ASSERT_TRUE(root.child(path.substr(0, at).c_str()).remove_attribute(path.substr(at + 2).c_str())) << path;
        } else if (slash != std::string::npos) {
            pugi::xml_node parent = root.child(path.substr(0, slash).c_str());
            ASSERT_TRUE(parent.remove_child(path.substr(slash + 1).c_str())) << path;
        } else {
            ASSERT_TRUE(root.remove_child(path.c_str())) << path;
        }
        gcAmbientView fresh{settings, events};
        EXPECT_EQ(fresh.loadElement(document.document_element(), &fonts), c.loads) << path;
    }
    // A style whose font the library does not hold fails too.
    gcAmbientView fresh{settings, events};
    JCFontLibrary::FontMap none;
    EXPECT_FALSE(fresh.loadElement(ambient.document_element(), &none));
    EXPECT_FALSE(fresh.score.present);
    EXPECT_TRUE(loadView());
    EXPECT_TRUE(view.score.present);
}

TEST_F(AmbientTest, BorderIsCentredOnTheBoard) {
    ASSERT_TRUE(ambient.document_element().prepend_child("border").append_attribute("ul").set_value("c.png"));
    ASSERT_TRUE(loadView());
    EXPECT_FLOAT_EQ(view.blockFrame.border.frame.position.x, 409.0f + 103.0f);
    EXPECT_FLOAT_EQ(view.blockFrame.border.frame.position.y, 281.0f + 103.0f);
    EXPECT_EQ(view.blockFrame.border.part(QEL::G_SPRITE9::UPPER_LEFT).textureName(), "c.png");
    EXPECT_EQ(view.blockFrame.block.anchor(), QEL::HS_UL);
}

TEST_F(AmbientTest, MissingDocumentIsFatal) {
    setenv("QUELMAR_NO_DIALOGS", "1", 1);
    JCPropertyMap gameplay;
    EXPECT_EXIT(view.load(gameplay, &fonts), ::testing::ExitedWithCode(255), "");
}

}  // namespace

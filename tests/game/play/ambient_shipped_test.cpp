// The frame view and the flying bonus over the content the build ships, drawn through the real
// renderer in an offscreen window around the largest shipped level: the documents pass the real
// loaders, every texture they name exists, and the picture is written into the build tree
// (ambient_frame.png) for a look.

#include "board_fixture.h"

#include "engine/core/property_map.h"
#include "engine/graphics/font_library.h"
#include "engine/os/files.h"
#include "engine/os/image.h"
#include "engine/os/window.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "engine/resources/string_table.h"
#include "game/play/ambient_view.h"
#include "game/play/bonus_effect.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"

#include <memory>

namespace {

constexpr const char* kLevel = "pack01 12_fuji.xml";  // 20 x 15, the largest board

using test::Rgb;

class ShippedAmbient : public fixture::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_TRUE(built_.enter("pack01"));
        ASSERT_NO_FATAL_FAILURE(screen_.open("frame view", 1024, 768));
        renderer_ = screen_.renderer();
        QEL::gEngineCallbacks.renderer = renderer_;
        QEL::appSettings();  // made on first use, which clears the engine objects: before they are set
        QEL::gEngineObjects.repository = &repository_;
        for (const char* group : {"pack01", "data/share/image/board", "data/share/image/backgrounds",
                                  "data/share/main/gameplay", "data/share/font", "data/en"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }

        // The puzzle screen's set-up: animations, the counter's style, the strings, the bonus.
        effects_ = repository_.find("data/share/main/gameplay effects.xml")->getXml();
        ASSERT_NE(effects_, nullptr);
        const pugi::xml_node root = effects_->document_element();
        fixture::loadAnimations(settings, root);
        ASSERT_TRUE(fonts_.load("data/share/font fonts.xml"));
        ASSERT_TRUE(settings.selectedStyle.load(root.child("font_selected"), &fonts_.fonts()));
        pugi::xml_document* strings = repository_.find("data/en strings.xml")->getXml();
        ASSERT_NE(strings, nullptr);
        strings_.load(strings->document_element().child("Worksheet").child("Table").child("Row"));
        bonus_.load(root.child("bonus_effect"), settings.animation("money"), &fonts_.fonts(), &strings_);

        pugi::xml_document* level = repository_.find(kLevel)->getXml();
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(settings.load(level->document_element().child("settings")));
        ASSERT_TRUE(board.loadLevel(level->document_element().child("gElements")));
        gameplay_.setString("ambient", "data/share/main/gameplay ambient.xml");
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            view_.errorPanel.clearMarks();
            view_.releaseResources();
            board.clear();
            settings.animations.clear();
            settings.blockSprite.releaseTexture();
            settings.selectionYes.releaseTexture();
            settings.selectionNo.releaseTexture();
            bonus_ = GG_EFFECT_BONUS();
            fonts_.releaseTextures();
        }
        QEL::gEngineObjects.repository = nullptr;
        QEL::gEngineCallbacks.renderer = nullptr;
        screen_.close();
        built_.leave();
        BoardTest::TearDown();
    }

    bool textureExists(const std::string& name) const {
        const QEL::JS_RESOURCE* resource = repository_.find(name);
        return resource != nullptr;
    }

    Rgb at(int x, int y) const { return screen_.at(x, y); }

    test::BuiltResources built_;
    test::OffscreenRenderer screen_;
    QEL::JC_RENDERER* renderer_ = nullptr;
    QEL::JC_REPOSITORY repository_;
    JCFontLibrary fonts_;
    JCStringTable strings_;
    JCPropertyMap gameplay_;
    pugi::xml_document* effects_ = nullptr;
    GG_EFFECT_BONUS bonus_;
    gcAmbientView view_{settings, events};
    bool ready_ = false;
};

TEST_F(ShippedAmbient, EmittersOfTheEffectsNameShippedPictures) {
    const pugi::xml_node root = effects_->document_element();
    const pugi::xml_node emitters[] = {root.child("hint_fly").child("particles_finish"),
                                       root.child("hint_fly").child("particles_follow"),
                                       root.child("bonus_effect").child("particles_follow")};
    for (const pugi::xml_node& emitter : emitters) {
        ASSERT_TRUE(emitter) << "missing emitter";
        QEL::G_PARTICLES particles;
        particles.load(emitter);
        EXPECT_TRUE(textureExists(particles.textureName)) << particles.textureName;
        particles.acquireTexture();
        EXPECT_TRUE(particles.holdsTexture()) << particles.textureName;
        // Drops of ink on paper: blended normally, emitted from a circle (placed exactly).
        EXPECT_EQ(particles.system.renderState & QEL::JC_PARTICLE_SYSTEM::kAdditiveBit, 0u);
        EXPECT_EQ(particles.system.areaRight, 0.0f);
        EXPECT_GT(particles.system.areaRadius, 0.0f);
        EXPECT_GT(particles.system.particleTemplate.lifetime, 0.0f);
        EXPECT_GT(particles.system.frequency, 0.0f);
    }
    EXPECT_EQ(bonus_.text, L"+%d");
    EXPECT_NE(bonus_.textStyle.font, nullptr);
    EXPECT_GT(GG_EFFECT_BONUS::speed, 0.0f);
    EXPECT_GT(GG_EFFECT_BONUS::textTime, 0.0f);
}

TEST_F(ShippedAmbient, FrameAroundTheLargestLevelIsDrawnForALook) {
    ASSERT_TRUE(view_.load(gameplay_, &fonts_.fonts()));
    view_.loadResources();
    board.loadResources();
    // Every texture the document names was found.
    EXPECT_TRUE(view_.blockFrame.block.hasTexture());
    EXPECT_TRUE(view_.blockFrame.border.part(QEL::G_SPRITE9::UPPER_LEFT).hasTexture());
    for (const gcEarStrip* strip : {&view_.upEar, &view_.leftEar}) {
        EXPECT_TRUE(strip->background.hasTexture() && strip->stick.hasTexture() && strip->blockStick.hasTexture());
    }
    EXPECT_TRUE(view_.highlight.horizontal.hasTexture() && view_.highlight.vertical.hasTexture());
    EXPECT_TRUE(view_.errorPanel.sprite.hasTexture() && view_.errorPanel.spriteLock.hasTexture() &&
                view_.errorPanel.background.hasTexture());
    EXPECT_EQ(view_.errorPanel.markWidth, 24);
    // Corners of 24 x 24: the border runs half a corner outside the board on every side.
    EXPECT_FLOAT_EQ(view_.blockFrame.border.width, static_cast<float>(settings.boardWidth + 24));
    EXPECT_FLOAT_EQ(view_.blockFrame.border.height, static_cast<float>(settings.boardHeight + 24));
    // The panel holds as many marks as a level allows errors by default.
    EXPECT_GE(view_.errorPanel.grid.a * view_.errorPanel.grid.b, 6);

    QEL::G_SPRITE background(std::string("data/share/image/backgrounds paper_01.png"));
    background.acquireTexture();
    background.setHotSpot(0.0f, 0.0f, QEL::HS_UL);

    // Mid-game: the first row opened, two wrong claims of a four-error level, a selection in
    // row 6, a score, one bonus in flight and one turned into its amount.
    view_.errorPanel.capacity = 4;
    ASSERT_TRUE(board.beginSelectionAt(GEElement::FILLED, {0, 0}, false));
    ASSERT_TRUE(board.selectTo(GEElement::FILLED, {settings.columns - 1, 0}, false));
    ASSERT_TRUE(board.openSelection(GEElement::FILLED, false));
    tick(3);
    std::int32_t wrong = 0;
    for (gcElement* cell : board.cells(gcProcess::ALL)) {
        if (cell->row == 0 && !cell->right) {
            ++wrong;
        }
    }
    for (int i = 0; i < 90; ++i) {  // a mark every 0.3 s
        view_.update();
        board.update();
    }
    const std::size_t marks = view_.errorPanel.marks.size();
    EXPECT_EQ(marks, static_cast<std::size_t>(std::min(wrong, 4)));
    ASSERT_TRUE(board.beginSelectionAt(GEElement::FILLED, {3, 6}, false));
    ASSERT_TRUE(board.selectTo(GEElement::FILLED, {8, 6}, false));
    EXPECT_TRUE(view_.highlight.visible);
    view_.score.shown = 140;

    GG_EFFECT_BONUS flying = bonus_;
    flying.acquireTextures();
    const QEL::JS_VECTOR2 start = settings.cellCentre(12, 9);
    flying.animation.transform->position = {start.x, start.y, 0.0f};
    playFromStart(flying.animation);
    flying.startTrail();
    // Along the way to the score: the trail stays behind the coin.
    for (int i = 1; i <= 40; ++i) {
        const float t = static_cast<float>(i) / 70.0f;
        flying.animation.transform->position.x = start.x + (GG_EFFECT_BONUS::endPosition.x - start.x) * t;
        flying.animation.transform->position.y = start.y + (GG_EFFECT_BONUS::endPosition.y - start.y) * t;
        flying.placeParticles(flying.animationX(), flying.animationY());
        flying.update(QEL::gEngineCallbacks.frameTime);
    }
    EXPECT_GT(flying.particles.system.liveCount, 5);
    GG_EFFECT_BONUS arrived = bonus_;
    arrived.setAmount(25);
    EXPECT_EQ(arrived.text, L"+25");

    ASSERT_EQ(renderer_->beginFrame(), 1);
    background.draw();
    view_.drawBlocks();
    view_.drawStrips();
    view_.drawHighlight();
    board.draw();
    view_.drawOverlay();
    flying.draw();
    arrived.draw();
    ASSERT_NO_FATAL_FAILURE(screen_.capture());
    renderer_->endFrame();

    EXPECT_TRUE(os::writePng((built_.folder() / "ambient_frame.png").string(), screen_.image()));

    // A shown error mark is vermilion around its slot's centre; the score is printed in ink.
    const QEL::JS_VECTOR2 slot = view_.errorPanel.slotPosition(0);
    if (marks > 0) {
        const Rgb mark = at(static_cast<int>(slot.x) - 7, static_cast<int>(slot.y));
        EXPECT_GT(mark.r, mark.g + 60) << mark.r << " " << mark.g << " " << mark.b;
    }
    int ink = 0;
    for (int y = view_.score.pos.b - 12; y < view_.score.pos.b + 12; ++y) {
        for (int x = view_.score.pos.a - 30; x < view_.score.pos.a + 30; ++x) {
            const Rgb c = at(x, y);
            ink += c.r < 80 && c.g < 80 && c.b < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 40);
    // The amount stands where its text transform is, in the ochre of the coin.
    int ochre = 0;
    const int textX = static_cast<int>(arrived.textTransform.position.x);
    const int textY = static_cast<int>(arrived.textTransform.position.y);
    for (int y = textY - 12; y < textY + 12; ++y) {
        for (int x = textX - 30; x < textX + 30; ++x) {
            const Rgb c = at(x, y);
            ochre += c.r > 140 && c.r > c.b + 70 && c.g > c.b + 20 ? 1 : 0;
        }
    }
    EXPECT_GT(ochre, 30);
    // The border's ink runs along the board's edges.
    const int borderY = static_cast<int>(settings.frameTop);
    int dark = 0;
    for (int dy = -8; dy <= 8; ++dy) {
        const Rgb c = at(static_cast<int>(settings.position.x), borderY + dy);
        dark += c.r < 120 ? 1 : 0;
    }
    EXPECT_GT(dark, 0);

    flying.releaseTextures();
    background.releaseTexture();
}

}  // namespace

// The board over the content the build ships: a level, the puzzle screen's animations and the
// selection counter's font, read through the repository; the cells take their own textures and
// give them back, and a frame draws the opened cells, the selection marks and the counter.

#include "board_fixture.h"

#include "engine/graphics/font_library.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "support/built_resources.h"
#include "support/recording_gpu_device.h"

namespace {

// Triangles drawn with the texture in the frame the device recorded.
std::uint32_t trianglesWith(const test::RecordingGpuDevice& device, const QEL::JS_TEXTURE* texture) {
    std::uint32_t triangles = 0;
    for (const test::RecordingGpuDevice::Draw& draw : device.draws) {
        if (texture != nullptr && draw.texture == texture->texture) {
            triangles += draw.count;
        }
    }
    return triangles;
}

class ShippedBoard : public fixture::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_TRUE(built_.enter("pack01"));
        ASSERT_EQ(renderer_.start(nullptr, 0.1f, 0.0f), 1);
        for (const char* group : {"pack01", "data/share/image/board", "data/share/main/gameplay", "data/share/font"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        QEL::gEngineObjects.repository = &repository_;
        QEL::gEngineCallbacks.renderer = &renderer_;

        // The puzzle screen's set-up: the animations and the counter's style of the effects document.
        pugi::xml_document* effects = repository_.find("data/share/main/gameplay effects.xml")->getXml();
        ASSERT_NE(effects, nullptr);
        fixture::loadAnimations(settings, effects->first_child());
        ASSERT_TRUE(fonts_.load("data/share/font fonts.xml"));
        ASSERT_TRUE(settings.selectedStyle.load(effects->first_child().child("font_selected"), &fonts_.fonts()));

        pugi::xml_document* level = repository_.find("pack01 01_leaf.xml")->getXml();
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(settings.load(level->first_child().child("settings")));
        ASSERT_TRUE(board.loadLevel(level->first_child().child("gElements")));
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            board.clear();
            settings.animations.clear();
            settings.selectionYes.releaseTexture();
            settings.selectionNo.releaseTexture();
            fonts_.releaseTextures();
        }
        QEL::gEngineObjects.repository = nullptr;
        QEL::gEngineCallbacks.renderer = nullptr;
        built_.leave();
        BoardTest::TearDown();
    }

    const QEL::JS_RESOURCE* resource(const std::string& name) const { return repository_.find(name); }

    std::uint32_t drawFrame() {
        test::RecordingGpuDevice* device = test::RecordingGpuDevice::last();
        device->draws.clear();
        EXPECT_EQ(renderer_.beginFrame(), 1);
        board.draw();
        renderer_.endFrame();
        return static_cast<std::uint32_t>(device->draws.size());
    }

    test::BuiltResources built_;
    QEL::JC_RENDERER renderer_{test::RecordingGpuDevice::factory()};
    QEL::JC_REPOSITORY repository_;
    JCFontLibrary fonts_;
    bool ready_ = false;
};

TEST_F(ShippedBoard, CellsHoldTheirOwnTexturesAndGiveThemBack) {
    const std::size_t cells = board.cells(gcProcess::ALL).size();
    // The level's own art, drawn for its cell size.
    const std::string size = std::to_string(settings.cellWidth);
    const std::string square = "data/share/image/board square_" + size + ".png";
    const std::string cross = "data/share/image/board cross_" + size + ".png";
    EXPECT_EQ(settings.animation("square").textureName(), square);
    board.loadResources();
    EXPECT_EQ(resource(square)->useCount, static_cast<std::int32_t>(cells));
    EXPECT_EQ(resource("data/share/image/board mistake_" + size + ".png")->useCount, static_cast<std::int32_t>(cells));
    EXPECT_EQ(resource("data/share/image/board selection_no_" + size + ".png")->useCount, static_cast<std::int32_t>(cells));
    for (const gcElement* cell : board.cells(gcProcess::ALL)) {
        EXPECT_TRUE(cell->square.hasTexture() && cell->cross.hasTexture() && cell->selectionYes.hasTexture());
        // The marks and animations hang from the cell's centre.
        EXPECT_EQ(cell->square.transform->parent, &cell->transform);
        EXPECT_EQ(cell->selectionNo.transform->parent, &cell->transform);
    }
    board.releaseResources();
    EXPECT_EQ(resource(square)->useCount, 0);
    EXPECT_EQ(resource("data/share/image/board selection_yes_" + size + ".png")->useCount, 0);
    board.loadResources();  // a restart takes them again
    EXPECT_EQ(resource(cross)->useCount, static_cast<std::int32_t>(cells));
    board.clear();  // destroyed cells give theirs back
    EXPECT_EQ(resource(cross)->useCount, 0);
}

TEST_F(ShippedBoard, FrameDrawsOpenedCellsMarksAndCounter) {
    board.loadResources();
    const gcElement* first = board.cellAt(0, 0);
    // Open the first row claiming "filled", then select three cells of the second row.
    ASSERT_TRUE(board.beginSelectionAt(GEElement::FILLED, {0, 0}, false));
    ASSERT_TRUE(board.selectTo(GEElement::FILLED, {settings.columns - 1, 0}, false));
    ASSERT_TRUE(board.openSelection(GEElement::FILLED, false));
    tick(2);  // no "open_delay" here: the whole row opens at once
    ASSERT_TRUE(board.beginSelectionAt(GEElement::EMPTY, {0, 1}, false));
    ASSERT_TRUE(board.selectTo(GEElement::EMPTY, {2, 1}, false));

    std::uint32_t filled = 0;
    for (std::int32_t column = 0; column < settings.columns; ++column) {
        filled += board.cellAt(column, 0)->type == GEElement::FILLED ? 1 : 0;
    }
    const test::RecordingGpuDevice& device = *test::RecordingGpuDevice::last();
    ASSERT_GT(drawFrame(), 0u);
    EXPECT_EQ(trianglesWith(device, first->square.texture), 2 * filled);
    // The empty cells of the row were claimed filled: each shows the mistake, not the cross.
    EXPECT_EQ(trianglesWith(device, first->mistake.texture), 2 * (static_cast<std::uint32_t>(settings.columns) - filled));
    EXPECT_EQ(trianglesWith(device, first->cross.texture), 0u);
    EXPECT_EQ(trianglesWith(device, first->selectionNo.texture), 2u * 3u);
    EXPECT_EQ(trianglesWith(device, first->selectionYes.texture), 0u);
    EXPECT_GT(trianglesWith(device, settings.selectedStyle.font->texture()), 0u);  // "1", "2", "3"

    // Without the counter's font the marks are drawn all the same.
    settings.selectedStyle.font = nullptr;
    drawFrame();
    EXPECT_EQ(trianglesWith(device, first->selectionNo.texture), 2u * 3u);
    EXPECT_EQ(trianglesWith(device, fonts_.find(settings.selectedStyle.fontName)->texture()), 0u);
}

}  // namespace

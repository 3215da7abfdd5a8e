// The clue panels over the content the build ships: the gameplay "numbers" document, the fonts
// and the levels, read through the repository by a board that owns its clues. One test counts
// what a frame draws on a recording device; one draws a level's panels through the real renderer
// and leaves the picture in the build folder (clue_panels.png) for a person to look at.

#include "board_fixture.h"

#include "engine/core/property_map.h"
#include "engine/graphics/font_library.h"
#include "engine/os/files.h"
#include "engine/os/image.h"
#include "engine/os/window.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "game/play/clues.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"
#include "support/recording_gpu_device.h"

#include <array>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr const char* kNumbers = "data/share/main/gameplay numbers.xml";

// The built Resources folder as the working folder, its groups in a repository, the puzzle
// screen's animations and the fonts; the board owns a clue tracker with its panels.
class ShippedClues : public ::testing::Test {
protected:
    // The recording device, or the real one on an offscreen window.
    virtual bool realRenderer() const { return false; }

    void SetUp() override {
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        ASSERT_TRUE(built_.enter("pack01"));
        if (realRenderer()) {
            ASSERT_NO_FATAL_FAILURE(screen_.open("clue panels", 1024, 768));
            renderer_ = screen_.renderer();
        } else {
            recording_ = std::make_unique<QEL::JC_RENDERER>(test::RecordingGpuDevice::factory());
            renderer_ = recording_.get();
            ASSERT_EQ(renderer_->start(nullptr, 0.1f, 0.0f), 1);
        }
        for (const char* group : {"pack01", "pack02", "data/share/image/board", "data/share/image/backgrounds",
                                  "data/share/main/gameplay", "data/share/font"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        QEL::gEngineObjects.repository = &repository_;
        QEL::gEngineCallbacks.renderer = renderer_;

        pugi::xml_document* effects = repository_.find("data/share/main/gameplay effects.xml")->getXml();
        ASSERT_NE(effects, nullptr);
        fixture::loadAnimations(settings, effects->first_child());
        ASSERT_TRUE(fonts_.load("data/share/font fonts.xml"));
        gameplay_.setString("numbers", kNumbers);
        auto clues = std::make_unique<gcClues>(events, &gameplay_, &fonts_);
        clues_ = clues.get();
        board_ = std::make_unique<gcProcess>(settings, events, std::move(clues));
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            board_->releaseResources();
            board_.reset();
            settings.animations.clear();
            settings.blockSprite.releaseTexture();
            fonts_.releaseTextures();
        }
        QEL::gEngineObjects.repository = nullptr;
        QEL::gEngineCallbacks.renderer = nullptr;
        QEL::gEngineCallbacks.frameTime = 0.0f;
        recording_.reset();
        screen_.close();
        built_.leave();
    }

    void loadLevel(const std::string& name) {
        pugi::xml_document* level = repository_.find(name)->getXml();
        ASSERT_NE(level, nullptr) << name;
        ASSERT_TRUE(settings.load(level->first_child().child("settings"))) << name;
        ASSERT_TRUE(board_->loadLevel(level->first_child().child("gElements"))) << name;
        board_->loadResources();
    }

    // Opens the cells claiming what they are and lets them open.
    void open(gcCellPos from, gcCellPos to) {
        const GEElement::Type type = board_->cellAt(from)->type == GEElement::FILLED ? GEElement::FILLED : GEElement::EMPTY;
        ASSERT_TRUE(board_->beginSelectionAt(type, from, false));
        board_->selectTo(type, to, false);
        ASSERT_TRUE(board_->openSelection(type, false));
        board_->update();
        board_->update();
    }

    std::int32_t useCount(const std::string& name) const { return repository_.find(name)->useCount; }

    test::BuiltResources built_;
    test::OffscreenRenderer screen_;                   // the real renderer
    std::unique_ptr<QEL::JC_RENDERER> recording_;  // or the one on a recording device
    QEL::JC_RENDERER* renderer_ = nullptr;
    QEL::JC_REPOSITORY repository_;
    JCFontLibrary fonts_;
    JCPropertyMap gameplay_;
    QEL::gEventManager events;
    gcBoardSettings settings;
    gcClues* clues_ = nullptr;  // owned by the board
    std::unique_ptr<gcProcess> board_;
    bool ready_ = false;
};

// Every shipped level loads its panels from the shipped document; the numbers use a font of
// fonts.xml and centre on the rows and columns.
TEST_F(ShippedClues, EveryLevelLoadsItsPanelsCentredOnTheLines) {
    std::size_t levels = 0;
    for (const char* pack : {"pack01", "pack02"}) {
        for (const auto& [file, entry] : repository_.findGroup(pack)->entries) {
            if (file.find('/') != std::string::npos || !file.ends_with(".xml")) {
                continue;  // the pack's own folder
            }
            const std::string name = std::string(pack) + " " + file;
            loadLevel(name);
            ++levels;
            for (gcNumbersPanel* panel : {&clues_->leftPanel(), &clues_->upPanel()}) {
                EXPECT_NE(panel->font(), nullptr) << panel->fontName();
                EXPECT_TRUE(panel->markTemplate().hasTexture());
            }
            EXPECT_EQ(clues_->tracker().rowClues().size(), static_cast<std::size_t>(settings.rows));
            clues_->leftPanel().forEachPlace([&](const gcClueNumber& clue, float x, float y) {
                EXPECT_EQ(y, settings.cellCentre(0, clue.segment.start.row).y) << name;
                EXPECT_LT(x, settings.frameLeft) << name;
                EXPECT_GT(x, 0.0f) << name;  // on the screen
            });
            clues_->upPanel().forEachPlace([&](const gcClueNumber& clue, float x, float y) {
                EXPECT_EQ(x, settings.cellCentre(clue.segment.start.column, 0).x) << name;
                EXPECT_LT(y, settings.frameTop) << name;
                EXPECT_GT(y, 0.0f) << name;
            });
            board_->releaseResources();
            board_->clear();
        }
    }
    EXPECT_GE(levels, 20u);
    // The document is read at every load and given back each time.
    EXPECT_EQ(useCount(kNumbers), 0);
}

// The mark texture is held by the template and by every placed copy; all of it goes back with the
// release and the level unload. A frame draws every number and the marks of satisfied clues only.
TEST_F(ShippedClues, FrameDrawsNumbersAndSatisfiedMarks) {
    loadLevel("pack01 01_leaf.xml");
    // The level brings its own panels, drawn for its cell size.
    ASSERT_NE(settings.levelNumbers, nullptr);
    const std::string kMark = settings.levelNumbers->document_element().child("numbersLeft").child_value("FILE");
    EXPECT_EQ(kMark, "data/share/image/board clue_mark_" + std::to_string(settings.cellWidth) + ".png");
    std::int32_t clueCount = 0;
    std::int32_t digits = 0;
    for (const gcClueLines* lines : {&clues_->tracker().rowClues(), &clues_->tracker().columnClues()}) {
        for (const gcClueLine& line : *lines) {
            for (const std::unique_ptr<gcClueNumber>& clue : line) {
                ++clueCount;
                digits += clue->length >= 10 ? 2 : 1;
            }
        }
    }
    EXPECT_EQ(useCount(kMark), 2 + clueCount);

    // Open the whole first row: its clues and those of its columns' finished runs are satisfied.
    open({0, 0}, {settings.columns - 1, 0});
    std::int32_t solved = 0;
    for (const gcClueLines* lines : {&clues_->tracker().rowClues(), &clues_->tracker().columnClues()}) {
        for (const gcClueLine& line : *lines) {
            for (const std::unique_ptr<gcClueNumber>& clue : line) solved += clue->solved ? 1 : 0;
        }
    }
    ASSERT_GT(solved, 0);
    const QEL::JS_TEXTURE* mark = clues_->tracker().rowClues()[0][0]->mark.texture;
    const QEL::JS_TEXTURE* digitsPage = clues_->leftPanel().font()->texture();

    test::RecordingGpuDevice& device = *test::RecordingGpuDevice::last();
    device.draws.clear();
    ASSERT_EQ(renderer_->beginFrame(), 1);
    board_->draw();
    renderer_->endFrame();
    std::uint32_t markTriangles = 0;
    std::uint32_t digitTriangles = 0;
    for (const test::RecordingGpuDevice::Draw& draw : device.draws) {
        markTriangles += draw.texture == mark->texture ? draw.count : 0;
        digitTriangles += draw.texture == digitsPage->texture ? draw.count : 0;
    }
    EXPECT_EQ(markTriangles, 2u * static_cast<std::uint32_t>(solved));
    EXPECT_EQ(digitTriangles, 2u * static_cast<std::uint32_t>(digits));
    // The font's anchor is put back after the numbers.
    EXPECT_EQ(clues_->leftPanel().font()->anchor(), QEL::HS_MID);

    board_->releaseResources();
    EXPECT_EQ(useCount(kMark), clueCount);  // the copies until the level goes
    board_->clear();
    EXPECT_EQ(useCount(kMark), 0);
}

class ShippedCluesOnScreen : public ShippedClues {
protected:
    bool realRenderer() const override { return true; }
};

// The largest level of the first pack, a few runs open, through the real renderer. The picture
// goes to clue_panels.png in the build folder.
TEST_F(ShippedCluesOnScreen, DrawsTheCluePanelsOfALevel) {
    loadLevel("pack01 12_fuji.xml");
    renderer_->setClearColor(0xFFF1E9D8u);
    // Some lines finished, some runs opened on their own.
    for (std::int32_t row : {0, 1, 2}) {
        open({0, row}, {settings.columns - 1, row});
    }
    for (std::int32_t column : {0, settings.columns - 1}) {
        open({column, 3}, {column, settings.rows - 1});
    }
    for (int i = 0; i < 30; ++i) {
        board_->update();  // the marks play to their last frame
    }

    // The backdrop of the blocks, as the frame around the board places them.
    QEL::G_SPRITE block = settings.blockSprite;
    block.acquireTexture();
    QEL::G_SPRITE paper("data/share/image/backgrounds paper_01.png");
    paper.acquireTexture();
    paper.setHotSpot(0.0f, 0.0f, QEL::HS_UL);

    ASSERT_EQ(renderer_->beginFrame(), 1);
    paper.draw();
    const float stepX = block.width() + static_cast<float>(settings.shiftX);
    const float stepY = block.height() + static_cast<float>(settings.shiftY);
    for (std::int32_t j = 0; j < settings.blocksDown; ++j) {
        for (std::int32_t i = 0; i < settings.blocksAcross; ++i) {
            block.transform->position = {settings.frameLeft + static_cast<float>(i) * stepX,
                                         settings.frameTop + static_cast<float>(j) * stepY, 0.0f};
            block.draw();
        }
    }
    board_->draw();
    std::int32_t width = 0;
    std::int32_t height = 0;
    renderer_->device()->drawableSize(width, height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    ASSERT_NO_FATAL_FAILURE(screen_.capture());
    renderer_->endFrame();
    const os::Image image = screen_.image();
    const fs::path path = test::buildFolder() / "clue_panels.png";
    EXPECT_TRUE(os::writePng(path.string(), image)) << path;

    // Dark ink around each number of the first row's panel (the unsatisfied colour is near black),
    // and none far from the board in an empty corner.
    auto inkNear = [&](float cx, float cy) {
        std::int32_t dark = 0;
        for (int y = static_cast<int>(cy) - 8; y <= static_cast<int>(cy) + 8; ++y) {
            for (int x = static_cast<int>(cx) - 8; x <= static_cast<int>(cx) + 8; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)) * 4;
                dark += image.rgba[i] < 90 && image.rgba[i + 1] < 90 && image.rgba[i + 2] < 90 ? 1 : 0;
            }
        }
        return dark;
    };
    std::int32_t unsolvedSeen = 0;
    clues_->leftPanel().forEachPlace([&](const gcClueNumber& clue, float x, float y) {
        if (!clue.solved) {
            EXPECT_GT(inkNear(x, y), 3) << x << "," << y;
            ++unsolvedSeen;
        } else {
            EXPECT_EQ(inkNear(x, y), 0) << x << "," << y;  // the pale satisfied colour
        }
    });
    EXPECT_GT(unsolvedSeen, 0);
    EXPECT_EQ(inkNear(20.0f, 740.0f), 0);
}

}  // namespace

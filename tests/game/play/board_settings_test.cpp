// The level file: the settings and the geometry derived from them, the cells built from
// "gElements", the levels that must not load, and a shipped level read through the repository.

#include "board_fixture.h"

#include "engine/core/engine.h"
#include "engine/os/files.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "support/built_resources.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <vector>
#include <string>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using fixture::BoardTest;

pugi::xml_node parse(pugi::xml_document& document, const std::string& xml) {
    EXPECT_TRUE(document.load_string(xml.c_str()));
    return document.first_child();
}

// The figures match the first case of CellCentresFollowTheBlocks: ten columns of 20 in blocks of
// 5, shifted by -2, centred on (512, 384).
TEST(BoardSettings, GeometryOfTenByTenInBlocksOfFive) {
    pugi::xml_document document;
    const pugi::xml_node root = parse(document, fixture::levelXml(std::vector<std::string>(10, std::string(10, '.'))));
    gcBoardSettings settings;
    ASSERT_TRUE(settings.load(root.child("settings")));
    // Ten columns in blocks of five give two blocks each way.
    EXPECT_EQ(settings.blocksAcross, 2);
    EXPECT_EQ(settings.blocksDown, 2);
    // 206 = 10 × 20 plus 3 × 2, that is, blocks + 1 shifts of 2. The same count gives 191 and 204
    // in the next test.
    EXPECT_EQ(settings.boardWidth, 206);
    EXPECT_EQ(settings.boardHeight, 206);
    // The frame is centred on the position: 512 − 206 / 2 = 409 across and 384 − 103 = 281 down.
    EXPECT_FLOAT_EQ(settings.frameLeft, 409.0f);
    EXPECT_FLOAT_EQ(settings.frameTop, 281.0f);
    // The origin sits one shift inside the frame: 409 + 2 = 411.
    EXPECT_FLOAT_EQ(settings.originX, 411.0f);
    EXPECT_FLOAT_EQ(settings.originY, 283.0f);
    // Column 5 opens the second block: 411 + 5 × 20 + 10 (half a cell) + 2 (the gap) = 523.
    EXPECT_FLOAT_EQ(settings.cellCentre(5, 0).x, 523.0f);
}

// Cell centres as the board builds them: a gap (negative shift) or an overlap (positive shift) at
// every block boundary, none on an axis without blocks.
TEST(BoardSettings, CellCentresFollowTheBlocks) {
    // block and shiftBlock are the attribute texts as written. boardWidth is the width the load
    // must derive from them.
    struct Case {
        const char* block;
        const char* shift;
        float x0, x4, x5, x9;  // centres of columns 0, 4, 5 and 9 in row 0
        int boardWidth;
    };
    // Traced: in the overlap case the frame starts at 512 − 95.5 = 416.5 and the origin at 416.5 +
    // 3 = 413.5, so column 0 is at 423.5 and column 5 moves only 20 − 3 = 17 past column 4. With
    // one block across the frame starts at 410 and the origin at 412, and columns step a plain 20.
    const Case cases[] = {
        {"5 5", "-2 -2", 421.0f, 501.0f, 523.0f, 603.0f, 206},
        {"5 5", "3 3", 423.5f, 503.5f, 520.5f, 600.5f, 191},  // overlap: 200 - 3 x 3
        {"0 5", "-2 -2", 422.0f, 502.0f, 522.0f, 602.0f, 204},  // one block across: 200 + 2 x 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block + std::string(" / ") + c.shift);
        // The block and selection children are empty, but the load fails without them, as
        // MissingPartsFailTheLoad shows.
        const std::string xml = "<level><settings elSize=\"20 20\" grid=\"10 10\" block=\"" + std::string(c.block) +
                                "\" shiftBlock=\"" + c.shift +
                                "\" position=\"512 384\" bonuses=\"0\"><block/><selection_yes/><selection_no/>"
                                "</settings><gElements>" +
                                [] {
                                    std::string cells;
                                    for (int i = 0; i < 100; ++i) cells += "<e type=\"101\"/>";
                                    return cells;
                                }() +
                                "</gElements></level>";
        pugi::xml_document document;
        const pugi::xml_node root = parse(document, xml);
        gcBoardSettings settings;
        QEL::gEventManager events;
        gcProcess board(settings, events);
        // Settings are loaded before loadLevel, the order every test in this file keeps.
        ASSERT_TRUE(settings.load(root.child("settings")));
        ASSERT_TRUE(board.loadLevel(root.child("gElements")));
        EXPECT_EQ(settings.boardWidth, c.boardWidth);
        const float expected[] = {c.x0, c.x4, c.x5, c.x9};
        const int columns[] = {0, 4, 5, 9};
        for (int i = 0; i < 4; ++i) {
            // cellAt takes the column first, then the row.
            const gcElement* cell = board.cellAt(columns[i], 0);
            EXPECT_FLOAT_EQ(cell->transform.position.x, expected[i]) << "column " << columns[i];
            EXPECT_FLOAT_EQ(settings.cellCentre(columns[i], 0).x, expected[i]) << "column " << columns[i];
            // A cell's left edge is half its 20-wide cell before its centre.
            EXPECT_FLOAT_EQ(cell->left, expected[i] - 10.0f);
            EXPECT_EQ(cell->width, 20);
        }
        // Rows keep their blocks of 5 in every case.
        EXPECT_FLOAT_EQ(board.cellAt(0, 5)->transform.position.y, settings.cellCentre(0, 5).y);
    }
}

// Each required part, left out, stops the load; a pair with one number leaves its fields.
TEST(BoardSettings, MissingPartsFailTheLoad) {
    // Each attribute is removed in turn from an otherwise valid one-row level of a filled and an
    // empty cell.
    const char* parts[] = {"elSize", "grid", "block", "shiftBlock", "position", "bonuses"};
    for (const char* part : parts) {
        SCOPED_TRACE(part);
        pugi::xml_document document;
        pugi::xml_node settings = parse(document, fixture::levelXml({"#."})).child("settings");
        settings.remove_attribute(part);
        gcBoardSettings board;
        EXPECT_FALSE(board.load(settings));
    }
    // These are child elements, not attributes, and each is just as required.
    const char* sprites[] = {"block", "selection_yes", "selection_no"};
    for (const char* sprite : sprites) {
        SCOPED_TRACE(sprite);
        pugi::xml_document document;
        pugi::xml_node settings = parse(document, fixture::levelXml({"#."})).child("settings");
        settings.remove_child(sprite);
        gcBoardSettings board;
        EXPECT_FALSE(board.load(settings));
    }
    // A null node fails. The same object is then reused below, so it starts the grid check with no
    // level loaded.
    gcBoardSettings board;
    EXPECT_FALSE(board.load(pugi::xml_node()));

    // The grid stays at the previous level's 2 x 1 when the new one gives a single number.
    pugi::xml_document document;
    pugi::xml_node settings = parse(document, fixture::levelXml({"#."})).child("settings");
    ASSERT_TRUE(board.load(settings));
    // A single number is accepted: load still returns true, but neither columns nor rows is
    // written.
    settings.attribute("grid").set_value("7");
    ASSERT_TRUE(board.load(settings));
    EXPECT_EQ(board.columns, 2);
    EXPECT_EQ(board.rows, 1);
}

// A level drawn for its own cell size brings its cell animations, its clue panels and the
// thickness of its strips; the next level that brings none falls back on the shared ones.
TEST(BoardSettings, ALevelBringsItsOwnLookAndTheNextLevelNone) {
    // The shared animations are in place before any level.
    gcBoardSettings board;
    board.animation("square").setTextureName("data/share/image/board square.png");
    board.animation("cross").setTextureName("data/share/image/board cross.png");
    pugi::xml_document document;
    pugi::xml_node settings = parse(document, fixture::levelXml({"#."})).child("settings");
    pugi::xml_document look;
    // The level's own look: a square animation drawn for 56-pixel cells, its own numbers panels
    // and the two ear sizes.
    ASSERT_TRUE(look.load_string(R"(<look>
      <animations><animation name="square"><FILE>data/share/image/board square_56.png</FILE>
        <ANIMATION grid="4 2" frames="8"/></animation></animations>
      <numbers><numbersLeft font="numbers_28" interval="34"/><numbersUp font="numbers_28" interval="34"/></numbers>
      <left_ear size="135"/><up_ear size="98"/></look>)"));
    // The parts go into the settings element as extra children, where a level file would carry
    // them.
    for (const pugi::xml_node& part : look.first_child().children()) {
        settings.append_copy(part);
    }
    ASSERT_TRUE(board.load(settings));
    EXPECT_EQ(board.animation("square").textureName(), "data/share/image/board square_56.png");
    // "cross" is absent from the level, so the shared one stays.
    EXPECT_EQ(board.animation("cross").textureName(), "data/share/image/board cross.png");
    ASSERT_NE(board.levelNumbers, nullptr);
    EXPECT_STREQ(board.levelNumbers->document_element().child("numbersUp").attribute("font").value(), "numbers_28");
    EXPECT_EQ(board.leftEarSize, 135);
    EXPECT_EQ(board.upEarSize, 98);

    // A plain level undoes everything the previous level brought, rather than carrying it over.
    pugi::xml_document plain;
    ASSERT_TRUE(board.load(parse(plain, fixture::levelXml({"#."})).child("settings")));
    EXPECT_EQ(board.animation("square").textureName(), "data/share/image/board square.png");
    EXPECT_EQ(board.levelNumbers, nullptr);
    EXPECT_EQ(board.leftEarSize, 0);
    EXPECT_EQ(board.upEarSize, 0);
}

// Levels that would divide by zero or read outside the grid do not load.
TEST(BoardSettings, UnsoundLevelsDoNotLoad) {
    struct Case {
        const char* attribute;
        const char* value;
    };
    // The cases are a zero width, a negative height, a negative block, a negative grid, and a
    // width whose product with the two columns passes 2^31 − 1.
    const Case cases[] = {{"elSize", "0 20"}, {"elSize", "20 -1"}, {"block", "-5 5"}, {"grid", "-2 1"},
                          {"elSize", "2000000000 20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " " + c.value);
        pugi::xml_document document;
        pugi::xml_node settings = parse(document, fixture::levelXml({"#."})).child("settings");
        settings.attribute(c.attribute).set_value(c.value);
        gcBoardSettings board;
        EXPECT_FALSE(board.load(settings));
    }
}

// The fixture's settings and board are shared by the iterations, so every failed loadLevel has to
// leave the board empty, whatever came before.
TEST_F(BoardTest, CellCountMustMatchTheGrid) {
    // The level holds two cells. These grids ask for 3, 1 and 4.
    for (const char* grid : {"3 1", "1 1", "2 2"}) {
        SCOPED_TRACE(grid);
        pugi::xml_document level;
        const pugi::xml_node root = parse(level, fixture::levelXml({"#."}));
        root.child("settings").attribute("grid").set_value(grid);
        ASSERT_TRUE(settings.load(root.child("settings")));
        EXPECT_FALSE(board.loadLevel(root.child("gElements")));
        EXPECT_TRUE(board.cells(gcProcess::ALL).empty());
        EXPECT_EQ(board.cellAt(0, 0), nullptr);
    }
    // A null gElements node fails as well.
    EXPECT_FALSE(board.loadLevel(pugi::xml_node()));
}

TEST_F(BoardTest, TypeAttributeGivesTheCellType) {
    pugi::xml_document level;
    const pugi::xml_node root = parse(level, fixture::levelXml({"..."}));
    pugi::xml_node cells = root.child("gElements");
    // A numeric type is kept as its number. The text "cross" and the missing attribute below both
    // read as 0.
    cells.first_child().attribute("type").set_value("101");
    cells.first_child().next_sibling().attribute("type").set_value("cross");
    cells.last_child().remove_attribute("type");
    ASSERT_TRUE(settings.load(root.child("settings")));
    ASSERT_TRUE(board.loadLevel(cells));
    EXPECT_EQ(board.cellAt(0, 0)->type, 101);
    EXPECT_EQ(board.cellAt(1, 0)->type, 0);
    EXPECT_EQ(board.cellAt(2, 0)->type, 0);
    // None of the three cells counts as a solution cell.
    EXPECT_TRUE(board.cells(gcProcess::SOLUTION).empty());
}

TEST_F(BoardTest, LoadingAgainReplacesTheBoard) {
    // Two rows of three, then three rows of two: the same totals, but a different shape.
    load({"#.#", "..#"});
    ASSERT_EQ(board.cells(gcProcess::ALL).size(), 6u);
    EXPECT_EQ(board.cells(gcProcess::SOLUTION).size(), 3u);
    load({"##", "#.", ".."});
    EXPECT_EQ(board.cells(gcProcess::ALL).size(), 6u);
    EXPECT_EQ(board.cells(gcProcess::SOLUTION).size(), 3u);
    // Row 2 exists only in the second layout, so this shows the cell index was rebuilt and not
    // kept from the first load.
    EXPECT_EQ(board.cellAt(1, 2)->pos(), (gcCellPos{1, 2}));
}

TEST_F(BoardTest, BonusesGoToFilledCellsOnly) {
    // load takes the rows, the block and the bonus count. Here four filled cells share three
    // bonuses.
    load({"#..#.", ".#..#"}, "5 5", 3);
    int bonuses = 0;
    for (const gcElement* cell : board.cells(gcProcess::ALL)) {
        bonuses += cell->bonus ? 1 : 0;
        EXPECT_TRUE(!cell->bonus || cell->type == GEElement::FILLED);
    }
    EXPECT_EQ(bonuses, 3);
    // Two filled cells against nine bonuses asked for.
    load({"#..", "..#"}, "5 5", 9);  // more than there are: every filled cell
    for (const gcElement* cell : board.cells(gcProcess::SOLUTION)) {
        EXPECT_TRUE(cell->bonus);
    }
}

// The source grid of a shipped level: its rows of '#' (filled) and '.' (empty).
std::vector<std::string> sourceGrid(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        // Only lines made wholly of '#' and '.' are kept, so empty lines and any other text in the
        // source file are skipped.
        if (!line.empty() && line.find_first_not_of("#.") == std::string::npos) {
            rows.push_back(line);
        }
    }
    return rows;
}

// Every level the content build ships, read through the repository the way the game reads it (the
// packed packs through their LZO files), loads into the board and holds its source picture.
TEST(ShippedLevels, EveryLevelLoadsIntoTheBoardAsItsSourceGrid) {
    // The level sources come from the source tree, while the built levels are read from the build
    // folder.
    const char* source = std::getenv("QUELMAR_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "QUELMAR_SOURCE_DIR is not set (ctest sets it)";
    const fs::path packSources = fs::path(source) / "assets" / "levels" / "packs";
    // The engine's paths: the build folder's Resources folder becomes the working directory.
    test::BuiltResources built;
    ASSERT_TRUE(built.enter("pack01"));
    int levels = 0;
    {
        // The repository sits in its own block, so it is destroyed before built.leave() below.
        QEL::JC_REPOSITORY repository;
        for (const std::string& packName : os::listFolders(packSources.string())) {
            SCOPED_TRACE(packName);
            // load returns 1 for a pack group it has read.
            ASSERT_EQ(repository.load(packName.c_str()), 1);
            for (const std::string& file : os::listFiles((packSources / packName).string())) {
                // pack.txt and every file that isn't .txt are skipped. Each other .txt is a
                // level's source.
                if (file == "pack.txt" || fs::path(file).extension() != ".txt") {
                    continue;
                }
                // For example, 01_leaf.txt in pack01 is looked up as "pack01 01_leaf.xml".
                const std::string levelName = packName + " " + fs::path(file).stem().string() + ".xml";
                SCOPED_TRACE(levelName);
                QEL::JS_RESOURCE* descriptor = repository.find(levelName);
                ASSERT_NE(descriptor, nullptr);
                pugi::xml_document* document = descriptor->getXml();
                ASSERT_NE(document, nullptr);
                const pugi::xml_node root = document->first_child();
                gcBoardSettings settings;
                QEL::gEventManager events;
                gcProcess board(settings, events);
                ASSERT_TRUE(settings.load(root.child("settings")));
                ASSERT_TRUE(board.loadLevel(root.child("gElements")));

                // The shape must match the source first. Each row is then rebuilt from the cell
                // types and compared as text.
                const std::vector<std::string> grid = sourceGrid(packSources / packName / file);
                ASSERT_EQ(settings.rows, static_cast<std::int32_t>(grid.size()));
                ASSERT_EQ(settings.columns, static_cast<std::int32_t>(grid.front().size()));
                for (std::int32_t row = 0; row < settings.rows; ++row) {
                    std::string cells;
                    for (std::int32_t column = 0; column < settings.columns; ++column) {
                        cells += board.cellAt(column, row)->type == GEElement::FILLED ? '#' : '.';
                    }
                    EXPECT_EQ(cells, grid[static_cast<std::size_t>(row)]) << "row " << row;
                }
                // The board stays on the 1024 x 768 screen, and every cell inside its frame.
                EXPECT_GE(settings.frameLeft, 0.0f);
                EXPECT_LE(settings.frameLeft + static_cast<float>(settings.boardWidth), 1024.0f);
                EXPECT_GE(settings.frameTop, 0.0f);
                EXPECT_LE(settings.frameTop + static_cast<float>(settings.boardHeight), 768.0f);
                // The last cell in the ALL list must end within the frame's right edge.
                const gcElement* last = board.cells(gcProcess::ALL).back();
                EXPECT_LE(last->left + static_cast<float>(last->width),
                          settings.frameLeft + static_cast<float>(settings.boardWidth));
                ++levels;
            }
        }
    }
    built.leave();
    EXPECT_GE(levels, 63);  // five packs of twelve and the tutorial's three
}

}  // namespace

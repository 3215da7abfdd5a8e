// The clue panels without a renderer: reading the "numbers" elements, the places of the numbers
// and marks beside a board with block gaps, and the marks' animation.

#include "board_fixture.h"

#include "engine/core/property_map.h"
#include "game/play/clues.h"

#include <tuple>

namespace {

// Left: the nearest number 12 pixels left of the frame, the first row's 10 below its top, 14
// apart. Up: the nearest 12 above the frame, the first column's 10 right of its left, 16 apart.
// The marks hang 1 right and 2 below their numbers.
const char* const kNumbers = R"(<numbers>
  <numbersLeft font="clues" font_color="FFFFCC00" font_cross="FF7F7F7F" interval="14" shift_first="12 10">
    <POS>1 2</POS><ANIMATION grid="4 1" frames="4" fps="20" loop="0" reverese="1"/>
  </numbersLeft>
  <numbersUp font="clues" font_color="80112233" font_cross="FF445566" interval="16" shift_first="10 12">
    <POS>1 2</POS><ANIMATION grid="4 1" frames="4" fps="20" loop="0" reverese="1"/>
  </numbersUp>
</numbers>)";

class CluePanelTest : public fixture::BoardTest {
protected:
    void loadNumbers(const char* text = kNumbers) {
        ASSERT_TRUE(numbers.load_string(text));
        ASSERT_TRUE(clues.readNumbers(numbers.document_element(), settings));
    }
    // The picture, the panels and the clues, laid out.
    void build(const std::vector<std::string>& rows, const std::string& block = "5 5") {
        load(rows, block);
        loadNumbers();
        clues.computeRuns(board.cells(gcProcess::ALL), settings.columns, settings.rows);
        clues.layout();
    }

    // Every place of the panel, line by line from the board outward, as "length@x,y".
    static std::vector<std::string> places(const gcNumbersPanel& panel) {
        std::vector<std::string> all;
        panel.forEachPlace([&](const gcClueNumber& clue, float x, float y) {
            all.push_back(std::to_string(clue.length) + "@" + std::to_string(static_cast<int>(x)) + "," +
                          std::to_string(static_cast<int>(y)));
        });
        return all;
    }

    gcClues clues{events, nullptr, nullptr};
    pugi::xml_document numbers;
};

// A 7 x 7 board in blocks of 5 with 2-pixel gaps, centred at 512 384: the frame's corner is
// 409, 281 and the cells' centres lie at 421 + 20 i (+ 2 from the sixth on), 293 + 20 i (+ 2).
TEST_F(CluePanelTest, NumbersLineUpWithRowsAndColumnsAcrossTheBlockGaps) {
    build({
        "#.#.#.#",
        ".......",
        "###....",
        "......#",
        "##.##.#",
        "#######",
        "#.....#",
    });
    const gcNumbersPanel& left = clues.leftPanel();
    EXPECT_EQ(left.origin().x, 409.0f);
    EXPECT_EQ(left.origin().y, 281.0f);
    // The last clue of a row sits nearest the board, the others further left by the interval.
    EXPECT_EQ(places(left), (std::vector<std::string>{
                                "1@397,293", "1@383,293", "1@369,293", "1@355,293",  // row 0
                                "0@397,313",                                         // row 1
                                "3@397,333",                                         // row 2
                                "1@397,353",                                         // row 3
                                "1@397,373", "2@383,373", "2@369,373",               // row 4
                                "7@397,395",                                         // row 5, past the gap
                                "1@397,415", "1@383,415",                            // row 6
                            }));
    const std::vector<std::string> up = places(clues.upPanel());
    EXPECT_EQ(up.front(), "3@421,269");  // column 0: 1 1 3, from the board upward
    EXPECT_EQ(up[1], "1@421,253");
    EXPECT_EQ(up[2], "1@421,237");
    EXPECT_EQ(up.back(), "1@543,253");   // column 6: 1 4, past the gap

    // With the along-line shift at half a cell the numbers centre on their rows and columns.
    clues.leftPanel().forEachPlace([&](const gcClueNumber& clue, float, float y) {
        EXPECT_EQ(y, settings.cellCentre(0, clue.segment.start.row).y) << clue.segment.start.row;
    });
    clues.upPanel().forEachPlace([&](const gcClueNumber& clue, float x, float) {
        EXPECT_EQ(x, settings.cellCentre(clue.segment.start.column, 0).x) << clue.segment.start.column;
    });

    // Every mark stands at its number plus the template's own offset.
    for (const gcNumbersPanel* panel : {&clues.leftPanel(), &clues.upPanel()}) {
        panel->forEachPlace([&](const gcClueNumber& clue, float x, float y) {
            EXPECT_EQ(clue.mark.transform->position.x, x + 1.0f);
            EXPECT_EQ(clue.mark.transform->position.y, y + 2.0f);
            EXPECT_EQ(clue.mark.frameCount(), 4);
        });
    }
}

// Places are truncated toward zero once, at the start of each line; without blocks no gap is
// taken off.
TEST_F(CluePanelTest, PlacesTruncateTowardZeroAndIgnoreBlocksWhenThereAreNone) {
    build({"#.#", "...", "###"}, "0 0");
    // Frame: 3 x 20 + 2 x 2 = 64 square around 512 384, corner 480, 352.
    EXPECT_EQ(places(clues.leftPanel()), (std::vector<std::string>{"1@468,362", "1@454,362", "0@468,382", "3@468,402"}));
    clues.leftPanel().setOrigin(8.5f, -0.5f);
    clues.upPanel().setOrigin(8.5f, 11.5f);
    EXPECT_EQ(places(clues.leftPanel()).front(), "1@-3,9");  // -3.5 and 9.5 truncated
    EXPECT_EQ(places(clues.upPanel()).front(), "1@18,0");     // 18.5 and -0.5 truncated
    // A panel far off the screen holds its places to the integer range instead of overflowing.
    clues.leftPanel().setOrigin(3.0e38f, -3.0e38f);
    EXPECT_EQ(places(clues.leftPanel()).size(), 4u);
}

// Both panels read their five attributes and their mark; each missing part fails the load.
TEST_F(CluePanelTest, EveryAttributeAndBothElementsAreRequired) {
    load({"#."});
    loadNumbers();
    const gcNumbersPanel& left = clues.leftPanel();
    const gcNumbersPanel& up = clues.upPanel();
    EXPECT_EQ(left.fontName(), "clues");
    EXPECT_EQ(left.color(), 0xFFFFCC00u);
    EXPECT_EQ(left.solvedColor(), 0xFF7F7F7Fu);
    EXPECT_EQ(left.interval(), 14);
    EXPECT_EQ(left.shiftFirst().x, 12.0f);
    EXPECT_EQ(left.shiftFirst().y, 10.0f);
    EXPECT_EQ(up.color(), 0x80112233u);
    EXPECT_EQ(up.solvedColor(), 0xFF445566u);
    EXPECT_EQ(up.interval(), 16);
    // The board's geometry along each panel: shift, step, lines, cells per block.
    EXPECT_EQ(std::make_tuple(left.blockShift(), left.step(), left.count(), left.blockSize()),
              std::make_tuple(-2, 20, 1, 5));
    EXPECT_EQ(std::make_tuple(up.blockShift(), up.step(), up.count(), up.blockSize()), std::make_tuple(-2, 20, 2, 5));
    EXPECT_EQ(left.markTemplate().frameCount(), 4);

    for (const char* element : {"numbersLeft", "numbersUp"}) {
        for (const char* attribute : {"font", "font_color", "font_cross", "interval", "shift_first"}) {
            pugi::xml_document document;
            ASSERT_TRUE(document.load_string(kNumbers));
            document.document_element().child(element).remove_attribute(attribute);
            EXPECT_FALSE(clues.readNumbers(document.document_element(), settings)) << element << " " << attribute;
        }
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(kNumbers));
        document.document_element().remove_child(element);
        EXPECT_FALSE(clues.readNumbers(document.document_element(), settings)) << element;
    }

    // The values read before the missing attribute are kept.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kNumbers));
    pugi::xml_node changed = document.document_element().child("numbersLeft");
    changed.attribute("font").set_value("other");
    changed.attribute("font_color").set_value("FF000001");
    changed.remove_attribute("interval");
    EXPECT_FALSE(clues.readNumbers(document.document_element(), settings));
    EXPECT_EQ(left.fontName(), "other");
    EXPECT_EQ(left.color(), 0xFF000001u);
    EXPECT_EQ(left.interval(), 14);
}

// Without the gameplay map's "numbers" document the program stops with a fatal load error.
TEST_F(CluePanelTest, AMissingDocumentIsFatal) {
    load({"#."});
    EXPECT_EXIT(clues.loadNumbers(settings), ::testing::ExitedWithCode(255), "");
    JCPropertyMap gameplay;
    gameplay.setString("numbers", "data/share/main/gameplay nothing.xml");
    gcClues named(events, &gameplay, nullptr);
    EXPECT_EXIT(named.loadNumbers(settings), ::testing::ExitedWithCode(255), "");
}

// Only the marks of satisfied clues advance; without a font no number is drawn (and nothing
// breaks without a renderer's font).
TEST_F(CluePanelTest, MarksOfSatisfiedCluesAdvance) {
    build({"#.#", "...", "###"});
    gcClueNumber& first = *clues.tracker().rowClues()[0][0];
    gcClueNumber& second = *clues.tracker().rowClues()[0][1];
    first.markSolved();
    clues.update(0.06f);
    EXPECT_GT(first.mark.currentFrame(), 0);
    EXPECT_EQ(second.mark.currentFrame(), 0);
    EXPECT_FALSE(second.mark.playing);
    clues.loadResources();  // no library: no fonts
    EXPECT_EQ(clues.leftPanel().font(), nullptr);
    clues.drawNumbers();
    // A level unload forgets the clues; the panels then place nothing.
    clues.clear();
    EXPECT_TRUE(places(clues.leftPanel()).empty());
    clues.update(0.1f);
}

// Clues that read their panels from a document in memory, owned by a board.
class MemoryClues : public gcClues {
public:
    explicit MemoryClues(QEL::gEventManager& events) : gcClues(events, nullptr, nullptr) {}
    bool loadNumbers(const gcBoardSettings& settings) override {
        return readNumbers(numbers.document_element(), settings);
    }
    pugi::xml_document numbers;
};

// The board drives its clues: a level load reads the panels first and fails without them, then
// computes the clues and lays them out; the claims reach the tracker; the unload forgets them.
TEST(BoardClues, TheBoardLoadsFeedsAndClearsItsClues) {
    QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
    QEL::gEventManager events;
    gcBoardSettings settings;
    auto owned = std::make_unique<MemoryClues>(events);
    MemoryClues& clues = *owned;
    gcProcess board(settings, events, std::move(owned));
    pugi::xml_document level;
    ASSERT_TRUE(level.load_string(fixture::levelXml({"##.", "..#"}).c_str()));
    ASSERT_TRUE(settings.load(level.first_child().child("settings")));

    ASSERT_TRUE(clues.numbers.load_string(kNumbers));
    clues.numbers.document_element().child("numbersUp").remove_attribute("interval");
    EXPECT_FALSE(board.loadLevel(level.first_child().child("gElements")));
    EXPECT_TRUE(board.cells(gcProcess::ALL).empty());

    ASSERT_TRUE(clues.numbers.load_string(kNumbers));
    ASSERT_TRUE(board.loadLevel(level.first_child().child("gElements")));
    ASSERT_EQ(clues.tracker().rowClues().size(), 2u);
    EXPECT_EQ(clues.tracker().rowClues()[0][0]->length, 2);
    EXPECT_EQ(clues.leftPanel().clues(), &clues.tracker().rowClues());
    EXPECT_EQ(clues.upPanel().clues(), &clues.tracker().columnClues());
    EXPECT_EQ(clues.upPanel().origin().x, settings.frameLeft);

    // Row 0's 2, opened: its mark plays with the board's updates.
    ASSERT_TRUE(board.beginSelectionAt(GEElement::FILLED, {0, 0}, false));
    board.selectTo(GEElement::FILLED, {1, 0}, false);
    ASSERT_TRUE(board.openSelection(GEElement::FILLED, false));
    board.update();
    board.update();
    const gcClueNumber& two = *clues.tracker().rowClues()[0][0];
    EXPECT_TRUE(two.solved);
    const std::int32_t frame = two.mark.currentFrame();
    QEL::gEngineCallbacks.frameTime = 0.1f;
    board.update();
    EXPECT_GT(two.mark.currentFrame(), frame);

    board.clear();
    EXPECT_TRUE(clues.tracker().rowClues().empty());
    QEL::gEngineCallbacks.frameTime = 0.0f;
}

}  // namespace

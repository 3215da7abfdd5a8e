// The clue tracker over a real board: the clues of pictures written as rows of text, and which of
// them are marked as runs are opened through the board's selection and undone through its history.

#include "board_fixture.h"

#include "game/play/clue_tracker.h"

namespace {

// A board whose clue tracker registers before the board, as the board's own would.
class ClueTest : public ::testing::Test {
protected:
    void SetUp() override { QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f; }
    void TearDown() override { QEL::gEngineCallbacks.frameTime = 0.0f; }

    // The picture ('#' filled, '.' empty) as the level.
    void load(const std::vector<std::string>& rows) {
        ASSERT_TRUE(document.load_string(fixture::levelXml(rows).c_str()));
        const pugi::xml_node root = document.first_child();
        ASSERT_TRUE(settings.load(root.child("settings")));
        ASSERT_TRUE(board.loadLevel(root.child("gElements")));
        tracker.computeRuns(board.cells(gcProcess::ALL), settings.columns, settings.rows);
    }

    // Drags from one cell to another claiming the type and lets the run open.
    void open(gcCellPos from, gcCellPos to, GEElement::Type type = GEElement::FILLED) {
        ASSERT_TRUE(board.beginSelectionAt(type, from, false));
        board.selectTo(type, to, false);
        ASSERT_TRUE(board.openSelection(type, false));
        board.update();  // no "open_delay": the whole run opens in the second update
        board.update();
        ASSERT_TRUE(board.cellAt(from)->opened && board.cellAt(to)->opened);
    }
    void cross(gcCellPos from, gcCellPos to) { open(from, to, GEElement::EMPTY); }

    // The clues of a line as "2 3* 1": the lengths in order, '*' after a marked one.
    static std::string text(const gcClueLine& line) {
        std::string result;
        for (const std::unique_ptr<gcClueNumber>& clue : line) {
            result += (result.empty() ? "" : " ") + std::to_string(clue->length) + (clue->solved ? "*" : "");
        }
        return result;
    }
    std::string row(std::int32_t r) const { return text(tracker.rowClues().at(static_cast<std::size_t>(r))); }
    std::string column(std::int32_t c) const { return text(tracker.columnClues().at(static_cast<std::size_t>(c))); }
    std::vector<std::string> rows() const {
        std::vector<std::string> all;
        for (const gcClueLine& line : tracker.rowClues()) all.push_back(text(line));
        return all;
    }
    std::vector<std::string> columns() const {
        std::vector<std::string> all;
        for (const gcClueLine& line : tracker.columnClues()) all.push_back(text(line));
        return all;
    }

    QEL::gEventManager events;
    gcBoardSettings settings;
    gcClueTracker tracker{events};
    gcProcess board{settings, events};
    pugi::xml_document document;
};

// The runs of every row and column; a line without a filled cell has the single clue 0.
TEST_F(ClueTest, CluesAreTheRunsOfEveryLine) {
    load({
        "##.###.#",
        "........",
        "########",
        ".#.#.#.#",
    });
    EXPECT_EQ(rows(), (std::vector<std::string>{"2 3 1", "0", "8", "1 1 1 1"}));
    EXPECT_EQ(columns(), (std::vector<std::string>{"1 1", "1 2", "1", "1 2", "1 1", "1 2", "1", "1 2"}));

    // Where the runs lie: 2 from column 0 to 1, 3 from 3 to 5; the 0 spans its line.
    const gcClueLine& first = tracker.rowClues()[0];
    EXPECT_EQ(first[0]->segment.start, (gcCellPos{0, 0}));
    EXPECT_EQ(first[0]->segment.end, (gcCellPos{1, 0}));
    EXPECT_EQ(first[1]->segment.start, (gcCellPos{3, 0}));
    EXPECT_EQ(first[1]->segment.end, (gcCellPos{5, 0}));
    EXPECT_EQ(tracker.rowClues()[1][0]->segment.start, (gcCellPos{0, 1}));
    EXPECT_EQ(tracker.rowClues()[1][0]->segment.end, (gcCellPos{7, 1}));
    const gcClueLine& second = tracker.columnClues()[1];
    EXPECT_EQ(second[1]->segment.start, (gcCellPos{1, 2}));
    EXPECT_EQ(second[1]->segment.end, (gcCellPos{1, 3}));

    // A new level replaces every clue; a level unload forgets them.
    load({"#.", "##", ".."});
    EXPECT_EQ(rows(), (std::vector<std::string>{"1", "2", "0"}));
    EXPECT_EQ(columns(), (std::vector<std::string>{"2", "1"}));
    tracker.clear();
    EXPECT_TRUE(tracker.rowClues().empty());
    EXPECT_TRUE(tracker.columnClues().empty());
}

// A line is done once every filled cell is open (crosses do not matter): all its clues are marked
// at once, whatever is still closed around them. A line without a filled cell needs every cell.
TEST_F(ClueTest, FinishedLinesMarkEveryClue) {
    load({
        "##.###.#",
        "........",
        "#.......",
    });
    open({7, 0}, {7, 0});
    open({3, 0}, {5, 0});
    EXPECT_EQ(row(0), "2 3* 1*");
    open({0, 0}, {1, 0});
    EXPECT_EQ(row(0), "2* 3* 1*");  // cell 2 and 6 are still closed

    // Wrong claims open cells all the same (event 19).
    open({0, 1}, {4, 1});
    EXPECT_EQ(row(1), "0");
    open({5, 1}, {7, 1});
    EXPECT_EQ(row(1), "0*");
    // Column 2 has no filled cell: done once its three cells are open.
    EXPECT_EQ(column(2), "0");
    cross({2, 2}, {2, 2});
    EXPECT_EQ(column(2), "0");
    cross({2, 0}, {2, 0});
    EXPECT_EQ(column(2), "0*");
}

// Clues 1 3 1: opening the first 1 alone tells nothing; the 3 is the line's unique longest, so it
// is marked when its run is open, and then the 1 beside it (a solved neighbour) in the next pass.
TEST_F(ClueTest, UniqueLongestThenItsNeighbour) {
    load({
        "..#...###..#.",
        "..#...###..#.",
    });
    open({2, 0}, {2, 0});
    EXPECT_EQ(row(0), "1 3 1");
    open({6, 0}, {8, 0});
    EXPECT_EQ(row(0), "1* 3* 1");

    // The other order: the 3 first, then the 1 beside it.
    open({6, 1}, {8, 1});
    EXPECT_EQ(row(1), "1 3* 1");
    open({2, 1}, {2, 1});
    EXPECT_EQ(row(1), "1* 3* 1");
}

// Clues 2 and 2 (no unique longest): an open run of 2 stays unmarked while both of its sides,
// beyond one gap cell, could still hold a run of 2.
TEST_F(ClueTest, EqualRunsWaitUntilOneSideHasNoRoom) {
    load({
        ".##..##...",
        ".##..##...",
        ".##..##...",
    });
    // Right side: cells 8 and 9 are free until one of them is crossed.
    open({5, 0}, {6, 0});
    EXPECT_EQ(row(0), "2 2");
    cross({9, 0}, {9, 0});
    EXPECT_EQ(row(0), "2 2*");

    // Left side: cells 0 to 3 hold a 2 until cell 1 is open (a run must keep a gap from it): then
    // only the cell 3 is free on that side.
    open({5, 1}, {6, 1});
    cross({0, 1}, {0, 1});
    EXPECT_EQ(row(1), "2 2");
    open({1, 1}, {1, 1});
    EXPECT_EQ(row(1), "2 2*");

    // The 2 at columns 1 and 2 has only cell 0 before it: no room there for another 2, so it is
    // the first one and is marked at once.
    open({1, 2}, {2, 2});
    EXPECT_EQ(row(2), "2* 2");
}

// One opened cell marks clues in its row and its column, and a clue marked by a rule lets the
// next pass mark its neighbours along both lines.
TEST_F(ClueTest, MarkingCascadesAcrossTheRowAndTheColumn) {
    load({
        "#.###.#",
        ".......",
        "#......",
        "#......",
        ".......",
        "#......",
        "#.#####",
    });
    EXPECT_EQ(row(0), "1 3 1");
    EXPECT_EQ(column(0), "1 2 2");
    // Row 0's middle 3 and column 0's lower 2.
    open({2, 0}, {4, 0});
    open({0, 5}, {0, 5});
    EXPECT_EQ(row(0), "1 3* 1");
    EXPECT_EQ(column(0), "1 2 2");
    // Column 0's last 2 has no room for another 2 below it.
    open({0, 6}, {0, 6});
    EXPECT_EQ(column(0), "1 2 2*");
    // The corner cell is row 0's first 1 (beside the solved 3) and column 0's first 1 (an edge run
    // with no room for a 1 above it).
    open({0, 0}, {0, 0});
    EXPECT_EQ(row(0), "1* 3* 1");
    EXPECT_EQ(column(0), "1* 2 2*");
    // Column 0's middle 2 lies between two solved clues.
    open({0, 2}, {0, 3});
    EXPECT_EQ(column(0), "1* 2* 2*");
}

// Undo clears the marks of the clues that contain an undone cell, in rows and columns; clues
// marked through their neighbours stay.
TEST_F(ClueTest, UndoClearsOnlyCluesWithAnUndoneCell) {
    load({
        "..#...###..#.",
        ".............",
        "..#..........",
    });
    open({2, 0}, {2, 0});
    open({6, 0}, {8, 0});
    EXPECT_EQ(row(0), "1* 3* 1");
    EXPECT_EQ(column(7), "1*");
    board.history().undo();  // the 3
    EXPECT_EQ(row(0), "1* 3 1");
    EXPECT_EQ(column(7), "1");
    EXPECT_EQ(column(2), "1* 1");  // marked as an edge run; none of its cells was undone
    EXPECT_FALSE(tracker.rowClues()[0][1]->mark.playing);

    // The undone run can be opened again and is marked again.
    open({6, 0}, {8, 0});
    EXPECT_EQ(row(0), "1* 3* 1");
}

// An empty line crossed cell by cell gets its 0 once the last cross is open; undoing one cross
// clears it again.
TEST_F(ClueTest, UndoingACrossOfAnEmptyLineClearsItsZero) {
    load({
        "#.",
        "#.",
        "#.",
    });
    cross({1, 0}, {1, 0});
    cross({1, 1}, {1, 1});
    cross({1, 2}, {1, 2});
    EXPECT_EQ(column(1), "0*");
    EXPECT_EQ(rows(), (std::vector<std::string>{"1", "1", "1"}));
    board.history().undo();
    EXPECT_EQ(column(1), "0");
    cross({1, 2}, {1, 2});
    EXPECT_EQ(column(1), "0*");
}

// A row written with its state: '#' closed filled, '.' closed empty, 'X' opened filled, 'x'
// opened empty. The cells are opened directly, without events.
class ClueRowTest : public ClueTest {
protected:
    void loadRow(const std::string& line) {
        std::string picture = line;
        for (char& c : picture) c = (c == '#' || c == 'X') ? '#' : '.';
        load({picture});
        for (std::size_t i = 0; i < line.size(); ++i) {
            board.cellAt(static_cast<std::int32_t>(i), 0)->opened = line[i] == 'X' || line[i] == 'x';
        }
    }
};

// The longest run the closed cells of a segment could still take, one cell away from every opened
// filled cell.
TEST_F(ClueRowTest, LongestFreeStretch) {
    struct Case {
        const char* row;
        std::int32_t from, to;
        std::int32_t stretch;
    };
    const Case cases[] = {
        {"........", 0, 7, 8}, {"...X....", 0, 7, 3}, {"..x.....", 0, 7, 5}, {"X.......", 0, 7, 6},
        {".X.", 0, 2, 0},      {"XX", 0, 1, 0},        {"xxxx", 0, 3, 0},     {"..X..x..", 0, 7, 2},
        {"...X....", 5, 7, 3}, {"...X....", 4, 4, 1},  {"...X....", 3, 3, 0}, {"....#..X", 0, 7, 6},
        {"...X....", 7, 0, 3},  // walked backwards
    };
    for (const Case& c : cases) {
        loadRow(c.row);
        EXPECT_EQ(tracker.longestFreeStretch({{c.from, 0}, {c.to, 0}}), c.stretch) << c.row << " " << c.from << ".." << c.to;
    }
    // Along a column.
    load({"#", ".", ".", "#", "."});
    board.cellAt(0, 0)->opened = true;
    EXPECT_EQ(tracker.longestFreeStretch({{0, 0}, {0, 4}}), 3);
}

// Whether a run (the clue of the given index) can be told from another run of its length: false
// only while both sides, beyond one gap cell, still have room for one.
TEST_F(ClueRowTest, RunIsolation) {
    struct Case {
        const char* row;
        std::size_t clue;
        bool isolated;
    };
    const Case cases[] = {
        {"..XX......", 0, true},   // one cell before it
        {"...XX.....", 0, false},  // room on both sides
        {"...XX..x..", 0, false},  // 6 and 8-9 still hold a 2 after it
        {"...XX..x.x", 0, true},   // after it only single cells are free
        {"...XX....X", 0, false},  // the 2 after it may lie at 6-7
        {"x.xXX.....", 0, true},   // before it only single cells
        {"......XX..", 0, true},   // a single cell after it
        {".......XX.", 0, true},   // nothing after it beyond the gap
        {"XX.....XX.", 1, true},
        {"XX....XX....", 1, false},  // 3-4 before it, 9-11 after it
        {"XXX..XX...", 1, true},   // before it the opened 3 leaves no 2
    };
    for (const Case& c : cases) {
        loadRow(c.row);
        const gcClueNumber& clue = *tracker.rowClues()[0].at(c.clue);
        EXPECT_EQ(tracker.isRowRunIsolated(clue), c.isolated) << c.row << " clue " << c.clue;
    }
    // The same along a column.
    load({".", ".", ".", "#", "#", ".", ".", "."});
    EXPECT_FALSE(tracker.isColumnRunIsolated(*tracker.columnClues()[0][0]));
    board.cellAt(0, 7)->opened = true;
    EXPECT_TRUE(tracker.isColumnRunIsolated(*tracker.columnClues()[0][0]));
}

// The line's unique longest clue, none when it is tied.
TEST_F(ClueTest, UniqueLongestClue) {
    load({"#.###.#", "##.##..", ".......", "#######"});
    EXPECT_EQ(tracker.longestRowRun(0), tracker.rowClues()[0][1].get());
    EXPECT_EQ(tracker.longestRowRun(1), nullptr);
    EXPECT_EQ(tracker.longestRowRun(2), tracker.rowClues()[2][0].get());  // the 0 of an empty line
    EXPECT_EQ(tracker.longestRowRun(3), tracker.rowClues()[3][0].get());
    EXPECT_EQ(tracker.longestColumnRun(0), tracker.columnClues()[0][0].get());  // 2 1
    EXPECT_EQ(tracker.longestColumnRun(2), nullptr);                           // 1 1
    EXPECT_EQ(tracker.longestRowRun(4), nullptr);
}

// A cell list that does not match the grid gives no lines, and claims outside the grid are
// ignored: nothing is read past the cells.
TEST_F(ClueTest, MismatchedCellsGiveNoLines) {
    load({"##.", "#.#"});
    std::vector<gcElement*> fewer(board.cells(gcProcess::ALL).begin(), board.cells(gcProcess::ALL).end() - 1);
    tracker.computeRuns(fewer, 3, 2);
    EXPECT_TRUE(tracker.rowClues().empty());
    EXPECT_TRUE(tracker.columnClues().empty());
    open({0, 0}, {1, 0});  // heard, nothing to mark
    tracker.onCellOpened(0, 0);

    tracker.computeRuns(board.cells(gcProcess::ALL), 3, 2);
    tracker.onCellOpened(5, 0);
    tracker.onCellOpened(0, -1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"2", "1 1"}));
    tracker.onCellOpened(0, 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"2*", "1 1"}));
    // The board went away first: the tracker reads no cell of the emptied list.
    board.clear();
    tracker.onCellOpened(0, 1);
    EXPECT_EQ(tracker.longestFreeStretch({{0, 0}, {2, 0}}), 0);
}

// A segment contains the cells of the walk from its start to its end; a crooked one is walked
// along its longer axis only (and the walk ends).
TEST(GridSegment, ContainsTheCellsOfItsWalk) {
    struct Case {
        gcGridSegment segment;
        gcCellPos point;
        bool inside;
    };
    const Case cases[] = {
        {{{2, 1}, {5, 1}}, {2, 1}, true},  {{{2, 1}, {5, 1}}, {5, 1}, true},  {{{2, 1}, {5, 1}}, {6, 1}, false},
        {{{2, 1}, {5, 1}}, {3, 0}, false}, {{{5, 1}, {2, 1}}, {3, 1}, true},  {{{4, 0}, {4, 6}}, {4, 6}, true},
        {{{4, 0}, {4, 6}}, {4, 7}, false}, {{{4, 6}, {4, 0}}, {4, 0}, true},  {{{3, 3}, {3, 3}}, {3, 3}, true},
        {{{3, 3}, {3, 3}}, {3, 4}, false}, {{{0, 0}, {3, 1}}, {3, 0}, true},  {{{0, 0}, {3, 1}}, {3, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.segment.contains(c.point), c.inside)
            << c.segment.start.column << "," << c.segment.start.row << " - " << c.segment.end.column << ","
            << c.segment.end.row << " : " << c.point.column << "," << c.point.row;
    }
    EXPECT_EQ(lineStep({1, 1}, {4, 4}), (gcCellPos{1, 0}));  // ties go along the row
    EXPECT_EQ(lineStep({1, 4}, {1, 1}), (gcCellPos{0, -1}));
    EXPECT_EQ(lineStep({1, 1}, {1, 1}), (gcCellPos{0, 0}));
}

// The solved mark plays from its start: from the first frame when it plays forward, else from the
// last; a second mark changes nothing.
TEST(ClueNumber, MarkPlaysFromItsStartOnce) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<m><ANIMATION grid="4 1" frames="4" fps="24" loop="0" reverese="1"/></m>
                                        <b><ANIMATION grid="4 1" frames="4" fps="24" loop="0" reverese="0"/></b>)"));
    gcClueNumber forward;
    ASSERT_TRUE(forward.mark.load(document.child("m")));
    forward.markSolved();
    EXPECT_TRUE(forward.solved);
    EXPECT_TRUE(forward.mark.playing);
    EXPECT_EQ(forward.mark.currentFrame(), 0);
    forward.mark.update(0.1f);
    const std::int32_t frame = forward.mark.currentFrame();
    EXPECT_GT(frame, 0);
    forward.markSolved();
    EXPECT_EQ(forward.mark.currentFrame(), frame);
    forward.markUnsolved();
    EXPECT_FALSE(forward.solved);
    EXPECT_FALSE(forward.mark.playing);

    gcClueNumber backward;
    ASSERT_TRUE(backward.mark.load(document.child("b")));
    backward.markSolved();
    EXPECT_EQ(backward.mark.currentFrame(), 3);
}

}  // namespace

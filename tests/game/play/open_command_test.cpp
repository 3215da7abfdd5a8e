// Cells and the open command: cell-by-cell opening with its delay, the claim events of every cell
// and of the finished run, what a cell shows for its type, and undo.

#include "board_fixture.h"

namespace {

using fixture::BoardTest;
using fixture::claims;

TEST_F(BoardTest, RunPostsEveryClaimThenTheRun) {
    load({"#.#", "#.."});
    ASSERT_TRUE(dragOpen({0, 0}, {2, 0}));
    tick();
    EXPECT_TRUE(claims(log.take()).empty());  // a cell of delay 0 opens on the second update
    tick();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"18 0,0", "19 1,0", "18 2,0", "21 0,0 1,0 2,0"}));
    EXPECT_EQ(opened(), (std::vector<std::string>{"#x#", "..."}));

    ASSERT_TRUE(dragOpen({0, 1}, {0, 1}));
    tick(2);
    EXPECT_EQ(claims(log.take()), (std::vector<std::string>{"18 0,1", "20 0,1"}));
    ASSERT_TRUE(dragOpen({1, 1}, {1, 1}));
    tick(2);
    EXPECT_EQ(claims(log.take()), (std::vector<std::string>{"19 1,1", "21 1,1"}));
    EXPECT_EQ(opened(), (std::vector<std::string>{"#x#", "#x."}));
    // The board counts the opened filled cells, right or wrong.
    EXPECT_EQ(board.cells(gcProcess::SOLVED).size(), 3u);
    EXPECT_FLOAT_EQ(board.solvedFraction(), 1.0f);
}

// The delays count over the cells the run keeps: an opened cell is passed over.
TEST_F(BoardTest, RunSkipsOpenedCellsInItsDelays) {
    load({"####"});
    ASSERT_TRUE(board.openCell({1, 0}));
    tick(2);
    log.take();
    settings.effects.setFloat("open_delay", 0.25f);
    QEL::gEngineCallbacks.frameTime = 0.125f;
    ASSERT_TRUE(dragOpen({0, 0}, {3, 0}));
    const std::vector<std::vector<std::string>> expected = {{".#.."}, {"##.."}, {"###."}, {"###."}, {"####"}};
    for (std::size_t update = 0; update < expected.size(); ++update) {
        tick();
        EXPECT_EQ(opened(), expected[update]) << "after update " << update + 1;
    }
    EXPECT_EQ(claims(log.take()), (std::vector<std::string>{"18 0,0", "18 2,0", "18 3,0", "20 0,0 2,0 3,0"}));

    // Over opened cells only, the run is dropped: no command, no event.
    const std::size_t commands = board.history().count();
    EXPECT_TRUE(dragOpen({0, 0}, {3, 0}));
    tick(8);
    EXPECT_TRUE(claims(log.take()).empty());
    EXPECT_EQ(board.history().count(), commands);
}

TEST_F(BoardTest, CellDelaysFollowTheStep) {
    load({"###"});
    settings.effects.setFloat("open_delay", 0.125f);
    QEL::gEngineCallbacks.frameTime = 1.0f / 64.0f;
    ASSERT_TRUE(dragOpen({0, 0}, {2, 0}));
    std::vector<int> openedAt;
    for (int update = 1; update <= 20; ++update) {
        tick();
        for (const gcElement* cell : board.cells(gcProcess::ALL)) {
            if (cell->opened && static_cast<std::size_t>(cell->column) == openedAt.size()) {
                openedAt.push_back(update);
            }
        }
    }
    // A cell opens on the first update whose time since the run's first update reaches its delay,
    // and never before the second update: 0, 8/64 and 16/64 s give updates 2, 9 and 17.
    EXPECT_EQ(openedAt, (std::vector<int>{2, 9, 17}));
}

// What the cell shows and how its claim counts, by its true type and the claimed one.
TEST(OpenCommand, CellShowsItsTrueType) {
    struct Case {
        int type;
        int claimed;
        bool square;
        bool cross;
        const char* event;
    };
    const Case cases[] = {
        {100, 101, true, false, "19 0,0"}, {101, 100, false, true, "19 0,0"}, {100, 100, true, false, "18 0,0"},
        {101, 101, false, true, "18 0,0"}, {7, 7, false, false, "18 0,0"},   {7, 100, false, false, "19 0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " claimed " + std::to_string(c.claimed));
        QEL::gEventManager events;
        fixture::EventLog log(events);
        gcElement cell(0, 0, static_cast<GEElement::Type>(c.type));
        gcCommand_Open command({&cell}, static_cast<GEElement::Type>(c.claimed), 0.0f, events);
        ASSERT_TRUE(command.execute());
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        cell.update(QEL::gEngineCallbacks.frameTime);
        cell.update(QEL::gEngineCallbacks.frameTime);
        QEL::gEngineCallbacks.frameTime = 0.0f;
        EXPECT_TRUE(cell.opened);
        EXPECT_EQ(cell.right, c.claimed == c.type);
        EXPECT_EQ(cell.square.isPlaying(), c.square);
        EXPECT_EQ(cell.cross.isPlaying(), c.cross);
        ASSERT_EQ(log.entries.size(), 2u);
        EXPECT_EQ(log.entries[0], c.event);
        EXPECT_TRUE(command.isComplete());
        // A cell opened or pending refuses to be scheduled again.
        EXPECT_FALSE(cell.scheduleOpen(0.0f, GEElement::FILLED, nullptr, nullptr));
    }
}

TEST_F(BoardTest, UndoClosesAFinishedRun) {
    load({"##.", "..."});
    ASSERT_TRUE(dragOpen({0, 0}, {2, 0}));
    tick(2);
    log.take();
    ASSERT_EQ(board.cells(gcProcess::SOLVED).size(), 2u);

    board.onCommand({"undo"});
    EXPECT_EQ(log.take(), (std::vector<std::string>{"22 0,0 1,0 2,0"}));
    EXPECT_EQ(opened(), (std::vector<std::string>{"...", "..."}));
    EXPECT_TRUE(board.cells(gcProcess::SOLVED).empty());
    EXPECT_EQ(board.history().count(), 0u);

    // The cells open again.
    ASSERT_TRUE(dragOpen({0, 0}, {1, 0}));
    tick(2);
    EXPECT_EQ(claims(log.take()), (std::vector<std::string>{"18 0,0", "18 1,0", "20 0,0 1,0"}));
    EXPECT_EQ(opened(), (std::vector<std::string>{"##.", "..."}));
}

TEST_F(BoardTest, RunStillOpeningCannotBeUndone) {
    load({"###"});
    settings.effects.setFloat("open_delay", 1.0f);
    ASSERT_TRUE(dragOpen({0, 0}, {2, 0}));
    tick(2);
    log.take();
    board.onCommand({"undo"});
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(opened(), (std::vector<std::string>{"#.."}));
    EXPECT_EQ(board.history().count(), 1u);
}

}  // namespace

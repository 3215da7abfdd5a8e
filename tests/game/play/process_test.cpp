// The board: the mouse-to-cell mapping, the straight selection and its events, opening the
// selection, the hint's random cell, the "process" commands and level unload.

#include "board_fixture.h"

#include "engine/core/random.h"
#include "engine/core/text.h"

#include <cmath>

namespace {

using fixture::BoardTest;
using fixture::claims;

// ---------------------------------------------------------------- typed events

template <std::int32_t Id, typename Handler>
concept Listenable = requires(QEL::gListener& listener, Handler handler) { listenEvent<Id>(listener, handler); };
// Listenable and Postable hold only when listenEvent or postEvent for that id compiles with the
// given handler or payload types, so the static_asserts below check each event's signature at
// compile time.
template <std::int32_t Id, typename... Payload>
concept Postable = requires(QEL::gEventManager& events, Payload... payload) { postEvent<Id>(events, payload...); };

// SomeListener exists only so that MemberListenable can test which payload shape each event id
// accepts: one cell, a cell and a type, or a run.
struct SomeListener : QEL::gListener {
    void onCell(gcElement*) {}
    void onCellType(gcElement*, GEElement::Type) {}
    void onRun(const gcCellList*) {}
};
// Unlike Listenable, MemberListenable passes the handler as a member-function pointer template
// argument, listenEvent<Id, Method>(listener).
template <std::int32_t Id, auto Method>
concept MemberListenable = requires(SomeListener* listener) { listenEvent<Id, Method>(listener); };

// ClaimRight's handler takes the cell alone. Adding a type breaks it, and the same one-cell
// closure is rejected for SelectionStarted and RunUndone.
static_assert(Listenable<gcEvent::ClaimRight, Closure<void(gcElement*)>>);
static_assert(!Listenable<gcEvent::ClaimRight, Closure<void(gcElement*, GEElement::Type)>>);
static_assert(!Listenable<gcEvent::SelectionStarted, Closure<void(gcElement*)>>);
static_assert(!Listenable<gcEvent::RunUndone, Closure<void(gcElement*)>>);
// SelectionStarted carries a cell and a type, so onCellType fits and onCell does not. ClaimWrong
// is the reverse, and the run events take the list pointer.
static_assert(MemberListenable<gcEvent::SelectionStarted, &SomeListener::onCellType>);
static_assert(!MemberListenable<gcEvent::SelectionStarted, &SomeListener::onCell>);
static_assert(!MemberListenable<gcEvent::ClaimWrong, &SomeListener::onCellType>);
static_assert(MemberListenable<gcEvent::RunAllRight, &SomeListener::onRun>);
// SelectionChanged needs exactly a cell and a GEElement::Type: an int for the type or a missing
// type does not compile. SelectionCleared takes no payload at all.
static_assert(Postable<gcEvent::SelectionChanged, gcElement*, GEElement::Type>);
static_assert(!Postable<gcEvent::SelectionChanged, gcElement*, int>);
static_assert(!Postable<gcEvent::SelectionChanged, gcElement*>);
static_assert(!Postable<gcEvent::ClaimRight, const gcCellList*>);
static_assert(Postable<gcEvent::SelectionCleared>);

// ---------------------------------------------------------------- mouse and lines

std::vector<std::string> positions(const std::vector<gcElement*>& cells) {
    // Turns cells into fixture::pos text, "column,row", so a whole line compares as one vector.
    std::vector<std::string> text;
    for (const gcElement* cell : cells) {
        text.push_back(fixture::pos(cell));
    }
    return text;
}

// A 10 x 10 board: origin 411, 283, cells of 20. The block gaps are not taken off, and a point less
// than one cell left of or above the grid still falls into column or row 0.
TEST_F(BoardTest, MousePointToCell) {
    // With nothing loaded there is no grid, so even the origin maps to nothing.
    EXPECT_EQ(board.cellAtPoint(411, 283), nullptr);  // no level yet
    load(std::vector<std::string>(10, std::string(10, '.')));
    struct Case {
        std::int32_t x, y;
        const char* cell;  // "" for none
    };
    // Worked cases: 509 is 98 px right of the origin, giving column 4, while 512 at 101 px gives
    // 5. 392 is 19 px left and still column 0, but 391 at 20 px left is off the board. 611 would
    // be column 10, past the last.
    const Case cases[] = {
        {411, 283, "0,0"}, {430, 302, "0,0"}, {431, 283, "1,0"}, {410, 283, "0,0"}, {392, 264, "0,0"},
        {391, 283, ""},    {411, 263, ""},    {509, 283, "4,0"}, {512, 283, "5,0"}, {600, 480, "9,9"},
        {611, 283, ""},    {411, 483, ""},    {-2000000000, 283, ""}, {2000000000, 2000000000, ""},
    };
    for (const Case& c : cases) {
        const gcElement* cell = board.cellAtPoint(c.x, c.y);
        EXPECT_EQ(cell != nullptr ? fixture::pos(cell) : "", c.cell) << c.x << " " << c.y;
    }
}

// From (1,1), the axis with the larger distance wins: (3,4) is 2 across and 3 down, so the run
// goes down the column. (0,2) ties and goes left along the row, still starting at the start cell.
TEST_F(BoardTest, CellsOnLineRunAlongTheStartRowOrColumn) {
    load({"......", "......", "......", "......", "......"});
    // The locked and opened cells on row 1 still appear in the expected lines, so cellsOnLine does
    // not filter them.
    board.cellAt(2, 1)->locked = true;
    board.cellAt(3, 1)->opened = true;
    struct Case {
        gcCellPos target;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {{4, 4}, {"1,1", "2,1", "3,1", "4,1"}},  // a tie goes along the row
        {{3, 4}, {"1,1", "1,2", "1,3", "1,4"}},
        {{1, 1}, {"1,1"}},
        {{0, 2}, {"1,1", "0,1"}},
        {{1, 0}, {"1,1", "1,0"}},
        {{9, 2}, {"1,1", "2,1", "3,1", "4,1", "5,1"}},  // past the edge: the cells there are
    };
    for (const Case& c : cases) {
        EXPECT_EQ(positions(board.cellsOnLine({1, 1}, c.target)), c.cells)
            << c.target.column << "," << c.target.row;
    }
}

// ---------------------------------------------------------------- selection

TEST_F(BoardTest, DragSelectsAStraightRun) {
    // The last number in each selection entry is the drag type: FILLED logs 100 and EMPTY logs
    // 101.
    load({".....", ".....", "....."});
    board.cellAt(1, 0)->locked = true;
    board.cellAt(0, 2)->locked = true;

    pointAt(1, 0);  // a locked cell starts nothing
    EXPECT_FALSE(board.beginSelection(GEElement::FILLED));
    EXPECT_TRUE(log.take().empty());
    EXPECT_FALSE(board.isDragging());

    pointAt(0, 0);
    EXPECT_TRUE(board.beginSelection(GEElement::FILLED));
    // Starting posts two entries, both naming the start cell and the drag type.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"12 0,0 100", "13 0,0 100"}));
    pointAt(3, 0);  // along the row, over the locked cell
    board.dragTo(GEElement::FILLED);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"14 3,0 100", "15 3,0 100"}));
    // The run spans from the start to the pointer and includes the locked (1,0).
    EXPECT_EQ(selected(), (std::vector<std::string>{"SSSS.", ".....", "....."}));

    // A repeat drag onto the same cell, or a move of 3 px that stays inside it, must post nothing.
    board.dragTo(GEElement::FILLED);  // the same cell again
    mouse.x += 3;
    board.dragTo(GEElement::FILLED);
    EXPECT_TRUE(log.take().empty());

    pointAt(0, 2);  // onto a locked cell: the selection stays
    board.dragTo(GEElement::FILLED);
    pointAt(-3, 0);  // off the board while dragging: it stays too
    board.dragTo(GEElement::FILLED);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(selected(), (std::vector<std::string>{"SSSS.", ".....", "....."}));

    // Pointing below the start turns the run into a column from (0,0), and dragging with EMPTY
    // switches the stored drag type.
    pointAt(0, 1);
    board.dragTo(GEElement::EMPTY);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"14 0,1 101", "15 0,1 101"}));
    EXPECT_EQ(selected(), (std::vector<std::string>{"S....", "S....", "....."}));
    EXPECT_EQ(board.dragType(), GEElement::EMPTY);

    // The first reset clears and posts its pair of entries. With nothing left, a second reset
    // returns false and posts nothing.
    EXPECT_TRUE(board.resetSelection(false));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"16", "17"}));
    EXPECT_FALSE(board.resetSelection(false));
    EXPECT_TRUE(log.take().empty());
}

// Without beginSelection, each dragTo selects only the cell under the pointer and posts the same
// pair of entries as a drag.
TEST_F(BoardTest, WithoutAButtonTheSelectionFollowsThePointer) {
    load({"...", "..."});
    pointAt(1, 1);
    board.dragTo(GEElement::FILLED);
    pointAt(2, 1);
    board.dragTo(GEElement::FILLED);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"14 1,1 100", "15 1,1 100", "14 2,1 100", "15 2,1 100"}));
    EXPECT_EQ(selected(), (std::vector<std::string>{"...", "..S"}));

    // Without a drag there is nothing to open; the cell stays selected.
    EXPECT_FALSE(board.openSelection(GEElement::FILLED, false));
    EXPECT_EQ(selected(), (std::vector<std::string>{"...", "..S"}));

    pointAt(5, 5);  // off the board: emptied without a word
    board.dragTo(GEElement::FILLED);
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(board.selection().empty());
}

// An unforced begin refuses a locked start cell; force lets it through.
TEST_F(BoardTest, LockedStartNeedsForce) {
    load({"###"});
    board.cellAt(0, 0)->locked = true;
    EXPECT_FALSE(board.beginSelectionAt(GEElement::FILLED, {0, 0}, false));
    ASSERT_TRUE(board.beginSelectionAt(GEElement::FILLED, {0, 0}, true));
    ASSERT_TRUE(board.selectTo(GEElement::FILLED, {2, 0}, false));
    log.take();

    // Neither a release nor an unforced cancel ends a selection that starts on a locked cell.
    EXPECT_FALSE(board.openSelection(GEElement::FILLED, false));
    EXPECT_FALSE(board.resetSelection(false));
    EXPECT_EQ(selected(), (std::vector<std::string>{"SSS"}));
    EXPECT_TRUE(log.take().empty());

    // A forced release opens the run, empties the selection and ends the drag, and the cells show
    // as opened after two updates.
    EXPECT_TRUE(board.openSelection(GEElement::FILLED, true));
    EXPECT_TRUE(board.selection().empty());
    EXPECT_FALSE(board.isDragging());
    EXPECT_TRUE(log.take().empty());  // no 16 or 17 on a release
    tick(2);
    EXPECT_EQ(opened(), (std::vector<std::string>{"###"}));
    // Out-of-range coordinates give no cell, so even a forced begin fails there.
    EXPECT_EQ(board.cellAt(9, 9), nullptr);
    EXPECT_FALSE(board.beginSelectionAt(GEElement::FILLED, {9, 9}, true));
}

// The empty middle cell is locked yet still opens with the run. Claimed as filled, it shows as x
// and logs the other claim entry.
TEST_F(BoardTest, LockedCellsInsideARunOpenWithIt) {
    load({"#.#"});
    board.cellAt(1, 0)->locked = true;
    ASSERT_TRUE(dragOpen({0, 0}, {2, 0}));
    tick(2);
    EXPECT_EQ(opened(), (std::vector<std::string>{"#x#"}));
    EXPECT_EQ(claims(log.take()), (std::vector<std::string>{"18 0,0", "19 1,0", "18 2,0", "21 0,0 1,0 2,0"}));
}

// ---------------------------------------------------------------- hint

TEST_F(BoardTest, RandomClosedCellSkipsOpenedAndLockedCells) {
    // Only (2,0) and (0,1) are closed and unlocked, so draws pick between those two.
    load({"###", "#.."});
    board.cellAt(0, 0)->opened = true;
    board.cellAt(1, 0)->locked = true;
    QEL::randomSeed(0);
    // Candidates (2,0) and (0,1); states 1013904223, 1196435762, 3519870697.
    EXPECT_EQ(fixture::pos(board.randomClosedCell()), "0,1");
    EXPECT_EQ(fixture::pos(board.randomClosedCell()), "2,0");
    EXPECT_EQ(QEL::randomState(), 1196435762u);
    board.cellAt(2, 0)->opened = true;
    // With one candidate the generator still advances: the state moves on to the third value.
    EXPECT_EQ(fixture::pos(board.randomClosedCell()), "0,1");  // one candidate still draws
    EXPECT_EQ(QEL::randomState(), 3519870697u);
    board.cellAt(0, 1)->locked = true;
    // With no candidate, null comes back and the state is left as it was.
    EXPECT_EQ(board.randomClosedCell(), nullptr);
    EXPECT_EQ(QEL::randomState(), 3519870697u);

    // The hint opens its cell as a claim of 100.
    EXPECT_TRUE(board.openCell({0, 1}));
    tick(2);
    EXPECT_EQ(claims(log.take()), (std::vector<std::string>{"18 0,1", "20 0,1"}));
    // Column 3 lies outside the three-column board, so there is no cell to open.
    EXPECT_FALSE(board.openCell({3, 0}));
}

TEST_F(BoardTest, SolvedFractionCountsOpenedFilledCells) {
    load({"##..", "...."});
    EXPECT_FLOAT_EQ(board.solvedFraction(), 0.0f);
    ASSERT_TRUE(dragOpen({0, 0}, {3, 0}, GEElement::EMPTY));
    tick(2);
    EXPECT_FLOAT_EQ(board.solvedFraction(), 1.0f);  // wrong claims open the cells all the same
    load({"....", "...."});
    // A level with no filled cells gives NaN, not 0 or 1.
    EXPECT_TRUE(std::isnan(board.solvedFraction()));  // never counts as solved
}

// ---------------------------------------------------------------- "process" commands

// Records what the board asks for, and the bots it was given that were told to finish.
struct RecordingEffects : gcCellEffects {
    // Bot logs "finish <name>" only on MSG_FINISH. Its name is the log size when it was made.
    struct Bot : QEL::JC_BASE {
        Bot(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
        std::int32_t message(std::int32_t id, float, float, float, std::intptr_t) override {
            if (id == QEL::MSG_FINISH) {
                log.push_back("finish " + name);
            }
            return 0;
        }
        std::vector<std::string>& log;
        std::string name;
    };

    // Records one line per request: kind, cell positions, shared or own, and the three floats. The
    // animation's name is found by matching its address in the settings map, so only a reference
    // into that map gets a name.
    QEL::JC_BASE* makeEffect(Kind kind, const std::vector<gcElement*>& cells, bool shared, QEL::G_ANIMATION& animation,
                             float time, float startDelay, float extra) override {
        std::string text = "effect " + std::to_string(kind) + " [";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            text += (i > 0 ? " " : "") + fixture::pos(cells[i]);
        }
        text += std::string("] ") + (shared ? "shared " : "own ") + QEL::floatToString(time) + " " +
                QEL::floatToString(startDelay) + " " + QEL::floatToString(extra);
        for (const auto& [name, entry] : board->animations) {
            if (&entry == &animation) {
                text += " " + name;
            }
        }
        log.push_back(text);
        return new Bot(log, std::to_string(log.size()));
    }
    // A walk that opens a run is logged as "fill", any other as "selection", followed by duration,
    // endpoints, delay and type.
    QEL::JC_BASE* makeWalk(bool opensRun, float duration, gcCellPos from, gcCellPos to, float startDelay,
                           gcProcess&, GEElement::Type type) override {
        log.push_back(std::string(opensRun ? "fill " : "selection ") + QEL::floatToString(duration) + " " +
                      std::to_string(from.column) + "," + std::to_string(from.row) + " " + std::to_string(to.column) +
                      "," + std::to_string(to.row) + " " + QEL::floatToString(startDelay) + " " + std::to_string(type));
        return new Bot(log, std::to_string(log.size()));
    }

    // Must point at the board settings before any effect request, because makeEffect walks their
    // animations.
    const gcBoardSettings* board = nullptr;
    std::vector<std::string> log;
};

class ProcessCommands : public BoardTest {
protected:
    // The base setup runs first so the board exists. The recorder is attached before the 3 x 3
    // level loads, whose filled cells are (0,0), (2,0), (1,1) and (2,1).
    void SetUp() override {
        BoardTest::SetUp();
        effects.board = &settings;
        board.setCellEffects(&effects);
        load({"#.#", ".##", "..."});
    }
    // Commands are written as one string and split on "::" into the tokens onCommand receives.
    void command(const std::string& text) { board.onCommand(QEL::splitByString(text, "::")); }

    RecordingEffects effects;
};

TEST_F(ProcessCommands, EffectsAndWalks) {
    struct Case {
        const char* command;
        const char* request;  // "" for none
    };
    // The line over filled cells lists exactly the four filled cells of the level. "2 2|0 0|7 7"
    // drops the off-board 7 7. A fill without a sixth token uses type 100.
    const Case cases[] = {
        {"effect_start::line::filled::2::0.5::end_level", "effect 0 [0,0 2,0 1,1 2,1] shared 2 0.5 0 end_level"},
        {"effect_start::random::all::3::0::0.25::money", "effect 1 [0,0 1,0 2,0 0,1 1,1 2,1 0,2 1,2 2,2] shared 3 0 0.25 money"},
        {"effect_start::cell::cell::2 2|0 0|7 7::1::0.5::0.75::hint", "effect 2 [2,2 0,0] own 1 0.5 0.75 hint"},
        {"effect_start::sparkle::everything::1::2::3::hint", "effect 1 [0,0 1,0 2,0 0,1 1,1 2,1 0,2 1,2 2,2] shared 1 2 3 hint"},
        {"effect_start::line::selected::2::0::end_level", ""},           // nothing selected: no bot
        {"effect_start::line::filled_and_opened::2::0::end_level", ""},  // nothing opened yet
        {"effect_start::cell::cell::5 5::1::0::0::hint", ""},            // no cell there
        {"fill::2 3::6 4::2::0.5", "fill 2 2,3 6,4 0.5 100"},
        {"fill::2 3::6 4::2::0.5::cross", "fill 2 2,3 6,4 0.5 101"},
        {"selection::0 0::0 2::1::0::cross::more", "selection 1 0,0 0,2 0 100"},  // the type counts only as the sixth token
        {"selection::0 0::0 2::1::0::square", "selection 1 0,0 0,2 0 100"},
        {"block::true::0 0|1 0::hint", "effect 2 [0,0 1,0] own 1 0 0 hint"},
        {"block::false::0 0|1 0", ""},
        {"is_block::1::end_level", "effect 2 [0,0 1,0 2,0 0,1 1,1 2,1 0,2 1,2 2,2] shared 1 0 0 end_level"},
        {"is_block::false", ""},
        {"no_such_verb::1", ""},
    };
    for (const Case& c : cases) {
        command(c.command);
        const std::vector<std::string> expected =
            std::string(c.request).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.request};
        EXPECT_EQ(effects.log, expected) << c.command;
        effects.log.clear();
    }
    // Ten cases above produce a request, and each request leaves one bot with the board.
    EXPECT_EQ(board.effectBots().size(), 10u);

    // The log is cleared after every case, so each bot was named "1". Ending sends each of the ten
    // a finish and empties the board's list.
    command("effect_end");
    EXPECT_EQ(effects.log.size(), 10u);
    EXPECT_EQ(effects.log.front(), "finish 1");
    EXPECT_TRUE(board.effectBots().empty());
}

TEST_F(ProcessCommands, LocksBonusesAndSelection) {
    // Off-board positions 9 9 and 7 0 are ignored. Only (0,0) and (2,1) lock, and only (1,2)
    // becomes a bonus.
    command("block::true::0 0|9 9|2 1");
    command("make_bonus::1 2");
    command("make_bonus::7 0");
    std::vector<std::string> state;
    for (std::int32_t row = 0; row < 3; ++row) {
        std::string line;
        for (std::int32_t column = 0; column < 3; ++column) {
            const gcElement* cell = board.cellAt(column, row);
            line += cell->locked ? 'L' : (cell->bonus ? 'B' : '.');
        }
        state.push_back(line);
    }
    EXPECT_EQ(state, (std::vector<std::string>{"L..", "..L", ".B."}));

    // is_block::true locks every cell, so even the free centre cell refuses an unforced start.
    command("is_block::true");
    EXPECT_FALSE(board.beginSelectionAt(GEElement::FILLED, {1, 1}, false));
    // A level start unlocks every cell.
    postEvent<gcEvent::LevelStarted>(events);
    EXPECT_TRUE(board.beginSelectionAt(GEElement::FILLED, {1, 1}, false));
    board.cellAt(1, 1)->locked = true;
    log.take();
    command("reset_selection");  // silent, and past the lock
    EXPECT_TRUE(board.selection().empty());
    EXPECT_FALSE(board.isDragging());
    EXPECT_TRUE(log.take().empty());
}

// ---------------------------------------------------------------- level unload

TEST_F(ProcessCommands, ClearForgetsCellsCommandsAndBots) {
    settings.effects.setFloat("open_delay", 1.0f);
    ASSERT_TRUE(dragOpen({0, 0}, {2, 0}));  // still opening
    ASSERT_TRUE(dragOpen({0, 1}, {0, 1}));
    tick(2);
    command("effect_start::random::all::0::0::1::money");
    // Both runs are on the history even though the first is still opening under its one-second
    // delay.
    ASSERT_EQ(board.history().count(), 2u);
    board.clear();
    EXPECT_EQ(board.history().count(), 0u);
    EXPECT_TRUE(board.effectBots().empty());
    // Every cell list the board keys is emptied, not just the full one.
    for (auto key : {gcProcess::ALL, gcProcess::SOLUTION, gcProcess::SOLVED, gcProcess::SELECTION}) {
        EXPECT_TRUE(board.cells(key).empty());
    }
    log.take();
    // An undo in the next level touches nothing of the last one.
    load({"#"});
    // With the history cleared, the undo has nothing to act on, so no event is posted and the new
    // cell stays closed.
    command("undo");
    tick(3);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(opened(), (std::vector<std::string>{"."}));
}

}  // namespace

#pragma once
// A board built from a picture written as rows of text ('#' filled, '.' empty), an event log that
// hears every board event, and helpers that read the board back as rows ('#' opened filled, 'x'
// opened otherwise, '.' closed).

#include "engine/core/engine.h"
#include "engine/core/events.h"
#include "game/play/board_events.h"
#include "game/play/board_settings.h"
#include "game/play/process.h"
#include "support/recorded_entries.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace fixture {

// A level document: 20-pixel cells in blocks of `block`, 2-pixel gaps, centred at 512 384.
inline std::string levelXml(const std::vector<std::string>& rows, const std::string& block = "5 5",
                            unsigned bonuses = 0) {
    const std::size_t columns = rows.empty() ? 0 : rows.front().size();
    std::string xml = "<level><settings elSize=\"20 20\" grid=\"" + std::to_string(columns) + " " +
                      std::to_string(rows.size()) + "\" block=\"" + block +
                      "\" shiftBlock=\"-2 -2\" position=\"512 384\" bonuses=\"" + std::to_string(bonuses) +
                      "\"><block/><selection_yes/><selection_no/></settings><gElements>";
    for (const std::string& row : rows) {
        for (char c : row) {
            xml += c == '#' ? "<e type=\"100\"/>" : "<e type=\"101\"/>";
        }
    }
    return xml + "</gElements></level>";
}

// The animations of an effects document's root into the settings, as the puzzle screen sets them up.
inline void loadAnimations(gcBoardSettings& settings, const pugi::xml_node& effects) {
    for (const pugi::xml_node& animation : effects.child("animations").children()) {
        settings.animation(animation.attribute("name").value()).load(animation);
    }
}

inline std::string pos(const gcElement* cell) {
    return std::to_string(cell->column) + "," + std::to_string(cell->row);
}

// Every board event as text: "12 1,0 100", "16", "18 1,0", "21 0,0 1,0 2,0".
class EventLog : public QEL::gListener, public test::RecordedEntries {
public:
    explicit EventLog(QEL::gEventManager& events) {
        listenEvent<gcEvent::SelectionStarting, &EventLog::cellType<12>>(this);
        listenEvent<gcEvent::SelectionStarted, &EventLog::cellType<13>>(this);
        listenEvent<gcEvent::SelectionChanging, &EventLog::cellType<14>>(this);
        listenEvent<gcEvent::SelectionChanged, &EventLog::cellType<15>>(this);
        listenEvent<gcEvent::SelectionClearing, &EventLog::plain<16>>(this);
        listenEvent<gcEvent::SelectionCleared, &EventLog::plain<17>>(this);
        listenEvent<gcEvent::ClaimRight, &EventLog::cell<18>>(this);
        listenEvent<gcEvent::ClaimWrong, &EventLog::cell<19>>(this);
        listenEvent<gcEvent::RunAllRight, &EventLog::run<20>>(this);
        listenEvent<gcEvent::RunSomeWrong, &EventLog::run<21>>(this);
        listenEvent<gcEvent::RunUndone, &EventLog::run<22>>(this);
        events.addListener(this);
    }

private:
    template <int Id>
    void cellType(gcElement* cell, GEElement::Type type) {
        entries.push_back(std::to_string(Id) + " " + pos(cell) + " " + std::to_string(type));
    }
    template <int Id>
    void plain() {
        entries.push_back(std::to_string(Id));
    }
    template <int Id>
    void cell(gcElement* cell) {
        entries.push_back(std::to_string(Id) + " " + pos(cell));
    }
    template <int Id>
    void run(const gcCellList* cells) {
        std::string text = std::to_string(Id);
        for (const gcElement* cell : *cells) {
            text += " " + pos(cell);
        }
        entries.push_back(text);
    }
};

// Only the claim and run events (18 to 22).
inline std::vector<std::string> claims(std::vector<std::string> entries) {
    std::erase_if(entries, [](const std::string& entry) { return std::stoi(entry) < 18; });
    return entries;
}

// The board as rows: '#' an opened filled cell, 'x' any other opened cell, '.' a closed one.
inline std::vector<std::string> openedRows(const gcProcess& board, const gcBoardSettings& settings) {
    std::vector<std::string> rows(static_cast<std::size_t>(settings.rows), std::string());
    for (const gcElement* cell : board.cells(gcProcess::ALL)) {
        rows[static_cast<std::size_t>(cell->row)] += !cell->opened ? '.' : (cell->type == GEElement::FILLED ? '#' : 'x');
    }
    return rows;
}

// The selection as rows: 'S' a selected cell, '.' the others.
inline std::vector<std::string> selectedRows(const gcProcess& board, const gcBoardSettings& settings) {
    std::vector<std::string> rows(static_cast<std::size_t>(settings.rows),
                                  std::string(static_cast<std::size_t>(settings.columns), '.'));
    for (const gcElement* cell : board.selection()) {
        rows[static_cast<std::size_t>(cell->row)][static_cast<std::size_t>(cell->column)] = 'S';
    }
    return rows;
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        QEL::gEngineCallbacks.mousePoint = &mouse;
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
    }
    void TearDown() override {
        QEL::gEngineCallbacks.mousePoint = nullptr;
        QEL::gEngineCallbacks.frameTime = 0.0f;
    }

    // Reads the settings and builds the board of the picture.
    void load(const std::vector<std::string>& rows, const std::string& block = "5 5", unsigned bonuses = 0) {
        ASSERT_TRUE(document.load_string(levelXml(rows, block, bonuses).c_str()));
        const pugi::xml_node root = document.first_child();
        ASSERT_TRUE(settings.load(root.child("settings")));
        ASSERT_TRUE(board.loadLevel(root.child("gElements")));
    }

    // The mouse at the centre of the cell.
    void pointAt(std::int32_t column, std::int32_t row) {
        const QEL::JS_VECTOR2 centre = settings.cellCentre(column, row);
        mouse.x = static_cast<std::int32_t>(centre.x);
        mouse.y = static_cast<std::int32_t>(centre.y);
    }

    void tick(int updates = 1) {
        for (int i = 0; i < updates; ++i) {
            board.update();
        }
    }

    // Presses at one cell, drags to another and releases, claiming the type.
    bool dragOpen(gcCellPos from, gcCellPos to, GEElement::Type type = GEElement::FILLED) {
        pointAt(from.column, from.row);
        board.beginSelection(type);
        pointAt(to.column, to.row);
        board.dragTo(type);
        return board.openSelection(type, false);
    }

    std::vector<std::string> opened() const { return openedRows(board, settings); }
    std::vector<std::string> selected() const { return selectedRows(board, settings); }

    QEL::JS_POINT mouse;
    QEL::gEventManager events;
    gcBoardSettings settings;
    gcProcess board{settings, events};
    EventLog log{events};
    pugi::xml_document document;
};

}  // namespace fixture

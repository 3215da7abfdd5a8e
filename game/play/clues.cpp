/*
 * Connects the board's clue interface to one tracker and two number panels: the left panel shows
 * the row clues and the upper panel the column clues. Loading reads both panels from a numbers
 * document, either the level's own or the one the gameplay map names. After that, computeRuns
 * fills the tracker, and layout hands each panel the tracker's clue lines. Update, drawing and
 * resources simply forward to both panels, left first.
 */
#include "game/play/clues.h"

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/core/property_map.h"
#include "engine/resources/repository.h"

#include <pugixml.hpp>

gcClues::gcClues(QEL::gEventManager& events, const JCPropertyMap* gameplay, const JCFontLibrary* fonts)
    : tracker_(events), gameplay_(gameplay), fonts_(fonts) {}

bool gcClues::loadNumbers(const gcBoardSettings& settings) {
    // A level that brings its own numbers document wins; the gameplay map is consulted only when
    // the level has none.
    if (settings.levelNumbers != nullptr) {
        return readNumbers(settings.levelNumbers->document_element(), settings);
    }
    const JCProperty* name = gameplay_ != nullptr ? gameplay_->find("numbers") : nullptr;
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    pugi::xml_document* document =
        name != nullptr && repository != nullptr ? repository->acquireXml(name->text()) : nullptr;
    if (document == nullptr) {
        QEL::fatalLoadError("gameplay.numbers");
    }
    // The repository's document is handed back after reading, whichever way the read went.
    const bool read = readNumbers(document->document_element(), settings);
    repository->releaseXmlByHandle(document);
    return read;
}

bool gcClues::readNumbers(const pugi::xml_node& root, const gcBoardSettings& settings) {
    // The left panel is laid out along the rows with the vertical shift and cell height, the upper
    // one along the columns with the horizontal values; when the left panel fails, the upper one
    // is not read at all.
    if (!left_.load(root.child("numbersLeft"), settings.shiftY, settings.cellHeight, settings.rows,
                    settings.blockY) ||
        !up_.load(root.child("numbersUp"), settings.shiftX, settings.cellWidth, settings.columns, settings.blockX)) {
        return false;
    }
    left_.setOrigin(settings.frameLeft, settings.frameTop);
    up_.setOrigin(settings.frameLeft, settings.frameTop);
    return true;
}

void gcClues::computeRuns(const std::vector<gcElement*>& cells, std::int32_t columns, std::int32_t rows) {
    tracker_.computeRuns(cells, columns, rows);
}

void gcClues::layout() {
    left_.layout(&tracker_.rowClues());
    up_.layout(&tracker_.columnClues());
}

void gcClues::clear() { tracker_.clear(); }

void gcClues::update(float dt) {
    left_.update(dt);
    up_.update(dt);
}

void gcClues::drawNumbers() {
    left_.drawNumbers();
    up_.drawNumbers();
}

void gcClues::drawMarks() {
    left_.drawMarks();
    up_.drawMarks();
}

void gcClues::loadResources() {
    left_.resolveFont(fonts_);
    up_.resolveFont(fonts_);
}

void gcClues::releaseResources() {
    left_.releaseResources();
    up_.releaseResources();
}

/*
 * Builds and draws the frame around the puzzle board from the gameplay "ambient" document.
 * gcAmbientView::load fetches that document and hands its root to loadElement, which reads the
 * border, the two clue strips, the highlight bands, the error panel and the score in that order,
 * taking all geometry from the shared board settings. loadResources then acquires textures and
 * redoes the sizing that needs them. Each frame, update advances the error panel, and drawing runs
 * in three passes around the cells. Wrong claims queue tick bots whose completions add marks to
 * the panel, and undone runs take them back.
 */
#include "game/play/ambient_view.h"

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/core/property_map.h"
#include "engine/core/text.h"
#include "engine/graphics/bots.h"
#include "engine/resources/repository.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kRepeatBits = 0x8000 | 0x10000;  // texture repeat along u and v
constexpr std::int32_t kPointerLeft = 10;  // the pointer left the board (no payload)
constexpr float kQuarterTurn = -1.5707964f;              // the left strip runs up the board's left edge

// Width := length, height := thickness, the anchor again, and the texture repeating at its own
// size (which needs the texture: done again once it is loaded).
void sizeTiled(QEL::G_SPRITE& sprite, float length, float thickness) {
    sprite.setSize(length, thickness);
    sprite.renderState |= kRepeatBits;
    sprite.tileTexture();
}

// A fresh sprite read from the child when it is present; the sprite keeps its transform's parent
// and its anchor.
template <class Sprite>
void reloadSprite(Sprite& sprite, const pugi::xml_node& element, std::int32_t anchor) {
    // The parent link set in the gcEarStrip constructor is saved first, because assigning a fresh
    // sprite drops it and the stick would then ignore the strip's position and rotation.
    const QEL::JS_TRANSFORM* parent = sprite.transform != nullptr ? sprite.transform->parent : nullptr;
    // Resetting first keeps anything the new element leaves out from carrying over from the
    // previous level.
    sprite = Sprite();
    sprite.load(element);
    if (sprite.transform != nullptr) {
        sprite.transform->parent = parent;
    }
    // The anchor is applied again, since load may have replaced it.
    sprite.setHotSpot(0.0f, 0.0f, anchor);
}

// A present attribute counts as read whatever parseIntPair makes of its text; only an absent one
// returns false.
bool readIntPair(const pugi::xml_node& element, const char* name, QEL::JS_INT_PAIR& pair) {
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) {
        return false;
    }
    QEL::parseIntPair(attribute.value(), pair);
    return true;
}

// One sprite is drawn at many places per frame by moving its transform before each draw; a sprite
// without a transform draws nothing.
void drawAt(QEL::G_SPRITE& sprite, float x, float y) {
    if (sprite.transform == nullptr) {
        return;
    }
    sprite.transform->position.x = x;
    sprite.transform->position.y = y;
    sprite.draw();
}

}  // namespace

// ----------------------------------------------------------------------------------- board frame

void gcBoardFrame::load(const pugi::xml_node& element) {
    // A null element leaves the border's parts and position from the previous load untouched.
    if (element) {
        border.load(element);
        border.frame.position.x = board->frameLeft + static_cast<float>(board->boardWidth / 2);
        border.frame.position.y = board->frameTop + static_cast<float>(board->boardHeight / 2);
        border.frame.position.z = 0.0f;
    }
    // The block sprite is copied from the board settings on every load and anchored upper-left, so
    // drawBlocks positions are block corners.
    block = board->blockSprite;
    block.setHotSpot(0.0f, 0.0f, QEL::HS_UL);
}

void gcBoardFrame::loadResources() {
    block.acquireTexture();
    block.setHotSpot(0.0f, 0.0f, QEL::HS_UL);
    border.loadResources();
    // Sizing comes last, so it uses the border's minimum size as loaded just above.
    sizeBorder();
}

void gcBoardFrame::releaseResources() {
    block.releaseTexture();
    // Releases all nine parts of the nine-part border, indices 0 to 8.
    for (std::int32_t part = 0; part < 9; ++part) {
        border.part(part).releaseTexture();
    }
}

void gcBoardFrame::sizeBorder() {
    const float minWidth = border.minimumWidth();
    const float minHeight = border.minimumHeight();
    // Example: minimum width 64 and board width 300 give max(64, 300 + 32) = 332. A board width of
    // 20 gives max(64, 52) = 64.
    border.width = std::max(minWidth, static_cast<float>(board->boardWidth) + std::trunc(minWidth / 2.0f));
    border.height = std::max(minHeight, static_cast<float>(board->boardHeight) + std::trunc(minHeight / 2.0f));
    border.layout();
}

void gcBoardFrame::drawBlocks() {
    if (block.transform == nullptr) {
        return;
    }
    QEL::JS_TRANSFORM& transform = *block.transform;
    // Rotation and scale are reset on every call because the one shared sprite is repositioned for
    // each block.
    transform.rotation = QEL::JS_VECTOR3{};
    transform.scale = QEL::JS_VECTOR3{1.0f, 1.0f, 1.0f};
    // Example: sprite width 32 and shiftX 2 give a step of 34, so block i = 3 sits at left + 102.
    const float stepX = block.width() + static_cast<float>(board->shiftX);
    const float stepY = block.height() + static_cast<float>(board->shiftY);
    for (std::int32_t i = 0; i < board->blocksAcross; ++i) {
        for (std::int32_t j = 0; j < board->blocksDown; ++j) {
            drawAt(block, board->frameLeft + static_cast<float>(i) * stepX,
                   board->frameTop + static_cast<float>(j) * stepY);
        }
    }
}

// ------------------------------------------------------------------------------------ clue strip

gcEarStrip::gcEarStrip() {
    // All three sprites hang on the strip's transform, so the position and rotation that
    // loadElement sets move the whole strip.
    background.transform->parent = &transform;
    stick.transform->parent = &transform;
    blockStick.transform->parent = &transform;
    background.setHotSpot(0.0f, 0.0f, QEL::HS_DL);
    stick.setHotSpot(0.0f, 0.0f, QEL::HS_MD);
    blockStick.setHotSpot(0.0f, 0.0f, QEL::HS_MD);
}

void gcEarStrip::load(const pugi::xml_node& element) {
    if (const pugi::xml_node child = element.child("background")) {
        reloadSprite(background, child, QEL::HS_DL);
    }
    if (const pugi::xml_node child = element.child("stick")) {
        reloadSprite(stick, child, QEL::HS_MD);
    }
    if (const pugi::xml_node child = element.child("stickBlock")) {
        reloadSprite(blockStick, child, QEL::HS_MD);
    }
}

void gcEarStrip::sizeBackground(float newLength, float newThickness) {
    length = newLength;
    thickness = newThickness;
    sizeTiled(background, length, thickness);
}

void gcEarStrip::loadResources() {
    background.acquireTexture();
    stick.acquireTexture();
    blockStick.acquireTexture();
    sizeTiled(background, length, thickness);
    stick.setHotSpot(0.0f, 0.0f, QEL::HS_MD);
    blockStick.setHotSpot(0.0f, 0.0f, QEL::HS_MD);
}

void gcEarStrip::releaseResources() {
    background.releaseTexture();
    stick.releaseTexture();
    blockStick.releaseTexture();
}

// Example: count 4, step 30, halfGap 2, blockEvery 2 give (-2, block), (26), (54, block), (82),
// (110, block).
std::vector<gcEarStrip::Separator> gcEarStrip::separators() const {
    std::vector<Separator> result;
    // The reservation is clamped at zero; a negative count also skips the loop and returns an
    // empty list.
    result.reserve(static_cast<std::size_t>(std::max(count + 1, 0)));
    float x = 0.0f;
    for (std::int32_t i = 0; i <= count; ++i) {
        // With blockEvery at zero or below, only separator 0 is a block stick.
        if (i == 0 || (blockEvery > 0 && i % blockEvery == 0)) {
            result.push_back({x - halfGap, true});
            x -= 2.0f * halfGap;
        } else {
            result.push_back({x, false});
        }
        x += static_cast<float>(step);
    }
    return result;
}

void gcEarStrip::draw() {
    background.draw();
    // The same walk as separators(), without building the list every frame: first the plain
    // sticks, then the block sticks. Separators stand a cell apart and never overlap, so the
    // picture is the same as drawing them in turn, and each kind goes to the renderer as one
    // batch instead of the two textures alternating.
    for (const bool block : {false, true}) {
        // x restarts for each pass, so both passes reproduce the same positions as separators().
        float x = 0.0f;
        for (std::int32_t i = 0; i <= count; ++i) {
            if (i == 0 || (blockEvery > 0 && i % blockEvery == 0)) {
                if (block) {
                    drawAt(blockStick, x - halfGap, 0.0f);
                }
                x -= 2.0f * halfGap;
            } else if (!block) {
                drawAt(stick, x, 0.0f);
            }
            x += static_cast<float>(step);
        }
    }
}

// ------------------------------------------------------------------------------------- highlight

gcHighlight::gcHighlight(QEL::gEventManager& events) {
    // Clearing the selection and the pointer leaving the board both hide the bands. Handlers are
    // stored before the listener joins the dispatcher.
    listenEvent<gcEvent::SelectionClearing, &gcHighlight::hide>(this);
    addHandler(kPointerLeft, Closure<void()>::member<&gcHighlight::hide>(this));
    listenEvent<gcEvent::SelectionChanged, &gcHighlight::onSelectionChanged>(this);
    events.addListener(this);
}

bool gcHighlight::load(const pugi::xml_node& element, const gcBoardSettings& board) {
    // A level starts without bands: those of the last cell of the level before (its winning or
    // losing claim ends it before the selection is cleared) would stand at the screen's edges.
    visible = false;
    const pugi::xml_attribute verticalName = element.attribute("vertical");
    const pugi::xml_attribute horizontalName = element.attribute("horisontal");
    // Every required attribute is checked before any band is touched, so a failure leaves the
    // previous level's sprites in place, though hidden.
    if (!element || !verticalName || !horizontalName || !readIntPair(element, "shift", shift)) {
        return false;
    }
    boardWidth = board.boardWidth;
    boardHeight = board.boardHeight;
    cellWidth = board.cellWidth;
    cellHeight = board.cellHeight;
    // The bands are rebuilt from their texture names on each load.
    horizontal = QEL::G_SPRITE(std::string(horizontalName.value()));
    vertical = QEL::G_SPRITE(std::string(verticalName.value()));
    horizontal.setHotSpot(0.0f, 0.0f, QEL::HS_ML);
    vertical.setHotSpot(0.0f, 0.0f, QEL::HS_MU);
    sizeTiled(horizontal, static_cast<float>(boardWidth), static_cast<float>(cellHeight));
    sizeTiled(vertical, static_cast<float>(cellWidth), static_cast<float>(boardHeight));
    // Each band is fixed on one axis at the board's edge; onSelectionChanged moves it on the
    // other.
    horizontal.transform->position.x = board.frameLeft;
    vertical.transform->position.y = board.frameTop;
    return true;
}

void gcHighlight::loadResources() {
    horizontal.acquireTexture();
    vertical.acquireTexture();
    sizeTiled(horizontal, static_cast<float>(boardWidth), static_cast<float>(cellHeight));
    sizeTiled(vertical, static_cast<float>(cellWidth), static_cast<float>(boardHeight));
}

void gcHighlight::releaseResources() {
    horizontal.releaseTexture();
    vertical.releaseTexture();
}

void gcHighlight::onSelectionChanged(gcElement* cell, GEElement::Type) {
    visible = true;
    // A null cell still shows the bands, at their last positions.
    if (cell == nullptr) {
        return;
    }
    horizontal.transform->position.y = cell->transform.position.y;
    vertical.transform->position.x = cell->transform.position.x;
}

void gcHighlight::draw() {
    if (!visible) {
        return;
    }
    horizontal.draw();
    vertical.draw();
}

// ----------------------------------------------------------------------------------- error panel

gcErrorPanel::gcErrorPanel(QEL::gEventManager& events) {
    listenEvent<gcEvent::ClaimWrong, &gcErrorPanel::onClaimWrong>(this);
    listenEvent<gcEvent::RunUndone, &gcErrorPanel::onRunUndone>(this);
    events.addListener(this);
}

// Destruction frees the owned marks and pending bots.
gcErrorPanel::~gcErrorPanel() { clearMarks(); }

bool gcErrorPanel::load(const pugi::xml_node& element) {
    const pugi::xml_attribute posText = element.attribute("pos");
    const pugi::xml_attribute pingText = element.attribute("ping");
    const pugi::xml_node spriteElement = element.child("sprite");
    const pugi::xml_node lockElement = element.child("sprite_lock");
    // Every required part is checked before any field changes, so a failed load leaves the
    // previous level's panel as it was.
    if (!element || !posText || !readIntPair(element, "grid", grid) || !readIntPair(element, "interval", interval) ||
        !pingText || !spriteElement || !lockElement) {
        return false;
    }
    pos.parse(posText.value());
    ping = QEL::readFloat(pingText.value());
    // The templates are reset before each load so attributes missing from the new element don't
    // carry over.
    sprite = QEL::G_ANIMATION();
    sprite.load(spriteElement);
    spriteLock = QEL::G_ANIMATION();
    spriteLock.load(lockElement);
    background = QEL::G_ANIMATION();
    hasBackground = false;
    if (const pugi::xml_node backgroundElement = element.child("background")) {
        background.load(backgroundElement);
        hasBackground = true;
    }
    return true;
}

void gcErrorPanel::loadResources() {
    sprite.acquireTexture();
    background.acquireTexture();
    spriteLock.acquireTexture();
    // The mark size is known only once the template's texture is loaded. slotPosition relies on
    // it, so placing marks before this uses a stale or zero size.
    markWidth = static_cast<std::int32_t>(sprite.width());
    markHeight = static_cast<std::int32_t>(sprite.height());
}

void gcErrorPanel::releaseResources() {
    sprite.releaseTexture();
    background.releaseTexture();
    spriteLock.releaseTexture();
    for (QEL::G_ANIMATION* mark : marks) {
        mark->releaseTexture();
    }
}

void gcErrorPanel::update(float dt) {
    background.update(dt);
    for (QEL::G_ANIMATION* mark : marks) {
        mark->update(dt);
    }
    // Runs the pending tick bots. Each one that completes calls onPingElapsed, which is how a
    // scheduled mark appears.
    QEL::runBotQueue(pending);
}

QEL::JS_VECTOR2 gcErrorPanel::slotPosition(std::int32_t k) const {
    QEL::JS_VECTOR2 slot = pos;
    // Without a column count the slots run on in one row.
    const std::int32_t columns = grid.a > 0 ? grid.a : 0;
    const std::int32_t column = columns > 0 ? k % columns : k;
    const std::int32_t row = columns > 0 ? k / columns : 0;
    slot.x += static_cast<float>(column) * static_cast<float>(markWidth + interval.a);
    slot.y += static_cast<float>(row) * static_cast<float>(markHeight + interval.b);
    return slot;
}

void gcErrorPanel::onClaimWrong(gcElement* cell) {
    // Example: capacity 3 and count 3 ignore the claim. The cell is not recorded in that case, so
    // undoing it later gives nothing back.
    if (count + 1 > capacity) {
        return;
    }
    ++count;
    auto* tick = new JCBot_Tick(0.0f, ping);
    // The static callback gets the panel back from this word.
    tick->completion.userWord = reinterpret_cast<std::intptr_t>(this);
    tick->completion.function = &gcErrorPanel::onPingElapsed;
    pending.push_back(tick);
    // Recording the cell lets onRunUndone match the claim to its mark later.
    counted_.push_back(cell);
}

std::int32_t gcErrorPanel::onPingElapsed(std::intptr_t panel) {
    reinterpret_cast<gcErrorPanel*>(panel)->addMark();
    return 0;
}

void gcErrorPanel::addMark() {
    auto* mark = new QEL::G_ANIMATION(sprite);
    // The slot is the number of marks already shown, so marks fill the slots in order.
    const QEL::JS_VECTOR2 slot = slotPosition(static_cast<std::int32_t>(marks.size()));
    if (mark->transform != nullptr) {
        mark->transform->position.x = slot.x;
        mark->transform->position.y = slot.y;
    }
    playFromStart(*mark);
    marks.push_back(mark);
}

void gcErrorPanel::onRunUndone(const gcCellList* cells) {
    if (cells == nullptr) {
        return;
    }
    for (const gcElement* cell : *cells) {
        // Right claims never scheduled a mark, so they are skipped.
        if (cell == nullptr || cell->right) {
            continue;
        }
        // The search runs from the newest entry, so a cell counted twice gives back its latest
        // claim first.
        const auto claim = std::find(counted_.rbegin(), counted_.rend(), cell);
        if (claim == counted_.rend()) {
            continue;  // never counted: it has no mark to take back
        }
        // std::next(claim).base() is the forward iterator to the same element the reverse iterator
        // points at.
        counted_.erase(std::next(claim).base());
        // A mark not yet shown is cancelled before any shown mark is deleted.
        if (!pending.empty()) {
            QEL::popBotQueueBack(pending);
        } else if (!marks.empty()) {
            delete marks.back();
            marks.pop_back();
        }
        --count;
    }
}

void gcErrorPanel::onCommand(const std::deque<std::string>& tokens) {
    // At least two tokens are needed; any other command is ignored.
    if (tokens.size() >= 2 && tokens[0] == "is_visible") {
        visible = QEL::stringToBool(tokens[1]);
    }
}

void gcErrorPanel::clearMarks() {
    for (QEL::G_ANIMATION* mark : marks) {
        delete mark;
    }
    marks.clear();
    // counted_ is emptied too, so undoing a claim made before the clear takes nothing back. The
    // count is left for the controller.
    QEL::clearBotQueue(pending);
    counted_.clear();
}

void gcErrorPanel::draw() {
    if (!visible) {
        return;
    }
    if (hasBackground) {
        background.draw();
    }
    for (QEL::G_ANIMATION* mark : marks) {
        mark->draw();
    }
    // Example: a 5 x 2 grid with capacity 7 locks slots 9, 8 and 7. A capacity at or beyond the
    // slot count draws no lock, and k >= 0 keeps an empty grid from drawing any.
    for (std::int32_t k = grid.a * grid.b - 1; k >= capacity && k >= 0; --k) {
        const QEL::JS_VECTOR2 slot = slotPosition(k);
        drawAt(spriteLock, slot.x, slot.y);
    }
}

// ----------------------------------------------------------------------------------------- score

bool gcScoreText::load(const pugi::xml_node& element, const JCFontLibrary::FontMap* fonts) {
    // present is cleared first, so a failed load hides the score.
    present = false;
    if (!element || !style.load(element, fonts) || !readIntPair(element, "pos", pos)) {
        return false;
    }
    present = true;
    return true;
}

void gcScoreText::draw() {
    if (!present || style.font == nullptr) {
        return;
    }
    style.font->setColor(style.color);
    style.font->setAnchor(style.anchor);
    style.font->print(static_cast<float>(pos.a), static_cast<float>(pos.b), L"%i", shown);
}

// ------------------------------------------------------------------------------------ frame view

gcAmbientView::gcAmbientView(const gcBoardSettings& board, QEL::gEventManager& events)
    : board(&board), blockFrame(board), highlight(events), errorPanel(events) {}

bool gcAmbientView::load(const JCPropertyMap& gameplay, const JCFontLibrary::FontMap* fonts) {
    static const std::string kCaption = "gameplay.ambient";
    const JCProperty* name = gameplay.find("ambient");
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    pugi::xml_document* document =
        name != nullptr && repository != nullptr ? repository->acquireXml(name->text()) : nullptr;
    if (document == nullptr) {
        QEL::fatalLoadError(kCaption);
    }
    const bool loaded = loadElement(document->document_element(), fonts);
    // The document is released only after every part has read its element.
    repository->releaseXmlByHandle(document);
    return loaded;
}

bool gcAmbientView::loadElement(const pugi::xml_node& root, const JCFontLibrary::FontMap* fonts) {
    // 1. The border never fails.
    blockFrame.load(root.child("border"));

    // 2. The strips.
    const pugi::xml_node left = root.child("left_ear");
    const pugi::xml_node up = root.child("up_ear");
    // Both strips are required. The border has already been loaded even when this fails.
    if (!left || !up) {
        return false;
    }
    const auto thickness = [](const pugi::xml_node& element) {
        const pugi::xml_attribute size = element.attribute("size");
        // A strip without "size" defaults to a thickness of 160.
        return size ? QEL::readInt(size.value()) : 160;
    };
    // A positive size in the board settings overrides the document.
    const std::int32_t leftSize = board->leftEarSize > 0 ? board->leftEarSize : thickness(left);
    const std::int32_t upSize = board->upEarSize > 0 ? board->upEarSize : thickness(up);

    upEar.step = board->cellWidth;
    upEar.count = board->columns;
    upEar.blockEvery = board->blockX;
    // Example: shiftX 6 gives a half gap of 3, so a block stick stands 3 before its cell edge.
    upEar.halfGap = static_cast<float>(board->shiftX) * 0.5f;
    leftEar.step = board->cellHeight;
    leftEar.count = board->rows;
    leftEar.blockEvery = board->blockY;
    leftEar.halfGap = static_cast<float>(board->shiftY) * 0.5f;
    // The layout fields are set before load, and sizing comes after it, because load replaces the
    // background sprite and would drop an earlier size.
    upEar.load(up);
    leftEar.load(left);
    upEar.sizeBackground(static_cast<float>(board->boardWidth), static_cast<float>(upSize));
    leftEar.sizeBackground(static_cast<float>(board->boardHeight), static_cast<float>(leftSize));
    upEar.transform.position = {board->frameLeft, board->frameTop, 0.0f};
    upEar.transform.rotation = QEL::JS_VECTOR3{};
    // The left strip's origin is the board's bottom-left corner, where its rotated local x starts
    // running up the left edge.
    leftEar.transform.position = {board->frameLeft, board->frameTop + static_cast<float>(board->boardHeight), 0.0f};
    leftEar.transform.rotation = {0.0f, 0.0f, kQuarterTurn};

    // 3. The highlight; 4. the error panel; 5. the score.
    return highlight.load(root.child("highlight"), *board) && errorPanel.load(root.child("error_panel")) &&
           score.load(root.child("sunime"), fonts);
}

void gcAmbientView::loadResources() {
    blockFrame.loadResources();
    leftEar.loadResources();
    upEar.loadResources();
    highlight.loadResources();
    errorPanel.loadResources();
}

void gcAmbientView::releaseResources() {
    blockFrame.releaseResources();
    leftEar.releaseResources();
    upEar.releaseResources();
    highlight.releaseResources();
    errorPanel.releaseResources();
}

// Only the error panel changes over time.
void gcAmbientView::update() { errorPanel.update(QEL::gEngineCallbacks.frameTime); }

void gcAmbientView::drawStrips() {
    upEar.draw();
    leftEar.draw();
}

void gcAmbientView::drawOverlay() {
    blockFrame.drawBorder();
    errorPanel.draw();
    score.draw();
}

void gcAmbientView::onCommand(const std::deque<std::string>& tokens) {
    if (tokens.empty() || tokens[0] != "errors") {
        return;
    }
    // The first token is dropped and the rest is copied for the panel.
    std::deque<std::string> rest(tokens.begin() + 1, tokens.end());
    errorPanel.onCommand(rest);
}

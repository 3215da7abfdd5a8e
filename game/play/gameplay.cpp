/*
 * Runs one level of play. It loads shared settings and effects from the gameplay documents, then
 * loads a level document into the board settings, the board and the optional frame. Each frame it
 * advances the bots, the level time, the frame, the controls, the board and the effects, and it
 * draws them back to front. Mouse input is filtered by the active, paused and blocked flags and
 * becomes board selections whose cell type depends on the button and the controls' check mode.
 * Text commands split on "::" drive pausing, restarting, purchases and the sub-objects. loadLevel
 * resets rules_ from defaults_, and unloadLevel zeroes result_ and ends every flight.
 */
#include "game/play/gameplay.h"

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/core/property_map.h"
#include "engine/core/text.h"
#include "engine/platform/input.h"
#include "engine/resources/repository.h"

#include <pugixml.hpp>

#include <utility>

namespace {

// A missing token reads as empty text (so 0 or false).
const std::string& token(const std::deque<std::string>& tokens, std::size_t index) {
    // The static empty string keeps the returned reference valid after the call.
    static const std::string empty;
    return index < tokens.size() ? tokens[index] : empty;
}

// The signed counter of a key in the input state; 0 without one.
std::int32_t keyCounter(std::int32_t key) {
    // Without an input state every key reads as 0, so no press or drag is seen.
    const QEL::JC_INPUT* input = QEL::gEngineCallbacks.input;
    return input != nullptr ? input->keys[key] : 0;
}

// Gives one use of the document back to the repository.
void releaseDocument(pugi::xml_document* document) {
    if (QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository) {
        // Without a repository there is nothing to give back, and the call is skipped.
        repository->releaseXmlByHandle(document);
    }
}

// The document of the resource with one user more; null when it is missing or malformed.
pugi::xml_document* takeDocument(const std::string& name) {
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    // An empty name gives null without asking the repository.
    if (repository == nullptr || name.empty()) {
        return nullptr;
    }
    return repository->acquireXml(name);
}

std::int32_t attributeInt(const pugi::xml_node& node, const char* name) {
    // The value starts at 0, which is the result whenever parseInt leaves it untouched.
    std::int32_t value = 0;
    QEL::parseInt(node.attribute(name).value(), value);
    return value;
}

}  // namespace

// ------------------------------------------------------------------------------------------ life

gcGameplay::gcGameplay(gcGameplayLinks links, std::unique_ptr<gcBoardClues> clues, const FrameMaker& makeFrame)
    : links_(std::move(links)), events_(*links_.events), board_(settings_, *links_.events, std::move(clues)) {
    if (links_.edition != nullptr) {
        const JCProperty* inapp = links_.edition->find("inapp");
        // The edition counts as inapp only when the property exists and has non-empty text; an
        // empty value gives false.
        result_.inapp = inapp != nullptr && !inapp->text().empty();
    }
    if (makeFrame) {
        frame_ = makeFrame(settings_);
    }
    // The five claim and run handlers are registered before the object joins the event manager as
    // a listener.
    listenEvent<gcEvent::ClaimRight, &gcGameplay::onCellRight>(this);
    listenEvent<gcEvent::RunAllRight, &gcGameplay::onAllRight>(this);
    listenEvent<gcEvent::ClaimWrong, &gcGameplay::onCellWrong>(this);
    listenEvent<gcEvent::RunSomeWrong, &gcGameplay::onSomeWrong>(this);
    listenEvent<gcEvent::RunUndone, &gcGameplay::onUndo>(this);
    events_.addListener(this);
}

gcGameplay::~gcGameplay() {
    // Effects, flying bonuses and bots go before the board is cleared, because flights may point
    // at its cells.
    QEL::deleteAllEffects(effects_);
    QEL::deleteAllEffects(flyingBonuses_);
    bots_.deleteAll();
    board_.clear();
}

void gcGameplay::setControls(std::unique_ptr<gcGameplayControls> controls) {
    controls_ = std::move(controls);
    if (controls_ != nullptr) {
        // The gameplay becomes the controls' delegate, which is how onControl receives control
        // ids.
        controls_->addDelegate(this);
    }
}

gcGameplayPlayer* gcGameplay::player() const { return links_.currentPlayer ? links_.currentPlayer() : nullptr; }

bool gcGameplay::isTutorialPack() const { return links_.progress != nullptr && links_.progress->isTutorialPack(); }

// ---------------------------------------------------------------------------------------- set-up

pugi::xml_document* gcGameplay::gameplayDocument(const std::string& key) const {
    const JCProperty* entry = links_.gameplay != nullptr ? links_.gameplay->find(key) : nullptr;
    // A missing entry and a missing or malformed document both report a load error named after the
    // key, e.g. "gameplay.settings". The pointer is returned either way.
    pugi::xml_document* document = entry != nullptr ? takeDocument(entry->text()) : nullptr;
    if (document == nullptr) {
        QEL::fatalLoadError("gameplay." + key);
    }
    return document;
}

void gcGameplay::loadSettings() {
    pugi::xml_document* document = gameplayDocument("settings");
    const pugi::xml_node root = document->first_child();
    defaults_.sunimeOne = attributeInt(root, "sunime_one");
    defaults_.sunimeBonus = attributeInt(root, "sunime_bonus");
    std::uint32_t maxHints = 0;
    // The value is parsed unsigned and then cast, so a very large value can come out negative.
    QEL::parseUnsigned(root.attribute("max_hints").value(), maxHints);
    defaults_.maxHints = static_cast<std::int32_t>(maxHints);
    releaseDocument(document);
}

void gcGameplay::loadEffects() {
    pugi::xml_document* document = gameplayDocument("effects");
    const pugi::xml_node root = document->first_child();
    for (const pugi::xml_node& element : root.child("animations").children()) {
        // Text and comment nodes among the children are skipped.
        if (element.type() != pugi::node_element) {
            continue;
        }
        // A later element of the same name replaces the earlier one.
        QEL::G_ANIMATION& animation = settings_.animation(element.attribute("name").value());
        animation = QEL::G_ANIMATION();
        animation.load(element);
    }
    // The font table is stored before the selected style and the bonus template load, since both
    // are given these fonts.
    settings_.fonts = links_.fonts != nullptr ? &links_.fonts->fonts() : nullptr;
    if (const pugi::xml_node style = root.child("font_selected")) {
        settings_.selectedStyle.load(style, settings_.fonts);
    }
    if (const pugi::xml_node effects = root.child("settings")) {
        settings_.effects.loadXml(effects);
    }
    if (const pugi::xml_node fly = root.child("hint_fly")) {
        deflection1_ = attributeInt(fly, "deflection1");
        deflection2_ = attributeInt(fly, "deflection2");
        QEL::parseFloat(fly.attribute("speed").value(), hintSpeed_);
        finishParticles_.load(fly.child("particles_finish"));
        followParticles_.load(fly.child("particles_follow"));
    }
    // The hint shows only while it flies.
    for (QEL::JS_VERTEX& vertex : settings_.animation("hint").vertexArray()) {
        vertex.color = 0x00FFFFFF;
    }
    if (const pugi::xml_node bonus = root.child("bonus_effect")) {
        bonusTemplate_.load(bonus, settings_.animation("money"), links_.fonts != nullptr ? &links_.fonts->fonts() : nullptr,
                            links_.strings);
    }
    releaseDocument(document);
}

// ---------------------------------------------------------------------------------------- levels

bool gcGameplay::loadLevel(const std::string& path) {
    // A level already loaded is closed first, which also ends its tutorial.
    if (!levelPath_.empty()) {
        closeLevel();
    }
    // These flags are reset even when the load fails further on.
    ended_ = false;
    inputBlocked_ = false;
    gcGameplayPlayer* current = player();
    if (current == nullptr) {
        // Without a player nothing is taken from the repository and levelPath_ stays empty.
        return false;
    }
    pugi::xml_document* document = takeDocument(path);
    if (document == nullptr) {
        QEL::fatalLoadError(path);
    }
    levelPath_ = path;
    // rules_ starts from defaults_ for every level, so a "max_hint" command lasts only until the
    // next load.
    rules_ = defaults_;
    const pugi::xml_node root = document->first_child();
    // The parts load in order (settings, board, frame); the first failure stops the rest.
    if (!settings_.load(root.child("settings")) || !board_.loadLevel(root.child("gElements")) ||
        (frame_ != nullptr && !frame_->load(settings_))) {
        // Nothing of a level that did not load stays behind for the next one.
        board_.clear();
        levelPath_.clear();
        releaseDocument(document);
        return false;
    }
    JCPropertyMap* pack = links_.progress != nullptr ? links_.progress->currentPack() : nullptr;
    const JCProperty* background = pack != nullptr ? pack->find("background") : nullptr;
    background_.setTextureName(background != nullptr ? background->text() : std::string());

    // The player's "error" item is stored in defaults_ as well as rules_, so later loads start
    // from it too.
    rules_.errorsAllowed = defaults_.errorsAllowed = current->item("error");
    if (frame_ != nullptr) {
        frame_->setErrorCapacity(rules_.errorsAllowed);
    }
    // Hints add to what result_ holds. unloadLevel zeroes it, so after an earlier level this comes
    // to just the player's "hint_start" count; inapp editions add none.
    if (!result_.inapp) {
        result_.hints += current->item("hint_start");
    }
    if (controls_ != nullptr) {
        controls_->setHintCount(result_.hints);
    }
    // These go through onCommand's "control" verb to the controls, if there are any.
    runCommand("control::hint::visible::true");
    runCommand("control::store::visible::true");
    runCommand("control::reset_selection::visible::true");
    active_ = true;
    paused_ = false;
    releaseDocument(document);
    if (JCPropertyMap* level = links_.progress != nullptr ? links_.progress->currentLevel() : nullptr) {
        const JCProperty* count = level->find("play_count");
        // A first play sets play_count to 1, and the "add_money" command pays only at that count.
        level->setInt("play_count", (count != nullptr ? count->intValue() : 0) + 1);
    }
    if (isTutorialPack()) {
        // In tutorial packs the board gets "is_block::true" through the "process" verb.
        runCommand("process::is_block::true");
    }
    postEvent<gcEvent::LevelStarted>(events_);
    return true;
}

bool gcGameplay::closeLevel() {
    // False when no level is active; otherwise the level is unloaded and the tutorial ends.
    if (!active_) {
        return false;
    }
    unloadLevel();
    if (links_.screens != nullptr) {
        links_.screens->endTutorial();
    }
    return true;
}

void gcGameplay::unloadLevel() {
    // A second call does nothing, because active_ is already false.
    if (!active_) {
        return;
    }
    active_ = false;
    levelPath_.clear();
    result_.errors = 0;
    result_.levelMoney = 0;
    result_.levelTime = 0.0f;
    result_.hintsUsed = 0;
    result_.hints = 0;
    result_.hintsEarned = 0;
    board_.clear();
    if (frame_ != nullptr) {
        frame_->clearErrorMarks();
        frame_->setErrorCount(0);
        frame_->setShownScore(0);
    }
    // The win's volume restore goes with the bots: the music comes back now.
    if (musicDucked_) {
        // The volume is restored before bots_ is cleared, because the bot that would restore it is
        // deleted next.
        restoreMusicVolume();
    }
    bots_.deleteAll();
    // Every flight belongs to the level it started in: a hint in flight points at one of its
    // cells, and a bonus in flight would add its amount to the next level's score. They end here
    // and pay nothing more (the bonus money went to the level money when its cell opened).
    QEL::deleteAllEffects(effects_);
    hintFlights_.clear();
    QEL::deleteAllEffects(flyingBonuses_);
    // This is the same reset as in loadEffects, so the next level starts with the hint hidden.
    for (QEL::JS_VERTEX& vertex : settings_.animation("hint").vertexArray()) {
        vertex.color = 0x00FFFFFF;
    }
    followParticles_.system.emitting = false;
}

void gcGameplay::restartLevel() {
    // The path is copied because unloadLevel clears levelPath_.
    const std::string path = levelPath_;
    // Only a loaded level can start again; without one there is nothing to load.
    if (path.empty()) {
        return;
    }
    unloadLevel();
    releaseResources();
    // Resources are acquired again only when the level loaded; a failed load leaves them released.
    if (loadLevel(path)) {
        loadResources();
    }
    if (links_.screens != nullptr) {
        links_.screens->restartTutorial();
    }
}

void gcGameplay::leave(bool restart, bool toShop) {
    if (restart) {
        restartLevel();
        return;
    }
    // Both editions sell lives in the shop (for coins where no store is configured), so the shop
    // the player asked for opens in either. Without the cover the change happens at once.
    if (links_.screens == nullptr ||
        !links_.screens->showFadeTransition([this, toShop] { toShop ? leaveToShop() : leaveToLevels(); })) {
        toShop ? leaveToShop() : leaveToLevels();
    }
}

void gcGameplay::leaveToLevels() {
    if (links_.screens != nullptr) {
        links_.screens->openLevels();
        links_.screens->hideFadeTransition();
    }
}

void gcGameplay::leaveToShop() {
    if (links_.screens != nullptr) {
        // The shop is opened on top of the level list, so closing it leaves the player there.
        links_.screens->openLevels();
        links_.screens->showShop();
        links_.screens->hideFadeTransition();
    }
}

void gcGameplay::loadResources() {
    background_.acquireTexture();
    // The background is pinned to the origin by its upper-left corner.
    background_.transform->position = {0.0f, 0.0f, 0.0f};
    background_.setHotSpot(0.0f, 0.0f, QEL::HS_UL);
    if (frame_ != nullptr) {
        frame_->loadResources();
    }
    if (controls_ != nullptr) {
        controls_->loadResources();
    }
    settings_.blockSprite.acquireTexture();
    settings_.selectionYes.acquireTexture();
    settings_.selectionNo.acquireTexture();
    board_.loadResources();
    loadEffectResources();
}

void gcGameplay::releaseResources() {
    background_.releaseTexture();
    if (frame_ != nullptr) {
        frame_->releaseResources();
    }
    if (controls_ != nullptr) {
        controls_->releaseResources();
    }
    settings_.blockSprite.releaseTexture();
    settings_.selectionYes.releaseTexture();
    settings_.selectionNo.releaseTexture();
    board_.releaseResources();
    releaseEffectResources();
}

// ------------------------------------------------------------------------------ frame and input

std::int32_t gcGameplay::update() {
    // Bots run even while the game is paused or inactive, so queued work such as the win's volume
    // restore still finishes. The result is -1 in those states and 0 otherwise.
    bots_.update();
    if (!active_ || paused_) {
        return -1;
    }
    // Level time counts only frames that are active and not paused.
    result_.levelTime += QEL::gEngineCallbacks.frameTime;
    if (frame_ != nullptr) {
        frame_->update();
    }
    if (controls_ != nullptr) {
        controls_->update();
    }
    board_.update();
    updateEffects();
    return 0;
}

void gcGameplay::draw() {
    if (!active_) {
        return;
    }
    // The draw order sets the layering: blocks, strips and highlight under the board, then the
    // overlay, the controls and the effects on top.
    background_.draw();
    if (frame_ != nullptr) {
        frame_->drawBlocks();
        frame_->drawStrips();
        frame_->drawHighlight();
    }
    board_.draw();
    if (frame_ != nullptr) {
        frame_->drawOverlay();
    }
    if (controls_ != nullptr) {
        controls_->draw();
    }
    drawEffects();
}

std::int32_t gcGameplay::onMouseDown(std::int32_t code) {
    if (!active_ || paused_ || inputBlocked_) {
        return 0;
    }
    // With both key counters at 1 or more, a successful selection reset consumes the press.
    if (keyCounter(1) >= 1 && keyCounter(2) >= 1 && board_.resetSelection(false)) {
        return QEL::RESULT_STOP;
    }
    // A press a HUD control takes (one lying over the board included) starts no selection.
    if (controls_ != nullptr && controls_->onMouseDown(code) == QEL::RESULT_STOP) {
        return QEL::RESULT_STOP;
    }
    // Only codes 1 and 2 start a selection; other codes pass through.
    if (code == 1 || code == 2) {
        board_.beginSelection(cellTypeForButton(code));
    }
    return 0;
}

std::int32_t gcGameplay::onMouseUp(std::int32_t code) {
    if (!active_ || paused_ || inputBlocked_) {
        return 0;
    }
    if (controls_ != nullptr) {
        controls_->onMouseUp(code);
    }
    // Any release opens the selection; codes other than 1 or 2 claim FILLED.
    board_.openSelection(cellTypeForButton(code), false);
    return 0;
}

std::int32_t gcGameplay::onMouseMove() {
    if (!active_ || paused_) {
        return -1;
    }
    if (controls_ != nullptr) {
        controls_->onMouseMove();
    }
    if (const QEL::JS_POINT* mouse = QEL::gEngineCallbacks.mousePoint) {
        const float x = static_cast<float>(mouse->x);
        const float y = static_cast<float>(mouse->y);
        // The bounds are inclusive. With originX 100 and boardWidth 300, x from 100 to 400 counts
        // as over the board.
        setBoardHover(x >= settings_.originX && x <= settings_.originX + static_cast<float>(settings_.boardWidth) &&
                      y >= settings_.originY && y <= settings_.originY + static_cast<float>(settings_.boardHeight));
    }
    board_.dragTo(heldButtonCellType());
    return -1;
}

void gcGameplay::setBoardHover(bool hover) {
    // An event is posted only when the hover state changes.
    if (hover == hover_) {
        return;
    }
    hover_ = hover;
    events_.post(hover ? 9 : 10);
}

GEElement::Type gcGameplay::cellTypeForButton(std::int32_t code) const {
    // Without controls, check mode counts as on, so code 1 claims FILLED.
    const bool checkOn = controls_ == nullptr || controls_->isCheckModeOn();
    if (code == 1) {
        return checkOn ? GEElement::FILLED : GEElement::EMPTY;
    }
    if (code == 2) {
        return checkOn ? GEElement::EMPTY : GEElement::FILLED;
    }
    return GEElement::FILLED;
}

GEElement::Type gcGameplay::heldButtonCellType() const {
    const std::int32_t left = keyCounter(1);
    const std::int32_t right = keyCounter(2);
    // Key 1 counter 3 and key 2 counter 5 give code 2. Counters 5 and 3 give code 1. Both at 0
    // give code 1. A negative key 1 counter always gives code 2.
    const bool rightWins = left < 0 || (left > 0 && right >= 0 && right >= left) || (left == 0 && right > 0);
    return cellTypeForButton(rightWins ? 2 : 1);
}

void gcGameplay::pause() {
    if (paused_) {
        return;
    }
    // A pause while already paused posts no second event.
    paused_ = true;
    events_.post(7, true);
}

void gcGameplay::resume() {
    // Resuming needs an active, paused level.
    if (!active_ || !paused_) {
        return;
    }
    paused_ = false;
    events_.post(8, true);
}

// -------------------------------------------------------------------------------------- commands

void gcGameplay::runCommand(const std::string& text) { onCommand(QEL::splitByString(text, "::")); }

void gcGameplay::onCommand(std::deque<std::string> tokens) {
    if (tokens.empty()) {
        return;
    }
    // The verb is copied before pop_front, because a reference to the front element would dangle.
    const std::string verb = tokens.front();
    tokens.pop_front();
    if (verb == "pause") {
        if (active_) {
            pause();
        }
    } else if (verb == "resume") {
        resume();
    } else if (verb == "close") {
        closeLevel();
    } else if (verb == "restart") {
        restartLevel();
    } else if (verb == "buy") {
        const std::string item = token(tokens, 0);
        events_.postText(item);
        if (item == "refill_hint") {
            if (!result_.inapp) {
                // A hint refill adds 4 hints outside inapp editions, and the shown count is
                // refreshed either way.
                result_.hints += 4;
            }
            if (controls_ != nullptr) {
                controls_->setHintCount(result_.hints);
            }
        } else if (item == "error") {
            const gcGameplayPlayer* current = player();
            // The allowance is read again from the player after the purchase, or becomes 0 without
            // a player.
            rules_.errorsAllowed = defaults_.errorsAllowed = current != nullptr ? current->item("error") : 0;
            if (frame_ != nullptr) {
                frame_->setErrorCapacity(rules_.errorsAllowed);
            }
        } else if (item == "secondchance") {
            grantSecondChance();
        }
    } else if (verb == "add_money") {
        JCPropertyMap* level = links_.progress != nullptr ? links_.progress->currentLevel() : nullptr;
        const JCProperty* count = level != nullptr ? level->find("play_count") : nullptr;
        gcGameplayPlayer* current = player();
        // Money is added only on a level's first play (play_count of 1) and only when there is a
        // player.
        if (count != nullptr && count->intValue() == 1 && current != nullptr) {
            current->addStatistic("money", QEL::stringToInt(token(tokens, 0)));
        }
    } else if (verb == "control") {
        if (controls_ != nullptr) {
            controls_->onCommand(tokens);
        }
    } else if (verb == "ambient") {
        if (frame_ != nullptr) {
            frame_->onCommand(tokens);
        }
    } else if (verb == "process") {
        board_.onCommand(tokens);
    } else if (verb == "tutorial") {
        if (token(tokens, 0) == "next_step" && links_.screens != nullptr) {
            links_.screens->nextTutorialStep();
        }
    } else if (verb == "max_hint") {
        // This sets only rules_, and loadLevel resets it from defaults_.
        rules_.maxHints = QEL::stringToInt(token(tokens, 0));
    }
}

void gcGameplay::onControl(std::int32_t controlId) {
    // Control id 4 clears the board's selection; other ids are ignored here.
    if (controlId == 4) {
        board_.resetSelection(false);
    }
}

/*
 * Shows the result of a finished level and leads on from it. showResult fills the counters, the
 * best time, the level number and the star picture for the error count. Before showing, the window
 * pauses gameplay; once shown, it animates the earned stars one after another with bots. The
 * buttons start the next level (directly or through a twin button), restart after a confirmation,
 * or fade out to the level list, the tutorials or the packs.
 */
#include "game/screens/game_finish.h"

#include "engine/core/text.h"
#include "engine/graphics/bots.h"
#include "engine/ui/gui_bots.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/game.h"

#include <string>

namespace {

const JS_WINDOW_TYPE_REGISTRAR<gcWindow_GameFinish> registrar("TWindow_GameFinish");

constexpr const char* kStarKeys[] = {"star_one", "star_two", "star_three"};
constexpr const char* kPictureKeys[] = {"star_image_1", "star_image_2", "star_image_3"};

QEL::JC_GUI_WLABEL* labelOf(QEL::JC_GUI_OBJECT* root, std::int32_t id) {
    return root->findWidget<QEL::JC_GUI_WLABEL>(id);
}

void showCount(QEL::JC_GUI_OBJECT* root, std::int32_t id, std::int64_t value) {
    if (QEL::JC_GUI_WLABEL* label = labelOf(root, id)) {
        label->setPlainText(std::to_wstring(value));
    }
}

void showTimeText(QEL::JC_GUI_OBJECT* root, std::int32_t id, float seconds) {
    if (QEL::JC_GUI_WLABEL* label = labelOf(root, id)) {
        label->setPlainText(QEL::formatTime(seconds));
    }
}

}  // namespace

gcWindow_GameFinish::~gcWindow_GameFinish() = default;

// Three stars for no errors, two for one error, one for any more: 4 errors give 1, which picks
// pictures[0] below, so the result always lies in 1..3.
std::int32_t gcWindow_GameFinish::starsFor(std::int32_t errors) {
    if (errors <= 0) {
        return 3;
    }
    return errors == 1 ? 2 : 1;
}

float gcWindow_GameFinish::setting(const char* key) const {
    const JCProperty* value = settings.find(key);
    // A missing key reads as 0, so an unset star_time puts every star at the same delay.
    return value != nullptr ? value->floatValue() : 0.0f;
}

void gcWindow_GameFinish::onLoadSettings(const pugi::xml_node& element) {
    settings.loadXml(element);
    stars.clear();
    // Stars are taken in order, and the scan stops at the first missing key or widget: with
    // star_two absent, star_three is never used either.
    for (const char* key : kStarKeys) {
        const JCProperty* id = settings.find(key);
        QEL::JC_GUI_OBJECT* star = id != nullptr ? gui->rootWidget->findById(id->intValue()) : nullptr;
        if (star == nullptr) {
            break;
        }
        stars.push_back(star);
    }
}

std::int32_t gcWindow_GameFinish::plainNextId() const {
    const JCProperty* id = settings.find("next_plain");
    return id != nullptr ? id->intValue() : 0;
}

void gcWindow_GameFinish::yieldDefault(bool yield) {
    QEL::JC_GUI_OBJECT* twin = plainNextId() != 0 ? gui->rootWidget->findById(plainNextId()) : nullptr;
    QEL::JC_GUI_OBJECT* next = gui->rootWidget->findById(kNextId);
    // Nothing changes unless both buttons exist, and yielding_ then keeps its old value.
    if (twin == nullptr || next == nullptr) {
        return;
    }
    yielding_ = yield;
    // Exactly one of the two is visible and enabled: yield puts the twin in place of the next
    // button.
    next->setVisibleTree(!yield);
    next->setEnabled(!yield);
    twin->setVisibleTree(yield);
    twin->setEnabled(yield);
}

void gcWindow_GameFinish::showMoney() {
    QEL::JC_GUI_OBJECT* root = gui->rootWidget;
    if (result != nullptr) {
        showCount(root, kLevelMoneyId, result->levelMoney);
    }
    if (const gcPlayer* player = currentPlayer()) {
        const JCProperty* money = player->statistic().find("money");
        showCount(root, kPlayerMoneyId, money != nullptr ? money->intValue() : 0);
    }
}

void gcWindow_GameFinish::showResult(const gcLevelResult* levelResult) {
    result = levelResult;
    QEL::JC_GUI_OBJECT* root = gui->rootWidget;
    if (result != nullptr) {
        showCount(root, kHintsUsedId, result->hintsUsed);
        showCount(root, kErrorsId, result->errors);
        showTimeText(root, kTimeId, result->levelTime);
    }
    showMoney();
    const JCPropertyMap* level = currentLevel();
    const JCProperty* best = level != nullptr ? level->find("time") : nullptr;
    // Without a recorded time, the label shows the pack list's no-time value.
    showTimeText(root, kBestTimeId, best != nullptr ? best->floatValue() : JCPackList::kNoTime);
    if (QEL::JC_GUI_WLABEL* number = labelOf(root, kNumberId)) {
        number->showFormatted(kFormatCapacity, levelNumber());
    }
    // Every star and picture is hidden first, so a second result does not leave an earlier one's
    // star showing.
    for (QEL::JC_GUI_OBJECT* star : stars) {
        star->setVisibleTree(false);
    }
    QEL::JC_GUI_OBJECT* pictures[3] = {};
    for (int i = 0; i < 3; ++i) {
        const JCProperty* id = settings.find(kPictureKeys[i]);
        pictures[i] = id != nullptr ? root->findById(id->intValue()) : nullptr;
        if (pictures[i] != nullptr) {
            pictures[i]->setVisibleTree(false);
        }
    }
    if (result != nullptr) {
        // starsFor stays in 1..3, so the index is in range; a picture without its setting is null
        // and is simply not shown.
        if (QEL::JC_GUI_OBJECT* earned = pictures[starsFor(result->errors) - 1]) {
            earned->setVisibleTree(true);
        }
    }
}

void gcWindow_GameFinish::onBeforeShow() {
    send("gameplay::pause");
    // Deleting the bots of an earlier show keeps old star animations from running on alongside the
    // new ones.
    bots.deleteAll();
    showMoney();
}

void gcWindow_GameFinish::onShown() {
    if (result == nullptr) {
        return;
    }
    const std::int32_t earned = starsFor(result->errors);
    const float step = setting("star_time");
    float delay = 0.0f;
    // Earned stars beyond those found in the settings are skipped; with star_time 0.3 and two
    // stars earned, the stars start after 0 and 0.3 seconds.
    for (std::int32_t i = 0; i < earned && static_cast<std::size_t>(i) < stars.size(); ++i) {
        QEL::JC_GUI_OBJECT* star = stars[static_cast<std::size_t>(i)];
        // Only an image has texture halves; another widget still appears and wobbles.
        if (auto* image = dynamic_cast<QEL::JC_GUI_IMAGE*>(star)) {
            image->showTextureHalf(true);
        }
        bots.add(new JCBot_Blob(step, setting("star_amplitude"), star->transform, setting("star_frequency"),
                                setting("star_decay"), 1.0f, 1.0f, delay));
        bots.add(new JCBot_GuiShow(0.0f, delay, star));
        delay += step;
    }
}

std::int32_t gcWindow_GameFinish::onButtonClicked(std::int32_t id) {
    // plainNextId gives 0 when unset, so the id check keeps a button with id 0 from being taken
    // for the twin.
    if (id != 0 && id == plainNextId()) {
        id = kNextId;
    }
    switch (id) {
        case kNextId:
            nextLevel();
            break;
        case kRestartId:
            confirm(kConfirmRestart, Closure<void(bool)>::member<&gcWindow_GameFinish::onRestartAnswer>(this));
            break;
        case kLevelListId:
            fadeThen(Closure<void()>::member<&gcWindow_GameFinish::toLevelList>(this));
            break;
        default:
            break;
    }
    return 0;
}

void gcWindow_GameFinish::nextLevel() {
    const JCPack* pack = currentPack();
    // The pack ends when there is no pack or when the finished level's number equals the pack's
    // level count.
    const bool last = pack == nullptr || levelNumber() == static_cast<std::int32_t>(pack->levelCount());
    if (!last) {
        // A card without a level file behind it answers the default level ("empty"): the pack
        // ends there, as it does when the next level cannot be started.
        const JCLevel* next = pack->nextLevel();
        const JCProperty* nextName = next != &defaultLevel() ? next->properties.find("name") : nullptr;
        gcGame* running = theGame();
        if (nextName != nullptr && running != nullptr && running->startLevel(nextName->text())) {
            hideWhenVisible();
            return;
        }
    }
    // Reached on the last level, on a card answering the default level, or when startLevel fails.
    fadeThen(Closure<void()>::member<&gcWindow_GameFinish::afterLastLevel>(this));
}

void gcWindow_GameFinish::afterLastLevel() {
    hideWhenVisible();
    if (gcGame* running = theGame()) {
        // A tutorial pack leads back to the tutorials, any other pack to the packs.
        if (isTutorialPack()) {
            running->openTutorials();
        } else {
            running->openPacks();
        }
    }
    endFade();
}

void gcWindow_GameFinish::onRestartAnswer(bool yes) {
    // The confirmation is forgotten on either answer; only yes restarts.
    forgetConfirm(kConfirmRestart);
    if (!yes) {
        return;
    }
    send("gameplay::restart");
    hideWhenVisible();
}

void gcWindow_GameFinish::toLevelList() {
    hideWhenVisible();
    if (gcGame* running = theGame()) {
        running->openLevels(true);
    }
    endFade();
}

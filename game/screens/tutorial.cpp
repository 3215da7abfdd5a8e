/*
 * Reads tutorial levels' step pages into per-level step lists and drives one step window at a time
 * over the running level. The manager's load fills the lists, showStep and nextStep move between
 * steps, and startGame leaves the tutorial. Each step window listens to the player's events while
 * shown, checks them against the cells or actions it awaits, and either moves the manager on or
 * queues an undo and an error flash for its next update. A step and the manager point at each
 * other: the manager tracks the current step, and the step asks through `tutorials` whether it is
 * still current.
 */
#include "game/screens/tutorial.h"

#include "engine/core/text.h"
#include "engine/graphics/bots.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/levels.h"
#include "game/screens/game_finish.h"
#include "game/app/pack_list.h"
#include "game/play/effect_bots.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>

namespace {

// Registers the step window under its type name, so window files of type "TWindow_TutorialStep"
// build this class.
const JS_WINDOW_TYPE_REGISTRAR<gcWindow_TutorialStep> kStepRegistrar("TWindow_TutorialStep");

// "AARRGGBB" as a colour of four channels from 0 to 1.
QEL::JS_COLORf colourOf(const JCPropertyMap& settings, const char* key) {
    // The text is read as hex. "FF800000" gives a = 1, r = 128/255 ≈ 0.5, g = 0 and b = 0. A
    // missing setting or unparsable text gives 0, so every channel is 0.
    const JCProperty* property = settings.find(key);
    const std::uint32_t argb =
        property != nullptr ? static_cast<std::uint32_t>(std::strtoul(property->text().c_str(), nullptr, 16)) : 0u;
    QEL::JS_COLORf colour;
    colour.a = static_cast<float>((argb >> 24) & 0xFFu) / 255.0f;
    colour.r = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
    colour.g = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
    colour.b = static_cast<float>(argb & 0xFFu) / 255.0f;
    return colour;
}

std::vector<gcWindow_TutorialStep::Message> readMessages(const pugi::xml_node& list) {
    std::vector<gcWindow_TutorialStep::Message> messages;
    // Comments and text nodes are skipped. Each element gives one message: its "value" is the
    // command and its "delay" is in seconds. An element without a delay keeps 0 and is sent at
    // once.
    for (const pugi::xml_node& child : list.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        gcWindow_TutorialStep::Message message;
        message.command = child.attribute("value").value();
        QEL::parseFloat(child.attribute("delay").value(), message.delay);
        messages.push_back(std::move(message));
    }
    return messages;
}

// The widget ID a setting names; 0 (no button has it) when the setting is absent.
bool namesButton(const JCPropertyMap& settings, const char* key, std::int32_t id) {
    // The property is compared with the whole id, so a step without "button_next" never matches
    // any click as "next".
    const JCProperty* property = settings.find(key);
    return property != nullptr && property->intValue() == id;
}

}  // namespace

bool tutorialPageKept(const std::string& page, const std::string& postfix) {
    // The kept part starts at the underscore. For "step2_pc.xml", underscore = 5 and dot = 9, so
    // substr(5, 4) = "_pc" and the postfix must include its leading "_". A name with no "_" passes
    // every postfix.
    const std::size_t underscore = page.find('_');
    if (underscore == std::string::npos) {
        return true;
    }
    const std::size_t dot = page.find('.', underscore);
    const std::size_t length = dot == std::string::npos ? std::string::npos : dot - underscore;
    return page.substr(underscore, length) == postfix;
}

// ------------------------------------------------------------------------------------ manager

gcTutorialManager& gcTutorialManager::instance() {
    static gcTutorialManager manager;
    return manager;
}

void gcTutorialManager::attach(JCWindowManager& windows, JCPackList* packs) {
    windows_ = &windows;
    packs_ = packs;
    // Forgetting the current step and the lists matters because they name windows of the previous
    // window manager.
    current_ = nullptr;
    tutorials_.clear();
    currentTutorial_.clear();
    index_ = 0;
}

bool gcTutorialManager::addStep(const std::string& tutorial, JCWindow* window) {
    auto* step = dynamic_cast<gcWindow_TutorialStep*>(window);
    if (step == nullptr) {
        return false;
    }
    step->tutorials = this;
    tutorials_[tutorial].push_back(step->name);
    return true;
}

void gcTutorialManager::load(JCPackList& packs, JCWindowManager& windows, const std::string& postfix) {
    attach(windows, &packs);
    // Every level of each tutorial-group pack is scanned. A level without a "name" property has no
    // key to store steps under and is skipped.
    for (JCPack& pack : packs.group(JCPackList::kTutorialGroup)) {
        for (std::size_t i = 0; i < pack.levelCount(); ++i) {
            const JCLevel* level = pack.levelAt(i);
            const JCProperty* name = level != nullptr ? level->properties.find("name") : nullptr;
            if (name == nullptr) {
                continue;
            }
            for (const std::string& page : level->tutorialPages) {
                // Pages are "folder file": the folder (the level's stem) may hold a "_" of its own.
                const std::size_t space = page.rfind(' ');
                // For "lesson_1 step2_pc.xml" only "step2_pc.xml" is tested. A page without a
                // space is tested whole.
                const std::string file = space == std::string::npos ? page : page.substr(space + 1);
                if (tutorialPageKept(file, postfix)) {
                    // A page that fails to load, or loads as some other window type, is dropped by
                    // addStep. A level whose pages all fail never appears in the map.
                    addStep(name->text(), windows.loadWindow(page));
                }
            }
        }
    }
}

const std::vector<std::string>* gcTutorialManager::steps(const std::string& tutorial) const {
    const auto found = tutorials_.find(tutorial);
    return found != tutorials_.end() ? &found->second : nullptr;
}

void gcTutorialManager::dropCurrent() {
    gcWindow_TutorialStep* step = current_;
    current_ = nullptr;
    if (step != nullptr && step->shown && !step->closing()) {
        step->hide(true);
    }
}

void gcTutorialManager::showStep(const std::string& tutorial, std::int32_t index) {
    const std::vector<std::string>* list = steps(tutorial);
    gcWindow_TutorialStep* step = nullptr;
    // A negative index, one past the list, an unknown tutorial or no attached manager all leave
    // step null. The current step is then dropped and the stored tutorial and index stay as they
    // were.
    if (list != nullptr && index >= 0 && static_cast<std::size_t>(index) < list->size() && windows_ != nullptr) {
        step = dynamic_cast<gcWindow_TutorialStep*>(windows_->find((*list)[static_cast<std::size_t>(index)]));
    }
    if (step == nullptr) {
        dropCurrent();
        return;
    }
    // The step already current and fully shown is not reopened. replay resends its messages and
    // restarts its state in place.
    if (step == current_ && step->shown && !step->closing()) {
        step->replay();
    } else {
        if (current_ != step) {
            dropCurrent();
        }
        current_ = step;
        // A step still closing (hidden at once this frame) would ignore the show and leave the
        // player without a step: its close ends now, then it opens again.
        if (step->shown) {
            // finishHide ends the pending close right away, so the show below is not ignored.
            JCWindow::finishHide(reinterpret_cast<std::intptr_t>(step));
        }
        const JCProperty* inStack = step->settings().find("is_in_stack");
        // With "is_in_stack" set to a non-zero value, the step waits in the manager's queue behind
        // other windows instead of showing at once.
        if (inStack != nullptr && inStack->intValue() != 0) {
            windows_->enqueue(step->name);
        } else {
            windows_->show(step->name);
        }
    }
    current_ = step;
    currentTutorial_ = tutorial;
    index_ = index;
}

void gcTutorialManager::end() {
    dropCurrent();
    currentTutorial_.clear();
    index_ = 0;
}

void gcTutorialManager::restart() {
    if (!currentTutorial_.empty()) {
        showStep(currentTutorial_, 0);
    }
}

// Past the last step, showStep finds no window and hides the current one, which ends the visible
// tutorial.
void gcTutorialManager::nextStep() { showStep(currentTutorial_, index_ + 1); }

void gcTutorialManager::startGame() {
    std::string first;
    if (packs_ != nullptr) {
        const JCPackList::Packs& normal = packs_->group(JCPackList::kNormalGroup);
        const JCLevel* level = normal.empty() ? nullptr : normal.front().firstLevel();
        // A first level equal to defaultLevel() gives no name, and no level starts.
        const JCProperty* name = level != nullptr && level != &defaultLevel() ? level->properties.find("name") : nullptr;
        if (name != nullptr) {
            first = name->text();
        }
    }
    // The level is started before the tutorial is forgotten. Without a startLevel callback, only
    // the tutorial windows close.
    if (!first.empty() && host_.startLevel) {
        host_.startLevel(first);
    }
    dropCurrent();
    currentTutorial_.clear();
    index_ = 0;
    if (windows_ != nullptr) {
        if (JCWindow* finish = windows_->findVisible(kLessonFinish)) {
            finish->hide(true);
        }
        if (JCWindow* fade = windows_->find(kFadeTransition)) {
            // The fade's shown callback may point at a step's startGame. Clearing it stops a later
            // fade show from leaving the tutorial again.
            fade->closures.onShown = {};
            if (windows_->findVisible(kFadeTransition) != nullptr) {
                fade->hide(false);
            }
        }
    }
}

void gcTutorialManager::send(const std::string& command) const {
    if (host_.send) {
        host_.send(command);
    }
}

void gcTutorialManager::reset() {
    windows_ = nullptr;
    packs_ = nullptr;
    current_ = nullptr;
    tutorials_.clear();
    currentTutorial_.clear();
    index_ = 0;
    host_ = {};
}

// ------------------------------------------------------------------------------------ step window

gcWindow_TutorialStep::gcWindow_TutorialStep() {
    // Listening to the run events and to each numbered event goes through the manager's event hub.
    // onBeforeShow adds that listener and the close removes it, so handlers run only while the
    // step is up.
    listenEvent<gcEvent::RunAllRight, &gcWindow_TutorialStep::onRunRight>(this);
    listenEvent<gcEvent::RunSomeWrong, &gcWindow_TutorialStep::onRunWrong>(this);
    addHandler(17, Closure<void()>::member<&gcWindow_TutorialStep::onSelectionCleared>(this));
    addHandler(24, Closure<void()>::member<&gcWindow_TutorialStep::onHintUsed>(this));
    addHandler(25, Closure<void()>::member<&gcWindow_TutorialStep::onShopShown>(this));
    addHandler(27, Closure<void()>::member<&gcWindow_TutorialStep::onShopClosed>(this));
    addHandler(11, Closure<void(std::string)>::member<&gcWindow_TutorialStep::onItemBought>(this));
    addHandler(6, Closure<void()>::member<&gcWindow_TutorialStep::onLevelWon>(this));
}

gcWindow_TutorialStep::~gcWindow_TutorialStep() {
    messageBots_.deleteAll();
    // Resetting the manager clears every pointer it holds to the current step. That includes the
    // host and the lists, so the manager needs setHost and load again.
    if (tutorials != nullptr && tutorials->currentStep() == this) {
        tutorials->reset();
    }
}

void gcWindow_TutorialStep::onLoadAttributes(const pugi::xml_node& element) {
    startMessages_ = readMessages(element.child("messages_start"));
    endMessages_ = readMessages(element.child("messages_end"));
    const pugi::xml_node finish = element.child("finish");
    if (!finish) {
        return;
    }
    // The flag is set by the presence of "elements", even when its list parses empty. Such a step
    // still counts as awaiting cells, so wrong runs flash and right runs advance it at once.
    if (const pugi::xml_node cells = finish.child("elements")) {
        elementsFlag_ = true;
        for (const QEL::JS_INT_PAIR& pair : QEL::parsePointList(cells.attribute("value").value())) {
            elements_.emplace_back(pair.a, pair.b);
        }
    }
    // Starting at the first "action", every following element sibling is taken, whatever its tag.
    for (pugi::xml_node action = finish.child("action"); action; action = action.next_sibling()) {
        if (action.type() == pugi::node_element) {
            actions_.emplace_back(action.attribute("value").value());
        }
    }
}

void gcWindow_TutorialStep::onLoadSettings(const pugi::xml_node& settings) {
    settings_.loadXml(settings);
    const JCProperty* time = settings_.find("error_time");
    if (time == nullptr) {
        return;
    }
    errorTime_ = time->floatValue();
    errorStart_ = colourOf(settings_, "error_color_start");
    errorEnd_ = colourOf(settings_, "error_color_end");
    if (const JCProperty* id = settings_.find("error_id")) {
        // Dereferencing gui requires the window's GUI to be loaded before its settings. An id
        // naming a widget that is not an image leaves errorImage_ null, and no flash is shown.
        errorImage_ = dynamic_cast<QEL::JC_GUI_IMAGE*>(gui->rootWidget->findById(id->intValue()));
    }
    if (errorImage_ != nullptr) {
        errorImage_->setVisibleTree(false);
    }
}

void gcWindow_TutorialStep::onBeforeShow() {
    events_ = tutorials != nullptr ? tutorials->host().events : nullptr;
    if (events_ != nullptr) {
        events_->addListener(this);
    }
    // A step shown again after a close must judge once more, and must not replay undos queued by
    // the earlier showing.
    closing_ = false;
    pendingUndos_ = 0;
    // This can set advancePending_, so the step moves on in its first update when all its cells
    // are already open.
    restartRemaining();
    if (errorImage_ != nullptr) {
        errorImage_->setVisibleTree(false);
    }
    holdLessonDefault(true);
    sendStartMessages();
}

void gcWindow_TutorialStep::holdLessonDefault(bool hold) {
    // Only the note that leaves the tutorial stands with the lesson's finish card.
    if (settings_.find("button_start_game") == nullptr || manager == nullptr) {
        return;
    }
    if (auto* finish = dynamic_cast<gcWindow_GameFinish*>(manager->find(gcTutorialManager::kLessonFinish))) {
        finish->yieldDefault(hold);
    }
}

void gcWindow_TutorialStep::onHideStarted() {
    // From here judging() is false, so events in the rest of the frame cannot advance or flash
    // this step.
    closing_ = true;
    holdLessonDefault(false);
    if (events_ != nullptr) {
        events_->removeListener(this);
    }
    // Start messages still waiting belong to a step that is over.
    messageBots_.deleteAll();
    pendingUndos_ = 0;
    advancePending_ = false;
    // End messages go out at once, with no delay, even for a step hidden "at once".
    for (const Message& message : endMessages_) {
        send(message.command);
    }
}

void gcWindow_TutorialStep::onHidden() {
    if (events_ != nullptr) {
        events_->removeListener(this);
    }
}

void gcWindow_TutorialStep::onUpdate() {
    messageBots_.update();
    // Each wrong run queued during dispatch sends one undo and restarts the flash here, after the
    // event payload is no longer in use.
    while (pendingUndos_ > 0) {
        --pendingUndos_;
        send(kUndoCommand);
        startFlash();
    }
    if (advancePending_) {
        advancePending_ = false;
        // Judging is checked again, so a step closed or replaced since restartRemaining does not
        // move the tutorial on.
        if (judging()) {
            nextStep();
        }
    }
}

std::int32_t gcWindow_TutorialStep::onButtonClicked(std::int32_t id) {
    if (namesButton(settings_, "button_next", id)) {
        nextStep();
    } else if (namesButton(settings_, "button_start_game", id)) {
        JCWindow* fade = manager != nullptr ? manager->find(gcTutorialManager::kFadeTransition) : nullptr;
        // Starting the game is put off until the fade cover is fully shown, so the level switch
        // happens behind it. When no fade window exists or it is already up, the game starts at
        // once.
        if (fade != nullptr && !fade->shown) {
            fade->closures.onShown = Closure<void()>::member<&gcWindow_TutorialStep::startGame>(this);
            manager->show(gcTutorialManager::kFadeTransition);
        } else {
            startGame();
        }
    }
    return 0;
}

void gcWindow_TutorialStep::replay() {
    messageBots_.deleteAll();
    // Dropping the delayed start messages first keeps the messages of the earlier showing from
    // arriving after the restart.
    for (const Message& message : endMessages_) {
        send(message.command);
    }
    onBeforeShow();
}

bool gcWindow_TutorialStep::judging() const {
    // A step with no manager judges on its own visibility alone.
    return shown && !closing_ && (tutorials == nullptr || tutorials->currentStep() == this);
}

bool gcWindow_TutorialStep::awaits(const std::string& action) const {
    return std::find(actions_.begin(), actions_.end(), action) != actions_.end();
}

void gcWindow_TutorialStep::send(const std::string& command) {
    if (tutorials != nullptr) {
        tutorials->send(command);
    }
}

void gcWindow_TutorialStep::sendStartMessages() {
    for (const Message& message : startMessages_) {
        // A positive delay becomes a message bot that sends later through this window. The bots
        // are updated in onUpdate and deleted on close or replay, so a closed step sends nothing
        // more.
        if (message.delay > 0.0f) {
            messageBots_.add(new gcBot_Message(message.command, message.delay,
                                               gcCommandSink::member<&gcWindow_TutorialStep::send>(this)));
        } else {
            send(message.command);
        }
    }
}

void gcWindow_TutorialStep::restartRemaining() {
    remaining_.clear();
    const gcTutorialHost* host = tutorials != nullptr ? &tutorials->host() : nullptr;
    for (const auto& cell : elements_) {
        // A cell opened before the step showed cannot be opened again: waiting for it would hold
        // the player on this step for good.
        if (host != nullptr && host->isCellOpen && host->isCellOpen(cell.first, cell.second)) {
            continue;
        }
        remaining_.push_back(cell);
    }
    // Only a step that awaits cells, all of them already open, is flagged. An empty elements_
    // never advances by itself.
    advancePending_ = !elements_.empty() && remaining_.empty();
}

void gcWindow_TutorialStep::nextStep() {
    if (tutorials != nullptr) {
        tutorials->nextStep();
    }
}

void gcWindow_TutorialStep::errorFlash() {
    // The run's open command is the payload of the event being delivered: it is undone (and
    // deleted) once the dispatch is over, in this window's update.
    ++pendingUndos_;
}

void gcWindow_TutorialStep::startFlash() {
    // Without an error image the undo still happens, with no visual flash.
    if (errorImage_ == nullptr) {
        return;
    }
    errorImage_->setVisibleTree(true);
    errorImage_->setColor(errorStart_.toARGB());
    // The flash fades from errorStart_ to errorEnd_ over errorTime_ seconds. Its completion calls
    // flashBack with this step's address, and flashBack queues the same fade in reverse, so the
    // image returns to the start colour.
    auto* forth = new JCBot_LerpTick<QEL::JS_COLORf>(errorTime_, errorStart_, errorEnd_, 0.0f,
                                                     reinterpret_cast<std::intptr_t>(errorImage_),
                                                     &QEL::JC_GUI_IMAGE::applyColor);
    forth->completion.userWord = reinterpret_cast<std::intptr_t>(this);
    forth->completion.function = &gcWindow_TutorialStep::flashBack;
    bots.add(forth);
}

std::int32_t gcWindow_TutorialStep::flashBack(std::intptr_t word) {
    auto* step = reinterpret_cast<gcWindow_TutorialStep*>(word);
    if (step->errorImage_ != nullptr) {
        step->bots.add(new JCBot_LerpTick<QEL::JS_COLORf>(step->errorTime_, step->errorEnd_, step->errorStart_, 0.0f,
                                                          reinterpret_cast<std::intptr_t>(step->errorImage_),
                                                          &QEL::JC_GUI_IMAGE::applyColor));
    }
    return 0;
}

void gcWindow_TutorialStep::startGame() {
    if (tutorials != nullptr) {
        tutorials->startGame();
    }
}

void gcWindow_TutorialStep::onRunRight(const gcCellList* cells) {
    // While the step awaits the level's completion, runs are neither judged nor undone.
    if (!judging() || awaits("level_did_complete")) {
        return;
    }
    // A step waiting for a control treats any run, even a right one, as a wrong move.
    if (!actions_.empty()) {
        errorFlash();
        return;
    }
    if (!elementsFlag_) {
        return;
    }
    if (cells != nullptr) {
        for (const gcElement* cell : *cells) {
            // Each opened cell removes at most one matching entry. With remaining {(2,3), (4,1)},
            // a run opening (2,3) leaves {(4,1)} and the step stays.
            const auto first = std::find(remaining_.begin(), remaining_.end(), std::make_pair(cell->column, cell->row));
            if (first != remaining_.end()) {
                remaining_.erase(first);
            }
        }
    }
    if (remaining_.empty()) {
        nextStep();
    }
}

void gcWindow_TutorialStep::onRunWrong(const gcCellList*) {
    // A free step, with no actions and no cells, lets wrong runs stand.
    if (judging() && (!actions_.empty() || elementsFlag_)) {
        errorFlash();
    }
}

void gcWindow_TutorialStep::onAction(const char* action) {
    if (judging() && awaits(action)) {
        nextStep();
    }
}

void gcWindow_TutorialStep::onItemBought(std::string item) {
    // The awaited action carries the item's name: buying "hint" matches an action "buy::hint".
    if (judging() && awaits("buy::" + item)) {
        nextStep();
    }
}

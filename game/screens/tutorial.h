#pragma once
// The tutorial: step windows shown one after another over the puzzle screen of a tutorial level.
// Each step sends its scripted commands when it shows (lock or free the board, set the check-mode
// switch, play effects) and then waits for the player: to open given cells, to use a named
// control, to win the level, or to press its "next" button. A move the step does not wait for is
// undone and the step's error picture flashes.
//
// gcTutorialManager holds the step lists of every tutorial level (the tutorial of a level is named
// by the level's "name") and shows step n of one of them; gcWindow_TutorialStep is the step window
// (window type "TWindow_TutorialStep"). Main thread only, except the manager's load, which runs
// during the game's set-up on the loader thread.

#include "engine/core/base_object.h"
#include "engine/core/events.h"
#include "engine/core/property_map.h"
#include "engine/core/records.h"
#include "engine/ui/window.h"
#include "game/app/game.h"
#include "game/play/board_events.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class JCPackList;
class JCWindowManager;
class gcWindow_TutorialStep;

namespace QEL {
class JC_GUI_IMAGE;
class gEventManager;
}  // namespace QEL

// Whether a tutorial page is used with the edition's page postfix: a name without "_" always is;
// otherwise its part from the first "_" up to the first "." after it (or the end) must equal the
// postfix ("step2_pc.xml" and "a.b_pc" are compared on "_pc").
bool tutorialPageKept(const std::string& page, const std::string& postfix);

// What the tutorial needs from the rest of the game. The game object fills it at set-up; any part
// left empty is skipped.
struct gcTutorialHost {
    QEL::gEventManager* events = nullptr;  // the steps hear the player's moves here
    // The game's command router ("gameplay::...", "windows::...").
    std::function<void(const std::string&)> send;
    // Starts a level by its "name" (its id); false when it cannot.
    std::function<bool(const std::string&)> startLevel;
    // The cell (column, row) of the running level is already open.
    std::function<bool(std::int32_t, std::int32_t)> isCellOpen;
};

class gcTutorialManager final : public gcTutorials {
public:
    static constexpr const char* kFadeTransition = "Fade_Transition";
    // The won lesson's finish window, up beside the step that leaves the tutorial.
    static constexpr const char* kLessonFinish = "Tutorial_Finish";

    // The process-wide manager, made on first use.
    static gcTutorialManager& instance();

    gcTutorialManager() = default;
    gcTutorialManager(const gcTutorialManager&) = delete;
    gcTutorialManager& operator=(const gcTutorialManager&) = delete;

    // Loads the step windows of every level of the tutorial packs (group 1) whose pages pass the
    // postfix filter, in the order of each level's page list; a level with at least one step window
    // is stored under its "name". Replaces what an earlier load held (a new window manager).
    void load(JCPackList& packs, JCWindowManager& windows, const std::string& postfix) override;
    // The window manager (and the packs, for the first level of the game) to work with; every
    // tutorial is forgotten.
    void attach(JCWindowManager& windows, JCPackList* packs);
    // Appends a loaded window of the manager to the tutorial's steps; false (nothing added) when it
    // is not a step window.
    bool addStep(const std::string& tutorial, JCWindow* window);
    // Step `index` of the tutorial: past the end (or an unknown name) the shown step is hidden at
    // once and none is current; the step already shown replays its messages; another step hides
    // the current one at once and shows itself (through the show queue when its "is_in_stack" is
    // set).
    void showStep(const std::string& tutorial, std::int32_t index) override;
    // The level was left: the step is hidden at once and the tutorial forgotten.
    void end() override;
    // The level started again: its tutorial from step 0.
    void restart() override;
    void nextStep() override;
    // Leaves the tutorial for the first level of the first normal pack: that level starts, the
    // step is hidden at once and the tutorial forgotten, and a visible lesson finish window and
    // fade cover are hidden.
    void startGame();

    void setHost(gcTutorialHost host) { host_ = std::move(host); }
    const gcTutorialHost& host() const { return host_; }
    // Sends a command through the host's router.
    void send(const std::string& command) const;

    JCWindowManager* windows() const { return windows_; }
    gcWindow_TutorialStep* currentStep() const { return current_; }
    const std::string& currentTutorial() const { return currentTutorial_; }
    std::int32_t stepIndex() const { return index_; }
    // The step window names of a tutorial; null for an unknown one.
    const std::vector<std::string>* steps(const std::string& tutorial) const;
    const std::map<std::string, std::vector<std::string>>& tutorials() const { return tutorials_; }

    // Forgets the windows, the step lists and the host (a test's window manager is going away).
    void reset();

private:
    // Hides the current step at once (when shown) and forgets it.
    void dropCurrent();

    JCWindowManager* windows_ = nullptr;  // not owned
    JCPackList* packs_ = nullptr;         // not owned
    gcWindow_TutorialStep* current_ = nullptr;
    std::map<std::string, std::vector<std::string>> tutorials_;
    std::string currentTutorial_;
    std::int32_t index_ = 0;
    gcTutorialHost host_;
};

class gcWindow_TutorialStep : public JCWindow, public QEL::gListener {
public:
    static constexpr const char* kUndoCommand = "gameplay::process::undo";

    struct Message {
        std::string command;
        float delay = 0.0f;
    };

    // Hears 20, 21, 17, 24, 25, 27, 11 and 6 once shown.
    gcWindow_TutorialStep();
    ~gcWindow_TutorialStep() override;

    // "messages_start", "messages_end" and "finish".
    void onLoadAttributes(const pugi::xml_node& element) override;
    // The settings; with "error_time" also the flash colours and the error image, which hides.
    void onLoadSettings(const pugi::xml_node& settings) override;
    // Listens, restarts the awaited cells, hides the error image and sends the start messages.
    void onBeforeShow() override;
    // Stops judging moves and sends the end messages.
    void onHideStarted() override;
    void onHidden() override;
    // The delayed start messages, then the undo and flash of a wrong move, then a step whose
    // awaited cells were all open when it showed moves on.
    void onUpdate() override;
    std::int32_t onButtonClicked(std::int32_t id) override;
    // The step is asked for again while shown: pending messages dropped, the end messages sent,
    // then everything the show does again.
    void replay();

    // Set by the manager's load.
    gcTutorialManager* tutorials = nullptr;

    const JCPropertyMap& settings() const { return settings_; }
    const std::vector<Message>& startMessages() const { return startMessages_; }
    const std::vector<Message>& endMessages() const { return endMessages_; }
    bool hasElements() const { return elementsFlag_; }
    const std::vector<std::pair<std::int32_t, std::int32_t>>& elements() const { return elements_; }
    const std::vector<std::pair<std::int32_t, std::int32_t>>& remaining() const { return remaining_; }
    const std::vector<std::string>& actions() const { return actions_; }
    QEL::JC_GUI_IMAGE* errorImage() const { return errorImage_; }
    const QEL::JC_BASE_LIST& messageBots() const { return messageBots_; }
    // Its close has started and not ended yet.
    bool closing() const { return shown && closing_; }

private:
    // The step judges moves only while it is the manager's current step: a step hidden "at once"
    // still hears the events of the rest of the frame, and the next frame's, until its close ends.
    bool judging() const;
    bool awaits(const std::string& action) const;
    void send(const std::string& command);
    void sendStartMessages();
    void restartRemaining();
    void nextStep();
    // Undo and flash, once the running dispatch is over.
    void errorFlash();
    void startFlash();
    static std::int32_t flashBack(std::intptr_t step);
    void startGame();
    // The note with the button that leaves the tutorial holds the default while it stands: the
    // lesson's finish card shows its Next without the default's vermilion.
    void holdLessonDefault(bool hold);

    void onRunRight(const gcCellList* cells);
    void onRunWrong(const gcCellList* cells);
    void onAction(const char* action);
    void onSelectionCleared() { onAction("use_reset"); }
    void onHintUsed() { onAction("use_hint"); }
    void onShopShown() { onAction("use_store"); }
    void onShopClosed() { onAction("close_store"); }
    void onLevelWon() { onAction("level_did_complete"); }
    void onItemBought(std::string item);

    JCPropertyMap settings_;
    QEL::JC_BASE_LIST messageBots_;
    std::vector<Message> startMessages_;
    std::vector<Message> endMessages_;
    bool elementsFlag_ = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> elements_;
    std::vector<std::pair<std::int32_t, std::int32_t>> remaining_;
    std::vector<std::string> actions_;
    QEL::JC_GUI_IMAGE* errorImage_ = nullptr;  // in the tree
    float errorTime_ = 0.0f;
    QEL::JS_COLORf errorStart_;
    QEL::JS_COLORf errorEnd_;
    std::int32_t pendingUndos_ = 0;
    bool advancePending_ = false;
    bool closing_ = false;
    QEL::gEventManager* events_ = nullptr;  // where the step listens while shown
};

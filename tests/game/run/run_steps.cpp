/*
 * Helpers for scripted runs of the real game: queries that read the running game's state (profile,
 * money, lives, cells, HUD controls, windows) or find the screen point of a widget, and step
 * builders that queue clicks on a test::GamePlayer. Most steps wrap a Clicker, a small state
 * machine that, frame by frame, waits for a still screen, asks its Next callback for a point,
 * rests the pointer there, presses, releases and then waits for its settled check or its patience
 * before asking again. A Clicker step ends once Next finds nothing more to click. The gameplay
 * queries go through gameplay(), so they need a game that is running.
 */
#include "run_steps.h"

#include "engine/ui/button.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/listbox.h"
#include "engine/ui/pages.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/app/levels.h"
#include "game/app/pack_list.h"
#include "game/play/ambient_frame.h"
#include "game/play/element.h"
#include "game/play/hud_buttons.h"
#include "game/play/hud_controls.h"
#include "game/play/process.h"
#include "game/screens/level_window.h"
#include "game/screens/pack_window.h"
#include "game/screens/shop.h"
#include "game/screens/title.h"
#include "support/sdl_events.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace run {

namespace {

// The dynamic_cast gives null when the gameplay's controls are not a gcControlSet, so every
// control lookup below has to accept null.
gcControlSet* controls() { return dynamic_cast<gcControlSet*>(gameplay().controls()); }

template <typename Control>
Control* control() {
    gcControlSet* set = controls();
    // Looked up by the control type's own kId and checked by type, so a wrong id or a different
    // control gives null rather than a bad cast.
    return set != nullptr ? dynamic_cast<Control*>(set->control(Control::kId)) : nullptr;
}

bool at(const QEL::JS_VECTOR3& position, const QEL::JS_VECTOR2& place) {
    // True when both coordinates lie within half a pixel, e.g. position (100.4, 50) against place
    // (100, 50) is there, (100.6, 50) is not; this tells a HUD control that has reached its shown
    // place from one still sliding in.
    return std::abs(position.x - place.x) < 0.5f && std::abs(position.y - place.y) < 0.5f;
}

bool worldPoint(const QEL::JS_TRANSFORM& transform, int& x, int& y) {
    const QEL::JS_TRANSFORM world = transform.world();
    // Rounds by adding 0.5 and truncating: 99.5 gives 100, 99.4 gives 99.
    x = static_cast<int>(world.position.x + 0.5f);
    y = static_cast<int>(world.position.y + 0.5f);
    // Always true, so it can close a chain of && conditions that fills x and y.
    return true;
}

// The first closed cell of the picture (a filled cell of the solution not opened yet).
gcElement* closedPictureCell() {
    // Cells of the solution in the order the board gives them; a cell already opening is skipped
    // too, so a click in flight is not repeated on it.
    for (gcElement* cell : gameplay().board().cells(gcProcess::SOLUTION)) {
        if (!cell->opened && !cell->isOpening()) {
            return cell;
        }
    }
    // Null when every solution cell is opened or opening; cellPoint turns that into false, which
    // ends the clickers below.
    return nullptr;
}

bool cellPoint(const gcElement* cell, int& x, int& y) {
    if (cell == nullptr) {
        return false;
    }
    // The centre comes from the play settings by column and row and is rounded as in worldPoint.
    const QEL::JS_VECTOR2 centre = gameplay().settings().cellCentre(cell->column, cell->row);
    x = static_cast<int>(centre.x + 0.5f);
    y = static_cast<int>(centre.y + 0.5f);
    return true;
}

}  // namespace

gcPlayer* profile() {
    gcAppServices* hub = test::runningServices();
    // Null when the game is not running or its current player is not a gcPlayer.
    return hub != nullptr ? dynamic_cast<gcPlayer*>(hub->players.current()) : nullptr;
}

std::int32_t money() {
    gcPlayer* player = profile();
    const JCProperty* cash = player != nullptr ? player->statistic().find("money") : nullptr;
    // -1 when there is no profile or no "money" statistic, so a test can tell a missing value from
    // zero.
    return cash != nullptr ? cash->intValue() : -1;
}

std::int32_t lives() {
    gcPlayer* player = profile();
    // -1 without a profile.
    return player != nullptr ? player->health().lives() : -1;
}

gcGameplay& gameplay() { return test::runningGame()->gameplay(); }

std::string levelName() {
    JCPack* pack = test::runningServices()->packs.currentPack();
    const JCProperty* name =
        pack != nullptr && pack->currentLevel != nullptr ? pack->currentLevel->properties.find("name") : nullptr;
    // Empty when there is no current pack, no current level or no "name" property.
    return name != nullptr ? name->text() : std::string();
}

std::size_t openedCells() {
    std::size_t opened = 0;
    for (const gcElement* cell : gameplay().board().cells(gcProcess::ALL)) {
        // A cell still opening already counts, so the number rises as soon as a click is taken,
        // before its animation ends.
        opened += cell->opened || cell->isOpening() ? 1 : 0;
    }
    return opened;
}

// Active, not paused, not blocking input and with no cell opening.
bool levelRunning() { return gameplay().isActive() && !gameplay().isPaused() && boardSettled(); }

bool highlightShown() {
    auto* frame = dynamic_cast<gcAmbientFrame*>(gameplay().frame());
    // False when the frame is not a gcAmbientFrame.
    return frame != nullptr && frame->view.highlight.visible;
}

bool cardPoint(JCPagesItem* card, std::int32_t widget, int& x, int& y) {
    if (card == nullptr || card->gui == nullptr) {
        return false;
    }
    // Widget 0 stands for the card's root; any other id is searched under it.
    QEL::JC_GUI_OBJECT* target = widget == 0 ? card->gui->rootWidget : card->gui->rootWidget->findById(widget);
    return target != nullptr && worldPoint(*target->transform, x, y);
}

bool packCardPoint(std::size_t index, int& x, int& y) {
    auto* packs = dynamic_cast<gcWindow_Pack*>(test::loadedWindow("Packs"));
    // The index is checked against the card count before it is used.
    return packs != nullptr && index < packs->pages.items.size() && cardPoint(packs->pages.items[index], 0, x, y);
}

bool levelCardPoint(std::size_t index, int& x, int& y) {
    auto* levels = dynamic_cast<gcWindow_Level*>(test::loadedWindow("Levels"));
    return levels != nullptr && levels->levelGrid != nullptr && index < levels->levelGrid->items.size() &&
           cardPoint(levels->levelGrid->items[index], 0, x, y);
}

bool changePlayerPoint(int& x, int& y) {
    auto* top = dynamic_cast<gcWindow_TitleTop*>(test::loadedWindow("Title_Top"));
    if (top == nullptr || top->bigStyle.font == nullptr) {
        return false;
    }
    // The point is taken at the text's left edge, one line height below its position; the title
    // top itself then decides whether that point is over the change text, so a layout where it
    // misses gives false instead of a wrong click.
    const QEL::JS_VECTOR2 p = top->textPosition();
    x = static_cast<int>(p.x);
    y = static_cast<int>(p.y) + static_cast<int>(top->bigStyle.font->lineHeight());
    return top->isOverChangeText(x, y);
}

bool profileRowPoint(const std::wstring& shown, int& x, int& y) {
    JCWindow* players = test::loadedWindow("Players");
    auto* list = players != nullptr ? players->gui->rootWidget->findWidget<QEL::JC_GUI_LISTBOX>(4) : nullptr;
    // A row height of zero or less would put every row at the same place, so such a list gives no
    // point.
    if (list == nullptr || list->rowHeight <= 0) {
        return false;
    }
    for (std::size_t row = 0; row < list->rows.size(); ++row) {
        // The first row whose text equals the shown name exactly.
        if (list->rows[row] == shown) {
            const QEL::JS_TRANSFORM world = list->transform->world();
            // The visible rows are centred on the list's place: with its centre at y 300, rows of
            // 40 and 5 visible, the top is 200 and row 2 lands at 200 + 40 × 2.5 = 300.
            const float top = world.position.y - static_cast<float>(list->rowHeight * list->visibleRows) * 0.5f;
            x = static_cast<int>(world.position.x);
            y = static_cast<int>(top + static_cast<float>(list->rowHeight) * (static_cast<float>(row) + 0.5f));
            return true;
        }
    }
    return false;
}

gcPagesItem_Shop* shopCard(const std::string& type) {
    auto* shop = dynamic_cast<gcWindow_Shop*>(test::loadedWindow("Shop"));
    if (shop == nullptr || shop->pages() == nullptr) {
        return nullptr;
    }
    for (JCPagesItem* item : shop->pages()->items) {
        // The first card of the given type; later cards of the same type are never reached.
        if (auto* card = dynamic_cast<gcPagesItem_Shop*>(item); card != nullptr && card->type == type) {
            return card;
        }
    }
    return nullptr;
}

bool buyEnabled(const std::string& type) {
    gcPagesItem_Shop* card = shopCard(type);
    QEL::JC_GUI_OBJECT* button =
        card != nullptr && card->gui != nullptr ? card->gui->rootWidget->findById(gcPagesItem_Shop::kBuy) : nullptr;
    // False when the card, its gui or its buy widget is missing.
    return button != nullptr && button->enabled;
}

bool hintPoint(int& x, int& y) {
    gcControl_ButtonHint* hint = control<gcControl_ButtonHint>();
    // A point only while hints are left, the button is not blocked and its digit stands at its
    // shown place, not mid-slide.
    return hint != nullptr && hint->count > 0 && !hint->blocked && hint->digit.transform != nullptr &&
           at(hint->digit.transform->position, hint->shown) && worldPoint(*hint->digit.transform, x, y);
}

bool storeButtonPoint(int& x, int& y) {
    gcControl_ButtonStore* store = control<gcControl_ButtonStore>();
    // Like the hint, only once the store button stands at its shown place.
    return store != nullptr && store->button != nullptr && at(store->button->transform->position, store->shown) &&
           worldPoint(*store->button->transform, x, y);
}

bool pauseButtonPoint(int& x, int& y) {
    gcControl_ButtonPause* pause = control<gcControl_ButtonPause>();
    return pause != nullptr && pause->button != nullptr && worldPoint(*pause->button->transform, x, y);
}

std::int32_t hintCount() {
    gcControl_ButtonHint* hint = control<gcControl_ButtonHint>();
    // -1 when there is no hint control.
    return hint != nullptr ? hint->count : -1;
}

bool boardSettled() {
    // Blocked input counts as unsettled even with every cell still.
    if (gameplay().isInputBlocked()) {
        return false;
    }
    for (const gcElement* cell : gameplay().board().cells(gcProcess::ALL)) {
        if (cell->isOpening()) {
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------- clicker

Clicker::Clicker(test::GamePlayer& player, std::uint8_t button, Next next, std::function<bool()> settled,
                 std::int32_t patience)
    : player_(player), button_(button), next_(std::move(next)), settled_(std::move(settled)), patience_(patience) {}

// Each call is one frame. Phase 0 waits for a still screen and asks Next; 1 rests the pointer 8
// frames, then presses; 2 releases 2 frames later; 3 waits for settled or patience, then returns
// to 0 for the next click. Only a failed Next in phase 0 returns true.
bool Clicker::operator()() {
    const std::int32_t now = player_.frames();
    switch (phase_) {
        case 0:
            // A press that lands while a window opens or closes is taken by that window.
            if (!test::screenStill()) {
                // The first frame seen moving is kept; after kStillPatience frames of motion the
                // click goes ahead anyway, so an endless animation cannot hold the step forever.
                if (stillSince_ < 0) {
                    stillSince_ = now;
                }
                if (now - stillSince_ < test::GamePlayer::kStillPatience) {
                    return false;
                }
            }
            // Reset so the next round measures its own wait from scratch.
            stillSince_ = -1;
            if (!next_(x_, y_)) {
                return true;
            }
            test::pushMouseMove(test::GamePlayer::native(), x_, y_);
            at_ = now;
            phase_ = 1;
            return false;
        case 1:
            // The pointer rests first: a button that has just come in notices it at its next hover
            // check.
            if (now - at_ >= 8) {
                test::pushButton(test::GamePlayer::native(), true, button_, x_, y_);
                at_ = now;
                phase_ = 2;
            }
            return false;
        case 2:
            if (now - at_ >= 2) {
                test::pushButton(test::GamePlayer::native(), false, button_, x_, y_);
                at_ = now;
                phase_ = 3;
            }
            return false;
        default:
            // Patience is counted from the release; settled lets the next click come as soon as
            // this one's effect is seen.
            if (settled_() || now - at_ >= patience_) {
                phase_ = 0;
            }
            return false;
    }
}

// ------------------------------------------------------------------------------------- moves

void makeErrors(test::GamePlayer& player, std::int32_t count) {
    // The error count is taken just before each click and shared with the settled check, which
    // counts a click as an error only when the gameplay's error count has risen above it.
    auto errors = std::make_shared<std::int32_t>(0);
    auto left = std::make_shared<std::int32_t>(count);
    auto clicker = std::make_shared<Clicker>(
        player, SDL_BUTTON_RIGHT,
        [errors, left](int& x, int& y) {
            *errors = gameplay().result().errors;
            // Right clicks go on until the wanted errors are made, the level ends or no closed
            // solution cell is left.
            return *left > 0 && !gameplay().isEnded() && cellPoint(closedPictureCell(), x, y);
        },
        [errors, left] {
            if (gameplay().result().errors > *errors) {
                --*left;
                return true;
            }
            // An ended level settles too, so Next runs once more and, seeing the end, finishes the
            // step.
            return gameplay().isEnded();
        });
    player.then([clicker] { return (*clicker)(); });
}

// The largest count leaves only the end of the level or the lack of a closed cell to stop the
// clicks.
void loseByErrors(test::GamePlayer& player) { makeErrors(player, std::numeric_limits<std::int32_t>::max()); }

void solve(test::GamePlayer& player, std::int32_t cells) {
    auto target = std::make_shared<gcElement*>(nullptr);
    auto left = std::make_shared<std::int32_t>(cells);
    auto clicker = std::make_shared<Clicker>(
        player, SDL_BUTTON_LEFT,
        [target, left](int& x, int& y) {
            *target = gameplay().isEnded() || (*left)-- == 0 ? nullptr : closedPictureCell();
            return cellPoint(*target, x, y);
        },
        [target] { return (*target)->opened || gameplay().isEnded(); });
    player.then([clicker] { return (*clicker)(); });
}

void clickAt(test::GamePlayer& player, std::function<bool(int& x, int& y)> where) {
    auto done = std::make_shared<bool>(false);
    auto clicker = std::make_shared<Clicker>(
        player, SDL_BUTTON_LEFT,
        [done, where = std::move(where)](int& x, int& y) {
            // Next gives a point only on its first call; the second call returns false and ends
            // the step after one click.
            if (*done) {
                return false;
            }
            *done = true;
            if (!where(x, y)) {
                // A point that cannot be found is reported and the step ends without clicking.
                ADD_FAILURE() << "nothing to click";
                return false;
            }
            return true;
        },
        [] { return true; });
    player.then([clicker] { return (*clicker)(); });
}

void clickUntilShown(test::GamePlayer& player, Clicker::Next where, const std::string& window) {
    // Next offers the point only while the window is hidden, and each click waits up to 60 frames
    // for it, so the click is repeated until the window shows.
    auto clicker = std::make_shared<Clicker>(
        player, SDL_BUTTON_LEFT,
        [where = std::move(where), window](int& x, int& y) { return !test::isVisible(window) && where(x, y); },
        [window] { return test::isVisible(window); }, 60);
    // A window that opens on the press is there before the release: the click ends first.
    player.then([clicker, window] {
        (*clicker)();
        return test::isVisible(window) && clicker->released();
    });
    player.waitShown(window);
}

void clickUntilShown(test::GamePlayer& player, int x, int y, const std::string& window) {
    // The same with a fixed screen point.
    clickUntilShown(
        player,
        [x, y](int& atX, int& atY) {
            atX = x;
            atY = y;
            return true;
        },
        window);
}

void clickShopBuy(test::GamePlayer& player, const std::string& type) {
    // The buy button of the card of that type, found when the click runs.
    clickAt(player, [type](int& x, int& y) { return cardPoint(shopCard(type), gcPagesItem_Shop::kBuy, x, y); });
}

void openPauseMenu(test::GamePlayer& player) {
    // The pause button is clicked only on a settled, unpaused board, and again until the pause
    // menu shows.
    player.waitFor([] { return boardSettled() && !gameplay().isPaused(); });
    clickUntilShown(player, pauseButtonPoint, "GP_Menu");
}

void newProfile(test::GamePlayer& player, const std::string& name) {
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    // Title widget 1 opens the name entry, and widget 3 of the entry confirms the typed name.
    player.clickWidget("Title", 1);
    player.waitShown("Players_EditBox");
    player.type(name);
    player.clickWidget("Players_EditBox", 3);
    player.waitShown("Packs");
    // The step ends only once the fade transition between screens is hidden.
    player.waitFor([] { return !test::isVisible(gcGame::kFadeTransition); });
}

void startFirstLevel(test::GamePlayer& player, const std::string& profileName) {
    newProfile(player, profileName);
    // The first pack card, then its first level with the tutorial question answered.
    clickAt(player, [](int& x, int& y) { return packCardPoint(0, x, y); });
    startLevelFromList(player, 0, true);
}

void exitFromTitle(test::GamePlayer& player) {
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    // Title widget 3 asks to exit, and the confirmation is answered yes.
    player.clickWidget("Title", 3);
    player.waitShown("Confirm_Exit");
    player.clickWidget("Confirm_Exit", JCWindow_Confirm::kYesId);
}

void startLevelFromList(test::GamePlayer& player, std::size_t index, bool tutorialQuestion) {
    player.waitShown("Levels");
    // Ten frames after Levels shows, so the cards have their places before one is located.
    player.waitFrames(10);
    clickAt(player, [index](int& x, int& y) { return levelCardPoint(index, x, y); });
    if (tutorialQuestion) {
        player.waitShown("GP_Tutorial_Question");
        // Widget 4 of the tutorial question is clicked when the level asks it.
        player.clickWidget("GP_Tutorial_Question", 4);
    }
    player.waitShown("GP_Start");
    player.clickWidget("GP_Start", 1);
    // Ends ten frames after the level is active, unpaused and its start window hidden.
    player.waitFor([] { return !test::isVisible("GP_Start") && gameplay().isActive() && !gameplay().isPaused(); });
    player.waitFrames(10);
}

void waitShownPastTrophies(test::GamePlayer& player, const std::string& window) {
    // The window counts as reached once fully shown and quiet as below.
    waitPastTrophies(player, [window] { return test::fullyShown(window); });
}

void waitPastTrophies(test::GamePlayer& player, std::function<bool()> reached) {
    // The closer clicks widget 1 of Trophy_Get whenever that window is fully shown, and waits up
    // to 60 frames for it to go.
    auto closer = std::make_shared<Clicker>(
        player, SDL_BUTTON_LEFT,
        [](int& x, int& y) { return test::fullyShown("Trophy_Get") && test::widgetPoint("Trophy_Get", 1, x, y); },
        [] { return !test::isVisible("Trophy_Get"); }, 60);
    // An announcement comes once the finish window has left the stack: the window counts as shown
    // when it has stayed so, with no announcement, for a while.
    auto quietSince = std::make_shared<std::int32_t>(-1);
    player.then([&player, closer, reached = std::move(reached), quietSince] {
        // Quiet needs the target reached, no trophy or finish window visible and the closer
        // between clicks.
        const bool quiet = reached() && !test::isVisible("Trophy_Get") &&
                           !test::isVisible("GP_Finish") && closer->idle();
        if (!quiet) {
            *quietSince = -1;
            (*closer)();
            return false;
        }
        if (*quietSince < 0) {
            *quietSince = player.frames();
        }
        // Any interruption resets the count, so 30 quiet frames in a row are needed.
        return player.frames() - *quietSince >= 30;
    });
}

void storePurchase(test::GamePlayer& player, const std::string& picturePrefix, bool& sawFail) {
    player.waitFor([] { return test::runningGame()->isPurchaseRunning(); });
    player.waitFrames(20);
    player.capture(picturePrefix + "_running");
    player.waitShown("purchase_success");
    // sawFail is captured by reference, so the caller's flag must outlive the run; it records
    // whether the failure window was also visible when the success window showed.
    player.act([&sawFail] { sawFail = sawFail || test::isVisible("purchase_fail"); });
    player.capture(picturePrefix + "_success");
    // Widget 3 of the success window closes it.
    player.clickWidget("purchase_success", 3);
    player.waitGone("purchase_success");
}

namespace {

// The top and bottom of a label's text, centred on its place.
std::pair<float, float> textSpan(const QEL::JC_GUI_WLABEL& label) {
    // Empty text has no lines; otherwise one more than its newlines. Two lines of height 20
    // centred at y 100 span 80 to 120.
    const auto lines = label.text.empty() ? 0 : 1 + std::count(label.text.begin(), label.text.end(), L'\n');
    const float height = static_cast<float>(lines * label.font.lineHeight());
    return {label.transform->position.y - height / 2.0f, label.transform->position.y + height / 2.0f};
}

}  // namespace

NoticeText noticeText(const std::string& window) {
    NoticeText notice;
    auto* confirm = dynamic_cast<JCWindow_Confirm*>(test::loadedWindow(window));
    // The notice stays as default-built when the window is not a confirm window or has no message.
    if (confirm == nullptr || confirm->message == nullptr) {
        return notice;
    }
    QEL::JC_GUI_OBJECT* root = confirm->gui->rootWidget;
    auto* folder = root->findWidget<QEL::JC_GUI_WLABEL>(gcGame::kNoticeFolderId);
    auto* title = root->findWidget<QEL::JC_GUI_WLABEL>(12);
    auto* button = root->findById(JCWindow_Confirm::kYesId);
    // The folder label, title label 12 and Yes button are all needed for the layout checks below.
    if (folder == nullptr || title == nullptr || button == nullptr) {
        return notice;
    }
    notice.folder = folder->text;
    // The message and folder joined by a newline, as shown on screen.
    notice.text = confirm->message->text + L"\n" + folder->text;
    notice.fitsCard = true;
    for (const QEL::JC_GUI_WLABEL* label : {confirm->message, folder}) {
        std::size_t start = 0;
        // Split at each newline; start may equal the size, so a text ending in a newline also
        // checks the empty last line, e.g. "ab\n" checks "ab" and then "".
        while (start <= label->text.size()) {
            const std::size_t end = std::min(label->text.find(L'\n', start), label->text.size());
            const std::wstring line = label->text.substr(start, end - start);
            // Any one line wider than the notice width makes fitsCard false.
            notice.fitsCard = notice.fitsCard && label->font.lineWidth(line.c_str()) <= gcGame::kNoticeWidth;
            start = end + 1;
        }
    }
    // The button is 56 pixels tall; the title's script rises and falls within its line.
    const float titleBottom = textSpan(*title).second;
    // Half the 56-pixel button above its centre.
    const float buttonTop = button->transform->position.y - 28.0f;
    const float messageTop = textSpan(*confirm->message).first;
    const float textBottom = folder->text.empty() ? textSpan(*confirm->message).second : textSpan(*folder).second;
    // Clear when the message starts below the title, the text ends above the button and, with a
    // folder shown, the message ends above the folder.
    notice.clearOfTitleAndButton = messageTop >= titleBottom && textBottom <= buttonTop &&
                                   (folder->text.empty() || textSpan(*confirm->message).second <= textSpan(*folder).first);
    return notice;
}

std::string unbroken(const std::wstring& text) {
    std::string flat;
    for (const wchar_t c : text) {
        if (c != L'\n') {
            // Each wide character is cast to char, so characters outside that range do not keep
            // their value.
            flat += static_cast<char>(c);
        }
    }
    return flat;
}

}  // namespace run

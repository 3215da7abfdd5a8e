/*
 * Drives the title screen and the greeting line above it, and holds the helpers both use to ask
 * for a name and create a profile. Play, options and the change text check for a current profile
 * first; without one they open the name entry, and its result closure creates the profile, selects
 * it, saves, and then carries on with the original action. Play covers the screen with the fade
 * window, and the fade's onShown closure hides the title and opens the packs. The greeting line
 * reads its colours, offset and two fonts from settings, measures the change text when activated,
 * and turns mouse movement into the highlight that a left release then acts on.
 */
#include "game/screens/title.h"

#include <cmath>
#include <cstdlib>

#include <pugixml.hpp>

#include "engine/core/engine.h"
#include "engine/resources/string_table.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/screens/screens_context.h"

namespace {

// Registers both window classes under these type names, so a layout naming either type creates the
// matching class.
const JS_WINDOW_TYPE_REGISTRAR<gcWindow_Title> kTitleRegistrar("GG_WINDOW_TITLE");
const JS_WINDOW_TYPE_REGISTRAR<gcWindow_TitleTop> kTitleTopRegistrar("GG_WINDOW_TITLE_TOP");

constexpr const char* kTitleTop = "Title_Top";
constexpr const char* kNameEntry = "Players_EditBox";
constexpr const char* kOptions = "Options";
constexpr const char* kConfirmExit = "Confirm_Exit";
constexpr const char* kPlayers = "Players";
constexpr std::int32_t kLeftButton = 1;

gcAppServices* hub() { return screenContext().services(); }

bool hasCurrentPlayer() {
    const gcAppServices* services = hub();
    return services != nullptr && services->players.current() != nullptr;
}

bool validateName(void*, const std::wstring& name) { return playerNameFree(name); }

// Shows the name entry with the result closure and the shared validator; false when there is no
// such window.
bool showNameEntry(JCWindowManager* manager, Closure<void(bool, const std::wstring&)> result) {
    if (manager == nullptr) {
        return false;
    }
    JCWindow* window = manager->show(kNameEntry, false);
    auto* entry = dynamic_cast<JCWindow_Editbox*>(window);
    if (entry == nullptr) {
        // A window that is not an edit box still counts as shown, but it gets no result closure or
        // validator.
        return window != nullptr;
    }
    entry->result = result;
    // Every name entry opened through here shares this validator, so a name already used by a
    // profile is refused.
    entry->validator = Closure<bool(const std::wstring&)>(nullptr, &validateName);
    return true;
}

// A profile of the accepted name becomes current and everything is saved; false when the name
// was refused or no profile could be made.
bool makeCurrentPlayer(bool accepted, const std::wstring& name) {
    gcAppServices* services = hub();
    // A cancelled entry arrives here with accepted false, so nothing is created and the caller's
    // follow-up step is skipped.
    if (!accepted || services == nullptr || services->game == nullptr) {
        return false;
    }
    gcPlayer* player = services->game->createPlayer(name);
    if (player == nullptr) {
        return false;
    }
    // The new profile is selected before saveAll, so the save already includes it as the current
    // one.
    services->players.selectPlayer(player);
    services->game->saveAll();
    return true;
}

// Parses hexadecimal text; for example "FF00FF00" gives 0xFF00FF00, an optional "0x" prefix is
// accepted, and text that cannot be parsed gives 0.
std::uint32_t readHex(const char* text) { return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16)); }

}  // namespace

bool playerNameFree(const std::wstring& name) {
    const gcAppServices* services = hub();
    // Without the services hub, every name counts as free.
    return services == nullptr || services->players.findByName(name) == nullptr;
}

std::wstring shownPlayerName(const std::wstring& name) {
    std::wstring shown;
    for (const wchar_t c : name) {
        // The length is checked before each character is added, so at most kShownNameLength
        // characters are kept; dropped control characters do not count toward that limit.
        if (shown.size() == kShownNameLength) {
            break;
        }
        // Drops C0 controls, DEL with the C1 range, and the Unicode line and paragraph separators;
        // for example "Ann\nMarie" is shown as "AnnMarie".
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
        if (!control) {
            shown.push_back(c);
        }
    }
    return shown;
}

// ------------------------------------------------------------------------------------ title

gcWindow_Title::~gcWindow_Title() = default;

void gcWindow_Title::onBeforeShow() {
    if (manager != nullptr) {
        manager->show(kTitleTop, false);
    }
}

void gcWindow_Title::onHideStarted() {
    if (manager == nullptr) {
        return;
    }
    // Hidden immediately, so the greeting does not stay on screen while the title fades out.
    if (JCWindow* top = manager->findVisible(kTitleTop)) {
        top->hide(true);
    }
}

std::int32_t gcWindow_Title::onButtonClicked(std::int32_t id) {
    switch (id) {
        case kPlayId:
            // Play without a profile asks for a name first, and onPlayName continues to the packs
            // once a profile exists.
            if (hasCurrentPlayer()) {
                fadeToPacks();
            } else {
                askName(Closure<void(bool, const std::wstring&)>::member<&gcWindow_Title::onPlayName>(this));
            }
            break;
        case kOptionsId:
            if (hasCurrentPlayer()) {
                if (manager != nullptr) {
                    manager->show(kOptions, false);
                }
            } else {
                askName(Closure<void(bool, const std::wstring&)>::member<&gcWindow_Title::onOptionsName>(this));
            }
            break;
        case kExitId:
            if (manager != nullptr) {
                if (auto* confirm = dynamic_cast<JCWindow_Confirm*>(manager->show(kConfirmExit, false))) {
                    confirm->boolResult = Closure<void(bool)>::member<&gcWindow_Title::onExitAnswer>(this);
                }
            }
            break;
        default:
            break;
    }
    return 0;
}

void gcWindow_Title::askName(Closure<void(bool, const std::wstring&)> result) { showNameEntry(manager, result); }

void gcWindow_Title::onPlayName(bool accepted, const std::wstring& name) {
    if (makeCurrentPlayer(accepted, name)) {
        fadeToPacks();
    }
}

void gcWindow_Title::onOptionsName(bool accepted, const std::wstring& name) {
    if (makeCurrentPlayer(accepted, name) && manager != nullptr) {
        manager->show(kOptions, false);
    }
}

void gcWindow_Title::onExitAnswer(bool yes) {
    if (yes) {
        // Clears the application's running flag only when the exit dialog was answered yes.
        QEL::appSettings().running = false;
    }
}

void gcWindow_Title::fadeToPacks() {
    if (manager == nullptr) {
        return;
    }
    // If the fade window cannot be shown, nothing happens and the title stays.
    if (JCWindow* fade = manager->show(gcGame::kFadeTransition, false)) {
        fade->closures.onShown = Closure<void()>::member<&gcWindow_Title::onFadeShown>(this);
    }
}

// Runs while the fade covers the screen: the title is hidden at once behind it, the packs open,
// and then the fade is hidden and its closure cleared so a later fade does not open the packs
// again.
void gcWindow_Title::onFadeShown() {
    if (JCWindow* self = manager->findVisible(name)) {
        self->hide(true);
    }
    if (gcAppServices* services = hub(); services != nullptr && services->game != nullptr) {
        services->game->openPacks();
    }
    if (JCWindow* fade = manager->findVisible(gcGame::kFadeTransition)) {
        fade->hide(false);
        fade->closures.onShown = {};
    }
}

// ------------------------------------------------------------------------------------ greeting line

gcWindow_TitleTop::~gcWindow_TitleTop() = default;

void gcWindow_TitleTop::onLoadSettings(const pugi::xml_node& settings) {
    // When the attribute is missing, the highlight colour keeps its default of opaque white.
    if (const pugi::xml_attribute a = settings.attribute("text_color_highlight")) {
        highlightColor = readHex(a.value());
    }
    if (const pugi::xml_attribute a = settings.attribute("shift")) {
        shift.parse(a.value());
    }
    const gcAppServices* services = hub();
    const JCFontLibrary::FontMap* fonts = services != nullptr ? &services->fonts.fonts() : nullptr;
    mediumStyle.load(settings.child("font_med"), fonts);
    bigStyle.load(settings.child("font_big"), fonts);
    normalColor = mediumStyle.color;
    // The change text starts in the normal colour, which is the medium style's own colour.
    changeColor = normalColor;
}

void gcWindow_TitleTop::onGuiLoaded(const pugi::xml_node&) {
    QEL::JC_GUI_OBJECT* widget = gui->rootWidget->findById(kAnchorId);
    // Without widget 1, textPosition uses the shift alone, measured from the origin.
    anchor = widget != nullptr ? widget->transform : nullptr;
}

void gcWindow_TitleTop::onActivated() {
    const gcAppServices* services = hub();
    // Without services, the string key itself is shown as the change text.
    changeText = services != nullptr ? services->strings.getWide("label_change_player") : L"label_change_player";
    if (mediumStyle.font != nullptr) {
        // The half sizes centre the hit box on the text position; for example, a change text 120
        // wide gives a halfChangeWidth of 60.
        halfChangeWidth = static_cast<float>(mediumStyle.font->lineWidth(changeText.c_str())) / 2.0f;
        halfLineHeight = static_cast<float>(mediumStyle.font->lineHeight()) / 2.0f;
    }
}

void gcWindow_TitleTop::onRefresh() {
    const gcAppServices* services = hub();
    if (services == nullptr) {
        return;
    }
    if (const JCPlayer* player = services->players.current()) {
        greeting = services->strings.getWide("label_hello_player_with_name");
        playerName = shownPlayerName(player->name());
    } else {
        greeting = services->strings.getWide("label_hello_player");
        playerName.clear();
    }
}

QEL::JS_VECTOR2 gcWindow_TitleTop::textPosition() const {
    QEL::JS_VECTOR2 p;
    if (anchor != nullptr) {
        const QEL::JS_TRANSFORM world = anchor->world();
        p.x = world.position.x;
        p.y = world.position.y;
    }
    p.x += shift.x;
    p.y += shift.y;
    return p;
}

void gcWindow_TitleTop::draw() {
    JCWindow::draw();
    const QEL::JS_VECTOR2 p = textPosition();
    if (QEL::JC_WFONT* big = bigStyle.font) {
        // The greeting holds the whole name, however long it is.
        const auto needed = static_cast<std::int32_t>(greeting.size() + playerName.size());
        // The font's reserve only grows, up to the combined length of greeting and name, so a long
        // name is never cut off when printed.
        if (big->reserved() < needed) {
            big->reserve(needed);
        }
        big->setColor(bigStyle.color);
        big->setAnchor(bigStyle.anchor);
        big->print(p.x, p.y, greeting.c_str(), playerName.c_str());
    }
    if (QEL::JC_WFONT* medium = mediumStyle.font) {
        // The change text goes one big-font line below the greeting, or at the same point when
        // there is no big font.
        const float below = bigStyle.font != nullptr ? static_cast<float>(bigStyle.font->lineHeight()) : 0.0f;
        medium->setColor(changeColor);
        medium->setAnchor(mediumStyle.anchor);
        // Printed as it stands: the text is no format.
        medium->print(p.x, p.y + below, L"%s", changeText.c_str());
    }
}

bool gcWindow_TitleTop::isOverChangeText(std::int32_t x, std::int32_t y) const {
    const QEL::JS_VECTOR2 p = textPosition();
    const float big = bigStyle.font != nullptr ? static_cast<float>(bigStyle.font->lineHeight()) : 0.0f;
    const float x0 = p.x;
    // Worked example: with the text at (400,300), halfChangeWidth 60, halfLineHeight 10 and a big
    // line of 40, y0 is 307, so the pointer must lie strictly inside x 340 to 460 and y 297 to
    // 357.
    const float y0 = p.y + 0.7f * halfLineHeight;
    const auto mx = static_cast<float>(x);
    const auto my = static_cast<float>(y);
    return std::trunc(x0 - halfChangeWidth) < mx && mx < std::trunc(x0 + halfChangeWidth) &&
           std::trunc(y0 - halfLineHeight) < my && my < std::trunc(y0 + halfLineHeight + big);
}

QEL::JS_GUI_EVENT* gcWindow_TitleTop::onMouseMove() {
    // A window covered by a modal one takes no input: its text stays as the cover left it.
    if (covered_) {
        return nullptr;
    }
    // The base does nothing while the window is in transition.
    QEL::JS_GUI_EVENT* event = JCWindow::onMouseMove();
    const QEL::JS_POINT* mouse = QEL::gEngineCallbacks.mousePoint;
    const bool hovered = mouse != nullptr && isOverChangeText(mouse->x, mouse->y);
    // Highlighting is only a colour change; highlighted() compares it with highlightColor, and
    // both onMouseUp and onButtonClicked test that comparison.
    changeColor = hovered ? highlightColor : normalColor;
    return event;
}

QEL::JS_GUI_EVENT* gcWindow_TitleTop::onMouseUp(std::int32_t key) {
    QEL::JS_GUI_EVENT* event = JCWindow::onMouseUp(key);
    // The base release is handled first; a left release while the change text is highlighted then
    // acts as a click on id 2.
    if (key == kLeftButton && highlighted()) {
        onButtonClicked(kChangeId);
    }
    return event;
}

void gcWindow_TitleTop::onCovered() {
    covered_ = true;
    // Resetting the colour removes the highlight, so a click that arrives while covered is refused
    // by onButtonClicked.
    changeColor = normalColor;
}

void gcWindow_TitleTop::onUncovered() { covered_ = false; }

std::int32_t gcWindow_TitleTop::onButtonClicked(std::int32_t id) {
    // Any other id, or a click made without the highlight, is ignored.
    if (id != kChangeId || !highlighted() || manager == nullptr) {
        return 0;
    }
    if (hasCurrentPlayer()) {
        manager->show(kPlayers, false);
    } else {
        // Without a profile, the name entry opens first; onChangeName then opens the profile list
        // once a profile has been created.
        showNameEntry(manager, Closure<void(bool, const std::wstring&)>::member<&gcWindow_TitleTop::onChangeName>(this));
    }
    return 0;
}

void gcWindow_TitleTop::onChangeName(bool accepted, const std::wstring& name) {
    if (makeCurrentPlayer(accepted, name) && manager != nullptr) {
        manager->show(kPlayers, false);
    }
}

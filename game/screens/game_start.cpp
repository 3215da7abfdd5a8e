/*
 * The card shown at a level's start. Before it shows, it pauses the level, prints the level number
 * and sets one tip, whose string-table key comes from the settings entry named by a random index.
 * Hiding it resumes the level and asks the game's tutorials for step 0 of the current level. The
 * settings are loaded once from the window description and read again each time the card shows.
 */
#include "game/screens/game_start.h"

#include "engine/core/random.h"
#include "engine/resources/string_table.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/game.h"

#include <string>

namespace {

const JS_WINDOW_TYPE_REGISTRAR<gcWindow_GameStart> registrar("TWindow_GameStart");

}  // namespace

gcWindow_GameStart::~gcWindow_GameStart() = default;

void gcWindow_GameStart::onLoadSettings(const pugi::xml_node& element) {
    settings.loadXml(element);
}

std::optional<std::uint32_t> gcWindow_GameStart::tipIndex(std::size_t count) {
    if (count == 0) {
        return std::nullopt;
    }
    // The generator is seeded for any non-zero count, the single-entry case included.
    QEL::randomSeedFromFrameTimer();
    if (count == 1) {
        return 0u;
    }
    // Example: 4 entries give randomNext() % 3, so the index is 0, 1 or 2.
    return QEL::randomNext() % static_cast<std::uint32_t>(count - 1);
}

void gcWindow_GameStart::onBeforeShow() {
    send("gameplay::pause");
    QEL::JC_GUI_OBJECT* root = gui->rootWidget;
    if (auto* number = root->findWidget<QEL::JC_GUI_WLABEL>(kNumberId)) {
        number->showFormatted(kFormatCapacity, levelNumber());
    }
    auto* tip = root->findWidget<QEL::JC_GUI_WLABEL>(kTipId);
    if (tip == nullptr) {
        return;
    }
    const std::optional<std::uint32_t> index = tipIndex(settings.size());
    // The key is the decimal text of the index ("0", "1", ...). When there is no entry, the tip
    // label keeps its previous text.
    const JCProperty* key = index ? settings.find(std::to_string(*index)) : nullptr;
    if (key == nullptr) {
        return;
    }
    const JCStringTable* strings = manager != nullptr ? manager->strings : nullptr;
    // Without a string table, the raw key is shown as the tip.
    tip->setText(strings != nullptr ? strings->find(key->text()) : key->text());
}

void gcWindow_GameStart::onHidden() {
    send("gameplay::resume");
    gcGame* running = theGame();
    if (running == nullptr || running->tutorials() == nullptr) {
        return;
    }
    const JCPropertyMap* level = currentLevel();
    const JCProperty* levelName = level != nullptr ? level->find("name") : nullptr;
    // A level without a "name" property passes an empty name to the tutorials.
    running->tutorials()->showStep(levelName != nullptr ? levelName->text() : std::string(), 0);
}

std::int32_t gcWindow_GameStart::onButtonClicked(std::int32_t id) {
    if (id == kCloseId) {
        hideWhenVisible();
    }
    return 0;
}

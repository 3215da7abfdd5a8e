// The trophy list, its cards and the announcement of a won trophy.
#include "game/screens/trophy_windows.h"

#include "engine/core/text.h"
#include "engine/graphics/font.h"
#include "engine/ui/label.h"
#include "engine/ui/page_number.h"
#include "engine/ui/widget.h"
#include "game/app/app_context.h"
#include "game/screens/screens_context.h"
#include "game/app/game.h"
#include "game/app/trophies.h"

#include <pugixml.hpp>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kTrophyTitle = "Trophy_Title";

gcAppServices* services() { return screenContext().services(); }

QEL::G_TROPHY* findTrophy(const std::string& name) {
    gcAppServices* hub = services();
    return hub != nullptr ? hub->trophies.find(name) : nullptr;
}

std::wstring localized(const std::string& key) {
    gcAppServices* hub = services();
    return hub != nullptr ? hub->strings.getWide(key) : QEL::utf8ToWide(key);
}

QEL::JS_VECTOR2 readShift(const pugi::xml_node& element) {
    QEL::JS_VECTOR2 shift;
    if (const pugi::xml_attribute attribute = element.attribute("shift")) {
        std::sscanf(attribute.value(), "%f %f", &shift.x, &shift.y);
    }
    return shift;
}

// A picture takes a new texture: one holding a loaded texture lets it go and takes the new one.
void retexture(QEL::JC_GUI_IMAGE* picture, const std::string& name) {
    if (picture == nullptr) {
        return;
    }
    picture->setTextureName(name);
    picture->loadResources();
}

}  // namespace

// ------------------------------------------------------------------------------ the card

gcPagesItem_Trophy::gcPagesItem_Trophy(const pugi::xml_node& element, std::int32_t index, const JCStringTable* strings)
    : JCPagesItem(element, index, strings) {
    addHandler(QEL::kEventTrophyAchieved,
               Closure<QEL::TrophyAchievedSignature>::member<&gcPagesItem_Trophy::onTrophyAchieved>(this));
    if (gcAppServices* hub = services()) {
        hub->events.addListener(this);
    }
}

QEL::G_TROPHY* gcPagesItem_Trophy::trophy() const {
    const JCProperty* name = propertyConst("trophy");
    return name != nullptr ? findTrophy(name->text()) : nullptr;
}

void gcPagesItem_Trophy::open() {
    JCPagesItem::open();
    QEL::G_TROPHY* shown = trophy();
    if (shown == nullptr || gui == nullptr) {
        return;
    }
    QEL::JC_GUI_OBJECT* root = gui->rootWidget;
    if (auto* name = root->findWidget<QEL::JC_GUI_WLABEL>(kName)) {
        name->setPlainText(localized(shown->name));
    }
    if (auto* description = root->findWidget<QEL::JC_GUI_WLABEL>(kDescription)) {
        description->setPlainText(localized(shown->description));
    }
    if (auto* bonus = root->findWidget<QEL::JC_GUI_WLABEL>(kBonus)) {
        bonus->setPlainText(std::to_wstring(shown->bonus));
    }
    retexture(root->findWidget<QEL::JC_GUI_IMAGE>(kAchievedPicture), shown->openPicture.textureName());
    retexture(root->findWidget<QEL::JC_GUI_IMAGE>(kNotAchievedPicture), shown->closedPicture.textureName());
    setAchievedLook(shown->achieved);
}

void gcPagesItem_Trophy::refresh() {
    if (QEL::G_TROPHY* shown = trophy()) {
        setAchievedLook(shown->achieved);
    }
}

void gcPagesItem_Trophy::setAchievedLook(bool achieved) {
    setGuiVisible(kAchievedPicture, achieved);
    setGuiVisible(kNotAchievedPicture, !achieved);
}

void gcPagesItem_Trophy::onTrophyAchieved(QEL::G_TROPHY* achieved) {
    const JCProperty* name = propertyConst("trophy");
    if (achieved != nullptr && name != nullptr && achieved->name == name->text()) {
        setAchievedLook(achieved->achieved);
    }
}

// ------------------------------------------------------------------------------ the list

JCPagesItem* gcWindow_Trophy::createItem(const pugi::xml_node& element, std::int32_t index) {
    gcAppServices* hub = services();
    return new gcPagesItem_Trophy(element, index, hub != nullptr ? &hub->strings : nullptr);
}

void gcWindow_Trophy::onLoadAttributes(const pugi::xml_node& element) {
    const pugi::xml_node pages = element.child("pages");
    if (!pages) {
        return;
    }
    indicatorId_ = pages.attribute("gui").as_int(-1);
    grid_ = new JCPages;
    grid_->ownerDelegate = this;
    grid_->loadFile(pages.attribute("file").value());
    grid_->transform.parent = &placement.transform;
    grid_->slideEffect.enabled = screenContext().isMobilePlatform() && grid_->indicatorTurning;
    objects.add(grid_);
}

void gcWindow_Trophy::onGuiLoaded(const pugi::xml_node&) {
    if (grid_ != nullptr && indicatorId_ >= 0) {
        grid_->setPageNumber(gui->rootWidget->findWidget<QEL::JCGUI_PageNumber>(indicatorId_));
    }
}

void gcWindow_Trophy::setPageOnly(bool pageOnly) {
    if (grid_ != nullptr) {
        grid_->pageOnly = pageOnly;
        grid_->rebuildDrawList();
    }
}

void gcWindow_Trophy::onBeforeShow() {
    if (gcAppServices* hub = services()) {
        hub->windows.show(kTrophyTitle);
    }
    setPageOnly(true);
}

void gcWindow_Trophy::onHideStarted() { setPageOnly(true); }
void gcWindow_Trophy::onShown() { setPageOnly(false); }
void gcWindow_Trophy::onHidden() { setPageOnly(false); }

void gcWindow_Trophy::onRefresh() {
    if (grid_ != nullptr) {
        grid_->refreshItems();
    }
}

// ------------------------------------------------------------------------------ the announcement

void gcWindow_TrophyGet::loadText(const pugi::xml_node& element, Text& text) {
    gcAppServices* hub = services();
    text.loaded = element && hub != nullptr && text.style.load(element, &hub->fonts.fonts());
    text.shift = readShift(element);
}

void gcWindow_TrophyGet::onLoadSettings(const pugi::xml_node& settings) {
    loadText(settings.child("fontTitle"), titleStyle_);
    loadText(settings.child("fontDescription"), descriptionStyle_);
}

void gcWindow_TrophyGet::onGuiLoaded(const pugi::xml_node&) {
    picture_ = gui->rootWidget->findWidget<QEL::JC_GUI_IMAGE>(kPicture);
    bonus_ = gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(kBonus);
}

void gcWindow_TrophyGet::onBeforeShow() {
    if (pending_.empty()) {
        return;
    }
    shown_ = pending_.back();
    pending_.pop_back();
    title_ = localized(shown_->name);
    description_ = localized(shown_->description);
    if (picture_ != nullptr) {
        picture_->setTextureName(shown_->openPicture.textureName());
    }
    if (bonus_ != nullptr) {
        // The label's first text is the format of every bonus after it.
        bonus_->showFormatted(kBonusCapacity, shown_->bonus);
    }
    gcAppServices* hub = services();
    gcGame* game = hub != nullptr ? hub->game : nullptr;
    if (game != nullptr) {
        const gcGameplay& level = game->gameplay();
        pausedLevel_ = level.isActive() && !level.isPaused();
        game->sendCommand("gameplay::pause");
    }
}

void gcWindow_TrophyGet::print(const Text& text, const std::wstring& line, const QEL::JS_VECTOR2& origin) const {
    QEL::JC_WFONT* font = text.loaded ? text.style.font : nullptr;
    if (font == nullptr || line.empty()) {
        return;
    }
    if (font->reserved() < static_cast<std::int32_t>(line.size())) {
        font->reserve(static_cast<std::int32_t>(line.size()));
    }
    font->setColor(text.style.color);
    font->setAnchor(text.style.anchor);
    // Names and descriptions are shown as they stand, never read as formats.
    font->print(origin.x + text.shift.x, origin.y + text.shift.y, L"%s", line.c_str());
}

void gcWindow_TrophyGet::onAfterDraw() {
    if (shown_ == nullptr) {
        return;
    }
    const QEL::JS_TRANSFORM world = placement.transform.world();
    const QEL::JS_VECTOR2 origin{world.position.x, world.position.y};
    print(titleStyle_, title_, origin);
    print(descriptionStyle_, description_, origin);
}

std::int32_t gcWindow_TrophyGet::onButtonClicked(std::int32_t id) {
    if (id == kClose && manager != nullptr) {
        if (JCWindow* window = manager->findVisible(kName)) {
            window->hide(false);
        }
    }
    return 0;
}

void gcWindow_TrophyGet::onHidden() {
    const bool resume = pausedLevel_;
    pausedLevel_ = false;
    gcAppServices* hub = services();
    gcGame* game = hub != nullptr ? hub->game : nullptr;
    // Only a pause of this window's own is undone: a level paused by the pause menu or the shop
    // stays paused under them.
    if (resume && game != nullptr && game->gameplay().isActive()) {
        game->sendCommand("gameplay::resume");
    }
}

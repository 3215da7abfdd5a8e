#pragma once
// The trophies on screen: the trophy list ("Trophy"), a paged grid of one card per trophy that
// follows achievements as they happen, and the announcement of a newly won trophy ("Trophy_Get"),
// which pauses a running level while it is up.

#include "engine/core/events.h"
#include "engine/graphics/font_library.h"
#include "engine/ui/pages.h"
#include "engine/ui/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QEL {
class G_TROPHY;
class JC_GUI_IMAGE;
class JC_GUI_WLABEL;
}  // namespace QEL

// One trophy's card: not-achieved picture (widget 0), achieved picture (1), name (2), description
// (3) and bonus (4); its property "trophy" names the trophy. It hears every achievement for its
// whole life, also while the list is hidden.
class gcPagesItem_Trophy : public JCPagesItem, public QEL::gListener {
public:
    static constexpr std::int32_t kNotAchievedPicture = 0;
    static constexpr std::int32_t kAchievedPicture = 1;
    static constexpr std::int32_t kName = 2;
    static constexpr std::int32_t kDescription = 3;
    static constexpr std::int32_t kBonus = 4;

    gcPagesItem_Trophy(const pugi::xml_node& element, std::int32_t index, const JCStringTable* strings);

    // The resources, then the trophy's texts and pictures; a card whose trophy does not exist shows
    // its widgets as they are.
    void open() override;
    void refresh() override;
    // The achieved picture when the trophy is achieved, the other one when not.
    void setAchievedLook(bool achieved);

    QEL::G_TROPHY* trophy() const;

private:
    void onTrophyAchieved(QEL::G_TROPHY* trophy);
};

class gcWindow_Trophy : public JCWindow, public JIPagesDelegate {
public:
    gcWindow_Trophy() = default;

    JCPagesItem* createItem(const pugi::xml_node& element, std::int32_t index) override;

    void onLoadAttributes(const pugi::xml_node& element) override;
    void onGuiLoaded(const pugi::xml_node& gui) override;
    void onBeforeShow() override;
    void onHideStarted() override;
    void onShown() override;
    void onHidden() override;
    void onRefresh() override;
    std::int32_t onButtonClicked(std::int32_t) override { return 0; }

    // Null for a window file without "pages"; owned by the object list.
    JCPages* grid() const { return grid_; }

private:
    void setPageOnly(bool pageOnly);

    JCPages* grid_ = nullptr;
    std::int32_t indicatorId_ = -1;
};

class gcWindow_TrophyGet : public JCWindow {
public:
    static constexpr const char* kName = "Trophy_Get";
    static constexpr std::int32_t kClose = 1;
    static constexpr std::int32_t kPicture = 2;
    static constexpr std::int32_t kBonus = 3;
    // The longest bonus text.
    static constexpr std::size_t kBonusCapacity = 200;

    gcWindow_TrophyGet() = default;

    // A trophy to announce; the last one added shows first.
    void addPending(QEL::G_TROPHY* trophy) { pending_.push_back(trophy); }
    const std::vector<QEL::G_TROPHY*>& pending() const { return pending_; }
    // The trophy on screen; null before the first show.
    QEL::G_TROPHY* shownTrophy() const { return shown_; }
    const std::wstring& titleText() const { return title_; }
    const std::wstring& descriptionText() const { return description_; }

    void onLoadSettings(const pugi::xml_node& settings) override;
    void onGuiLoaded(const pugi::xml_node& gui) override;
    void onBeforeShow() override;
    void onAfterDraw() override;
    std::int32_t onButtonClicked(std::int32_t id) override;
    void onHidden() override;

private:
    struct Text {
        JCTextStyle style;
        QEL::JS_VECTOR2 shift;
        bool loaded = false;
    };
    static void loadText(const pugi::xml_node& element, Text& text);
    void print(const Text& text, const std::wstring& line, const QEL::JS_VECTOR2& origin) const;

    std::wstring title_;
    std::wstring description_;
    Text titleStyle_;
    Text descriptionStyle_;
    QEL::JC_GUI_WLABEL* bonus_ = nullptr;
    QEL::JC_GUI_IMAGE* picture_ = nullptr;
    std::vector<QEL::G_TROPHY*> pending_;
    QEL::G_TROPHY* shown_ = nullptr;
    // Whether this window's show paused the level: only then does its hiding resume it.
    bool pausedLevel_ = false;
};

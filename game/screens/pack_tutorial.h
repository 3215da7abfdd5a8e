#pragma once
// The tutorial pack list ("Tutorial"): the tutorial packs as cards on a paged grid. A card opens
// the level list of its pack. The title window "Tutorial_Title" comes and goes with it. The pack
// list owns the cards; the grid only shows them.
#include <cstdint>

#include "engine/ui/pages.h"
#include "engine/ui/window.h"

class gcWindow_PackTutorial : public JCWindow, public JIPagesDelegate {
public:
    static constexpr const char* kTitleWindow = "Tutorial_Title";

    gcWindow_PackTutorial();
    // The packs leave the grid without being deleted, then the grid leaves the object list.
    ~gcWindow_PackTutorial() override;

    // The "pages" child's "file" lays the grid out; the tutorial packs become its cards.
    void onLoadAttributes(const pugi::xml_node& element) override;
    // The widget of the "pages" child's "gui" id (0 when absent) is the page indicator.
    void onGuiLoaded(const pugi::xml_node& gui) override;
    // Under each card's rule: its lessons ("3 lessons"), or how many of them the player has
    // learnt ("1 of 3 lessons learnt").
    void onBeforeShow() override;
    // Every card is drawn while the window is up, ready to slide.
    void onShown() override;
    void onHideStarted() override;
    // The cards are the packs: the layout file makes none.
    JCPagesItem* createItem(const pugi::xml_node&, std::int32_t) override { return nullptr; }
    // The window hides itself, the pack of the card's name becomes the current pack (an ordinary
    // pack of that name before a tutorial pack) and the level list opens.
    void onItemClicked(JCPagesItem* item) override;
    std::int32_t onButtonClicked(std::int32_t) override { return 0; }

    JCPages grid;

private:
    void refreshLessons();

    std::int32_t indicatorId_ = 0;
};

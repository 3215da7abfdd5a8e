#pragma once
// Paged item grids. A JCPages lays a list of cards (JCPagesItem) out in columns and rows, one
// screenful per page, pages lying one turn offset apart along the turning axis. Its embedded slide
// effect turns the pages: by dragging, by flicks and edge releases, by calls from code, or through
// an attached page indicator. A grid is a time-driven object: the owning window forwards its
// update, draw, mouse and activation messages, and a click on a card of the current page goes to
// the grid's owner delegate.
//
// Cards come from the children of a pages element: plain JCPagesItem cards, or game cards made by
// the owner delegate (levels, packs, shop entries, trophies). The widget trees of the drawn cards
// are gathered under one draw root, so a page of cards sharing textures draws with few texture
// changes; the gathering is redone only when the items or the page-only flag change.
#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/base_object.h"
#include "engine/core/property_map.h"
#include "engine/core/records.h"
#include "engine/ui/slide_effect.h"
#include "engine/ui/widget.h"

namespace pugi {
class xml_node;
}

class JCStringTable;

namespace QEL {
class JCGUI_PageNumber;
}

// One card of a paged grid; base of the levels, the packs and the shop and trophy cards. The id
// word holds the item's index in its grid (all ones, -1, for a card made without an element).
class JCPagesItem : public QEL::JC_BASE {
public:
    // Index -1, no widget tree.
    JCPagesItem();
    // Reads the item element (load) with the given index; labels are localised through the table
    // when there is one.
    JCPagesItem(const pugi::xml_node& element, std::int32_t index, const JCStringTable* strings);
    // Deletes the widget tree.
    ~JCPagesItem() override;

    // 1 and 2: update and draw (0); 12: position (a, b, 0) (1); 23 width, 24 height; 32: the
    // transform's parent (p); 47, 48, 49: mouse down, up and move with the key code in p (their
    // answer); 50 open, 51 close, 56 refresh (1); anything else 0.
    std::int32_t message(std::int32_t id, float a, float b, float c, std::intptr_t p) override;

    virtual void unload() {}
    // The property under the key, or null.
    virtual JCProperty* property(const std::string& key);
    virtual const JCProperty* propertyConst(const std::string& key) const;
    // The widget tree takes (gives back) its resources.
    virtual void open();
    virtual void close();
    virtual void draw();
    virtual void update() {}
    // Nothing (0) without a tree. The tree's release pass first: any widget event answers -109.
    // Otherwise -109 when the mouse lies on the card: the rectangle of the card's size centred on
    // the world position of the tree's root widget, borders included.
    virtual std::int32_t onMouseUp(std::intptr_t key);
    // The tree's press (move) pass; its event is kept as the tree's last event. Always 0.
    virtual std::int32_t onMouseDown(std::intptr_t key);
    virtual std::int32_t onMouseMove(std::intptr_t key);
    virtual void refresh() {}

    // "size" (two integers), the "GUI" child as the widget tree (hung under the item's transform,
    // labels localised through the table when there is one) and the "property" child's key/value
    // pairs, in this order.
    void load(const pugi::xml_node& element, const JCStringTable* strings);
    // Shows or hides one widget of the tree with its subtree; nothing without a tree or widget.
    void setGuiVisible(std::int32_t widgetId, bool visible);

    // The index given at construction.
    std::int32_t index() const { return static_cast<std::int32_t>(id); }

    std::int32_t width = 0;
    std::int32_t height = 0;
    JCPropertyMap properties;
    QEL::JC_GUI_ROOT* gui = nullptr;  // owned; null without a "GUI" element
    QEL::JS_TRANSFORM transform;      // parent: the grid's transform

protected:
    // The base part's copy: fields, property map and the tree pointer (shared with the original).
    JCPagesItem(const JCPagesItem& other) = default;
    JCPagesItem& operator=(const JCPagesItem&) = delete;
};

// Implemented by the game windows that show a grid: they make the game's cards and hear of clicks,
// drags and page changes.
class JIPagesDelegate {
public:
    // The card for the element, or null to skip it.
    virtual JCPagesItem* createItem(const pugi::xml_node& element, std::int32_t index) = 0;
    virtual void onItemClicked(JCPagesItem* /*item*/) {}
    virtual void onDragStarted() {}
    virtual void onPageChanged(std::int32_t /*page*/) {}

protected:
    JIPagesDelegate() = default;
    ~JIPagesDelegate() = default;
    JIPagesDelegate(const JIPagesDelegate&) = default;
    JIPagesDelegate& operator=(const JIPagesDelegate&) = default;
};

class JCPages : public QEL::JC_BASE, public JCSlideEffectDelegate {
public:
    // Makes a card for an element when neither the owner delegate nor createItem does.
    using FallbackItemMaker = JCPagesItem* (*)(const pugi::xml_node& element, std::int32_t index,
                                                const JCStringTable* strings);

    JCPages();
    // Copies the settings, the flags, the indicator and delegate pointers and the item pointers; the
    // copy has its own draw root and slide effect. Both grids then own the same items, so copy a
    // grid only while it holds none.
    JCPages(const JCPages& other);
    JCPages& operator=(const JCPages&) = delete;
    // Deletes every item, then the draw root and the slide effect.
    ~JCPages() override;

    // 1 update, 2 draw, 47 press and 48 release (key code in p), 49 move, 50 open, 51 close;
    // everything else 0.
    std::int32_t message(std::int32_t id, float a, float b, float c, std::intptr_t p) override;

    // Draws the gathered cards in one texture-grouped pass.
    virtual void draw();
    // Ticks every item, then the slide effect. 1.
    virtual std::int32_t update();
    // Only the left and right buttons (1 and 2) count. The slide effect first; a release that ended
    // a drag clicks nothing (-109). Otherwise the current page's cards in order: the first that
    // answers -109 is clicked (the owner delegate's onItemClicked, then the grid's) and the release
    // answers 1; 0 with no hit.
    virtual std::int32_t onMouseUp(std::intptr_t key);
    // The slide effect first (it may start a drag), then the current page's cards; a card's -109
    // ends the pass with -109.
    virtual std::int32_t onMouseDown(std::intptr_t key);
    virtual std::int32_t onMouseMove();
    // Reads the pages element (readElement).
    virtual void load(const pugi::xml_node& element, const JCStringTable* strings);
    // The first element of the repository document; a missing or malformed document is fatal.
    virtual void loadFile(const std::string& resourceName);
    // Message 56 to every item.
    virtual void refreshItems();
    // Message 50 to every item (each takes its resources), then the layout.
    virtual void open();
    // Message 51 to every item.
    virtual void close();
    // Slide to the page after (before) the last reached one; nothing outside the pages.
    virtual void nextPage();
    virtual void previousPage();
    // Moves the grid's origin (the centre of page 0) and rebuilds the slide effect's pages.
    virtual void setPosition(float x, float y);
    // The grid's own card for an element; the base makes none.
    virtual JCPagesItem* createItem(const pugi::xml_node& element, std::int32_t index);
    virtual void onItemClicked(JCPagesItem* /*item*/) {}

    // The slide effect's delegate part.
    void onDragStarted() override;
    void onPageChanged(std::int32_t page) override;

    // The attributes ("cols", "rows", "interval_x", "interval_y", "turn_type", "turn_speed",
    // "turn_time", "turn_offset", "pos", "slide_rect"), then one item per child element: the owner
    // delegate's, else createItem's, else the fallback's (a plain card without one). A child for
    // which the delegate makes nothing is skipped and uses up no index.
    void readElement(const pugi::xml_node& element, const JCStringTable* strings,
                     FallbackItemMaker fallback = nullptr);

    // Attaches a page indicator (null detaches it): it gets the page count and current page, is
    // shown only for two pages or more, and turns the grid through its page-changed closure.
    void setPageNumber(QEL::JCGUI_PageNumber* indicator);
    // The indicator's page-changed closure (the object is the grid): with the indicator-turning
    // flag set, slides to the indicator's current page.
    static void slideToPageNumber(void* pages);

    // Appends a card made elsewhere (a pack, a level): its transform hangs under the grid's, the
    // page count and the draw list follow; the layout waits for the next open. The grid owns the
    // card from then on (removeItem gives it back). False for null and for a card already in the
    // grid.
    bool addItem(JCPagesItem* item);
    // Takes the item out of the list (not deleted) and rebuilds the draw list; false when the item
    // is not in the list. Page count and layout stay.
    bool removeItem(JCPagesItem* item);

    // Pages for the items (0 without items per page), told to the slide effect and the indicator.
    void updatePageCount();
    // Gathers the widget trees of all items, or of the current page's with the page-only flag.
    void rebuildDrawList();
    // Places the cards row by row, centred on the grid's origin, page p one turn offset further.
    void layoutItems();

    std::int32_t turnType = TURN_SLIDE_HORIZONTAL;
    float turnSpeed = 0.0f;  // read from XML and kept; the slide speed does not change
    float turnTime = 0.0f;
    QEL::JS_VECTOR2 turnOffset;       // from one page to the next; the screen size by default
    QEL::JS_TRANSFORM transform;      // the centre of page 0; parent of every item's transform
    std::int32_t currentPage = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t intervalX = 0;
    std::int32_t intervalY = 0;
    std::int32_t itemsPerPage = 0;
    std::int32_t pageCount = 0;
    std::deque<JCPagesItem*> items;   // owned, in creation order
    JCSlideEffect slideEffect;        // moves the transform; the grid is its delegate
    QEL::JC_GUI_ROOT drawRoot;        // the gathered widget trees
    QEL::JCGUI_PageNumber* pageNumber = nullptr;  // not owned
    JIPagesDelegate* ownerDelegate = nullptr;  // not owned
    bool pageOnly = false;            // gather only the current page's cards
    bool indicatorTurning = true;     // the indicator may turn pages
    bool platformFlag = false;        // set by the paged game windows; not read by the grid

private:
    void initSlideEffect();
    // The range of the current page's items [first, last).
    void currentPageRange(std::size_t& first, std::size_t& last) const;
    // Takes the gathered trees out of the draw root without deleting them.
    void clearDrawRoot();
    // The indicator takes the page count, is refreshed and shows only for two pages or more.
    void showPageCount();
    // The indicator takes the page as its current page and is refreshed.
    void showCurrentPage(std::int32_t page);
};

/*
 * Implements a paged grid of items. Each item is a small GUI tree with a size and properties.
 * JCPages reads the grid from XML, lays items out in columns and rows, and puts each further page
 * one turn offset away, while a slide effect moves the grid's transform between pages. Input goes
 * to the slide effect first and then only to the current page's items; an item that stops a
 * release counts as clicked. The grid gathers the items' widget roots under its own draw root for
 * drawing. It keeps an optional shared page indicator in step through showPageCount and
 * showCurrentPage.
 */
#include "engine/ui/pages.h"

#include <pugixml.hpp>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/core/text.h"
#include "engine/resources/repository.h"
#include "engine/ui/page_number.h"
#include "engine/ui/widget_factory.h"

using namespace QEL;

namespace {

// Only keys 1 and 2 are treated as mouse buttons; press and release ignore every other key.
bool isMouseButton(std::intptr_t key) { return key == 1 || key == 2; }

}  // namespace

// ---------------------------------------------------------------- JCPagesItem

JCPagesItem::JCPagesItem() { id = static_cast<std::uint32_t>(-1); }

JCPagesItem::JCPagesItem(const pugi::xml_node& element, std::int32_t index, const JCStringTable* strings) {
    // The id takes the index handed in by the caller; readElement passes the count of children it
    // has already handed over.
    id = static_cast<std::uint32_t>(index);
    load(element, strings);
}

JCPagesItem::~JCPagesItem() { delete gui; }

void JCPagesItem::load(const pugi::xml_node& element, const JCStringTable* strings) {
    if (const pugi::xml_attribute size = element.attribute("size")) {
        // The pair is seeded with the current size before the attribute is parsed into it.
        JS_INT_PAIR pair{width, height};
        parseIntPair(size.value(), pair);
        width = pair.a;
        height = pair.b;
    }
    if (const pugi::xml_node guiElement = element.child("GUI")) {
        // A GUI child replaces any earlier tree. Its root transform hangs on the item's transform,
        // so positioning the item moves the tree.
        delete gui;
        gui = new JC_GUI_ROOT;
        gui->rootWidget->transform->parent = &transform;
        loadGuiRoot(gui, guiElement);
        if (strings != nullptr) {
            localizeGuiLabels(gui->rootWidget, strings);
        }
    }
    if (const pugi::xml_node propertyElement = element.child("property")) {
        properties.loadXml(propertyElement);
    }
}

// Position, open, close and refresh answer 1, width and height answer the size, mouse messages
// answer the handler's result, and every other code answers 0.
std::int32_t JCPagesItem::message(std::int32_t code, float a, float b, float, std::intptr_t p) {
    switch (code) {
        case MSG_TICK:
            update();
            return 0;
        case MSG_DRAW:
            draw();
            return 0;
        case MSG_SET_POSITION:
            transform.position = {a, b, 0.0f};
            return 1;
        case MSG_WIDTH:
            return width;
        case MSG_HEIGHT:
            return height;
        case MSG_PARENT_TRANSFORM:
            // The pointer is stored, not owned; addItem passes the grid's transform this way.
            transform.parent = reinterpret_cast<const JS_TRANSFORM*>(p);
            return 0;
        case MSG_BUTTON_PRESSED:
            return onMouseDown(p);
        case MSG_BUTTON_RELEASED:
            return onMouseUp(p);
        case MSG_MOUSE_MOVED:
            return onMouseMove(p);
        case MSG_OPEN:
            open();
            return 1;
        case MSG_CLOSE:
            close();
            return 1;
        case MSG_REFRESH:
            refresh();
            return 1;
        default:
            return 0;
    }
}

JCProperty* JCPagesItem::property(const std::string& key) { return properties.find(key); }

const JCProperty* JCPagesItem::propertyConst(const std::string& key) const { return properties.find(key); }

void JCPagesItem::open() {
    if (gui != nullptr) {
        gui->loadResources();
    }
}

void JCPagesItem::close() {
    if (gui != nullptr) {
        gui->releaseResources();
    }
}

void JCPagesItem::draw() {
    if (gui != nullptr) {
        gui->draw();
    }
}

std::int32_t JCPagesItem::onMouseUp(std::intptr_t) {
    if (gui == nullptr) {
        return 0;
    }
    // A widget event stops the release. Without one, a release inside the item's rectangle also
    // stops it, and the grid then treats that as a click on the item.
    gui->lastEvent = gui->rootWidget->onMouseUpTree();
    if (gui->lastEvent != nullptr) {
        return RESULT_STOP;
    }
    // Without a mouse point, only widget events can stop a release.
    if (gEngineCallbacks.mousePoint == nullptr) {
        return 0;
    }
    const JS_POINT mouse = *gEngineCallbacks.mousePoint;
    const JS_TRANSFORM world = gui->rootWidget->transform->world();
    // The rectangle is centred on the tree root's world position. For width 100 and height 60 at
    // (200, 150), it covers x 150 to 250 and y 120 to 180, edges included.
    const float left = world.position.x - static_cast<float>(width / 2);
    const float top = world.position.y - static_cast<float>(height / 2);
    const float mouseX = static_cast<float>(mouse.x);
    const float mouseY = static_cast<float>(mouse.y);
    const bool inside = left <= mouseX && mouseX <= left + static_cast<float>(width) && top <= mouseY &&
                        mouseY <= top + static_cast<float>(height);
    return inside ? RESULT_STOP : 0;
}

// A press and a move only record the last event and always answer 0, so the grid keeps passing
// them to the rest of the page.
std::int32_t JCPagesItem::onMouseDown(std::intptr_t) {
    if (gui != nullptr) {
        gui->lastEvent = gui->rootWidget->onMouseDownTree();
    }
    return 0;
}

std::int32_t JCPagesItem::onMouseMove(std::intptr_t) {
    if (gui != nullptr) {
        gui->lastEvent = gui->rootWidget->onMouseMoveTree();
    }
    return 0;
}

void JCPagesItem::setGuiVisible(std::int32_t widgetId, bool visible) {
    if (gui == nullptr) {
        return;
    }
    // An unknown id changes nothing.
    if (JC_GUI_OBJECT* widget = gui->rootWidget->findById(widgetId)) {
        widget->setVisibleTree(visible);
    }
}

// ---------------------------------------------------------------- JCPages

JCPages::JCPages() {
    // By default pages are one screen apart: the turn offset is the application's width and
    // height.
    turnOffset = {static_cast<float>(appSettings().width), static_cast<float>(appSettings().height)};
    initSlideEffect();
}

JCPages::JCPages(const JCPages& other)
    : JC_BASE(other),
      JCSlideEffectDelegate(other),
      turnType(other.turnType),
      turnSpeed(other.turnSpeed),
      turnTime(other.turnTime),
      turnOffset(other.turnOffset),
      transform(other.transform),
      currentPage(other.currentPage),
      columns(other.columns),
      rows(other.rows),
      intervalX(other.intervalX),
      intervalY(other.intervalY),
      itemsPerPage(other.itemsPerPage),
      pageCount(other.pageCount),
      items(other.items),
      pageNumber(other.pageNumber),
      ownerDelegate(other.ownerDelegate),
      pageOnly(other.pageOnly),
      indicatorTurning(other.indicatorTurning),
      platformFlag(other.platformFlag) {
    // Only the enabled flag and the slide rectangle are copied. initSlideEffect then points the
    // target and the delegate at this copy rather than at the source.
    slideEffect.enabled = other.slideEffect.enabled;
    slideEffect.slideRect = other.slideEffect.slideRect;
    initSlideEffect();
}

JCPages::~JCPages() {
    // The gathered trees belong to their items: out of the draw root before the items go.
    clearDrawRoot();
    for (JCPagesItem* item : items) {
        delete item;
    }
    items.clear();
}

void JCPages::initSlideEffect() {
    // The effect moves this grid's transform and reports back to this grid. Its page count is
    // never below 0.
    slideEffect.target = &transform;
    slideEffect.delegate = this;
    slideEffect.turnType = turnType;
    slideEffect.pageOffset = turnOffset;
    slideEffect.pageCount = std::max(pageCount, 0);
    slideEffect.buildPageTransforms();
    slideEffect.updateEdgeZones();
}

std::int32_t JCPages::message(std::int32_t code, float, float, float, std::intptr_t p) {
    switch (code) {
        case MSG_TICK:
            // A tick answers update's 1; open and close answer 0 here, unlike an item's 1.
            return update();
        case MSG_DRAW:
            draw();
            return 0;
        case MSG_BUTTON_PRESSED:
            return onMouseDown(p);
        case MSG_BUTTON_RELEASED:
            return onMouseUp(p);
        case MSG_MOUSE_MOVED:
            return onMouseMove();
        case MSG_OPEN:
            open();
            return 0;
        case MSG_CLOSE:
            close();
            return 0;
        default:
            return 0;
    }
}

void JCPages::draw() { drawRoot.draw(); }

// Items are ticked before the slide effect.
std::int32_t JCPages::update() {
    for (JCPagesItem* item : items) {
        item->message(MSG_TICK, 0.0f, 0.0f, 0.0f, 0);
    }
    slideEffect.message(MSG_TICK, 0.0f, 0.0f, 0.0f, 0);
    return 1;
}

void JCPages::currentPageRange(std::size_t& first, std::size_t& last) const {
    first = last = 0;
    // An empty range results when there is no grid size or the page is negative. Otherwise, for 6
    // per page and 14 items: page 2 gives 12 to 14, and page 3 gives 14 to 14, which is empty.
    if (itemsPerPage <= 0 || currentPage < 0) {
        return;
    }
    const std::size_t perPage = static_cast<std::size_t>(itemsPerPage);
    first = std::min(perPage * static_cast<std::size_t>(currentPage), items.size());
    last = std::min(first + perPage, items.size());
}

std::int32_t JCPages::onMouseDown(std::intptr_t key) {
    if (!isMouseButton(key)) {
        return 0;
    }
    // The slide effect always sees the press and its answer is ignored; then items on the current
    // page see it until one stops it.
    slideEffect.message(MSG_BUTTON_PRESSED, 0.0f, 0.0f, 0.0f, key);
    std::size_t first = 0;
    std::size_t last = 0;
    currentPageRange(first, last);
    for (std::size_t i = first; i < last && i < items.size(); ++i) {
        if (items[i]->message(MSG_BUTTON_PRESSED, 0.0f, 0.0f, 0.0f, key) == RESULT_STOP) {
            return RESULT_STOP;
        }
    }
    return 0;
}

std::int32_t JCPages::onMouseMove() {
    // Moves are not filtered by key.
    slideEffect.message(MSG_MOUSE_MOVED, 0.0f, 0.0f, 0.0f, 0);
    std::size_t first = 0;
    std::size_t last = 0;
    currentPageRange(first, last);
    for (std::size_t i = first; i < last && i < items.size(); ++i) {
        if (items[i]->message(MSG_MOUSE_MOVED, 0.0f, 0.0f, 0.0f, 0) == RESULT_STOP) {
            return RESULT_STOP;
        }
    }
    return 0;
}

std::int32_t JCPages::onMouseUp(std::intptr_t key) {
    if (!isMouseButton(key)) {
        return 0;
    }
    // A release the slide effect stops never reaches the items.
    if (slideEffect.message(MSG_BUTTON_RELEASED, 0.0f, 0.0f, 0.0f, key) == RESULT_STOP) {
        return RESULT_STOP;
    }
    std::size_t first = 0;
    std::size_t last = 0;
    currentPageRange(first, last);
    for (std::size_t i = first; i < last && i < items.size(); ++i) {
        JCPagesItem* item = items[i];
        if (item->message(MSG_BUTTON_RELEASED, 0.0f, 0.0f, 0.0f, key) == RESULT_STOP) {
            // The owner hears of the click before the grid's own onItemClicked. The grid then
            // answers 1.
            if (ownerDelegate != nullptr) {
                ownerDelegate->onItemClicked(item);
            }
            onItemClicked(item);
            return 1;
        }
    }
    return 0;
}

void JCPages::load(const pugi::xml_node& element, const JCStringTable* strings) { readElement(element, strings); }

void JCPages::loadFile(const std::string& resourceName) {
    JC_REPOSITORY* repository = gEngineObjects.repository;
    // Without a repository or a document, fatalLoadError is called. The root element is read
    // without a string table, and the document is released afterwards.
    pugi::xml_document* document = repository != nullptr ? repository->acquireXml(resourceName) : nullptr;
    if (document == nullptr) {
        fatalLoadError(resourceName);
    }
    readElement(document->document_element(), nullptr);
    repository->releaseXmlByHandle(document);
}

// The base grid makes no items of its own, so readElement falls back to the fallback maker or a
// plain item.
JCPagesItem* JCPages::createItem(const pugi::xml_node&, std::int32_t) { return nullptr; }

void JCPages::readElement(const pugi::xml_node& element, const JCStringTable* strings, FallbackItemMaker fallback) {
    // cols and rows each recompute the page size, the page count and the layout as soon as they
    // are read. When cols comes first, that pass still uses the old row count.
    if (const pugi::xml_attribute cols = element.attribute("cols")) {
        columns = readInt(cols.value());
        itemsPerPage = columns * rows;
        updatePageCount();
        layoutItems();
    }
    if (const pugi::xml_attribute rowsAttribute = element.attribute("rows")) {
        rows = readInt(rowsAttribute.value());
        itemsPerPage = columns * rows;
        updatePageCount();
        layoutItems();
    }
    if (const pugi::xml_attribute interval = element.attribute("interval_x")) {
        intervalX = readInt(interval.value());
    }
    if (const pugi::xml_attribute interval = element.attribute("interval_y")) {
        intervalY = readInt(interval.value());
    }
    if (const pugi::xml_attribute type = element.attribute("turn_type")) {
        turnType = turnTypeFromName(type.value());
        slideEffect.turnType = turnType;
    }
    if (const pugi::xml_attribute speed = element.attribute("turn_speed")) {
        turnSpeed = readFloat(speed.value());
    }
    if (const pugi::xml_attribute time = element.attribute("turn_time")) {
        turnTime = readFloat(time.value());
        // A turn time overrides any turn speed, because it zeroes the speed.
        turnSpeed = 0.0f;
    }
    if (const pugi::xml_attribute offset = element.attribute("turn_offset")) {
        turnOffset.parse(offset.value());
    } else {
        turnOffset = {static_cast<float>(appSettings().width), static_cast<float>(appSettings().height)};
    }
    if (const pugi::xml_attribute position = element.attribute("pos")) {
        JS_VECTOR2 point{transform.position.x, transform.position.y};
        point.parse(position.value());
        setPosition(point.x, point.y);
    }
    if (const pugi::xml_attribute rect = element.attribute("slide_rect")) {
        slideEffect.slideRect.parse(rect.value());
    } else {
        slideEffect.slideRect = {};
    }
    // The page transforms are rebuilt with the new offset. The effect's turn type changes only
    // when turn_type is present.
    slideEffect.pageOffset = turnOffset;
    slideEffect.buildPageTransforms();
    slideEffect.updateEdgeZones();

    std::int32_t index = 0;
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        JCPagesItem* item = nullptr;
        // With an owner delegate, the delegate alone makes items: a null skips the child without
        // advancing the index. Otherwise the grid's createItem is tried, then the fallback, then a
        // plain item.
        if (ownerDelegate != nullptr) {
            item = ownerDelegate->createItem(child, index);
            if (item == nullptr) {
                continue;
            }
        } else {
            item = createItem(child, index);
            if (item == nullptr) {
                item = fallback != nullptr ? fallback(child, index, strings) : new JCPagesItem(child, index, strings);
            }
        }
        addItem(item);
        ++index;
    }
}

bool JCPages::addItem(JCPagesItem* item) {
    // Null and already-held items are refused. An added item gets the grid's transform as parent
    // and updates the page count and draw list, but it is not laid out until open or the next
    // layout.
    if (item == nullptr || std::find(items.begin(), items.end(), item) != items.end()) {
        return false;
    }
    item->message(MSG_PARENT_TRANSFORM, 0.0f, 0.0f, 0.0f, reinterpret_cast<std::intptr_t>(&transform));
    items.push_back(item);
    updatePageCount();
    rebuildDrawList();
    return true;
}

void JCPages::refreshItems() {
    for (JCPagesItem* item : items) {
        item->message(MSG_REFRESH, 0.0f, 0.0f, 0.0f, 0);
    }
}

void JCPages::open() {
    for (JCPagesItem* item : items) {
        item->message(MSG_OPEN, 0.0f, 0.0f, 0.0f, 0);
    }
    // Items load their resources first, so the layout reads their final sizes.
    layoutItems();
}

void JCPages::close() {
    for (JCPagesItem* item : items) {
        item->message(MSG_CLOSE, 0.0f, 0.0f, 0.0f, 0);
    }
}

// The step is relative to the page the slide effect has reached, not to currentPage.
void JCPages::nextPage() { slideEffect.slideToPage(slideEffect.reachedPage() + 1); }

void JCPages::previousPage() { slideEffect.slideToPage(slideEffect.reachedPage() - 1); }

void JCPages::setPosition(float x, float y) {
    transform.position = {x, y, 0.0f};
    // The target is re-pointed and page transforms rebuilt, since they derive from the grid's
    // position.
    slideEffect.target = &transform;
    slideEffect.buildPageTransforms();
}

void JCPages::onDragStarted() {
    if (ownerDelegate != nullptr) {
        ownerDelegate->onDragStarted();
    }
}

void JCPages::onPageChanged(std::int32_t page) {
    // currentPage is set first, so the owner and the indicator both see the new page.
    currentPage = page;
    if (ownerDelegate != nullptr) {
        ownerDelegate->onPageChanged(page);
    }
    if (pageNumber != nullptr) {
        showCurrentPage(page);
    }
}

bool JCPages::removeItem(JCPagesItem* item) {
    const auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) {
        return false;
    }
    // The removed item is not deleted; once out of the vector, the destructor no longer deletes it
    // either.
    items.erase(found);
    rebuildDrawList();
    return true;
}

void JCPages::updatePageCount() {
    if (itemsPerPage <= 0) {
        pageCount = 0;
    } else {
        const std::int32_t count = static_cast<std::int32_t>(items.size());
        // The count is rounded up: 14 items at 6 per page give 2 full pages plus 1, so 3 pages. No
        // items give 0.
        pageCount = count / itemsPerPage + (count % itemsPerPage != 0 ? 1 : 0);
    }
    slideEffect.pageCount = std::max(pageCount, 0);
    slideEffect.buildPageTransforms();
    if (pageNumber != nullptr) {
        showPageCount();
    }
}

void JCPages::clearDrawRoot() {
    // Only parents still pointing at the draw root are cleared. The trees themselves are not
    // deleted, since they belong to their items.
    for (JC_GUI_OBJECT* widget : drawRoot.rootWidget->children) {
        if (widget->parent == drawRoot.rootWidget) {
            widget->parent = nullptr;
        }
    }
    drawRoot.rootWidget->children.clear();
    drawRoot.depthLists.clear();
}

void JCPages::rebuildDrawList() {
    clearDrawRoot();
    std::size_t first = 0;
    std::size_t last = items.size();
    // With pageOnly set, only the current page's trees are gathered; otherwise every item's tree
    // is. Items without a tree are skipped.
    if (pageOnly) {
        currentPageRange(first, last);
    }
    if (first < last) {
        JC_GUI_OBJECT* base = drawRoot.rootWidget;
        for (std::size_t i = first; i < last; ++i) {
            JC_GUI_ROOT* tree = items[i]->gui;
            if (tree == nullptr) {
                continue;
            }
            // Only the widget parent: the tree's transform stays under its item's.
            tree->rootWidget->parent = base;
            base->children.push_back(tree->rootWidget);
        }
    }
    drawRoot.rebuildDrawLists();
}

void JCPages::layoutItems() {
    if (items.empty()) {
        return;
    }
    // The first item's size is used for every cell.
    const std::int32_t w = items.front()->message(MSG_WIDTH, 0.0f, 0.0f, 0.0f, 0);
    const std::int32_t h = items.front()->message(MSG_HEIGHT, 0.0f, 0.0f, 0.0f, 0);
    // Cells are centred on the grid's origin. For 3 columns, 2 rows, 100 by 50 cells and intervals
    // of 10, the grid is 320 by 110, so x0 is -110 and y0 is -30. Cells then sit at x -110, 0 and
    // 110, and y -30 and 30.
    const float gridWidth = static_cast<float>(columns * w + (columns - 1) * intervalX);
    const float gridHeight = static_cast<float>(rows * h + (rows - 1) * intervalY);
    float x0 = -gridWidth / 2.0f + static_cast<float>(w) / 2.0f;
    float y0 = -gridHeight / 2.0f + static_cast<float>(h) / 2.0f;
    std::int32_t c = 0;
    std::int32_t r = 0;
    for (JCPagesItem* item : items) {
        if (c == columns) {
            r += 1;
            c = 0;
            if (r == rows) {
                r = 0;
                // Every full page moves the next page's origin by one turn offset. With a width of
                // 1280, the seventh item in the example above starts at x 1170.
                if (turnType == TURN_SLIDE_VERTICAL) {
                    y0 += turnOffset.y;
                } else {
                    x0 += turnOffset.x;
                }
            }
        }
        const float x = static_cast<float>(c * (intervalX + w)) + x0;
        const float y = static_cast<float>(r * (intervalY + h)) + y0;
        item->message(MSG_SET_POSITION, x, y, 0.0f, 0);
        c += 1;
    }
}

void JCPages::setPageNumber(JCGUI_PageNumber* indicator) {
    pageNumber = indicator;
    if (pageNumber != nullptr) {
        // One indicator serves several grids (the level list shows each pack's own): it marks the
        // page this grid is on.
        pageNumber->page->currentPage = currentPage;
        showPageCount();
        // Installing the closure replaces the one of any grid that set this indicator earlier.
        pageNumber->page->pageChanged = Closure<void()>(this, &JCPages::slideToPageNumber);
    }
}

// The user word is the grid. The slide happens only when indicatorTurning is set, and it goes to
// the page the indicator has already stepped to.
void JCPages::slideToPageNumber(void* pages) {
    auto* grid = static_cast<JCPages*>(pages);
    if (grid->indicatorTurning && grid->pageNumber != nullptr) {
        grid->slideEffect.slideToPage(grid->pageNumber->page->currentPage);
    }
}

void JCPages::showPageCount() {
    pageNumber->page->pageCount = static_cast<std::uint32_t>(std::max(pageCount, 0));
    pageNumber->refreshButtons();
    // The indicator is hidden for fewer than two pages; the count shown is never below 0.
    pageNumber->setVisibleTree(pageCount >= 2);
}

void JCPages::showCurrentPage(std::int32_t page) {
    pageNumber->page->currentPage = page;
    pageNumber->refreshButtons();
}

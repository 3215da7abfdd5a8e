/*
 * Builds a page indicator from its XML element: the dot picture's name comes from FILE, and the
 * previous and next buttons come from the first two element children of BUTTONS. Update, press and
 * move passes go to the two buttons in turn. A click released on a button steps the page by one,
 * keeps it in range, refreshes both buttons and calls the page-changed closure. Drawing lays out
 * one dot per page around the indicator's own transform, then draws the buttons. Loading sizes the
 * dot to half the picture's width before loading the buttons.
 */
#include "engine/ui/page_number.h"

#include <pugixml.hpp>

#include "engine/core/text.h"
#include "engine/graphics/sprite.h"
#include "engine/ui/button.h"

namespace QEL {

namespace {

// A button of the indicator from its element (a null element gives one with no texture name).
JC_GUI_BUTTON5* makeButton(const pugi::xml_node& element, JS_TRANSFORM* parent) {
    auto* button = new JC_GUI_BUTTON5(readInt(element.attribute("ID").value()), element.attribute("TEXTURE").value());
    // The button's transform hangs on the widget's transform, so the button moves with the
    // indicator even though it is not one of its widget children.
    button->transform->parent = parent;
    button->transform->parse(element.child_value("TRANSFORM"));
    return button;
}

// Shows the left (current page) or the right half of the dot picture.
void showDotHalf(G_SPRITE& dot, bool current) {
    // Vertices 0 and 3 form the left edge and 1 and 2 the right, with 0 and 1 on top. The current
    // page takes u 0 to 0.5, and every other page takes 0.5 to 1.
    const float left = current ? 0.0f : 0.5f;
    auto& vertices = dot.vertexArray();
    vertices[0].u = left;
    vertices[3].u = left;
    vertices[1].u = left + 0.5f;
    vertices[2].u = left + 0.5f;
    vertices[0].v = 0.0f;
    vertices[1].v = 0.0f;
    vertices[2].v = 1.0f;
    vertices[3].v = 1.0f;
}

}  // namespace

JS_PAGE_NUMBER::JS_PAGE_NUMBER() : dot(new G_SPRITE) {}

JS_PAGE_NUMBER::~JS_PAGE_NUMBER() {
    delete next;
    delete previous;
    delete dot;
}

JCGUI_PageNumber::JCGUI_PageNumber(const pugi::xml_node& element)
    : JC_GUI_OBJECT(readInt(element.attribute("ID").value())), page(new JS_PAGE_NUMBER) {
    type = GUI_TYPE_OBJECT;
    page->transform.parent = transform;
    page->dot->setTextureName(element.attribute("FILE").value());
    const pugi::xml_node buttons = element.child("BUTTONS");
    // The predicate skips comment and text nodes. When BUTTONS has fewer than two element
    // children, the missing button is built from a null node.
    const pugi::xml_node first = buttons.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    pugi::xml_node second = first.next_sibling();
    while (second && second.type() != pugi::node_element) {
        second = second.next_sibling();
    }
    page->previous = makeButton(first, transform);
    page->next = makeButton(second, transform);
}

JCGUI_PageNumber::~JCGUI_PageNumber() { delete page; }

// ------------------------------------------------------------------------------------------ input

JS_GUI_EVENT* JCGUI_PageNumber::runOnButtons(Pass pass) {
    // The result is the indicator's own record, not the button's, so callers cannot tell which
    // button reported.
    if ((page->previous->*pass)() == nullptr && (page->next->*pass)() == nullptr) {
        return nullptr;
    }
    return &event;
}

JS_GUI_EVENT* JCGUI_PageNumber::update() { return runOnButtons(&JC_GUI_OBJECT::updateTree); }
JS_GUI_EVENT* JCGUI_PageNumber::onMouseDown() { return runOnButtons(&JC_GUI_OBJECT::onMouseDownTree); }
JS_GUI_EVENT* JCGUI_PageNumber::onMouseMove() { return runOnButtons(&JC_GUI_OBJECT::onMouseMoveTree); }

JS_GUI_EVENT* JCGUI_PageNumber::onMouseUp() {
    const auto clicked = [](const JS_GUI_EVENT* result) { return result != nullptr && result->code == GUI_EVENT_CLICK; };
    // The step is done in 64 bits, so the check below compares it against the unsigned count
    // without wrapping. For example, previous on page 0 gives -1, which is out of range, so the
    // page stays 0.
    std::int64_t wanted = page->currentPage;
    if (clicked(page->previous->onMouseUpTree())) {
        wanted -= 1;
    } else if (clicked(page->next->onMouseUpTree())) {
        wanted += 1;
    } else {
        return nullptr;
    }
    if (wanted >= 0 && wanted < static_cast<std::int64_t>(page->pageCount)) {
        page->currentPage = static_cast<std::int32_t>(wanted);
    }
    // The refresh and the closure run even when the step was out of range and the page did not
    // move.
    refreshButtons();
    if (page->pageChanged) {
        page->pageChanged();
    }
    return &event;
}

void JCGUI_PageNumber::refreshButtons() {
    page->previous->setState(page->currentPage == 0 ? JC_GUI_BUTTON5::DISABLED : JC_GUI_BUTTON5::NORMAL);
    // Both sides are widened before comparing. For example, with pageCount 3 and current page 2,
    // the sum 3 equals the count, so next is disabled.
    const bool last = static_cast<std::int64_t>(page->currentPage) + 1 == static_cast<std::int64_t>(page->pageCount);
    page->next->setState(last ? JC_GUI_BUTTON5::DISABLED : JC_GUI_BUTTON5::NORMAL);
    page->previous->onMouseMoveTree();
    page->next->onMouseMoveTree();
}

// ---------------------------------------------------------------------------------------- drawing

void JCGUI_PageNumber::draw() {
    if (!visible) {
        return;
    }
    if (page->pageCount >= 2) {
        G_SPRITE& dot = *page->dot;
        const JS_TRANSFORM placed = page->transform.world();
        const float width = dot.width();
        // Integer halving centres the row on the transform. For 4 pages of width 16 at x 100, x0
        // is 68 and the dots' left edges sit at 68, 84, 100 and 116.
        const float x0 = placed.position.x - static_cast<float>(page->pageCount / 2) * width;
        JS_TRANSFORM& own = *dot.transform;
        // The dot's own transform is saved and then cut loose from parent, rotation and scale, so
        // each dot lands at the computed world point. It is restored after the loop.
        const JS_TRANSFORM saved = own;
        own.parent = nullptr;
        own.rotation = {};
        own.scale = {1.0f, 1.0f, 1.0f};
        for (std::uint32_t i = 0; i < page->pageCount; ++i) {
            showDotHalf(dot, static_cast<std::int64_t>(i) == page->currentPage);
            own.position = {x0 + static_cast<float>(i) * width, placed.position.y, 0.0f};
            dot.draw();
        }
        own = saved;
    }
    page->previous->drawTree();
    page->next->drawTree();
}

// -------------------------------------------------------------------------------------- resources

void JCGUI_PageNumber::loadResources() {
    G_SPRITE& dot = *page->dot;
    dot.acquireTexture();
    if (dot.texture != nullptr) {
        // The width is halved in integers before conversion, because one dot is half the picture.
        // Without a texture the size stays as it was.
        dot.setSize(static_cast<float>(dot.texture->width / 2), static_cast<float>(dot.texture->height));
    }
    dot.setHotSpot(0.0f, 0.0f, dot.anchor());
    dot.setHotSpot(0.0f, 0.0f, HS_ML);
    page->previous->loadResourcesTree();
    page->next->loadResourcesTree();
}

void JCGUI_PageNumber::releaseResources() {
    // Only the dot's texture and the buttons' resources are released here; the owned objects stay
    // alive until destruction.
    page->dot->releaseTexture();
    page->previous->releaseResourcesTree();
    page->next->releaseResourcesTree();
}

void JCGUI_PageNumber::setAlpha(float value) {
    page->previous->setAlphaTree(value);
    page->next->setAlphaTree(value);
}

}  // namespace QEL

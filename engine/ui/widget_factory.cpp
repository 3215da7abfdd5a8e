/*
 * Builds widget trees from pugixml elements. createGuiObject looks up a builder in kBuilders by
 * the element's name. The builder checks its required attributes, constructs the widget and calls
 * loadGuiCommon, which builds each CONTEXT child through createGuiObject again and attaches it
 * with adopt, so nesting recurses to any depth. loadGuiRoot replaces a root's top-level widgets
 * with a fresh build and then rebuilds its draw lists. localizeGuiLabels rewrites label text
 * through a string table, and loadAutoTransform reads a transform whose position may be given as
 * fractions of the screen.
 */
#include "engine/ui/widget_factory.h"

#include <pugixml.hpp>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/resources/string_table.h"
#include "engine/ui/button.h"
#include "engine/ui/checkbox.h"
#include "engine/ui/label.h"
#include "engine/ui/line_slider.h"
#include "engine/ui/linebox.h"
#include "engine/ui/listbox.h"
#include "engine/ui/page_number.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/simple_slider.h"

namespace QEL {
namespace {

// Only presence is checked, so an attribute with an empty value still counts, and an empty name
// list always passes.
bool hasAll(const pugi::xml_node& element, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (!element.attribute(name)) {
            return false;
        }
    }
    return true;
}

// The fallback applies only when the attribute is absent; a present value goes to readInt whatever
// its text.
std::int32_t intOf(const pugi::xml_node& element, const char* name, std::int32_t fallback = 0) {
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? readInt(attribute.value()) : fallback;
}

// Same rule as intOf: the fallback covers only a missing attribute.
float floatOf(const pugi::xml_node& element, const char* name, float fallback) {
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? readFloat(attribute.value()) : fallback;
}

// "x y" as two floats; 0 0 unless both can be read.
JS_VECTOR2 pointOf(const pugi::xml_node& element, const char* name) {
    // Fewer than two space-separated pieces give the default vector, and any pieces after the
    // second are ignored.
    const auto pieces = splitByChar(element.attribute(name).value(), ' ');
    if (pieces.size() < 2) {
        return {};
    }
    return {readFloat(pieces[0]), readFloat(pieces[1])};
}

// The named hook of a SCRIPTS child: a callback whose user word is the widget and whose name is
// the child's text; the host binds a function to the name. A later match replaces an earlier one.
void readScripts(JC_GUI_OBJECT* widget, const pugi::xml_node& element, const char* eventName, JS_CALLBACK*& hook,
                 bool needsText) {
    // Only element children count, so text and comment nodes inside SCRIPTS are passed over.
    for (const pugi::xml_node& script : element.child("SCRIPTS").children()) {
        if (script.type() != pugi::node_element || std::strcmp(script.attribute("EVENT").value(), eventName) != 0) {
            continue;
        }
        // With needsText, a script with an empty name is skipped and any earlier hook stays in
        // place.
        if (needsText && script.child_value()[0] == '\0') {
            continue;
        }
        // The old hook is freed before the new one is made, so the widget holds at most one
        // callback for the event.
        delete hook;
        hook = new JS_CALLBACK;
        hook->userWord = reinterpret_cast<std::intptr_t>(widget);
        hook->name = script.child_value();
    }
}

// Two space-separated integers; 0 0 unless both can be read.
void readIntPair(const char* text, std::int32_t& a, std::int32_t& b) {
    // Example: "640 480" gives 640 and 480, while "640" alone gives 0 and 0.
    const auto pieces = splitByChar(text, ' ');
    if (pieces.size() < 2) {
        a = b = 0;
        return;
    }
    a = readInt(pieces[0]);
    b = readInt(pieces[1]);
}

JC_GUI_OBJECT* buildLabel(const pugi::xml_node& element) {
    if (!hasAll(element, {"ID", "FONT_TEXTURE", "FONT"})) {
        return nullptr;
    }
    auto* label = new JC_GUI_WLABEL(intOf(element, "ID"), element.attribute("FONT").value(),
                                    element.attribute("FONT_TEXTURE").value(), std::wstring());
    label->setText(element.attribute("TEXT").value());
    // strtoul yields 0 for a missing or non-numeric LINE_HEIGHT.
    label->lineHeightOverride = static_cast<std::uint32_t>(std::strtoul(element.attribute("LINE_HEIGHT").value(), nullptr, 10));
    // Without HOT_SPOT the text is anchored at HS_MID.
    label->font.setAnchor(intOf(element, "HOT_SPOT", HS_MID));
    if (const pugi::xml_attribute colour = element.attribute("FONT_COLOR")) {
        label->font.setColor(colorFromHex(colour.value()).value());
    }
    loadGuiCommon(label, element);
    return label;
}

JC_GUI_OBJECT* buildImage(const pugi::xml_node& element) {
    if (!hasAll(element, {"ID"})) {
        return nullptr;
    }
    auto* image = new JC_GUI_IMAGE(element);
    loadGuiCommon(image, element);
    return image;
}

JC_GUI_OBJECT* buildButton(const pugi::xml_node& element) {
    if (!hasAll(element, {"ID", "TEXTURE"})) {
        return nullptr;
    }
    auto* button = new JC_GUI_BUTTON5(intOf(element, "ID"), element.attribute("TEXTURE").value());
    loadGuiCommon(button, element);
    return button;
}

JC_GUI_OBJECT* buildPanel(const pugi::xml_node& element) {
    if (!hasAll(element, {"ID", "TEXTURE"})) {
        return nullptr;
    }
    auto* panel = new JC_GUI_PANEL(intOf(element, "ID"), element.attribute("TEXTURE").value());
    if (const pugi::xml_attribute movable = element.attribute("MOVABLE")) {
        panel->movable = readFlag(movable.value());
    }
    readScripts(panel, element, "GRAB", panel->grabCallback, true);
    loadGuiCommon(panel, element);
    return panel;
}

JC_GUI_OBJECT* buildPanel9(const pugi::xml_node& element) {
    if (!hasAll(element, {"ID"})) {
        return nullptr;
    }
    // The attribute names of the nine parts in row-major order, row then column; a missing part
    // gets an empty texture name.
    static const char* const kParts[JC_GUI_PANEL9::PART_COUNT] = {"TX_1_1", "TX_1_2", "TX_1_3", "TX_2_1", "TX_2_2",
                                                                  "TX_2_3", "TX_3_1", "TX_3_2", "TX_3_3"};
    std::array<std::string, JC_GUI_PANEL9::PART_COUNT> names;
    for (std::size_t part = 0; part < names.size(); ++part) {
        names[part] = element.attribute(kParts[part]).value();
    }
    auto* panel = new JC_GUI_PANEL9(intOf(element, "ID"), names);
    if (const pugi::xml_attribute movable = element.attribute("MOVABLE")) {
        panel->movable = readFlag(movable.value());
    }
    loadGuiCommon(panel, element);
    return panel;
}

// "a r g b", four decimal numbers, packed with the first in the top byte.
std::uint32_t colourOf(const pugi::xml_node& element, const char* name, std::uint32_t fallback) {
    // The fallback seeds the colour, so it is returned unchanged when the attribute is absent.
    JS_COLOR colour{fallback};
    if (const pugi::xml_attribute attribute = element.attribute(name)) {
        parseColor(attribute.value(), colour);
    }
    return colour.value();
}

JC_GUI_OBJECT* buildListBox(const pugi::xml_node& element) {
    if (!hasAll(element, {"ID", "LIST_TEXTURE", "PANEL_TEXTURE", "SLIDER12_TEXTURE", "FONT", "FONT_TEXTURE"})) {
        return nullptr;
    }
    auto* list = new JC_GUI_LISTBOX(intOf(element, "ID"), element.attribute("LIST_TEXTURE").value(),
                                    element.attribute("PANEL_TEXTURE").value(),
                                    element.attribute("SLIDER12_TEXTURE").value(),
                                    element.attribute("FONT_TEXTURE").value(), element.attribute("FONT").value(), 0.0f);
    loadGuiCommon(list, element);
    // Without VISIBLE_COUNT three rows are shown, and missing margins are 0.
    list->setVisibleCount(intOf(element, "VISIBLE_COUNT", 3));
    list->textOffsetX = intOf(element, "LEFT_MARGIN");
    list->textOffsetY = intOf(element, "UPPER_MARGIN");
    list->setTextColour(colourOf(element, "FONT_COLOR", 0xFF000000u));
    list->selectedTextColour = colourOf(element, "FONT_SELECTED_COLOR", 0xFF000000u);
    // A row texture needs both ROW_TEXTURE and DRAW_COUNT; either one alone is ignored.
    if (element.attribute("ROW_TEXTURE") && element.attribute("DRAW_COUNT")) {
        list->setRowTexture(element.attribute("ROW_TEXTURE").value(), intOf(element, "DRAW_COUNT"));
    }
    // The listed rows come before the limit, which holds only for rows added later.
    for (const pugi::xml_node& item : element.child("ITEMS").children()) {
        if (item.type() == pugi::node_element) {
            list->addRow(item.child_value());
        }
    }
    // Without MAX_ROW, maximumRows keeps whatever the list's constructor set.
    if (const pugi::xml_attribute limit = element.attribute("MAX_ROW")) {
        list->maximumRows = static_cast<std::uint32_t>(std::strtoul(limit.value(), nullptr, 10));
    }
    return list;
}

JC_GUI_OBJECT* buildCheckBox(const pugi::xml_node& element) {
    if (!hasAll(element, {"ID", "TEXTURE"})) {
        return nullptr;
    }
    auto* box = new JC_GUI_CHECKBOX5(intOf(element, "ID"), element.attribute("TEXTURE").value());
    loadGuiCommon(box, element);
    return box;
}

JC_GUI_OBJECT* buildSwitch(const pugi::xml_node& element) {
    if (!hasAll(element, {"ID", "TX_PANEL", "TX_BTN"})) {
        return nullptr;
    }
    auto* toggle = new JC_GUI_CHECKBOX_IOS(intOf(element, "ID"), element.attribute("TX_PANEL").value(),
                                           element.attribute("TX_BTN").value());
    loadGuiCommon(toggle, element);
    return toggle;
}

JC_GUI_OBJECT* buildLineBox(const pugi::xml_node& element) {
    if (!hasAll(element, {"ID", "TEXTURE", "FONT", "FONT_TEXTURE"})) {
        return nullptr;
    }
    auto* box = new JC_GUI_LINEBOX(intOf(element, "ID"), element.attribute("TEXTURE").value(),
                                   element.attribute("FONT_TEXTURE").value(), element.attribute("FONT").value());
    loadGuiCommon(box, element);
    // 0 or missing: no limit.
    const std::int32_t length = intOf(element, "MAXLEN");
    // Example: MAXLEN="0" or no MAXLEN stores -1, and MAXLEN="12" stores 12.
    box->maxLength = length != 0 ? length : -1;
    const std::int32_t width = intOf(element, "MAXLENPIX");
    // Likewise, a zero or absent MAXLENPIX stores kNoMaximumWidth.
    box->maxWidth = width != 0 ? width : JC_GUI_LINEBOX::kNoMaximumWidth;
    box->blinkPeriod = floatOf(element, "CARRY_BLINK_TIME", 0.5f);
    box->blinkCountdown = box->blinkPeriod;
    box->textColor = colourOf(element, "FONT_COLOR", 0xFFFFFFFFu);
    if (const pugi::xml_node area = element.child("INPUT_AREA")) {
        // INPUT_AREA's text needs at least four numbers; with fewer, the margins stay as
        // constructed.
        const auto pieces = splitByChar(area.child_value(), ' ');
        if (pieces.size() >= 4) {
            box->setMargins(readFloat(pieces[0]), readFloat(pieces[1]), readFloat(pieces[2]), readFloat(pieces[3]));
        }
    }
    return box;
}

JC_GUI_OBJECT* buildPageNumber(const pugi::xml_node& element) {
    if (!hasAll(element, {"ID"})) {
        return nullptr;
    }
    auto* pages = new JCGUI_PageNumber(element);
    loadGuiCommon(pages, element);
    return pages;
}

JC_GUI_OBJECT* buildProgressBar(const pugi::xml_node& element) {
    // No attributes are checked here; the bar's own load decides, and a failed load frees the bar
    // before null is returned.
    auto* bar = new JC_GUI_PROGRESS_BAR;
    if (!bar->load(element)) {
        delete bar;
        return nullptr;
    }
    loadGuiCommon(bar, element);
    return bar;
}

JC_GUI_OBJECT* buildSimpleSlider(const pugi::xml_node& element) {
    if (!hasAll(element, {"ID", "PROGRESS", "RUNNER"})) {
        return nullptr;
    }
    auto* slider = new JC_GUI_SIMPLE_SLIDER(intOf(element, "ID"), element.attribute("PROGRESS").value(),
                                            element.attribute("RUNNER").value());
    loadGuiCommon(slider, element);
    return slider;
}

JC_GUI_OBJECT* buildSlider13(const pugi::xml_node& element) {
    // START and END need only be present; an unreadable point becomes 0 0 through pointOf.
    if (!hasAll(element, {"ID", "TEXTURE", "START", "END"})) {
        return nullptr;
    }
    const JS_VECTOR2 start = pointOf(element, "START");
    const JS_VECTOR2 end = pointOf(element, "END");
    // Defaults for missing attributes: button distance 1.5, range 0 to 100, step 5, value 0 and
    // radius 20.
    auto* slider = new JC_GUI_SLIDER13(intOf(element, "ID"), element.attribute("TEXTURE").value(),
                                       floatOf(element, "BTN_DISTANCE", 1.5f), floatOf(element, "MIN", 0.0f),
                                       floatOf(element, "MAX", 100.0f), floatOf(element, "STEP", 5.0f),
                                       floatOf(element, "VALUE", 0.0f), start.x, start.y, end.x, end.y,
                                       floatOf(element, "RADIUS", 20.0f));
    loadGuiCommon(slider, element);
    // The hook is read after loadGuiCommon, and with needsText false an element with empty text
    // still replaces the hook.
    readScripts(slider, element, "VALUE_CHANGED", slider->onValueChanged, false);
    return slider;
}

// One row of the name-to-builder table that createGuiObject searches.
struct Builder {
    const char* name;
    JC_GUI_OBJECT* (*build)(const pugi::xml_node& element);
};

// Searched in order with sameName, and each name appears once, so the order does not change which
// builder is chosen.
const Builder kBuilders[] = {
    {"WLABEL", &buildLabel},
    {"IMAGE", &buildImage},
    {"BUTTON5", &buildButton},
    {"PANEL", &buildPanel},
    {"PANEL9", &buildPanel9},
    {"CHECKBOX", &buildCheckBox},
    {"CHECKBOX_IOS", &buildSwitch},
    {"LINEBOX", &buildLineBox},
    {"LISTBOX", &buildListBox},
    {"PAGE_NUMBER", &buildPageNumber},
    {"PROGRESS_BAR", &buildProgressBar},
    {"SIMPLESLIDER", &buildSimpleSlider},
    {"SLIDER13", &buildSlider13},
};

// A byte-by-byte comparison through toupper that ignores case. Example: "panel" and "PANEL" are
// equal. "PANEL" against "PANEL9" stops at the end of the first and compares '\0' with '9', so
// they are unequal.
bool sameName(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

// Links both the widget and its transform to the parent, so the child's transform composes with
// the parent's, and the parent's children list holds the child.
void adopt(JC_GUI_OBJECT* parent, JC_GUI_OBJECT* child) {
    child->parent = parent;
    child->transform->parent = parent->transform;
    parent->children.push_back(child);
}

}  // namespace

JC_GUI_OBJECT* createGuiObject(const pugi::xml_node& element) {
    // Text, comment and other non-element nodes build nothing.
    if (element.type() != pugi::node_element) {
        return nullptr;
    }
    for (const Builder& builder : kBuilders) {
        if (sameName(element.name(), builder.name)) {
            // The first matching builder's result is returned even when it is null, which ends the
            // search.
            return builder.build(element);
        }
    }
    return nullptr;
}

void loadGuiCommon(JC_GUI_OBJECT* widget, const pugi::xml_node& element) {
    if (widget == nullptr) {
        return;
    }
    // ENABLE goes through setEnabled rather than a direct field write.
    if (const pugi::xml_attribute enable = element.attribute("ENABLE")) {
        widget->setEnabled(readFlag(enable.value()));
    }
    if (const pugi::xml_attribute visible = element.attribute("VISIBLE")) {
        // VISIBLE reaches only the children that exist at this point, such as those a constructor
        // made; the CONTEXT children added below keep their own visibility.
        widget->visible = readFlag(visible.value());
        for (JC_GUI_OBJECT* child : widget->children) {
            child->setVisibleTree(widget->visible);
        }
    }
    if (const pugi::xml_node transform = element.child("TRANSFORM")) {
        // TRANSFORM is read before SIZE and POSITION.
        widget->transform->parse(transform.child_value());
    }
    if (const pugi::xml_attribute size = element.attribute("SIZE")) {
        std::int32_t width = 0;
        std::int32_t height = 0;
        readIntPair(size.value(), width, height);
        widget->setSize(width, height);
    }
    if (const pugi::xml_attribute position = element.attribute("POSITION")) {
        std::int32_t x = 0;
        std::int32_t y = 0;
        // Example: POSITION="10 20" places the widget at (10, 20, 0), and a malformed pair places
        // it at the origin.
        readIntPair(position.value(), x, y);
        widget->setPosition(static_cast<float>(x), static_cast<float>(y), 0.0f);
    }
    if (const pugi::xml_node context = element.child("CONTEXT")) {
        for (const pugi::xml_node& child : context.children()) {
            // Each CONTEXT child goes through the full builder table, so children can have CONTEXT
            // children of their own, and a skipped child drops its whole subtree.
            if (JC_GUI_OBJECT* built = createGuiObject(child)) {
                adopt(widget, built);
            }
        }
    }
}

void loadGuiRoot(JC_GUI_ROOT* root, const pugi::xml_node& gui) {
    if (root == nullptr) {
        return;
    }
    // Widgets an earlier load put here go with the list: nothing else owns them.
    JC_GUI_OBJECT* base = root->rootWidget;
    // The old top-level widgets are deleted before the new build, so a reload does not keep two
    // trees.
    for (JC_GUI_OBJECT* child : base->children) {
        delete child;
    }
    base->children.clear();
    for (const pugi::xml_node& element : gui.children()) {
        // createGuiObject filters out non-element and unknown nodes.
        if (JC_GUI_OBJECT* widget = createGuiObject(element)) {
            adopt(base, widget);
        }
    }
    // The draw lists are rebuilt last so that they include every widget just attached.
    root->rebuildDrawLists();
}

void localizeGuiLabels(JC_GUI_OBJECT* widget, const JCStringTable* table) {
    if (widget == nullptr || table == nullptr) {
        return;
    }
    // Only labels are rewritten; every other widget just passes the call on to its children.
    if (widget->type == GUI_TYPE_WLABEL) {
        auto* label = static_cast<JC_GUI_WLABEL*>(widget);
        // The label's wide text is converted to UTF-8 and used as the lookup key.
        label->setText(table->find(wideToUtf8(label->text)));
    }
    for (JC_GUI_OBJECT* child : widget->children) {
        localizeGuiLabels(child, table);
    }
}

void loadAutoTransform(JS_AUTO_TRANSFORM& autoTransform, const pugi::xml_node& element) {
    // The element's text is parsed first, so auto_x and auto_y can replace its position
    // afterwards.
    autoTransform.transform.parse(element.child_value());
    if (const pugi::xml_attribute x = element.attribute("auto_x")) {
        autoTransform.autoX = readFloat(x.value());
        // Example: auto_x="0.25" on a screen 1280 wide gives x = 320 and stores the fraction. y
        // keeps its parsed value unless auto_y is set.
        autoTransform.transform.position.x = autoTransform.autoX * static_cast<float>(appSettings().width);
    }
    if (const pugi::xml_attribute y = element.attribute("auto_y")) {
        autoTransform.autoY = readFloat(y.value());
        autoTransform.transform.position.y = autoTransform.autoY * static_cast<float>(appSettings().height);
    }
}

}  // namespace QEL

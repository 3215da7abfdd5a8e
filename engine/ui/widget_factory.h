#pragma once
// Widget trees from XML. An element's name (compared without regard to case) chooses the widget;
// its attributes carry the settings. Elements with unknown names or without their required
// attributes build nothing and are skipped with their subtrees.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/ui/widget.h"

namespace pugi {
class xml_node;
}

class JCStringTable;

namespace QEL {

// A new widget for the element (owned by the caller), or null.
JC_GUI_OBJECT* createGuiObject(const pugi::xml_node& element);

// The attributes every widget shares, in this order: ENABLE, VISIBLE (also on the children built
// so far), the TRANSFORM child, SIZE, POSITION and the CONTEXT child's widgets as children.
void loadGuiCommon(JC_GUI_OBJECT* widget, const pugi::xml_node& element);

// Replaces the root widget's children by the widgets of the "GUI" element's children and builds
// the draw lists again. Nothing is taken from the repository until the owner loads resources.
void loadGuiRoot(JC_GUI_ROOT* root, const pugi::xml_node& gui);

// Every label in the subtree shows the string table's text for its own text (the key itself
// when the table has no row). Nothing for a null widget or table.
void localizeGuiLabels(JC_GUI_OBJECT* widget, const JCStringTable* table);

// A transform with the screen fractions its position was taken from.
struct JS_AUTO_TRANSFORM {
    JS_TRANSFORM transform;
    float autoX = 0.0f;
    float autoY = 0.0f;
};

// The element's text as a transform; "auto_x" and "auto_y" put the position at those fractions
// of the screen size and are kept.
void loadAutoTransform(JS_AUTO_TRANSFORM& autoTransform, const pugi::xml_node& element);

}  // namespace QEL

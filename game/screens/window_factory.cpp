// The game's window creator.
#include "game/screens/window_factory.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include <pugixml.hpp>

#include "engine/ui/dialogs.h"
#include "game/screens/bar_health.h"
#include "game/screens/bar_money.h"
#include "game/screens/help.h"
#include "game/screens/level_window.h"
#include "game/screens/offerwall.h"
#include "game/screens/options.h"
#include "game/screens/shop.h"
#include "game/screens/sidebar.h"
#include "game/screens/trophy_windows.h"

namespace {

// Each maker allocates with new and hands the new window to the caller, who owns it. It is a plain
// function pointer, so the table below can be a constant array.
template <class Window>
JCWindow* make() {
    return new Window;
}

// createWindowFromXml tries these entries in this order with an exact, case-sensitive comparison,
// and the first match wins. A name repeated further down would never be reached.
const gcWindowType kTypes[] = {
    {"GG_WINDOW_OPTIONS", &make<gcWindow_Options>},
    {"WindowSidebar", &make<gcWindow_Sidebar>},
    {"G_WINDOW_EDITBOX", &make<JCWindow_Editbox>},
    {"GG_WINDOW_LEVEL", &make<gcWindow_Level>},
    {"GG_WINDOW_HELP", &make<gcWindow_Help>},
    {"GG_WINDOW_TROPHY", &make<gcWindow_Trophy>},
    {"G_WINDOW_SIMPLE", &make<JCWindow_Simple>},
    {"GG_WINDOW_TROPHY_GET", &make<gcWindow_TrophyGet>},
    {"GG_WINDOW_SUNIME", &make<gcWindow_BarMoney>},
    {"GG_WINDOW_SHOP", &make<gcWindow_Shop>},
    {"GG_WINDOW_HEALTH", &make<gcWindow_BarHealth>},
    {"GG_WINDOW_OFFERWALL", &make<gcWindow_Offerwall>},
};

}  // namespace

// Writes the entry count through the reference and returns the same static table that
// createWindowFromXml searches. The pointer stays valid for the whole run.
const gcWindowType* gameWindowTypes(std::size_t& count) {
    count = std::size(kTypes);
    return kTypes;
}

JCWindow* createWindowFromXml(const pugi::xml_document& document) {
    // Skips declarations, comments and other non-element nodes so the first real element is used.
    // If the document has no element, element ends up null.
    pugi::xml_node element = document.first_child();
    while (element && element.type() != pugi::node_element) {
        element = element.next_sibling();
    }
    // On a null node pugixml hands back empty attributes, which fail the check below. A document
    // with no element therefore also yields null.
    const pugi::xml_attribute type = element.attribute("_type");
    const pugi::xml_attribute name = element.attribute("_name");
    if (!type || !name) {
        return nullptr;
    }
    for (const gcWindowType& known : kTypes) {
        if (std::strcmp(known.type, type.value()) != 0) {
            continue;
        }
        // The window reads its description before it lays itself out, and the caller owns the
        // result.
        JCWindow* window = known.make();
        window->loadDescription(element);
        window->layout();
        return window;
    }
    // For an unknown type nothing has been allocated; both attribute values go to stderr and the
    // caller gets null.
    std::fprintf(stderr, "Window \"%s\": the game cannot make a window of type \"%s\"\n", name.value(), type.value());
    return nullptr;
}

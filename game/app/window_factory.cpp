// The game's window creator.
#include "game/app/window_factory.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include <pugixml.hpp>

#include "engine/ui/dialogs.h"
#include "game/screens/bar_health.h"

namespace {

// Each instantiation gives a plain function pointer for the table; the caller owns the window it
// returns.
template <class Window>
JCWindow* make() {
    return new Window;
}

// The windows whose classes are still to come have no maker yet.
const gcWindowType kTypes[] = {
    {"GG_WINDOW_OPTIONS", nullptr},
    {"WindowSidebar", nullptr},
    {"G_WINDOW_EDITBOX", &make<JCWindow_Editbox>},
    {"GG_WINDOW_LEVEL", nullptr},
    {"GG_WINDOW_HELP", nullptr},
    {"GG_WINDOW_TROPHY", nullptr},
    {"G_WINDOW_SIMPLE", &make<JCWindow_Simple>},
    {"GG_WINDOW_TROPHY_GET", nullptr},
    {"GG_WINDOW_SUNIME", nullptr},
    {"GG_WINDOW_SHOP", nullptr},
    {"GG_WINDOW_HEALTH", &make<gcWindow_BarHealth>},
    {"GG_WINDOW_OFFERWALL", nullptr},
};

}  // namespace

// The table is static, so the pointer stays valid for the whole run.
const gcWindowType* gameWindowTypes(std::size_t& count) {
    count = std::size(kTypes);
    return kTypes;
}

JCWindow* createWindowFromXml(const pugi::xml_document& document) {
    // Skips a leading declaration or comments. With no element at all, the null node gives empty
    // attributes and the function returns null.
    pugi::xml_node element = document.first_child();
    while (element && element.type() != pugi::node_element) {
        element = element.next_sibling();
    }
    const pugi::xml_attribute type = element.attribute("_type");
    const pugi::xml_attribute name = element.attribute("_name");
    if (!type || !name) {
        return nullptr;
    }
    for (const gcWindowType& known : kTypes) {
        if (std::strcmp(known.type, type.value()) != 0) {
            continue;
        }
        // A known type without a maker stops the search and falls through to the error message.
        if (known.make == nullptr) {
            break;
        }
        // The description is loaded before layout, which sizes the window from it; the caller
        // takes ownership.
        JCWindow* window = known.make();
        window->loadDescription(element);
        window->layout();
        return window;
    }
    // Reached both for unknown types and for known types whose window class has no maker yet.
    std::fprintf(stderr, "Window \"%s\": the game cannot make a window of type \"%s\"\n", name.value(), type.value());
    return nullptr;
}

// The game's window creator: the types it knows, what it builds from a window document and what
// it refuses.
#include "game/screens/window_factory.h"

#include "engine/ui/dialogs.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// Parses the text and hands the parsed document to the factory; a parse failure is recorded as a
// non-fatal failure naming the text, and the caller owns whatever window comes back.
JCWindow* make(const char* text) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text)) << text;
    return createWindowFromXml(document);
}

// gameWindowTypes reports its length through the out-parameter, and the test checks the exact
// order of the twelve names, not just which names are present.
TEST(GameWindowFactory, KnowsTheTwelveTypesInOrderAndNoneOfTheRegistrys) {
    std::size_t count = 0;
    const gcWindowType* types = gameWindowTypes(count);
    const std::vector<std::string> expected = {
        "GG_WINDOW_OPTIONS", "WindowSidebar",        "G_WINDOW_EDITBOX", "GG_WINDOW_LEVEL",
        "GG_WINDOW_HELP",    "GG_WINDOW_TROPHY",     "G_WINDOW_SIMPLE",  "GG_WINDOW_TROPHY_GET",
        "GG_WINDOW_SUNIME",  "GG_WINDOW_SHOP",       "GG_WINDOW_HEALTH", "GG_WINDOW_OFFERWALL"};
    // This assertion stops the test before the loop when the counts differ, so expected[i] is
    // never read out of range.
    ASSERT_EQ(count, expected.size());
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(types[i].type, expected[i]);
        // The two mechanisms never share a name.
        std::unique_ptr<JCWindow> registered(JCWindowRegistry::create(types[i].type));
        EXPECT_EQ(registered, nullptr) << types[i].type;
    }
}

// Only two toolkit types are built, and only when both _type and _name are present. A missing
// attribute, a type in different case or an unknown type each yield null.
TEST(GameWindowFactory, BuildsTheToolkitWindowsAndRefusesTheRest) {
    struct Case {
        const char* document;
        const char* expect;  // "simple", "editbox" or null
    };
    const Case cases[] = {
        {R"(<w _type="G_WINDOW_SIMPLE" _name="Back"/>)", "simple"},
        {R"(<w _type="G_WINDOW_EDITBOX" _name="Players_EditBox"/>)", "editbox"},
        {R"(<w _type="G_WINDOW_SIMPLE"/>)", nullptr},           // no "_name"
        {R"(<w _name="Back"/>)", nullptr},                      // no "_type"
        {R"(<w _type="g_window_simple" _name="Back"/>)", nullptr},  // case counts
        {R"(<w _type="G_WINDOW_NONE" _name="Back"/>)", nullptr},    // unknown
    };
    for (const Case& c : cases) {
        // Attaches the document text to any failure raised in this iteration.
        SCOPED_TRACE(c.document);
        std::unique_ptr<JCWindow> window(make(c.document));
        if (c.expect == nullptr) {
            EXPECT_EQ(window, nullptr);
        } else if (std::string(c.expect) == "simple") {
            // A null window also fails here, because dynamic_cast of a null pointer gives null.
            EXPECT_NE(dynamic_cast<JCWindow_Simple*>(window.get()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<JCWindow_Editbox*>(window.get()), nullptr);
        }
    }
}

// The name comes from the document, so the factory passes the node on for the window to read,
// rather than only choosing a class.
TEST(GameWindowFactory, TheWindowHasReadItsDescription) {
    std::unique_ptr<JCWindow> window(make(R"(<w _type="G_WINDOW_SIMPLE" _name="Back" _modal="1"/>)"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->name, "Back");
}

TEST(GameWindowFactory, TheGamesWindowManagerUsesIt) {
    gcAppServices hub;
    // A default-constructed gcAppServices already wires this factory in as the window manager's
    // default creator.
    EXPECT_EQ(hub.windows.defaultCreator, &createWindowFromXml);
}

}  // namespace

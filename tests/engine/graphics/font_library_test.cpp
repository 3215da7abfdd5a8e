// The font library, text styles and the leaderboard ids, read through a real
// repository over a temporary Resources folder; and the fonts the build ships.

#include "engine/core/engine.h"
#include "engine/graphics/font_library.h"
#include "engine/os/files.h"
#include "engine/platform/renderer.h"
#include "engine/resources/leaderboard_ids.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "font_fixture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

using FontLibrary = fixture::FontResources;

TEST_F(FontLibrary, TheFirstCompleteEntryOfANameMakesTheFont) {
    JCFontLibrary library;
    ASSERT_TRUE(library.load("data/share/font fonts.xml"));
    // Of the five entries, the second plain loses to the name already taken, and the entries with
    // no texture attribute or no name are dropped.
    ASSERT_EQ(library.fonts().size(), 2u);  // "plain" once, "nopage"; incomplete entries skipped

    QEL::JC_WFONT* plain = library.find("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isLoaded());
    // Fonts made by the library reserve 600 characters.
    EXPECT_EQ(plain->reserved(), 600);
    // name is the face from the description's info element, not the library key.
    EXPECT_EQ(plain->name(), "Fixture");
    ASSERT_NE(plain->texture(), renderer.defaultTexture());
    EXPECT_EQ(plain->texture()->width, 64);

    QEL::JC_WFONT* nopage = library.find("nopage");
    ASSERT_NE(nopage, nullptr);
    EXPECT_TRUE(nopage->isLoaded());
    // A texture that cannot be found leaves the default texture, but the font still counts as
    // loaded.
    EXPECT_EQ(nopage->texture(), renderer.defaultTexture());
    EXPECT_EQ(library.find("incomplete"), nullptr);

    // The page stays held by the font; the documents were given back.
    QEL::JS_RESOURCE* page = repository.find("data/share/font fixture.png");
    EXPECT_EQ(page->useCount, 1);
    EXPECT_EQ(repository.find("data/share/font fixture.xml")->useCount, 0);
    EXPECT_EQ(repository.find("data/share/font fonts.xml")->useCount, 0);

    // Loading again adds nothing: every name is known.
    ASSERT_TRUE(library.load("data/share/font fonts.xml"));
    EXPECT_EQ(library.fonts().size(), 2u);
    EXPECT_EQ(library.find("plain"), plain);

    // Giving the textures back frees the page and leaves no font pointing at it.
    library.releaseTextures();
    EXPECT_EQ(page->useCount, 0);
    EXPECT_FALSE(page->loaded);
    EXPECT_EQ(plain->texture(), renderer.defaultTexture());
    EXPECT_EQ(nopage->texture(), renderer.defaultTexture());
}

TEST_F(FontLibrary, MissingDocuments) {
    JCFontLibrary library;
    EXPECT_FALSE(library.load("data/share/font nothing.xml"));
    EXPECT_FALSE(library.load("data/share/font fixture.xml"));  // no "fonts" element
    EXPECT_TRUE(library.fonts().empty());
    // An entry whose description is missing ends the process with status 255 instead of returning
    // false; EXPECT_EXIT runs it in a child process so the test survives.
    EXPECT_EXIT(library.load("data/share/font broken_fonts.xml"), ::testing::ExitedWithCode(255), "");
}

TEST_F(FontLibrary, TextStylesNameAFontAColourAndAnAnchor) {
    JCFontLibrary library;
    ASSERT_TRUE(library.load("data/share/font fonts.xml"));
    pugi::xml_document elements;
    ASSERT_TRUE(elements.load_string(
        "<full fntName=\"plain\" fntColor=\"80FF0000\" fntHotSpot=\"HS_DR\"/>"
        "<nameOnly fntName=\"nopage\"/>"
        "<unknown fntName=\"serif\" fntColor=\"FF00FF00\" fntHotSpot=\"HS_UL\"/>"
        "<nameless fntColor=\"FF0000FF\"/>"));

    JCTextStyle style;
    // Before any load, a style is opaque white with a centred anchor.
    EXPECT_EQ(style.color, 0xFFFFFFFFu);
    EXPECT_EQ(style.anchor, QEL::HS_MID);
    EXPECT_TRUE(style.load(elements.child("full"), &library.fonts()));
    EXPECT_EQ(style.font, library.find("plain"));
    EXPECT_EQ(style.color, 0x80FF0000u);
    EXPECT_EQ(style.anchor, QEL::HS_DR);

    EXPECT_TRUE(style.load(elements.child("nameOnly"), &library.fonts()));
    EXPECT_EQ(style.font, library.find("nopage"));
    EXPECT_EQ(style.fontName, "nopage");
    EXPECT_EQ(style.color, 0x80FF0000u);  // kept
    EXPECT_EQ(style.anchor, QEL::HS_DR);

    // An unknown font name fails and clears the font pointer, yet keeps the name, colour and
    // anchor it read.
    EXPECT_FALSE(style.load(elements.child("unknown"), &library.fonts()));
    EXPECT_EQ(style.font, nullptr);
    EXPECT_EQ(style.fontName, "serif");
    EXPECT_EQ(style.color, 0xFF00FF00u);
    EXPECT_EQ(style.anchor, QEL::HS_UL);

    EXPECT_FALSE(style.load(elements.child("nameless"), &library.fonts()));
    EXPECT_EQ(style.color, 0xFF00FF00u);  // nothing read without a name
    // A null node and a missing font map also fail.
    EXPECT_FALSE(style.load(pugi::xml_node(), &library.fonts()));
    EXPECT_FALSE(style.load(elements.child("full"), nullptr));
}

TEST_F(FontLibrary, LeaderboardIdsKeepTheFirstIdentifierOfAName) {
    JCLeaderboardIds ids;
    ids.load("data/share/main/other boards.xml");
    // Of five boards, the second score is dropped as a duplicate, time has no id and the nameless
    // one has no name, which leaves two.
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids.find("score"), "board.score");
    EXPECT_EQ(ids.find("stars"), "board.stars");
    EXPECT_EQ(ids.find("time"), "");
    EXPECT_EQ(ids.find("unknown"), "");
    EXPECT_EQ(repository.find("data/share/main/other boards.xml")->useCount, 1);  // held for the run
    // A missing ids document exits the process with 255, like a missing font description.
    EXPECT_EXIT(ids.load("data/share/main/other nothing.xml"), ::testing::ExitedWithCode(255), "");
}

// The fonts the build writes: fonts.xml names every font's description and page, and each font
// measures text.
TEST(ShippedFonts, EveryFontOfFontsXmlLoads) {
    // Uses the build's resources instead of a temporary tree, so it sets up its own renderer,
    // repository and globals in the same order the fixture uses.
    test::BuiltResources built;
    ASSERT_TRUE(built.enter("data/share/font/fonts.xml"));
    QEL::JC_RENDERER renderer{test::RecordingGpuDevice::factory()};
    ASSERT_EQ(renderer.start(nullptr, 0.1f, 0.0f), 1);
    QEL::JC_REPOSITORY repository;
    ASSERT_EQ(repository.load("data/share/font"), 1);
    QEL::gEngineObjects.repository = &repository;
    QEL::gEngineCallbacks.renderer = &renderer;
    {
        JCFontLibrary library;
        ASSERT_TRUE(library.load("data/share/font fonts.xml"));
        EXPECT_GE(library.fonts().size(), 5u);
        for (const auto& [name, font] : library.fonts()) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(font->isLoaded());
            EXPECT_NE(font->texture(), renderer.defaultTexture());
            EXPECT_GT(font->lineHeight(), 0u);
            EXPECT_GT(font->lineWidth(L"0123456789"), 0);
        }
        const QEL::JC_WFONT* text = library.find("text_18");
        ASSERT_NE(text, nullptr);
        // lineWidth adds nothing for codes without a glyph, so this holds only when text_18 has
        // glyphs for the non-ASCII letters.
        EXPECT_GT(text->lineWidth(L"Grüße"), text->lineWidth(L"Gre"));
        library.releaseTextures();
    }
    // A failed ASSERT returns from the body early, so the global reset and leave run only when
    // every fatal check has passed.
    QEL::gEngineObjects.repository = nullptr;
    built.leave();
}

}  // namespace

// Labels and images on a real repository: what they take from it and give back, what they draw
// and how alpha reaches their colours.

#include "engine/ui/label.h"

#include "engine/graphics/sprite.h"
#include "widget_fixture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

namespace {

using QEL::JC_GUI_IMAGE;
using QEL::JC_GUI_WLABEL;

// `label` builds a WLABEL with id 5 from a font description and the `font.png` page, both taken
// from the repository by name.
class LabelTest : public ui_fixture::WidgetResources {
protected:
    std::unique_ptr<JC_GUI_WLABEL> label(const std::wstring& text, const std::string& font = "font.xml") {
        return std::make_unique<JC_GUI_WLABEL>(5, name(font), name("font.png"), text);
    }
};

TEST_F(LabelTest, TheFirstLoadReadsTheGlyphsAndKeepsTheBuildersLook) {
    auto widget = label(L"AB");
    EXPECT_EQ(widget->type, QEL::GUI_TYPE_WLABEL);
    // Before any load, the label holds the default texture.
    EXPECT_EQ(widget->fontTexture(), defaultTexture());
    // Colour, anchor and line height set by the builder before the first load must survive it.
    widget->font.setColor(0xFF102030);
    widget->font.setAnchor(QEL::HS_UL);
    widget->lineHeightOverride = 20;

    widget->loadResources();
    ASSERT_TRUE(widget->fontLoaded);
    EXPECT_TRUE(widget->font.isLoaded());
    EXPECT_NE(widget->fontTexture(), defaultTexture());
    EXPECT_EQ(widget->fontTexture()->width, 64);
    // After the load the page is held once and the description is no longer held.
    EXPECT_EQ(uses("font.png"), 1);
    EXPECT_EQ(uses("font.xml"), 0);  // the description is collectable again
    EXPECT_EQ(widget->font.color(), 0xFF102030u);
    EXPECT_EQ(widget->font.anchor(), QEL::HS_UL);
    EXPECT_EQ(widget->font.lineHeight(), 20u);
    // "AB" has two characters, so the font reserves 3.
    EXPECT_EQ(widget->font.reserved(), 3);  // the text's length + 1

    // Given back and taken again: the glyphs stay, only the texture comes and goes.
    widget->releaseResources();
    EXPECT_EQ(widget->fontTexture(), defaultTexture());
    EXPECT_EQ(uses("font.png"), 0);
    // Once released, both the page and the description can be collected.
    EXPECT_EQ(repository.collect(), 2);  // the page and the description
    widget->loadResources();
    // A second load while the page is held takes nothing more; `font.png` stays at one use.
    widget->loadResources();
    EXPECT_EQ(uses("font.png"), 1);
    EXPECT_NE(widget->fontTexture(), defaultTexture());
    EXPECT_EQ(widget->font.lineHeight(), 20u);
    // The glyphs read on the first load were kept through the release.
    EXPECT_EQ(widget->font.glyphCount(), 2u);
}

TEST_F(LabelTest, WithoutAFontDocumentTheLabelDrawsNothingAndStillGivesItsTextureBack) {
    // The description is missing, so the glyphs cannot load, but the page is still taken.
    auto widget = label(L"AB", "missing.xml");
    widget->loadResources();
    EXPECT_FALSE(widget->fontLoaded);
    EXPECT_EQ(uses("font.png"), 1);
    widget->loadResources();  // a second try does not take the page twice
    EXPECT_EQ(uses("font.png"), 1);
    ASSERT_EQ(renderer.beginFrame(), 1);
    widget->draw();
    // No glyphs, so nothing is drawn.
    EXPECT_EQ(widget->font.quadCount(), 0);
    widget->releaseResources();
    EXPECT_EQ(uses("font.png"), 0);
    EXPECT_EQ(widget->fontTexture(), defaultTexture());
}

TEST_F(LabelTest, DrawsItsTextAtTheWidgetsPlaceUnlessHidden) {
    // Parent at (100, 50) and label at (10, 5) give a world position of (110, 55).
    QEL::JC_GUI_OBJECT parent(0);
    auto* widget = static_cast<JC_GUI_WLABEL*>(parent.addChild(label(L"A%%B").release()));
    parent.setPosition(100.0f, 50.0f, 0.0f);
    widget->setPosition(10.0f, 5.0f, 0.0f);
    widget->loadResources();
    ASSERT_EQ(renderer.beginFrame(), 1);

    widget->draw();
    EXPECT_EQ(widget->font.quadCount(), 2);  // "A%B": the format routine had the text, "%" has no glyph
    EXPECT_EQ(std::wstring(widget->font.text()), L"A%B");
    const QEL::JS_TRANSFORM placed = widget->font.transform().world();
    EXPECT_FLOAT_EQ(placed.position.x, 110.0f);
    EXPECT_FLOAT_EQ(placed.position.y, 55.0f);
    // Printing did not move the widget.
    EXPECT_FLOAT_EQ(widget->transform->position.x, 10.0f);
    EXPECT_EQ(renderer.drawCalls(), 1);

    // A hidden label adds no draw call, so the count stays at 1.
    widget->visible = false;
    widget->draw();
    EXPECT_EQ(renderer.drawCalls(), 1);
}

TEST_F(LabelTest, SetTextMakesRoomForEveryByteOfTheUtf8Text) {
    auto widget = label(L"");
    widget->loadResources();
    widget->setText("\xD0\x96");  // one Cyrillic letter, two bytes
    EXPECT_EQ(widget->text, L"\x0416");
    // The two-byte UTF-8 text reserves 2.
    EXPECT_EQ(widget->font.reserved(), 2);
    widget->setText("BABA");
    EXPECT_EQ(widget->text, L"BABA");
    ASSERT_EQ(renderer.beginFrame(), 1);
    widget->draw();
    // Each of the four letters has a glyph, so four quads.
    EXPECT_EQ(widget->font.quadCount(), 4);
}

TEST_F(LabelTest, AFilledLabelKeepsItsFirstTextAsItsFormatAndShowsResultsAsTheyStand) {
    auto widget = label(L"A%dB%s");
    widget->loadResources();
    ASSERT_EQ(renderer.beginFrame(), 1);

    // The call takes a capacity, a number and a text. The inserted text's per-cent signs are not
    // read again, so "%d%%" lands unchanged.
    widget->showFormatted(200, 12, L"%d%%");  // a player's text with per-cent signs
    EXPECT_EQ(widget->format(), L"A%dB%s");
    EXPECT_EQ(widget->text, L"A12B%d%%");
    // Room is kept for at least the 8 characters of "A12B%d%%".
    EXPECT_GE(widget->font.reserved(), 8);
    widget->draw();
    EXPECT_EQ(std::wstring(widget->font.text()), L"A12B%d%%");  // drawn as it stands

    // The same format again, not the text of the first result; cut to the capacity.
    widget->showFormatted(200, 7, L"AB");
    EXPECT_EQ(widget->text, L"A7BAB");
    // A capacity of 4 cuts "A7BAB" down to 3 characters, "A7B".
    widget->showFormatted(4, 7, L"AB");
    EXPECT_EQ(widget->text, L"A7B");

    // A text set as usual is a format again.
    widget->setText("A%%");
    // `setText` text is formatted when drawn, so "A%%" shows as "A%", while the stored format is
    // unchanged.
    widget->draw();
    EXPECT_EQ(std::wstring(widget->font.text()), L"A%");
    EXPECT_EQ(widget->format(), L"A%dB%s");

    // A label whose first text was empty keeps the empty format: a stored text is never taken up.
    auto empty = label(L"");
    empty->loadResources();
    // Formatting once already fixes the empty format.
    empty->showFormatted(200, 5);
    EXPECT_TRUE(empty->hasFormat());
    empty->setPlainText(L"%d%s");
    empty->showFormatted(200, 5, L"x");
    // The format stays empty, so the result is empty whatever `setPlainText` stored.
    EXPECT_EQ(empty->text, L"");
}

TEST_F(LabelTest, AlphaChangesOnlyTheAlphaByteOfTheColour) {
    auto widget = label(L"A");
    // Alpha scales 255 and rounds: 0.5 gives 128 (0x80) and 0.1 gives 26 (0x1A). Values above 1
    // give 0xFF and values below 0 give 0, and the colour bytes stay as they are.
    const struct {
        float alpha;
        std::uint32_t colour;
    } cases[] = {{0.5f, 0x80102030u}, {1.0f, 0xFF102030u}, {2.0f, 0xFF102030u}, {0.0f, 0x00102030u},
                 {-1.0f, 0x00102030u}, {0.1f, 0x1A102030u}};
    for (const auto& c : cases) {
        widget->font.setColor(0xFF102030u);
        widget->setAlpha(c.alpha);
        EXPECT_EQ(widget->font.color(), c.colour) << c.alpha;
    }
}

// The strip is 40 by 10 pixels and the other picture 8 by 8.
class ImageTest : public ui_fixture::WidgetResources {
protected:
    void writeFiles() override {
        picture("strip.png", 40, 10);
        picture("other.png", 8, 8);
    }
    // The element is parsed into the member document and the widget is built from its first child.
    // A failed parse is reported and the test continues.
    std::unique_ptr<JC_GUI_IMAGE> image(const std::string& xml) {
        EXPECT_TRUE(document.load_string(xml.c_str()));
        return std::make_unique<JC_GUI_IMAGE>(document.first_child());
    }
    pugi::xml_document document;
};

TEST_F(ImageTest, BuiltFromItsElementAndPlacedByTheWidgetsTransform) {
    // The first two TRANSFORM numbers give position (30, 40). A 4 by 1 grid on the 40 by 10 strip
    // makes each frame 10 by 10.
    auto widget = image(
        "<IMAGE ID='12' TEXTURE='data/share/ui strip.png' HOT_SPOT='HS_UL'>"
        "<TRANSFORM>30 40 0 0 0 0 0 0 0 1 1 1</TRANSFORM>"
        "<ANIMATION grid='4 1' frames='4' fps='10'/></IMAGE>");
    EXPECT_EQ(widget->id(), 12);
    EXPECT_EQ(widget->type, QEL::GUI_TYPE_IMAGE);
    // The animation shares the widget's transform and does not own it.
    EXPECT_EQ(widget->animation->transform, widget->transform);
    EXPECT_FALSE(widget->animation->ownsTransform());
    EXPECT_FLOAT_EQ(widget->transform->position.x, 30.0f);
    EXPECT_FLOAT_EQ(widget->transform->position.y, 40.0f);
    EXPECT_EQ(widget->animation->anchor(), QEL::HS_UL);
    EXPECT_EQ(widget->getTexture(), defaultTexture());  // nothing taken before the load

    // Alpha set before the load reaches every vertex: 0.5 gives alpha 128, with the colour bytes
    // left white.
    widget->alpha = 0.5f;
    widget->loadResources();
    EXPECT_EQ(uses("strip.png"), 1);
    EXPECT_EQ(widget->getTexture()->width, 40);
    EXPECT_FLOAT_EQ(widget->getWidth(), 10.0f);  // one frame of the grid
    EXPECT_FLOAT_EQ(widget->getHeight(), 10.0f);
    for (const QEL::JS_VERTEX& vertex : widget->animation->vertexArray()) {
        EXPECT_EQ(vertex.color >> 24, 128u);
        EXPECT_EQ(vertex.color & 0xFFFFFFu, 0xFFFFFFu);
    }

    widget->releaseResources();
    EXPECT_EQ(uses("strip.png"), 0);
    EXPECT_EQ(widget->getTexture(), defaultTexture());
}

TEST_F(ImageTest, PlaysInTheUpdatePassAndNeverReports) {
    auto widget = image(
        "<IMAGE ID='1' TEXTURE='data/share/ui strip.png'><ANIMATION grid='4 1' frames='4' fps='10'/></IMAGE>");
    widget->loadResources();
    widget->animation->startPlayback(0);
    // At 0.25 s per update and 10 frames per second, two updates cover half a second, enough to
    // leave frame 0.
    QEL::gEngineCallbacks.frameTime = 0.25f;
    // The image never hands a widget back to its caller, in updates or in mouse events.
    EXPECT_EQ(widget->update(), nullptr);
    EXPECT_EQ(widget->update(), nullptr);
    EXPECT_NE(widget->animation->currentFrame(), 0);
    buttonDown();
    EXPECT_EQ(widget->onMouseDown(), nullptr);
    buttonUp();
    EXPECT_EQ(widget->onMouseUp(), nullptr);
}

TEST_F(ImageTest, ANewPictureNameWaitsForTheLoadUnlessAPictureIsHeld) {
    auto widget = image("<IMAGE ID='1' TEXTURE='data/share/ui strip.png'><ANIMATION/></IMAGE>");
    // Before any load the new name only changes what the next load takes.
    widget->setTextureName(name("other.png"));
    EXPECT_EQ(uses("strip.png"), 0);
    EXPECT_EQ(uses("other.png"), 0);
    widget->loadResources();
    EXPECT_EQ(uses("other.png"), 1);
    EXPECT_EQ(widget->getTexture()->width, 8);

    // Held: the old picture goes back at once and the new one comes.
    widget->setTextureName(name("strip.png"));
    EXPECT_EQ(uses("other.png"), 0);
    EXPECT_EQ(uses("strip.png"), 1);
    EXPECT_EQ(widget->getTexture()->width, 40);
}

TEST_F(ImageTest, ShowsHalfItsTextureAndTakesAColourOnEveryVertex) {
    auto widget = image("<IMAGE ID='1' TEXTURE='data/share/ui strip.png'><ANIMATION/></IMAGE>");
    widget->loadResources();
    const auto& vertices = widget->animation->vertexArray();
    const float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // upper-left, upper-right, lower-right, lower-left
    // True shows the right half (u from 0.5 to 1), false the left half (u from 0 to 0.5); v spans
    // the whole height.
    widget->showTextureHalf(true);
    const float right[4] = {0.5f, 1.0f, 1.0f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(vertices[i].u, right[i]) << i;
        EXPECT_FLOAT_EQ(vertices[i].v, v[i]) << i;
    }
    widget->showTextureHalf(false);
    const float left[4] = {0.0f, 0.5f, 0.5f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(vertices[i].u, left[i]) << i;
        EXPECT_FLOAT_EQ(vertices[i].v, v[i]) << i;
    }

    // `setColor` writes the whole colour, alpha byte included, to each vertex.
    widget->setColor(0x00102030u);
    for (const QEL::JS_VERTEX& vertex : vertices) {
        EXPECT_EQ(vertex.color, 0x00102030u);
    }
    const QEL::JS_COLORf red{1.0f, 0.0f, 0.0f, 0.5f};
    // The widget travels as an integer. Each float channel times 255 fills its byte, with alpha
    // 0.5 giving 0x80 in the top byte.
    JC_GUI_IMAGE::applyColor(reinterpret_cast<std::intptr_t>(widget.get()), &red);
    for (const QEL::JS_VERTEX& vertex : vertices) {
        EXPECT_EQ(vertex.color, 0x80FF0000u);
    }
}

}  // namespace

// The one-line text box driven through the widget passes with a real input state: a background
// picture and a small bitmap font written by the test, typing, editing keys, focus, the caret's
// blink, and what is drawn where on the offscreen renderer.

#include "engine/ui/linebox.h"

#include "engine/graphics/bitmap_font.h"
#include "engine/graphics/mesh.h"
#include "quad_widget_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using QEL::JC_GUI_LINEBOX;
using sprite_fixture::Picture;

constexpr std::uint32_t kPaper = 0xFF000080u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

class LineBoxTest : public quad_widget_fixture::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // 120 x 30: with the 4-pixel margins the typing area is 112 x 22.
        writePicture("field.png", Picture(120, 30, kPaper));
        writePicture("glyphs.png", Picture(64, 16, kWhite));
        writeText("glyphs.xml", quad_widget_fixture::kFont);
        writeText("nofont.xml", "<other/>");
        registerGroup();
    }

    // A box centred on (200, 200); loaded unless asked not to.
    JC_GUI_LINEBOX* addBox(bool load = true, const std::string& fontDocument = "glyphs.xml") {
        auto* box = add(new JC_GUI_LINEBOX(2, resourceName("field.png"), resourceName("glyphs.png"),
                                           resourceName(fontDocument)));
        box->setPosition(200.0f, 200.0f, 0.0f);
        if (load) {
            root.loadResources();
        }
        return box;
    }

    // A key press as the input state records it: its entry, the last key and the typed character.
    std::int32_t key(std::int32_t virtualKey, wchar_t character = 0) {
        input.lastKey = virtualKey;
        input.typedText[0] = character;
        input.typedKey = character != 0 ? virtualKey : 0;
        input.keys[virtualKey] = 1;
        const std::int32_t code = quad_widget_fixture::codeOf(root.rootWidget->onMouseDownTree());
        input.age();
        input.keys[virtualKey] = 0;
        return code;
    }
    std::vector<std::int32_t> type(const std::wstring& characters) {
        std::vector<std::int32_t> codes;
        for (const wchar_t c : characters) {
            codes.push_back(key(c >= L'a' && c <= L'z' ? c - L'a' + 'A' : c, c));
        }
        return codes;
    }
    // A left click at the point (a move there first).
    std::int32_t clickAt(int x, int y) {
        moveTo(x, y);
        input.lastKey = kLeftButton;
        return press();
    }
};

TEST_F(LineBoxTest, TypesAndEditsWithinItsLimits) {
    // Steps: a lower-case letter or "W" types it; '<' Left, '>' Right, '#' Backspace, '~' Delete,
    // 't' Tab, 'e' Enter (which carries a carriage return as its character).
    struct Case {
        const char* name;
        std::int32_t maxLength;
        std::int32_t maxWidth;
        std::wstring excluded;
        std::string steps;
        std::wstring text;
        std::int32_t caret;
        std::vector<std::int32_t> codes;
    };
    const std::int32_t any = -1;
    const std::int32_t wide = JC_GUI_LINEBOX::kNoMaximumWidth;
    const Case cases[] = {
        {"typing", any, wide, L"", "abc", L"abc", 3, {10, 10, 10}},
        {"maximum length", 3, wide, L"", "abca", L"abc", 3, {10, 10, 10, 0}},
        {"excluded", any, wide, L"b", "ab", L"a", 1, {10, 0}},
        {"tab and enter", any, wide, L"", "te", L"", 0, {0, 0}},
        {"edges", any, wide, L"", "#~<", L"", 0, {0, 0, 0}},
        {"editing", any, wide, L"", "abc<<#~>a", L"ca", 2, {10, 10, 10, 0, 0, 0, 0, 0, 10}},
        {"right at the end", any, wide, L"", "ab>>", L"ab", 2, {10, 10, 0, 0}},
        {"delete at the end", any, wide, L"", "ab~", L"ab", 2, {10, 10, 0}},
        // The typing area is 112 wide: a "W" goes in while 112 > width + 2 x 20.
        {"area full", any, wide, L"", "WWWWW", L"WWWW", 4, {10, 10, 10, 10, 0}},
        {"maximum width", any, 16, L"", "aaa", L"aa", 2, {10, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = addBox();
        box->maxLength = c.maxLength;
        box->maxWidth = c.maxWidth;
        box->excludedCharacters = c.excluded;
        ASSERT_EQ(clickAt(200, 200), 7);
        std::vector<std::int32_t> codes;
        for (const char step : c.steps) {
            switch (step) {
                case '<': codes.push_back(key(JC_GUI_LINEBOX::kLeft)); break;
                case '>': codes.push_back(key(JC_GUI_LINEBOX::kRight)); break;
                case '#': codes.push_back(key(JC_GUI_LINEBOX::kBackspace)); break;
                case '~': codes.push_back(key(JC_GUI_LINEBOX::kDelete)); break;
                case 't': codes.push_back(key(JC_GUI_LINEBOX::kTab, L'\t')); break;
                case 'e': codes.push_back(key(13, L'\r')); break;
                default: codes.push_back(type(std::wstring(1, static_cast<wchar_t>(step)))[0]); break;
            }
        }
        EXPECT_EQ(box->getText(), c.text);
        EXPECT_EQ(box->caret, c.caret);
        EXPECT_EQ(codes, c.codes);
        root.rootWidget->children.clear();
        delete box;
    }
}

TEST_F(LineBoxTest, APressThatTypesNothingDoesNotRepeatTheLetterTypedBeforeIt) {
    // Both presses in one update: the letter, then F1 and a left click, which type nothing and
    // leave the letter as the input state's typed text.
    auto* box = addBox();
    ASSERT_EQ(clickAt(200, 200), 7);
    input.age();
    for (const std::int32_t virtualKey : {static_cast<std::int32_t>('A'), 112, kLeftButton}) {
        input.onKeyDown(virtualKey, virtualKey == 'A' ? U'a' : 0);
        root.rootWidget->onMouseDownTree();
        input.onKeyUp(virtualKey);
    }
    EXPECT_EQ(box->getText(), L"a");
}

TEST_F(LineBoxTest, AClickInTheTypingAreaGivesItTheKeyboard) {
    auto* box = addBox();
    EXPECT_EQ(type(L"a"), std::vector<std::int32_t>{0});  // no keyboard yet
    // The background spans 140..260 x 185..215, the typing area 144..256 x 189..211.
    EXPECT_EQ(clickAt(142, 200), 0);
    EXPECT_FALSE(box->focused);
    EXPECT_EQ(clickAt(200, 187), 0);
    EXPECT_EQ(clickAt(145, 210), 7);
    EXPECT_TRUE(box->focused);
    EXPECT_EQ(clickAt(255, 190), 7);
    EXPECT_EQ(type(L"a"), std::vector<std::int32_t>{10});
    EXPECT_TRUE(box->caretVisible);

    // A click elsewhere takes the keyboard away; the caret goes at the next update.
    EXPECT_EQ(clickAt(300, 300), 0);
    EXPECT_FALSE(box->focused);
    EXPECT_TRUE(box->caretVisible);
    tick(0.01f);
    EXPECT_FALSE(box->caretVisible);
    EXPECT_EQ(type(L"b"), std::vector<std::int32_t>{0});
    EXPECT_EQ(box->getText(), L"a");

    // A host that manages the focus itself: clicks neither give nor take it.
    box->clickFocusDisabled = true;
    EXPECT_EQ(clickAt(200, 200), 0);
    EXPECT_FALSE(box->focused);
    box->focused = true;
    EXPECT_EQ(clickAt(300, 300), 0);
    EXPECT_TRUE(box->focused);
    EXPECT_EQ(type(L"b"), std::vector<std::int32_t>{10});
}

TEST_F(LineBoxTest, TheCaretBlinksWithItsPeriodWhileTheBoxHasTheKeyboard) {
    auto* box = addBox();
    clickAt(200, 200);
    type(L"a");  // a key shows the caret and restarts the blink
    std::string seen;
    for (int i = 0; i < 12; ++i) {
        tick(0.125f);
        seen += box->caretVisible ? '|' : '.';
    }
    EXPECT_EQ(seen, "|||....||||.");

    // In hover mode every move focuses the box.
    box->focused = false;
    box->hoverFocus = true;
    EXPECT_EQ(moveTo(600, 600), 11);
    EXPECT_TRUE(box->focused);
}

TEST_F(LineBoxTest, SetTextKeepsToTheLimits) {
    auto* early = addBox(false);
    early->setText(L"abc");  // no font yet
    EXPECT_EQ(early->getText(), L"");
    root.loadResources();

    early->setText(L"abc");
    EXPECT_EQ(early->getText(), L"abc");
    EXPECT_EQ(early->caret, 0);
    early->maxLength = 2;
    early->setText(L"cab");
    EXPECT_EQ(early->getText(), L"abc");
    early->setText(L"ca");  // within the length
    EXPECT_EQ(early->getText(), L"ca");
    early->maxLength = -1;
    early->setText(L"WWWWWW");  // 120 wide: more than the area
    EXPECT_EQ(early->getText(), L"ca");
    early->setText(L"WWWWW");  // exactly 100
    EXPECT_EQ(early->getText(), L"WWWWW");
    early->maxWidth = 15;
    early->setText(L"ab");
    EXPECT_EQ(early->getText(), L"WWWWW");
}

TEST_F(LineBoxTest, DrawsTheTextFromTheTypingAreaAndTheCaretWhileShown) {
    auto* box = addBox();
    clickAt(200, 200);
    type(L"ab");
    // Left-anchored text starts 10 pixels into the 112-wide area: x 154; glyphs 6 wide every 8.
    // Its top stands the bottom margin above the centre: y 196 to 206.
    drawFrame();
    EXPECT_EQ(pixel(150, 200), kPaper);
    EXPECT_EQ(pixel(155, 200), kWhite);  // "a"
    EXPECT_EQ(pixel(161, 200), kPaper);  // between the glyphs
    EXPECT_EQ(pixel(163, 200), kWhite);  // "b"
    EXPECT_EQ(pixel(155, 207), kPaper);
    EXPECT_EQ(pixel(168, 200), kWhite);  // the caret, 2 before the pen after "b"
    EXPECT_EQ(pixel(135, 200), kBlack);  // outside the background
    endFrame();

    // A colour given by the host shows from the next draw; the caret blinks away.
    box->textColor = 0xFFFF0000u;
    tick(0.125f, 4);
    ASSERT_FALSE(box->caretVisible);
    drawFrame();
    EXPECT_EQ(pixel(155, 200), 0xFFFF0000u);
    EXPECT_EQ(pixel(168, 200), kPaper);
    endFrame();

    // The caret before the first glyph; the box is drawn with no visibility test.
    key(JC_GUI_LINEBOX::kLeft);
    key(JC_GUI_LINEBOX::kLeft);
    box->visible = false;
    drawFrame();
    EXPECT_EQ(pixel(152, 200), 0xFFFF0000u);
    endFrame();
}

TEST_F(LineBoxTest, AnchorsAndMarginsPlaceTheText) {
    auto* box = addBox();
    box->setText(L"ab");  // 16 wide
    const auto firstGlyphX = [&] {
        drawFrame();
        int x = 130;
        while (x < 280 && pixel(x, 200) != kWhite) {
            ++x;
        }
        endFrame();
        return x;
    };
    EXPECT_EQ(firstGlyphX(), 154);
    box->setTextAnchor(QEL::HS_MID);
    EXPECT_EQ(firstGlyphX(), 192);
    // On the right the text ends as far in from the area's edge as it starts on the left.
    box->setTextAnchor(QEL::HS_DR);
    EXPECT_EQ(box->textAnchor, QEL::HS_MR);
    EXPECT_EQ(firstGlyphX(), 256 - 10 - 16);
    box->setTextAnchor(9);  // not an anchor
    EXPECT_EQ(box->textAnchor, QEL::HS_MR);

    // Margins move the area and with it the text: 20 on the left gives an area of 96 from 160.
    box->setTextAnchor(QEL::HS_UL);
    box->setMargins(20.0f, 4.0f, 4.0f, 4.0f);
    EXPECT_FLOAT_EQ(box->area->size1, 96.0f);
    EXPECT_EQ(firstGlyphX(), 170);
    moveTo(158, 200);
    EXPECT_EQ(press(), 0);
    moveTo(162, 200);
    EXPECT_EQ(press(), 7);
}

TEST_F(LineBoxTest, ResourcesAreTakenOnceAndGivenBack) {
    auto* box = addBox(false);
    box->setMargins(2.0f, 2.0f, 2.0f, 2.0f);  // kept until the area exists
    root.rootWidget->setAlphaTree(0.5f);
    root.loadResources();
    EXPECT_FLOAT_EQ(box->area->size1, 116.0f);
    EXPECT_EQ(resource("field.png")->useCount, 1);
    EXPECT_EQ(resource("glyphs.png")->useCount, 1);
    EXPECT_EQ(resource("glyphs.xml")->useCount, 0);  // held only while the font read it
    EXPECT_EQ(box->background->vertexArray()[0].color >> 24, 0x80u);
    EXPECT_EQ(box->font->quad()->vertexArray()[3].color >> 24, 0x80u);

    type(L"x");  // no keyboard: nothing
    clickAt(200, 200);
    type(L"ab");
    root.releaseResources();
    EXPECT_EQ(resource("field.png")->useCount, 0);
    EXPECT_EQ(resource("glyphs.png")->useCount, 0);
    EXPECT_EQ(box->background->texture, renderer_->defaultTexture());
    EXPECT_EQ(box->font->quad()->texture, renderer_->defaultTexture());
    repository_.collect();

    root.loadResources();
    root.loadResources();
    EXPECT_EQ(resource("field.png")->useCount, 1);
    EXPECT_EQ(resource("glyphs.png")->useCount, 1);
    EXPECT_EQ(box->getText(), L"ab");  // text and caret survive
    EXPECT_EQ(box->caret, 2);
    drawFrame();
    EXPECT_EQ(pixel(200, 186), 0xFF000040u);  // the paper at half alpha over black, after the reload too
    endFrame();
}

TEST_F(LineBoxTest, WithoutItsFontTheBoxShowsItsBackgroundAndTakesNoText) {
    auto* box = addBox(true, "nofont.xml");
    EXPECT_EQ(box->font, nullptr);
    EXPECT_EQ(resource("glyphs.png")->useCount, 0);  // nothing keeps the font's page
    EXPECT_EQ(clickAt(200, 200), 7);
    EXPECT_EQ(type(L"a"), std::vector<std::int32_t>{0});
    box->setText(L"a");
    EXPECT_EQ(box->getText(), L"");
    drawFrame();
    EXPECT_EQ(pixel(200, 200), kPaper);
    endFrame();
    root.releaseResources();
    EXPECT_EQ(resource("field.png")->useCount, 0);

    auto* unloaded = addBox(false);
    unloaded->focused = true;
    EXPECT_EQ(key('A', L'a'), 0);  // before its first load the box reacts to nothing
}

}  // namespace

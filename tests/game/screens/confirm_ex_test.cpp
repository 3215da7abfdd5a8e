// The confirmation with an extra line: its font comes from the settings by name, the line is drawn
// centred where the window stands, as it stands (never as a format) and whole, and the shared
// library font gets its anchor and colour back.

#include "menu_windows_fixture.h"

#include "engine/graphics/font.h"
#include "game/screens/confirm_ex.h"

#include <string>

namespace {

class ConfirmExWindow : public menu_fixture::MenuWindowsTest {
protected:
    // A confirmation made from the description with the given settings element.
    gcWindow_ConfirmEx* make(const std::string& settings) {
        pugi::xml_document document;
        const std::string xml = R"(<window _type="GG_WINDOW_CONFIRM_EX" _name="Ask" _typeOpen="SH_MOMENTAL"
            _typeClose="SH_MOMENTAL" _typePos="POS_MIDDLE_SCREEN"><GUI/>)" + settings + "</window>";
        EXPECT_TRUE(document.load_string(xml.c_str()));
        auto* window = dynamic_cast<gcWindow_ConfirmEx*>(windows().createWindow(document));
        EXPECT_NE(window, nullptr);
        windows().loaded.push_back(window);
        window->activate();
        return window;
    }
};

TEST_F(ConfirmExWindow, TheLinesFontIsTheLibrarysFontOfTheSettingsName) {
    struct Case {
        const char* settings;
        bool drawn;
    };
    for (const Case& c : {Case{R"(<settings font_extra_text="title_40"/>)", true},
                          Case{R"(<settings font_extra_text="no_such_font"/>)", false},
                          Case{"<settings/>", false},
                          Case{"", false}}) {
        SCOPED_TRACE(c.settings);
        gcWindow_ConfirmEx* window = make(c.settings);
        EXPECT_EQ(window->extraFont != nullptr, c.drawn);
        QEL::JC_WFONT* font = hub().fonts.find("title_40");
        ASSERT_NE(font, nullptr);
        font->print(0.0f, 0.0f, L"");  // forget an earlier line
        window->setExtraText(L"Hana");
        window->draw();
        EXPECT_EQ(std::wstring(font->text()) == L"Hana", c.drawn);
    }
}

TEST_F(ConfirmExWindow, TheLineIsDrawnAsItStandsWholeAndWhereTheWindowStands) {
    gcWindow_ConfirmEx* window = make(R"(<settings font_extra_text="title_40" color_extra_text="FFC23B22"/>)");
    ASSERT_NE(window->extraFont, nullptr);
    QEL::JC_WFONT& font = *window->extraFont;
    font.setAnchor(QEL::HS_UL);
    font.setColor(0xFF010203u);

    // A stored name that looks like a format: printed literally, no argument read.
    window->setExtraText(L"50%s%d%%");
    window->draw();
    EXPECT_STREQ(font.text(), L"50%s%d%%");
    EXPECT_EQ(font.quadCount(), 8);
    // The window's live position, centred; the shared font gets its anchor and colour back.
    EXPECT_FLOAT_EQ(font.transform().position.x, window->placement.transform.position.x);
    EXPECT_FLOAT_EQ(font.transform().position.y, window->placement.transform.position.y);
    EXPECT_EQ(font.anchor(), QEL::HS_UL);
    EXPECT_EQ(font.color(), 0xFF010203u);

    // It follows the window as it moves.
    window->placement.transform.position = {300.0f, 200.0f, 0.0f};
    window->draw();
    EXPECT_FLOAT_EQ(font.transform().position.x, 300.0f);
    EXPECT_FLOAT_EQ(font.transform().position.y, 200.0f);

    // A name longer than the room the library font keeps is not cut.
    const std::wstring longName(JCFontLibrary::kCharacters + 40, L'a');
    window->setExtraText(longName);
    window->draw();
    EXPECT_EQ(std::wstring(font.text()), longName);
}

TEST_F(ConfirmExWindow, AnEmptyLineIsNotDrawn) {
    gcWindow_ConfirmEx* window = make(R"(<settings font_extra_text="title_40"/>)");
    QEL::JC_WFONT& font = *window->extraFont;
    font.print(0.0f, 0.0f, L"before");
    window->draw();
    EXPECT_STREQ(font.text(), L"before");
}

}  // namespace

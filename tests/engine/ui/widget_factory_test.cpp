// Widget trees from XML: element and attribute names, the common attributes, the builders'
// required attributes, localised labels and screen-relative transforms.
#include "engine/ui/widget_factory.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "engine/core/engine.h"
#include "engine/resources/string_table.h"
#include "engine/ui/button.h"
#include "engine/ui/checkbox.h"
#include "engine/ui/label.h"
#include "engine/ui/linebox.h"
#include "engine/ui/listbox.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"

namespace {

using QEL::JC_GUI_OBJECT;
using QEL::JC_GUI_ROOT;

// load parses the text, failing the test with the text if it is malformed, then builds root_'s
// tree from its GUI element. top(i) answers nullptr past the last child, so a short tree fails an
// expectation instead of reading out of range.
class WidgetFactory : public ::testing::Test {
protected:
    void load(const std::string& xml) {
        ASSERT_TRUE(document_.load_string(xml.c_str())) << xml;
        QEL::loadGuiRoot(&root_, document_.child("GUI"));
    }
    JC_GUI_OBJECT* top(std::size_t index) const {
        return index < root_.rootWidget->children.size() ? root_.rootWidget->children[index] : nullptr;
    }
    pugi::xml_document document_;
    JC_GUI_ROOT root_;
};

TEST_F(WidgetFactory, ElementNamesIgnoreCaseAttributeNamesDoNot) {
    load(R"(<GUI>
        <wlabel ID="3" FONT="f.xml" FONT_TEXTURE="f.png" TEXT="Hello"/>
        <WLABEL id="4" FONT="f.xml" FONT_TEXTURE="f.png"/>
        <Button5 ID="5" TEXTURE="b.png"/>
        <UNKNOWN ID="6"><CONTEXT><BUTTON5 ID="7" TEXTURE="b.png"/></CONTEXT></UNKNOWN>
        <PROGRESS_BAR TEXTURE="p.png"/>
        <PANEL ID="8"/>
        <PANEL9 ID="9" TX_2_2="c.png"/>
    </GUI>)");
    // Of the seven elements only ids 3, 5 and 9 survive. The label with a lowercase id attribute
    // is dropped, as are the unknown element with the button nested in it, the PROGRESS_BAR
    // without ID and the bare PANEL.
    ASSERT_EQ(root_.rootWidget->children.size(), 3u);
    EXPECT_EQ(top(0)->type, QEL::GUI_TYPE_WLABEL);
    EXPECT_EQ(top(0)->id(), 3);
    EXPECT_EQ(static_cast<QEL::JC_GUI_WLABEL*>(top(0))->text, L"Hello");
    EXPECT_EQ(top(1)->type, QEL::GUI_TYPE_BUTTON5);
    EXPECT_EQ(top(2)->type, QEL::GUI_TYPE_PANEL9);
    // Without a MOVABLE attribute the nine-part frame is not movable.
    EXPECT_FALSE(static_cast<QEL::JC_GUI_PANEL9*>(top(2))->movable);
    // The draw lists were built for the loaded tree.
    ASSERT_EQ(root_.depthLists.size(), 2u);
    // There is one list for the children's depth plus a trailing empty one, so a flat tree gives
    // two.
    EXPECT_EQ(root_.depthLists[0].size(), 3u);
}

TEST_F(WidgetFactory, CommonAttributes) {
    load(R"(<GUI>
        <PANEL ID="1" TEXTURE="p.png" VISIBLE="0" POSITION="100 50" SIZE="100">
            <TRANSFORM>5 6 0 0 0 0 0 0 0 2 2 1</TRANSFORM>
            <CONTEXT><BUTTON5 ID="2" TEXTURE="b.png" POSITION="10 x"/></CONTEXT>
        </PANEL>
        <BUTTON5 ID="3" TEXTURE="b.png" ENABLE="no"/>
        <BUTTON5 ID="4" TEXTURE="b.png" ENABLE="yes"/>
        <PANEL ID="5" TEXTURE="p.png" SIZE="120 40" MOVABLE="false">
            <SCRIPTS><S EVENT="GRAB"></S><S EVENT="grab">lower</S><S EVENT="GRAB">onGrab</S></SCRIPTS>
        </PANEL>
    </GUI>)");
    ASSERT_EQ(root_.rootWidget->children.size(), 4u);
    auto* panel = static_cast<QEL::JC_GUI_PANEL*>(top(0));
    // Hidden, while the context child built after VISIBLE keeps its own flag.
    EXPECT_FALSE(panel->visible);
    ASSERT_EQ(panel->children.size(), 1u);
    JC_GUI_OBJECT* child = panel->children[0];
    EXPECT_TRUE(child->visible);
    EXPECT_EQ(child->parent, panel);
    EXPECT_EQ(child->transform->parent, panel->transform);
    // "10 x": two numbers, the malformed one read as 0.
    EXPECT_FLOAT_EQ(child->transform->position.x, 10.0f);
    EXPECT_FLOAT_EQ(child->transform->position.y, 0.0f);
    // POSITION comes after TRANSFORM; a SIZE of one number gives 0 0.
    EXPECT_FLOAT_EQ(panel->transform->position.x, 100.0f);
    EXPECT_FLOAT_EQ(panel->transform->position.y, 50.0f);
    // TRANSFORM's twelve numbers first set position 5 6 and scale 2 2 1; POSITION then replaces
    // only the position, so the scale survives.
    EXPECT_FLOAT_EQ(panel->transform->scale.x, 2.0f);
    EXPECT_FLOAT_EQ(panel->width, 0.0f);
    EXPECT_FLOAT_EQ(panel->height, 0.0f);

    // ENABLE="no" disables the button and also puts it in its DISABLED state; "yes" leaves it
    // enabled.
    EXPECT_FALSE(top(1)->enabled);
    EXPECT_EQ(static_cast<QEL::JC_GUI_BUTTON5*>(top(1))->state, QEL::JC_GUI_BUTTON5::DISABLED);
    EXPECT_TRUE(top(2)->enabled);

    auto* second = static_cast<QEL::JC_GUI_PANEL*>(top(3));
    EXPECT_FLOAT_EQ(second->width, 120.0f);
    EXPECT_FLOAT_EQ(second->height, 40.0f);
    EXPECT_FALSE(second->movable);
    // Empty texts and other event names make no hook; the last match wins.
    ASSERT_NE(second->grabCallback, nullptr);
    EXPECT_EQ(second->grabCallback->name, "onGrab");
    // The hook's user word is the panel's own address, the same kind of word the progress bar's
    // completion callback reads back as a widget.
    EXPECT_EQ(second->grabCallback->userWord, reinterpret_cast<std::intptr_t>(second));
}

// A second loadGuiRoot on the same root discards the two buttons and rebuilds the draw lists for
// the new tree.
TEST_F(WidgetFactory, LoadingAgainReplacesTheTree) {
    load(R"(<GUI><BUTTON5 ID="1" TEXTURE="b.png"/><BUTTON5 ID="2" TEXTURE="b.png"/></GUI>)");
    pugi::xml_document other;
    // A PROGRESS_BAR with an ID but no TEXTURE is still built.
    ASSERT_TRUE(other.load_string(R"(<GUI><PROGRESS_BAR ID="9"/></GUI>)"));
    QEL::loadGuiRoot(&root_, other.child("GUI"));
    ASSERT_EQ(root_.rootWidget->children.size(), 1u);
    EXPECT_EQ(top(0)->id(), 9);
    ASSERT_EQ(root_.depthLists.size(), 2u);
    EXPECT_EQ(root_.depthLists[0].size(), 1u);
}

// MAX_ROW is 3, yet all five ITEMS are kept because the rows are read before the limit applies;
// addRow afterwards is refused at five rows. An empty SLIDER12_TEXTURE still counts as present,
// unlike a missing one.
TEST_F(WidgetFactory, ListBoxRowsComeBeforeTheirLimit) {
    load(R"(<GUI>
        <LISTBOX ID="2" LIST_TEXTURE="s.png" PANEL_TEXTURE="p.png" SLIDER12_TEXTURE="" FONT="f.xml" FONT_TEXTURE="f.png"
                 MAX_ROW="3" VISIBLE_COUNT="4" FONT_COLOR="255 1 2 3" LEFT_MARGIN="7" ROW_TEXTURE="r.png">
            <ITEMS><I>Ada</I><I>Bo</I><I>Cy</I><I>Di</I><I>Émile</I></ITEMS>
        </LISTBOX>
        <LISTBOX ID="3" LIST_TEXTURE="s.png" PANEL_TEXTURE="p.png" FONT="f.xml" FONT_TEXTURE="f.png"/>
    </GUI>)");
    ASSERT_EQ(root_.rootWidget->children.size(), 1u);  // the second lacks SLIDER12_TEXTURE
    auto* list = static_cast<QEL::JC_GUI_LISTBOX*>(top(0));
    ASSERT_EQ(list->rows.size(), 5u);
    // The UTF-8 item text arrives as a wide string.
    EXPECT_EQ(list->rows[4], L"\u00C9mile");
    list->addRow("Fay");
    EXPECT_EQ(list->rows.size(), 5u);
    EXPECT_EQ(list->visibleRows, 4);
    // FONT_COLOR is read as alpha, red, green, blue, so 255 1 2 3 packs to 0xFF010203; the
    // selected colour keeps its black default.
    EXPECT_EQ(list->textColour, 0xFF010203u);
    EXPECT_EQ(list->selectedTextColour, 0xFF000000u);
    EXPECT_EQ(list->textOffsetX, 7);
    EXPECT_TRUE(list->rowTextureName.empty());  // ROW_TEXTURE only counts with DRAW_COUNT
}

TEST_F(WidgetFactory, TextBoxLimitsAndTypingArea) {
    load(R"(<GUI>
        <LINEBOX ID="1" TEXTURE="t.png" FONT="f.xml" FONT_TEXTURE="f.png" MAXLEN="12" MAXLENPIX="0" CARRY_BLINK_TIME="0.25"
                 FONT_COLOR="128 10 20 30"><INPUT_AREA>6 2 8 3</INPUT_AREA></LINEBOX>
        <LINEBOX ID="2" TEXTURE="t.png" FONT="f.xml" FONT_TEXTURE="f.png" MAXLEN="0"/>
        <CHECKBOX ID="3" TEXTURE="c.png"/>
        <CHECKBOX_IOS ID="4" TX_PANEL="p.png"/>
    </GUI>)");
    ASSERT_EQ(root_.rootWidget->children.size(), 3u);  // the switch lacks TX_BTN
    auto* first = static_cast<QEL::JC_GUI_LINEBOX*>(top(0));
    EXPECT_EQ(first->maxLength, 12);
    // MAXLENPIX="0" means no width limit, and MAXLEN="0" on the second box becomes -1.
    EXPECT_EQ(first->maxWidth, QEL::JC_GUI_LINEBOX::kNoMaximumWidth);
    EXPECT_FLOAT_EQ(first->blinkPeriod, 0.25f);
    // 128 10 20 30 packs to 0x800A141E. INPUT_AREA's four numbers fill the margins, with 6 as left
    // and the fourth, 3, as bottom.
    EXPECT_EQ(first->textColor, 0x800A141Eu);
    EXPECT_FLOAT_EQ(first->margins.left, 6.0f);
    EXPECT_FLOAT_EQ(first->margins.bottom, 3.0f);
    EXPECT_EQ(static_cast<QEL::JC_GUI_LINEBOX*>(top(1))->maxLength, -1);
    // A plain CHECKBOX element yields the CHECKBOX5 type.
    EXPECT_EQ(top(2)->type, QEL::GUI_TYPE_CHECKBOX5);
}

// Each label's TEXT is used as a key into the string table. A key with a row takes that row's
// second cell, and a key without one keeps its text.
TEST_F(WidgetFactory, LabelsTakeTheirTextsFromTheStringTable) {
    load(R"(<GUI>
        <WLABEL ID="1" FONT="f.xml" FONT_TEXTURE="f.png" TEXT="title"/>
        <PANEL ID="2" TEXTURE="p.png"><CONTEXT>
            <WLABEL ID="3" FONT="f.xml" FONT_TEXTURE="f.png" TEXT="no_row"/>
        </CONTEXT></PANEL>
    </GUI>)");
    pugi::xml_document strings;
    ASSERT_TRUE(strings.load_string(
        "<Table><Row><Cell><Data>title</Data></Cell><Cell><Data>Gr\xC3\xBC\xC3\x9F Gott</Data></Cell></Row></Table>"));
    JCStringTable table;
    table.load(strings.child("Table").child("Row"));

    QEL::localizeGuiLabels(root_.rootWidget, &table);
    EXPECT_EQ(static_cast<QEL::JC_GUI_WLABEL*>(top(0))->text, L"Gr\u00FC\u00DF Gott");
    EXPECT_EQ(static_cast<QEL::JC_GUI_WLABEL*>(top(1)->children[0])->text, L"no_row");
    // A null tree and a null table are only run, to show that the call returns.
    QEL::localizeGuiLabels(nullptr, &table);
    QEL::localizeGuiLabels(root_.rootWidget, nullptr);
}

// auto_x is a fraction of the application's width and replaces the x read from the numbers; y
// keeps its value, and autoY stays 0 without auto_y.
TEST(AutoTransform, FractionsOfTheScreen) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<TRANSFORM auto_x="0.5">1 2 0 0 0 0 0 0 0 1 1 1</TRANSFORM>)"));
    QEL::JS_AUTO_TRANSFORM placed;
    QEL::loadAutoTransform(placed, document.first_child());
    EXPECT_FLOAT_EQ(placed.autoX, 0.5f);
    EXPECT_FLOAT_EQ(placed.transform.position.x, 0.5f * static_cast<float>(QEL::appSettings().width));
    EXPECT_FLOAT_EQ(placed.transform.position.y, 2.0f);
    EXPECT_FLOAT_EQ(placed.autoY, 0.0f);
}

}  // namespace

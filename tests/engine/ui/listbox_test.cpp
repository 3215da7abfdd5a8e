// The list box over its panel: rows, selection by click and arrow keys, and the drawn selection
// bar, with pictures from a real repository on an offscreen renderer.
#include "engine/ui/listbox.h"

#include <gtest/gtest.h>

#include "engine/graphics/mesh.h"
#include "engine/graphics/sprite_fixture.h"
#include "engine/platform/input.h"
#include "engine/ui/panel.h"

namespace {

using QEL::JC_GUI_LISTBOX;
using sprite_fixture::Picture;

constexpr std::uint32_t kPaper = 0xFFE0E0E0u;
constexpr std::uint32_t kBar = 0xFF2040C0u;

TEST(ListBoxRows, TheRowQueries) {
    JC_GUI_LISTBOX list(1, "s", "p", "", "f", "d", 0.0f);
    EXPECT_EQ(list.firstText(), L"");
    EXPECT_EQ(list.selectedText(), nullptr);  // row 0 does not exist yet
    list.maximumRows = 3;
    for (const char* name : {"Ann", "Bob", "Ann", "Dee"}) {
        list.addRow(name);
    }
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.firstText(), L"Ann");
    list.selectText(L"Ann");  // the later of two equal rows
    EXPECT_EQ(list.selection, 2);
    list.selectText(L"Nobody");
    EXPECT_EQ(list.selection, 2);
    list.selection = -1;
    EXPECT_EQ(list.selectedText(), nullptr);
    list.selection = 1;
    EXPECT_STREQ(list.selectedText(), L"Bob");
}

// A 200 x 200 panel centred at (512, 384) with four visible rows: rows are 50 pixels high, the
// first row's centre 75 pixels above the panel's centre.
class ListBox : public sprite_fixture::DrawingFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DrawingFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(writePicture("panel.png", Picture(200, 200, kPaper)));
        ASSERT_NO_FATAL_FAILURE(writePicture("bar.png", Picture(200, 10, kBar)));
        ASSERT_NO_FATAL_FAILURE(writePicture("glyphs.png", Picture(16, 16, kBar)));
        ASSERT_NO_FATAL_FAILURE(registerGroup());
        list_ = new JC_GUI_LISTBOX(6, resourceName("bar.png"), resourceName("panel.png"), "",
                                   resourceName("glyphs.png"), "", 0.0f);
        list_->setPosition(512.0f, 384.0f, 0.0f);
        list_->setVisibleCount(4);
        root_.rootWidget->addChild(list_);
        root_.rebuildDrawLists();
        root_.loadResources();
    }
    void pointAt(int x, int y) {
        input_.mousePoint = {x, y};
        root_.rootWidget->onMouseMoveTree();
    }
    QEL::JS_GUI_EVENT* click() {
        input_.keys[1] = 1;
        QEL::JS_GUI_EVENT* result = root_.rootWidget->onMouseDownTree();
        input_.keys[1] = 0;
        return result;
    }
    void releaseKey(int key) {
        input_.keys[key] = -1;
        root_.rootWidget->onMouseUpTree();
        input_.keys[key] = 0;
    }
    // The y of the drawn selection bar's middle on the column x = 512, or -1 without one.
    int drawnBar() {
        EXPECT_EQ(renderer_->beginFrame(), 1);
        renderer_->clear();
        root_.draw();
        int found = -1;
        for (int y = 284; y < 484 && found < 0; ++y) {
            if (pixel(512, y) == kBar) {
                found = y + 5;
            }
        }
        renderer_->endFrame();
        return found;
    }

    QEL::JC_INPUT input_;
    QEL::JC_GUI_ROOT root_;
    JC_GUI_LISTBOX* list_ = nullptr;
};

TEST_F(ListBox, AClickSelectsTheRowUnderThePointer) {
    ASSERT_TRUE(list_->loaded);
    EXPECT_EQ(list_->rowHeight, 50);
    EXPECT_EQ(resource("panel.png")->useCount, 1);
    for (const char* name : {"a", "b", "c"}) {
        list_->addRow(name);
    }
    pointAt(512, 345);  // row 1
    ASSERT_TRUE(list_->focused);
    QEL::JS_GUI_EVENT* pressed = click();
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->code, QEL::GUI_EVENT_PRESS);
    EXPECT_EQ(list_->selection, 1);

    pointAt(512, 480);  // below the last row: the last row
    click();
    EXPECT_EQ(list_->selection, 2);

    list_->rows.clear();
    click();
    EXPECT_EQ(list_->selection, -1);

    pointAt(700, 345);  // off the list
    EXPECT_FALSE(list_->focused);
    EXPECT_EQ(click(), nullptr);

    root_.releaseResources();
    EXPECT_EQ(resource("panel.png")->useCount, 0);
    EXPECT_EQ(resource("bar.png")->useCount, 0);
    EXPECT_EQ(resource("glyphs.png")->useCount, 0);
}

TEST_F(ListBox, ASecondLoadWhileLoadedTakesNothingMore) {
    list_->setRowTexture(resourceName("bar.png"), 4);
    root_.releaseResources();
    root_.loadResources();  // takes the row picture as well
    root_.loadResources();
    EXPECT_EQ(resource("bar.png")->useCount, 2);  // the selection bar and the row
    EXPECT_EQ(resource("glyphs.png")->useCount, 1);
    EXPECT_EQ(resource("panel.png")->useCount, 1);
    root_.releaseResources();
    EXPECT_EQ(resource("bar.png")->useCount, 0);
    EXPECT_EQ(resource("glyphs.png")->useCount, 0);
    EXPECT_EQ(resource("panel.png")->useCount, 0);
}

TEST_F(ListBox, ArrowKeysMoveTheSelectionWhileThePointerIsOverTheList) {
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        list_->addRow(name);
    }
    pointAt(900, 100);
    releaseKey(JC_GUI_LISTBOX::kKeyDown);
    EXPECT_EQ(list_->selection, 0);  // not focused

    pointAt(512, 384);
    for (int i = 0; i < 6; ++i) {
        releaseKey(JC_GUI_LISTBOX::kKeyDown);
    }
    EXPECT_EQ(list_->selection, 4);  // the last row, beyond the drawn ones
    EXPECT_EQ(drawnBar(), -1);
    releaseKey(JC_GUI_LISTBOX::kKeyUp);
    EXPECT_EQ(list_->selection, 3);
    for (int i = 0; i < 6; ++i) {
        releaseKey(JC_GUI_LISTBOX::kKeyUp);
    }
    EXPECT_EQ(list_->selection, 0);

    // Without a selection Up takes the first row and Down the first row too.
    list_->selection = -1;
    releaseKey(JC_GUI_LISTBOX::kKeyUp);
    EXPECT_EQ(list_->selection, 0);
    list_->selection = -1;
    releaseKey(JC_GUI_LISTBOX::kKeyDown);
    EXPECT_EQ(list_->selection, 0);
    // Without rows there is nothing to select.
    list_->rows.clear();
    list_->selection = -1;
    releaseKey(JC_GUI_LISTBOX::kKeyUp);
    releaseKey(JC_GUI_LISTBOX::kKeyDown);
    EXPECT_EQ(list_->selection, -1);
}

TEST_F(ListBox, TheSelectionBarStandsOnItsRow) {
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        list_->addRow(name);
    }
    EXPECT_EQ(drawnBar(), 384 - 75);
    list_->selection = 1;
    EXPECT_EQ(drawnBar(), 384 - 25);
    // Five rows, three drawn: the fourth row's bar is not drawn.
    list_->setVisibleCount(3);
    list_->selection = 3;
    EXPECT_EQ(drawnBar(), -1);
}

}  // namespace

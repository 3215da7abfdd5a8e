#pragma once
// The page indicator of the paged item grids: a row of dots, one per page, the current page's dot
// drawn from the left half of the dot picture and the others from the right half, with a previous
// and a next button. A click on a button moves one page, refreshes both buttons and calls the
// page-changed closure, which the grid installs to turn its pages.
#include <cstdint>

#include "engine/core/events.h"
#include "engine/core/records.h"
#include "engine/ui/widget.h"

namespace pugi {
class xml_node;
}

namespace QEL {

class G_SPRITE;
class JC_GUI_BUTTON5;

// What the indicator shows and its two buttons. Hosts set the page count and the current page
// directly and then refresh the buttons.
struct JS_PAGE_NUMBER {
    JS_PAGE_NUMBER();
    ~JS_PAGE_NUMBER();
    JS_PAGE_NUMBER(const JS_PAGE_NUMBER&) = delete;
    JS_PAGE_NUMBER& operator=(const JS_PAGE_NUMBER&) = delete;

    G_SPRITE* dot;              // owned; the texture holds the current dot left, the other dot right
    JS_TRANSFORM transform;     // under the widget's transform; the dots are placed from it
    std::uint32_t pageCount = 0;
    std::int32_t currentPage = 0;
    JC_GUI_BUTTON5* previous = nullptr;  // owned; not children of the widget
    JC_GUI_BUTTON5* next = nullptr;      // owned
    Closure<void()> pageChanged;         // called as function(user word) after a button click
};

class JCGUI_PageNumber : public JC_GUI_OBJECT {
public:
    // ID; FILE names the dot picture; the first two child elements of BUTTONS describe the
    // previous and the next button (TEXTURE, ID and a TRANSFORM child each).
    explicit JCGUI_PageNumber(const pugi::xml_node& element);
    ~JCGUI_PageNumber() override;

    // The previous button, then the next one when the first reports nothing; the indicator's own
    // record when either reported.
    JS_GUI_EVENT* update() override;
    JS_GUI_EVENT* onMouseDown() override;
    JS_GUI_EVENT* onMouseMove() override;
    // A click on a button moves to the page before or after the current one (kept in range),
    // refreshes the buttons and calls the page-changed closure; the indicator's own record.
    JS_GUI_EVENT* onMouseUp() override;
    // The dots (from two pages on), then the buttons; nothing while hidden.
    void draw() override;
    // The dot picture (one dot is half of it, its left edge at the point it is drawn at), then
    // both buttons.
    void loadResources() override;
    void releaseResources() override;
    // The buttons take the alpha; the dots keep theirs.
    void setAlpha(float alpha) override;

    // The previous button is disabled on the first page, the next one on the last; otherwise
    // each is normal. Then a button under the pointer shows its hover state again.
    void refreshButtons();

    JS_PAGE_NUMBER* page;  // owned

private:
    using Pass = JS_GUI_EVENT* (JC_GUI_OBJECT::*)();
    JS_GUI_EVENT* runOnButtons(Pass pass);
};

}  // namespace QEL

/*
 * Drives the widget tree's passes with Probe widgets that log each call and answer with a preset
 * event code. The mouse-down and update passes visit children before their parent and stop at the
 * first widget that answers, moving focus along the path to it. The move pass visits every widget
 * and records the mouse point. Lookups, the visibility, alpha and resource passes, and the root's
 * per-depth draw lists with texture grouping are checked on small hand-built trees, and hit areas
 * are tested alone under parent transforms.
 */
#include "engine/ui/widget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/renderer.h"
#include "engine/ui/simple_slider.h"

namespace {

using QEL::JC_GUI_OBJECT;
using QEL::JC_GUI_ROOT;
using QEL::JS_GUI_EVENT;
using QEL::JS_HIT_AREA;
using QEL::JS_TEXTURE;

// A widget that answers a pass with a chosen code and writes what happened to it into a log.
class Probe : public JC_GUI_OBJECT {
public:
    // Holds a reference to the test's log, which must outlive the probe; texture is what
    // getTexture reports for draw-list grouping.
    Probe(std::int32_t id, std::vector<std::string>& log, JS_TEXTURE* texture = nullptr)
        : JC_GUI_OBJECT(id), log_(log), texture_(texture) {}

    // 0 means the probe does not react to that pass; any other value is returned as its event
    // code.
    std::int32_t answerDown = 0;
    std::int32_t answerUpdate = 0;

    JS_GUI_EVENT* onMouseDown() override { return answer("down", answerDown); }
    JS_GUI_EVENT* update() override { return answer("update", answerUpdate); }
    JS_GUI_EVENT* onMouseMove() override { return answer("move", 0); }
    void draw() override { log_.push_back("draw " + std::to_string(id())); }
    void setAlpha(float) override { log_.push_back("alpha " + std::to_string(id())); }
    JS_TEXTURE* getTexture() override { return texture_; }
    void loadResources() override { log_.push_back("load " + std::to_string(id())); }

private:
    // Logs the pass and id, then answers nullptr for 0. Otherwise it writes the code into the
    // widget's own event and returns its address, which is the pointer the passes hand back and
    // the tests compare with &probe->event.
    JS_GUI_EVENT* answer(const char* pass, std::int32_t code) {
        log_.push_back(std::string(pass) + " " + std::to_string(id()));
        if (code == 0) {
            return nullptr;
        }
        event.code = code;
        return &event;
    }
    std::vector<std::string>& log_;
    JS_TEXTURE* texture_;
};

class WidgetTree : public ::testing::Test {
protected:
    Probe* add(JC_GUI_OBJECT* parent, std::int32_t id, JS_TEXTURE* texture = nullptr) {
        return static_cast<Probe*>(parent->addChild(new Probe(id, log, texture)));
    }
    // Declared before root, so it is destroyed after root and the widgets it holds.
    std::vector<std::string> log;
    JC_GUI_ROOT root;
};

TEST_F(WidgetTree, TheFirstSiblingThatReactsEndsThePass) {
    Probe* first = add(root.rootWidget, 1);
    Probe* second = add(root.rootWidget, 2);
    first->answerDown = QEL::GUI_EVENT_PRESS;
    second->answerDown = QEL::GUI_EVENT_PRESS;

    // Both siblings would answer, but the pass stops at the first; the event's id reads 1 although
    // answer wrote only its code.
    JS_GUI_EVENT* result = root.rootWidget->onMouseDownTree();
    ASSERT_EQ(result, &first->event);
    EXPECT_EQ(result->id, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"down 1"}));  // the second was never visited
}

TEST_F(WidgetTree, EventsBubbleFromTheDeepestWidgetAndMoveTheFocusPath) {
    Probe* panel = add(root.rootWidget, 10);
    Probe* button = add(panel, 11);
    Probe* other = add(root.rootWidget, 20);
    Probe* otherChild = add(other, 21);
    Probe* otherGrandchild = add(otherChild, 22);
    // Every widget starts focused, except that panel is then cleared, so the pass itself must set
    // it again.
    root.rootWidget->setFocusTree(true);
    panel->focused = false;
    button->answerDown = QEL::GUI_EVENT_PRESS;

    // The press comes from button, two levels down, so its ancestors panel and the root widget
    // become focused. The whole other branch, down to its grandchild, loses focus without its
    // onMouseDown being run.
    JS_GUI_EVENT* result = root.rootWidget->onMouseDownTree();
    ASSERT_EQ(result, &button->event);
    EXPECT_EQ(result->code, QEL::GUI_EVENT_PRESS);
    EXPECT_TRUE(panel->focused);
    EXPECT_TRUE(root.rootWidget->focused);
    EXPECT_FALSE(other->focused);
    EXPECT_FALSE(otherChild->focused);
    EXPECT_FALSE(otherGrandchild->focused);
    // The panel's own operation did not run: its child answered.
    EXPECT_EQ(log, (std::vector<std::string>{"down 11"}));
}

TEST_F(WidgetTree, ANonFocusingEventLeavesTheFocusAlone) {
    Probe* first = add(root.rootWidget, 1);
    Probe* second = add(root.rootWidget, 2);
    first->focused = true;
    // ENTER is an answer that leaves focus alone: first stays focused, and the root widget does
    // not gain it.
    second->answerDown = QEL::GUI_EVENT_ENTER;
    ASSERT_EQ(root.rootWidget->onMouseDownTree(), &second->event);
    EXPECT_TRUE(first->focused);
    EXPECT_FALSE(root.rootWidget->focused);
}

TEST_F(WidgetTree, AnUpdateEventClearsFocusOnlyInEarlierSiblings) {
    Probe* first = add(root.rootWidget, 1);
    Probe* second = add(root.rootWidget, 2);
    Probe* third = add(root.rootWidget, 3);
    Probe* fourth = add(root.rootWidget, 4);
    for (Probe* probe : {first, second, fourth}) {
        probe->focused = true;
    }
    // A click from the third sibling's update clears focus on siblings 1 and 2 before it, leaves 4
    // after it alone, and focuses the root widget.
    third->answerUpdate = QEL::GUI_EVENT_CLICK;

    EXPECT_EQ(root.rootWidget->updateTree(), &third->event);
    EXPECT_FALSE(first->focused);
    EXPECT_FALSE(second->focused);
    EXPECT_TRUE(fourth->focused);
    EXPECT_TRUE(root.rootWidget->focused);
}

TEST_F(WidgetTree, ADisabledWidgetSilencesItsWholeSubtree) {
    Probe* panel = add(root.rootWidget, 1);
    Probe* button = add(panel, 2);
    button->answerDown = QEL::GUI_EVENT_PRESS;
    // setEnabled(false) reaches the children too, as the next line shows.
    panel->setEnabled(false);
    EXPECT_FALSE(button->enabled);
    button->enabled = true;  // even an enabled child of a disabled widget stays silent

    EXPECT_EQ(root.rootWidget->onMouseDownTree(), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(WidgetTree, TheMouseMovePassStoresTheMousePointOnTheWayDown) {
    QEL::JC_INPUT input;
    input.mousePoint = {123, 45};
    Probe* child = add(root.rootWidget, 1);
    Probe* grandchild = add(child, 2);
    Probe* later = add(root.rootWidget, 3);
    // Every widget, the root widget included, gets lastMouse from the input's mouse point; the log
    // shows a child's move before its parent's and the later sibling last.
    EXPECT_EQ(root.rootWidget->onMouseMoveTree(), nullptr);
    for (JC_GUI_OBJECT* widget : {root.rootWidget, static_cast<JC_GUI_OBJECT*>(child),
                                  static_cast<JC_GUI_OBJECT*>(grandchild), static_cast<JC_GUI_OBJECT*>(later)}) {
        EXPECT_FLOAT_EQ(widget->lastMouse.x, 123.0f);
        EXPECT_FLOAT_EQ(widget->lastMouse.y, 45.0f);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"move 2", "move 1", "move 3"}));
}

TEST_F(WidgetTree, TheTypedLookupChecksTheClass) {
    // The volume slider shares type code 0 with the plain widget; only the class tells them apart.
    JC_GUI_OBJECT holder(0);
    Probe* probe = add(&holder, 5);
    auto* slider =
        static_cast<QEL::JC_GUI_SIMPLE_SLIDER*>(probe->addChild(new QEL::JC_GUI_SIMPLE_SLIDER(9, "bar", "runner")));
    add(&holder, 9);
    EXPECT_EQ(slider->type, holder.type);
    // The search runs depth first: probe 5, then slider 9 under it, then the second 9, so a lookup
    // for 9 meets the slider first.
    EXPECT_EQ(holder.findWidget<QEL::JC_GUI_SIMPLE_SLIDER>(9), slider);
    EXPECT_EQ(holder.findWidget<Probe>(9), nullptr);  // the first widget of the id decides
    EXPECT_EQ(holder.findWidget<QEL::JC_GUI_SIMPLE_SLIDER>(5), nullptr);
    EXPECT_EQ(holder.findWidget<Probe>(5), probe);
    EXPECT_EQ(holder.findWidget<JC_GUI_OBJECT>(5), probe);
    EXPECT_EQ(holder.findWidget<QEL::JC_GUI_SIMPLE_SLIDER>(99), nullptr);
}

TEST_F(WidgetTree, TreeOperations) {
    Probe* a = add(root.rootWidget, 1);
    Probe* a1 = add(a, 7);
    add(a1, 5);
    Probe* b = add(root.rootWidget, 5);
    Probe* hidden = add(b, 6);
    add(hidden, 8);

    // Depth first over the descendants, the first match in that order wins.
    EXPECT_EQ(root.rootWidget->findById(5), a1->children[0]);
    EXPECT_EQ(root.rootWidget->findById(8), hidden->children[0]);
    EXPECT_EQ(a->findById(1), nullptr);  // not the widget itself
    EXPECT_EQ(root.rootWidget->findById(99), nullptr);

    // Children take their parent's transform as their own transform's parent.
    EXPECT_EQ(a1->transform->parent, a->transform);
    EXPECT_EQ(a1->parent, a);

    // Hiding the widget with id 6 hides its child as well; drawTree then skips that branch but
    // still draws both widgets with id 5, each parent before its children.
    hidden->setVisibleTree(false);
    EXPECT_FALSE(hidden->children[0]->visible);
    root.rootWidget->drawTree();
    EXPECT_EQ(log, (std::vector<std::string>{"draw 1", "draw 7", "draw 5", "draw 5"}));

    log.clear();
    b->setAlphaTree(0.5f);  // each widget's own setAlpha after its children's
    EXPECT_EQ(log, (std::vector<std::string>{"alpha 8", "alpha 6", "alpha 5"}));
    EXPECT_FLOAT_EQ(hidden->children[0]->alpha, 0.5f);
    EXPECT_FLOAT_EQ(a->alpha, 1.0f);

    log.clear();
    // Resource loading ignores visibility and goes parent first through every branch.
    root.loadResources();
    EXPECT_EQ(log, (std::vector<std::string>{"load 1", "load 7", "load 5", "load 5", "load 6", "load 8"}));
}

TEST_F(WidgetTree, TheDrawPassDrawsEachDepthBeforeTheNext) {
    Probe* a = add(root.rootWidget, 1);
    add(a, 11);
    Probe* b = add(root.rootWidget, 2);
    Probe* b1 = add(b, 21);
    add(b1, 211);
    b->visible = false;  // visibility is each widget's own business in the root's pass
    root.rootWidget->visible = false;
    root.rebuildDrawLists();
    ASSERT_EQ(root.depthLists.size(), 4u);
    EXPECT_TRUE(root.depthLists[3].empty());
    // The order is by depth, not by branch: 1 and 2, then 11 and 21, then 211, although b is
    // hidden.
    root.draw();
    EXPECT_EQ(log, (std::vector<std::string>{"draw 1", "draw 2", "draw 11", "draw 21", "draw 211"}));
}

TEST_F(WidgetTree, GroupingByTextureWorksWithinOneDepth) {
    JS_TEXTURE paper;
    JS_TEXTURE ink;
    struct Case {
        std::vector<JS_TEXTURE*> textures;
        std::vector<std::int32_t> order;  // ids after grouping
    };
    // Within one depth, widgets sharing a texture end up next to each other. In the first case the
    // paper at index 3 and the null at index 1 trade places, giving 0 3 2 1 4, and ink has no
    // partner.
    const Case cases[] = {
        {{&paper, nullptr, &ink, &paper, nullptr}, {0, 3, 2, 1, 4}},
        // The swaps reorder members of groups not yet met.
        {{nullptr, &paper, nullptr, &ink, &paper}, {0, 2, 1, 4, 3}},
        {{&ink, &ink, &ink}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        JC_GUI_ROOT tree;
        for (std::size_t i = 0; i < c.textures.size(); ++i) {
            tree.rootWidget->addChild(new Probe(static_cast<std::int32_t>(i), log, c.textures[i]));
        }
        tree.rebuildDrawLists();
        std::vector<std::int32_t> ids;
        for (JC_GUI_OBJECT* widget : tree.depthLists[0]) {
            ids.push_back(widget->id());
        }
        EXPECT_EQ(ids, c.order);
    }

    // An image at depth 0 and one at depth 2 with one texture stay in their own depths.
    Probe* top = add(root.rootWidget, 1, &paper);
    add(root.rootWidget, 2);
    Probe* middle = add(top, 3);
    add(middle, 4, &paper);
    root.rebuildDrawLists();
    ASSERT_EQ(root.depthLists.size(), 4u);
    EXPECT_EQ(root.depthLists[0].size(), 2u);
    ASSERT_EQ(root.depthLists[2].size(), 1u);
    EXPECT_EQ(root.depthLists[2][0]->id(), 4);
}

// Stores the transform's address, not a copy, so later changes to that transform, such as the
// rotation below, change the area; the transform must outlive it.
JS_HIT_AREA areaOf(std::int32_t kind, float size1, float size2, const QEL::JS_TRANSFORM& transform) {
    JS_HIT_AREA area;
    area.kind = kind;
    area.size1 = size1;
    area.size2 = size2;
    area.transform = &transform;
    return area;
}

TEST(HitArea, CirclesAndRectangles) {
    QEL::JS_TRANSFORM at;
    at.position = {100.0f, 100.0f, 0.0f};
    const JS_HIT_AREA circle = areaOf(JS_HIT_AREA::CIRCLE, 10.0f, 0.0f, at);
    EXPECT_FALSE(JS_HIT_AREA::contains(circle, 110.0f, 100.0f));  // on the border
    EXPECT_TRUE(JS_HIT_AREA::contains(circle, 109.9f, 100.0f));
    EXPECT_FALSE(JS_HIT_AREA::contains(circle, 108.0f, 108.0f));  // in the box, outside the circle

    QEL::JS_TRANSFORM quad = at;
    quad.pivot = {20.0f, 5.0f, 0.0f};  // centre anchor of a 40 x 10 quad
    // Pivot (20, 5) centres the 40 x 10 quad on (100, 100), so it covers x 80..120 and y 95..105,
    // with the borders excluded.
    const JS_HIT_AREA rectangle = areaOf(JS_HIT_AREA::RECTANGLE, 40.0f, 10.0f, quad);
    EXPECT_TRUE(JS_HIT_AREA::contains(rectangle, 81.0f, 96.0f));
    EXPECT_TRUE(JS_HIT_AREA::contains(rectangle, 119.0f, 104.0f));
    EXPECT_FALSE(JS_HIT_AREA::contains(rectangle, 80.0f, 100.0f));  // borders are outside
    EXPECT_FALSE(JS_HIT_AREA::contains(rectangle, 100.0f, 105.0f));
    EXPECT_FALSE(JS_HIT_AREA::contains(rectangle, 100.0f, 110.0f));

    // Rotated by 90 degrees the quad stands upright: the point is turned back about the centre.
    quad.rotation.z = std::numbers::pi_v<float> / 2.0f;
    // Turned upright, the quad covers x 95..105 and y 80..120, so (100, 115) is in and (115, 100)
    // out.
    EXPECT_TRUE(JS_HIT_AREA::contains(rectangle, 100.0f, 115.0f));
    EXPECT_FALSE(JS_HIT_AREA::contains(rectangle, 115.0f, 100.0f));

    JS_HIT_AREA none = circle;
    none.kind = JS_HIT_AREA::NONE;
    EXPECT_FALSE(JS_HIT_AREA::contains(none, 100.0f, 100.0f));
}

TEST(HitArea, AParentPlacesScalesAndTurnsTheArea) {
    QEL::JS_TRANSFORM parent;
    parent.position = {50.0f, 50.0f, 0.0f};
    parent.scale = {2.0f, 2.0f, 1.0f};
    QEL::JS_TRANSFORM child;
    child.position = {10.0f, 0.0f, 0.0f};
    // The child's world centre is 50 + 2 * 10 = 70 on x and 50 on y.
    child.parent = &parent;

    // Centre (70, 50); a circle's radius is not scaled.
    const JS_HIT_AREA circle = areaOf(JS_HIT_AREA::CIRCLE, 5.0f, 0.0f, child);
    EXPECT_TRUE(JS_HIT_AREA::contains(circle, 74.0f, 50.0f));
    // A scaled radius of 10 would reach 76; the unscaled 5 stops at 75.
    EXPECT_FALSE(JS_HIT_AREA::contains(circle, 76.0f, 50.0f));

    // A rectangle is scaled: 10 x 4 becomes 20 x 8 around (70, 50), and answers on all of it.
    child.pivot = {5.0f, 2.0f, 0.0f};
    const JS_HIT_AREA rectangle = areaOf(JS_HIT_AREA::RECTANGLE, 10.0f, 4.0f, child);
    // The scaled box covers x 60..80 and y 46..54.
    EXPECT_TRUE(JS_HIT_AREA::contains(rectangle, 79.0f, 53.0f));
    EXPECT_TRUE(JS_HIT_AREA::contains(rectangle, 61.0f, 47.0f));
    EXPECT_FALSE(JS_HIT_AREA::contains(rectangle, 81.0f, 50.0f));
    EXPECT_FALSE(JS_HIT_AREA::contains(rectangle, 70.0f, 54.5f));

    // The parent's turn moves the centre about the parent's position: (70, 50) -> (50, 70).
    parent.rotation.z = std::numbers::pi_v<float> / 2.0f;
    EXPECT_TRUE(JS_HIT_AREA::contains(circle, 50.0f, 73.0f));
    EXPECT_FALSE(JS_HIT_AREA::contains(circle, 70.0f, 50.0f));
}

// With no repository installed, releasing any address answers false. The whole engine-objects
// struct is saved and put back so later tests keep their repository.
TEST(ReleaseResourceHandle, AnswersFalseWithoutAnEntry) {
    QEL::JS_ENGINE_OBJECTS saved = QEL::gEngineObjects;
    QEL::gEngineObjects.repository = nullptr;
    int anything = 0;
    EXPECT_FALSE(QEL::releaseResourceHandle(&anything));
    QEL::gEngineObjects = saved;
}

}  // namespace

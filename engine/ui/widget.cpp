/*
 * Implements the widget tree: ownership and parenting of children, the recursive input passes that
 * stop at the first reacting child, and the walks for drawing, visibility, alpha, focus, resources
 * and id search. JC_GUI_ROOT keeps a root widget and flattens the tree into per-depth lists,
 * regrouped by texture, which it draws depth by depth. JS_HIT_AREA::contains tests a point against
 * a circle or a rotated, scaled rectangle placed by a transform. The two free functions take and
 * give back repository textures, falling back to the renderer's default texture, which is never
 * counted.
 */
#include "engine/ui/widget.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"

namespace QEL {

bool isFocusingEvent(std::int32_t code) {
    return code == 2 || code == GUI_EVENT_PRESS || code == GUI_EVENT_CLICK || code == GUI_EVENT_HOVER;
}

JC_GUI_OBJECT::JC_GUI_OBJECT(std::int32_t id) : transform(new JS_TRANSFORM) { event.id = id; }

JC_GUI_OBJECT::~JC_GUI_OBJECT() {
    delete transform;
    transform = nullptr;
    for (JC_GUI_OBJECT* child : children) {
        delete child;
    }
    children.clear();
    // The four hooks are owned by the widget, so a host must hand over heap objects that nothing
    // else deletes.
    delete onHoverIn;
    delete onHoverOut;
    delete onPress;
    delete onRelease;
}

void JC_GUI_OBJECT::setPosition(float x, float y, float z) {
    transform->position = {x, y, z};
}

void JC_GUI_OBJECT::setSize(std::int32_t, std::int32_t) {}

void JC_GUI_OBJECT::setEnabled(bool enable) {
    enabled = enable;
    for (JC_GUI_OBJECT* child : children) {
        child->setEnabled(enable);
    }
}

void JC_GUI_OBJECT::setAlpha(float) {}

JC_GUI_OBJECT* JC_GUI_OBJECT::addChild(JC_GUI_OBJECT* child) {
    child->parent = this;
    // The transform link makes the child's placement relative to this widget's transform, so
    // moving this widget moves the child.
    child->transform->parent = transform;
    children.push_back(child);
    return child;
}

void JC_GUI_OBJECT::callHook(const JS_CALLBACK* hook) {
    if (hook != nullptr) {
        JS_CALLBACK::call(hook, reinterpret_cast<std::intptr_t>(this));
    }
}

JS_GUI_EVENT* JC_GUI_OBJECT::ownOperation(Pass pass) {
    switch (pass) {
        case Pass::Update:
            return update();
        case Pass::MouseDown:
            return onMouseDown();
        case Pass::MouseUp:
            return onMouseUp();
        case Pass::MouseMove:
            return onMouseMove();
    }
    return nullptr;
}

JS_GUI_EVENT* JC_GUI_OBJECT::runPass(Pass pass) {
    if (!enabled) {
        return nullptr;
    }
    // Each visited widget stores the point before its children run, so its own onMouseMove can
    // read lastMouse.
    if (pass == Pass::MouseMove && gEngineCallbacks.mousePoint != nullptr) {
        lastMouse.x = static_cast<float>(gEngineCallbacks.mousePoint->x);
        lastMouse.y = static_cast<float>(gEngineCallbacks.mousePoint->y);
    }
    // A widget may change the tree while it reacts (a window closing itself, a page refilling),
    // so the loop walks by index and stops at the first answer.
    for (std::size_t index = 0; index < children.size(); ++index) {
        JS_GUI_EVENT* result = children[index]->runPass(pass);
        if (result == nullptr) {
            continue;
        }
        // Example: with five children where child 2 answers a press, siblings 0, 1, 3 and 4 lose
        // focus in a mouse pass, but only 0 and 1 in the update pass; each sibling's own flag is
        // cleared and its children's subtrees through setFocusTree.
        if (isFocusingEvent(result->code)) {
            focused = true;
            // std::min keeps the bound inside the list when the answering child's reaction removed
            // children.
            const std::size_t end = pass == Pass::Update ? std::min(index, children.size()) : children.size();
            for (std::size_t other = 0; other < end; ++other) {
                if (other == index) {
                    continue;
                }
                JC_GUI_OBJECT* sibling = children[other];
                sibling->focused = false;
                for (JC_GUI_OBJECT* grandchild : sibling->children) {
                    grandchild->setFocusTree(false);
                }
            }
        }
        return result;
    }
    // Reached only when no child answered, so any child's answer hides this widget's own operation
    // for that pass.
    return ownOperation(pass);
}

JS_GUI_EVENT* JC_GUI_OBJECT::updateTree() { return runPass(Pass::Update); }
JS_GUI_EVENT* JC_GUI_OBJECT::onMouseDownTree() { return runPass(Pass::MouseDown); }
JS_GUI_EVENT* JC_GUI_OBJECT::onMouseUpTree() { return runPass(Pass::MouseUp); }
JS_GUI_EVENT* JC_GUI_OBJECT::onMouseMoveTree() { return runPass(Pass::MouseMove); }

void JC_GUI_OBJECT::drawTree() {
    if (!visible) {
        return;
    }
    draw();
    for (JC_GUI_OBJECT* child : children) {
        child->drawTree();
    }
}

void JC_GUI_OBJECT::setVisibleTree(bool show) {
    visible = show;
    for (JC_GUI_OBJECT* child : children) {
        child->setVisibleTree(show);
    }
}

void JC_GUI_OBJECT::setAlphaTree(float value) {
    alpha = value;
    for (JC_GUI_OBJECT* child : children) {
        child->setAlphaTree(value);
    }
    setAlpha(value);
}

void JC_GUI_OBJECT::setFocusTree(bool focus) {
    focused = focus;
    for (JC_GUI_OBJECT* child : children) {
        child->setFocusTree(focus);
    }
}

JC_GUI_OBJECT* JC_GUI_OBJECT::findById(std::int32_t wanted) {
    for (JC_GUI_OBJECT* child : children) {
        if (child->event.id == wanted) {
            return child;
        }
        if (JC_GUI_OBJECT* found = child->findById(wanted)) {
            return found;
        }
    }
    return nullptr;
}

void JC_GUI_OBJECT::loadResourcesTree() {
    loadResources();
    for (JC_GUI_OBJECT* child : children) {
        child->loadResourcesTree();
    }
}

void JC_GUI_OBJECT::releaseResourcesTree() {
    releaseResources();
    for (JC_GUI_OBJECT* child : children) {
        child->releaseResourcesTree();
    }
}

JC_GUI_ROOT::JC_GUI_ROOT() : rootWidget(new JC_GUI_OBJECT(0)) {}

JC_GUI_ROOT::~JC_GUI_ROOT() {
    delete rootWidget;
    rootWidget = nullptr;
}

void JC_GUI_ROOT::buildDrawLists(std::int32_t depth, JC_GUI_OBJECT* widget) {
    const std::size_t next = static_cast<std::size_t>(depth + 1);
    // Recursion goes one depth at a time, so the next depth's list is missing only when it is
    // exactly one past the end; the first call, depth -1, creates list 0, and a leaf may leave an
    // empty list below it.
    if (next == depthLists.size()) {
        depthLists.emplace_back();
    }
    for (JC_GUI_OBJECT* child : widget->children) {
        depthLists[next].push_back(child);
        buildDrawLists(depth + 1, child);
    }
}

void JC_GUI_ROOT::groupByTexture() {
    for (std::vector<JC_GUI_OBJECT*>& list : depthLists) {
        const std::size_t count = list.size();
        std::size_t grouped = 0;
        // grouped is the end of the already grouped prefix; each j pulls every widget from there
        // on with list[j]'s texture to that end. Example with textures A B A C B: j 0 gives A A B
        // C B, j 2 gives A A B B C, the rest move nothing.
        for (std::size_t j = 0; j < count; ++j) {
            const JS_TEXTURE* texture = list[j]->getTexture();
            for (std::size_t k = grouped; k < count; ++k) {
                if (list[k]->getTexture() == texture) {
                    std::swap(list[grouped], list[k]);
                    ++grouped;
                }
            }
        }
    }
}

void JC_GUI_ROOT::rebuildDrawLists() {
    depthLists.clear();
    buildDrawLists(-1, rootWidget);
    groupByTexture();
}

void JC_GUI_ROOT::draw() {
    for (std::size_t depth = 0; depth < depthLists.size(); ++depth) {
        // The loop walks the copy, so a draw that changes this depth's list cannot disturb the
        // iteration.
        drawCopy_ = depthLists[depth];
        for (JC_GUI_OBJECT* widget : drawCopy_) {
            widget->draw();
        }
    }
}

void JC_GUI_ROOT::loadResources() {
    rootWidget->loadResources();
    for (JC_GUI_OBJECT* child : rootWidget->children) {
        child->loadResourcesTree();
    }
}

void JC_GUI_ROOT::releaseResources() {
    rootWidget->releaseResources();
    for (JC_GUI_OBJECT* child : rootWidget->children) {
        child->releaseResourcesTree();
    }
}

bool JS_HIT_AREA::contains(const JS_HIT_AREA& area, float x, float y) {
    if (area.kind == NONE || area.transform == nullptr) {
        return false;
    }
    const JS_TRANSFORM& own = *area.transform;
    // Without a parent the world transform is the transform itself.
    const JS_TRANSFORM placed = own.world();
    const float cx = placed.position.x;
    const float cy = placed.position.y;
    const float sx = placed.scale.x;
    const float sy = placed.scale.y;
    const float angle = placed.rotation.z;

    if (area.kind == CIRCLE) {
        const float r = area.size1;
        if (x > cx + r || x < cx - r || y > cy + r || y < cy - r) {
            return false;
        }
        return std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y)) < r;
    }
    if (area.kind != RECTANGLE) {
        return false;
    }
    const float w = area.size1 * sx;
    const float h = area.size2 * sy;
    // A coarse unrotated square of half the larger scaled side rejects far points first; for w 100
    // and h 40 the point must lie within 50 of the centre on both axes.
    const float half = std::max(w, h) * 0.5f;
    if (!(cx - half < x && x < cx + half && cy - half < y && y < cy + half)) {
        return false;
    }
    // Turns the point by the negative rotation around the centre, into the rectangle's unrotated
    // frame.
    if (-angle != 0.0f) {
        const float dx = x - cx;
        const float dy = y - cy;
        const float cosine = std::cos(-angle);
        const float sine = std::sin(-angle);
        x = dx * cosine - dy * sine + cx;
        y = dy * cosine + dx * sine + cy;
    }
    // The pivot is scaled with the area, so a scaled widget answers on all of its drawn quad.
    const float u = cx - x + own.pivot.x * sx;
    const float v = cy - y + own.pivot.y * sy;
    return 0.0f < u && u < w && 0.0f < v && v < h;
}

JS_TEXTURE* acquireWidgetTexture(const std::string& name) {
    // The fallback is worked out first so every early exit can return it.
    JS_TEXTURE* fallback = gEngineCallbacks.renderer != nullptr ? gEngineCallbacks.renderer->defaultTexture() : nullptr;
    JC_REPOSITORY* repository = gEngineObjects.repository;
    if (repository == nullptr || name.empty()) {
        return fallback;
    }
    JS_TEXTURE* record = repository->acquireTexture(name);
    return record != nullptr ? record : fallback;
}

bool releaseResourceHandle(const void* data) {
    JC_REPOSITORY* repository = gEngineObjects.repository;
    if (repository == nullptr || data == nullptr) {
        return false;
    }
    // The default texture is handed out without a use, so giving it back must not reach the
    // repository.
    if (gEngineCallbacks.renderer != nullptr && data == gEngineCallbacks.renderer->defaultTexture()) {
        return false;
    }
    return repository->releaseHandle(data);
}

}  // namespace QEL

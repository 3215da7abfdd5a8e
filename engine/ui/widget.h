#pragma once
// The widget base and the widget tree. Every on-screen control is a node of a tree whose root is
// held by a JC_GUI_ROOT (windows, page items and the HUD controls each own one). Input passes run
// down the tree and return the event record {id, code} of the deepest widget that reacted; the
// owner decides what the event means. Widgets never call the game.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/records.h"

namespace QEL {

struct JS_TEXTURE;

// Event codes written by the widgets.
enum JE_GUI_EVENT : std::int32_t {
    GUI_EVENT_NONE = 0,
    GUI_EVENT_ENTER = 3,    // pointer entered
    GUI_EVENT_LEAVE = 4,    // pointer left
    GUI_EVENT_PRESS = 7,    // the left button went down on it
    GUI_EVENT_CLICK = 8,    // released on it; a check box toggled
    GUI_EVENT_DRAG = 9,     // moved while held
    GUI_EVENT_CHANGE = 10,  // value or text changed
    GUI_EVENT_HOVER = 11,   // the pointer moved over a text box in its hover mode
};

// Widget kinds, as the type code.
enum JE_GUI_TYPE : std::int32_t {
    GUI_TYPE_OBJECT = 0,  // the plain widget, the simple slider and the page number
    GUI_TYPE_BUTTON5 = 1,
    GUI_TYPE_CHECKBOX5 = 2,
    GUI_TYPE_LINEBOX = 4,
    GUI_TYPE_PROGRESS_BAR = 5,
    GUI_TYPE_PANEL = 7,
    GUI_TYPE_IMAGE = 9,
    GUI_TYPE_SLIDER13 = 11,
    GUI_TYPE_WLABEL = 13,
    GUI_TYPE_LISTBOX = 14,
    GUI_TYPE_PANEL9 = 15,
    GUI_TYPE_CHECKBOX_IOS = 16,
};

// True for the codes that move the focus path: 2, 7, 8 and 11.
bool isFocusingEvent(std::int32_t code);

// What an input pass hands upwards: the reacting widget's id and its event code.
struct JS_GUI_EVENT {
    std::int32_t id = 0;
    std::int32_t code = GUI_EVENT_NONE;
};

class JC_GUI_OBJECT {
public:
    explicit JC_GUI_OBJECT(std::int32_t id);
    // Deletes the transform, then the children from the first to the last.
    virtual ~JC_GUI_OBJECT();
    JC_GUI_OBJECT(const JC_GUI_OBJECT&) = delete;
    JC_GUI_OBJECT& operator=(const JC_GUI_OBJECT&) = delete;

    // The widget's own operations; the base reacts to nothing and draws nothing.
    virtual JS_GUI_EVENT* update() { return nullptr; }
    virtual void draw() {}
    virtual JS_GUI_EVENT* onMouseUp() { return nullptr; }
    virtual JS_GUI_EVENT* onMouseDown() { return nullptr; }
    virtual JS_GUI_EVENT* onMouseMove() { return nullptr; }
    virtual float getWidth() { return 0.0f; }
    virtual float getHeight() { return 0.0f; }
    virtual JS_TEXTURE* getTexture() { return nullptr; }
    virtual void setPosition(float x, float y, float z);
    virtual void setSize(std::int32_t width, std::int32_t height);
    // Stores the flag, then sets it on every child.
    virtual void setEnabled(bool enabled);
    virtual void loadResources() {}
    virtual void releaseResources() {}
    virtual void setAlpha(float alpha);

    // The input passes. A disabled widget answers null for its whole subtree. The mouse-move pass
    // first stores the current mouse point. Children run in order and the first one that answers
    // ends the pass; a focusing answer focuses this widget and clears the focus of the other
    // children's subtrees (the update pass: only the children before the answering one). Without
    // an answer from a child the widget's own operation answers.
    JS_GUI_EVENT* updateTree();
    JS_GUI_EVENT* onMouseDownTree();
    JS_GUI_EVENT* onMouseUpTree();
    JS_GUI_EVENT* onMouseMoveTree();

    // The widget's draw, then each child's subtree; nothing for an invisible widget.
    void drawTree();
    void setVisibleTree(bool visible);
    // Stores the alpha here and in every descendant, each widget's setAlpha after its children's.
    void setAlphaTree(float alpha);
    void setFocusTree(bool focused);
    // Depth-first search of the descendants (not this widget); the first match in child order.
    JC_GUI_OBJECT* findById(std::int32_t id);
    // The widget findById finds, when it is a Widget (its class, not its type code, decides: the
    // plain widget, the volume slider and the page indicator share type code 0); null otherwise.
    template <class Widget>
    Widget* findWidget(std::int32_t id) {
        return dynamic_cast<Widget*>(findById(id));
    }
    void loadResourcesTree();
    void releaseResourcesTree();

    // Takes ownership of the child, appends it and parents its transform to this widget's.
    JC_GUI_OBJECT* addChild(JC_GUI_OBJECT* child);

    JS_GUI_EVENT event;  // {id, event code}
    JC_GUI_OBJECT* parent = nullptr;
    std::vector<JC_GUI_OBJECT*> children;  // owned, in insertion order
    // Host hooks called with the widget on its own transitions; owned, all null by default.
    JS_CALLBACK* onHoverIn = nullptr;
    JS_CALLBACK* onHoverOut = nullptr;
    JS_CALLBACK* onPress = nullptr;
    JS_CALLBACK* onRelease = nullptr;
    std::int32_t type = GUI_TYPE_OBJECT;
    bool visible = true;
    bool enabled = true;
    bool focused = false;
    JS_TRANSFORM* transform;  // owned
    JS_VECTOR2 lastMouse;
    float alpha = 1.0f;

    std::int32_t id() const { return event.id; }

protected:
    // Calls a host hook with this widget as the argument.
    void callHook(const JS_CALLBACK* hook);

private:
    enum class Pass { Update, MouseDown, MouseUp, MouseMove };
    JS_GUI_EVENT* runPass(Pass pass);
    JS_GUI_EVENT* ownOperation(Pass pass);
};

// The holder of a widget tree: the root widget (id 0, never drawn) and the per-depth draw lists.
class JC_GUI_ROOT {
public:
    JC_GUI_ROOT();
    ~JC_GUI_ROOT();
    JC_GUI_ROOT(const JC_GUI_ROOT&) = delete;
    JC_GUI_ROOT& operator=(const JC_GUI_ROOT&) = delete;

    // Called with depth -1 and the root widget after the lists were emptied: every widget lands
    // in the list of its depth (the root's children are depth 0), in depth-first order.
    void buildDrawLists(std::int32_t depth, JC_GUI_OBJECT* widget);
    // Within each depth, widgets with the same texture become adjacent, groups in the order their
    // first member is met.
    void groupByTexture();
    // Empties the lists, builds them from the root widget and groups them.
    void rebuildDrawLists();
    // Each depth from 0 down: every widget's draw, in list order. The root widget is not drawn.
    void draw();
    // The root widget's own load (release), then each top-level widget's subtree.
    void loadResources();
    void releaseResources();

    JS_GUI_EVENT* lastEvent = nullptr;  // written by the owner
    JC_GUI_OBJECT* rootWidget;          // owned
    std::vector<std::vector<JC_GUI_OBJECT*>> depthLists;

private:
    std::vector<JC_GUI_OBJECT*> drawCopy_;
};

// The area a widget answers on, placed by a transform it does not own.
struct JS_HIT_AREA {
    enum Kind : std::int32_t { NONE = 0, CIRCLE = 1, RECTANGLE = 2 };
    std::int32_t kind = NONE;
    float size1 = 0.0f;  // circle radius or rectangle width
    float size2 = 0.0f;  // rectangle height
    std::intptr_t reserved1 = 0;
    const JS_TRANSFORM* transform = nullptr;
    std::intptr_t reserved2 = 0;

    // The circle's radius is not scaled; the rectangle is tested in the transform's rotated,
    // scaled frame around its pivot. Borders are outside.
    static bool contains(const JS_HIT_AREA& area, float x, float y);
};

// The named texture taken from the repository with one more use; the renderer's default texture
// (nothing held) when the name finds nothing or the picture does not load, null without a renderer.
JS_TEXTURE* acquireWidgetTexture(const std::string& name);

// Gives back one use of a repository resource held by its loaded data (a texture or a document).
// True when its use count fell below 1 (the entry then goes at the next collection); false when no
// entry holds the data, for the renderer's default texture and without a repository.
bool releaseResourceHandle(const void* data);

}  // namespace QEL

#pragma once
// The window manager owns every window of the game for the whole run. It loads the window list and
// one window file per entry, creating each window by its "_type" through the window-type registry
// or, for types the registry does not know, through the default creator the game registers. It
// localises the labels of each loaded window, keeps the visible windows in a stack sorted by
// layer (index 0 is the top), shows windows by name (at once or through a show queue), applies
// the modal cover rule, drops windows whose close transition has ended, draws the stack from the
// bottom up and offers presses, releases and moves from the top down.
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/core/events.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace QEL {
class JC_GUI_OBJECT;
}

class JCStringTable;
class JCWindow;
class JCWindow_Confirm;

// Window types by name. The map is created on first use; static registrations fill it before main
// runs.
class JCWindowRegistry {
public:
    using Creator = JCWindow* (*)();
    // Reads, creates, loads and lays out a window from its document; null for a type it does not
    // know.
    using DocumentCreator = JCWindow* (*)(const pugi::xml_document& document);

    // Stores the creator under the type name (insert or replace).
    static void add(const std::string& type, Creator creator);
    // A new window of the type, or null when no creator is registered under the name.
    static JCWindow* create(const std::string& type);
    static bool contains(const std::string& type);

    // The game's creator for the types the registry does not know; new managers take it.
    static void setDefaultCreator(DocumentCreator creator);
    static DocumentCreator defaultCreator();

private:
    static std::map<std::string, Creator>& types();
};

// Registers a window class during static initialisation:
//   static JS_WINDOW_TYPE_REGISTRAR<gcWindow_Pack> registrar("TWindow_Pack");
template <class Window>
struct JS_WINDOW_TYPE_REGISTRAR {
    explicit JS_WINDOW_TYPE_REGISTRAR(const char* type) {
        JCWindowRegistry::add(type, []() -> JCWindow* { return new Window; });
    }
};

class JCWindowManager {
public:
    // Empty lists, the registered default creator, no closures.
    explicit JCWindowManager(const JCStringTable* strings);
    ~JCWindowManager();
    JCWindowManager(const JCWindowManager&) = delete;
    JCWindowManager& operator=(const JCWindowManager&) = delete;

    // Loads the window list (a repository document whose root's children each name a window file
    // in "file") and every window file it names, in document order. Nothing without a default
    // creator but a line on the error stream (once per manager). A missing or malformed list or
    // window file is the fatal load error.
    void loadList(const std::string& listName);
    // Loads one window file and appends its window to the loaded windows; it stays hidden until
    // shown. Null (nothing registered) when neither the registry nor the default creator knows its
    // "_type".
    JCWindow* loadWindow(const std::string& fileName);
    // The window of the document's first element: the registry's class for its "_type", having read
    // the description and laid itself out, else what the default creator makes; null when neither
    // knows the type.
    JCWindow* createWindow(const pugi::xml_document& document);
    // Every label of the subtree shows the string table's text for its own text (the key itself
    // when the table has no row).
    void localizeLabels(QEL::JC_GUI_OBJECT* widget);

    // Shows a loaded window and puts it into the stack (after the walk when the stack is being
    // walked); a shown window, also one still closing, is returned unchanged. Null for an unknown
    // name.
    JCWindow* show(const std::string& name, bool immediate = false);
    // Shows the confirmation window of the name (not at once) and gives its answer (1 yes, -1 no,
    // 0 cancel) to the function with the user word. Null for an unknown name; a window of another
    // class is shown as show does, keeps no function and gives null.
    JCWindow_Confirm* showConfirm(const std::string& name, void* user, void (*function)(void*, std::int32_t));
    // Shows the window at once when the queue is empty, then appends it to the queue. A queued
    // window is shown when the one before it leaves the stack. Null for an unknown name.
    JCWindow* enqueue(const std::string& name);
    // Releases a window's resources, at the end of its transition when one runs. Null for an
    // unknown name.
    JCWindow* deactivate(const std::string& name);
    // Exact name comparison; null when none matches.
    JCWindow* find(const std::string& name) const;
    JCWindow* findVisible(const std::string& name) const;

    // Updates the stack from the top; the first window that reports itself closed leaves the stack
    // and ends the walk for this frame. Windows shown meanwhile join the stack afterwards.
    void update();
    // From the bottom of the stack to the top.
    void draw();
    // Offered from the top down; true when a window took the input. A modal window takes whatever
    // reaches it, so the windows below it never see input. Windows shown meanwhile join the stack
    // afterwards.
    bool onMouseDown(std::int32_t key);
    bool onMouseUp(std::int32_t key);
    bool onMouseMove();

    // Deletes every loaded window and empties the stack and the queue.
    void clear();

    // Windows that stand above the other in the stack: the higher layer.
    static bool layerGreater(const JCWindow* a, const JCWindow* b);

    const JCStringTable* strings;
    std::vector<JCWindow*> visible;  // index 0 is the top
    std::vector<JCWindow*> loaded;   // owned, in load order
    std::deque<JCWindow*> queue;     // the front is the queued window currently shown
    JCWindowRegistry::DocumentCreator defaultCreator;
    // Receives "open." + name, "close." + name and "click." + name + "." + widget id.
    Closure<void(const std::string&)> hostText;
    bool iterating = false;
    std::list<JCWindow*> pending;  // shown during a walk of the stack
    // Copied into every window as it is loaded.
    Closure<void(const std::string&)> clickSound;

private:
    void insertVisible(JCWindow* window);
    void insertPending();
    void updateCover();
    void showNextQueued();
    void tellHost(const std::string& text) const;

    bool reportedNoCreator_ = false;
};

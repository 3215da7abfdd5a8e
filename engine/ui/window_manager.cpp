/*
 * Loads windows from description files through a type registry and keeps every loaded window in
 * one list. The visible windows form a stack sorted by layer, highest first. Showing a window
 * activates it, starts its open transition and adds it to that stack; during a frame or input walk
 * (while iterating is set) it waits in the pending queue, which each walk empties when it ends.
 * Input walks go from the top down and stop at the first window that takes the event or is modal,
 * while drawing goes from the bottom up. A separate queue shows windows one after another, and
 * text messages tell the host about opens, closes and clicks.
 */
#include "engine/ui/window_manager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <iostream>

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/core/text.h"
#include "engine/resources/repository.h"
#include "engine/resources/string_table.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_factory.h"
#include "engine/ui/window.h"

namespace {

// A function-local static is built on first use, so registrations made from other files' static
// initialisers still reach it; it is null until setDefaultCreator is called.
JCWindowRegistry::DocumentCreator& defaultCreatorSlot() {
    static JCWindowRegistry::DocumentCreator creator = nullptr;
    return creator;
}

// Skips declarations, comments and text. With no element it returns an empty node, whose
// attributes read as empty strings and whose children are none.
pugi::xml_node firstElement(const pugi::xml_node& parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            return child;
        }
    }
    return {};
}

// The document of a required resource, held by one more user; the fatal load error when it is
// missing or malformed.
pugi::xml_document* acquireRequired(const std::string& name) {
    // A missing repository counts as a missing document.
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    pugi::xml_document* document = repository != nullptr ? repository->acquireXml(name) : nullptr;
    if (document == nullptr) {
        QEL::fatalLoadError(name);
    }
    return document;
}

void releaseDocument(pugi::xml_document* document) {
    if (QEL::gEngineObjects.repository != nullptr) {
        QEL::gEngineObjects.repository->releaseXmlByHandle(document);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------- registry

std::map<std::string, JCWindowRegistry::Creator>& JCWindowRegistry::types() {
    static std::map<std::string, Creator> map;
    return map;
}

// A second add for the same type replaces the earlier creator.
void JCWindowRegistry::add(const std::string& type, Creator creator) { types()[type] = creator; }

JCWindow* JCWindowRegistry::create(const std::string& type) {
    const auto found = types().find(type);
    // An unknown type and a type registered with a null creator both give null, and createWindow
    // then falls back to the default creator.
    return found != types().end() && found->second != nullptr ? found->second() : nullptr;
}

// True even for a type registered with a null creator.
bool JCWindowRegistry::contains(const std::string& type) { return types().count(type) != 0; }

void JCWindowRegistry::setDefaultCreator(DocumentCreator creator) { defaultCreatorSlot() = creator; }

JCWindowRegistry::DocumentCreator JCWindowRegistry::defaultCreator() { return defaultCreatorSlot(); }

// ----------------------------------------------------------------------------------------- loading

JCWindowManager::JCWindowManager(const JCStringTable* strings)
    : strings(strings), defaultCreator(JCWindowRegistry::defaultCreator()) {}

JCWindowManager::~JCWindowManager() { clear(); }

void JCWindowManager::loadList(const std::string& listName) {
    // Without a default creator the list is skipped, and the message is written only once per
    // manager.
    if (defaultCreator == nullptr) {
        if (!reportedNoCreator_) {
            reportedNoCreator_ = true;
            std::cerr << "Window list " << listName << " not loaded: no default window creator is registered\n";
        }
        return;
    }
    pugi::xml_document* document = acquireRequired(listName);
    // File names are copied out because attribute values live in the document, which is released
    // before the windows load.
    std::vector<std::string> files;
    for (const pugi::xml_node& entry : firstElement(*document).children()) {
        // Only element entries with a file attribute count: an entry with file="a.xml" adds
        // "a.xml", and an entry without one is skipped.
        if (const pugi::xml_attribute file = entry.attribute("file"); entry.type() == pugi::node_element && file) {
            files.emplace_back(file.value());
        }
    }
    releaseDocument(document);
    for (const std::string& file : files) {
        loadWindow(file);
    }
}

JCWindow* JCWindowManager::createWindow(const pugi::xml_document& document) {
    const pugi::xml_node element = firstElement(document);
    // A registered "_type" builds the window here, which reads its description and lays it out.
    // Any other type hands the whole document to the default creator.
    if (JCWindow* window = JCWindowRegistry::create(element.attribute("_type").value())) {
        window->loadDescription(element);
        window->layout();
        return window;
    }
    return defaultCreator != nullptr ? defaultCreator(document) : nullptr;
}

JCWindow* JCWindowManager::loadWindow(const std::string& fileName) {
    pugi::xml_document* document = acquireRequired(fileName);
    JCWindow* window = createWindow(*document);
    // The message is written before the release because reading "_type" still needs the document.
    if (window == nullptr) {
        std::cerr << "Window file " << fileName << ": no window type \""
                  << firstElement(*document).attribute("_type").value() << "\"\n";
    }
    releaseDocument(document);
    if (window == nullptr) {
        return nullptr;
    }
    // Only windows that load get the manager, a copy of the manager's current click-sound closure
    // and localised labels. A later change to clickSound does not reach windows already loaded.
    window->manager = this;
    window->closures.clickSound = clickSound;
    localizeLabels(window->gui->rootWidget);
    loaded.push_back(window);
    return window;
}

void JCWindowManager::localizeLabels(QEL::JC_GUI_OBJECT* widget) { QEL::localizeGuiLabels(widget, strings); }

// ------------------------------------------------------------------------------------ showing

JCWindow* JCWindowManager::find(const std::string& name) const {
    // Names are not checked for uniqueness, so the first loaded window with the name wins.
    const auto found = std::find_if(loaded.begin(), loaded.end(), [&](const JCWindow* w) { return w->name == name; });
    return found != loaded.end() ? *found : nullptr;
}

JCWindow* JCWindowManager::findVisible(const std::string& name) const {
    const auto found =
        std::find_if(visible.begin(), visible.end(), [&](const JCWindow* w) { return w->name == name; });
    return found != visible.end() ? *found : nullptr;
}

JCWindow* JCWindowManager::show(const std::string& name, bool immediate) {
    JCWindow* window = find(name);
    // An unknown name gives null, and a window already shown is returned unchanged.
    if (window == nullptr || window->shown) {
        return window;
    }
    if (!window->active) {
        window->activate();
    }
    window->show(immediate);
    // A walk indexes into visible, so the stack must not change under it; the window waits in
    // pending until the walk ends.
    if (iterating) {
        pending.push_back(window);
    } else {
        insertVisible(window);
    }
    return window;
}

JCWindow_Confirm* JCWindowManager::showConfirm(const std::string& name, void* user,
                                               void (*function)(void*, std::int32_t)) {
    // Null when the name is unknown or the window is not a confirm. The result closure is set
    // after show has started the window.
    auto* confirm = dynamic_cast<JCWindow_Confirm*>(show(name, false));
    if (confirm != nullptr) {
        confirm->intResult = Closure<void(std::int32_t)>(user, function);
    }
    return confirm;
}

// The comparison is strict, so stable_sort keeps windows of equal layer in their order, and a
// newly inserted window stays ahead of its equals. For example, layers [2,1,1] plus a new window N
// of layer 1 become [N,2,1,1] and then [2,N,1,1].
bool JCWindowManager::layerGreater(const JCWindow* a, const JCWindow* b) { return a->layer > b->layer; }

void JCWindowManager::insertVisible(JCWindow* window) {
    // A window shown again before it left the stack (from a hook of its own hide) keeps one place.
    std::erase(visible, window);
    visible.insert(visible.begin(), window);
    std::stable_sort(visible.begin(), visible.end(), &JCWindowManager::layerGreater);
    // The cover follows the order the windows stand in, so it is worked out after sorting.
    if (window->modal) {
        updateCover();
    }
    tellHost("open." + window->name);
}

void JCWindowManager::insertPending() {
    while (!pending.empty()) {
        JCWindow* window = pending.front();
        pending.pop_front();
        insertVisible(window);
    }
}

// Windows down to and including the first modal one are uncovered, and every window below it is
// covered. For a stack [A, M modal, B], A and M are uncovered and B is covered.
void JCWindowManager::updateCover() {
    bool covered = false;
    // Hooks may show windows; they join the stack when the walk that called this ends.
    const std::vector<JCWindow*> stack = visible;
    for (JCWindow* window : stack) {
        if (covered) {
            window->onCovered();
            if (window->closures.onCovered) {
                window->closures.onCovered();
            }
            continue;
        }
        window->onMouseMove();
        window->onUncovered();
        if (window->closures.onUncovered) {
            window->closures.onUncovered();
        }
        covered = window->modal;
    }
}

// Only the first window enqueued onto an empty queue is shown at once; later ones wait until each
// window ahead of them closes.
JCWindow* JCWindowManager::enqueue(const std::string& name) {
    JCWindow* window = find(name);
    if (window == nullptr) {
        return nullptr;
    }
    if (queue.empty()) {
        show(name, false);
    }
    queue.push_back(window);
    return window;
}

void JCWindowManager::showNextQueued() {
    // Called only when the front of the queue is the window that just closed.
    queue.pop_front();
    if (!queue.empty()) {
        show(queue.front()->name, false);
    }
}

JCWindow* JCWindowManager::deactivate(const std::string& name) {
    JCWindow* window = find(name);
    if (window == nullptr || !window->active) {
        return window;
    }
    // A window in transition keeps its resources; this only records the flag.
    if (window->inTransition) {
        window->deactivationDeferred = true;
    } else {
        window->deactivate();
    }
    return window;
}

void JCWindowManager::tellHost(const std::string& text) const {
    // Nothing is sent when no host text function is set.
    if (hostText) {
        hostText(text);
    }
}

// ------------------------------------------------------------------------------------ frame and input

void JCWindowManager::update() {
    iterating = true;
    for (std::size_t index = 0; index < visible.size(); ++index) {
        JCWindow* window = visible[index];
        // update returns 0 only once the window has closed.
        if (window->update() != 0) {
            continue;
        }
        // The erase shifts later windows down, so the loop stops here.
        std::erase(visible, window);
        tellHost("close." + window->name);
        if (window->modal) {
            updateCover();
        }
        // The next queued window is shown while iterating is still set, so it joins the stack
        // through pending.
        if (!queue.empty() && queue.front() == window) {
            showNextQueued();
        }
        break;  // at most one window leaves per frame; the ones below wait for the next
    }
    iterating = false;
    insertPending();
}

void JCWindowManager::draw() {
    // Runs from the bottom of the stack up, so higher layers draw last. The test index-- > 0 stops
    // at 0 without the unsigned index wrapping.
    for (std::size_t index = visible.size(); index-- > 0;) {
        visible[index]->draw();
    }
}

bool JCWindowManager::onMouseDown(std::int32_t key) {
    iterating = true;
    bool taken = false;
    for (std::size_t index = 0; index < visible.size() && !taken; ++index) {
        JCWindow* window = visible[index];
        // Any nonzero press result stops the walk, including the swallowed press of a window in
        // transition. A modal window stops it even when it takes nothing.
        taken = window->onMouseDown(key) != 0 || window->modal;
    }
    iterating = false;
    insertPending();
    return taken;
}

bool JCWindowManager::onMouseUp(std::int32_t key) {
    iterating = true;
    bool taken = false;
    for (std::size_t index = 0; index < visible.size() && !taken; ++index) {
        JCWindow* window = visible[index];
        // Only a release that produces an event sends the click text, built from the window name
        // and the widget id.
        if (const QEL::JS_GUI_EVENT* event = window->onMouseUp(key)) {
            tellHost("click." + window->name + "." + QEL::intToString(event->id));
            taken = true;
        } else {
            taken = window->modal;
        }
    }
    iterating = false;
    insertPending();
    return taken;
}

bool JCWindowManager::onMouseMove() {
    // A window shown by a move hook joins the stack after the walk, as for presses and releases.
    iterating = true;
    bool taken = false;
    for (std::size_t index = 0; index < visible.size() && !taken; ++index) {
        JCWindow* window = visible[index];
        taken = window->onMouseMove() != nullptr || window->modal;
    }
    iterating = false;
    insertPending();
    return taken;
}

// Every window is deleted through loaded; the other lists hold the same pointers and are only
// emptied.
void JCWindowManager::clear() {
    for (JCWindow* window : loaded) {
        delete window;
    }
    loaded.clear();
    visible.clear();
    queue.clear();
    pending.clear();
}

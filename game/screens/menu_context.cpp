// The context the menu windows work in.
#include "game/screens/menu_context.h"

#include "game/app/app_context.h"

namespace {

// Set only while a gcMenuContextScope lives; null means the process's application context is in
// place.
gcAppContext* placedContext = nullptr;

}  // namespace

gcAppContext& menuContext() {
    return placedContext != nullptr ? *placedContext : *gcAppContext::instance();
}

gcGame* menuGame() {
    gcAppServices* services = menuContext().services();
    return services != nullptr ? services->game : nullptr;
}

// Scopes nest: each keeps the one before it and puts it back at its end, so they must end in
// reverse order.
gcMenuContextScope::gcMenuContextScope(gcAppContext& context) : previous_(placedContext) {
    placedContext = &context;
}

gcMenuContextScope::~gcMenuContextScope() { placedContext = previous_; }

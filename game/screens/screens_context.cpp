/*
 * Holds an optional override context in a file-local pointer; screenContext falls back to the
 * process-wide instance.
 */
#include "game/screens/screens_context.h"

#include "game/app/app_context.h"

namespace {

gcAppContext* gContext = nullptr;

}  // namespace

gcAppContext& screenContext() { return gContext != nullptr ? *gContext : *gcAppContext::instance(); }

void setScreenContext(gcAppContext* context) { gContext = context; }

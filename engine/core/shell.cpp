#include "engine/core/engine.h"

namespace QEL {

JS_ENGINE_CALLBACKS gEngineCallbacks;
JS_ENGINE_OBJECTS gEngineObjects;

std::int32_t engineMain(int, char**) {
    if (gEngineCallbacks.appMain == nullptr) {
        return -108;
    }
    return JS_CALLBACK::call(gEngineCallbacks.appMain, 0);
}

}  // namespace QEL

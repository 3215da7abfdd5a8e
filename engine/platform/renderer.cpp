#include "engine/platform/renderer.h"

namespace QEL {

JS_TEXTURE* JC_RENDERER::loadTextureFromMemory(const void*, std::uint32_t) { return defaultTexture(); }

std::int32_t JC_RENDERER::freeTexture(JS_TEXTURE*) { return -1; }

}  // namespace QEL

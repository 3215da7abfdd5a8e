#include "engine/ui/texture_use.h"

#include "engine/core/engine.h"
#include "engine/core/records.h"
#include "engine/graphics/mesh.h"
#include "engine/platform/renderer.h"
#include "engine/ui/widget.h"

namespace QEL::widget_textures {

JS_TEXTURE* defaultTexture() {
    JC_RENDERER* renderer = gEngineCallbacks.renderer;
    return renderer != nullptr ? renderer->defaultTexture() : nullptr;
}

JS_TEXTURE* take(const std::string& name) { return acquireWidgetTexture(name); }

bool showsDefault(const JC_QUAD& quad) { return quad.texture == nullptr || quad.texture == defaultTexture(); }

void giveBack(JC_QUAD& quad) {
    if (showsDefault(quad)) {
        return;
    }
    releaseResourceHandle(quad.texture);
    quad.setTexture(defaultTexture());
}

void takeAgain(JC_QUAD& quad, const std::string& name) {
    if (showsDefault(quad)) {
        quad.setTexture(take(name));
    }
}

void setAlpha(JC_QUAD& quad, float alpha) {
    JS_COLORf level;
    level.a = alpha;
    const std::uint32_t byte = level.toARGB() & 0xFF000000u;
    for (JS_VERTEX& vertex : quad.vertexArray()) {
        vertex.color = (vertex.color & 0x00FFFFFFu) | byte;
    }
}

void cutToOneFrame(JC_QUAD& quad) {
    auto& vertices = quad.vertexArray();
    const float right = vertices[0].x + quad.width() * 0.2f;
    vertices[1].x = right;
    vertices[2].x = right;
    quad.setHotSpot(0.0f, 0.0f, HS_MID);
}

}  // namespace QEL::widget_textures

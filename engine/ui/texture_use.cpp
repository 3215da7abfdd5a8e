/*
 * Swaps a widget quad between its named texture and the renderer's default one, so each release
 * gives the texture back once and a later load takes it again.
 */
#include "engine/ui/texture_use.h"

#include "engine/core/records.h"
#include "engine/graphics/mesh.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_texture.h"

namespace QEL::widget_textures {

bool showsDefault(const JC_QUAD& quad) { return isWidgetDefaultTexture(quad.texture); }

void giveBack(JC_QUAD& quad) {
    // A quad already on the default texture holds no use, so a second release in a row lowers no
    // count.
    if (showsDefault(quad)) {
        return;
    }
    releaseWidgetTexture(quad.texture);
    quad.setTexture(widgetDefaultTexture());
}

void takeAgain(JC_QUAD& quad, const std::string& name) {
    if (showsDefault(quad)) {
        quad.setTexture(acquireWidgetTexture(name));
    }
}

void setAlpha(JC_QUAD& quad, float alpha) { setVertexAlpha(quad.vertices, quad.vertexCount, alpha); }

void cutToOneFrame(JC_QUAD& quad) {
    quad.setSize(quad.width() * 0.2f, quad.height());
    quad.setHotSpot(0.0f, 0.0f, HS_MID);
}

}  // namespace QEL::widget_textures

/*
 * Helpers shared by the textured widgets. They load a bitmap font from a repository document and
 * tell the renderer's default texture apart from real ones when textures are given back. They also
 * turn a float alpha into the top colour byte of vertices and read the left button and mouse point
 * through the engine's callbacks.
 */
#include "engine/ui/widget_texture.h"

#include <pugixml.hpp>

#include "engine/core/engine.h"
#include "engine/graphics/bitmap_font.h"
#include "engine/platform/input.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/ui/widget.h"

namespace QEL {

JC_BITMAP_FONT* loadWidgetFont(const std::string& documentName, JS_TEXTURE* texture) {
    JC_REPOSITORY* repository = gEngineObjects.repository;
    if (repository == nullptr) {
        return nullptr;
    }
    pugi::xml_document* document = repository->acquireXml(documentName);
    if (document == nullptr) {
        return nullptr;
    }
    JC_BITMAP_FONT* font = nullptr;
    if (const pugi::xml_node element = document->child("font")) {
        font = new JC_BITMAP_FONT(element, texture);
    }
    // The document is released whether or not a font was built.
    repository->releaseXmlByHandle(document);
    return font;
}

JS_TEXTURE* widgetDefaultTexture() {
    JC_RENDERER* renderer = gEngineCallbacks.renderer;
    return renderer != nullptr ? renderer->defaultTexture() : nullptr;
}

bool isWidgetDefaultTexture(const JS_TEXTURE* texture) {
    // Without a renderer, only null counts as the default texture.
    return texture == nullptr || texture == widgetDefaultTexture();
}

void releaseWidgetTexture(const JS_TEXTURE* texture) {
    if (!isWidgetDefaultTexture(texture)) {
        releaseResourceHandle(texture);
    }
}

std::uint8_t widgetAlphaByte(float alpha) {
    if (alpha >= 1.0f) {
        return 255;
    }
    if (alpha <= 0.0f) {
        return 0;
    }
    // Example: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<std::uint8_t>(alpha * 255.0f + 0.5f);
}

void setVertexAlpha(JS_VERTEX* vertices, std::int32_t count, float alpha) {
    const std::uint32_t byte = widgetAlphaByte(alpha);
    for (std::int32_t i = 0; i < count; ++i) {
        // The mask keeps the lower 24 bits, and the alpha byte replaces the top 8.
        vertices[i].color = (vertices[i].color & 0x00FFFFFFu) | (byte << 24);
    }
}

std::int32_t leftButtonState() {
    const JC_INPUT* input = gEngineCallbacks.input;
    return input != nullptr ? input->keys[1] : 0;
}

void currentMousePoint(float& x, float& y) {
    const JS_POINT* point = gEngineCallbacks.mousePoint;
    x = point != nullptr ? static_cast<float>(point->x) : 0.0f;
    y = point != nullptr ? static_cast<float>(point->y) : 0.0f;
}

}  // namespace QEL

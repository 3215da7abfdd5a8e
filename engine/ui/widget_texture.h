#pragma once
// Small steps the textured widgets share: giving a texture back (taking one is
// acquireWidgetTexture of widget.h), the alpha byte of vertex colours, and the input the widgets
// read themselves.
#include <cstdint>
#include <string>

namespace QEL {

struct JS_TEXTURE;
struct JS_VERTEX;

class JC_BITMAP_FONT;

// The bitmap font described by the named document's "font" element, drawn with the texture
// (owned by the caller); null when the document or the element is missing. The document is held
// only while the font reads it.
JC_BITMAP_FONT* loadWidgetFont(const std::string& documentName, JS_TEXTURE* texture);

// The renderer's default texture (the stand-in for no texture); null without a renderer.
JS_TEXTURE* widgetDefaultTexture();
// True for null and for the renderer's default texture.
bool isWidgetDefaultTexture(const JS_TEXTURE* texture);
// Gives one use of a real texture back (collectable below 1); nothing for the default texture.
void releaseWidgetTexture(const JS_TEXTURE* texture);

// 255 for alpha 1 or more, 0 for 0 or less, else alpha x 255 + 0.5 truncated.
std::uint8_t widgetAlphaByte(float alpha);
// Writes the alpha byte into the colour of each vertex, keeping red, green and blue.
void setVertexAlpha(JS_VERTEX* vertices, std::int32_t count, float alpha);

// The key-table byte of the left mouse button (virtual key 1): 1 went down, -1 released in this
// pass; 0 without an input state.
std::int32_t leftButtonState();
// The current mouse point as floats; (0, 0) without an input state.
void currentMousePoint(float& x, float& y);

}  // namespace QEL

/*
 * Implements the label and image widgets. A label draws its text through its JC_WFONT, either as
 * the font's format or, after setPlainText, through "%s" so it shows as it stands. showFormattedV
 * keeps the first text as the format and writes each filled result as plain text. The glyphs are
 * loaded from the repository once, while the texture is given back and taken again with each
 * release/load pair. An image passes drawing, size, texture and alpha to its owned G_ANIMATION,
 * which hangs on the widget's transform.
 */
#include "engine/ui/label.h"

#include <pugixml.hpp>

#include <cwchar>

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/graphics/sprite.h"
#include "engine/resources/repository.h"
#include "engine/ui/widget_texture.h"

namespace QEL {

// ============================================================================================= label

JC_GUI_WLABEL::JC_GUI_WLABEL(std::int32_t id, const std::string& fontNameIn, const std::string& fontTextureNameIn,
                             const std::wstring& textIn)
    : JC_GUI_OBJECT(id), text(textIn), fontName(fontNameIn), fontTextureName(fontTextureNameIn) {
    type = GUI_TYPE_WLABEL;
    // Until loadResources runs, the font draws with the default texture, which loadResources and
    // releaseResources both treat as "no texture held".
    font.setTexture(widgetDefaultTexture());
    // The font keeps its own placement (printing writes its position) and hangs on the widget's.
    font.transform().parent = transform;
}

void JC_GUI_WLABEL::setText(const std::string& utf8) {
    text = utf8ToWide(utf8);
    textIsFormat = true;
    // A UTF-8 text never decodes to more wide characters than it has bytes, so this reserve is
    // never short.
    font.reserve(static_cast<std::int32_t>(utf8.size()));
}

void JC_GUI_WLABEL::setPlainText(const std::wstring& plain) {
    text = plain;
    textIsFormat = false;
    font.reserve(static_cast<std::int32_t>(text.size()));
}

void JC_GUI_WLABEL::showFormattedV(std::size_t capacity, std::span<const JS_FORMAT_ARG> arguments) {
    if (!formatTaken_) {
        format_ = text;
        formatTaken_ = true;
    }
    // The buffer starts zero-filled so the result stays terminated. With capacity 8, a result of
    // "Score: 12345" comes out as "Score: ", seven characters.
    std::wstring result(capacity, L'\0');
    formatWideV(result.data(), capacity, format_.c_str(), arguments);  // cut when longer
    // The string is shrunk to the characters actually written, so setPlainText stores and reserves
    // only those.
    result.resize(std::wcslen(result.c_str()));
    setPlainText(result);
}

void JC_GUI_WLABEL::draw() {
    if (!visible) {
        return;
    }
    // The widget's pivot applies to the text block as it does to any quad on the transform.
    font.transform().pivot = transform->pivot;
    if (textIsFormat) {
        font.print(0.0f, 0.0f, text.c_str());
    } else {
        // Drawing through "%s" keeps a per-cent sign in a plain text from being read as a format.
        font.print(0.0f, 0.0f, L"%s", text);
    }
}

void JC_GUI_WLABEL::loadResources() {
    // After a release the glyphs stay loaded; only a texture that was given back (the default
    // again) is taken anew.
    if (fontLoaded) {
        if (isWidgetDefaultTexture(font.texture())) {
            font.setTexture(acquireWidgetTexture(fontTextureName));
        }
        return;
    }
    // A texture still held from an earlier load that found no glyphs is kept, not taken twice.
    JS_TEXTURE* page = font.texture();
    if (isWidgetDefaultTexture(page)) {
        page = acquireWidgetTexture(fontTextureName);
        font.setTexture(page);
    }

    JC_REPOSITORY* repository = gEngineObjects.repository;
    // Without a repository or a page, no document is requested and fontLoaded stays false, so the
    // next loadResources tries again.
    pugi::xml_document* document = repository != nullptr && page != nullptr ? repository->acquireXml(fontName) : nullptr;
    if (document == nullptr) {
        return;  // no glyphs: the label draws nothing
    }
    fontLoaded = true;
    // Loading the description starts the font afresh; the builder's colour and anchor stay.
    const std::uint32_t colour = font.color();
    const std::int32_t anchor = font.anchor();
    font.load(document, page, static_cast<std::int32_t>(text.size()) + 1);
    font.setColor(colour);
    font.setAnchor(anchor);
    if (lineHeightOverride != 0) {
        font.setLineHeight(lineHeightOverride);
    }
    repository->releaseXmlByHandle(document);
}

void JC_GUI_WLABEL::releaseResources() {
    // The default texture means nothing is held, so a second release gives nothing back.
    if (isWidgetDefaultTexture(font.texture())) {
        return;
    }
    releaseWidgetTexture(font.texture());
    font.setTexture(widgetDefaultTexture());
}

void JC_GUI_WLABEL::setAlpha(float value) {
    const std::uint32_t colour = font.color();
    JS_COLORf channels;
    // The alpha is replaced, not multiplied: 0xFF336699 with value 0.5 keeps 0x33, 0x66 and 0x99,
    // and its alpha byte becomes about half.
    channels.r = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    channels.g = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    channels.b = static_cast<float>(colour & 0xFFu) / 255.0f;
    channels.a = value;
    font.setColor(channels.toARGB());
}

// ============================================================================================= image

JC_GUI_IMAGE::JC_GUI_IMAGE(const pugi::xml_node& element)
    : JC_GUI_OBJECT(readInt(element.attribute("ID").value())), animation(new G_ANIMATION) {
    type = GUI_TYPE_IMAGE;
    animation->setTransform(transform);
    animation->load(element);
    // Only an element with HOT_SPOT moves the pivot; otherwise the animation keeps what load set.
    if (const pugi::xml_attribute hotSpot = element.attribute("HOT_SPOT")) {
        animation->setHotSpot(0.0f, 0.0f, hotSpotFromName(hotSpot.value()));
    }
}

JC_GUI_IMAGE::~JC_GUI_IMAGE() {
    delete animation;
    animation = nullptr;
}

JS_GUI_EVENT* JC_GUI_IMAGE::update() {
    // Every image advances by the same engine frame time.
    animation->update(gEngineCallbacks.frameTime);
    return nullptr;
}

void JC_GUI_IMAGE::draw() {
    if (visible) {
        animation->draw();
    }
}

JS_GUI_EVENT* JC_GUI_IMAGE::onMouseUp() { return event.code != GUI_EVENT_NONE ? &event : nullptr; }

JS_GUI_EVENT* JC_GUI_IMAGE::onMouseDown() { return event.code != GUI_EVENT_NONE ? &event : nullptr; }

float JC_GUI_IMAGE::getWidth() { return animation->width(); }

float JC_GUI_IMAGE::getHeight() { return animation->height(); }

JS_TEXTURE* JC_GUI_IMAGE::getTexture() { return animation->texture; }

void JC_GUI_IMAGE::loadResources() {
    animation->acquireTexture();
    // Once the texture is taken, the widget's current alpha is written to the vertices again.
    setAlpha(alpha);
}

void JC_GUI_IMAGE::releaseResources() { animation->releaseTexture(); }

void JC_GUI_IMAGE::setAlpha(float value) {
    // Only the first four vertices of the animation's array take the alpha.
    setVertexAlpha(animation->vertexArray().data(), 4, value);
}

void JC_GUI_IMAGE::setTextureName(const std::string& name) { animation->setTextureName(name); }

void JC_GUI_IMAGE::showTextureHalf(bool right) {
    const float left = right ? 0.5f : 0.0f;
    // With right set, u runs from 0.5 to 1, otherwise from 0 to 0.5; v always spans the full
    // height.
    const float u[4] = {left, left + 0.5f, left + 0.5f, left};  // upper-left, upper-right, lower-right, lower-left
    const float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    auto& vertices = animation->vertexArray();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].u = u[i];
        vertices[i].v = v[i];
    }
}

void JC_GUI_IMAGE::setColor(std::uint32_t argb) {
    for (JS_VERTEX& vertex : animation->vertexArray()) {
        vertex.color = argb;
    }
}

void JC_GUI_IMAGE::applyColor(std::intptr_t image, const JS_COLORf* colour) {
    // The user word is cast back to the image, so the colour bot must be given a JC_GUI_IMAGE
    // pointer.
    reinterpret_cast<JC_GUI_IMAGE*>(image)->setColor(colour->toARGB());
}

}  // namespace QEL

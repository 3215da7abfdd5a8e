/*
 * Builds the engine's named fonts from a list document in the repository and keeps each in a map
 * that owns it, while text styles point into that map. load hands the list's "fonts" element to
 * loadFont, which reads one font description and one page texture per entry. releaseTextures later
 * gives those textures back and moves the fonts onto the renderer's default texture. find and
 * JCTextStyle::load look fonts up by name, so they see only what an earlier load put in the map.
 */
#include "engine/graphics/font_library.h"

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/resources/repository.h"

#include <pugixml.hpp>

bool JCFontLibrary::load(const std::string& resourceName) {
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    pugi::xml_document* document = repository != nullptr ? repository->acquireXml(resourceName) : nullptr;
    if (document == nullptr) return false;
    const pugi::xml_node fonts = document->child("fonts");
    if (fonts) loadFont(fonts);
    // The list is released on both paths once loadFont is done with it; the result only reports
    // whether a "fonts" element was there.
    repository->releaseXmlByHandle(document);
    return static_cast<bool>(fonts);
}

void JCFontLibrary::loadFont(const pugi::xml_node& fonts) {
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    QEL::JC_RENDERER* renderer = QEL::gEngineCallbacks.renderer;
    for (const pugi::xml_node entry : fonts.children()) {
        const pugi::xml_attribute name = entry.attribute("name");
        const pugi::xml_attribute textureName = entry.attribute("texture");
        const pugi::xml_attribute xmlName = entry.attribute("xml");
        // Entries lacking one of the three attributes, or repeating a name already in the map, are
        // passed over without error.
        if (!name || !textureName || !xmlName || fonts_.count(name.value()) != 0) continue;

        pugi::xml_document* document = repository != nullptr ? repository->acquireXml(xmlName.value()) : nullptr;
        if (document == nullptr) QEL::fatalLoadError(xmlName.value());

        QEL::JS_TEXTURE* texture = repository->acquireTexture(textureName.value());
        // A missing page texture is replaced by the default one, which releaseTextures then knows
        // not to give back.
        if (texture == nullptr && renderer != nullptr) texture = renderer->defaultTexture();

        auto font = std::make_unique<QEL::JC_WFONT>();
        font->load(document, texture, kCharacters);
        repository->releaseXmlByHandle(document);
        fonts_.emplace(name.value(), std::move(font));
    }
}

void JCFontLibrary::releaseTextures() {
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    QEL::JC_RENDERER* renderer = QEL::gEngineCallbacks.renderer;
    QEL::JS_TEXTURE* fallback = renderer != nullptr ? renderer->defaultTexture() : nullptr;
    for (auto& [name, font] : fonts_) {
        QEL::JS_TEXTURE* texture = font->texture();
        // Null or default textures were never acquired from the repository, so they are skipped,
        // and a second call releases nothing.
        if (texture == nullptr || texture == fallback) continue;
        if (repository != nullptr) repository->releaseTextureByHandle(texture);
        // The record is freed by the collection below; the font must not draw with it again.
        font->setTexture(fallback);
    }
    if (repository != nullptr) repository->collect();
}

QEL::JC_WFONT* JCFontLibrary::find(const std::string& name) const {
    const auto found = fonts_.find(name);
    return found == fonts_.end() ? nullptr : found->second.get();
}

bool JCTextStyle::load(const pugi::xml_node& element, const JCFontLibrary::FontMap* fonts) {
    if (!element || fonts == nullptr) return false;
    const pugi::xml_attribute name = element.attribute("fntName");
    if (!name) return false;
    fontName = name.value();
    if (const pugi::xml_attribute colour = element.attribute("fntColor")) {
        color = QEL::colorFromHex(colour.value()).value();
    }
    if (const pugi::xml_attribute hotSpot = element.attribute("fntHotSpot")) {
        anchor = QEL::hotSpotFromName(hotSpot.value());
    }
    const auto found = fonts->find(fontName);
    font = found != fonts->end() ? found->second.get() : nullptr;
    return font != nullptr;
}

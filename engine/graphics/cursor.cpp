/*
 * Loads the cursor sprite from a repository XML document: the root's "file" child names the
 * texture. The sprite is anchored at its upper-left corner, and the document is handed back to the
 * repository.
 */
#include "engine/graphics/cursor.h"

#include "engine/core/engine.h"
#include "engine/resources/repository.h"

#include <pugixml.hpp>

bool JCCursor::load(const std::string& resourceName) {
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    pugi::xml_document* document = repository != nullptr ? repository->acquireXml(resourceName) : nullptr;
    if (document == nullptr) return false;
    const std::string textureName = document->document_element().child("file").child_value();
    // A later load keeps the sprite and only changes its texture name.
    if (sprite_ == nullptr) {
        sprite_ = std::make_unique<QEL::G_SPRITE>(textureName);
    } else {
        sprite_->setTextureName(textureName);
    }
    sprite_->setHotSpot(0.0f, 0.0f, QEL::HS_UL);
    repository->releaseXmlByHandle(document);
    return true;
}

void JCCursor::release() {
    sprite_.reset();
}

#pragma once
// The game's own mouse cursor: a sprite whose texture is named by the child "file" of a small XML
// document, anchored at its upper-left corner (the hot point of the cursor).

#include "engine/graphics/sprite.h"

#include <memory>
#include <string>

class JCCursor {
public:
    // Reads the cursor document: the sprite is made with the texture name on the first load and
    // renamed on later ones. False when the document cannot be had.
    bool load(const std::string& resourceName);
    // Deletes the sprite.
    void release();

    QEL::G_SPRITE* sprite() const { return sprite_.get(); }

    // Whether the game draws this cursor (and hides the system one).
    bool ownCursor = true;

private:
    std::unique_ptr<QEL::G_SPRITE> sprite_;
};

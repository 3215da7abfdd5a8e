#pragma once
// The flying bonus: when a bonus cell opens, the "money" animation plays on the cell, flies to a
// fixed point of the screen trailing particles, and turns into the amount, which drifts away and
// fades. The puzzle screen keeps one template read from the "bonus_effect" element of its effects
// document and copies it for every bonus cell; its effect sequence moves the copy's animation and
// text and calls startTrail and setAmount on the way. Main thread only.

#include "engine/core/records.h"
#include "engine/graphics/font_library.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/sprite.h"

#include <cstdint>
#include <string>

class JCStringTable;

namespace pugi {
class xml_node;
}

// Moves a particle system's emission area to the point p: with
// d = (p.x - left + right x 0.5, p.y - top + bottom x 0.5), left and top move by d, and right and
// bottom move by d unless they are 0. A circle area (right and bottom 0) lands with its centre
// exactly on p; a rectangle keeps its size. The hint's trail uses the same rule.
void placeParticleArea(QEL::JC_PARTICLE_SYSTEM& system, float x, float y);

class GG_EFFECT_BONUS {
public:
    // The longest amount text, in characters.
    static constexpr std::size_t kTextCapacity = 500;

    // Settings every bonus effect shares; each load overwrites them for every copy.
    static float speed;                     // "speed": pixels per second of the flight
    static std::int32_t deflection;         // "deflection": the flight's control point below the cell
    static QEL::JS_VECTOR2 endPosition;     // "endpos": where the flight ends
    static float textTime;                  // "motion" "time": the text's drift and fade, seconds
    static QEL::JS_VECTOR2 textEndOffset;   // "motion" "endoffset": how far the text drifts

    // Empty text, not shown; the animation's defaults; the trail on the default texture; the text
    // transform at the origin with scale 1.
    GG_EFFECT_BONUS();
    // Every field; the particles by their own copy (no particles of their own), the animation and
    // a held trail texture with one more use each.
    GG_EFFECT_BONUS(const GG_EFFECT_BONUS& other) = default;
    GG_EFFECT_BONUS& operator=(const GG_EFFECT_BONUS& other) = default;
    ~GG_EFFECT_BONUS() = default;

    // Reads the "bonus_effect" element: the animation becomes a copy of the template; "speed",
    // "deflection" and "endpos" set the shared settings; a "font" child gives the text style
    // (looked up in the fonts given) and its children "motion" ("time", "start", "endoffset") and
    // "text" ("value": a key of the string table, whose text becomes the template; without a
    // table the key itself). Then "particles_follow" into the trail, placed off screen at
    // (-500, -500). A null element changes nothing.
    void load(const pugi::xml_node& element, const QEL::G_ANIMATION& animationTemplate,
              const JCFontLibrary::FontMap* fonts, const JCStringTable* strings);

    // The trail's emission area moves to the point (placeParticleArea).
    void placeParticles(float x, float y) { placeParticleArea(particles.system, x, y); }
    // The trail is placed at the animation, starts emitting with its interval due, and emits one
    // particle now.
    void startTrail();
    // The text becomes the template with the amount in its integer placeholder, and is shown from
    // now on instead of the animation.
    void setAmount(std::int32_t amount);

    // The trail's texture (by name, while it holds the default one) and the animation's texture.
    void acquireTextures();
    void releaseTextures();
    // One frame: the trail and the animation advance.
    void update(float dt);

    // The text, when shown, printed through the style's font with the text transform (nothing
    // without a font); otherwise the trail, placed at the animation, then the animation.
    void draw();

    // Where the animation is now.
    float animationX() const { return animation.transform != nullptr ? animation.transform->position.x : 0.0f; }
    float animationY() const { return animation.transform != nullptr ? animation.transform->position.y : 0.0f; }

    JCTextStyle textStyle;
    QEL::G_ANIMATION animation;
    QEL::G_PARTICLES particles;  // "particles_follow": the trail
    bool textShown = false;
    std::wstring text;           // the template, then the amount text
    QEL::JS_TRANSFORM textTransform;
};

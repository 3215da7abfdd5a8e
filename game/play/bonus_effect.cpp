#include "game/play/bonus_effect.h"

#include "engine/core/text.h"
#include "engine/resources/string_table.h"

#include <pugixml.hpp>

float GG_EFFECT_BONUS::speed = 0.0f;
std::int32_t GG_EFFECT_BONUS::deflection = 0;
QEL::JS_VECTOR2 GG_EFFECT_BONUS::endPosition;
float GG_EFFECT_BONUS::textTime = 0.0f;
QEL::JS_VECTOR2 GG_EFFECT_BONUS::textEndOffset;

void placeParticleArea(QEL::JC_PARTICLE_SYSTEM& system, float x, float y) {
    const float dx = x - system.areaLeft + system.areaRight * 0.5f;
    const float dy = y - system.areaTop + system.areaBottom * 0.5f;
    system.areaLeft += dx;
    system.areaTop += dy;
    if (system.areaRight != 0.0f) {
        system.areaRight += dx;
    }
    if (system.areaBottom != 0.0f) {
        system.areaBottom += dy;
    }
}

GG_EFFECT_BONUS::GG_EFFECT_BONUS() = default;

void GG_EFFECT_BONUS::load(const pugi::xml_node& element, const QEL::G_ANIMATION& animationTemplate,
                           const JCFontLibrary::FontMap* fonts, const JCStringTable* strings) {
    if (!element) {
        return;
    }
    animation = animationTemplate;
    speed = QEL::readFloat(element.attribute("speed").value());
    deflection = static_cast<std::int32_t>(QEL::readFloat(element.attribute("deflection").value()));
    endPosition.parse(element.attribute("endpos").value());

    if (const pugi::xml_node font = element.child("font")) {
        textStyle.load(font, fonts);
        if (const pugi::xml_node motion = font.child("motion")) {
            textTime = QEL::readFloat(motion.attribute("time").value());
            QEL::JS_VECTOR2 start{textTransform.position.x, textTransform.position.y};
            start.parse(motion.attribute("start").value());
            textTransform.position.x = start.x;
            textTransform.position.y = start.y;
            textEndOffset.parse(motion.attribute("endoffset").value());
        }
        if (const pugi::xml_node textElement = font.child("text")) {
            const std::string key = textElement.attribute("value").value();
            text = strings != nullptr ? strings->getWide(key) : QEL::utf8ToWide(key);
        }
    }

    particles.load(element.child("particles_follow"));
    placeParticles(-500.0f, -500.0f);
}

void GG_EFFECT_BONUS::startTrail() {
    placeParticles(animationX(), animationY());
    QEL::JC_PARTICLE_SYSTEM& system = particles.system;
    system.emitting = true;
    system.accumulator = system.emissionInterval;
    system.emit();
}

void GG_EFFECT_BONUS::setAmount(std::int32_t amount) {
    // The template comes from the string table, so the amount goes through the engine's own
    // formatter, which never reads an argument as another kind: a number conversion prints the
    // amount, a text conversion prints nothing.
    wchar_t buffer[kTextCapacity + 1];
    QEL::formatWide(buffer, kTextCapacity + 1, text.c_str(), amount);
    text = buffer;
    textShown = true;
}

void GG_EFFECT_BONUS::acquireTextures() {
    particles.acquireTexture();
    animation.acquireTexture();
}

void GG_EFFECT_BONUS::releaseTextures() {
    particles.releaseTexture();
    animation.releaseTexture();
}

void GG_EFFECT_BONUS::update(float dt) {
    particles.system.update();
    animation.update(dt);
}

void GG_EFFECT_BONUS::draw() {
    if (textShown) {
        QEL::JC_WFONT* font = textStyle.font;
        if (font == nullptr) {
            return;  // no style was read: there is nothing to print with
        }
        font->setColor(textStyle.color);
        font->setAnchor(textStyle.anchor);
        // The font places its text by its transform's position: the text transform's position is
        // where the text stands, its pivot, rotation, scale and parent apply around it.
        const QEL::JS_TRANSFORM saved = font->transform();
        font->transform() = textTransform;
        font->print(textTransform.position.x, textTransform.position.y, L"%s", text.c_str());
        font->transform() = saved;
        return;
    }
    placeParticles(animationX(), animationY());
    particles.system.draw();
    animation.draw();
}

/*
 * Runs point-particle emitters. Each system keeps its living particles in a doubly linked list,
 * moves killed ones to a free list and then to a spare list from which new particles are taken, so
 * nodes are reused. update advances by the engine's frame time: stepParticles ages, colours and
 * moves each particle and emits at most one new one; then the free list is recycled and the
 * emission time counted down. draw sends the living list to the renderer as points. The extended
 * system adds size change and radial and tangential acceleration through the two hooks, and
 * G_PARTICLES pairs a system with a named texture it acquires and releases through the repository.
 */
#include "engine/graphics/particles.h"

#include <pugixml.hpp>

#include <cmath>
#include <deque>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/text.h"
#include "engine/resources/repository.h"

namespace QEL {

namespace {

float lerp(float from, float to, float t) { return from + (to - from) * t; }

JS_COLORf mix(const JS_COLORf& from, const JS_COLORf& to, float t) {
    return {lerp(from.r, to.r, t), lerp(from.g, to.g, t), lerp(from.b, to.b, t), lerp(from.a, to.a, t)};
}

// A float truncated towards zero into the 32-bit range (out-of-range values saturate, NaN is 0).
std::int32_t truncToInt(float value) {
    // NaN is the only value not equal to itself.
    if (!(value == value)) {
        return 0;
    }
    // Out-of-range floats would make the cast undefined, so they are clamped first.
    if (value >= 2147483647.0f) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// Turns (x, y) by the angle (screen axes: x to the right, y downwards).
void turn(float& x, float& y, float angle) {
    // Example: (1, 0) turned by a quarter turn becomes (0, 1), which points down the screen.
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    const float turnedX = x * cosine - y * sine;
    y = x * sine + y * cosine;
    x = turnedX;
}

JC_RENDERER* renderer() { return gEngineCallbacks.renderer; }

JS_TEXTURE* defaultTexture() { return renderer() != nullptr ? renderer()->defaultTexture() : nullptr; }

// The text without the white space around it.
std::string trimmed(const char* text) {
    std::string value(text);
    const auto first = value.find_first_not_of(" \t\r\n");
    // Text that is all white space gives the empty string.
    if (first == std::string::npos) {
        return {};
    }
    const auto last = value.find_last_not_of(" \t\r\n");
    return value.substr(first, last - first + 1);
}

// The space-separated numbers of a text (surrounding white space ignored).
std::deque<std::string> numbers(const char* text) { return splitByChar(trimmed(text), ' '); }

// "x y": the pieces that are missing or unparsable read as 0.
void readPair(const char* text, float& x, float& y) {
    const std::deque<std::string> pieces = numbers(text);
    x = pieces.size() > 0 ? readFloat(pieces[0]) : 0.0f;
    y = pieces.size() > 1 ? readFloat(pieces[1]) : 0.0f;
}

JS_COLORf readColor(const char* text) {
    // Each 8-bit channel is scaled to 0..1, so 255 reads as 1.
    const JS_COLOR packed = colorFromHex(trimmed(text));
    return {static_cast<float>(packed.red()) / 255.0f, static_cast<float>(packed.green()) / 255.0f,
            static_cast<float>(packed.blue()) / 255.0f, static_cast<float>(packed.alpha()) / 255.0f};
}

}  // namespace

// ---------------------------------------------------------------- system

JC_PARTICLE_SYSTEM::JC_PARTICLE_SYSTEM(JS_TEXTURE* textureRecord) {
    setTexture(textureRecord);
    // The default particle size is the texture's height in pixels, or 0 without a texture.
    particleTemplate.size = static_cast<float>(textureHeight);
    particleTemplate.color = startColor.toARGB();
    particleTemplate.life = 1.0f;
    particleTemplate.lifetime = 2.0f;
    particleTemplate.velocityX = velocity.x;
    particleTemplate.velocityY = velocity.y;
    particleTemplate.velocityZ = velocity.z;
}

// The other system's particles are not copied; copySettings sets the count to 0.
JC_PARTICLE_SYSTEM::JC_PARTICLE_SYSTEM(const JC_PARTICLE_SYSTEM& other) { copySettings(other); }

JC_PARTICLE_SYSTEM& JC_PARTICLE_SYSTEM::operator=(const JC_PARTICLE_SYSTEM& other) {
    if (this != &other) {
        // The living and killed particles are deleted, while the spare nodes stay for reuse by
        // newNode.
        deleteList(live_);
        deleteList(free_);
        copySettings(other);
    }
    return *this;
}

JC_PARTICLE_SYSTEM::~JC_PARTICLE_SYSTEM() {
    deleteList(live_);
    deleteList(free_);
    deleteList(spare_);
}

void JC_PARTICLE_SYSTEM::copySettings(const JC_PARTICLE_SYSTEM& other) {
    // The lists are never shared: two systems holding the same nodes would step, free and delete
    // them twice.
    liveCount = 0;
    maxCount = other.maxCount;
    gravity = other.gravity;
    velocity = other.velocity;
    spreadAngle = other.spreadAngle;
    startColor = other.startColor;
    middleColor = other.middleColor;
    endColor = other.endColor;
    renderState = other.renderState;
    particleTemplate = other.particleTemplate;
    // The template's links are cleared because emit copies the whole template into each new node.
    particleTemplate.next = nullptr;
    particleTemplate.previous = nullptr;
    transform = other.transform;
    emissionTimeLeft = other.emissionTimeLeft;
    emitting = other.emitting;
    frequency = other.frequency;
    emissionInterval = other.emissionInterval;
    accumulator = other.accumulator;
    texture = other.texture;
    textureHeight = other.textureHeight;
    areaLeft = other.areaLeft;
    areaTop = other.areaTop;
    areaRight = other.areaRight;
    areaBottom = other.areaBottom;
    areaRadius = other.areaRadius;
}

void JC_PARTICLE_SYSTEM::deleteList(JS_PARTICLE*& head) {
    while (head != nullptr) {
        JS_PARTICLE* next = head->next;
        delete head;
        head = next;
    }
}

void JC_PARTICLE_SYSTEM::recycleFreeList() {
    // This runs after stepParticles, so nodes killed in a step reach the spare list only after
    // that step's emission.
    while (free_ != nullptr) {
        JS_PARTICLE* next = free_->next;
        free_->next = spare_;
        free_->previous = nullptr;
        spare_ = free_;
        free_ = next;
    }
}

JS_PARTICLE* JC_PARTICLE_SYSTEM::newNode() {
    if (spare_ == nullptr) {
        return new JS_PARTICLE;
    }
    JS_PARTICLE* node = spare_;
    spare_ = node->next;
    return node;
}

void JC_PARTICLE_SYSTEM::setFrequency(float value) {
    frequency = value;
    // Example: frequency 20 gives an interval of 0.05 seconds. Frequency 0 gives an infinite
    // interval, which a finite accumulator cannot reach, so nothing is emitted.
    emissionInterval = value == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / value;
}

void JC_PARTICLE_SYSTEM::setTexture(JS_TEXTURE* record) {
    texture = record;
    textureHeight = record != nullptr ? record->height : 0;
}

void JC_PARTICLE_SYSTEM::onEmit(JS_PARTICLE*) {}

void JC_PARTICLE_SYSTEM::onParticleUpdate(JS_PARTICLE*, float) {}

void JC_PARTICLE_SYSTEM::update() {
    const float dt = gEngineCallbacks.frameTime;
    stepParticles(dt);
    recycleFreeList();
    // An emission time of 0 means no limit. A positive one counts down and, once spent, stops
    // emission and stays at 0 so the countdown does not run again.
    if (emissionTimeLeft != 0.0f) {
        emissionTimeLeft -= dt;
        if (emissionTimeLeft <= 0.0f) {
            emitting = false;
            emissionTimeLeft = 0.0f;
        }
    }
}

void JC_PARTICLE_SYSTEM::stepParticles(float dt) {
    JS_PARTICLE* node = live_;
    while (node != nullptr) {
        // next is read first because killParticle relinks the node onto the free list.
        JS_PARTICLE* next = node->next;
        // A particle without a positive lifetime has no time to live: it dies at its first step
        // rather than being drawn with an endless size and a colour of no number.
        if (node->life < 0.0f || !(node->lifetime > 0.0f)) {
            killParticle(node);
            node = next;
            continue;
        }
        // life runs from 1 down to 0 over lifetime seconds; for example, lifetime 2 and dt 0.5
        // take 0.25 per step. A particle whose life drops below 0 is still drawn once and is
        // removed at the next step.
        node->life -= dt / node->lifetime;
        const float life = node->life;
        // Life above 0.5 blends the start colour into the middle one, and below it the middle into
        // the end one. Life 0.75 gives halfway from start to middle, and 0.25 gives halfway from
        // middle to end.
        const JS_COLORf colour = life > 0.5f ? mix(startColor, middleColor, (1.0f - life) * 2.0f)
                                             : mix(middleColor, endColor, 1.0f - life * 2.0f);
        node->color = colour.toARGB();
        // Velocity takes gravity before the position moves, so this step's gravity already counts
        // in the move.
        node->velocityX += gravity.x * dt;
        node->velocityY += gravity.y * dt;
        node->velocityZ += gravity.z * dt;
        node->x += node->velocityX * dt;
        node->y += node->velocityY * dt;
        node->z += node->velocityZ * dt;
        onParticleUpdate(node, dt);
        node = next;
    }
    accumulator += dt;
    // Emission follows the step, so a new particle is first moved at the next update.
    emit();
}

void JC_PARTICLE_SYSTEM::emit() {
    // At most one particle per call, and the accumulator is reset to 0 rather than reduced by the
    // interval, so a step adds at most one particle.
    if (!emitting || liveCount >= maxCount || !(accumulator >= emissionInterval)) {
        return;
    }
    JS_PARTICLE* node = newNode();
    *node = particleTemplate;
    node->color = startColor.toARGB();
    // A non-zero right edge selects the rectangular area, sampled in whole numbers. Otherwise the
    // particle is placed in a circle of areaRadius around (areaLeft, areaTop).
    if (areaRight != 0.0f) {
        node->x = static_cast<float>(randomRange(truncToInt(areaLeft), truncToInt(areaRight)));
        node->y = static_cast<float>(randomRange(truncToInt(areaTop), truncToInt(areaBottom)));
    } else {
        const float radius = randomUnit() * areaRadius;
        const float angle = randomUnit() * kTwoPi;
        node->x = areaLeft + std::cos(angle) * radius;
        node->y = areaTop + std::sin(angle) * radius;
    }
    float directionX = velocity.x;
    float directionY = velocity.y;
    // Turning by half the spread and then back by a random share of the whole spread leaves the
    // direction within half the spread on either side of the set velocity. Only x and y are aimed;
    // z comes from the template.
    turn(directionX, directionY, spreadAngle / 2.0f);
    turn(directionX, directionY, -(randomUnit() * spreadAngle));
    node->velocityX = directionX;
    node->velocityY = directionY;
    onEmit(node);
    accumulator = 0.0f;
    if (!(node->lifetime > 0.0f)) {
        // Born without time to live: it is never shown.
        node->next = spare_;
        spare_ = node;
        return;
    }
    node->previous = nullptr;
    node->next = live_;
    if (live_ != nullptr) {
        live_->previous = node;
    }
    live_ = node;
    ++liveCount;
}

void JC_PARTICLE_SYSTEM::killParticle(JS_PARTICLE* node) {
    if (node->previous != nullptr) {
        node->previous->next = node->next;
    } else {
        live_ = node->next;
    }
    if (node->next != nullptr) {
        node->next->previous = node->previous;
    }
    --liveCount;
    node->previous = nullptr;
    // The free list is doubly linked like the living one until recycleFreeList moves it.
    node->next = free_;
    if (free_ != nullptr) {
        free_->previous = node;
    }
    free_ = node;
}

void JC_PARTICLE_SYSTEM::draw() {
    JC_RENDERER* target = renderer();
    if (target == nullptr) {
        return;
    }
    JS_MATRIX& world = target->worldMatrix();
    world.setIdentity();
    if (transform != nullptr) {
        world.setTransform(transform->world());
    }
    target->flush();
    if (live_ != nullptr) {
        target->drawPoints(live_, texture, &renderState);
    }
}

// ---------------------------------------------------------------- extended system

JC_PARTICLE_SYSTEM_EX::JC_PARTICLE_SYSTEM_EX(JS_TEXTURE* textureRecord, float start, float end)
    : JC_PARTICLE_SYSTEM(textureRecord), startSize(start), endSize(end) {}

void JC_PARTICLE_SYSTEM_EX::onEmit(JS_PARTICLE* node) { node->size = startSize; }

void JC_PARTICLE_SYSTEM_EX::onParticleUpdate(JS_PARTICLE* node, float dt) {
    // Size moves linearly from startSize towards endSize over the lifetime; for example, 10 to 30
    // over 2 seconds with dt 0.5 adds 5. lifetime is positive here because stepParticles kills
    // other particles before this hook.
    node->size += (endSize - startSize) * dt / node->lifetime;
    float ux = node->velocityX;
    float uy = node->velocityY;
    float uz = node->velocityZ;
    const float length = std::sqrt(ux * ux + uy * uy + uz * uz);
    // A zero velocity has no direction, so neither acceleration is applied.
    if (length != 0.0f) {
        ux /= length;
        uy /= length;
        uz /= length;
    }
    node->velocityX += ux * radialAcceleration * dt;
    node->velocityY += uy * radialAcceleration * dt;
    node->velocityZ += uz * radialAcceleration * dt;
    // The tangential push is along (-uy, ux), the velocity turned a quarter in the x-y plane.
    node->velocityX += -uy * tangentialAcceleration * dt;
    node->velocityY += ux * tangentialAcceleration * dt;
    node->velocityZ += uz * tangentialAcceleration * dt;
}

// ---------------------------------------------------------------- emitter XML

void loadParticleSystem(JC_PARTICLE_SYSTEM& system, const pugi::xml_node& element) {
    // Without a "texture" attribute the element is ignored entirely.
    if (!element.attribute("texture")) {
        return;
    }
    // Only the default texture is set here; G_PARTICLES::acquireTexture takes the named one later.
    system.setTexture(defaultTexture());
    if (const pugi::xml_attribute a = element.attribute("multiply")) {
        if (readFlag(a.value())) {
            system.renderState |= JC_PARTICLE_SYSTEM::kAdditiveBit;
        } else {
            system.renderState &= ~JC_PARTICLE_SYSTEM::kAdditiveBit;
        }
    }
    if (const pugi::xml_attribute a = element.attribute("maxCount")) {
        system.maxCount = readInt(a.value());
    }
    if (const pugi::xml_attribute a = element.attribute("spreadAngle")) {
        system.spreadAngle = readFloat(a.value());
    }
    if (const pugi::xml_attribute a = element.attribute("frequency")) {
        system.setFrequency(readFloat(a.value()));
    }
    if (const pugi::xml_attribute a = element.attribute("gravity")) {
        readPair(a.value(), system.gravity.x, system.gravity.y);
        system.gravity.z = 0.0f;
    }
    if (const pugi::xml_attribute a = element.attribute("area")) {
        const std::deque<std::string> pieces = numbers(a.value());
        // The design picture's centre, in whole pixels.
        const float centreX = static_cast<float>(appSettings().width / 2);
        const float centreY = static_cast<float>(appSettings().height / 2);
        // One number is a circle radius around the centre, and areaRight 0 selects circle mode in
        // emit. Two numbers are a width and height centred there; for example, 200 100 on an 800 x
        // 600 design give 300, 250, 500, 350. No numbers leave the area as it was.
        if (pieces.size() == 1) {
            system.areaLeft = centreX;
            system.areaTop = centreY;
            system.areaRight = 0.0f;
            system.areaBottom = 0.0f;
            system.areaRadius = readFloat(pieces[0]);
        } else if (pieces.size() >= 2) {
            const float halfWidth = readFloat(pieces[0]) / 2.0f;
            const float halfHeight = readFloat(pieces[1]) / 2.0f;
            system.areaLeft = centreX - halfWidth;
            system.areaTop = centreY - halfHeight;
            system.areaRight = centreX + halfWidth;
            system.areaBottom = centreY + halfHeight;
        }
    }
    if (const pugi::xml_node child = element.child("lifetime")) {
        system.particleTemplate.lifetime = readFloat(trimmed(child.child_value()));
    }
    if (const pugi::xml_node child = element.child("velocity")) {
        readPair(child.child_value(), system.velocity.x, system.velocity.y);
        system.velocity.z = 0.0f;
        // The velocity goes both to the emission direction and to the template.
        system.particleTemplate.velocityX = system.velocity.x;
        system.particleTemplate.velocityY = system.velocity.y;
        system.particleTemplate.velocityZ = 0.0f;
    }
    // The size and acceleration children are read only for an extended system.
    if (auto* extended = dynamic_cast<JC_PARTICLE_SYSTEM_EX*>(&system)) {
        if (const pugi::xml_node child = element.child("tangent")) {
            extended->tangentialAcceleration = readFloat(trimmed(child.child_value()));
        }
        if (const pugi::xml_node child = element.child("radial")) {
            extended->radialAcceleration = readFloat(trimmed(child.child_value()));
        }
        if (const pugi::xml_node child = element.child("startSize")) {
            extended->startSize = readFloat(trimmed(child.child_value()));
        }
        if (const pugi::xml_node child = element.child("endSize")) {
            extended->endSize = readFloat(trimmed(child.child_value()));
        }
    }
    if (const pugi::xml_node child = element.child("startColor")) {
        system.startColor = readColor(child.child_value());
        system.particleTemplate.color = system.startColor.toARGB();
    }
    if (const pugi::xml_node child = element.child("averColor")) {
        system.middleColor = readColor(child.child_value());
    }
    if (const pugi::xml_node child = element.child("endColor")) {
        system.endColor = readColor(child.child_value());
    }
}

// ---------------------------------------------------------------- particles with a named texture

G_PARTICLES::G_PARTICLES() : system(defaultTexture()) {}

G_PARTICLES::G_PARTICLES(float startSize, float endSize) : system(defaultTexture(), startSize, endSize) {}

G_PARTICLES::G_PARTICLES(const G_PARTICLES& other) : textureName(other.textureName), system(other.system) {
    // Each copy takes its own handle on a held texture, so every destructor's release is matched.
    if (holdsTexture() && gEngineObjects.repository != nullptr) {
        gEngineObjects.repository->acquireHandle(system.texture);
    }
}

G_PARTICLES& G_PARTICLES::operator=(const G_PARTICLES& other) {
    if (this != &other) {
        releaseTexture();
        textureName = other.textureName;
        system = other.system;
        if (holdsTexture() && gEngineObjects.repository != nullptr) {
            gEngineObjects.repository->acquireHandle(system.texture);
        }
    }
    return *this;
}

G_PARTICLES::~G_PARTICLES() { releaseTexture(); }

bool G_PARTICLES::holdsTexture() const {
    // Only a texture other than the default came from the repository and must be given back.
    return system.texture != nullptr && system.texture != defaultTexture();
}

void G_PARTICLES::acquireTexture() {
    if (holdsTexture()) {
        return;
    }
    JS_TEXTURE* fallback = defaultTexture();
    JC_REPOSITORY* repository = gEngineObjects.repository;
    JS_TEXTURE* record =
        textureName.empty() || repository == nullptr ? nullptr : repository->acquireTexture(textureName);
    // Nothing held for a picture that cannot be loaded: the default texture stands in.
    system.setTexture(record != nullptr ? record : fallback);
}

void G_PARTICLES::releaseTexture() {
    if (!holdsTexture()) {
        return;
    }
    if (gEngineObjects.repository != nullptr) {
        gEngineObjects.repository->releaseTextureByHandle(system.texture);
    }
    system.setTexture(defaultTexture());
}

void G_PARTICLES::load(const pugi::xml_node& element) {
    if (element.attribute("texture")) {
        // A held texture is released first, since loadParticleSystem replaces it with the default
        // one and its handle would otherwise be dropped without a release.
        releaseTexture();
    }
    loadParticleSystem(system, element);
    // A missing attribute leaves the name empty, and the texture is only taken when acquireTexture
    // is called.
    textureName = element.attribute("texture").value();
}

}  // namespace QEL

#pragma once
// Particle systems: point-sprite emitters. A system creates particles at a random place in a
// circle or a rectangle, sends them off within a spread around a base velocity, pulls them with
// gravity, fades their colour through three stops over their lifetime and draws all of them in
// one pass through the renderer's point ring.
//
// JC_PARTICLE_SYSTEM_EX adds sizes that grow or shrink and radial and tangential acceleration;
// G_PARTICLES holds an extended system with a texture taken from the resource repository by name,
// loaded from an emitter element.
//
// Particles live in two intrusive doubly linked lists: the live list (newest first) and the free
// list of particles that died in the last update, which are drawn no more. Nodes of the free list
// are kept for reuse by later emissions, so a running system stops allocating once it has reached
// its working size. Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "engine/platform/renderer.h"

namespace pugi {
class xml_node;
}

namespace QEL {

class JC_PARTICLE_SYSTEM {
public:
    static constexpr std::int32_t kDefaultMaxCount = 8096;
    static constexpr std::uint32_t kDefaultState = 0x3416;  // blending, additive, point filter, textured, point sprites
    static constexpr std::uint32_t kAdditiveBit = 0x4;
    static constexpr float kTwoPi = 6.2831855f;

    // Every default below, on the texture (which may be null: then no texture and height 0).
    explicit JC_PARTICLE_SYSTEM(JS_TEXTURE* texture);
    // Copies every setting; the copy starts with no particles of its own.
    JC_PARTICLE_SYSTEM(const JC_PARTICLE_SYSTEM& other);
    JC_PARTICLE_SYSTEM& operator=(const JC_PARTICLE_SYSTEM& other);
    // Deletes every node.
    virtual ~JC_PARTICLE_SYSTEM();

    // One frame of the engine's frame time (slot 0): the particles step, the nodes of the free
    // list go, and a limited emission time runs down.
    virtual void update();
    // Called for each new particle before it joins the live list; nothing here.
    virtual void onEmit(JS_PARTICLE* node);
    // Called for each stepped particle with the step's time; nothing here.
    virtual void onParticleUpdate(JS_PARTICLE* node, float dt);

    // Moves every live particle on by dt, newest first: a particle whose life fell below 0 in an
    // earlier step (it has been drawn once at its end) or whose lifetime is not above 0 goes to
    // the free list instead. Then the accumulator grows by dt and emit() runs.
    void stepParticles(float dt);
    // Adds at most one particle: only while emitting, below the maximum count and with the
    // accumulator at the emission interval or more; the accumulator then restarts from 0. A
    // particle whose lifetime is not above 0 has no time to live and never joins the live list.
    void emit();
    // Unlinks a live node and puts it at the head of the free list.
    void killParticle(JS_PARTICLE* node);
    // Draws the live particles in the owner transform's space (the renderer's batch is flushed
    // first, also when nothing is alive).
    void draw();

    // The frequency (particles per second) and the emission interval 1 / frequency; a frequency of
    // 0 gives an interval no accumulator reaches.
    void setFrequency(float value);
    // The texture record and its height (0 for null).
    void setTexture(JS_TEXTURE* record);

    JS_PARTICLE* liveList() const { return live_; }
    JS_PARTICLE* freeList() const { return free_; }

    // Settings, in the order the system keeps them.
    std::int32_t liveCount = 0;
    std::int32_t maxCount = kDefaultMaxCount;
    JS_VECTOR3 gravity{0.0f, 140.0f, 0.0f};   // pixels per second squared; y grows downwards
    JS_VECTOR3 velocity{0.0f, 150.0f, 0.0f};  // the base velocity
    float spreadAngle = 0.0f;                  // radians
    JS_COLORf startColor{1.0f, 1.0f, 1.0f, 1.0f};
    JS_COLORf middleColor{0.0f, 1.0f, 0.0f, 1.0f};
    JS_COLORf endColor{1.0f, 247.0f / 255.0f, 0.0f, 136.0f / 255.0f};
    std::uint32_t renderState = kDefaultState;
    JS_PARTICLE particleTemplate;              // what every new particle starts from
    const JS_TRANSFORM* transform = nullptr;   // the particles are drawn in its space; may be null
    float emissionTimeLeft = 0.0f;             // 0: no limit
    bool emitting = false;
    float frequency = 1.0f;
    float emissionInterval = 1.0f;
    float accumulator = 0.0f;
    JS_TEXTURE* texture = nullptr;
    std::int32_t textureHeight = 0;
    // The emission area: a right edge of 0 means the circle of the radius around (left, top),
    // otherwise the rectangle from (left, top) to (right, bottom).
    float areaLeft = 0.0f;
    float areaTop = 0.0f;
    float areaRight = 0.0f;
    float areaBottom = 0.0f;
    float areaRadius = 0.0f;

private:
    void copySettings(const JC_PARTICLE_SYSTEM& other);
    void deleteList(JS_PARTICLE*& head);
    void recycleFreeList();
    JS_PARTICLE* newNode();

    JS_PARTICLE* live_ = nullptr;
    JS_PARTICLE* free_ = nullptr;
    JS_PARTICLE* spare_ = nullptr;  // nodes of dead particles kept for the next emissions
};

class JC_PARTICLE_SYSTEM_EX : public JC_PARTICLE_SYSTEM {
public:
    explicit JC_PARTICLE_SYSTEM_EX(JS_TEXTURE* texture) : JC_PARTICLE_SYSTEM(texture) {}
    // The sizes given, both accelerations 0.
    JC_PARTICLE_SYSTEM_EX(JS_TEXTURE* texture, float startSize, float endSize);

    // size := start size.
    void onEmit(JS_PARTICLE* node) override;
    // The size moves towards the end size over the lifetime; the velocity turns with the radial
    // and tangential accelerations.
    void onParticleUpdate(JS_PARTICLE* node, float dt) override;

    float startSize = 0.0f;
    float endSize = 0.0f;
    float tangentialAcceleration = 0.0f;
    float radialAcceleration = 0.0f;
};

// Reads an emitter element into the system. Nothing happens unless the element has the attribute
// "texture"; then the system first takes the renderer's default texture (none without a renderer)
// and reads every item present: the attributes "multiply", "maxCount", "spreadAngle",
// "frequency", "gravity" and "area" and the children "lifetime", "velocity", "tangent",
// "radial", "startSize", "endSize", "startColor", "averColor" and "endColor". Unparsable numbers
// read as 0. An extended system also takes the four extended items; a plain one skips them.
void loadParticleSystem(JC_PARTICLE_SYSTEM& system, const pugi::xml_node& element);

class G_PARTICLES {
public:
    // An extended system on the renderer's default texture (none without a renderer), no name.
    G_PARTICLES();
    // The same with the given sizes.
    G_PARTICLES(float startSize, float endSize);
    // Copies the name and every setting; the copy has no particles. A copy of a holder of a
    // repository texture holds it too and counts itself as one more user.
    G_PARTICLES(const G_PARTICLES& other);
    G_PARTICLES& operator=(const G_PARTICLES& other);
    // Gives a held texture back; the nodes go with the system.
    virtual ~G_PARTICLES();

    // While the system holds the default texture and the name is not empty: the named resource's
    // texture, with one more user. A name that finds nothing, or a picture that cannot be loaded,
    // leaves the default texture.
    void acquireTexture();
    // Gives a held repository texture back and takes the default texture.
    void releaseTexture();
    // The emitter element (see loadParticleSystem), then the texture name from "texture" (empty
    // when absent). A texture held before is given back first when the element has a texture.
    void load(const pugi::xml_node& element);
    // True while a texture other than the renderer's default is held.
    bool holdsTexture() const;

    std::string textureName;
    JC_PARTICLE_SYSTEM_EX system;
};

}  // namespace QEL

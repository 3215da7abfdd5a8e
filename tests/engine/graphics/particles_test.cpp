// Particle systems without a renderer: emission, movement, colours, the emitter XML and copies.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/graphics/particles.h"

namespace {

using QEL::G_PARTICLES;
using QEL::JC_PARTICLE_SYSTEM;
using QEL::JC_PARTICLE_SYSTEM_EX;
using QEL::JS_PARTICLE;

// One 60 Hz frame step: six of these add up to the 0.1 s interval of a 10-per-second emitter.
constexpr float kSixtieth = 1.0f / 60.0f;

// Follows the next pointers from liveList() until null. New particles go to the head, so the last
// entry is the oldest one, which the full-system test relies on.
std::vector<const JS_PARTICLE*> liveNodes(const JC_PARTICLE_SYSTEM& system) {
    std::vector<const JS_PARTICLE*> nodes;
    for (const JS_PARTICLE* node = system.liveList(); node != nullptr; node = node->next) {
        nodes.push_back(node);
    }
    return nodes;
}

// Reads an emitter element from text into a fresh extended system.
std::unique_ptr<JC_PARTICLE_SYSTEM_EX> fromXml(const char* xml) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml)) << xml;
    auto system = std::make_unique<JC_PARTICLE_SYSTEM_EX>(nullptr);
    QEL::loadParticleSystem(*system, document.first_child());
    return system;
}

// No renderer, the frame time under the test's control, the shared generator from 0.
class Particles : public ::testing::Test {
protected:
    // The frame time and renderer live in shared engine callbacks, so they are saved here and put
    // back in TearDown. The generator is seeded with 0 on both sides so that every test sees the
    // same random draws.
    void SetUp() override {
        savedRenderer_ = QEL::gEngineCallbacks.renderer;
        savedFrameTime_ = QEL::gEngineCallbacks.frameTime;
        QEL::gEngineCallbacks.renderer = nullptr;
        QEL::randomSeed(0);
    }
    void TearDown() override {
        QEL::gEngineCallbacks.renderer = savedRenderer_;
        QEL::gEngineCallbacks.frameTime = savedFrameTime_;
        QEL::randomSeed(0);
    }
    // update() reads its step from gEngineCallbacks.frameTime, so the time has to be set before
    // the call.
    static void tick(JC_PARTICLE_SYSTEM& system, float dt) {
        QEL::gEngineCallbacks.frameTime = dt;
        system.update();
    }
    // Emits one particle now, whatever the accumulator says.
    static void emitNow(JC_PARTICLE_SYSTEM& system) {
        system.emitting = true;
        system.accumulator = system.emissionInterval;
        system.emit();
    }

private:
    QEL::JC_RENDERER* savedRenderer_ = nullptr;
    float savedFrameTime_ = 0.0f;
};

// The texture height (12) sets both textureHeight and the template particle's size. The other
// values are the defaults with no emitter element loaded.
TEST_F(Particles, ConstructionDefaults) {
    QEL::JS_TEXTURE record;
    record.width = 8;
    record.height = 12;
    JC_PARTICLE_SYSTEM system(&record);
    EXPECT_EQ(system.maxCount, 8096);
    EXPECT_EQ(system.renderState, 0x3416u);
    EXPECT_EQ(system.textureHeight, 12);
    EXPECT_EQ(system.particleTemplate.size, 12.0f);
    EXPECT_EQ(system.particleTemplate.color, 0xFFFFFFFFu);
    EXPECT_EQ(system.particleTemplate.life, 1.0f);
    EXPECT_EQ(system.particleTemplate.lifetime, 2.0f);
    EXPECT_EQ(system.particleTemplate.velocityY, 150.0f);
    EXPECT_EQ(system.gravity.y, 140.0f);
    EXPECT_EQ(system.middleColor.toARGB(), 0xFF00FF00u);
    EXPECT_EQ(system.endColor.toARGB(), 0x88FFF700u);
    EXPECT_FALSE(system.emitting);
    EXPECT_EQ(system.emissionInterval, 1.0f);
    EXPECT_EQ(system.liveList(), nullptr);
}

// At most one particle is born per update, and the accumulator restarts from 0 rather than keeping
// the remainder. So at 100 per second (interval 0.01 s, shorter than a frame) each update emits
// exactly once. No particle dies here: 18 frames are 0.3 s, well under the default 2 s lifetime.
TEST_F(Particles, EmissionFollowsTheAccumulatorAtMostOncePerUpdate) {
    struct Case {
        float frequency;
        std::vector<int> emittingUpdates;  // 1-based update numbers that emit, out of 18
    };
    const Case cases[] = {
        {10.0f, {6, 12, 18}},  // the accumulated 1/60 s reaches 0.1 at the sixth update, then restarts
        {100.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {0.0f, {}},  // an infinite interval
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        JC_PARTICLE_SYSTEM system(nullptr);
        system.setFrequency(c.frequency);
        system.emitting = true;
        std::vector<int> emitted;
        for (int update = 1; update <= 18; ++update) {
            const int before = system.liveCount;
            tick(system, kSixtieth);
            ASSERT_LE(system.liveCount - before, 1);
            if (system.liveCount > before) {
                emitted.push_back(update);
                EXPECT_EQ(system.accumulator, 0.0f);
            }
        }
        // A frequency of 0 leaves the list empty.
        EXPECT_EQ(emitted, c.emittingUpdates);
    }
}

// life runs from 1 down to 0, losing dt / lifetime per step. With a lifetime of 0.1 s and steps of
// 0.05 s, that is 0.5 per step. A node whose life has gone below 0 stays live until the next step,
// which moves it to the head of the free list.
TEST_F(Particles, AFullSystemWaitsForADeathAndTheDeadAreDrawnOnceMore) {
    JC_PARTICLE_SYSTEM system(nullptr);
    system.maxCount = 2;
    system.particleTemplate.lifetime = 0.1f;
    system.setFrequency(1000.0f);
    system.emitting = true;
    tick(system, 0.05f);  // first particle A
    ASSERT_EQ(system.liveCount, 1);
    const JS_PARTICLE* first = system.liveList();
    tick(system, 0.05f);  // A at life 0.5, B born
    EXPECT_EQ(system.liveCount, 2);
    tick(system, 0.05f);  // A at life 0: full
    EXPECT_EQ(system.liveCount, 2);
    tick(system, 0.05f);  // A below 0: still live, so still drawn
    EXPECT_EQ(system.liveCount, 2);
    EXPECT_LT(first->life, 0.0f);
    EXPECT_EQ(liveNodes(system).back(), first);
    system.emitting = false;
    // Emitting is switched off so that this step only moves A and does not immediately fill the
    // freed slot.
    system.stepParticles(0.05f);  // A leaves for the free list
    EXPECT_EQ(system.liveCount, 1);
    EXPECT_EQ(system.freeList(), first);
    system.emitting = true;
    system.emit();  // room again
    EXPECT_EQ(system.liveCount, 2);
}

// The remaining emission time drops by dt each update. Emitting switches off once it reaches 0,
// after one birth in each of the two updates, so the third update adds nothing.
TEST_F(Particles, ALimitedEmissionTimeSwitchesEmittingOff) {
    JC_PARTICLE_SYSTEM system(nullptr);
    system.setFrequency(1000.0f);
    system.emitting = true;
    system.emissionTimeLeft = 0.5f;
    tick(system, 0.25f);
    EXPECT_TRUE(system.emitting);
    EXPECT_EQ(system.emissionTimeLeft, 0.25f);
    tick(system, 0.25f);
    EXPECT_FALSE(system.emitting);
    EXPECT_EQ(system.emissionTimeLeft, 0.0f);
    EXPECT_EQ(system.liveCount, 2);
    tick(system, 0.25f);
    EXPECT_EQ(system.liveCount, 2);
}

// The colour blends from start to middle while life falls from 1 to 0.5, then from middle to end
// down to 0. Stepping 0.5 s of a 2 s lifetime gives life 0.75, a quarter of the way through the
// whole life.
TEST_F(Particles, ColourPassesTheMiddleStopHalfwayAndEndsAtTheEndStop) {
    JC_PARTICLE_SYSTEM system(nullptr);
    system.startColor = {1.0f, 0.0f, 0.0f, 1.0f};
    system.middleColor = {0.0f, 1.0f, 0.0f, 1.0f};
    system.endColor = {0.0f, 0.0f, 1.0f, 0.0f};
    emitNow(system);
    system.emitting = false;
    const JS_PARTICLE* node = system.liveList();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->color, 0xFFFF0000u);
    system.stepParticles(0.5f);
    EXPECT_EQ(node->life, 0.75f);
    // Halfway from red to green, each channel lands on 0x80.
    EXPECT_EQ(node->color, 0xFF808000u);  // halfway to the middle
    system.stepParticles(0.5f);  // 1 s of 2: the middle colour
    EXPECT_EQ(node->life, 0.5f);
    EXPECT_EQ(node->color, 0xFF00FF00u);
    system.stepParticles(1.0f);  // life 0: the end colour
    EXPECT_EQ(node->life, 0.0f);
    EXPECT_EQ(node->color, 0x000000FFu);
}

// Gravity is added to the velocity first, then the new velocity moves the particle. For x: 4 + 10
// × 0.5 = 9, then x = 9 × 0.5 = 4.5. Moving first would leave x at 2 and y at 0.
TEST_F(Particles, GravityAcceleratesBeforeTheMove) {
    JC_PARTICLE_SYSTEM system(nullptr);
    system.gravity = {10.0f, 20.0f, 0.0f};
    system.velocity = {4.0f, 0.0f, 0.0f};
    emitNow(system);
    system.emitting = false;
    JS_PARTICLE* node = system.liveList();
    node->x = 0.0f;
    node->y = 0.0f;
    system.stepParticles(0.5f);
    EXPECT_FLOAT_EQ(node->velocityX, 9.0f);
    EXPECT_FLOAT_EQ(node->velocityY, 10.0f);
    EXPECT_FLOAT_EQ(node->x, 4.5f);
    EXPECT_FLOAT_EQ(node->y, 5.0f);
}

// The base velocity (30, -40) has length 50. Spreading only turns it, so the length stays 50,
// while the angle shifts by up to half of spreadAngle (here ±0.5 rad) either way. The 400 draws
// are expected to reach beyond ±0.45 on both sides.
TEST_F(Particles, SpreadTurnsTheBaseVelocityWithinHalfTheAngleEachWay) {
    JC_PARTICLE_SYSTEM exact(nullptr);
    JC_PARTICLE_SYSTEM spread(nullptr);
    exact.velocity = {30.0f, -40.0f, 0.0f};
    spread.velocity = exact.velocity;
    spread.spreadAngle = 1.0f;
    const float base = std::atan2(-40.0f, 30.0f);
    float lowest = 10.0f;
    float highest = -10.0f;
    for (int i = 0; i < 400; ++i) {
        emitNow(exact);
        EXPECT_EQ(exact.liveList()->velocityX, 30.0f);
        EXPECT_EQ(exact.liveList()->velocityY, -40.0f);
        emitNow(spread);
        const JS_PARTICLE* node = spread.liveList();
        EXPECT_NEAR(std::hypot(node->velocityX, node->velocityY), 50.0f, 1e-3f);
        const float offset = std::atan2(node->velocityY, node->velocityX) - base;
        ASSERT_LE(std::fabs(offset), 0.5f + 1e-5f);
        lowest = std::min(lowest, offset);
        highest = std::max(highest, offset);
    }
    EXPECT_LT(lowest, -0.45f);
    EXPECT_GT(highest, 0.45f);
}

// Area positions are measured on the 1024 × 768 design screen, hence the check of the settings
// first.
TEST_F(Particles, AreasFromTheEmitterXmlOnTheDesignScreen) {
    ASSERT_EQ(QEL::appSettings().width, 1024);
    ASSERT_EQ(QEL::appSettings().height, 768);
    // A single area number makes a circle of that radius around the screen centre (512, 384), with
    // areaRight left at 0.
    auto circle = fromXml(R"(<e texture="t" area="50"/>)");
    EXPECT_EQ(circle->areaLeft, 512.0f);
    EXPECT_EQ(circle->areaTop, 384.0f);
    EXPECT_EQ(circle->areaRight, 0.0f);
    EXPECT_EQ(circle->areaRadius, 50.0f);
    float farthest = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        emitNow(*circle);
        const JS_PARTICLE* node = circle->liveList();
        const float distance = std::hypot(node->x - 512.0f, node->y - 384.0f);
        ASSERT_LE(distance, 50.0f + 1e-3f);
        farthest = std::max(farthest, distance);
    }
    EXPECT_GT(farthest, 49.0f);

    // "100 20" is a box of width 100 and height 20 centred on the screen. x lands on whole numbers
    // from 512 − 50 = 462 to 462 + 99 = 561, and y from 384 − 10 = 374 to 393.
    auto box = fromXml(R"(<e texture="t" area="100 20"/>)");
    int minX = 10000, maxX = -1, minY = 10000, maxY = -1;
    for (int i = 0; i < 3000; ++i) {
        emitNow(*box);
        const JS_PARTICLE* node = box->liveList();
        EXPECT_EQ(node->x, std::floor(node->x));
        minX = std::min(minX, static_cast<int>(node->x));
        maxX = std::max(maxX, static_cast<int>(node->x));
        minY = std::min(minY, static_cast<int>(node->y));
        maxY = std::max(maxY, static_cast<int>(node->y));
    }
    EXPECT_EQ(minX, 462);
    EXPECT_EQ(maxX, 561);
    EXPECT_EQ(minY, 374);
    EXPECT_EQ(maxY, 393);

    // A rectangle of no width or height puts every particle on its corner without a draw.
    auto point = fromXml(R"(<e texture="t" area="0 0"/>)");
    QEL::randomSeed(0);
    emitNow(*point);
    EXPECT_EQ(point->liveList()->x, 512.0f);
    EXPECT_EQ(point->liveList()->y, 384.0f);
    // The state after exactly one draw from seed 0 shows that the point area made no position
    // draws.
    EXPECT_EQ(QEL::randomState(), 1013904223u);  // only the direction drew
}

// Emission positions come from the shared generator, so reseeding replays the same sequence
// exactly.
TEST_F(Particles, EmissionDrawsFromTheSharedGeneratorInOrder) {
    auto box = fromXml(R"(<e texture="t" area="100 20"/>)");
    QEL::randomSeed(0);
    emitNow(*box);
    // The first state after 0 is 1013904223: x = 462 + 1013904223 mod 100.
    EXPECT_EQ(box->liveList()->x, 485.0f);
    std::vector<float> firstRun;
    QEL::randomSeed(0);
    for (int i = 0; i < 5; ++i) {
        emitNow(*box);
        firstRun.push_back(box->liveList()->x);
        firstRun.push_back(box->liveList()->y);
    }
    QEL::randomSeed(0);
    for (int i = 0; i < 5; ++i) {
        emitNow(*box);
        EXPECT_EQ(box->liveList()->x, firstRun[static_cast<std::size_t>(2 * i)]);
        EXPECT_EQ(box->liveList()->y, firstRun[static_cast<std::size_t>(2 * i + 1)]);
    }
    // Three draws per rectangle emission: x, y and the direction.
    QEL::randomSeed(0);
    // The state after one box emission must equal the state after three plain draws from the same
    // seed.
    emitNow(*box);
    QEL::randomSeed(0);
    QEL::randomNext();
    QEL::randomNext();
    const std::uint32_t afterThree = QEL::randomNext();
    QEL::randomSeed(0);
    emitNow(*box);
    EXPECT_EQ(QEL::randomState(), afterThree);
}

// multiply="false" clears bit 0x4 of the default render state 0x3416, giving 0x3412. The interval
// is 1 / frequency. The lifetime text is read despite its surrounding spaces. Colours read as ARGB
// hex. Gravity's z stays 0.
TEST_F(Particles, EmitterXmlReadsEveryItem) {
    auto system = fromXml(R"(
        <particles_follow texture="board spark.png" multiply="false" maxCount="40" spreadAngle="0.5"
                          frequency="25" gravity="3 -4">
          <lifetime> 0.75 </lifetime>
          <velocity>10 -20</velocity>
          <tangent>5</tangent>
          <radial>-6</radial>
          <startSize>4</startSize>
          <endSize>20</endSize>
          <startColor>FFC23B22</startColor>
          <averColor>80FFFFFF</averColor>
          <endColor>00000000</endColor>
        </particles_follow>)");
    EXPECT_EQ(system->renderState, 0x3412u);
    EXPECT_EQ(system->maxCount, 40);
    EXPECT_EQ(system->spreadAngle, 0.5f);
    EXPECT_EQ(system->frequency, 25.0f);
    EXPECT_EQ(system->emissionInterval, 1.0f / 25.0f);
    EXPECT_EQ(system->gravity.x, 3.0f);
    EXPECT_EQ(system->gravity.y, -4.0f);
    EXPECT_EQ(system->gravity.z, 0.0f);
    EXPECT_EQ(system->particleTemplate.lifetime, 0.75f);
    EXPECT_EQ(system->velocity.x, 10.0f);
    EXPECT_EQ(system->velocity.y, -20.0f);
    EXPECT_EQ(system->tangentialAcceleration, 5.0f);
    EXPECT_EQ(system->radialAcceleration, -6.0f);
    EXPECT_EQ(system->startSize, 4.0f);
    EXPECT_EQ(system->endSize, 20.0f);
    EXPECT_EQ(system->startColor.toARGB(), 0xFFC23B22u);
    EXPECT_EQ(system->middleColor.toARGB(), 0x80FFFFFFu);
    EXPECT_EQ(system->endColor.toARGB(), 0x00000000u);
    // No area attribute: the area stays.
    EXPECT_EQ(system->areaLeft, 0.0f);
    EXPECT_EQ(system->areaRight, 0.0f);
}

// Each spelling either sets bit 0x4 (0x3416) or clears it (0x3412). An empty value clears it, like
// "false".
TEST_F(Particles, MultiplySetsOrClearsTheAdditiveBit) {
    const struct {
        const char* value;
        std::uint32_t state;
    } cases[] = {{"false", 0x3412}, {"0", 0x3412}, {"", 0x3412}, {"no", 0x3412},
                 {"true", 0x3416}, {"Yes", 0x3416}, {"1", 0x3416}, {"t", 0x3416}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string xml = std::string(R"(<e texture="t" multiply=")") + c.value + R"("/>)";
        auto cleared = fromXml(xml.c_str());
        EXPECT_EQ(cleared->renderState, c.state);
    }
}

// Without a texture attribute, the loader changes nothing on the system: the texture pointer, the
// additive bit, maxCount, frequency, area, lifetime and the start size given to the constructor
// all stay.
TEST_F(Particles, AnElementWithoutTextureKeepsEveryDefault) {
    QEL::JS_TEXTURE record;
    record.height = 9;
    JC_PARTICLE_SYSTEM_EX system(&record, 4.0f, 20.0f);
    pugi::xml_document document;
    document.load_string(R"(<e multiply="false" maxCount="3" frequency="50" area="10"><lifetime>1</lifetime></e>)");
    QEL::loadParticleSystem(system, document.first_child());
    EXPECT_EQ(system.texture, &record);
    EXPECT_EQ(system.renderState, 0x3416u);
    EXPECT_EQ(system.maxCount, 8096);
    EXPECT_EQ(system.frequency, 1.0f);
    EXPECT_EQ(system.areaRadius, 0.0f);
    EXPECT_EQ(system.particleTemplate.lifetime, 2.0f);
    EXPECT_EQ(system.startSize, 4.0f);

    // The holder forgets its texture name, though.
    G_PARTICLES holder;
    holder.textureName = "old";
    holder.load(document.first_child());
    EXPECT_EQ(holder.textureName, "");
    EXPECT_EQ(holder.system.maxCount, 8096);
}

// Unreadable numbers become 0. With maxCount 0 and a frequency of 0, emitting for ten frames
// produces nothing.
TEST_F(Particles, UnparsableNumbersReadAsZero) {
    auto system = fromXml(R"(<e texture="t" maxCount="many" frequency="often" gravity="up">
                               <velocity>fast</velocity><startSize>big</startSize></e>)");
    EXPECT_EQ(system->maxCount, 0);
    EXPECT_EQ(system->frequency, 0.0f);
    EXPECT_EQ(system->gravity.x, 0.0f);
    EXPECT_EQ(system->gravity.y, 0.0f);
    EXPECT_EQ(system->velocity.y, 0.0f);
    EXPECT_EQ(system->startSize, 0.0f);
    system->emitting = true;
    for (int i = 0; i < 10; ++i) {
        tick(*system, kSixtieth);
    }
    EXPECT_EQ(system->liveCount, 0);
}

TEST_F(Particles, AParticleWithoutLifetimeIsNeverDrawn) {
    // Lifetimes of 0, unreadable (read as 0) and negative each leave the live list empty on every
    // update.
    for (const char* lifetime : {"0", "nothing", "-1"}) {
        SCOPED_TRACE(lifetime);
        const std::string xml = std::string(R"(<e texture="t" frequency="100"><lifetime>)") + lifetime +
                                "</lifetime><startSize>4</startSize><endSize>20</endSize></e>";
        auto system = fromXml(xml.c_str());
        system->emitting = true;
        for (int i = 0; i < 10; ++i) {
            tick(*system, kSixtieth);
            EXPECT_EQ(system->liveList(), nullptr);
            EXPECT_EQ(system->liveCount, 0);
        }
    }
    // A lifetime taken away after the birth: the particle dies at its next step, before any
    // endless size or colour of no number is computed.
    JC_PARTICLE_SYSTEM_EX system(nullptr, 4.0f, 20.0f);
    emitNow(system);
    system.emitting = false;
    JS_PARTICLE* node = system.liveList();
    node->lifetime = 0.0f;
    system.stepParticles(kSixtieth);
    EXPECT_EQ(system.liveList(), nullptr);
    EXPECT_EQ(system.freeList(), node);
    EXPECT_EQ(node->size, 4.0f);
    EXPECT_EQ(node->life, 1.0f);
}

// The extended constructor's two numbers are the start and end sizes. Size follows life linearly:
// halfway through a 2 s life it is 4 + (20 − 4) × 0.5 = 12.
TEST_F(Particles, ExtendedParticlesGrowAndTurn) {
    JC_PARTICLE_SYSTEM_EX system(nullptr, 4.0f, 20.0f);
    system.gravity = {0.0f, 0.0f, 0.0f};
    emitNow(system);
    system.emitting = false;
    JS_PARTICLE* node = system.liveList();
    EXPECT_EQ(node->size, 4.0f);
    system.stepParticles(1.0f);  // half the lifetime of 2 s
    EXPECT_FLOAT_EQ(node->size, 12.0f);
    system.stepParticles(1.0f);
    EXPECT_FLOAT_EQ(node->size, 20.0f);

    // Radial acceleration along the flight, tangential across it (to the flight's right on the
    // screen, y downwards).
    JC_PARTICLE_SYSTEM_EX turning(nullptr, 1.0f, 1.0f);
    turning.gravity = {0.0f, 0.0f, 0.0f};
    turning.velocity = {10.0f, 0.0f, 0.0f};
    turning.radialAcceleration = 4.0f;
    turning.tangentialAcceleration = 6.0f;
    emitNow(turning);
    turning.emitting = false;
    node = turning.liveList();
    // Flying along +x at 10, radial adds 4 × 0.5 = 2 along the flight (vx 12) and tangential adds
    // 6 × 0.5 = 3 across it (vy 3).
    turning.stepParticles(0.5f);
    EXPECT_FLOAT_EQ(node->velocityX, 12.0f);
    EXPECT_FLOAT_EQ(node->velocityY, 3.0f);

    // A particle at rest is not pushed anywhere.
    JC_PARTICLE_SYSTEM_EX still(nullptr, 1.0f, 1.0f);
    still.gravity = {0.0f, 0.0f, 0.0f};
    still.velocity = {0.0f, 0.0f, 0.0f};
    still.radialAcceleration = 4.0f;
    still.tangentialAcceleration = 6.0f;
    // With zero velocity there is no flight direction, and the velocity must stay exactly 0.
    emitNow(still);
    still.stepParticles(0.5f);
    EXPECT_EQ(liveNodes(still).back()->velocityX, 0.0f);
    EXPECT_EQ(liveNodes(still).back()->velocityY, 0.0f);
}

// A copy takes the settings and texture name but starts with no particles. Its template's next
// pointer is null, so it links to none of the original's nodes.
TEST_F(Particles, CopiesShareSettingsButNoParticles) {
    G_PARTICLES original(4.0f, 20.0f);
    original.textureName = "board spark.png";
    original.system.setFrequency(30.0f);
    original.system.maxCount = 7;
    for (int i = 0; i < 3; ++i) {
        emitNow(original.system);
    }
    G_PARTICLES copy(original);
    EXPECT_EQ(copy.textureName, "board spark.png");
    EXPECT_EQ(copy.system.startSize, 4.0f);
    EXPECT_EQ(copy.system.endSize, 20.0f);
    EXPECT_EQ(copy.system.frequency, 30.0f);
    EXPECT_EQ(copy.system.maxCount, 7);
    EXPECT_EQ(copy.system.liveList(), nullptr);
    EXPECT_EQ(copy.system.liveCount, 0);
    EXPECT_EQ(copy.system.particleTemplate.next, nullptr);
    // Both step and die on their own.
    tick(copy.system, 1.0f);
    tick(original.system, 1.0f);
    G_PARTICLES assigned;
    assigned = original;
    EXPECT_EQ(assigned.system.liveList(), nullptr);
    EXPECT_EQ(assigned.system.maxCount, 7);
    // The three particles from emitNow plus one born during the 1 s tick give 4. Frequency 30
    // exceeds one interval per tick, but births stay at one per update, and nobody dies within
    // half of the 2 s lifetime.
    EXPECT_EQ(original.system.liveCount, 4);
}

// With a 0.05 s lifetime and one birth per 1/60 s update, each particle lives only a few updates.
// The number of distinct node addresses therefore stays small only if the free list hands nodes
// back for new births.
TEST_F(Particles, DeadNodesAreReusedRatherThanReallocated) {
    JC_PARTICLE_SYSTEM system(nullptr);
    system.particleTemplate.lifetime = 0.05f;
    system.setFrequency(1000.0f);
    system.emitting = true;
    std::vector<const JS_PARTICLE*> seen;
    for (int i = 0; i < 40; ++i) {
        tick(system, kSixtieth);
        for (const JS_PARTICLE* node : liveNodes(system)) {
            if (std::find(seen.begin(), seen.end(), node) == seen.end()) {
                seen.push_back(node);
            }
        }
    }
    // At most a handful alive at once: a handful of nodes serve all forty births.
    EXPECT_LE(seen.size(), 8u);
}

}  // namespace

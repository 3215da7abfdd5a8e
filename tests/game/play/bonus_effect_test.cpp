// The flying bonus: its settings from the "bonus_effect" element, the shared settings of every
// copy, the trail's placement, the amount text and drawing without a font.

#include "engine/core/engine.h"
#include "engine/resources/string_table.h"
#include "game/play/bonus_effect.h"
#include "support/recording_gpu_device.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// One row maps the key bonus_amount to the template "+%i".
const char* const kStrings = R"(<Table>
  <Row><Cell><Data>bonus_amount</Data></Cell><Cell><Data>+%i</Data></Cell></Row>
</Table>)";

// The effect settings: flight speed, deflection and end point, then the amount text with its
// motion and string key, then the trail.
const char* const kBonus = R"(<bonus_effect speed="600" deflection="-80.7" endpos="932 200">
  <font fntName="score" fntColor="FFC23B22" fntHotSpot="HS_MR">
    <motion time="0.8" start="932 236" endoffset="0 -30"/>
    <text value="bonus_amount"/>
  </font>
  <particles_follow texture="spark.png" frequency="30" area="6">
    <lifetime>0.6</lifetime>
  </particles_follow>
</bonus_effect>)";

class BonusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // frameTime is engine-wide, so TearDown puts it back to 0.
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        ASSERT_TRUE(stringsDocument.load_string(kStrings));
        strings.load(stringsDocument.child("Table").child("Row"));
        ASSERT_TRUE(bonusDocument.load_string(kBonus));
        // A default-constructed font under "score" is enough for load to find it by name.
        fonts["score"] = std::make_unique<QEL::JC_WFONT>();
        money.setTextureName("money.png");
        money.setSize(32.0f, 32.0f);
    }
    void TearDown() override { QEL::gEngineCallbacks.frameTime = 0.0f; }

    // The strings pointer may be null, as LoadReadsTheSettingsTheTextAndTheTrail shows.
    void load(GG_EFFECT_BONUS& effect) { effect.load(bonusDocument.document_element(), money, &fonts, &strings); }

    pugi::xml_document stringsDocument;
    pugi::xml_document bonusDocument;
    JCStringTable strings;
    JCFontLibrary::FontMap fonts;
    QEL::G_ANIMATION money;
};

TEST_F(BonusTest, LoadReadsTheSettingsTheTextAndTheTrail) {
    GG_EFFECT_BONUS effect;
    load(effect);
    // speed and the other settings read through the class are static, shared by every effect.
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::speed, 600.0f);
    // -80.7 is truncated toward zero into an integer.
    EXPECT_EQ(GG_EFFECT_BONUS::deflection, -80);
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::endPosition.x, 932.0f);
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::endPosition.y, 200.0f);
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::textTime, 0.8f);
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::textEndOffset.y, -30.0f);
    // The text starts at the motion's start point and moves by endoffset over its 0.8 seconds.
    EXPECT_FLOAT_EQ(effect.textTransform.position.x, 932.0f);
    EXPECT_FLOAT_EQ(effect.textTransform.position.y, 236.0f);
    EXPECT_FLOAT_EQ(effect.textTransform.scale.x, 1.0f);
    EXPECT_EQ(effect.textStyle.font, fonts["score"].get());
    EXPECT_EQ(effect.textStyle.color, 0xFFC23B22u);
    EXPECT_EQ(effect.textStyle.anchor, QEL::HS_MR);
    EXPECT_EQ(effect.text, L"+%i");
    EXPECT_FALSE(effect.textShown);
    EXPECT_EQ(effect.animation.textureName(), "money.png");
    EXPECT_EQ(effect.particles.textureName, "spark.png");
    EXPECT_FLOAT_EQ(effect.particles.system.frequency, 30.0f);
    // The circle of radius 6 waits off screen.
    EXPECT_FLOAT_EQ(effect.particles.system.areaLeft, -500.0f);
    EXPECT_FLOAT_EQ(effect.particles.system.areaTop, -500.0f);
    EXPECT_FLOAT_EQ(effect.particles.system.areaRadius, 6.0f);

    // Without a string table the key itself is the template.
    GG_EFFECT_BONUS bare;
    bare.load(bonusDocument.document_element(), money, &fonts, nullptr);
    EXPECT_EQ(bare.text, L"bonus_amount");
}

TEST_F(BonusTest, PlacementMovesTheAreaByTheOffsetOfThePoint) {
    GG_EFFECT_BONUS effect;
    // Without particles_follow, the rectangle set here survives the load and is only moved.
    bonusDocument.document_element().remove_child("particles_follow");
    QEL::JC_PARTICLE_SYSTEM& system = effect.particles.system;
    system.areaLeft = 0.0f;
    system.areaTop = 0.0f;
    system.areaRight = 40.0f;
    system.areaBottom = 20.0f;
    load(effect);  // placed at (-500, -500)
    // Each edge moves by (-480, -490): left 0 to -480, right 40 to -440, top 0 to -490, bottom 20
    // to -470.
    EXPECT_FLOAT_EQ(system.areaLeft, -480.0f);
    EXPECT_FLOAT_EQ(system.areaTop, -490.0f);
    EXPECT_FLOAT_EQ(system.areaRight, -440.0f);
    EXPECT_FLOAT_EQ(system.areaBottom, -470.0f);

    // A circle lands on the point, again and again.
    system.areaRight = 0.0f;
    system.areaBottom = 0.0f;
    for (int i = 0; i < 3; ++i) {
        effect.placeParticles(300.0f, 250.0f);
        EXPECT_FLOAT_EQ(system.areaLeft, 300.0f);
        EXPECT_FLOAT_EQ(system.areaTop, 250.0f);
        EXPECT_FLOAT_EQ(system.areaRight, 0.0f);
    }
}

TEST_F(BonusTest, CopiesShareTheSettingsOfTheLastLoad) {
    GG_EFFECT_BONUS original;
    load(original);
    GG_EFFECT_BONUS copy = original;
    EXPECT_EQ(copy.text, L"+%i");
    EXPECT_EQ(copy.animation.textureName(), "money.png");
    // The copy has its own transform, not the original's pointer.
    EXPECT_NE(copy.animation.transform, original.animation.transform);  // moves on its own
    // Live particles are not carried into the copy.
    EXPECT_EQ(copy.particles.system.liveList(), nullptr);

    bonusDocument.document_element().attribute("speed").set_value("250");
    bonusDocument.document_element().attribute("endpos").set_value("100 50");
    GG_EFFECT_BONUS second;
    load(second);
    // The copy reads the statics, so a later load on another effect changes it too.
    EXPECT_FLOAT_EQ(copy.speed, 250.0f);
    EXPECT_FLOAT_EQ(copy.endPosition.x, 100.0f);

    // Without "font" the text settings stay; without the element nothing changes at all.
    bonusDocument.document_element().remove_child("font");
    GG_EFFECT_BONUS plain;
    load(plain);
    // The static textTime keeps the first load's value, while the new effect gets no font and no
    // text.
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::textTime, 0.8f);
    EXPECT_EQ(plain.textStyle.font, nullptr);
    EXPECT_TRUE(plain.text.empty());
    GG_EFFECT_BONUS none;
    // A null node leaves the statics alone and doesn't even apply the money animation.
    none.load(pugi::xml_node(), money, &fonts, &strings);
    EXPECT_FLOAT_EQ(GG_EFFECT_BONUS::speed, 250.0f);
    EXPECT_TRUE(none.animation.textureName().empty());
}

TEST_F(BonusTest, AmountFillsTheTemplateSafely) {
    const struct {
        const wchar_t* templateText;
        const wchar_t* shown;
    } cases[] = {
        {L"+%i", L"+25"},
        {L"+%d coins", L"+25 coins"},
        {L"%s!", L"!"},           // a text conversion never reads the amount as text
        {L"%i%%", L"25%"},
        {L"%i and %i", L"25 and "},  // a second placeholder has no argument
        {L"bonus", L"bonus"},
    };
    for (const auto& c : cases) {
        GG_EFFECT_BONUS effect;
        effect.text = c.templateText;
        // setAmount fills the template with 25 as its only argument and marks the text shown.
        effect.setAmount(25);
        EXPECT_EQ(effect.text, c.shown);
        EXPECT_TRUE(effect.textShown);
    }
    GG_EFFECT_BONUS longText;
    // The 702-character template comes back cut to kTextCapacity.
    longText.text = std::wstring(700, L'x') + L"%i";
    longText.setAmount(7);
    EXPECT_EQ(longText.text.size(), GG_EFFECT_BONUS::kTextCapacity);
}

TEST_F(BonusTest, TrailStartsAtTheAnimationWithOneParticle) {
    GG_EFFECT_BONUS effect;
    load(effect);
    // With no spread, the particle's position depends only on the area.
    effect.particles.system.spreadAngle = 0.0f;
    effect.animation.transform->position = {420.0f, 330.0f, 0.0f};
    // startTrail moves the area to the animation and emits one particle, within the radius of 6
    // from it.
    effect.startTrail();
    QEL::JC_PARTICLE_SYSTEM& system = effect.particles.system;
    EXPECT_TRUE(system.emitting);
    ASSERT_EQ(system.liveCount, 1);
    const QEL::JS_PARTICLE* particle = system.liveList();
    EXPECT_NEAR(particle->x, 420.0f, 6.01f);
    EXPECT_NEAR(particle->y, 330.0f, 6.01f);
    EXPECT_FLOAT_EQ(system.areaLeft, 420.0f);
}

TEST_F(BonusTest, DrawingTheAmountWithoutAFontDrawsNothing) {
    // The renderer runs on a recording device, so a test can count draw calls. start returns 1
    // when it is ready.
    QEL::JC_RENDERER renderer{test::RecordingGpuDevice::factory()};
    ASSERT_EQ(renderer.start(nullptr, 0.1f, 0.0f), 1);
    QEL::gEngineCallbacks.renderer = &renderer;
    test::RecordingGpuDevice* device = test::RecordingGpuDevice::last();

    GG_EFFECT_BONUS effect;  // no "bonus_effect": no style, no font
    effect.animation.setSize(32.0f, 32.0f);
    device->draws.clear();
    ASSERT_EQ(renderer.beginFrame(), 1);
    effect.draw();
    renderer.endFrame();
    // Before any amount is set, only the animation is drawn.
    EXPECT_EQ(device->draws.size(), 1u);  // the animation

    // With the amount shown and no font, the frame records no draw at all, the animation included.
    effect.setAmount(40);
    device->draws.clear();
    ASSERT_EQ(renderer.beginFrame(), 1);
    effect.draw();
    renderer.endFrame();
    EXPECT_TRUE(device->draws.empty());
    QEL::gEngineCallbacks.renderer = nullptr;
}

}  // namespace

/*
 * Checks the engine's small value records and helpers: space-separated text parses into vectors,
 * rectangles, transforms and colours, where too few numbers leave the record unchanged and
 * unreadable pieces read as zero. Transforms compose through parent pointers into world space and
 * map screen points back to local space, name lookups turn strings into hot-spot and platform
 * indices, and two geometry helpers compute angles and cubic Bézier points.
 */
#include "engine/core/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float pi = std::numbers::pi_v<float>;

TEST(VectorParse, ReadsTheFirstPiecesOrLeavesTheVectorUnchanged) {
    struct Case {
        std::string text;
        float x, y;
    };
    // "1  2" gives y 0 because the double space leaves an empty second piece, and "a 2.5" gives x
    // 0 for a piece that is not a number.
    const std::vector<Case> cases = {
        {"5", 9.0f, 9.0f},  {"", 9.0f, 9.0f},   {"1 2 3", 1.0f, 2.0f},
        {"1  2", 1.0f, 0.0f}, {"a 2.5", 0.0f, 2.5f}, {"-3 4e1", -3.0f, 40.0f},
    };
    for (const Case& c : cases) {
        QEL::JS_VECTOR2 vector{9.0f, 9.0f};
        vector.parse(c.text);
        EXPECT_EQ(vector.x, c.x) << '"' << c.text << '"';
        EXPECT_EQ(vector.y, c.y) << '"' << c.text << '"';
    }

    // A three-component vector needs three pieces; a fourth is ignored.
    QEL::JS_VECTOR3 vector3{9.0f, 9.0f, 9.0f};
    vector3.parse("1 2");
    EXPECT_EQ(vector3.x, 9.0f);
    EXPECT_EQ(vector3.z, 9.0f);
    vector3.parse("1 2 3 4");
    EXPECT_EQ(vector3.x, 1.0f);
    EXPECT_EQ(vector3.y, 2.0f);
    EXPECT_EQ(vector3.z, 3.0f);
}

TEST(RectParse, FourNumbersOrNothing) {
    QEL::JS_RECTf rect{1.0f, 2.0f, 3.0f, 4.0f};
    // Three numbers are too few for a rectangle, so it keeps its values; in the next call "x"
    // reads as 0 and the fifth number is ignored.
    rect.parse("10 20 30");
    EXPECT_EQ(rect.left, 1.0f);
    EXPECT_EQ(rect.bottom, 4.0f);
    rect.parse("10.5 x 30 -40 50");
    EXPECT_EQ(rect.left, 10.5f);
    EXPECT_EQ(rect.top, 0.0f);
    EXPECT_EQ(rect.right, 30.0f);
    EXPECT_EQ(rect.bottom, -40.0f);
}

TEST(PointList, ReadsPairsSeparatedByBars) {
    const auto points = QEL::parsePointList("1 2|3 4");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].a, 1);
    EXPECT_EQ(points[0].b, 2);
    EXPECT_EQ(points[1].a, 3);
    EXPECT_EQ(points[1].b, 4);

    // A trailing bar adds no pair, and empty text gives no pairs.
    EXPECT_EQ(QEL::parsePointList("1 2|").size(), 1u);
    EXPECT_TRUE(QEL::parsePointList("").empty());

    const auto partial = QEL::parsePointList("7|5 6");
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(partial[0].a, 0);  // a short piece leaves its pair at (0, 0)
    EXPECT_EQ(partial[1].b, 6);

    QEL::JS_INT_PAIR pair{8, 9};
    QEL::parseIntPair("5", pair);
    EXPECT_EQ(pair.a, 8);
    // A piece too large for 32 bits saturates at 2147483647, while a single piece leaves the pair
    // unchanged.
    QEL::parseIntPair("5 99999999999", pair);
    EXPECT_EQ(pair.a, 5);
    EXPECT_EQ(pair.b, 2147483647);
}

TEST(Colours, DecimalHexAndFloatForms) {
    QEL::JS_COLOR colour{0x12345678};
    // Colours need four numbers in alpha, red, green, blue order; each keeps its low byte, so 256
    // gives 0x00, -1 gives 0xFF and "x" gives 0, making 0x00FF0080.
    QEL::parseColor("255 255 0", colour);
    EXPECT_EQ(colour.value(), 0x12345678u);
    QEL::parseColor("255 255 0 0", colour);
    EXPECT_EQ(colour.value(), 0xFFFF0000u);
    EXPECT_EQ(colour.alpha(), 255);
    EXPECT_EQ(colour.red(), 255);
    EXPECT_EQ(colour.blue(), 0);
    QEL::parseColor("256 -1 x 128", colour);
    EXPECT_EQ(colour.value(), 0x00FF0080u);

    EXPECT_EQ(QEL::colorFromHex("FF00FF00").value(), 0xFF00FF00u);
    EXPECT_EQ(QEL::colorFromHex("ff00ff00").green(), 255);
    // Nine hex digits saturate to 0xFFFFFFFF, reading stops at the first non-hex character
    // ("80FFzz" is 0x80FF), and empty text gives 0.
    EXPECT_EQ(QEL::colorFromHex("123456789").value(), 0xFFFFFFFFu);
    EXPECT_EQ(QEL::colorFromHex("80FFzz").value(), 0x80FFu);
    EXPECT_EQ(QEL::colorFromHex("").value(), 0u);

    // Float colours are given as red, green, blue, alpha, clamped to 0..1 and rounded to the
    // nearest of 255 steps: 0.5 gives 0x80, 0.2 gives 0x33, 0.999 and 2.0 give 0xFF, and both -1
    // and NaN give 0.
    EXPECT_EQ((QEL::JS_COLORf{1.0f, 0.0f, 0.5f, 2.0f}.toARGB()), 0xFFFF0080u);
    EXPECT_EQ((QEL::JS_COLORf{-1.0f, 0.2f, std::nanf(""), 0.999f}.toARGB()), 0xFF003300u);
}

TEST(TransformParse, TwelveNumbersOrNothing) {
    QEL::JS_TRANSFORM transform;
    // Eleven numbers are too few, so position stays 0 and scale 1; twelve fill position, pivot,
    // rotation and scale in that order.
    transform.parse("1 2 3 4 5 6 7 8 9 10 11");
    EXPECT_EQ(transform.position.x, 0.0f);
    EXPECT_EQ(transform.scale.x, 1.0f);

    transform.parse("1 2 3 4 5 6 7 8 9 10 11 12");
    EXPECT_EQ(transform.position.x, 1.0f);
    EXPECT_EQ(transform.position.z, 3.0f);
    EXPECT_EQ(transform.pivot.x, 4.0f);
    EXPECT_EQ(transform.rotation.y, 8.0f);
    EXPECT_EQ(transform.scale.z, 12.0f);

    QEL::JS_TRANSFORM copy;
    copy.parent = &transform;
    QEL::JS_TRANSFORM other;
    // assign copies the parent pointer along with the values.
    other.assign(copy);
    EXPECT_EQ(other.parent, &transform);
    EXPECT_EQ(other.scale.x, 1.0f);
}

TEST(Transform, WorldComposesWithARotatedScaledParent) {
    QEL::JS_TRANSFORM grand;
    grand.position = {10.0f, 0.0f, 0.0f};
    QEL::JS_TRANSFORM parent;
    parent.parent = &grand;
    parent.position = {100.0f, 50.0f, 0.0f};
    parent.rotation.z = pi / 2;
    parent.scale = {2.0f, 3.0f, 1.0f};
    QEL::JS_TRANSFORM child;
    child.parent = &parent;
    child.position = {10.0f, 0.0f, 5.0f};
    child.rotation.z = 0.25f;
    child.scale = {0.5f, 0.5f, 1.0f};

    const QEL::JS_TRANSFORM world = child.world();
    EXPECT_EQ(world.parent, nullptr);
    // Scaled by (2, 3) to (20, 0), moved to (130, 50), turned a quarter about (110, 50).
    EXPECT_NEAR(world.position.x, 110.0f, 1e-4f);
    EXPECT_NEAR(world.position.y, 70.0f, 1e-4f);
    // Rotations add (pi/2 + 0.25), scales multiply (2 x 0.5 and 3 x 0.5), and z is the child's 5
    // plus the parents' 0.
    EXPECT_EQ(world.position.z, 5.0f);
    EXPECT_NEAR(world.rotation.z, pi / 2 + 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(world.scale.x, 1.0f);
    EXPECT_FLOAT_EQ(world.scale.y, 1.5f);

    const QEL::JS_TRANSFORM alone = grand.world();
    EXPECT_EQ(alone.position.x, 10.0f);
}

TEST(Transform, ToLocalUndoesPositionAndRotationButNotScale) {
    QEL::JS_TRANSFORM parent;
    parent.position = {100.0f, 50.0f, 0.0f};
    parent.rotation.z = pi / 2;
    parent.scale = {2.0f, 2.0f, 1.0f};
    QEL::JS_TRANSFORM child;
    child.parent = &parent;
    child.position = {10.0f, 0.0f, 0.0f};
    child.rotation.z = pi / 2;
    child.pivot = {4.0f, 6.0f, 0.0f};

    // The child's origin on screen is its pivot in local terms.
    const QEL::JS_TRANSFORM world = child.world();
    QEL::JS_VECTOR2 local = child.toLocal(world.position.x, world.position.y);
    EXPECT_NEAR(local.x, 4.0f, 1e-4f);
    EXPECT_NEAR(local.y, 6.0f, 1e-4f);

    // A point 10 pixels to the right of the origin lies, after a half turn, 10 to the left.
    local = child.toLocal(world.position.x + 10.0f, world.position.y);
    EXPECT_NEAR(local.x, 4.0f - 10.0f, 1e-4f);
    EXPECT_NEAR(local.y, 6.0f, 1e-4f);

    QEL::JS_TRANSFORM plain;
    plain.position = {5.0f, 5.0f, 0.0f};
    plain.scale = {3.0f, 3.0f, 1.0f};
    local = plain.toLocal(8.0f, 9.0f);
    // Without a parent, toLocal subtracts the position, (8 - 5, 9 - 5), and does not divide by the
    // scale of 3.
    EXPECT_EQ(local.x, 3.0f);
    EXPECT_EQ(local.y, 4.0f);
}

TEST(Names, HotSpotsAndPlatforms) {
    const std::vector<std::string> names = {"HS_UL", "HS_MU", "HS_UR", "HS_ML", "HS_MID",
                                            "HS_MR", "HS_DL", "HS_MD", "HS_DR"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(QEL::hotSpotFromName(names[i]), static_cast<std::int32_t>(i));
    }
    // Any text but the nine exact names, whether lower case, empty or with a trailing space, gives
    // 4, the index of HS_MID.
    EXPECT_EQ(QEL::hotSpotFromName("hs_ul"), 4);
    EXPECT_EQ(QEL::hotSpotFromName(""), 4);
    EXPECT_EQ(QEL::hotSpotFromName("HS_UL "), 4);

    // In these cases the first letter picks the platform whatever its case ('o' and "OSX" both
    // give 1), and anything else gives 0.
    EXPECT_EQ(QEL::platformFromName("o"), 1);
    EXPECT_EQ(QEL::platformFromName("OSX"), 1);
    EXPECT_EQ(QEL::platformFromName("I"), 2);
    EXPECT_EQ(QEL::platformFromName("android"), 3);
    EXPECT_EQ(QEL::platformFromName("windows"), 0);
    EXPECT_EQ(QEL::platformFromName(""), 0);
}

TEST(Geometry, AngleBetween) {
    // The angle runs counter-clockwise from the first vector to the second and lies in (0, 2 pi]:
    // equal directions, and a zero vector, give 2 pi rather than 0.
    EXPECT_FLOAT_EQ(QEL::angleBetween({1, 0}, {0, 1}), pi / 2);
    EXPECT_FLOAT_EQ(QEL::angleBetween({0, 1}, {1, 0}), 3 * pi / 2);
    EXPECT_FLOAT_EQ(QEL::angleBetween({1, 0}, {-1, 0}), pi);
    EXPECT_FLOAT_EQ(QEL::angleBetween({2, 3}, {2, 3}), 2 * pi);
    EXPECT_FLOAT_EQ(QEL::angleBetween({0, 0}, {1, 0}), 2 * pi);
    // Parallel vectors whose normalised dot product rounds past 1.
    for (float scale : {0.1f, 3.3f, 1234.5f, 1e19f, 1e-19f}) {
        // At 1e19 the squared lengths reach about 1e38, near the float limit, and at 1e-19 about
        // 1e-38, near the smallest normal float.
        const float angle = QEL::angleBetween({0.3f * scale, 0.7f * scale}, {0.6f * scale, 1.4f * scale});
        EXPECT_FALSE(std::isnan(angle)) << scale;
        EXPECT_NEAR(angle, 2 * pi, 1e-3f) << scale;
    }
}

TEST(Geometry, BezierPoint) {
    const QEL::JS_VECTOR3 p0{0, 0, 0}, p1{0, 10, 0}, p2{10, 10, 0}, p3{10, 0, 2};
    const QEL::JS_VECTOR3 start = QEL::bezierPoint(p0, p1, p2, p3, 0.0f);
    const QEL::JS_VECTOR3 end = QEL::bezierPoint(p0, p1, p2, p3, 1.0f);
    EXPECT_EQ(start.y, 0.0f);
    EXPECT_EQ(end.x, 10.0f);
    EXPECT_EQ(end.z, 2.0f);
    const QEL::JS_VECTOR3 middle = QEL::bezierPoint(p0, p1, p2, p3, 0.5f);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8: x = (3/8 + 1/8) x 10 = 5, y = (3/8 + 3/8) x
    // 10 = 7.5, z = 1/8 x 2 = 0.25.
    EXPECT_FLOAT_EQ(middle.x, 5.0f);
    EXPECT_FLOAT_EQ(middle.y, 7.5f);
    EXPECT_FLOAT_EQ(middle.z, 0.25f);
}

}  // namespace

/*
 * Tests of the page-turning slide effect, driven the way the running engine drives it. The fixture
 * points the engine's key-down, key-up and mouse-move callbacks at the effect, so each press,
 * release and move made through the input state arrives as an effect message. Each frame advances
 * a fake clock, ticks the frame timer, ages the keys and sends the effect a tick. The tests then
 * read the grid transform's position, the effect's reached and target pages, and the delegate's
 * record of drag starts and reached pages.
 */
#include "engine/ui/slide_effect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "support/fake_clock.h"

namespace {

using namespace QEL;

// Counts drag starts and records every reached page in order; the optional onPage hook lets a test
// act from inside the page callback, for example by starting the next slide.
struct RecordingDelegate final : JCSlideEffectDelegate {
    void onDragStarted() override { ++drags; }
    void onPageChanged(std::int32_t page) override {
        pages.push_back(page);
        if (onPage) {
            onPage(page);
        }
    }

    int drags = 0;
    std::vector<std::int32_t> pages;
    std::function<void(std::int32_t)> onPage;
};

// A grid transform at the screen centre with three pages a screen width apart, turned by an effect
// whose slide rectangle is the whole screen (edge zones: x below 256 and above 768). The input
// state's callbacks forward presses, releases and moves to the effect as the grid does; time runs
// on a fake clock read by the engine's frame timer.
class SlideEffectTest : public ::testing::Test {
protected:
    // The callbacks are captureless lambdas, so they reach this instance only through the static
    // pointer, which must be set before any input arrives. The three previous callbacks are saved
    // so the destructor can put them back.
    SlideEffectTest() {
        fixture() = this;
        JS_ENGINE_CALLBACKS& table = gEngineCallbacks;
        saved_[0] = table.keyDown;
        saved_[1] = table.keyUp;
        saved_[2] = table.mouseMove;
        keyDown_.function = [](std::intptr_t key) {
            return fixture()->effect.message(MSG_BUTTON_PRESSED, 0, 0, 0, key);
        };
        keyUp_.function = [](std::intptr_t key) {
            // The key-up result is stored as well as returned, because release() reads it from
            // here after the input state has forwarded the key.
            fixture()->releaseResult = fixture()->effect.message(MSG_BUTTON_RELEASED, 0, 0, 0, key);
            return fixture()->releaseResult;
        };
        mouseMove_.function = [](std::intptr_t) { return fixture()->effect.message(MSG_MOUSE_MOVED, 0, 0, 0, 0); };
        table.keyDown = &keyDown_;
        table.keyUp = &keyUp_;
        table.mouseMove = &mouseMove_;
        // The timer was built with the address of the engine's frame time, so each tick writes the
        // elapsed time where the effect reads it.
        gEngineObjects.frameTimer = &timer;

        grid.position = {512.0f, 384.0f, 0.0f};
        effect.target = &grid;
        effect.delegate = &delegate;
        effect.pageCount = 3;
        effect.slideRect = {0.0f, 0.0f, 1024.0f, 768.0f};
        // Page transforms must exist before slideToPage, and the edge zones follow the slide
        // rectangle. The tests redo both after changing the turn type, the page count or the
        // rectangle.
        effect.buildPageTransforms();
        effect.updateEdgeZones();
    }
    ~SlideEffectTest() override {
        JS_ENGINE_CALLBACKS& table = gEngineCallbacks;
        table.keyDown = saved_[0];
        table.keyUp = saved_[1];
        table.mouseMove = saved_[2];
        table.frameTime = 0.0f;
        gEngineObjects.frameTimer = nullptr;
        fixture() = nullptr;
    }

    // The single path from the lambdas to the running test; it is reset to null when the fixture
    // is destroyed.
    static SlideEffectTest*& fixture() {
        static SlideEffectTest* current = nullptr;
        return current;
    }

    // Page 0 sits at the screen centre and each further page one screen width to the left: page 2
    // gives 512 - 2048 = -1536.
    static float pageX(int page) { return 512.0f - 1024.0f * static_cast<float>(page); }

    // One pass of the loop: the frame timer ticks, the keys age, the effect is updated.
    void frame(std::uint32_t milliseconds = 16) {
        // The clock moves first, so the timer's tick measures this frame. The keys age before the
        // tick message, so the effect sees the aged key state.
        clock.advance(milliseconds);
        timer.tick();
        input.age();
        effect.message(MSG_TICK, 0, 0, 0, 0);
    }
    // Frames until no slide runs; the number of frames (0 when none ran, -1 when it never ends).
    int settle() {
        // Capped at 1000 frames so that a slide that never ends fails the test instead of hanging
        // it.
        for (int frames = 0; frames < 1000; ++frames) {
            if (!effect.isSliding()) {
                return frames;
            }
            frame();
        }
        return -1;
    }
    void turnTo(int page) {
        ASSERT_TRUE(effect.slideToPage(page));
        // Asserting at least one frame means that even turning to the page already reached must
        // run a slide.
        ASSERT_GT(settle(), 0);
        // Cleared so that each case sees only the pages its own drag reaches.
        delegate.pages.clear();
    }

    // The pointer moves before the key goes down, so the press is judged at the given point.
    void press(int x, int y) {
        input.onMouseMove(x, y);
        input.onKeyDown(1);
    }
    void moveTo(int x, int y) { input.onMouseMove(x, y); }
    std::int32_t release() {
        // A value that no test expects, so a release that never reaches the effect shows up as a
        // failed expectation.
        releaseResult = 12345;
        input.onKeyUp(1);
        return releaseResult;
    }
    // Presses at one point, moves to the other in steps over the time (one frame of 20 ms per
    // step) and releases there.
    std::int32_t drag(JS_POINT from, JS_POINT to, std::uint32_t milliseconds) {
        press(from.x, from.y);
        // For example, 600 ms gives 30 steps of 20 ms. Multiplying before dividing makes the last
        // step land exactly on the target: from 600 towards 450, step 1 reaches 600 - 150/30 =
        // 595.
        const std::uint32_t steps = milliseconds / 20;
        for (std::uint32_t step = 1; step <= steps; ++step) {
            frame(20);
            moveTo(from.x + (to.x - from.x) * static_cast<int>(step) / static_cast<int>(steps),
                   from.y + (to.y - from.y) * static_cast<int>(step) / static_cast<int>(steps));
        }
        // Leftover time below 20 ms becomes one shorter frame, so the time from press to release
        // is exactly the time asked for.
        if (milliseconds % 20 != 0) {
            frame(milliseconds % 20);
        }
        // Moves to the end point even when there were no steps at all (a time under 20 ms).
        moveTo(to.x, to.y);
        return release();
    }

    // Members are built in declaration order, so the clock exists before the scope that installs
    // it and before the timer that reads it.
    test::FakeClock clock{1000};
    test::ScopedClock scopedClock{clock};
    JS_FRAME_TIMER timer{&gEngineCallbacks.frameTime};
    JC_INPUT input;
    JS_TRANSFORM grid;
    RecordingDelegate delegate;
    JCSlideEffect effect;
    std::int32_t releaseResult = 0;

private:
    JS_CALLBACK keyDown_;
    JS_CALLBACK keyUp_;
    JS_CALLBACK mouseMove_;
    JS_CALLBACK* saved_[3] = {};
};

// Trace of the first case: from page 0 the grid follows the drag to 512 - 150 = 362, the flick
// then turns to page 1 and the grid settles at -512. A flick needs 100 pixels (99 falls back, even
// when it ends in a zone), and a press held 500 ms still counts as a flick. A slow drag turns only
// if it ends in an edge zone. The first and last pages never turn past the end.
TEST_F(SlideEffectTest, ReleaseTurnsOnFlicksAndEdgeZonesWithinThePages) {
    struct Case {
        const char* name;
        int startPage;
        int fromX;
        int toX;
        std::uint32_t milliseconds;
        int page;
    };
    const Case cases[] = {
        {"flick to the left: next page", 0, 600, 450, 200, 1},
        {"flick to the right: previous page", 1, 450, 600, 200, 0},
        {"released 0.5 s after the press is still a flick", 0, 600, 450, 500, 1},
        {"slow, released in the middle: falls back", 0, 600, 450, 600, 0},
        {"slow, ending in the left zone: next page", 0, 400, 250, 600, 1},
        {"slow, ending in the right zone: previous page", 1, 650, 800, 600, 0},
        {"99-pixel flick: falls back", 0, 600, 501, 200, 0},
        {"99-pixel slow drag into the zone: falls back", 0, 300, 201, 600, 0},
        {"100-pixel flick: next page", 0, 600, 500, 200, 1},
        {"flick to the left on the last page: back to it", 2, 600, 450, 200, 2},
        {"flick to the right on the first page: back to it", 0, 450, 600, 200, 0},
        {"slow, into the left zone on the last page: back to it", 2, 400, 250, 600, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turnTo(c.startPage);
        EXPECT_EQ(drag({c.fromX, 300}, {c.toX, 300}, c.milliseconds), RESULT_STOP);
        // Before settling, the grid stands exactly where the drag left it, moved by the full mouse
        // distance along the axis.
        EXPECT_EQ(grid.position.x, pageX(c.startPage) + static_cast<float>(c.toX - c.fromX));
        EXPECT_GT(settle(), 0);
        EXPECT_EQ(grid.position.x, pageX(c.page));
        EXPECT_EQ(grid.position.y, 384.0f);
        EXPECT_EQ(effect.reachedPage(), c.page);
        EXPECT_EQ(delegate.pages, std::vector<std::int32_t>{c.page});
    }
}

// The mouse ends 60 pixels left and 90 down of the press, but the grid moves only along x, to 512
// - 60 = 452. In the vertical part, y moves by +50 to 434 while x stays put.
TEST_F(SlideEffectTest, DragFollowsTheMouseAlongTheTurningAxisOnly) {
    press(500, 300);
    EXPECT_TRUE(effect.isDragging());
    EXPECT_EQ(delegate.drags, 1);
    moveTo(450, 350);
    moveTo(440, 390);
    EXPECT_EQ(grid.position.x, 452.0f);
    EXPECT_EQ(grid.position.y, 384.0f);
    release();
    EXPECT_FALSE(effect.isDragging());
    moveTo(300, 300);  // no longer dragging
    EXPECT_EQ(grid.position.x, 452.0f);
    // Lets the 60-pixel drag fall back to page 0 before the vertical part, which expects x at 512.
    settle();

    effect.turnType = TURN_SLIDE_VERTICAL;
    effect.buildPageTransforms();
    effect.updateEdgeZones();
    press(500, 300);
    moveTo(450, 350);
    EXPECT_EQ(grid.position.x, 512.0f);
    EXPECT_EQ(grid.position.y, 434.0f);
    EXPECT_EQ(delegate.drags, 2);
}

// 21 frames of 16 ms are 0.336 s, about 504 pixels. 1024 / 1500 is about 0.683 s, longer than 42
// frames (0.672 s) but within 43 (0.688 s). No page is reported before the last of these frames.
TEST_F(SlideEffectTest, SlidesMoveAtFifteenHundredPixelsPerSecond) {
    // A full page is 1024 pixels: 0.683 s, finished on the 43rd frame of 16 ms.
    ASSERT_TRUE(effect.slideToPage(1));
    EXPECT_EQ(effect.targetPage(), 1);
    for (int i = 0; i < 21; ++i) {
        frame();
    }
    EXPECT_NEAR(grid.position.x, 512.0f - 1500.0f * 0.336f, 0.5f);
    for (int i = 21; i < 42; ++i) {
        frame();
    }
    EXPECT_TRUE(delegate.pages.empty());
    EXPECT_EQ(effect.reachedPage(), 0);
    frame();
    EXPECT_FALSE(effect.isSliding());
    EXPECT_EQ(grid.position.x, pageX(1));
    EXPECT_EQ(effect.reachedPage(), 1);
    EXPECT_EQ(delegate.pages, std::vector<std::int32_t>{1});

    // Falling back from a 150-pixel drag takes 0.1 s.
    drag({600, 300}, {450, 300}, 600);
    // 150 pixels at 1500 per second take 0.1 s, which is 6.25 frames of 16 ms, so the seventh
    // frame ends the fall-back.
    EXPECT_EQ(settle(), 7);
    EXPECT_EQ(grid.position.x, pageX(1));
}

// Only the distance along the turning axis counts: 4 pixels or more in either direction gives
// RESULT_STOP, and 3 or fewer, or any distance across the axis, gives 0. Every case falls back to
// the centre afterwards.
TEST_F(SlideEffectTest, ReleaseCountsAsMovedFromFourPixelsAlongTheAxis) {
    struct Case {
        const char* name;
        std::int32_t turnType;
        int dx;
        int dy;
        std::int32_t result;
    };
    const Case cases[] = {
        {"no movement", TURN_SLIDE_HORIZONTAL, 0, 0, 0},
        {"3 pixels", TURN_SLIDE_HORIZONTAL, 3, 0, 0},
        {"4 pixels", TURN_SLIDE_HORIZONTAL, 4, 0, RESULT_STOP},
        {"4 pixels the other way", TURN_SLIDE_HORIZONTAL, -4, 0, RESULT_STOP},
        {"across the axis only", TURN_SLIDE_HORIZONTAL, 0, 50, 0},
        {"vertical, 4 pixels", TURN_SLIDE_VERTICAL, 0, -4, RESULT_STOP},
        {"vertical, 3 pixels", TURN_SLIDE_VERTICAL, 50, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset because the previous case may have turned the axis to vertical.
        grid.position = {512.0f, 384.0f, 0.0f};
        effect.turnType = c.turnType;
        effect.buildPageTransforms();
        effect.updateEdgeZones();
        EXPECT_EQ(drag({500, 300}, {500 + c.dx, 300 + c.dy}, 100), c.result);
        settle();
        EXPECT_EQ(grid.position.x, 512.0f);
        EXPECT_EQ(grid.position.y, 384.0f);
    }
    // Without a drag under way a release is not the effect's.
    EXPECT_EQ(release(), 0);
}

// The rectangle is 412..612 by 284..484, and points on its borders do not start a drag. A drag
// moves the grid 50 pixels left, to 462.
TEST_F(SlideEffectTest, OnlyPressesStrictlyInsideTheRectangleOfAnEnabledSlidingEffectDrag) {
    effect.slideRect = {412.0f, 284.0f, 612.0f, 484.0f};
    effect.updateEdgeZones();
    struct Case {
        const char* name;
        int x;
        int y;
        bool drags;
    };
    const Case cases[] = {
        {"left border", 412, 384, false},  {"right border", 612, 384, false}, {"top border", 512, 284, false},
        {"bottom border", 512, 484, false}, {"outside", 411, 384, false},     {"far outside", 900, 100, false},
        {"just inside", 413, 285, true},    {"inside", 611, 483, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset because a case that drags leaves the grid wherever its release sends it.
        grid.position.x = 512.0f;
        delegate.drags = 0;
        press(c.x, c.y);
        moveTo(c.x - 50, c.y);
        EXPECT_EQ(effect.isDragging(), c.drags);
        EXPECT_EQ(delegate.drags, c.drags ? 1 : 0);
        EXPECT_EQ(grid.position.x, c.drags ? 462.0f : 512.0f);
        EXPECT_EQ(release(), c.drags ? RESULT_STOP : 0);
        settle();
    }

    const auto pressInside = [&] {
        press(512, 384);
        const bool dragging = effect.isDragging();
        release();
        return dragging;
    };
    // A disabled effect and a momental turn type both ignore presses inside the rectangle, while
    // vertical sliding still accepts them.
    effect.enabled = false;
    EXPECT_FALSE(pressInside());
    effect.enabled = true;
    effect.turnType = TURN_MOMENTAL;
    EXPECT_FALSE(pressInside());
    effect.turnType = TURN_SLIDE_VERTICAL;
    EXPECT_TRUE(pressInside());

    // Without an input state there is no mouse to drag with.
    JS_POINT* const mouse = gEngineCallbacks.mousePoint;
    gEngineCallbacks.mousePoint = nullptr;
    EXPECT_FALSE(pressInside());
    gEngineCallbacks.mousePoint = mouse;
}

// After 15 frames (0.24 s, about 360 pixels) the grid is well past 412. The press halts it, and 50
// idle frames do not move it.
TEST_F(SlideEffectTest, PressDuringASlideStopsItWhereItStands) {
    ASSERT_TRUE(effect.slideToPage(1));
    for (int i = 0; i < 15; ++i) {
        frame();
    }
    const float stopped = grid.position.x;
    ASSERT_LT(stopped, 512.0f - 100.0f);
    press(500, 300);
    EXPECT_FALSE(effect.isSliding());
    for (int i = 0; i < 50; ++i) {
        frame();
    }
    EXPECT_EQ(grid.position.x, stopped);
    EXPECT_TRUE(delegate.pages.empty());
    EXPECT_EQ(effect.reachedPage(), 0);

    // The drag goes on from there; the release judges the distance from the reached page 0.
    moveTo(490, 300);
    EXPECT_EQ(grid.position.x, stopped - 10.0f);
    // 800 ms of idle frames make the release slow, and the mouse at 490 lies outside both edge
    // zones, so the grid goes back to page 0 even though it stands far from it.
    EXPECT_EQ(release(), RESULT_STOP);  // a slow release in the middle: back to page 0
    settle();
    EXPECT_EQ(grid.position.x, pageX(0));
    EXPECT_EQ(delegate.pages, std::vector<std::int32_t>{0});
}

// A slide started by code while the drag is still held is not undone by the release: the release
// gives 0 and the slide still reaches page 2.
TEST_F(SlideEffectTest, ReleaseLeavesASlideStartedDuringTheDragAlone) {
    press(600, 300);
    moveTo(450, 300);
    ASSERT_TRUE(effect.slideToPage(2));
    frame();
    EXPECT_EQ(release(), 0);
    EXPECT_GT(settle(), 0);
    EXPECT_EQ(grid.position.x, pageX(2));
    EXPECT_EQ(delegate.pages, std::vector<std::int32_t>{2});
}

// Pages below 0 or at and above the count are refused, and the target stays 0.
TEST_F(SlideEffectTest, PagesOutsideTheCountAreRefused) {
    for (const std::int32_t page : {-1, 3, 100}) {
        EXPECT_FALSE(effect.slideToPage(page)) << page;
    }
    EXPECT_FALSE(effect.isSliding());
    EXPECT_EQ(effect.targetPage(), 0);

    // With no pages nothing slides: a drag leaves the grid where it was dragged to.
    effect.pageCount = 0;
    effect.buildPageTransforms();
    EXPECT_TRUE(effect.pageTransforms().empty());
    EXPECT_FALSE(effect.slideToPage(0));
    EXPECT_EQ(drag({600, 300}, {450, 300}, 100), 0);
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    // With no page transforms, the release gives 0 and the grid stays 150 pixels left of the
    // centre through 60 frames.
    EXPECT_EQ(grid.position.x, 362.0f);
    EXPECT_TRUE(delegate.pages.empty());

    // A count raised without rebuilding the page transforms is refused too, not read past them.
    effect.pageCount = 2;
    EXPECT_FALSE(effect.slideToPage(1));
    EXPECT_EQ(drag({600, 300}, {450, 300}, 100), 0);
}

// Each page transform copies the grid's scale and rotation but has no parent. Its position steps
// back by the page offset along the axis, and the momental type steps along x like the horizontal
// one.
TEST_F(SlideEffectTest, PageTransformsStepBackAlongTheTurningAxis) {
    JS_TRANSFORM window;
    grid.parent = &window;
    grid.scale = {2.0f, 2.0f, 1.0f};
    grid.rotation.z = 0.5f;
    effect.pageOffset = {1000.0f, 700.0f};
    struct Case {
        std::int32_t turnType;
        float stepX;
        float stepY;
    };
    for (const Case& c : {Case{TURN_SLIDE_HORIZONTAL, 1000.0f, 0.0f}, Case{TURN_SLIDE_VERTICAL, 0.0f, 700.0f},
                          Case{TURN_MOMENTAL, 1000.0f, 0.0f}}) {
        SCOPED_TRACE(c.turnType);
        effect.turnType = c.turnType;
        effect.buildPageTransforms();
        ASSERT_EQ(effect.pageTransforms().size(), 3u);
        for (int page = 0; page < 3; ++page) {
            const JS_TRANSFORM& transform = effect.pageTransforms()[static_cast<std::size_t>(page)];
            EXPECT_EQ(transform.position.x, 512.0f - c.stepX * static_cast<float>(page));
            EXPECT_EQ(transform.position.y, 384.0f - c.stepY * static_cast<float>(page));
            EXPECT_EQ(transform.parent, nullptr);
            EXPECT_EQ(transform.scale.x, 2.0f);
            EXPECT_EQ(transform.rotation.z, 0.5f);
        }
    }
    // The grid keeps its parent through a slide: pages are in the parent's frame.
    effect.turnType = TURN_SLIDE_HORIZONTAL;
    effect.buildPageTransforms();
    ASSERT_TRUE(effect.slideToPage(1));
    settle();
    EXPECT_EQ(grid.parent, &window);
    // 512 - 1000 for page 1. The slide moves the position and leaves the parent link in place.
    EXPECT_EQ(grid.position.x, -488.0f);
}

TEST_F(SlideEffectTest, EdgeZonesAreAQuarterOfTheRectangleAlongTheAxis) {
    // A quarter of the default rectangle's 200-pixel width is 50, which gives 462..562.
    EXPECT_EQ(JCSlideEffect().innerRect().left, 462.0f);  // of the default rectangle 412..612
    EXPECT_EQ(JCSlideEffect().innerRect().right, 562.0f);

    // Horizontal: a quarter of the 400-pixel width (100) gives 200..400. Vertical: a quarter of
    // the 200-pixel height (50) gives 100..200. Momental gives an all-zero rectangle.
    effect.slideRect = {100.0f, 50.0f, 500.0f, 250.0f};
    struct Case {
        std::int32_t turnType;
        JS_RECTf inner;
    };
    for (const Case& c : {Case{TURN_SLIDE_HORIZONTAL, {200.0f, 50.0f, 400.0f, 250.0f}},
                          Case{TURN_SLIDE_VERTICAL, {100.0f, 100.0f, 500.0f, 200.0f}},
                          Case{TURN_MOMENTAL, {0.0f, 0.0f, 0.0f, 0.0f}}}) {
        SCOPED_TRACE(c.turnType);
        effect.turnType = c.turnType;
        effect.updateEdgeZones();
        EXPECT_EQ(effect.innerRect().left, c.inner.left);
        EXPECT_EQ(effect.innerRect().top, c.inner.top);
        EXPECT_EQ(effect.innerRect().right, c.inner.right);
        EXPECT_EQ(effect.innerRect().bottom, c.inner.bottom);
    }
}

// Only exact, case-sensitive names match. Lower case, a trailing space and the empty name all give
// TURN_MOMENTAL.
TEST(SlideEffectNames, TurnTypes) {
    EXPECT_EQ(turnTypeFromName("MOMENTAL"), TURN_MOMENTAL);
    EXPECT_EQ(turnTypeFromName("SLIDE_HORIZONTAL"), TURN_SLIDE_HORIZONTAL);
    EXPECT_EQ(turnTypeFromName("SLIDE_VERTICAL"), TURN_SLIDE_VERTICAL);
    EXPECT_EQ(turnTypeFromName("slide_vertical"), TURN_MOMENTAL);
    EXPECT_EQ(turnTypeFromName("SLIDE_HORIZONTAL "), TURN_MOMENTAL);
    EXPECT_EQ(turnTypeFromName(""), TURN_MOMENTAL);
}

// slideToPage does not move the grid at once; the next tick jumps it to the target, even a tick in
// which no time passes.
TEST_F(SlideEffectTest, MomentalTurnsCompleteOnTheNextUpdate) {
    effect.turnType = TURN_MOMENTAL;
    effect.buildPageTransforms();
    ASSERT_TRUE(effect.slideToPage(2));
    EXPECT_EQ(grid.position.x, pageX(0));
    frame(0);  // even an update without time passing
    EXPECT_FALSE(effect.isSliding());
    EXPECT_EQ(grid.position.x, pageX(2));
    EXPECT_EQ(delegate.pages, std::vector<std::int32_t>{2});
}

// Mirrors the horizontal cases: an upward flick or a slow drag ending in the upper zone (y below
// 192) turns to the next page, which lies 768 pixels up.
TEST_F(SlideEffectTest, VerticalReleasesTurnPagesLikeHorizontalOnes) {
    // Edge zones: y below 192 and above 576; pages stand 768 pixels apart downwards.
    effect.turnType = TURN_SLIDE_VERTICAL;
    effect.buildPageTransforms();
    effect.updateEdgeZones();
    const auto pageY = [](int page) { return 384.0f - 768.0f * static_cast<float>(page); };
    struct Case {
        const char* name;
        int startPage;
        int fromY;
        int toY;
        std::uint32_t milliseconds;
        int page;
    };
    const Case cases[] = {
        {"flick up: next page", 0, 500, 350, 200, 1},
        {"flick down: previous page", 1, 350, 500, 200, 0},
        {"slow, released in the middle: falls back", 0, 500, 350, 600, 0},
        {"slow, ending in the upper zone: next page", 0, 300, 150, 600, 1},
        {"slow, ending in the lower zone: previous page", 1, 450, 600, 600, 0},
        {"99-pixel flick: falls back", 0, 500, 401, 200, 0},
        {"flick up on the last page: back to it", 2, 500, 350, 200, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turnTo(c.startPage);
        EXPECT_EQ(drag({500, c.fromY}, {500, c.toY}, c.milliseconds), RESULT_STOP);
        settle();
        EXPECT_EQ(grid.position.y, pageY(c.page));
        EXPECT_EQ(grid.position.x, 512.0f);
        EXPECT_EQ(delegate.pages, std::vector<std::int32_t>{c.page});
    }
}

// A slow drag falls back and a flick turns. This must hold when the clock starts just below the
// 32-bit wrap, so the drag's frames carry it past zero, and also when its value is so large that
// float seconds lose resolution.
TEST_F(SlideEffectTest, DragTimesHoldAcrossTheClockWrapAndAtLargeClockValues) {
    struct Case {
        const char* name;
        std::uint32_t start;
        std::uint32_t milliseconds;
        int page;
    };
    const Case cases[] = {
        {"slow across the wrap", 0xFFFFFFA0u, 600, 0},
        {"flick across the wrap", 0xFFFFFFA0u, 200, 1},
        // In float seconds 3000000.0 and 3000000.6 lie only 0.5 apart.
        {"slow after a long uptime", 3000000000u, 600, 0},
        {"flick after a long uptime", 3000000000u, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turnTo(0);
        clock.now = c.start;
        // A frame with no elapsed time lets the timer take in the clock jump before the press.
        frame(0);
        EXPECT_EQ(drag({600, 300}, {450, 300}, c.milliseconds), RESULT_STOP);
        settle();
        EXPECT_EQ(grid.position.x, pageX(c.page));
    }
}

// After 10 frames (0.16 s, about 240 pixels) toward page 2, the new slide takes over. Page 2 is
// never reported, and 200 further frames leave the grid on page 0.
TEST_F(SlideEffectTest, ASlideToAnotherPageReplacesTheRunningOne) {
    ASSERT_TRUE(effect.slideToPage(2));
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    ASSERT_TRUE(effect.slideToPage(0));  // short way back, while the long slide is under way
    EXPECT_GT(settle(), 0);
    for (int i = 0; i < 200; ++i) {
        frame();
    }
    EXPECT_EQ(grid.position.x, pageX(0));
    EXPECT_EQ(effect.reachedPage(), 0);
    EXPECT_EQ(delegate.pages, std::vector<std::int32_t>{0});
}

TEST_F(SlideEffectTest, TheDelegateMayStartTheNextSlideWhenAPageIsReached) {
    // The delegate starts a slide from inside the page callback. The effect carries it out, so
    // page 1 and then page 2 are reported.
    delegate.onPage = [this](std::int32_t page) {
        if (page == 1) {
            effect.slideToPage(2);
        }
    };
    ASSERT_TRUE(effect.slideToPage(1));
    EXPECT_GT(settle(), 0);
    EXPECT_EQ(grid.position.x, pageX(2));
    EXPECT_EQ(delegate.pages, (std::vector<std::int32_t>{1, 2}));

    // And without a delegate slides and drags run all the same.
    effect.delegate = nullptr;
    // Without a delegate, a left flick on the last page falls back to page 2, and a right flick
    // then turns to page 1. A draw message gives 0.
    EXPECT_EQ(drag({600, 300}, {450, 300}, 200), RESULT_STOP);
    settle();
    EXPECT_EQ(effect.reachedPage(), 2);
    EXPECT_EQ(drag({450, 300}, {600, 300}, 200), RESULT_STOP);
    settle();
    EXPECT_EQ(effect.reachedPage(), 1);
    EXPECT_EQ(effect.message(MSG_DRAW, 0, 0, 0, 0), 0);
}

}  // namespace

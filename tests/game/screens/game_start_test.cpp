// The level start window: the tip drawn from the settings (the last entry never comes up), the
// level number printed into the label's own format at every showing, and its close, which resumes
// the level before the tutorial's first step shows.

#include "play_windows_fixture.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "game/screens/game_start.h"

#include <pugixml.hpp>

#include <set>

namespace {

using play_windows::PlayWindowsTest;

// Puts the frame timer at a time for the draw's seeding.
class FrameTimerAt {
public:
    explicit FrameTimerAt(std::uint32_t milliseconds) {
        timer_.currentTime = milliseconds;
        QEL::gEngineObjects.frameTimer = &timer_;
    }
    ~FrameTimerAt() { QEL::gEngineObjects.frameTimer = nullptr; }

private:
    QEL::JS_FRAME_TIMER timer_;
};

TEST(GameStartTip, DrawsFromEveryEntryButTheLastAndReseedsTheSharedGenerator) {
    {
        FrameTimerAt now(12345);
        const std::uint32_t expected = (12345u * 1664525u + 1013904223u) % 4u;
        EXPECT_EQ(gcWindow_GameStart::tipIndex(5), expected);
        EXPECT_EQ(QEL::randomState(), 12345u * 1664525u + 1013904223u);  // the particles draw on from here
    }
    struct Case {
        std::size_t entries;
        std::set<std::uint32_t> drawn;  // over many frame times
    };
    const Case cases[] = {
        {1, {0}},
        {2, {0}},
        {3, {0, 1}},
        {6, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::set<std::uint32_t> drawn;
        // Frame times far apart: the draw changes with the wrap-around of state x 1664525.
        for (std::uint32_t ms = 0; ms < 50000000; ms += 99991) {
            FrameTimerAt now(ms);
            const std::optional<std::uint32_t> index = gcWindow_GameStart::tipIndex(c.entries);
            ASSERT_TRUE(index.has_value());
            drawn.insert(*index);
        }
        EXPECT_EQ(drawn, c.drawn) << c.entries << " entries";
    }
    QEL::randomSeed(77);
    EXPECT_FALSE(gcWindow_GameStart::tipIndex(0).has_value());
    EXPECT_EQ(QEL::randomState(), 77u);  // nothing drawn, nothing re-seeded
}

class GameStart : public PlayWindowsTest {
protected:
    void SetUp() override {
        PlayWindowsTest::SetUp();
        if (ready_) {
            start_ = load<gcWindow_GameStart>("gp_start.xml");
            ASSERT_NE(start_, nullptr);
        }
    }

    gcWindow_GameStart* start_ = nullptr;
};

TEST_F(GameStart, ShowsTheLevelNumberInItsFormatAndAShippedTipAtEveryShowing) {
    addPlayer();
    const std::set<std::wstring> tips = {localised("gp_tip_0"), localised("gp_tip_1"), localised("gp_tip_2"),
                                         localised("gp_tip_3"), localised("gp_tip_4")};
    for (const char* id : {"pack01.03_mountain", "pack01.01_leaf", "pack02.03_boat"}) {
        SCOPED_TRACE(id);
        play(id);
        windows().show("GP_Start", true);
        EXPECT_TRUE(game_->gameplay().isPaused());
        const std::wstring number = std::to_wstring(level()->properties.find("number")->intValue());
        EXPECT_EQ(text(start_, gcWindow_GameStart::kNumberId), L"Level " + number);
        EXPECT_EQ(tips.count(text(start_, gcWindow_GameStart::kTipId)), 1u) << QEL::wideToUtf8(text(start_, 3));
        start_->hide(true);
        settle();
    }
}

TEST_F(GameStart, ClosingResumesTheLevelBeforeItsTutorialStartsAtStepZero) {
    addPlayer();
    play("pack01.02_teacup");
    windows().show("GP_Start", true);
    start_->onButtonClicked(7);  // not the close button
    settle();
    EXPECT_TRUE(visible("GP_Start"));
    EXPECT_TRUE(tutorials_.calls.empty());

    start_->onButtonClicked(gcWindow_GameStart::kCloseId);
    EXPECT_TRUE(tutorials_.calls.empty());  // not before the close transition ends
    settle();
    EXPECT_FALSE(visible("GP_Start"));
    EXPECT_FALSE(game_->gameplay().isPaused());
    EXPECT_EQ(tutorials_.calls, std::vector<std::string>{"step pack01.02_teacup 0"});  // not "paused"
}

TEST_F(GameStart, WithoutTipsTheTipLabelKeepsItsText) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<w _type="TWindow_GameStart" _name="Bare" _typeOpen="SH_MOMENTAL">
        <GUI><WLABEL ID="3" FONT="f" FONT_TEXTURE="t" TEXT="as loaded"/></GUI><settings/></w>)"));
    auto* bare = dynamic_cast<gcWindow_GameStart*>(windows().createWindow(document));
    ASSERT_NE(bare, nullptr);
    bare->game = game_.get();
    bare->manager = &windows();
    windows().loaded.push_back(bare);
    windows().show("Bare", true);
    EXPECT_EQ(text(bare, gcWindow_GameStart::kTipId), L"as loaded");
}

}  // namespace

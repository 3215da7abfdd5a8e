// The options window over its shipped window file: what a show takes from the profile and the
// settings, the controls applied at once, cancel and OK, the help and the credits.

#include "game/screens/options.h"

#include "options_windows_fixture.h"

#include "engine/platform/renderer.h"
#include "engine/ui/checkbox.h"
#include "engine/ui/label.h"
#include "engine/ui/simple_slider.h"
#include "game/app/game_profile.h"

#include <filesystem>

namespace {

using options_fixture::MenuWindowsTest;

// Each test starts with the options, credits and help windows loaded but none shown. The company
// and product strings set here are the same pair the OK test gives a fresh context, so that it
// reads back what this one saved.
class OptionsWindow : public MenuWindowsTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up ends only that function, so this check keeps the
        // windows from being loaded into a fixture that is not ready.
        MenuWindowsTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        loadAll({"options.xml", "credits.xml", "help.xml"});
        // The cast yields null if the window named "Options" is not the options type, and the
        // assertion then ends the set-up.
        options_ = dynamic_cast<gcWindow_Options*>(windows().find("Options"));
        ASSERT_NE(options_, nullptr);
        context_->config().setString("company", "Tests");
        context_->config().setString("product", "Options");
    }

    // The returned player is the profile a later show should take up, which the show test checks
    // by pointer.
    gcPlayer* addProfile(float sound, float music, bool cursor) {
        gcPlayer* player = addPlayer();
        player->setSoundVolume(sound);
        player->setMusicVolume(music);
        player->setGameCursor(cursor);
        return player;
    }

    template <typename Widget>
    Widget* widget(std::int32_t id) {
        return options_->gui->rootWidget->findWidget<Widget>(id);
    }
    QEL::JC_GUI_SIMPLE_SLIDER* slider(std::int32_t id) { return widget<QEL::JC_GUI_SIMPLE_SLIDER>(id); }
    QEL::JC_GUI_CHECKBOX_INTERFACE* box(std::int32_t id) { return widget<QEL::JC_GUI_CHECKBOX_INTERFACE>(id); }
    std::wstring valueText(std::int32_t id) { return widget<QEL::JC_GUI_WLABEL>(id)->text; }

    // Where the runner of the slider stands on the screen.
    QEL::JS_POINT runnerOf(std::int32_t id) {
        // The runner's world position is truncated to whole pixels, so a press there lands on the
        // runner itself.
        const QEL::JS_TRANSFORM placed = slider(id)->runner->transform->world();
        return {static_cast<std::int32_t>(placed.position.x), static_cast<std::int32_t>(placed.position.y)};
    }

    // The slider's runner dragged by dx pixels and let go.
    void dragRunner(std::int32_t id, int dx) {
        // The order matters: the press must start on the runner for the move to drag it, and the
        // release ends the drag.
        const QEL::JS_POINT runner = runnerOf(id);
        press(runner.x, runner.y);
        moveTo(runner.x + dx, runner.y);
        release();
    }

    std::filesystem::path saveFolder() const { return context_->savePath(); }

    gcWindow_Options* options_ = nullptr;
};

// Before any show, the values come from the window file alone: both volumes at half, windowed, and
// the game cursor on.
TEST_F(OptionsWindow, LoadedWithHalfVolumesAndTheGameCursor) {
    EXPECT_FLOAT_EQ(slider(gcWindow_Options::kSoundId)->value, 0.5f);
    EXPECT_FLOAT_EQ(slider(gcWindow_Options::kMusicId)->value, 0.5f);
    EXPECT_FALSE(box(gcWindow_Options::kFullscreenId)->isChecked());
    EXPECT_TRUE(box(gcWindow_Options::kGameCursorId)->isChecked());
}

TEST_F(OptionsWindow, AShowTakesTheProfileAndTheWindowMode) {
    gcPlayer* player = addProfile(0.7f, 0.3f, false);
    context_->setFullscreen(true);
    open("Options");
    EXPECT_EQ(options_->player, player);
    ASSERT_NE(options_->savedPlayer, nullptr);
    // The saved copy is a separate object from the live profile, and it exists only once a profile
    // has been taken up.
    EXPECT_NE(options_->savedPlayer.get(), player);
    EXPECT_TRUE(options_->savedFullscreen);
    EXPECT_NEAR(slider(gcWindow_Options::kSoundId)->value, 0.7f, 0.01f);
    EXPECT_NEAR(slider(gcWindow_Options::kMusicId)->value, 0.3f, 0.01f);
    // The value labels show the volume times 100 as a whole percent, so 0.7 reads "70%".
    EXPECT_EQ(valueText(gcWindow_Options::kSoundValueId), L"70%");
    EXPECT_EQ(valueText(gcWindow_Options::kMusicValueId), L"30%");
    EXPECT_FALSE(box(gcWindow_Options::kGameCursorId)->isChecked());
    EXPECT_TRUE(box(gcWindow_Options::kFullscreenId)->isChecked());
    // Showing the window and filling its controls posts no option event.
    EXPECT_TRUE(spy_.ids.empty());
}

TEST_F(OptionsWindow, OnASmallDesktopTheFullScreenChoiceIsHidden) {
    struct Case {
        int width;
        int height;
        bool offered;
    };
    // A 1024 x 768 desktop is offered the choice, while 1024 x 600 and 800 x 900 are not, so each
    // dimension is judged on its own. An unknown 0 x 0 desktop hides the choice too.
    const Case cases[] = {{1920, 1080, true}, {1024, 768, true}, {1024, 600, false}, {800, 900, false}, {0, 0, false}};
    addProfile(0.5f, 0.5f, true);
    for (const Case& c : cases) {
        setDesktop(c.width, c.height);
        open("Options");
        auto* fullscreen = widget<QEL::JC_GUI_OBJECT>(gcWindow_Options::kFullscreenId);
        auto* label = widget<QEL::JC_GUI_OBJECT>(gcWindow_Options::kFullscreenLabelId);
        EXPECT_EQ(fullscreen->visible, c.offered) << c.width << "x" << c.height;
        EXPECT_EQ(fullscreen->enabled, c.offered) << c.width << "x" << c.height;
        EXPECT_EQ(label->visible, c.offered) << c.width << "x" << c.height;
        // Each case hides the window and settles, so the next open is a fresh show that judges the
        // new desktop.
        options_->hide(true);
        settle();
    }
}

TEST_F(OptionsWindow, OnTheMobilePlatformsOnlyTheVolumesAreShown) {
    context_->edition().setString("platform", "ios");
    addProfile(0.2f, 0.9f, false);
    open("Options");
    EXPECT_NEAR(slider(gcWindow_Options::kSoundId)->value, 0.2f, 0.01f);
    EXPECT_NEAR(slider(gcWindow_Options::kMusicId)->value, 0.9f, 0.01f);
    // On "ios" the show leaves the cursor box as loaded, checked, even though the profile has the
    // game cursor off.
    EXPECT_TRUE(box(gcWindow_Options::kGameCursorId)->isChecked());  // as loaded
}

TEST_F(OptionsWindow, TheControlsApplyAtOnce) {
    gcPlayer* player = addProfile(0.5f, 0.5f, true);
    open("Options");

    // The clicks are screen pixels of the 1024 x 768 layout from the window file, so moving a
    // widget there breaks these points.
    click(240, 386);  // full screen
    EXPECT_TRUE(context_->fullscreen());
    click(240, 446);  // game cursor
    EXPECT_FALSE(player->gameCursor());
    // The spy hears event 0 for sound, 1 for music, 2 for full screen and 3 for the cursor, in
    // posting order.
    EXPECT_EQ(spy_.ids, (std::vector<int>{2, 3}));
    EXPECT_EQ(display_.videoModes, 1);  // the game object switched the window
    EXPECT_FALSE(game_->cursor().ownCursor);

    // The music follows the runner while it is dragged, before the button comes up.
    spy_.ids.clear();
    const QEL::JS_POINT runner = runnerOf(gcWindow_Options::kMusicId);
    press(runner.x, runner.y);
    moveTo(runner.x + 80, runner.y);
    const float dragged = player->musicVolume();
    EXPECT_GT(dragged, 0.6f);
    EXPECT_FLOAT_EQ(dragged, slider(gcWindow_Options::kMusicId)->value);
    // Each move of the drag posts one music event. The move, the second move and the release give
    // three in all.
    EXPECT_EQ(spy_.ids, (std::vector<int>{1}));
    EXPECT_NE(valueText(gcWindow_Options::kMusicValueId), L"50%");
    moveTo(runner.x - 120, runner.y);
    EXPECT_LT(player->musicVolume(), 0.3f);
    release();
    EXPECT_EQ(spy_.ids, (std::vector<int>{1, 1, 1}));  // the release stores it once more

    spy_.ids.clear();
    dragRunner(gcWindow_Options::kSoundId, 40);
    EXPECT_GT(player->soundVolume(), 0.55f);
    // The drag of the sound runner posts twice, once for the move and once for the release.
    EXPECT_EQ(spy_.ids, (std::vector<int>{0, 0}));
}

TEST_F(OptionsWindow, CancelPutsBackAndAppliesWhatItPutBackWithoutEventsOrSaving) {
    gcPlayer* player = addProfile(0.6f, 0.4f, true);
    context_->setFullscreen(false);
    open("Options");
    click(240, 386);
    click(240, 446);
    dragRunner(gcWindow_Options::kSoundId, 100);
    ASSERT_TRUE(context_->fullscreen());
    ASSERT_FALSE(player->gameCursor());
    ASSERT_GT(player->soundVolume(), 0.7f);
    // The count is taken after the changes, so the cancel's restoring switch shows as exactly one
    // more mode.
    const int modesBefore = display_.videoModes;
    spy_.ids.clear();

    click(632, 622);  // cancel
    EXPECT_FALSE(context_->fullscreen());
    EXPECT_TRUE(player->gameCursor());
    EXPECT_NEAR(player->soundVolume(), 0.6f, 1e-6f);
    EXPECT_NEAR(player->musicVolume(), 0.4f, 1e-6f);
    // Putting the values back posts no events, unlike the same changes made through the controls.
    EXPECT_TRUE(spy_.ids.empty());
    // What the player sees matches the profile again: window mode and cursor applied anew.
    EXPECT_EQ(display_.videoModes, modesBefore + 1);
    EXPECT_TRUE(game_->cursor().ownCursor);
    // Cancel writes neither the profiles nor the settings file.
    EXPECT_FALSE(std::filesystem::exists(saveFolder() / "players.xml"));
    EXPECT_FALSE(std::filesystem::exists(saveFolder() / "game.xml"));
    settle();
    EXPECT_FALSE(visible("Options"));
}

TEST_F(OptionsWindow, OkSavesTheProfilesAndTheWindowModeThatIsReadBack) {
    // Loading with nothing saved checks that OK writes the profiles file even when none existed
    // before.
    game_->loadPlayers();  // none saved yet
    addProfile(0.5f, 0.5f, true);
    context_->setFullscreen(false);
    open("Options");
    click(240, 386);
    click(392, 622);  // OK
    settle();
    EXPECT_FALSE(visible("Options"));
    EXPECT_TRUE(std::filesystem::exists(saveFolder() / "players.xml"));
    ASSERT_TRUE(std::filesystem::exists(saveFolder() / "game.xml"));

    // A new context with the same company and product reads the settings file this test wrote and
    // finds full screen on.
    gcAppContext next;
    next.config().setString("company", "Tests");
    next.config().setString("product", "Options");
    ASSERT_TRUE(next.loadSettings());
    EXPECT_TRUE(next.fullscreen());
}

TEST_F(OptionsWindow, WithoutAProfileNothingIsStoredOrPosted) {
    context_->setFullscreen(false);
    open("Options");
    EXPECT_EQ(options_->player, nullptr);
    click(240, 386);
    click(240, 446);
    dragRunner(gcWindow_Options::kMusicId, 60);
    EXPECT_FALSE(context_->fullscreen());
    EXPECT_TRUE(spy_.ids.empty());
    // Without a profile, the full-screen click neither switches the window nor changes the
    // setting.
    EXPECT_EQ(display_.videoModes, 0);
    click(632, 622);  // cancel: nothing to put back
    EXPECT_TRUE(spy_.ids.empty());
    EXPECT_EQ(display_.videoModes, 0);
}

TEST_F(OptionsWindow, HelpAndCredits) {
    open("Options");
    // The credits open over the options, which stay visible, while help replaces the options.
    click(632, 550);  // credits
    settle();
    EXPECT_TRUE(visible("Credits"));
    EXPECT_TRUE(visible("Options"));
    ASSERT_NO_FATAL_FAILURE(writePicture("Credits"));
    click(512, 622);  // its close button, widget 1
    settle();
    EXPECT_FALSE(visible("Credits"));
    EXPECT_TRUE(visible("Options"));

    click(392, 550);  // help
    settle();
    EXPECT_FALSE(visible("Options"));
    EXPECT_TRUE(visible("Help"));
}

TEST_F(OptionsWindow, Picture) {
    addProfile(0.8f, 0.35f, true);
    open("Options");
    // The picture is written only for a person to look at and checks nothing.
    ASSERT_NO_FATAL_FAILURE(writePicture("Options"));
}

}  // namespace

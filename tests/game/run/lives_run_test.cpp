// Lives in the real game, played through SDL's event queue on a wall clock the test moves: the
// pause menu's shop opens over the paused level and closes back to it; its restart costs a life and
// starts the level again from an empty board; the window losing the focus pauses the level under
// the pause menu and saves, and the focus coming back gives the sound back; restarts spend every
// life (the restart button then refuses), a lost level with no life left offers no retry, and the
// level list starts no level. On the level list the health bar counts down, a life comes back when
// the clock has passed a refill period and another when the countdown runs out; after the game is
// ended and started again later, every life is back. In the coins edition the last life lost leads,
// through the question's shop button, to the shop, where a refill bought with coins lets the next
// level start. Pictures go to <build>/screens/lives_*.png.
#include "engine/core/text.h"
#include "engine/platform/sound_groups.h"
#include "engine/ui/button.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/screens/bar_health.h"
#include "game/screens/game_menu.h"
#include "game/screens/shop.h"
#include "run_steps.h"
#include "support/fake_clock.h"
#include "support/game_player.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using run::gameplay;
using run::levelName;
using run::levelRunning;
using run::lives;
using run::openedCells;
using run::profile;

using LivesRun = test::GameRunTest;

constexpr std::int64_t kStart = 1'900'000'000;  // the wall clock when the run starts
constexpr std::int32_t kYes = JCWindow_Confirm::kYesId;
constexpr std::int32_t kNo = JCWindow_Confirm::kNoId;

std::string stage;
void mark(test::GamePlayer& player, const char* name) {
    player.act([name] { stage = name; });
}

// What the health bar shows: the lives and the countdown (or the full text).
struct Bar {
    std::wstring lives;
    std::wstring timer;
};

Bar heartBar() {
    auto* bar = dynamic_cast<gcWindow_BarHealth*>(test::loadedWindow("Heart"));
    Bar shown;
    if (bar != nullptr && bar->livesLabel != nullptr && bar->timerLabel != nullptr) {
        shown.lives = bar->livesLabel->text;
        shown.timer = bar->timerLabel->text;
    }
    return shown;
}

// The profile's lives record as players.xml holds it.
struct Saved {
    std::int32_t lives = -1;
    double countdown = -1.0;
    std::size_t losses = 0;
};

Saved savedHealth(const std::filesystem::path& players) {
    pugi::xml_document document;
    Saved saved;
    if (!document.load_file(players.c_str())) {
        return saved;
    }
    const pugi::xml_node health =
        document.find_node([](pugi::xml_node node) { return std::strcmp(node.name(), "health") == 0; });
    if (health) {
        saved.lives = health.attribute("count").as_int(-1);
        saved.countdown = health.attribute("countdown").as_double(-1.0);
        saved.losses = static_cast<std::size_t>(std::distance(health.children().begin(), health.children().end()));
    }
    return saved;
}

float volume(const char* group) {
    JCSoundGroup* sounds = test::runningServices()->sounds.find(group);
    return sounds != nullptr ? sounds->volume() : -1.0f;
}

bool restartEnabled() {
    JCWindow* menu = test::loadedWindow("GP_Menu");
    auto* restart = menu != nullptr
                        ? menu->gui->rootWidget->findWidget<QEL::JC_GUI_BUTTON5>(gcWindow_GameMenu::kRestartId)
                        : nullptr;
    return restart != nullptr && restart->enabled;
}

void focus(test::GamePlayer& player, SDL_WindowEventID event) {
    player.act([event] { test::pushWindowEvent(test::GamePlayer::native(), event); });
    player.waitFrames(3);
}

// The countdown of a life due a refill period (half an hour) after the clock last moved, read
// within a minute of frame time.
bool aboutHalfAnHour(const std::wstring& timer) { return timer == L"30:00" || timer.rfind(L"29:", 0) == 0; }

// Restart through the pause menu, answered yes; waits until the level runs again.
void restartFromMenu(test::GamePlayer& player) {
    run::openPauseMenu(player);
    player.clickWidget("GP_Menu", gcWindow_GameMenu::kRestartId);
    player.waitShown(gcWindow_GameMenu::kConfirmRestart);
    player.clickWidget(gcWindow_GameMenu::kConfirmRestart, kYes);
    player.waitGone("GP_Menu");
    player.waitFor(levelRunning);
}

TEST_F(LivesRun, RestartsAndLossesSpendTheLivesTheClockBringsThemBack) {
    // The store edition: its lost level offers the second chance whatever the player's money, so
    // the way to "confirm_restart_health_is_empty" goes through it.
    useEdition("pc_full");
    test::ScopedWallClock clock(kStart);
    test::GamePlayer player;
    player.setPassLimit(60 * 600);
    struct Seen {
        bool shopOverPausedMenu = false;
        bool menuAfterShop = false;
        bool pausedAfterShop = false;
        std::string level;
        std::int32_t livesAtStart = -1;
        std::int32_t errorsBeforeRestart = -1;
        std::size_t openedBeforeRestart = 0;
        std::int32_t livesAfterRestart = -1;
        std::int32_t errorsAfterRestart = -1;
        std::size_t openedAfterRestart = 99;
        std::string levelAfterRestart;
        Saved savedAfterRestart;
        bool focusMenu = false;
        bool focusPaused = false;
        float musicWithoutFocus = -1.0f;
        Saved savedAtFocusLoss;
        double countdownAtFocusLoss = -1.0;
        bool menuAfterFocus = false;
        bool pausedAfterFocus = false;
        float musicWithFocus = -1.0f;
        std::int32_t livesAfterRestarts = -1;
        bool restartWithoutLives = true;
        std::int32_t livesAfterLoss = -1;
        bool noLivesConfirm = false;
        bool levelAfterNoLives = true;
        bool cardRefused = false;
        bool levelStartedWithoutLives = true;
        bool shopAfterRefusal = false;
        Bar barEmpty;
        Bar barRefilled;
        Bar barCountdown;
        Bar barAfterCountdown;
        std::int32_t livesAtExit = -1;
        std::int64_t period = 0;
    } seen;

    // A new profile, the first pack, its first level (the tutorial declined).
    run::startFirstLevel(player, "Ivy");
    mark(player, "first level");
    player.act([&] {
        seen.level = levelName();
        seen.livesAtStart = lives();
        seen.period = profile()->health().refillPeriod();
    });

    // One right fill and one wrong cross, then the pause menu's shop over the paused level.
    run::solve(player, 1);
    run::makeErrors(player, 1);
    player.waitFor([] { return gameplay().result().errors == 1 && run::boardSettled(); });
    player.act([&] {
        seen.errorsBeforeRestart = gameplay().result().errors;
        seen.openedBeforeRestart = openedCells();
    });
    run::openPauseMenu(player);
    player.capture("lives_pause_menu");
    player.clickWidget("GP_Menu", gcWindow_GameMenu::kShopId);
    player.waitShown("Shop");
    player.act([&] { seen.shopOverPausedMenu = test::isVisible("GP_Menu") && gameplay().isPaused(); });
    player.capture("lives_shop_over_menu");
    player.clickWidget("Shop", gcWindow_Shop::kClose);
    player.waitGone("Shop");
    player.waitFrames(10);
    player.act([&] {
        seen.menuAfterShop = test::fullyShown("GP_Menu");
        seen.pausedAfterShop = gameplay().isPaused();
    });

    // Restart, confirmed: a life less, the same level from an empty board without mistakes.
    mark(player, "restart");
    player.clickWidget("GP_Menu", gcWindow_GameMenu::kRestartId);
    player.waitShown(gcWindow_GameMenu::kConfirmRestart);
    player.capture("lives_confirm_restart");
    player.clickWidget(gcWindow_GameMenu::kConfirmRestart, kYes);
    player.waitGone("GP_Menu");
    player.waitFor(levelRunning);
    player.act([&] {
        seen.livesAfterRestart = lives();
        seen.errorsAfterRestart = gameplay().result().errors;
        seen.openedAfterRestart = openedCells();
        seen.levelAfterRestart = levelName();
        seen.savedAfterRestart = savedHealth(saveFolder() / "players.xml");
    });
    player.capture("lives_restarted");

    // The window loses the focus during the level: paused under the pause menu, saved, muted. The
    // focus coming back gives the sound back and leaves the level paused.
    mark(player, "focus");
    player.waitFrames(60);
    focus(player, SDL_WINDOWEVENT_FOCUS_LOST);
    player.waitShown("GP_Menu");
    player.act([&] {
        seen.focusMenu = test::isVisible("GP_Menu");
        seen.focusPaused = gameplay().isPaused();
        seen.musicWithoutFocus = volume("music");
        seen.savedAtFocusLoss = savedHealth(saveFolder() / "players.xml");
        seen.countdownAtFocusLoss = profile()->health().countdown();
    });
    player.capture("lives_focus_lost");
    focus(player, SDL_WINDOWEVENT_FOCUS_GAINED);
    player.waitFrames(30);
    player.act([&] {
        seen.menuAfterFocus = test::fullyShown("GP_Menu");
        seen.pausedAfterFocus = gameplay().isPaused();
        seen.musicWithFocus = volume("music");
    });
    player.clickWidget("GP_Menu", gcWindow_GameMenu::kResumeId);
    player.waitGone("GP_Menu");

    // Every other life spent on restarts: the restart button then refuses.
    mark(player, "restarts");
    for (int i = 0; i < 4; ++i) {
        restartFromMenu(player);
    }
    player.act([&] { seen.livesAfterRestarts = lives(); });
    run::openPauseMenu(player);
    player.act([&] { seen.restartWithoutLives = restartEnabled(); });
    player.capture("lives_pause_menu_no_lives");
    player.clickWidget("GP_Menu", gcWindow_GameMenu::kResumeId);
    player.waitGone("GP_Menu");

    // Lost with no life left: the retry of the second chance finds no life and offers the way out.
    mark(player, "lost without lives");
    run::loseByErrors(player);
    player.waitShown("Confirm_SecondChance");
    player.act([&] { seen.livesAfterLoss = lives(); });
    player.clickWidget("Confirm_SecondChance", kYes);
    player.waitShown("confirm_restart_health_is_empty");
    player.act([&] { seen.noLivesConfirm = true; });
    player.capture("lives_confirm_restart_health_is_empty");
    player.clickWidget("confirm_restart_health_is_empty", kNo);
    player.waitShown("Levels");
    player.waitShown("Heart");
    player.waitFor([] { return !test::isVisible(gcGame::kFadeTransition); });
    player.act([&] { seen.levelAfterNoLives = gameplay().isActive(); });

    // The level list starts nothing without a life: it asks, and yes opens the shop.
    mark(player, "level list without lives");
    run::clickAt(player, [](int& x, int& y) { return run::levelCardPoint(0, x, y); });
    player.waitShown("confirm_health_is_empty");
    player.act([&] { seen.cardRefused = true; });
    player.capture("lives_confirm_health_is_empty");
    player.clickWidget("confirm_health_is_empty", kYes);
    player.waitShown("Shop");
    player.act([&] {
        seen.levelStartedWithoutLives = gameplay().isActive() || test::isVisible("GP_Start");
        seen.shopAfterRefusal = true;
    });
    player.clickWidget("Shop", gcWindow_Shop::kClose);
    player.waitGone("Shop");
    player.waitFrames(70);
    player.act([&] { seen.barEmpty = heartBar(); });
    player.capture("lives_bar_empty");

    // A refill period later (the player was away from the window): a life is back.
    mark(player, "refill by the clock");
    player.act([&clock] { clock.advance(profile()->health().refillPeriod()); });
    focus(player, SDL_WINDOWEVENT_FOCUS_LOST);
    focus(player, SDL_WINDOWEVENT_FOCUS_GAINED);
    player.waitFor([] { return heartBar().lives == L"1"; });
    player.act([&] { seen.barRefilled = heartBar(); });
    player.capture("lives_bar_refilled");

    // Three seconds short of the next one: the bar counts them down and the life comes.
    mark(player, "refill by the countdown");
    player.act([&clock] { clock.advance(profile()->health().refillPeriod() - 3); });
    focus(player, SDL_WINDOWEVENT_FOCUS_LOST);
    focus(player, SDL_WINDOWEVENT_FOCUS_GAINED);
    player.waitFor([] { return heartBar().timer == L"00:02" || heartBar().timer == L"00:03"; });
    player.act([&] { seen.barCountdown = heartBar(); });
    player.capture("lives_bar_countdown");
    player.act([&clock] { clock.advance(3); });
    player.waitFor([] { return heartBar().lives == L"2"; });
    player.act([&] { seen.barAfterCountdown = heartBar(); });

    // Out through the title.
    mark(player, "exit");
    player.clickWidget("Sidebar", 5);
    player.waitShown("Packs");
    player.waitFor([] { return !test::isVisible(gcGame::kFadeTransition); });
    player.clickWidget("Sidebar", 5);
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] { seen.livesAtExit = lives(); });
    run::exitFromTitle(player);

    ASSERT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck()) << "stuck after " << stage;

    EXPECT_TRUE(seen.shopOverPausedMenu) << "the shop opens over the paused level and its menu";
    EXPECT_TRUE(seen.menuAfterShop) << "closing the shop returns to the pause menu";
    EXPECT_TRUE(seen.pausedAfterShop);
    EXPECT_EQ(seen.livesAtStart, 5);
    EXPECT_EQ(seen.errorsBeforeRestart, 1);
    EXPECT_GE(seen.openedBeforeRestart, 2u);
    EXPECT_EQ(seen.livesAfterRestart, 4) << "a restart costs a life";
    EXPECT_EQ(seen.savedAfterRestart.lives, 4) << "and is saved at once";
    EXPECT_EQ(seen.errorsAfterRestart, 0);
    EXPECT_EQ(seen.openedAfterRestart, 0u) << "the restarted level starts from an empty board";
    EXPECT_EQ(seen.levelAfterRestart, seen.level);

    EXPECT_TRUE(seen.focusMenu);
    EXPECT_TRUE(seen.focusPaused);
    EXPECT_EQ(seen.musicWithoutFocus, 0.0f);
    EXPECT_EQ(seen.savedAtFocusLoss.lives, 4);
    EXPECT_NEAR(seen.savedAtFocusLoss.countdown, seen.countdownAtFocusLoss, 0.5)
        << "the save at the focus loss holds the countdown as it ran";
    EXPECT_LT(seen.savedAtFocusLoss.countdown, static_cast<double>(seen.savedAfterRestart.countdown));
    EXPECT_TRUE(seen.menuAfterFocus) << "the focus coming back leaves the pause menu up";
    EXPECT_TRUE(seen.pausedAfterFocus);
    EXPECT_GT(seen.musicWithFocus, 0.0f);

    EXPECT_EQ(seen.livesAfterRestarts, 0);
    EXPECT_FALSE(seen.restartWithoutLives) << "no restart without a life";
    EXPECT_EQ(seen.livesAfterLoss, 0);
    EXPECT_TRUE(seen.noLivesConfirm);
    EXPECT_FALSE(seen.levelAfterNoLives);
    EXPECT_TRUE(seen.cardRefused);
    EXPECT_FALSE(seen.levelStartedWithoutLives);
    EXPECT_TRUE(seen.shopAfterRefusal);

    EXPECT_EQ(seen.barEmpty.lives, L"0");
    EXPECT_TRUE(aboutHalfAnHour(seen.barEmpty.timer)) << "the first life is due a refill period after the first loss, not "
                                                      << QEL::wideToUtf8(seen.barEmpty.timer);
    EXPECT_EQ(seen.barRefilled.lives, L"1");
    EXPECT_TRUE(aboutHalfAnHour(seen.barRefilled.timer)) << QEL::wideToUtf8(seen.barRefilled.timer);
    EXPECT_EQ(seen.barCountdown.lives, L"1");
    EXPECT_EQ(seen.barAfterCountdown.lives, L"2");
    EXPECT_EQ(seen.livesAtExit, 2);
    const Saved atExit = savedHealth(saveFolder() / "players.xml");
    EXPECT_EQ(atExit.lives, 2);
    EXPECT_EQ(atExit.losses, 3u) << "three lost lives still to come back";

    // Started again three refill periods later: every life is back, in the bar and on disk.
    Bar barAgain;
    std::wstring fullText;
    clock.advance(3 * seen.period);
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.clickWidget("Title", 1);
    player.waitShown("Packs");
    player.waitShown("Heart");
    player.waitFrames(10);
    player.act([&] {
        barAgain = heartBar();
        fullText = test::runningServices()->strings.getWide("label_lives_full");
    });
    player.capture("lives_bar_full_again");
    player.clickWidget("Sidebar", 5);
    run::exitFromTitle(player);

    ASSERT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck()) << "stuck after " << stage;
    EXPECT_EQ(barAgain.lives, L"5");
    EXPECT_EQ(barAgain.timer, fullText);
    EXPECT_EQ(fullText, L"Full");
    const Saved again = savedHealth(saveFolder() / "players.xml");
    EXPECT_EQ(again.lives, 5);
    EXPECT_EQ(again.losses, 0u);
}

// The shipped coins edition: no store, the shop sells lives for coins. The last life lost in a
// level, the question's "Shop" opens the shop over the level list; a refill bought there with the
// coins won fills the lives, and the level list then starts a level again.
TEST_F(LivesRun, TheShopAnswerAfterTheLastLifeOpensTheCoinsShop) {
    useEdition("pc_coins");
    test::GamePlayer player;
    player.setPassLimit(60 * 300);
    struct Seen {
        bool shopAfterAnswer = false;
        bool levelsUnderShop = false;
        bool levelAfterAnswer = true;
        std::int32_t livesInShop = -1;
        std::int32_t livesAfterRefill = -1;
        std::int32_t moneySpent = -1;
        bool levelStartsAgain = false;
    } seen;

    run::startFirstLevel(player, "Oda");
    mark(player, "last life");
    // Without the coins for a second chance, none is offered.
    player.act([] {
        profile()->health().setLives(1);
        profile()->statistic().setInt("money", 0);
    });
    run::loseByErrors(player);
    run::waitShownPastTrophies(player, "confirm_restart_health_is_empty");
    player.act([] { profile()->addStatistic("money", 500); });
    player.capture("lives_coins_no_lives");
    player.clickWidget("confirm_restart_health_is_empty", kYes);
    player.waitShown("Shop");
    player.waitFor([] { return !test::isVisible(gcGame::kFadeTransition); });
    player.act([&] {
        seen.shopAfterAnswer = true;
        seen.levelsUnderShop = test::isVisible("Levels");
        seen.levelAfterAnswer = gameplay().isActive();
        seen.livesInShop = lives();
    });
    player.capture("lives_coins_shop");

    mark(player, "refill");
    auto before = std::make_shared<std::int32_t>(-1);
    player.act([before] { *before = run::money(); });
    run::clickShopBuy(player, "life_refill");
    player.waitFor([before] { return run::money() != *before; });
    player.act([&seen, before] {
        seen.livesAfterRefill = lives();
        seen.moneySpent = *before - run::money();
    });
    player.clickWidget("Shop", gcWindow_Shop::kClose);
    player.waitGone("Shop");

    mark(player, "level again");
    run::startLevelFromList(player, 0, true);
    player.act([&] { seen.levelStartsAgain = gameplay().isActive(); });
    player.quit();

    ASSERT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck()) << "stuck after " << stage;
    EXPECT_TRUE(seen.shopAfterAnswer);
    EXPECT_TRUE(seen.levelsUnderShop);
    EXPECT_FALSE(seen.levelAfterAnswer);
    EXPECT_EQ(seen.livesInShop, 0);
    EXPECT_EQ(seen.livesAfterRefill, 5);
    EXPECT_EQ(seen.moneySpent, 120);
    EXPECT_TRUE(seen.levelStartsAgain);
    EXPECT_EQ(savedHealth(saveFolder() / "players.xml").lives, 5);
}

}  // namespace

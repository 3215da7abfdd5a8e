#pragma once
// The game object: one for the whole run, built at the end of the application context's start-up
// and never deleted. It owns the puzzle screen, the game's own cursor, the template profile (every
// new profile is a copy of it), the purchase state with its animation and the ad queues. It is the
// delegate of the in-app store, the ads, the player manager and the game centre, and hears the
// option events 0 to 3.
//
// Threads: the set-up (init, then activateMenuWindows) runs on the loader thread and does only
// file, XML, decoding and repository work there; textures made meanwhile are uploaded by the GPU
// device on the main thread. Whatever touches the window, the system cursor, the window mode or
// the sound volumes goes through `mainThread()`: run at once on the main thread, queued on any
// other, and drained at the start of every update (while loading, the loading frame drains it
// through runMainThreadTasks).
// Everything else runs on the main thread.

#include "engine/core/events.h"
#include "engine/graphics/cursor.h"
#include "engine/graphics/sprite.h"
#include "game/app/ad_manager.h"
#include "game/app/game_center.h"
#include "game/app/game_profile.h"
#include "game/app/main_thread_queue.h"
#include "game/app/pack_list.h"
#include "game/app/profiles.h"
#include "game/app/purchases.h"
#include "game/play/gameplay.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class gcAppContext;
class gcAppServices;
class JCFontLibrary;
class JCStringTable;
class JCStoreItem;
class JCWindow;
class JCWindowManager;

// What the game does to the display: the system cursor and the window mode. Main thread only.
class gcGameDisplay {
public:
    virtual ~gcGameDisplay() = default;
    // One step of the system cursor's display count (os::showCursor); the new count.
    virtual int showCursor(bool show);
    // The context's window mode.
    virtual void applyVideoMode();
};

// The tutorial manager as the game object and the puzzle screen reach it (the set-up installs
// gcTutorialManager). Null: the set-up skips its step and the puzzle screen's tutorial operations
// do nothing.
class gcTutorials {
public:
    virtual ~gcTutorials() = default;
    // The tutorial pages of the tutorial packs, with the edition's page postfix.
    virtual void load(JCPackList& packs, JCWindowManager& windows, const std::string& postfix) = 0;
    // Shows the step of the tutorial of that level name.
    virtual void showStep(const std::string& levelName, std::int32_t step) = 0;
    virtual void end() = 0;
    virtual void restart() = 0;
    virtual void nextStep() = 0;
};

class gcGame : public QEL::JC_IGP_DELEGATE,
               public JIAdDelegate,
               public JIPlayerManagerDelegate,
               public JCGameCenter_Delegate,
               public QEL::gListener {
public:
    // Window names of the menu screens.
    static constexpr const char* kFadeTransition = "Fade_Transition";
    // The notices: progress that cannot be saved, and what became of the saved profiles.
    static constexpr const char* kSaveFailed = "Save_Failed";
    static constexpr const char* kPlayersNotice = "Players_Notice";
    // The widest line of a notice's text, in pixels: what its card holds inside its padding.
    static constexpr std::int32_t kNoticeWidth = 504;
    // A notice's widgets: the save folder's label under the message.
    static constexpr std::int32_t kNoticeFolderId = 5;
    // The middle of the room a notice's card has between its title and its button.
    static constexpr float kNoticeMiddle = 374.0f;

    // The context's game: its services and maps must exist (the context has read its edition and
    // its gameplay map); the puzzle screen is built and joins the dispatcher, then the game.
    gcGame();
    explicit gcGame(gcAppContext& context);
    ~gcGame() override;
    gcGame(const gcGame&) = delete;
    gcGame& operator=(const gcGame&) = delete;

    // ------------------------------------------------------------ set-up (loader thread)
    // The set-up in its fixed order: template player, packs, sounds, trophies, fonts, saved
    // profiles, in-app store, ads, tutorials, store catalogue, leaderboard, cursor (desktop), window
    // list, purchase animation, the puzzle screen's documents. A missing required document ends the
    // process (fatal load error); false when a loader fails, and the later steps do not run.
    bool init();
    // Without "inapp" in the edition: true and nothing. Otherwise data.xml's "purchase": its
    // "animation" and "background", textures taken; false when either document part is missing.
    bool loadPurchaseAnimation();

    // ------------------------------------------------------------ frame and input (main thread)
    void update();
    void draw();
    std::int32_t onKeyDown(std::int32_t key);
    std::int32_t onKeyUp(std::int32_t key);
    std::int32_t onMouseMove();

    // ------------------------------------------------------------ commands and navigation
    // "gameplay::..." to the puzzle screen, "windows::open::<name>" and "windows::close::<name>" to
    // the window manager; anything else is ignored.
    void sendCommand(const std::string& text);
    // The tokens after "windows": the verb and the window name; fewer than two are ignored.
    void windowsCommand(const std::deque<std::string>& tokens);
    void openPacks();
    void openLevels(bool immediate);
    void openTrophies();
    void openTutorials();
    // Closes a running level, then shows the bars.
    void showMenuBars();
    void hideMenuBars();
    // Hides the level list and the bars; the closure runs once the first visible bar has hidden,
    // or at once when no bar is visible.
    void hideLevelScreen(Closure<void()> closure);
    // Hides the screen pairs other than the one of that screen name.
    void hideOtherScreens(const std::string& name);
    // The menu windows' resources in (end of the set-up) and out (shut-down). Always true.
    bool activateMenuWindows();
    bool deactivateMenuWindows();

    // ------------------------------------------------------------ ads
    // The ad policy. Providers are asked through the ad manager's wrappers, each looked up first:
    // no provider initialises in this program, so the requests only turn the queues.
    // A full-screen ad; before the game centre has reported, only remembered as pending.
    void showAd(const std::string& placement);
    // A banner, unless the run has its no-ads flag (then not even the current banner is hidden).
    void showBannerAd();
    void hideBanner();
    void showVideoAd();
    // The ad delegate.
    void onAdReward(std::int32_t amount, std::intptr_t extra) override;
    void onAdOpened() override;
    void onAdHidden() override;
    void onAdClosed(std::int32_t provider) override;
    void onGameplayAd(std::int32_t provider, std::int32_t mode) override;
    void onAdNext(std::int32_t provider, bool flag) override;
    void onOfferAvailable(std::int32_t provider) override;
    // The game centre's status reports: ads are ready; a pending full-screen ad is asked for again.
    void onGameCenterStatus1() override;
    void onGameCenterStatus2() override;
    // The manager whose wrappers the ad policy asks (tests); null restores the process-wide one.
    void setAdManager(JCAdManager* ads);
    JCAdManager& adManager() const { return *ads_; }
    const std::vector<std::int32_t>& fullScreenAdQueue() const { return fullScreenAds_; }
    const std::vector<std::int32_t>& bannerAdQueue() const { return bannerAds_; }

    // ------------------------------------------------------------ starting a level
    // Starts the level of that id ("<pack folder>.<level stem>"): selects it, loads it onto the
    // puzzle screen with its resources, empties the show queue, then asks "GP_Tutorial_Question"
    // before the first level when no tutorial was played (the level waits paused), or shows the
    // tutorial's step 0 in a tutorial pack, or queues "GP_Start"; "levelshow" plays. Trophies still
    // waiting to be announced (won by the level just finished) are shown over it. False, with no
    // window and no sound, when the level cannot be loaded.
    bool startLevel(const std::string& levelId);
    // The answer to "GP_Tutorial_Question": 1 opens the tutorials; any other answer starts the level.
    void onTutorialQuestionAnswer(std::int32_t answer);
    // The current level is the first of the first normal pack and no tutorial pack was played.
    bool isFirstLevelBeforeTutorial() const;

    // ------------------------------------------------------------ profiles, options, saving
    // The pack progress of the profile that stops being current goes into it, so that the next
    // profile's progress cannot replace what it has not saved yet.
    void onCurrentPlayerLeaving(JCPlayerManager* manager, JCPlayer* outgoing) override;
    // The new current profile: its lives brought up to date with the wall clock, its cursor, window
    // mode, volumes and pack progress applied, its statistics heard, every window refreshed.
    void onCurrentPlayerChanged(JCPlayerManager* manager, JCPlayer* player) override;
    void onPlayersLoaded(JCPlayerManager* manager) override;
    // Reads the saved profiles of the save folder (the player manager tells this object).
    void loadPlayers();
    // A new profile copied from the template; null when the name is taken.
    gcPlayer* createPlayer(const std::wstring& name);
    // Deletes the profile of that name; when it was the current one, none is current and every
    // window shows so. False when no profile has the name.
    bool removePlayer(const std::wstring& name);
    // Option events 0 to 3.
    void applySoundVolume();
    void applyMusicVolume();
    void applyVideoMode();
    void applyCursor();
    void showSystemCursor(bool show);
    void onStatisticChanged(const std::string& key, JCProperty* property);
    void loseLife();
    // Pack progress into the current profile, the players file, the settings file. The first save
    // of a run that fails tells the player (kSaveFailed, with the folder and the reason); the game
    // goes on.
    void saveAll();
    // Shows the text in the notice window of that name (its message, broken into lines its card
    // holds), and under it, in the note style, the save folder when one is given. From any
    // thread: notices wait until loading has ended and, one after another, until the notice before
    // has been closed.
    void tellPlayer(const std::string& window, const std::wstring& text, const std::string& folder = {});
    // Shut-down: the cursor, the level, the windows', fonts', purchase animation's and sounds'
    // resources go; then everything is saved.
    void releaseResources();

    // ------------------------------------------------------------ trophies
    // After a won level: the tutorial (which also marks the profile as having passed it), each
    // normal pack's completion, then the streaks, the best time, the perfect levels and the money.
    // Every trophy won here is rewarded. Needs a current profile.
    void updateTrophies();
    // A profile became current: every trophy is derived again from its progress and statistics,
    // silently (no money, no window). Nothing for null or for the profile checked last time.
    void checkTrophies(JCPlayer* player);
    // Rewards one achieved trophy: its bonus to the current profile (none without one), the trophy
    // announced by "Trophy_Get", then the trophy of all trophies looked at. False for an unknown
    // name.
    bool onTrophyAchieved(const std::string& name);
    // Every trophy but the trophy of all trophies is achieved (true for none).
    bool allTrophiesAchieved() const;
    // Queues the announcements of the trophies won during the level (after the window queued last).
    void releaseAnnouncements();
    // Shows the announcement when it still has trophies to show and is not up.
    void showWaitingAnnouncement();

    // ------------------------------------------------------------ store
    // Starts buying the product of that name. Refused (false, nothing happens) without a current
    // profile, for an unknown product and without a store: the store's update runs only with a
    // current profile, so such a purchase would never end and hold the input for good.
    bool purchase(const std::string& productName);
    void onProductsReceived() override;
    void onPurchaseStarted() override;
    void onPurchaseFinished(QEL::JS_IGP_PRODUCT* product, bool ok) override;
    void onPurchaseSucceeded(QEL::JS_IGP_PRODUCT* product) override;
    // The int result closure of "purchase_success". The product was applied and saved when the
    // purchase succeeded (a paid item must not wait for the window, which a quit or a crash may
    // never close); one still pending is applied and saved here. Then the shop is refreshed.
    void applyPurchase(std::int32_t result);
    // What a product gives, by its name, whether the store sold it or the shop sold it for money:
    // "pack..." unlocks every normal pack selling it, "life_refill" brings every lost life back,
    // "life..." and "error..." raise the profile's next tier of "life" or "error" ("life" also
    // brings every life and rewards the lives trophy when it is won), "second_chance" grants the
    // second chance and one life. The profile products without a current profile do nothing. Not
    // saved here. False for a name that is none of these.
    bool applyProduct(const std::string& name);
    // The edition sells through the store (its "inapp" names the products); otherwise the shop
    // sells everything for the money earned in play.
    bool sellsThroughStore() const;
    // Buys the catalogue entry with the current profile's money: when the profile has its price,
    // the price is paid, the entry's product applied (an entry that is no product sets the
    // profile's item of its name to its value and tells the puzzle screen), and everything saved.
    // False, and nothing happens, without a profile or without the money.
    bool buyWithMoney(const JCStoreItem& entry);
    // The store entry of that name the current profile may still buy; null without a profile.
    JCStoreItem* findStoreItem(const std::string& name) const;

    // ------------------------------------------------------------ state
    gcGameplay& gameplay() { return gameplay_; }
    JCCursor& cursor() { return cursor_; }
    gcPlayer& templatePlayer() { return templatePlayer_; }
    gcAppServices& services() { return *hub_; }
    gcAppContext& context() { return context_; }
    gcMainThreadQueue& mainThread() { return mainThread_; }
    // Runs what the loader thread handed over; main thread.
    void runMainThreadTasks() { mainThread_.drain(); }

    bool isPurchaseRunning() const { return purchaseRunning_; }
    bool isPurchaseSucceeded() const { return purchaseSucceeded_; }
    QEL::JS_IGP_PRODUCT* purchasedProduct() const { return purchasedProduct_; }
    QEL::G_ANIMATION& purchaseAnimation() { return purchaseAnimation_; }
    QEL::G_SPRITE& purchaseBackground() { return purchaseBackground_; }
    bool isPurchasePending() const { return purchasePending_; }
    bool adsReady() const { return adsReady_; }
    bool adPending() const { return adPending_; }

    // Replaces the display (tests); null restores the system's.
    void setDisplay(gcGameDisplay* display);
    // The tutorial manager; the set-up installs the game's own (talking to this object) unless one
    // was set before. Null: none.
    void setTutorials(gcTutorials* tutorials) { tutorials_ = tutorials; }
    gcTutorials* tutorials() const { return tutorials_; }

private:
    // The puzzle screen's view of the windows, the tutorial and the navigation.
    class Screens final : public gcGameplayScreens {
    public:
        explicit Screens(gcGame& game) : game_(game) {}
        bool showFadeTransition(std::function<void()> onShown) override;
        void hideFadeTransition() override;
        void showShop() override;
        void openLevels() override;
        void endTutorial() override;
        void restartTutorial() override;
        void nextTutorialStep() override;
        bool showConfirmation(const std::string& name, std::function<void()> onShown, float showDelay,
                              std::function<void(std::int32_t)> onAnswer, const std::string& price) override;
        bool showResult(const std::string& name, const gcLevelResult* result) override;
        bool enqueueWindow(const std::string& name) override;

    private:
        void onFadeShown();
        void onConfirmShown();
        void onConfirmAnswer(std::int32_t answer);

        gcGame& game_;
        std::function<void()> fadeShown_;
        JCWindow* confirmWindow_ = nullptr;
        std::function<void()> confirmShown_;
        std::function<void(std::int32_t)> confirmAnswer_;
    };

    // The puzzle screen's view of the game's services around a level.
    class Services final : public gcGameplayGame {
    public:
        explicit Services(gcGame& game) : game_(game) {}
        void saveAll() override { game_.saveAll(); }
        void loseLife() override { game_.loseLife(); }
        void updateTrophies() override;
        void updateHintTrophy(std::uint32_t hintUse) override;
        bool secondChanceExists() const override;
        bool secondChanceValid() const override;
        std::string secondChancePrice() const override;
        void buySecondChance() override;

    private:
        gcGame& game_;
    };

    static gcGameplayLinks makeLinks(gcGame& game);
    bool desktop() const;
    gcPlayer* currentPlayer() const;
    // Hides (false) or shows (true) the system cursor until its count says so.
    void settleSystemCursor(bool show);
    // The profile's (or, without one, the template's) cursor, window mode and volumes, on the main
    // thread.
    void applyPlayerSettings(const JCPlayer* player, bool videoMode);
    // Every loaded window's onRefresh, on the main thread; asked on the loader thread, at the next
    // update.
    void refreshWindows();
    // The opening of a level just loaded: the tutorial question, the tutorial's first step or
    // the start window (see startLevel).
    void openLevel(const JCPropertyMap& level);
    // Queues "GP_Start" (shown at once when the queue is empty) and plays "levelshow".
    void showLevelStart();
    static void tutorialQuestionAnswered(void* game, std::int32_t answer);
    // The tutorial manager with this object as its host.
    void installTutorials();
    static void onStatisticListener(std::intptr_t game, const std::string& key, JCProperty* property);
    // The text of that strings key filled with the detail (the save folder left out of it); the
    // folder itself goes on a line of its own under the text.
    std::wstring noticeText(const char* key, const std::string& detail, const std::string& folder) const;
    // The save failure notice of that strings key with the reason; once a run.
    void tellSaveFailure(const char* key, const std::string& folder, const std::string& reason);
    // Main thread: the next waiting notice, when none is up.
    void showNextNotice();
    // Applies and saves the purchased product when it is still pending.
    void applyPendingPurchase();
    // The provider's wrapper, or null.
    JIAdWrapper* adWrapper(std::int32_t provider) const;
    // Takes providers from the back of the queue until one has a wrapper, which shows an ad of the
    // mode; then drops the back entry once more (the provider asked).
    void showFromQueue(std::vector<std::int32_t>& queue, std::int32_t mode, const std::string& placement);

    gcAppContext& context_;
    gcAppServices* hub_;     // not owned
    JCFontLibrary* fonts_;   // the hub's
    JCStringTable* strings_; // the hub's
    gcMainThreadQueue mainThread_;
    std::atomic<bool> windowsRefreshPending_{false};
    std::mutex noticesLock_;
    struct Notice {
        std::string window;
        std::wstring text;
        std::string folder;
    };
    std::deque<Notice> notices_;  // under the lock
    std::atomic<bool> saveFailureTold_{false};
    gcGameDisplay* display_;
    gcTutorials* tutorials_ = nullptr;
    gcPackListProgress progress_;
    gcCurrentGameplayPlayer playerView_;
    Screens screens_;
    Services services_;

    gcGameplay gameplay_;
    JCCursor cursor_;
    gcPlayer templatePlayer_;
    bool purchaseRunning_ = false;
    bool purchaseSucceeded_ = false;
    bool purchasePending_ = false;  // the purchased product is still to be applied
    bool adsReady_ = false;
    bool adPending_ = false;
    QEL::G_ANIMATION purchaseAnimation_;
    QEL::G_SPRITE purchaseBackground_;
    JCAdManager* ads_ = &JCAdManager::instance();  // not owned
    std::vector<std::int32_t> fullScreenAds_;
    std::vector<std::int32_t> bannerAds_;
    QEL::JS_IGP_PRODUCT* purchasedProduct_ = nullptr;  // not owned
    std::uint64_t checkedPlayer_ = 0;     // the serial of the profile checkTrophies saw last; 0: none
    std::int32_t heldAnnouncements_ = 0;  // trophies won in the running level, not yet queued
};

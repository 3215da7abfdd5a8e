/*
 * Builds and runs the game object that sits on top of the application context. The constructor
 * takes the context's services, builds the puzzle screen from links back into the game, and
 * registers the game as an event listener and as the hub's game. init then loads the documents in
 * a fixed order, and any failure goes through the context's failSetUp. Each frame, update, draw
 * and input reach the windows and then the puzzle screen, and a running purchase animation holds
 * back everything else. Delegate callbacks from the profiles, the in-app store and the ads change
 * the game's state, and every purchase, whether paid in the store or with money, ends in
 * applyProduct. releaseResources, which the context's release hook calls, undoes the loads, saves,
 * and detaches the process-wide delegates.
 */
#include "game/app/game.h"

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/core/text.h"
#include "engine/os/window.h"
#include "engine/platform/main_window.h"
#include "engine/platform/sound_groups.h"
#include "engine/resources/repository.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/window.h"
#include "game/app/app_context.h"
#include "game/play/puzzle_screen.h"
#include "game/screens/game_finish.h"
#include "game/screens/offerwall.h"
#include "game/screens/tutorial.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Repository names of the fixed documents; the data document is read only for the purchase
// animation and names the file in that step's set-up failure.
const char* const kSoundDocument = "data/share/main/other sound.xml";
const char* const kFontDocument = "data/share/font fonts.xml";
const char* const kCursorDocument = "data/share/main/other gCursor.xml";
const char* const kDataDocument = "data data.xml";

// An edition key's text, or an empty string when the edition has no such key, so callers can test
// emptiness instead of presence.
std::string editionText(const JCPropertyMap& edition, const char* key) {
    const JCProperty* property = edition.find(key);
    return property != nullptr ? property->text() : std::string();
}

// An absent key yields empty text, which goes through stringToBool like any other value.
bool editionFlag(const JCPropertyMap& edition, const char* key) {
    return QEL::stringToBool(editionText(edition, key));
}

// Every document load in this file goes through the engine's repository, which must exist before
// the game does anything.
QEL::JC_REPOSITORY& repository() {
    return *QEL::gEngineObjects.repository;
}

// The named document, held until given back; the fatal load error, captioned with the caption,
// when it cannot be had.
pugi::xml_document* requireXml(const std::string& name, const std::string& caption) {
    pugi::xml_document* document = repository().acquireXml(name);
    if (document == nullptr) {
        QEL::fatalLoadError(caption);
    }
    return document;
}

// One display shared by every game object that has none of its own; setDisplay(nullptr) falls back
// to it.
gcGameDisplay& systemDisplay() {
    static gcGameDisplay display;
    return display;
}

// The context makes the game object as the last step of its start-up and has it release its
// resources and save at shut-down. The game objects live until the process ends (one a run of the
// context), kept here once their context has let them go.
const bool gameHooksInstalled = [] {
    // Runs once, during static initialisation of this file, so the hooks are filled in as soon as
    // the program that contains this file starts.
    gcAppContext::GameHooks& hooks = gcAppContext::gameHooks();
    hooks.create = [](gcAppContext& context) -> gcGame* { return new gcGame(context); };
    // The game drops its textures, sounds and delegates and saves before it is parked; the pointer
    // is kept in a vector that is never freed, so the object is never deleted.
    hooks.release = [](gcGame* game) {
        game->releaseResources();
        static auto* released = new std::vector<gcGame*>;
        released->push_back(game);
    };
    return true;
}();

}  // namespace

// ------------------------------------------------------------------------------------ display

int gcGameDisplay::showCursor(bool show) {
    // Hands back whatever counter the platform returns; settleSystemCursor loops on that value.
    return os::showCursor(show);
}

void gcGameDisplay::applyVideoMode() {
    gcAppContext::instance()->applyVideoMode();
}

// ------------------------------------------------------------------------------------ construction

gcGameplayLinks gcGame::makeLinks(gcGame& game) {
    // Every field points into the game or its hub, and the lambdas capture the game by reference,
    // so the links are only valid while this game object lives.
    gcAppServices& hub = *game.hub_;
    gcGameplayLinks links;
    links.events = &hub.events;
    links.edition = &game.context_.edition();
    links.gameplay = &game.context_.gameplay();
    links.fonts = &hub.fonts;
    links.sounds = &hub.sounds;
    links.strings = &hub.strings;
    links.currentPlayer = [&game]() { return game.playerView_.get(); };
    links.progress = &game.progress_;
    links.screens = &game.screens_;
    links.game = &game.services_;
    links.sendCommand = [&game](const std::string& text) { game.sendCommand(text); };
    links.windows = &hub.windows;
    return links;
}

// The default constructor uses the process-wide context, which is built on first use.
gcGame::gcGame() : gcGame(*gcAppContext::instance()) {}

// The member initialisers depend on declaration order: hub_ must be set before fonts_, strings_,
// progress_ and playerView_ read it, and the gameplay gets three separate link sets, one for
// itself, one for its clues and one for its frame maker.
gcGame::gcGame(gcAppContext& context)
    : context_(context),
      hub_(context.services()),
      fonts_(&hub_->fonts),
      strings_(&hub_->strings),
      display_(&systemDisplay()),
      progress_(hub_->packs),
      playerView_(hub_->players),
      screens_(*this),
      services_(*this),
      gameplay_(makeLinks(*this), makePuzzleClues(makeLinks(*this)), puzzleFrameMaker(makeLinks(*this))) {
    // The puzzle controls get a fourth link set, attached after the gameplay object exists.
    attachPuzzleControls(gameplay_, makeLinks(*this));
    // The four apply methods are registered as handlers under indices 3 down to 0.
    addHandler(3, Closure<void()>::member<&gcGame::applyCursor>(this));
    addHandler(2, Closure<void()>::member<&gcGame::applyVideoMode>(this));
    addHandler(1, Closure<void()>::member<&gcGame::applyMusicVolume>(this));
    addHandler(0, Closure<void()>::member<&gcGame::applySoundVolume>(this));
    hub_->events.addListener(this);
    // The hub now points back at this game; the destructor clears it only if no later game has
    // replaced it.
    hub_->game = this;
}

gcGame::~gcGame() {
    // The tutorial manager is a process-wide singleton, so it is reset only if this game is the
    // one that installed itself in it.
    if (tutorials_ == &gcTutorialManager::instance()) {
        gcTutorialManager::instance().reset();
    }
    if (hub_ != nullptr) {
        if (hub_->game == this) {
            hub_->game = nullptr;
        }
        hub_->events.removeListener(this);
        // Each delegate is detached only when it is still this game, so destroying an old game
        // never unhooks a newer one.
        if (hub_->players.delegate() == this) {
            hub_->players.setDelegate(nullptr);
        }
    }
    if (QEL::JC_IGP_MANAGER::instance().delegate() == this) {
        QEL::JC_IGP_MANAGER::instance().setDelegate(nullptr);
    }
    if (ads_->delegate() == this) {
        ads_->setDelegate(nullptr);
    }
    purchaseAnimation_.releaseTexture();
    purchaseBackground_.releaseTexture();
}

void gcGame::setDisplay(gcGameDisplay* display) {
    // A null display selects the shared system display, so display_ is never null.
    display_ = display != nullptr ? display : &systemDisplay();
}

bool gcGame::desktop() const {
    return !context_.isMobilePlatform();
}

gcPlayer* gcGame::currentPlayer() const {
    // Null when there is no current profile or when it is not a gcPlayer.
    return dynamic_cast<gcPlayer*>(hub_->players.current());
}

// ------------------------------------------------------------------------------------ set-up

bool gcGame::init() {
    const JCPropertyMap& edition = context_.edition();
    gcAppServices& hub = *hub_;

    // 1. The template profile.
    const std::string playerName = editionText(edition, "player");
    {
        // The profile document's name is also the caption of the fatal load error.
        pugi::xml_document* document = requireXml(playerName, playerName);
        templatePlayer_.loadXml(document->document_element());
        repository().releaseXmlByHandle(document);
    }

    // 2. The packs.
    if (!hub.packs.load(strings_, editionText(edition, "pack_item"))) {
        // failSetUp records the step and the file and returns false, and the remaining steps are
        // skipped.
        return context_.failSetUp("loading the packs", editionText(edition, "pack_item"));
    }

    // 3. The sound groups; the effects and the music are loaded now.
    {
        pugi::xml_document* document = requireXml(kSoundDocument, kSoundDocument);
        hub.sounds.load(document->child("sound"));
        // Only these two groups have their sounds acquired now; other groups in the document are
        // just registered.
        for (const char* group : {"music", "sounds"}) {
            if (JCSoundGroup* sounds = hub.sounds.find(group)) {
                sounds->acquireSounds();
            }
        }
        repository().releaseXmlByHandle(document);
    }

    // 4. Trophies; 5. fonts.
    if (!hub.trophies.load(editionText(edition, "trophies"))) {
        return context_.failSetUp("loading the trophies", editionText(edition, "trophies"));
    }
    if (!fonts_->load(kFontDocument)) {
        return context_.failSetUp("loading the fonts", kFontDocument);
    }

    // 6. The store catalogue: required. Read before the profiles, whose counts it bounds.
    const std::string store = editionText(edition, "store");
    // An edition without a "store" entry goes to the fatal load error before any read is
    // attempted.
    if (store.empty()) {
        QEL::fatalLoadError(store);
    }
    {
        pugi::xml_document* document = requireXml(store, store);
        hub.storeItems.load(document->document_element());
        repository().releaseXmlByHandle(document);
    }

    // 7. The saved profiles; what became of them is told once the game is up.
    hub.players.setDelegate(this);
    hub.players.setNotice([this](const std::string& text) {
        std::fprintf(stderr, "Player profiles: %s\n", text.c_str());
        // The notice is logged at once, but the player is told through tellPlayer, which takes the
        // save folder as its second argument.
        tellPlayer(kPlayersNotice, noticeText("players_notice_text", text, context_.savePath()), context_.savePath());
    });
    loadPlayers();

    // 8. The in-app store.
    const std::string inapp = editionText(edition, "inapp");
    if (!inapp.empty()) {
        pugi::xml_document* document = requireXml(inapp, inapp);
        // The store is given the native main window when there is one, or null otherwise.
        void* window = QEL::gEngineObjects.mainWindow != nullptr ? QEL::gEngineObjects.mainWindow->nativeHandle()
                                                                  : nullptr;
        QEL::JC_IGP_MANAGER& store = QEL::JC_IGP_MANAGER::instance();
        // The store key is the engine's default one.
        store.init(document->document_element(), QEL::kDefaultStoreAppKey, window);
        store.setDelegate(this);
        repository().releaseXmlByHandle(document);
    }

    // 9. Ads.
    const std::string ad = editionText(edition, "ad");
    if (!ad.empty()) {
        pugi::xml_document* document = requireXml(ad, ad);
        JCAdManager& ads = *ads_;
        ads.setDelegate(this);
        ads.load(document->child("ad"));
        repository().releaseXmlByHandle(document);
        // A video ad is asked for as soon as the ad document has been loaded.
        showVideoAd();
    }

    // 10. The tutorial pages.
    if (tutorials_ == nullptr) {
        installTutorials();
    }
    if (tutorials_ != nullptr) {
        tutorials_->load(hub.packs, hub.windows, editionText(edition, "tutorial_postfix"));
    }

    // 11. Leaderboard names.
    const std::string leaderboard = editionText(edition, "leaderboard");
    if (!leaderboard.empty()) {
        hub.leaderboards.load(leaderboard);
    }

    // 12. The game's own cursor on the desktop.
    if (desktop() && !cursor_.load(kCursorDocument)) {
        return context_.failSetUp("loading the cursor", kCursorDocument);
    }

    // 13. Every window of the game.
    hub.windows.loadList(editionText(edition, "scenes"));

    // 14. The purchase animation.
    if (!loadPurchaseAnimation()) {
        // loadPurchaseAnimation succeeds without reading anything when the edition has no "inapp"
        // store.
        return context_.failSetUp("loading the purchase animation", kDataDocument);
    }

    // 15. The puzzle screen's documents.
    loadPuzzleScreen(gameplay_);
    return true;
}

void gcGame::installTutorials() {
    // The tutorial reaches the game only through these callbacks, which capture this game, so
    // installing it again replaces the earlier host.
    gcTutorialHost host;
    host.events = &hub_->events;
    host.send = [this](const std::string& command) { sendCommand(command); };
    host.startLevel = [this](const std::string& levelId) { return startLevel(levelId); };
    host.isCellOpen = [this](std::int32_t column, std::int32_t row) {
        // A cell counts as open only while a level is active and the board has a cell at that
        // column and row.
        const gcElement* cell = gameplay_.isActive() ? gameplay_.board().cellAt(column, row) : nullptr;
        return cell != nullptr && cell->opened;
    };
    gcTutorialManager& manager = gcTutorialManager::instance();
    manager.setHost(std::move(host));
    tutorials_ = &manager;
}

bool gcGame::loadPurchaseAnimation() {
    // Editions without a store skip the animation and later never draw it, because only the store
    // starts it.
    if (!sellsThroughStore()) {
        return true;
    }
    pugi::xml_document* document = repository().acquireXml(kDataDocument);
    if (document == nullptr) {
        return false;
    }
    const pugi::xml_node purchase = document->document_element().child("purchase");
    // A data document with no "purchase" node is given back and counts as a failure.
    if (!purchase) {
        repository().releaseXmlByHandle(document);
        return false;
    }
    purchaseAnimation_.load(purchase.child("animation"));
    purchaseBackground_.load(purchase.child("background"));
    // Textures are acquired here and released either in releaseResources, only when the edition
    // sells through the store, or in the destructor.
    purchaseBackground_.acquireTexture();
    purchaseAnimation_.acquireTexture();
    repository().releaseXmlByHandle(document);
    return true;
}

// ------------------------------------------------------------------------------------ frame

void gcGame::update() {
    // What the loader thread handed over runs first.
    mainThread_.drain();
    showNextNotice();
    // The exchange clears the flag in the same step it reads it, so a refresh asked for from the
    // loader thread runs exactly once.
    if (windowsRefreshPending_.exchange(false, std::memory_order_acq_rel)) {
        refreshWindows();
    }
    QEL::JC_IGP_MANAGER& store = QEL::JC_IGP_MANAGER::instance();
    // The store wrapper is only pumped while a profile is current.
    if (hub_->players.current() != nullptr && store.wrapper() != nullptr) {
        store.wrapper()->update();
    }
    const float frameTime = QEL::gEngineCallbacks.frameTime;
    // While a purchase runs only its animation advances: gameplay, windows, life timers and queued
    // events all wait until onPurchaseFinished clears the flag.
    if (purchaseRunning_) {
        purchaseAnimation_.update(frameTime);
        return;
    }
    gameplay_.update();
    // Trophies won in a level that was left without its finish window come now.
    if (heldAnnouncements_ > 0 && !gameplay_.isActive()) {
        releaseAnnouncements();
    }
    hub_->windows.update();
    if (gcPlayer* player = currentPlayer()) {
        // Life countdown only runs for a current gcPlayer, using the engine's frame time.
        player->health().countDown(frameTime);
    }
    // Queued events are dispatched last, after every part of the frame that could post them.
    hub_->events.dispatchQueued();
}

void gcGame::draw() {
    if (gameplay_.isActive()) {
        gameplay_.draw();
    }
    hub_->windows.draw();
    // The purchase overlay is drawn above the windows, and the store's own drawing goes on top of
    // it.
    if (purchaseRunning_) {
        purchaseBackground_.draw();
        purchaseAnimation_.draw();
        if (QEL::JC_IGP_WRAPPER_I* wrapper = QEL::JC_IGP_MANAGER::instance().wrapper()) {
            wrapper->draw();
        }
    }
    QEL::G_SPRITE* sprite = cursor_.sprite();
    const QEL::JS_POINT* mouse = QEL::gEngineCallbacks.mousePoint;
    // The game's own cursor is drawn only on the desktop, when the profile chose it and both
    // sprite and mouse position exist.
    if (desktop() && cursor_.ownCursor && sprite != nullptr && mouse != nullptr && sprite->transform != nullptr) {
        QEL::JS_TRANSFORM& transform = *sprite->transform;
        // The sprite's transform is saved and restored, so moving it to the mouse at scale 1 never
        // changes the sprite for other users.
        const QEL::JS_TRANSFORM saved = transform;
        transform.position.x = static_cast<float>(mouse->x);
        transform.position.y = static_cast<float>(mouse->y);
        transform.position.z = 0.0f;
        transform.scale = {1.0f, 1.0f, 1.0f};
        sprite->draw();
        transform = saved;
    }
}

// ------------------------------------------------------------------------------------ input

std::int32_t gcGame::onKeyDown(std::int32_t key) {
    // A running purchase swallows all input, and every input handler reports 1 either way.
    if (purchaseRunning_) {
        return 1;
    }
    // The board filters presses itself, so it hears them whatever the windows answered.
    hub_->windows.onMouseDown(key);
    gameplay_.onMouseDown(key);
    return 1;
}

std::int32_t gcGame::onKeyUp(std::int32_t key) {
    if (purchaseRunning_) {
        return 1;
    }
    hub_->windows.onMouseUp(key);
    // With a level running, unpaused and unblocked: the controls' release and the selection opened
    // with the type the key claims.
    gameplay_.onMouseUp(key);
    return 1;
}

std::int32_t gcGame::onMouseMove() {
    if (purchaseRunning_) {
        return 1;
    }
    hub_->windows.onMouseMove();
    gameplay_.onMouseMove();
    return 1;
}

// ------------------------------------------------------------------------------------ ads

namespace {

// Fisher-Yates over the runtime's generator.
void shuffleProviders(std::vector<std::int32_t>& queue) {
    // Walks from the back: for 3 entries, i=3 swaps the last entry with one of positions 0 to 2,
    // then i=2 swaps position 1 with position 0 or 1; an empty or one-entry queue is left as it
    // is.
    for (std::size_t i = queue.size(); i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(std::rand()) % i;
        std::swap(queue[i - 1], queue[j]);
    }
}

}  // namespace

void gcGame::setAdManager(JCAdManager* ads) {
    // A null manager selects the process-wide one, so ads_ is never null.
    ads_ = ads != nullptr ? ads : &JCAdManager::instance();
}

JIAdWrapper* gcGame::adWrapper(std::int32_t provider) const {
    return ads_->findWrapper(provider);
}

void gcGame::showFromQueue(std::vector<std::int32_t>& queue, std::int32_t mode, const std::string& placement) {
    // Providers are taken from the back; ones with no wrapper are dropped until one can show. For
    // [A, B] with no wrapper for B, B is dropped, A is shown, and then A is removed as well.
    while (!queue.empty()) {
        if (JIAdWrapper* wrapper = adWrapper(queue.back())) {
            wrapper->show(mode, placement);
            break;
        }
        queue.pop_back();
    }
    // The shown provider is also removed, so each call uses up at least one entry and the next
    // call tries the next provider.
    if (!queue.empty()) {
        queue.pop_back();
    }
}

void gcGame::showAd(const std::string& placement) {
    // Before the ad services report in, the request is only remembered; onGameCenterStatus1 shows
    // it later under "start_game".
    if (!adsReady_) {
        adPending_ = true;
        return;
    }
    // The queue is refilled only when empty. Chartboost is always a candidate; AdMob and the
    // full-screen iAd are added only until the template profile has bought something.
    if (fullScreenAds_.empty()) {
        std::vector<std::int32_t> providers = {AD_PROVIDER_CHARTBOOST};
        if (!templatePlayer_.inappBought()) {
            providers.push_back(AD_PROVIDER_ADMOB);
            providers.push_back(AD_PROVIDER_IAD_FS);
        }
        for (const std::int32_t provider : providers) {
            if (adWrapper(provider) != nullptr) {
                fullScreenAds_.push_back(provider);
            }
        }
    }
    if (fullScreenAds_.empty()) {
        return;
    }
    // Reshuffled on every call, so the remaining providers come in a fresh order each time.
    shuffleProviders(fullScreenAds_);
    showFromQueue(fullScreenAds_, AD_MODE_FULL_SCREEN, placement);
}

void gcGame::showBannerAd() {
    // Once anything has been bought, no banner is shown.
    if (templatePlayer_.inappBought()) {
        return;
    }
    // Any banner from these providers is hidden before the next one is shown.
    hideBanner();
    if (bannerAds_.empty()) {
        if (adWrapper(AD_PROVIDER_ADMOB) != nullptr) {
            bannerAds_.push_back(AD_PROVIDER_ADMOB);
        }
        // Shuffling happens before iAd is appended, so on platform 2 iAd sits at the back and is
        // tried first, and AdMob comes next.
        shuffleProviders(bannerAds_);
        if (context_.platformCode() == 2) {
            bannerAds_.push_back(AD_PROVIDER_IAD);
        }
    }
    showFromQueue(bannerAds_, AD_MODE_BANNER, std::string());
}

void gcGame::hideBanner() {
    // Only Flurry and iAd banners are hidden here.
    for (const std::int32_t provider : {AD_PROVIDER_FLURRY, AD_PROVIDER_IAD}) {
        if (JIAdWrapper* wrapper = adWrapper(provider)) {
            wrapper->hide(AD_MODE_BANNER);
        }
    }
}

void gcGame::showVideoAd() {
    if (JIAdWrapper* wrapper = adWrapper(AD_PROVIDER_ADCOLONY)) {
        wrapper->showVideo(std::string());
    }
}

// The reward is added to the current profile's "money" statistic and saved at once; without a
// current profile it is lost.
void gcGame::onAdReward(std::int32_t amount, std::intptr_t) {
    gcPlayer* player = currentPlayer();
    if (player == nullptr) {
        return;
    }
    player->addStatistic("money", amount);
    saveAll();
}

void gcGame::onAdOpened() {
    hideBanner();
    // An opened ad silences the game; onAdClosed restores the current profile's volumes.
    context_.muteSounds();
}

void gcGame::onAdHidden() {
    hideBanner();
}

void gcGame::onAdClosed(std::int32_t provider) {
    // After a full-screen ad the level resumes and the banner and video ads are requested again.
    gameplay_.resume();
    if (JIAdWrapper* wrapper = adWrapper(provider)) {
        wrapper->onClosed();
    }
    showBannerAd();
    showVideoAd();
    context_.restoreVolumes();
}

void gcGame::onGameplayAd(std::int32_t provider, std::int32_t mode) {
    JIAdWrapper* wrapper = adWrapper(provider);
    if (wrapper == nullptr) {
        return;
    }
    const bool levelActive = gameplay_.isActive();
    // Banners are prepared outside a level, or during one only when the edition's "gameplay_ad"
    // allows it; full-screen ads are prepared only outside a level.
    if (mode == AD_MODE_BANNER) {
        if (!levelActive || editionFlag(context_.edition(), "gameplay_ad")) {
            wrapper->prepare(AD_MODE_BANNER, std::string());
        }
    } else if (mode == AD_MODE_FULL_SCREEN && !levelActive) {
        wrapper->prepare(AD_MODE_FULL_SCREEN, std::string());
    }
}

void gcGame::onAdNext(std::int32_t, bool flag) {
    // A true flag is ignored; otherwise the next banner in the queue is tried.
    if (flag) {
        return;
    }
    if (bannerAds_.empty()) {
        showBannerAd();
        return;
    }
    // The back entry is removed whether or not its wrapper exists, so an empty queue is refilled
    // on a later call.
    if (JIAdWrapper* wrapper = adWrapper(bannerAds_.back())) {
        wrapper->show(AD_MODE_BANNER, std::string());
    }
    bannerAds_.pop_back();
}

void gcGame::onOfferAvailable(std::int32_t provider) {
    // Offers are only recorded while an "Offerwall" window of that type exists.
    if (auto* wall = dynamic_cast<gcWindow_Offerwall*>(hub_->windows.find("Offerwall"))) {
        wall->addOffer(provider);
    }
}

// The pending flag stays: every later report asks for the ad again.
void gcGame::onGameCenterStatus1() {
    adsReady_ = true;
    if (adPending_) {
        showAd("start_game");
    }
}

void gcGame::onGameCenterStatus2() {
    // Both status reports have the same effect.
    onGameCenterStatus1();
}

// ------------------------------------------------------------------------------------ starting a level

bool gcGame::startLevel(const std::string& levelId) {
    // Each step must succeed before the next: the pack list must select the level, and the level
    // must have a "path" that the gameplay can load; otherwise nothing is opened and the result is
    // false.
    if (!hub_->packs.selectLevel(levelId)) {
        return false;
    }
    const JCPropertyMap* level = progress_.currentLevel();
    const JCProperty* path = level != nullptr ? level->find("path") : nullptr;
    if (path == nullptr || !gameplay_.loadLevel(path->text())) {
        return false;
    }
    gameplay_.loadResources();
    // During a level the banner stays only when the edition allows gameplay ads.
    if (!editionFlag(context_.edition(), "gameplay_ad")) {
        hideBanner();
    }
    // Windows queued for the previous screen are dropped so that the new level's start window
    // comes first.
    hub_->windows.queue.clear();
    openLevel(*level);
    // The trophies of the level just won waited behind its finish window, in the queue emptied
    // above: they are announced over the new level's opening.
    showWaitingAnnouncement();
    return true;
}

void gcGame::openLevel(const JCPropertyMap& level) {
    // The first level of the first normal pack, with no tutorial progress, asks about the tutorial
    // first, and only when the edition has that question window; the level waits paused for the
    // answer.
    if (isFirstLevelBeforeTutorial() && hub_->windows.find("GP_Tutorial_Question") != nullptr) {
        sendCommand("gameplay::pause");
        hub_->windows.showConfirm("GP_Tutorial_Question", this, &gcGame::tutorialQuestionAnswered);
        return;
    }
    // Tutorial packs show their first tutorial step, keyed by the level's "name", instead of the
    // start window.
    if (progress_.isTutorialPack()) {
        if (tutorials_ != nullptr) {
            const JCProperty* name = level.find("name");
            tutorials_->showStep(name != nullptr ? name->text() : std::string(), 0);
        }
        hub_->sounds.play("levelshow");
        return;
    }
    showLevelStart();
}

void gcGame::showLevelStart() {
    hub_->windows.enqueue("GP_Start");
    hub_->sounds.play("levelshow");
}

// Static trampoline for the confirm window; its first argument is the game that was passed to
// showConfirm.
void gcGame::tutorialQuestionAnswered(void* game, std::int32_t answer) {
    static_cast<gcGame*>(game)->onTutorialQuestionAnswer(answer);
}

void gcGame::onTutorialQuestionAnswer(std::int32_t answer) {
    // An answer of 1 opens the tutorials; any other answer starts the level normally.
    if (answer == 1) {
        openTutorials();
        return;
    }
    showLevelStart();
}

bool gcGame::isFirstLevelBeforeTutorial() const {
    const JCPackList& packs = hub_->packs;
    const JCPack* pack = packs.currentPack();
    // False for a tutorial pack, for any pack other than the first normal one, for the default
    // level, and for any level other than the pack's first.
    if (pack == nullptr || pack->group == JCPackList::kTutorialGroup) {
        return false;
    }
    const JCPackList::Packs& normal = packs.group(JCPackList::kNormalGroup);
    if (normal.empty() || &normal.front() != pack || pack->currentLevel == nullptr ||
        pack->currentLevel == &defaultLevel() || pack->currentLevel != pack->firstLevel()) {
        return false;
    }
    // Any progress in any tutorial pack means the player has already seen the tutorial.
    for (const JCPack& tutorial : packs.group(JCPackList::kTutorialGroup)) {
        if (tutorial.passedFraction() != 0.0f) {
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------ profiles and options

gcPlayer* gcGame::createPlayer(const std::wstring& name) {
    // New profiles start as copies of the template profile.
    return ::createPlayer(hub_->players, templatePlayer_, name);
}

bool gcGame::removePlayer(const std::wstring& name) {
    const bool hadCurrent = hub_->players.current() != nullptr;
    if (!hub_->players.removePlayer(name)) {
        return false;
    }
    // The greeting and the other windows still show the profile that went.
    if (hadCurrent && hub_->players.current() == nullptr) {
        refreshWindows();
    }
    return true;
}

void gcGame::settleSystemCursor(bool show) {
    // Repeats the platform call until its returned counter reaches 1 or more to show, or drops
    // below -1 to hide, so earlier calls that stacked up cannot keep the cursor in the wrong
    // state.
    if (show) {
        while (display_->showCursor(true) < 1) {
        }
    } else {
        while (display_->showCursor(false) >= -1) {
        }
    }
}

void gcGame::showSystemCursor(bool show) {
    // Cursor changes always go through the main-thread runner.
    mainThread_.run([this, show]() { settleSystemCursor(show); });
}

void gcGame::applyPlayerSettings(const JCPlayer* player, bool videoMode) {
    // The values are copied before the task is queued, so the task never reads the profile later,
    // even if it has changed by then.
    const bool gameCursor = player->gameCursor();
    const float music = player->musicVolume();
    const float sounds = player->soundVolume();
    const bool onDesktop = desktop();
    // Cursor, optional video mode and both volume groups are applied together in one main-thread
    // task.
    mainThread_.run([this, gameCursor, music, sounds, onDesktop, videoMode]() {
        if (onDesktop) {
            settleSystemCursor(!gameCursor);
            cursor_.ownCursor = gameCursor;
        }
        if (videoMode) {
            display_->applyVideoMode();
        }
        if (JCSoundGroup* group = hub_->sounds.find("music")) {
            group->setVolume(music);
        }
        if (JCSoundGroup* group = hub_->sounds.find("sounds")) {
            group->setVolume(sounds);
        }
    });
}

void gcGame::refreshWindows() {
    // The window list is walked only on the main thread.
    if (!mainThread_.onMainThread()) {
        // The loader thread is still loading the window list, which the main thread must not walk
        // meanwhile: the windows are refreshed at the first update after the set-up (none is up
        // before it).
        windowsRefreshPending_.store(true, std::memory_order_release);
        return;
    }
    for (JCWindow* window : hub_->windows.loaded) {
        window->onRefresh();
    }
}

void gcGame::onCurrentPlayerLeaving(JCPlayerManager*, JCPlayer* outgoing) {
    // The leaving profile's pack progress is stored before the manager switches.
    hub_->packs.storeProgress(outgoing);
}

// The order matters: lives first, then settings and video mode, the profile's pack progress,
// trophies that progress may earn, the statistic listener, and last the windows.
void gcGame::onCurrentPlayerChanged(JCPlayerManager*, JCPlayer* player) {
    if (player == nullptr) {
        return;
    }
    auto* profile = dynamic_cast<gcPlayer*>(player);
    // Lives due while the profile was not current come back before anything reads them.
    if (profile != nullptr) {
        profile->health().update();
    }
    applyPlayerSettings(player, true);
    hub_->packs.applyProgress(player);
    checkTrophies(player);
    if (profile != nullptr) {
        // The game pointer itself is passed as the listener's tag and turned back into a game in
        // onStatisticListener.
        profile->statistic().setListener(reinterpret_cast<std::intptr_t>(this), &gcGame::onStatisticListener);
    }
    refreshWindows();
}

void gcGame::onPlayersLoaded(JCPlayerManager* manager) {
    // With the edition's "default_player" flag and no saved profiles, a profile named "player" is
    // created.
    if (editionFlag(context_.edition(), "default_player") && manager->empty()) {
        createPlayer(L"player");
    }
    if (manager->current() != nullptr) {
        return;
    }
    // Still no current profile: the template's cursor and volumes apply, but the video mode is
    // left as it is.
    applyPlayerSettings(&templatePlayer_, false);
}

void gcGame::applySoundVolume() {
    const JCPlayer* player = hub_->players.current();
    if (JCSoundGroup* group = hub_->sounds.find("sounds")) {
        // Without a current profile the template profile's volume is used.
        group->setVolume((player != nullptr ? player : &templatePlayer_)->soundVolume());
    }
}

void gcGame::applyMusicVolume() {
    const JCPlayer* player = hub_->players.current();
    if (JCSoundGroup* group = hub_->sounds.find("music")) {
        group->setVolume((player != nullptr ? player : &templatePlayer_)->musicVolume());
    }
}

void gcGame::applyVideoMode() {
    mainThread_.run([this]() { display_->applyVideoMode(); });
}

void gcGame::applyCursor() {
    if (!desktop()) {
        return;
    }
    const JCPlayer* player = hub_->players.current();
    // With no current profile the game's cursor is used.
    const bool gameCursor = player == nullptr || player->gameCursor();
    settleSystemCursor(!gameCursor);
    cursor_.ownCursor = gameCursor;
}

void gcGame::onStatisticListener(std::intptr_t game, const std::string& key, JCProperty* property) {
    reinterpret_cast<gcGame*>(game)->onStatisticChanged(key, property);
}

void gcGame::onStatisticChanged(const std::string& key, JCProperty* property) {
    // Every change of a profile statistic is posted as event 28 with its key and property.
    hub_->events.post<void(std::string, const JCProperty*)>(28, key, static_cast<const JCProperty*>(property));
}

void gcGame::loseLife() {
    gcPlayer* player = currentPlayer();
    // Lives are only spent when the edition has "heart", a profile is current, and the pack is not
    // a tutorial pack; the profile is saved only when a life was actually spent.
    if (!editionFlag(context_.edition(), "heart") || player == nullptr || progress_.isTutorialPack()) {
        return;
    }
    if (player->health().spendLife()) {
        saveAll();
    }
}

void gcGame::releaseResources() {
    // The cursor texture exists only on the desktop.
    if (desktop()) {
        if (QEL::G_SPRITE* sprite = cursor_.sprite()) {
            sprite->releaseTexture();
        }
    }
    // The level is closed before its resources go.
    gameplay_.closeLevel();
    gameplay_.releaseResources();
    // The tutorial's steps are windows of this game's window manager: the manager lets go of them.
    if (tutorials_ == &gcTutorialManager::instance()) {
        gcTutorialManager::instance().reset();
    }
    deactivateMenuWindows();
    QEL::JC_REPOSITORY* repo = QEL::gEngineObjects.repository;
    for (JCWindow* window : hub_->windows.loaded) {
        if (!window->active) {
            continue;
        }
        // Deactivation is forced now instead of deferred, and the repository collects after each
        // window so that what each one freed is released as it goes.
        window->deactivationDeferred = false;
        window->deactivate();
        if (repo != nullptr) {
            repo->collect();
        }
    }
    if (repo != nullptr) {
        repo->collect();
    }
    fonts_->releaseTextures();
    if (sellsThroughStore()) {
        purchaseBackground_.releaseTexture();
        purchaseAnimation_.releaseTexture();
    }
    for (const char* name : {"music", "sounds"}) {
        // Both groups drop their sounds and entries; a later run loads them again in init.
        if (JCSoundGroup* group = hub_->sounds.find(name)) {
            group->releaseSounds();
            group->clear();
        }
    }
    saveAll();
    // The game object outlives its run: the process-wide store and ads stop telling it anything,
    // so that a later run in the same process (its set-up starts the store before it takes the
    // store's reports) never reaches this run's services.
    if (QEL::JC_IGP_MANAGER::instance().delegate() == this) {
        QEL::JC_IGP_MANAGER::instance().setDelegate(nullptr);
    }
    if (ads_->delegate() == this) {
        ads_->setDelegate(nullptr);
    }
}

// ------------------------------------------------------------------------------------ store

bool gcGame::purchase(const std::string& productName) {
    // Purchases need a current profile, a product of that name in the store, and a store wrapper;
    // the result only says the request was sent, not that it succeeded.
    if (hub_->players.current() == nullptr) {
        return false;
    }
    QEL::JC_IGP_MANAGER& store = QEL::JC_IGP_MANAGER::instance();
    QEL::JS_IGP_PRODUCT* product = store.findProductByName(productName);
    if (product == nullptr || store.wrapper() == nullptr) {
        return false;
    }
    store.wrapper()->purchase(product->productId);
    return true;
}

void gcGame::onProductsReceived() {
    // The shop redraws its prices once the store's product list arrives.
    if (JCWindow* shop = hub_->windows.find("Shop")) {
        shop->onRefresh();
    }
}

void gcGame::onPurchaseStarted() {
    purchaseRunning_ = true;
    QEL::G_ANIMATION& animation = purchaseAnimation_;
    animation.playing = true;
    animation.step = 1;
    animation.accumulator = 0.0f;
    // The animation restarts from its last frame, or from frame 0 when it plays in reverse; with
    // 10 frames and no reverse it starts at frame 9.
    animation.setFrame(animation.reverse ? 0 : animation.frameCount() - 1);
    // Cleared here so that onPurchaseFinished can tell whether a success arrived in between.
    purchaseSucceeded_ = false;
}

void gcGame::onPurchaseSucceeded(QEL::JS_IGP_PRODUCT* product) {
    purchasedProduct_ = product;
    purchaseSucceeded_ = true;
    // Only a known product is applied; a null product still counts as a success for the fail
    // window.
    purchasePending_ = product != nullptr;
    if (auto* confirm = dynamic_cast<JCWindow_Confirm*>(hub_->windows.show("purchase_success"))) {
        // Closing the success window calls applyPurchase, which finds nothing pending by then and
        // only refreshes the shop.
        confirm->intResult = Closure<void(std::int32_t)>::member<&gcGame::applyPurchase>(this);
    }
    // The paid item is the player's from now on, whether or not the window is ever closed.
    applyPendingPurchase();
    refreshWindows();
    // Any purchase marks the template profile as a buyer, which ends full-screen ads from AdMob
    // and iAd and all banners from then on.
    if (!templatePlayer_.inappBought()) {
        templatePlayer_.setInappBought(true);
        hideBanner();
    }
    saveAll();
}

void gcGame::onPurchaseFinished(QEL::JS_IGP_PRODUCT* product, bool ok) {
    purchaseRunning_ = false;
    purchaseAnimation_.playing = false;
    // A failed second-chance purchase offers the second chance to the level again.
    if (product != nullptr && !ok && product->name == "second_chance") {
        gameplay_.offerSecondChance();
    }
    if (!purchaseSucceeded_) {
        hub_->windows.show("purchase_fail");
    }
}

void gcGame::applyPendingPurchase() {
    if (!purchasePending_) {
        return;
    }
    // The flag is cleared first, so the item is applied only once even if both paths run.
    purchasePending_ = false;
    if (purchasedProduct_ != nullptr) {
        applyProduct(purchasedProduct_->name);
    }
    saveAll();
}

void gcGame::applyPurchase(std::int32_t) {
    applyPendingPurchase();
    if (JCWindow* shop = hub_->windows.find("Shop")) {
        shop->onRefresh();
    }
}

bool gcGame::applyProduct(const std::string& name) {
    gcPlayer* player = currentPlayer();
    // The profile's item goes to the next tier it may still buy (a tier below 0 leaves it); false,
    // and nothing happens, without a profile or such a tier.
    const auto raiseTier = [this, player](const char* item) {
        const JCStoreItem* entry = findStoreItem(item);
        if (player == nullptr || entry == nullptr) {
            return false;
        }
        if (entry->value() >= 0) {
            player->setItem(item, entry->value());
        }
        return true;
    };
    // The order of the tests matters: "life_refill" is checked before the "life" prefix, so a
    // refill never raises the life tier.
    if (name.starts_with("pack")) {
        const bool openFirst = editionFlag(context_.edition(), "unlock_pack_immediately");
        // Every normal pack whose "inapp" equals the product name is unlocked; with
        // "unlock_pack_immediately" its first real level is opened as well.
        for (JCPack& pack : hub_->packs.group(JCPackList::kNormalGroup)) {
            const JCProperty* inapp = pack.properties.find("inapp");
            if (inapp == nullptr || inapp->text() != name) {
                continue;
            }
            pack.properties.setBool("is_lock", false);
            JCLevel* first = openFirst ? pack.firstLevel() : nullptr;
            if (first != nullptr && first != &defaultLevel()) {
                first->properties.setBool("is_open", true);
            }
        }
    } else if (name == "life_refill") {
        if (player != nullptr) {
            player->health().refillAll();
        }
    } else if (name.starts_with("life")) {
        if (raiseTier("life")) {
            // A raised life tier also refills every life and checks the life trophy against the
            // new tier.
            player->health().refillAll();
            if (hub_->trophies.update("m_tr_lifes", QEL::JS_TROPHY_CONDITION::withInt("", player->item("life")))) {
                onTrophyAchieved("m_tr_lifes");
            }
        }
    } else if (name.starts_with("error")) {
        if (raiseTier("error")) {
            sendCommand("gameplay::buy::error");
        }
    } else if (name == "second_chance") {
        sendCommand("gameplay::buy::secondchance");
        if (player != nullptr) {
            player->health().refillOne();
        }
    } else {
        // Unknown names change nothing and return false, which tells buyWithMoney to apply the
        // entry itself.
        return false;
    }
    return true;
}

// Only editions with an "inapp" document sell through the store; all others sell for money.
bool gcGame::sellsThroughStore() const { return !editionText(context_.edition(), "inapp").empty(); }

bool gcGame::buyWithMoney(const JCStoreItem& entry) {
    gcPlayer* player = currentPlayer();
    if (player == nullptr) {
        return false;
    }
    // Fails without a current profile or when its money is below the entry's price, and nothing is
    // taken.
    if (player->money() < entry.price()) {
        return false;
    }
    // The entry's name is its product's: the money buys what the store would sell under it.
    const std::string name = entry.name();
    // For a name applyProduct does not know, the entry's value is set as the profile's item,
    // unless it is below 0, and "gameplay::buy::" plus the name is sent.
    if (!applyProduct(name)) {
        if (entry.value() >= 0) {
            player->setItem(name, entry.value());
        }
        sendCommand("gameplay::buy::" + name);
    }
    // The price is taken only after the item has been given, and the profile is saved.
    player->subtractStatistic("money", entry.price());
    saveAll();
    return true;
}

JCStoreItem* gcGame::findStoreItem(const std::string& name) const {
    const JCPlayer* player = hub_->players.current();
    if (player == nullptr) {
        return nullptr;
    }
    // The profile's own count of the item picks the entry, so the same name can map to different
    // entries as the profile buys more.
    return hub_->storeItems.find(name, player->item(name));
}

// ------------------------------------------------------------------------------------ puzzle screen links

bool gcGame::Screens::showFadeTransition(std::function<void()> onShown) {
    JCWindow* fade = game_.hub_->windows.find(kFadeTransition);
    if (fade == nullptr) {
        return false;
    }
    // Only one fade callback is held; a new request replaces one that has not fired yet.
    fadeShown_ = std::move(onShown);
    fade->closures.onShown = Closure<void()>::member<&Screens::onFadeShown>(this);
    game_.hub_->windows.show(kFadeTransition);
    return true;
}

void gcGame::Screens::onFadeShown() {
    if (JCWindow* fade = game_.hub_->windows.find(kFadeTransition)) {
        // The closure is cleared and the callback moved out before it runs, so a callback that
        // shows the fade again installs a fresh one that this call does not overwrite.
        fade->closures.onShown = {};
    }
    std::function<void()> shown = std::move(fadeShown_);
    fadeShown_ = nullptr;
    if (shown) {
        shown();
    }
}

void gcGame::Screens::hideFadeTransition() {
    // A pending callback is dropped and never runs; the window is hidden only if it is visible.
    fadeShown_ = nullptr;
    if (JCWindow* fade = game_.hub_->windows.find(kFadeTransition)) {
        fade->closures.onShown = {};
    }
    if (JCWindow* fade = game_.hub_->windows.findVisible(kFadeTransition)) {
        fade->hide(false);
    }
}

void gcGame::Screens::showShop() {
    game_.hub_->windows.show("Shop");
}

void gcGame::Screens::openLevels() {
    game_.openLevels(false);
}

void gcGame::Screens::endTutorial() {
    if (game_.tutorials_ != nullptr) {
        game_.tutorials_->end();
    }
}

void gcGame::Screens::restartTutorial() {
    if (game_.tutorials_ != nullptr) {
        game_.tutorials_->restart();
    }
}

void gcGame::Screens::nextTutorialStep() {
    if (game_.tutorials_ != nullptr) {
        game_.tutorials_->nextStep();
    }
}

bool gcGame::Screens::showConfirmation(const std::string& name, std::function<void()> onShown, float showDelay,
                                       std::function<void(std::int32_t)> onAnswer, const std::string& price) {
    auto* confirm = dynamic_cast<JCWindow_Confirm*>(game_.hub_->windows.find(name));
    if (confirm == nullptr) {
        return false;
    }
    confirmWindow_ = confirm;
    confirmShown_ = std::move(onShown);
    confirmAnswer_ = std::move(onAnswer);
    confirm->showDelay = showDelay;
    // The shown hook is set only when a callback is given; the answer hook is always set.
    confirm->closures.onShown = confirmShown_ ? Closure<void()>::member<&Screens::onConfirmShown>(this)
                                              : Closure<void()>();
    confirm->intResult = Closure<void(std::int32_t)>::member<&Screens::onConfirmAnswer>(this);
    // A non-empty price is formatted into the window's text after conversion from UTF-8.
    if (!price.empty()) {
        confirm->formatText(QEL::utf8ToWide(price));
    }
    game_.hub_->windows.show(name);
    return true;
}

void gcGame::Screens::onConfirmShown() {
    if (confirmWindow_ != nullptr) {
        confirmWindow_->closures.onShown = {};
    }
    std::function<void()> shown = std::move(confirmShown_);
    confirmShown_ = nullptr;
    if (shown) {
        shown();
    }
}

void gcGame::Screens::onConfirmAnswer(std::int32_t answer) {
    if (auto* confirm = dynamic_cast<JCWindow_Confirm*>(confirmWindow_)) {
        // The window's answer hook and the remembered window are cleared before the callback runs,
        // so the callback may open another confirmation.
        confirm->intResult = {};
    }
    confirmWindow_ = nullptr;
    std::function<void(std::int32_t)> answered = std::move(confirmAnswer_);
    confirmAnswer_ = nullptr;
    if (answered) {
        answered(answer);
    }
}

bool gcGame::Screens::showResult(const std::string& name, const gcLevelResult* result) {
    JCWindow* window = game_.hub_->windows.find(name);
    if (window == nullptr) {
        return false;
    }
    // A finish window keeps the record and fills itself from it; any other window only has to be
    // there.
    if (auto* finish = dynamic_cast<gcWindow_GameFinish*>(window)) {
        finish->showResult(result);
    }
    return true;
}

bool gcGame::Screens::enqueueWindow(const std::string& name) {
    // True when the window manager queued the window.
    const bool queued = game_.hub_->windows.enqueue(name) != nullptr;
    // The level's finish window first, then the trophies the level won.
    game_.releaseAnnouncements();
    return queued;
}

void gcGame::Services::updateTrophies() { game_.updateTrophies(); }

void gcGame::Services::updateHintTrophy(std::uint32_t hintUse) {
    // The hint trophy is checked against the given hint count, and its achievement is reported.
    if (game_.hub_->trophies.update("pc_tr_hint_use", QEL::JS_TROPHY_CONDITION::withUint("", hintUse))) {
        game_.onTrophyAchieved("pc_tr_hint_use");
    }
}

// The store sells the second chance as its product; without a store the shop's catalogue sells it
// for money, and only to a profile that has the price.
bool gcGame::Services::secondChanceExists() const {
    if (game_.sellsThroughStore()) {
        return QEL::JC_IGP_MANAGER::instance().findProductByName("second_chance") != nullptr;
    }
    return secondChanceValid();
}

bool gcGame::Services::secondChanceValid() const {
    if (game_.sellsThroughStore()) {
        const QEL::JS_IGP_PRODUCT* product = QEL::JC_IGP_MANAGER::instance().findProductByName("second_chance");
        // Through the store, the product must exist and be marked valid; otherwise a catalogue
        // entry and enough money are needed.
        return product != nullptr && product->valid;
    }
    const JCStoreItem* entry = game_.findStoreItem("second_chance");
    const gcPlayer* player = game_.currentPlayer();
    return entry != nullptr && player != nullptr && player->money() >= entry->price();
}

std::string gcGame::Services::secondChancePrice() const {
    if (game_.sellsThroughStore()) {
        const QEL::JS_IGP_PRODUCT* product = QEL::JC_IGP_MANAGER::instance().findProductByName("second_chance");
        return product != nullptr ? product->priceText : std::string();
    }
    const JCStoreItem* entry = game_.findStoreItem("second_chance");
    if (entry == nullptr) {
        return std::string();
    }
    // A price in coins names its coins, as the shop's coin beside every price does.
    const std::wstring format = game_.strings_ != nullptr ? game_.strings_->getWide("price_coins") : std::wstring();
    // Without a usable "price_coins" string, whether empty or the key itself, a price of 30 reads
    // "30 coins".
    if (format.empty() || format == L"price_coins") {
        return std::to_string(entry->price()) + " coins";
    }
    // The buffer is the format's length plus 16 characters for the number, and is then cut at the
    // terminating null that formatWide wrote.
    std::wstring text(format.size() + 16, L'\0');
    QEL::formatWide(text.data(), text.size(), format.c_str(), entry->price());
    text.resize(std::char_traits<wchar_t>::length(text.c_str()));
    return QEL::wideToUtf8(text);
}

void gcGame::Services::buySecondChance() {
    // Through the store the purchase is only requested; with money it is applied at once when the
    // profile can pay.
    if (game_.sellsThroughStore()) {
        game_.purchase("second_chance");
    } else if (const JCStoreItem* entry = game_.findStoreItem("second_chance")) {
        game_.buyWithMoney(*entry);
    }
}

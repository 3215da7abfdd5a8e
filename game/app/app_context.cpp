/*
 * Process-wide application context that owns the service hub (windows, strings, language, packs,
 * players, sounds and the game object) and brings it up and down. init follows a fixed order:
 * repository groups and data folders, the game.xml configuration, the save-folder lock, the
 * edition and its gameplay document, the string table, the side-bar sprites, saved settings, the
 * video mode and finally the game through its hooks. shutdown undoes these steps and drops the
 * hub, and a later init builds a new one. The remaining methods draw the bars that fill the
 * desktop around the 1024×768 design area, save and restore the settings file, and set the volumes
 * of the "music" and "sounds" groups.
 */
#include "game/app/app_context.h"

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/core/records.h"
#include "engine/graphics/sprite.h"
#include "engine/os/files.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "game/screens/window_factory.h"

#include <pugixml.hpp>

#include <cmath>
#include <iostream>
#include <sstream>

namespace {

constexpr const char* kGameXml = "game.xml";
constexpr const char* kEditions = "data/share/main/other editions.xml";
constexpr const char* kDataXml = "data data.xml";
constexpr const char* kDataShare = "data/share";
// The design resolution against which the side-bar layout, the video mode and the app settings are
// computed.
constexpr std::int32_t kDesignWidth = 1024;
constexpr std::int32_t kDesignHeight = 768;
// The repeat bits of the render-state word (u and v).
constexpr std::uint32_t kRepeatBits = 0x18000u;
// The group volumes without a current player.
constexpr float kDefaultVolume = 0.8f;

// May be null; every helper below checks it before use.
QEL::JC_REPOSITORY* repository() { return QEL::gEngineObjects.repository; }

// The document, taken by one more user; null when it is missing or malformed or there is no
// repository.
pugi::xml_document* acquireXml(const std::string& name) {
    QEL::JC_REPOSITORY* repo = repository();
    return repo != nullptr ? repo->acquireXml(name) : nullptr;
}

// Pairs with acquireXml; a null document or a missing repository makes this a no-op.
void releaseXml(pugi::xml_document* document) {
    if (QEL::JC_REPOSITORY* repo = repository(); repo != nullptr && document != nullptr) {
        repo->releaseXmlByHandle(document);
    }
}

// Draws the sprite at the point with the anchor, unturned, unscaled and without its parents, and
// puts its transform back afterwards.
void drawSpriteAt(QEL::G_SPRITE& sprite, float x, float y, std::int32_t anchor) {
    // Applies the anchor with zero offsets before the transform is overridden.
    sprite.setHotSpot(0.0f, 0.0f, anchor);
    QEL::JS_TRANSFORM* transform = sprite.transform;
    // Without a transform the sprite draws where it already is; x and y are ignored.
    if (transform == nullptr) {
        sprite.draw();
        return;
    }
    // The four overridden fields are restored afterwards, so the same sprite can be drawn at a
    // second point and keep its own placement.
    const QEL::JS_TRANSFORM saved = *transform;
    transform->position = {x, y, 0.0f};
    transform->rotation = {0.0f, 0.0f, 0.0f};
    transform->scale = {1.0f, 1.0f, 1.0f};
    transform->parent = nullptr;
    sprite.draw();
    transform->position = saved.position;
    transform->rotation = saved.rotation;
    transform->scale = saved.scale;
    transform->parent = saved.parent;
}

}  // namespace

// ----------------------------------------------------------------------------------- the hub

gcAppServices::gcAppServices() : windows(&strings), trophies(&events) {
    // The registry handles the window types it knows; this creator builds all the others.
    windows.defaultCreator = &createWindowFromXml;
}

// The windows go before what they show (the packs, the players, the sounds), also when the
// services go without a shutdown.
gcAppServices::~gcAppServices() {
    windows.clear();
}

// ------------------------------------------------------------------------------- the context

gcAppContext::gcAppContext() : hub_(std::make_unique<gcAppServices>()) {
    // The manager copies this closure into each window it loads; playSound does nothing once the
    // hub is gone.
    hub_->windows.clickSound = Closure<void(const std::string&)>::member<&gcAppContext::playSound>(this);
}

gcAppContext::~gcAppContext() = default;

gcAppContext* gcAppContext::instance() {
    static gcAppContext context;
    return &context;
}

gcAppContext::GameHooks& gcAppContext::gameHooks() {
    static GameHooks hooks;
    return hooks;
}

bool gcAppContext::init() {
    if (hub_ == nullptr) {  // a run after an earlier shutdown
        hub_ = std::make_unique<gcAppServices>();
        hub_->windows.clickSound = Closure<void(const std::string&)>::member<&gcAppContext::playSound>(this);
    }
    // Set on every init, before anything is loaded.
    QEL::appSettings().stretch = true;
    setUpProblem_.clear();

    // The root and "data" groups come before the data folders and before game.xml is read through
    // the repository.
    if (QEL::JC_REPOSITORY* repo = repository()) {
        repo->load("");
        repo->load("data");
    }
    registerDataFolders();

    pugi::xml_document* game = acquireXml(kGameXml);
    if (game == nullptr) {
        QEL::fatalLoadError(kGameXml);
    }
    config_.loadXml(game->document_element());
    releaseXml(game);
    // False only when another process holds the save lock; init then stops with saveFolderInUse_
    // set and setUpProblem_ left empty.
    if (!takeSaveFolder()) {
        return false;
    }

    // False when no edition's "type" equals the wanted one; the gameplay document has already been
    // loaded from whatever edition_ was left holding.
    if (!loadEdition()) {
        const JCProperty* wanted = config_.find("edition");
        return failSetUp("finding the edition \"" + (wanted != nullptr ? wanted->text() : std::string()) +
                             "\" that game.xml names",
                         kEditions);
    }
    // On any platform with a non-zero code, the configured "lang" is replaced by noLocaleString().
    if (platformCode() != 0) {
        config_.setString("lang", noLocaleString());
    }

    JCLocalization& language = hub_->language;
    language.unload();
    const JCProperty* lang = config_.find("lang");
    const std::string languageName = lang != nullptr ? lang->text() : std::string();
    // The same name serves as both default and fallback, so a missing string has no second
    // language to fall back on.
    language.setDefaultLanguage(languageName);
    language.setFallbackLanguage(languageName);
    language.setBasePath("data/");
    language.setProductId(kProductId);
    pugi::xml_document* strings = language.select("");
    if (strings == nullptr) {
        QEL::fatalLoadError("strings.xml");
    }
    // Rows are read with the key in column 1 and the text in column 2, starting at the first Row
    // of Workbook/Worksheet/Table; a missing step in that path yields an empty node.
    hub_->strings.setKeyColumn(1);
    hub_->strings.setValueColumn(2);
    hub_->strings.load(strings->child("Workbook").child("Worksheet").child("Table").child("Row"));

    // Fails only when "data data.xml" cannot be acquired.
    if (!loadSideBars()) {
        return failSetUp("loading the side bars", kDataXml);
    }
    // Runs after game.xml, so a saved "fullscreen" overrides it; applyVideoMode may still force
    // fullscreen on a small desktop.
    loadSettings();
    applyVideoMode();

    // The create hook is optional; without it hub_->game is left unchanged.
    if (gameHooks().create != nullptr) {
        hub_->game = gameHooks().create(*this);
    }
    return true;
}

// Builds a one- or two-line message and returns false, so callers can return its result directly.
bool gcAppContext::failSetUp(const std::string& step, const std::string& file) {
    setUpProblem_ = "Failed step: " + step;
    if (!file.empty()) {
        setUpProblem_ += "\nFile: " + file;
    }
    return false;
}

void gcAppContext::shutdown() {
    if (hub_ == nullptr) {
        return;
    }
    // Shutdown order: the side-bar sprites go first, then the game is released before the windows,
    // packs and language it uses are dropped.
    tileSprite_.reset();
    lineSprite_.reset();

    if (hub_->game != nullptr && gameHooks().release != nullptr) {
        gameHooks().release(hub_->game);
    }

    hub_->windows.clear();
    hub_->packs.unload();
    hub_->language.unload();

    QEL::JC_REPOSITORY* repo = repository();
    if (repo != nullptr) {
        // collect runs once before the groups are unloaded and once after, and the data folders
        // are unloaded before "data" and the root, the reverse of init.
        repo->collect();
    }
    unregisterDataFolders();
    if (repo != nullptr) {
        repo->unload("data");
        repo->unload("");
        repo->collect();
    }

    // Dropping the hub lets the next init build a fresh one; the save lock is released last.
    hub_.reset();
    saveLock_.release();
}

// --------------------------------------------------------------------------- repository groups

void gcAppContext::collectDataFolders(const std::string& folder) {
    // Paths are relative to the resources folder. Each entry is recursed into before it is
    // appended, so descendants come first: for data/share/main/a.xml, the list gets
    // data/share/main/a.xml, then data/share/main.
    const std::string base = QEL::enginePaths().resourcesFolder;
    std::vector<std::string> entries;
    for (const std::string& name : os::listFiles(base + folder)) {
        entries.push_back(folder + "/" + name);
    }
    for (const std::string& name : os::listFolders(base + folder)) {
        entries.push_back(folder + "/" + name);
    }
    for (const std::string& entry : entries) {
        collectDataFolders(entry);  // a file lists nothing
    }
    dataFolders_.insert(dataFolders_.end(), entries.begin(), entries.end());
}

void gcAppContext::registerDataFolders() {
    // Only entries appended by this call are loaded into the repository.
    const std::size_t first = dataFolders_.size();
    collectDataFolders(kDataShare);
    QEL::JC_REPOSITORY* repo = repository();
    if (repo == nullptr) {
        return;
    }
    for (std::size_t i = first; i < dataFolders_.size(); ++i) {
        repo->load(dataFolders_[i]);
    }
}

void gcAppContext::unregisterDataFolders() {
    if (QEL::JC_REPOSITORY* repo = repository()) {
        for (const std::string& path : dataFolders_) {
            repo->unload(path);
        }
    }
}

// ------------------------------------------------------------------------------------ editions

bool gcAppContext::loadEdition() {
    pugi::xml_document* editions = acquireXml(kEditions);
    if (editions == nullptr) {
        QEL::fatalLoadError(kEditions);
    }
    const JCProperty* wanted = config_.find("edition");
    const std::string wantedType = wanted != nullptr ? wanted->text() : std::string();
    bool matched = false;
    // Each entry is read into edition_ in turn, and the loop stops at the first whose "type"
    // equals the wanted name; without a match it reads every entry.
    for (const pugi::xml_node& entry : editions->document_element().children()) {
        edition_.loadXml(entry);
        const JCProperty* type = edition_.find("type");
        if (type != nullptr && type->text() == wantedType) {
            matched = true;
            break;
        }
    }
    releaseXml(editions);

    // The gameplay document named by the edition is loaded whether or not an edition matched.
    const JCProperty* gameplayName = edition_.find("gameplay");
    pugi::xml_document* gameplay = acquireXml(gameplayName != nullptr ? gameplayName->text() : std::string());
    if (gameplay == nullptr) {
        QEL::fatalLoadError("edition.gameplay");
    }
    gameplay_.loadXml(gameplay->document_element());
    releaseXml(gameplay);
    return matched;
}

std::int32_t gcAppContext::platformCode() const {
    const JCProperty* platform = edition_.find("platform");
    return QEL::platformFromName(platform != nullptr ? platform->text() : std::string());
}

bool gcAppContext::isMobilePlatform() const {
    const std::int32_t code = platformCode();
    // Platform codes 2 and 3 count as mobile and get the side bars even in a window.
    return code == 2 || code == 3;
}

// ------------------------------------------------------------------------------------ side bars

bool gcAppContext::loadSideBars() {
    pugi::xml_document* data = acquireXml(kDataXml);
    if (data == nullptr) {
        return false;
    }
    // Both sprites come from the "ear_tile" and "ear_line" children of the "ear" element.
    const pugi::xml_node ear = data->document_element().child("ear");
    tileSprite_ = std::make_unique<QEL::G_SPRITE>(ear.child("ear_tile"));
    lineSprite_ = std::make_unique<QEL::G_SPRITE>(ear.child("ear_line"));
    for (QEL::G_SPRITE* sprite : {tileSprite_.get(), lineSprite_.get()}) {
        // Repeat is set on both axes so that tileTexture can repeat the texture across any bar
        // size.
        sprite->renderState |= kRepeatBits;
        sprite->acquireTexture();
    }
    releaseXml(data);
    return true;
}

bool gcAppContext::chooseSideBarLayout(std::int32_t width, std::int32_t height, bool& leftRight, bool& topBottom) {
    // A desktop size that is not known leaves the layout as it was.
    if (width <= 0 || height <= 0) {
        return false;
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    leftRight = false;
    topBottom = false;
    // Compares the height and width scales: 1920×1080 gives 1.41 against 1.88, so left/right bars;
    // 1024×1024 gives 1.33 against 1.0, so top/bottom; an exact 4:3 desktop gets left/right.
    if (h / static_cast<float>(kDesignHeight) > w * (1.0f / static_cast<float>(kDesignWidth))) {
        topBottom = true;
    } else {
        leftRight = true;
    }
    return true;
}

bool gcAppContext::sideBarGeometry(bool leftRight, bool topBottom, std::int32_t width, std::int32_t height,
                                   float lineTextureWidth, float lineTextureHeight, gcSideBarGeometry& geometry) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    geometry = gcSideBarGeometry{};
    if (leftRight) {
        // For 1920×1080, pictureWidth = 1920/1080·768 ≈ 1365, and tileWidth = (1365−1024)/2·3 =
        // 170·3 = 510 with integer division. The first bar sits at x 1024, anchored upper left;
        // the second stays at the point gcSideBarGeometry{} gives it, anchored upper right.
        const std::int32_t pictureWidth = static_cast<std::int32_t>(
            static_cast<float>(width) / static_cast<float>(height) * static_cast<float>(kDesignHeight));
        geometry.tileWidth = static_cast<float>((pictureWidth - kDesignWidth) / 2 * 3);
        geometry.tileHeight = static_cast<float>(kDesignHeight);
        geometry.lineWidth = lineTextureWidth;
        geometry.lineHeight = static_cast<float>(kDesignHeight);
        geometry.firstX = static_cast<float>(kDesignWidth);
        geometry.firstAnchor = QEL::HS_UL;
        geometry.secondAnchor = QEL::HS_UR;
        return true;
    }
    if (topBottom) {
        geometry.tileWidth = static_cast<float>(kDesignWidth);
        // For 1024×1024, tileHeight = (1024−768)/2 = 128; the first bar starts at y 768 and the
        // line spans the whole desktop width.
        geometry.tileHeight = static_cast<float>((height - kDesignHeight) / 2);
        geometry.lineWidth = static_cast<float>(width);
        geometry.lineHeight = lineTextureHeight;
        geometry.firstY = static_cast<float>(kDesignHeight);
        geometry.firstAnchor = QEL::HS_UL;
        geometry.secondAnchor = QEL::HS_DL;
        return true;
    }
    // With neither layout chosen, nothing is drawn.
    return false;
}

void gcAppContext::drawSideBars() {
    // Bars are drawn only in fullscreen or on a mobile platform.
    if (!fullscreen() && !isMobilePlatform()) {
        return;
    }
    if (tileSprite_ == nullptr || lineSprite_ == nullptr) {
        return;
    }
    const QEL::JS_TEXTURE* lineTexture = lineSprite_->texture;
    gcSideBarGeometry geometry;
    if (!sideBarGeometry(leftRight_, topBottom_, QEL::gEngineCallbacks.desktopWidth,
                         QEL::gEngineCallbacks.desktopHeight,
                         lineTexture != nullptr ? static_cast<float>(lineTexture->width) : 0.0f,
                         lineTexture != nullptr ? static_cast<float>(lineTexture->height) : 0.0f, geometry)) {
        return;
    }
    // Each sprite is sized, its texture tiled to that size, and then drawn at both points of the
    // layout.
    const auto drawBar = [&](QEL::G_SPRITE& sprite, float width, float height) {
        sprite.setSize(width, height);  // the anchor is applied again
        sprite.tileTexture();
        drawSpriteAt(sprite, geometry.firstX, geometry.firstY, geometry.firstAnchor);
        drawSpriteAt(sprite, geometry.secondX, geometry.secondY, geometry.secondAnchor);
    };
    drawBar(*tileSprite_, geometry.tileWidth, geometry.tileHeight);
    drawBar(*lineSprite_, geometry.lineWidth, geometry.lineHeight);
}

// ---------------------------------------------------------------------------------- video mode

bool gcAppContext::fullscreen() const {
    const JCProperty* value = config_.find("fullscreen");
    return value != nullptr && value->intValue() != 0;
}

void gcAppContext::setFullscreen(bool fullscreen) { config_.setBool("fullscreen", fullscreen); }

void gcAppContext::applyVideoMode() {
    const std::int32_t width = QEL::gEngineCallbacks.desktopWidth;
    const std::int32_t height = QEL::gEngineCallbacks.desktopHeight;
    // A desktop smaller than the design size forces fullscreen into config_, so saveSettings will
    // also write it.
    if (width < kDesignWidth || height < kDesignHeight) {
        setFullscreen(true);
    }
    QEL::engineSetVideoMode(fullscreen());
    // Written only when they change: the loader thread lays windows out by them meanwhile.
    QEL::JS_APP_SETTINGS& settings = QEL::appSettings();
    if (settings.width != kDesignWidth || settings.height != kDesignHeight) {
        settings.width = kDesignWidth;
        settings.height = kDesignHeight;
    }
    // An unknown desktop size (zero or negative) keeps the previous layout.
    chooseSideBarLayout(width, height, leftRight_, topBottom_);
}

// ---------------------------------------------------------------------------------- save files

std::string gcAppContext::savePath() const {
    // Empty when the platform gives no app-data folder; otherwise base/company/product/, where a
    // missing key leaves an empty segment.
    const std::string base = os::appDataFolder();
    if (base.empty()) {
        return std::string();
    }
    const JCProperty* company = config_.find("company");
    const JCProperty* product = config_.find("product");
    return base + "/" + (company != nullptr ? company->text() : std::string()) + "/" +
           (product != nullptr ? product->text() : std::string()) + "/";
}

bool gcAppContext::takeSaveFolder() {
    // Any earlier lock is dropped first, so a second init can lock again.
    saveLock_.release();
    saveFolderInUse_ = false;
    const std::string folder = savePath();
    if (folder.empty()) {
        std::cerr << "Nothing will be saved: no folder for saves is known\n";
        return true;
    }
    if (!os::isFolder(folder) && !os::makeFolders(folder)) {
        std::cerr << "The save folder " << folder << " cannot be created\n";
        return true;
    }
    std::string error;
    // held: this process owns the folder. taken: another process does, and init fails. failed: the
    // game continues without a lock.
    switch (saveLock_.lock(folder + kLockFile, &error)) {
    case os::FileLock::State::taken:
        saveFolderInUse_ = true;
        return false;
    case os::FileLock::State::failed:
        std::cerr << "The save folder is not locked: " << error << "\n";
        return true;
    case os::FileLock::State::held:
        break;
    }
    // Nobody else writes here now: temporaries are what an interrupted save left behind.
    os::removeStaleTemporaries(folder + JCPlayerManager::fileName);
    os::removeStaleTemporaries(QEL::gameXmlPath(folder));
    return true;
}

bool gcAppContext::saveSettings(std::string* problem) {
    // Logs every failure and copies its text into problem when a pointer is given.
    const auto fail = [problem](const std::string& text) {
        std::cerr << "Settings not saved: " << text << "\n";
        if (problem != nullptr) {
            *problem = text;
        }
        return false;
    };
    const std::string folder = savePath();
    if (folder.empty()) {
        return fail("no folder for saves is known");
    }
    if (!os::exists(folder) && !os::makeFolders(folder)) {
        return fail("the folder " + folder + " cannot be created");
    }
    pugi::xml_document document;
    // The whole of config_ is written under a "game" root, not only the fullscreen flag.
    config_.saveXml(document.append_child("game"));
    std::ostringstream bytes;
    document.save(bytes, "\t", pugi::format_default, pugi::encoding_utf8);

    std::string error;
    if (!os::writeFileReplacing(QEL::gameXmlPath(folder), bytes.str(), &error)) {
        return fail(error);
    }
    return true;
}

bool gcAppContext::loadSettings() {
    const std::string folder = savePath();
    if (folder.empty()) {
        return false;
    }
    const std::string path = QEL::gameXmlPath(folder);
    if (!os::exists(path)) {
        return false;
    }
    // A damaged file (an interrupted write of an older version, a hand edit) counts as none: the
    // window mode of game.xml stays.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(path.c_str());
    if (!parsed || document.document_element().empty()) {
        std::cerr << "Saved settings " << path << " ignored: " << parsed.description() << "\n";
        return false;
    }
    JCPropertyMap saved;
    saved.loadXml(document.document_element());
    const JCProperty* value = saved.find("fullscreen");
    // Only "fullscreen" is taken from the saved file; when that key is missing, an empty string is
    // stored.
    config_.setString("fullscreen", value != nullptr ? value->text() : std::string());
    return true;
}

// -------------------------------------------------------------------------------------- sounds

void gcAppContext::muteSounds() {
    if (hub_ == nullptr) {
        return;
    }
    // Both groups go silent; restoreVolumes sets them back from the current player, or to 0.8 when
    // there is none.
    for (const char* name : {"music", "sounds"}) {
        if (JCSoundGroup* group = hub_->sounds.find(name)) {
            group->setVolume(0.0f);
        }
    }
}

void gcAppContext::restoreVolumes() {
    if (hub_ == nullptr) {
        return;
    }
    const JCPlayer* player = hub_->players.current();
    if (JCSoundGroup* music = hub_->sounds.find("music")) {
        music->setVolume(player != nullptr ? player->musicVolume() : kDefaultVolume);
    }
    if (JCSoundGroup* sounds = hub_->sounds.find("sounds")) {
        sounds->setVolume(player != nullptr ? player->soundVolume() : kDefaultVolume);
    }
}

// Does nothing after shutdown, when the hub is gone.
void gcAppContext::playSound(const std::string& name) {
    if (hub_ != nullptr) {
        hub_->sounds.play(name);
    }
}

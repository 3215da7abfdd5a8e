#pragma once
// The application context: the one process-wide object through which the game reaches its
// configuration (game.xml), its edition (the matching editions.xml entry), the gameplay map (the
// document the edition names) and the long-lived services. It also owns the save folder and the
// saved settings file, the window mode with the side bars drawn in the margins, and the small
// volume helpers.

#include "engine/core/events.h"
#include "engine/core/property_map.h"
#include "engine/graphics/font_library.h"
#include "engine/platform/sound_groups.h"
#include "engine/resources/leaderboard_ids.h"
#include "engine/resources/localization.h"
#include "engine/resources/string_table.h"
#include "engine/ui/window_manager.h"
#include "game/app/pack_list.h"
#include "game/app/profiles.h"
#include "game/app/store_catalogue.h"
#include "game/app/trophies.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QEL {
class G_SPRITE;
}

class gcGame;
class gcAppContext;

// Where the side bars go for one desktop size: the sizes the two sprites take, and the two places
// each of them is drawn (the far edge first, then the near one), each with the anchor it is drawn
// by. The tile fills the margin, the line runs along the picture's edge.
struct gcSideBarGeometry {
    float tileWidth = 0.0f;
    float tileHeight = 0.0f;
    float lineWidth = 0.0f;
    float lineHeight = 0.0f;
    float firstX = 0.0f;
    float firstY = 0.0f;
    std::int32_t firstAnchor = 0;
    float secondX = 0.0f;
    float secondY = 0.0f;
    std::int32_t secondAnchor = 0;
};

// The long-lived managers, built in this order and destroyed in the reverse one. The game object
// is not owned: it lives until the process ends.
class gcAppServices {
public:
    gcAppServices();
    ~gcAppServices();
    gcAppServices(const gcAppServices&) = delete;
    gcAppServices& operator=(const gcAppServices&) = delete;

    JCStoreItemList storeItems;
    JCStringTable strings;
    JCWindowManager windows;  // labels localised through `strings`
    JCPackList packs;
    JCSoundGroups sounds;
    JCPlayerManager players;
    JCFontLibrary fonts;
    QEL::G_TROPHY_MANAGER trophies;  // feeds on `events`
    JCLeaderboardIds leaderboards;
    gcGame* game = nullptr;
    QEL::gEventManager events;
    JCLocalization language;
};

class gcAppContext {
public:
    // The product identifier: the archive password and the language manager's product id.
    static constexpr const char* kProductId = "QuillWrenByFastolm";

    // Built on first use (on the main thread).
    static gcAppContext* instance();

    // How init makes the game object (its last step) and how shutdown has it release its
    // resources and save (its second step). The game object's file installs them; without a
    // create function init makes no game object.
    struct GameHooks {
        gcGame* (*create)(gcAppContext& context) = nullptr;
        void (*release)(gcGame* game) = nullptr;
    };
    static GameHooks& gameHooks();

    // Start-up: repository groups, game.xml, the edition and the gameplay map, the language and its
    // strings, the side-bar sprites, the saved settings, the window mode, then the game object.
    // False when no edition matches or the side-bar data is missing.
    bool init();
    // What stopped the set-up, for the player and the log: the step and the file it read; empty
    // while no step of this run's set-up (this one's or the game object's) has failed.
    const std::string& setUpProblem() const { return setUpProblem_; }
    // Notes the failed step and its file (none: empty) and returns false, for the step to return.
    bool failSetUp(const std::string& step, const std::string& file);
    // Releases the game, saves, unloads windows, packs, language and repository groups, deletes the
    // services.
    void shutdown();

    // <user data folder>/<company>/<product>/; empty when the user data folder is not known.
    std::string savePath() const;
    // Writes <save>/game.xml (every config key; written to a temporary file and renamed); false,
    // with a logged reason, when it cannot be written.
    bool saveSettings();
    // Reads "fullscreen" back from <save>/game.xml; false (nothing changed) when there is no such
    // file or it is not readable as a settings file.
    bool loadSettings();
    // Config "fullscreen" as a boolean (an absent key is false).
    bool fullscreen() const;
    // Window mode (1024 x 768, full screen when asked or when the desktop is smaller) and the
    // side-bar layout.
    void applyVideoMode();
    // The side bars in the margins: only in full screen or on the mobile platforms.
    void drawSideBars();
    // Platform code from the edition's "platform": first letter O/o 1, I/i 2, A/a 3, else 0.
    std::int32_t platformCode() const;
    // Codes 2 and 3.
    bool isMobilePlatform() const;
    void setFullscreen(bool fullscreen);
    void muteSounds();
    // The current player's volumes; 0.8 each without a current player.
    void restoreVolumes();
    // Plays the named entry of the group "sounds" (the window manager's click sound).
    void playSound(const std::string& name);

    JCPropertyMap& config() { return config_; }
    JCPropertyMap& edition() { return edition_; }
    JCPropertyMap& gameplay() { return gameplay_; }
    // Null after shutdown.
    gcAppServices* services() { return hub_.get(); }
    QEL::G_TROPHY_MANAGER* trophyManager() { return hub_ ? &hub_->trophies : nullptr; }

    // The side-bar layout that applyVideoMode chose.
    bool sideBarsLeftRight() const { return leftRight_; }
    bool sideBarsTopBottom() const { return topBottom_; }
    // Null until loadSideBars.
    QEL::G_SPRITE* sideBarTile() const { return tileSprite_.get(); }
    QEL::G_SPRITE* sideBarLine() const { return lineSprite_.get(); }

    // The layout for a desktop of width x height pixels: bars above and below when the desktop is
    // relatively taller than 4:3, else beside. False, and the flags untouched, for a desktop size
    // that is not known (0).
    static bool chooseSideBarLayout(std::int32_t width, std::int32_t height, bool& leftRight, bool& topBottom);
    // The bars of a layout on that desktop, with the line texture's size. False when nothing is
    // drawn: no layout, or a desktop size that is not known.
    static bool sideBarGeometry(bool leftRight, bool topBottom, std::int32_t width, std::int32_t height,
                                float lineTextureWidth, float lineTextureHeight, gcSideBarGeometry& geometry);

    // Steps of init, open for tests.
    // editions.xml into the edition map, entry by entry until the type matches, then the gameplay
    // map; whether an entry matched.
    bool loadEdition();
    // The two side-bar sprites from "data data.xml"; false when it is missing.
    bool loadSideBars();
    // Every folder and archive below data/share as a repository group, deeper ones before their
    // parents, each folder's entries in listing order.
    void registerDataFolders();
    void unregisterDataFolders();
    // The paths registerDataFolders tried, in order (files among them are not groups).
    const std::vector<std::string>& dataFolders() const { return dataFolders_; }

    gcAppContext();
    ~gcAppContext();
    gcAppContext(const gcAppContext&) = delete;
    gcAppContext& operator=(const gcAppContext&) = delete;

private:
    void collectDataFolders(const std::string& folder);

    JCPropertyMap config_;
    JCPropertyMap gameplay_;
    JCPropertyMap edition_;
    std::unique_ptr<gcAppServices> hub_;
    std::unique_ptr<QEL::G_SPRITE> tileSprite_;
    std::unique_ptr<QEL::G_SPRITE> lineSprite_;
    bool leftRight_ = false;
    bool topBottom_ = false;
    std::vector<std::string> dataFolders_;
    std::string setUpProblem_;
};

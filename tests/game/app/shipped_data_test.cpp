// The configuration and start-up documents the build ships, read by their real loaders from the
// built Resources folder: game.xml and the edition it names, the gameplay map, the template
// profile, data.xml (side bars and the purchase cover), the cursor and the window list.

#include "engine/core/property_map.h"
#include "engine/core/records.h"
#include "engine/graphics/cursor.h"
#include "engine/graphics/sprite.h"
#include "engine/os/files.h"
#include "engine/resources/repository.h"
#include "engine/resources/string_table.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/window_factory.h"
#include "game/app/game_profile.h"
#include "game/app/pack_list.h"
#include "game/app/store_catalogue.h"
#include "game/app/trophies.h"
#include "game/screens/tutorial.h"
#include "support/built_resources.h"
#include "support/repository_scope.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The editions document's repository name: folder, a space, then the file name, the form the other
// lookups here use, such as "data data.xml".
constexpr const char* kEditions = "data/share/main/other editions.xml";


class ShippedData : public ::testing::Test {
protected:
    // Order matters: the built copy is entered, the current folder moved into its Resources so
    // relative names resolve, the repository filled, and only then are game.xml and the editions
    // document read from it.
    void SetUp() override {
        ASSERT_TRUE(built_.enter("data/share/main/other/editions.xml"));
        resources_ = built_.folder() / "Resources";
        ASSERT_TRUE(os::setCurrentFolder(resources_.string()));
        // The root and data folders, and later data/en, must each report 1 from load.
        ASSERT_EQ(repository().load(""), 1);
        ASSERT_EQ(repository().load("data"), 1);
        // Every folder at any depth under data/share is loaded by its path relative to Resources,
        // with forward slashes from generic_string; these results are not checked.
        for (const auto& entry : fs::recursive_directory_iterator(resources_ / "data/share")) {
            if (entry.is_directory()) {
                repository().load(fs::relative(entry.path(), resources_).generic_string());
            }
        }
        ASSERT_EQ(repository().load("data/en"), 1);

        pugi::xml_document* game = xml("game.xml");
        ASSERT_NE(game, nullptr);
        config_.loadXml(game->document_element());
        pugi::xml_document* editions = xml(kEditions);
        ASSERT_NE(editions, nullptr);
        // Only the first edition element is read; the tests treat it as the shipped edition and
        // compare other editions against it.
        firstEdition_.loadXml(editions->document_element().first_child());
    }

    QEL::JC_REPOSITORY& repository() { return scope_.repository; }
    // Null when the name is not in the repository or has no XML, so callers can test lookups with
    // EXPECT_NE.
    pugi::xml_document* xml(const std::string& name) {
        QEL::JS_RESOURCE* resource = repository().find(name);
        return resource != nullptr ? resource->getXml() : nullptr;
    }
    // Returns "<missing>" for an absent key so it is told apart from a key present with an empty
    // value, which the checks for empty keys and for tutorial_postfix rely on.
    std::string edition(const std::string& key) const {
        const JCProperty* value = firstEdition_.find(key);
        return value != nullptr ? value->text() : "<missing>";
    }
    // Every file of the Resources folder with that name, as paths relative to it.
    std::vector<std::string> filesNamed(const std::string& name) const {
        // Matches the file name only, anywhere under Resources, and returns forward-slash paths
        // relative to it, in the iterator's order.
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(resources_)) {
            if (entry.is_regular_file() && entry.path().filename() == name) {
                found.push_back(fs::relative(entry.path(), resources_).generic_string());
            }
        }
        return found;
    }

    test::BuiltResources built_;
    test::RepositoryScope scope_;
    fs::path resources_;
    JCPropertyMap config_;
    JCPropertyMap firstEdition_;
};

TEST_F(ShippedData, GameXmlIsTheOnlyOneAndNamesADesktopEditionThatComesFirst) {
    // game.xml sits only at the root and strings.xml only in data/en, so no second copy can be
    // picked up.
    EXPECT_EQ(filesNamed("game.xml"), std::vector<std::string>{"game.xml"});
    EXPECT_EQ(filesNamed("strings.xml"), std::vector<std::string>{"data/en/strings.xml"});
    EXPECT_EQ(config_.find("lang")->text(), "en");
    EXPECT_FALSE(config_.find("company")->text().empty());
    EXPECT_FALSE(config_.find("product")->text().empty());
    EXPECT_EQ(config_.find("fullscreen")->text(), "0");  // read as the boolean false

    // The shipped edition is the first entry, so that no key of another edition leaks into it.
    EXPECT_EQ(edition("type"), config_.find("edition")->text());
    // The edition's platform name must map to platform 0.
    EXPECT_EQ(QEL::platformFromName(edition("platform")), 0);
    for (const char* key : {"heart", "unlock_pack_immediately"}) {
        EXPECT_EQ(edition(key), "1") << key;
    }
    for (const char* key : {"default_player", "gameplay_ad"}) {
        EXPECT_EQ(edition(key), "0") << key;
    }
    // These keys must be present but empty; an absent key would read as <missing> and fail.
    for (const char* key : {"ad", "leaderboard", "url_file", "exe_file"}) {
        EXPECT_EQ(edition(key), "") << key;
    }
    EXPECT_EQ(firstEdition_.find("free")->intValue(), 0);
    EXPECT_NE(firstEdition_.find("pack_logic_stars")->intValue(), 0);
    EXPECT_NE(edition("tutorial_postfix"), "<missing>");
    EXPECT_EQ(edition("inapp"), "") << "the shipped edition sells for the money earned in play";
    // Each of these keys names a document the repository can load.
    for (const char* key : {"gameplay", "player", "trophies", "store", "scenes"}) {
        EXPECT_NE(xml(edition(key)), nullptr) << key << " = " << edition(key);
    }
    // The pack card file exists in every pack.
    for (const char* pack : {"pack01", "pack05", "tutorial01"}) {
        EXPECT_TRUE(fs::exists(resources_ / pack / "main" / edition("pack_item"))) << pack;
    }
}

TEST_F(ShippedData, TheStoreEditionInheritsEverythingElse) {
    gcAppContext app;
    app.config().setString("edition", "pc_full");
    // pc_full is loaded through the app context by the name set in its config.
    ASSERT_TRUE(app.loadEdition());
    // Every key of the first edition appears in pc_full with the same text, except type, which is
    // its own name, and inapp, which must name a loadable document; the equal sizes leave no extra
    // keys.
    for (const auto& [key, value] : firstEdition_.entries()) {
        SCOPED_TRACE(key);
        if (key == "type") {
            EXPECT_EQ(app.edition().find(key)->text(), "pc_full");
        } else if (key == "inapp") {
            EXPECT_NE(xml(app.edition().find(key)->text()), nullptr);
        } else {
            EXPECT_EQ(app.edition().find(key)->text(), value.text());
        }
    }
    EXPECT_EQ(app.edition().size(), firstEdition_.size());
}

// The page filter and the editions' postfix agree: a desktop edition keeps its own pages and the
// pages for everyone, and drops another platform's.
TEST_F(ShippedData, EveryEditionKeepsItsTutorialPagesAndDropsAnotherPlatforms) {
    // The same table holds for both editions: an unmarked page and desktop pages, even one with a
    // further dot part, are kept, while a mobile page and one whose suffix only begins like the
    // desktop one are dropped.
    const struct {
        const char* page;
        bool kept;
    } pages[] = {
        {"step1.xml", true}, {"x_pc.xml", true}, {"intro_pc.old.xml", true}, {"x_mobile.xml", false}, {"x_pcx.xml", false},
    };
    for (const char* name : {"pc_coins", "pc_full"}) {
        SCOPED_TRACE(name);
        gcAppContext app;
        app.config().setString("edition", name);
        ASSERT_TRUE(app.loadEdition());
        // The postfix is read from each loaded edition, so the filter is checked against what the
        // edition actually holds.
        const std::string postfix = app.edition().find("tutorial_postfix")->text();
        for (const auto& page : pages) {
            EXPECT_EQ(tutorialPageKept(page.page, postfix), page.kept) << page.page << " with " << postfix;
        }
    }
}

TEST_F(ShippedData, EditionDocumentsPassTheirLoaders) {
    JCStoreItemList store;
    // The store catalogue and the trophy list the edition names must each load; the trophy manager
    // is built over a local event manager.
    EXPECT_TRUE(store.load(xml(edition("store"))->document_element()));
    QEL::gEventManager events;
    QEL::G_TROPHY_MANAGER trophies(&events);
    EXPECT_TRUE(trophies.load(edition("trophies")));
}

TEST_F(ShippedData, GameplayMapNamesADocumentForEveryKeyThePuzzleScreenReads) {
    JCPropertyMap gameplay;
    gameplay.loadXml(xml(edition("gameplay"))->document_element());
    // Each of these keys must be in the gameplay map and name a document in the repository.
    for (const char* key : {"settings", "effects", "numbers", "ambient", "check_mode"}) {
        const JCProperty* value = gameplay.find(key);
        ASSERT_NE(value, nullptr) << key;
        EXPECT_NE(xml(value->text()), nullptr) << key << " = " << value->text();
    }
}

TEST_F(ShippedData, TheTemplateProfileOpensTheFirstLevelWithItsLivesAndVolumes) {
    gcPlayer player;
    player.loadXml(xml(edition("player"))->document_element());
    // The template profile starts with 5 lives, 3 errors and 3 hints.
    EXPECT_EQ(player.item("life"), 5);
    EXPECT_EQ(player.item("error"), 3);
    EXPECT_EQ(player.item("hint_start"), 3);
    // A full record: no life is missing, so nothing waits for a refill.
    EXPECT_EQ(player.health().lives(), player.item("life"));
    EXPECT_GT(player.health().refillPeriod(), 0);
    EXPECT_FALSE(player.health().refilling());
    // Both volumes start at 0.8, with the game cursor on and nothing bought in the store.
    EXPECT_FLOAT_EQ(player.soundVolume(), 0.8f);
    EXPECT_FLOAT_EQ(player.musicVolume(), 0.8f);
    EXPECT_TRUE(player.gameCursor());
    EXPECT_FALSE(player.inappBought());

    // A new profile can play the first level of the first pack, and only that pack is open.
    JCPackList packs;
    // Packs are read with no profile and the edition's pack card name, then opened by this
    // player's progress; the list is unloaded at the end.
    ASSERT_TRUE(packs.load(nullptr, edition("pack_item")));
    packs.applyProgress(&player);
    const JCPack& first = packs.group(JCPackList::kNormalGroup).front();
    EXPECT_TRUE(first.firstLevel()->properties.find("is_open")->intValue() != 0);
    EXPECT_TRUE(first.properties.find("is_open")->intValue() != 0);
    // The second pack of the normal group stays closed.
    EXPECT_TRUE(packs.group(JCPackList::kNormalGroup)[1].properties.find("is_open")->intValue() == 0);
    packs.unload();
}

TEST_F(ShippedData, DataXmlHoldsTheSideBarsAndThePurchaseCover) {
    pugi::xml_document* data = xml("data data.xml");
    ASSERT_NE(data, nullptr);
    const pugi::xml_node root = data->document_element();
    // Both side-bar pieces sit under the ear element, and each names a texture the repository
    // holds.
    for (const char* name : {"ear_tile", "ear_line"}) {
        const pugi::xml_node element = root.child("ear").child(name);
        ASSERT_TRUE(element) << name;
        QEL::G_SPRITE sprite(element);
        EXPECT_NE(repository().find(sprite.textureName()), nullptr) << name << ": " << sprite.textureName();
    }

    const pugi::xml_node purchase = root.child("purchase");
    QEL::G_ANIMATION animation;
    ASSERT_TRUE(animation.load(purchase.child("animation")));  // needs its ANIMATION child
    // The animation's grid must hold exactly its frames, more than one, so a grid of 4 columns by
    // 2 rows would need 8 frames.
    EXPECT_EQ(animation.columns() * animation.rows(), animation.frameCount());
    EXPECT_GT(animation.frameCount(), 1);
    EXPECT_NE(repository().find(animation.textureName()), nullptr) << animation.textureName();
    QEL::G_SPRITE background;
    ASSERT_TRUE(background.load(purchase.child("background")));
    // The cover background is 1024 by 768, the size the fade window's background is also checked
    // for.
    EXPECT_EQ(background.width(), 1024.0f);
    EXPECT_EQ(background.height(), 768.0f);
    EXPECT_NE(repository().find(background.textureName()), nullptr) << background.textureName();
}

TEST_F(ShippedData, TheCursorPointsWithItsUpperLeftCorner) {
    JCCursor cursor;
    // The cursor document is looked up by the same folder, space, file name form.
    ASSERT_TRUE(cursor.load("data/share/main/other gCursor.xml"));
    ASSERT_NE(cursor.sprite(), nullptr);
    EXPECT_EQ(cursor.sprite()->anchor(), QEL::HS_UL);
    EXPECT_NE(repository().find(cursor.sprite()->textureName()), nullptr) << cursor.sprite()->textureName();
}

TEST_F(ShippedData, TheWindowListHoldsTheFadeThatCoversTheWholeScreen) {
    pugi::xml_document* list = xml(edition("scenes"));
    ASSERT_NE(list, nullptr);
    // Collects each listed file once; insert returns false on a second occurrence, which fails as
    // a duplicate.
    std::set<std::string> files;
    for (const pugi::xml_node& entry : list->document_element().children()) {
        const std::string file = entry.attribute("file").value();
        EXPECT_NE(xml(file), nullptr) << file;
        EXPECT_TRUE(files.insert(file).second) << file << " is listed twice";
    }

    JCStringTable strings;
    JCWindowManager windows(&strings);
    // Set before loadList so every entry is built by the XML window factory; the number loaded
    // must then equal the number of distinct files.
    windows.defaultCreator = &createWindowFromXml;
    windows.loadList(edition("scenes"));
    EXPECT_EQ(windows.loaded.size(), files.size());  // every window was made

    const JCWindow* fade = windows.find("Fade_Transition");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->modal);
    ASSERT_NE(fade->background, nullptr);
    EXPECT_EQ(fade->background->width(), 1024.0f);
    EXPECT_EQ(fade->background->height(), 768.0f);
    EXPECT_NE(repository().find(fade->background->textureName()), nullptr) << fade->background->textureName();
    // It fades in over everything: transparent at the start, opaque at the end.
    EXPECT_EQ(fade->backgroundStartColor >> 24, 0u);
    EXPECT_EQ(fade->backgroundEndColor >> 24, 255u);
    // Every other window must sit on a strictly lower layer, so none draws above the fade.
    for (const JCWindow* window : windows.loaded) {
        if (window != fade) {
            EXPECT_LT(window->layer, fade->layer) << window->name << " would stand above the fade";
        }
    }
}

}  // namespace

// The trophies document the build ships: it passes the real loader, every trophy the game feeds
// is there with one unnamed condition of the form the game sends, its pictures and texts exist,
// a fresh profile wins nothing, and each trophy is won by the value its text promises.

#include "engine/core/engine.h"
#include "engine/core/events.h"
#include "engine/resources/repository.h"
#include "engine/resources/string_table.h"
#include "game/app/trophies.h"
#include "support/built_resources.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using QEL::G_TROPHY;
using Condition = QEL::JS_TROPHY_CONDITION;

constexpr const char* kDocument = "data/share/main/other trophies.xml";

// What the game sends each trophy: the value form, the value of a fresh profile (no progress,
// default statistics, five lives), a value short of the target and one that meets it.
struct Feed {
    std::string trophy;
    Condition fresh;
    Condition below;
    Condition met;
};

std::vector<Feed> feeds(const std::vector<std::string>& packs) {
    std::vector<Feed> list;
    for (const std::string& pack : packs) {
        list.push_back({"tr_complete_" + pack, Condition::withFloat("", 0.0f), Condition::withFloat("", 11.0f / 12.0f),
                        Condition::withFloat("", 1.0f)});
    }
    const auto uints = [&](const char* name, std::uint32_t met) {
        list.push_back({name, Condition::withUint("", 0), Condition::withUint("", met - 1), Condition::withUint("", met)});
    };
    list.push_back({"tr_complete_tutorial", Condition::withBool("", false), Condition::withBool("", false),
                    Condition::withBool("", true)});
    uints("pc_tr_without_hint", 10);
    uints("tr_without_error", 10);
    uints("pc_tr_hint_use", 20);
    list.push_back({"m_tr_time", Condition::withFloat("", 9999.0f), Condition::withFloat("", 30.5f),
                    Condition::withFloat("", 30.0f)});
    list.push_back({"m_tr_lifes", Condition::withInt("", 5), Condition::withInt("", 5), Condition::withInt("", 6)});
    uints("tr_stars_1", 10);
    uints("tr_stars_2", 30);
    uints("tr_stars_3", 60);
    uints("tr_bronze_coin", 500);
    uints("tr_silver_coin", 2000);
    uints("tr_gold_coin", 5000);
    list.push_back({"tr_all_trophy", Condition::withBool("", false), Condition::withBool("", false),
                    Condition::withBool("", true)});
    return list;
}

class ShippedTrophies : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(built_.enter("data/share/main/other/trophies.xml"));
        QEL::appSettings();  // made on first use, which clears the engine objects: before they are set
        QEL::gEngineObjects.repository = &repository_;
        for (const char* group : {"data/share/main/other", "data/share/image/trophies", "data/en"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        pugi::xml_document* strings = repository_.find("data/en strings.xml")->getXml();
        ASSERT_NE(strings, nullptr);
        strings_.load(strings->document_element().child("Worksheet").child("Table").child("Row"));

        // The normal packs are the folders "pack..." of the Resources folder.
        for (const auto& entry : std::filesystem::directory_iterator(built_.folder() / "Resources")) {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory() && name.rfind("pack", 0) == 0) {
                packs_.push_back(name);
            }
        }
        ASSERT_FALSE(packs_.empty());
        ASSERT_TRUE(trophies_.load(kDocument));
    }

    void TearDown() override {
        QEL::gEngineObjects.repository = nullptr;
        built_.leave();
    }

    test::BuiltResources built_;
    QEL::JC_REPOSITORY repository_;
    JCStringTable strings_;
    std::vector<std::string> packs_;
    QEL::gEventManager events_;
    QEL::G_TROPHY_MANAGER trophies_{&events_};
};

TEST_F(ShippedTrophies, EveryFedTrophyIsThereWithItsPicturesAndTexts) {
    const std::vector<Feed> list = feeds(packs_);
    std::set<std::string> fed;
    for (const Feed& feed : list) {
        fed.insert(feed.trophy);
        const G_TROPHY* trophy = trophies_.find(feed.trophy);
        ASSERT_NE(trophy, nullptr) << feed.trophy;
        ASSERT_EQ(trophy->conditions.size(), 1u) << feed.trophy;
        EXPECT_EQ(trophy->conditions[0].name, "") << feed.trophy;
        EXPECT_EQ(trophy->conditions[0].valueType, feed.met.valueType) << feed.trophy;
        EXPECT_GT(trophy->bonus, 0) << feed.trophy;
        EXPECT_FALSE(trophy->gcId.empty()) << feed.trophy;
        for (const std::string& picture : {trophy->openPicture.textureName(), trophy->closedPicture.textureName()}) {
            EXPECT_NE(repository_.find(picture), nullptr) << feed.trophy << ": " << picture;
        }
        for (const std::string& key : {trophy->name, trophy->description}) {
            EXPECT_NE(strings_.find(key), key) << "no text for " << key;
        }
    }
    // Nothing the game never asks about, and no trophy twice.
    EXPECT_EQ(trophies_.trophies().size(), list.size());
    for (const auto& trophy : trophies_.trophies()) {
        EXPECT_TRUE(fed.count(trophy->name)) << trophy->name << " is never fed";
    }
}

TEST_F(ShippedTrophies, AFreshProfileWinsNothingAndEachTargetWinsItsTrophy) {
    const std::vector<Feed> list = feeds(packs_);
    for (const Feed& feed : list) {
        EXPECT_FALSE(trophies_.update(feed.trophy, feed.fresh)) << feed.trophy;
        EXPECT_FALSE(trophies_.update(feed.trophy, feed.below)) << feed.trophy;
    }
    for (const Feed& feed : list) {
        EXPECT_TRUE(trophies_.update(feed.trophy, feed.met)) << feed.trophy;
        EXPECT_TRUE(trophies_.find(feed.trophy)->achieved) << feed.trophy;
    }
}

}  // namespace

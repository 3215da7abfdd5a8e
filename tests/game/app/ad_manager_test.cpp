/*
 * Tests the ad manager: mapping provider names to codes, loading provider entries from an XML node
 * into wrappers, registering them once and deleting them with the manager, the process-wide
 * instance and its delegate, and the document shipped with the game. The real manager registers no
 * wrapper here, so a subclass, ReachableAds, overrides createWrapper to hand out FakeWrapper
 * objects. Each FakeWrapper writes its creation, its deletion and the settings it was initialised
 * with into a shared Log. The tests then read that Log to see which entries made a wrapper, in
 * what order, and which wrapper was dropped after failing to initialise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/property_map.h"
#include "game/app/ad_manager.h"
#include "support/built_resources.h"

namespace {

// Names must match exactly, case and spaces included. Anything else, including the empty string
// and a prefix like "iad_f", gives 11.
TEST(AdManager, ProviderCodesCompareNamesExactly) {
    const struct {
        const char* name;
        std::int32_t code;
    } cases[] = {
        {"iad", 0},        {"iad_fs", 1},   {"admob", 2},      {"chartboost", 3}, {"adbuddiz", 4},
        {"adcolony", 5},   {"gamehouse", 6}, {"flurry", 7},    {"sponsorpay", 8}, {"tapjoy", 9},
        {"Admob", 11},     {"ADMOB", 11},   {"admob ", 11},    {"", 11},          {"iad_f", 11},
        {"unity", 11},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JCAdManager::providerCode(c.name), c.code) << '"' << c.name << '"';
    }
}

// The text must have an "ad" root element; otherwise the returned node is null.
pugi::xml_node parse(pugi::xml_document& document, const char* text) {
    EXPECT_TRUE(document.load_string(text));
    return document.child("ad");
}

// With the only wrapper there is, no provider initialises: nothing is registered.
TEST(AdManager, NoProviderIsAvailableHere) {
    pugi::xml_document document;
    JCAdManager manager;
    EXPECT_TRUE(manager.load(parse(document, R"(<ad>
        <provider><param key="name" value="admob"/><param key="app_id" value="local"/></provider>
        <provider><param key="name" value="tapjoy"/></provider>
        <provider><param key="name" value="Admob"/></provider>
        <provider><param key="settings" value="no name"/></provider>
    </ad>)")));
    // Every code from 0 to 11 finds no wrapper.
    EXPECT_TRUE(manager.wrappers().empty());
    for (std::int32_t code = 0; code <= 11; ++code) {
        EXPECT_EQ(manager.findWrapper(code), nullptr) << code;
    }

    // Loading a null node succeeds and registers nothing.
    EXPECT_TRUE(manager.load(pugi::xml_node()));
    EXPECT_TRUE(manager.wrappers().empty());

    // The wrapper keeps the manager it was built with even though its init fails.
    JCAdWrapperTest wrapper(&manager);
    JCPropertyMap settings;
    settings.setString("name", "admob");
    EXPECT_FALSE(wrapper.init(settings));
    EXPECT_EQ(wrapper.manager(), &manager);
}

// A manager whose wrappers for the codes it is given initialise, so the registering road runs.
struct Log {
    // Codes of the wrappers created and deleted, in order, and the settings each init received.
    std::vector<std::int32_t> created;
    std::vector<std::int32_t> deleted;
    std::vector<JCPropertyMap> settings;
};

class FakeWrapper : public JIAdWrapper {
public:
    FakeWrapper(Log& log, std::int32_t code, bool available) : log_(log), code_(code), available_(available) {
        log_.created.push_back(code);
    }
    ~FakeWrapper() override { log_.deleted.push_back(code_); }
    bool init(const JCPropertyMap& settings) override {
        log_.settings.push_back(settings);
        return available_;
    }
    void update() override {}
    void show(std::int32_t, const std::string&) override {}
    void prepare(std::int32_t, const std::string&) override {}
    void hide(std::int32_t) override {}
    void onClosed() override {}
    void showVideo(const std::string&) override {}
    void showOffers(const std::string&) override {}

private:
    Log& log_;
    std::int32_t code_;
    bool available_;
};

class ReachableAds : public JCAdManager {
public:
    explicit ReachableAds(Log& log) : log_(log) {}

protected:
    std::unique_ptr<JIAdWrapper> createWrapper(std::int32_t code) override {
        if (code == AD_PROVIDER_UNKNOWN) {
            return nullptr;
        }
        // Every known code gets a wrapper, but only the tapjoy wrapper fails init.
        return std::make_unique<FakeWrapper>(log_, code, code != AD_PROVIDER_TAPJOY);
    }

private:
    Log& log_;
};

TEST(AdManager, AvailableProvidersAreRegisteredOnceWithTheirWholeEntry) {
    Log log;
    {
        ReachableAds manager(log);
        pugi::xml_document document;
        manager.load(parse(document, R"(<ad>
            <provider><param key="name" value="chartboost"/><param key="app_id" value="ours"/></provider>
            <provider><param key="name" value="tapjoy"/></provider>
            <provider><param key="name" value="admob"/></provider>
            <provider><param key="name" value="chartboost"/><param key="app_id" value="second"/></provider>
            <provider><param key="name" value="nobody"/></provider>
            <provider/>
        </ad>)"));

        // Creation order follows the document. The second chartboost entry, the unknown name
        // "nobody" and the empty provider make no wrapper.
        EXPECT_EQ(log.created, (std::vector<std::int32_t>{3, 9, 2})) << "in document order; a repeated code "
                                                                         "or an unknown name makes no wrapper";
        EXPECT_EQ(log.deleted, (std::vector<std::int32_t>{9})) << "the wrapper that failed to initialise";
        ASSERT_EQ(log.settings.size(), 3u);
        // Init receives the whole entry, name included. The first chartboost entry wins, so app_id
        // is "ours" rather than "second".
        ASSERT_NE(log.settings[0].find("app_id"), nullptr);
        EXPECT_EQ(log.settings[0].find("app_id")->text(), "ours");
        EXPECT_EQ(log.settings[0].find("name")->text(), "chartboost");

        EXPECT_NE(manager.findWrapper(AD_PROVIDER_CHARTBOOST), nullptr);
        EXPECT_NE(manager.findWrapper(AD_PROVIDER_ADMOB), nullptr);
        EXPECT_EQ(manager.findWrapper(AD_PROVIDER_TAPJOY), nullptr);
        EXPECT_EQ(manager.wrappers().size(), 2u);

        JCPropertyMap again;
        again.setString("name", "admob");
        // A code that is already registered is refused; a new code registers.
        EXPECT_FALSE(manager.addProvider(again));
        JCPropertyMap flurry;
        flurry.setString("name", "flurry");
        EXPECT_TRUE(manager.addProvider(flurry));
        EXPECT_NE(manager.findWrapper(AD_PROVIDER_FLURRY), nullptr);
    }
    // The failed tapjoy wrapper is deleted during load and stays first; the order in which the
    // manager destroys its own wrappers is not checked, so the rest is sorted.
    std::sort(log.deleted.begin() + 1, log.deleted.end());
    EXPECT_EQ(log.deleted, (std::vector<std::int32_t>{9, 2, 3, 7})) << "the manager deletes what it registered";
}

TEST(AdManager, TheProcessWideManagerKeepsTheGamesDelegate) {
    JCAdManager& manager = JCAdManager::instance();
    EXPECT_EQ(&manager, &JCAdManager::instance());
    EXPECT_EQ(manager.delegate(), nullptr);
    JIAdDelegate game;
    manager.setDelegate(&game);
    EXPECT_EQ(JCAdManager::instance().delegate(), &game);
    // The process-wide instance outlives this test, so the delegate is cleared again for later
    // tests.
    manager.setDelegate(nullptr);
}

// The document the game ships names known providers only; none of them is available here.
TEST(AdManager, TheShippedAdsDocument) {
    const char* kPath = "data/share/main/other/ad.xml";
    ASSERT_TRUE(test::BuiltResources::has(kPath));
    pugi::xml_document document;
    // The shipped document is read from the Resources folder in the build folder.
    ASSERT_TRUE(document.load_file((test::buildFolder() / "Resources" / kPath).c_str()));
    const pugi::xml_node ads = document.child("ad");
    ASSERT_TRUE(ads);
    std::size_t providers = 0;
    for (const pugi::xml_node entry : ads.children()) {
        JCPropertyMap map;
        map.loadXml(entry);
        ASSERT_NE(map.find("name"), nullptr);
        // Every entry in the document must name a known provider.
        EXPECT_NE(JCAdManager::providerCode(map.find("name")->text()), AD_PROVIDER_UNKNOWN) << map.find("name")->text();
        ++providers;
    }
    EXPECT_GE(providers, 1u);

    JCAdManager manager;
    // Even the shipped document registers nothing with the plain manager.
    EXPECT_TRUE(manager.load(ads));
    EXPECT_TRUE(manager.wrappers().empty());
}

}  // namespace

// The store documents the build ships, read through the real repository: the catalogue and the
// store products agree with each other, with strings.xml and with the purchase flows' names.

#include "engine/resources/repository.h"
#include "engine/resources/string_table.h"
#include "game/app/purchases.h"
#include "game/app/store_catalogue.h"
#include "support/built_resources.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <set>
#include <string>

namespace {

// Repository keys name the loaded folder, then a space, then the file name.
constexpr const char* kCatalogue = "data/share/main/other store.xml";
constexpr const char* kProducts = "data/share/main/other inapp.xml";

class ShippedStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(built_.enter("data/share/main/other/store.xml"));
        for (const char* group : {"data/share/main/other", "data/share/image/shop", "data/en"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        pugi::xml_document* strings = repository_.find("data/en strings.xml")->getXml();
        ASSERT_NE(strings, nullptr);
        // The table is handed the first Row element under Worksheet/Table, the spreadsheet layout
        // that strings.xml uses.
        strings_.load(strings->document_element().child("Worksheet").child("Table").child("Row"));

        pugi::xml_document* catalogue = repository_.find(kCatalogue)->getXml();
        ASSERT_NE(catalogue, nullptr);
        ASSERT_TRUE(catalogue_.load(catalogue->document_element()));
        pugi::xml_document* products = repository_.find(kProducts)->getXml();
        ASSERT_NE(products, nullptr);
        // A separate manager instance is used rather than the shared one that the game uses as the
        // store.
        ASSERT_TRUE(manager_.init(products->document_element(), QEL::kDefaultStoreAppKey, nullptr));
    }

    // Every entry, depth-first.
    void forEachEntry(const std::function<void(const JCStoreItem&)>& visit) const {
        // The walk is held in a std::function so the lambda can call itself. It visits each entry
        // before its sub-entries.
        const std::function<void(const JCStoreItem&)> walk = [&](const JCStoreItem& item) {
            visit(item);
            for (const auto& sub : item.subItems()) {
                walk(*sub);
            }
        };
        for (const auto& item : catalogue_.items()) {
            walk(*item);
        }
    }

    test::BuiltResources built_;
    QEL::JC_REPOSITORY repository_;
    JCStringTable strings_;
    JCStoreItemList catalogue_;
    QEL::JC_IGP_MANAGER manager_;
};

TEST_F(ShippedStore, EveryEntryIsComplete) {
    int entries = 0;
    forEachEntry([&](const JCStoreItem& item) {
        SCOPED_TRACE(item.name());
        ++entries;
        EXPECT_FALSE(item.name().empty());
        const std::string price = item.find("price")->text();
        // find_first_not_of returning npos means the price is digits only. An empty price passes
        // this check but fails the next one, since it reads as 0.
        EXPECT_EQ(price.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_GT(item.find("price")->intValue(), 0);
        const std::string annotation = item.find("annotation")->text();
        EXPECT_FALSE(strings_.find(annotation).empty()) << annotation;
        EXPECT_NE(repository_.find(item.find("image")->text()), nullptr) << item.find("image")->text();
        // Every entry needs either endless set or a positive value, so that a tier search can step
        // past it.
        EXPECT_TRUE(item.endless() || item.value() > 0);
    });
    EXPECT_GE(entries, 5);
}

// Starting from the template count, each found tier's value becomes the next count. For example,
// "life" goes 5 to 6, 7, 8, then finds nothing.
TEST_F(ShippedStore, TiersLeadFromTheStartingCountsUpwards) {
    // The template player starts with 5 lives and 3 allowed errors.
    struct Road {
        const char* name;
        std::int32_t start;
        std::vector<std::int32_t> tiers;
    };
    const Road roads[] = {{"life", 5, {6, 7, 8}}, {"error", 3, {4, 5}}, {"refill_hint", 0, {1}}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        std::vector<std::int32_t> tiers;
        std::int32_t count = road.start;
        while (const JCStoreItem* item = catalogue_.find(road.name, count)) {
            // This assertion also stops the loop if an entry's value were not above the count,
            // since find would otherwise return it again and again.
            ASSERT_GT(item->value(), count);
            count = item->value();
            tiers.push_back(count);
        }
        EXPECT_EQ(tiers, road.tiers);
    }
    for (const char* name : {"life_refill", "second_chance"}) {
        // A count of 1000 is above any tier value here, so only an endless entry can match.
        const JCStoreItem* item = catalogue_.find(name, 1000);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->endless()) << name;
    }
}

TEST_F(ShippedStore, ProductsAreSoldByTheCatalogueAndTakeEffect) {
    std::set<std::string> sold;
    forEachEntry([&](const JCStoreItem& item) {
        const std::string key = item.find("inapp")->text();
        if (!key.empty()) {
            EXPECT_NE(manager_.findProductByName(key), nullptr) << item.name() << " sells " << key;
            sold.insert(key);
        }
    });
    std::set<std::string> ids;
    ASSERT_FALSE(manager_.products().empty());
    for (const auto& product : manager_.products()) {
        SCOPED_TRACE(product->name);
        EXPECT_TRUE(sold.count(product->name));
        // insert reports false in second for an id already seen, so duplicate product ids fail
        // here.
        EXPECT_TRUE(ids.insert(product->productId).second);
        EXPECT_TRUE(product->valid);
        EXPECT_EQ(product->priceText, "TEST");
        // A bought product applies only under one of these names.
        const std::string& name = product->name;
        // rfind with position 0 checks whether the name starts with that prefix.
        EXPECT_TRUE(name.rfind("pack", 0) == 0 || name.rfind("life", 0) == 0 || name.rfind("error", 0) == 0 ||
                    name == "second_chance");
    }
}

}  // namespace

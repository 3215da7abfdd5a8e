// The store catalogue: reading the document (bad ones included), the entries' settings and the
// tier search that offers one name in successive steps.

#include "game/app/store_catalogue.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace {

// The names of the entries, depth-first, sub-entries in brackets: "a[b c] d".
std::string outline(const std::vector<std::unique_ptr<JCStoreItem>>& items) {
    // Names at one level are joined by single spaces, and a non-empty sub-list is outlined
    // recursively inside brackets; for example, entry a with sub-entry b followed by entry c gives
    // "a[b] c". An empty list gives "".
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) {
            text += ' ';
        }
        text += item->name();
        if (!item->subItems().empty()) {
            text += '[' + outline(item->subItems()) + ']';
        }
    }
    return text;
}

// The parsed document and the list live in one object, so each test case gets both fresh and they
// go out of scope together.
struct Catalogue {
    pugi::xml_document document;
    JCStoreItemList list;

    // A document that does not parse reaches the catalogue as no element, as the repository hands
    // out no document for it.
    bool load(const char* xml) {
        // The parse result converts to false for both the empty string and the unclosed element,
        // so those two cases hand the list a null node.
        const bool parsed = static_cast<bool>(document.load_string(xml));
        // For a null node the list's load returns false, as the first two cases expect. Any real
        // root returns true, even one with no entries.
        return list.load(parsed ? document.document_element() : pugi::xml_node());
    }
};

// Entries begin at the first child element named "item". From there every later sibling element
// counts whatever its name, while text and comments are passed over. Inside "a", the leading
// <tag/> is skipped, but <x name="d"/> after "b" is kept.
TEST(StoreCatalogue, LoadsTheEntriesFromTheFirstItemOn) {
    struct Case {
        const char* what;
        const char* xml;
        bool loaded;
        const char* outline;
    };
    const Case cases[] = {
        {"no document", "", false, ""},
        {"malformed document", "<store><item name=\"a\"></store>", false, ""},
        {"empty root", "<store/>", true, ""},
        {"no item child", "<store><entry name=\"a\"/></store>", true, ""},
        {"children before the first item are skipped",
         "<store><entry name=\"x\"/><item name=\"a\"/><item name=\"b\"/></store>", true, "a b"},
        {"elements after the first item count whatever their name",
         "<store><item name=\"a\"/><offer name=\"b\"/></store>", true, "a b"},
        {"text and comments are no entries",
         "<store>note<!-- c --><item name=\"a\"/>tail<item name=\"b\"/></store>", true, "a b"},
        {"sub-entries at any depth follow the same rule",
         "<store><item name=\"a\"><tag/><item name=\"b\"><item name=\"c\"/></item><x name=\"d\"/></item>"
         "<item name=\"e\"/></store>",
         true, "a[b[c] d] e"},
    };
    // A fresh Catalogue for each case matters, because the list's load appends to what it already
    // holds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Catalogue catalogue;
        EXPECT_EQ(catalogue.load(c.xml), c.loaded);
        EXPECT_EQ(outline(catalogue.list.items()), c.outline);
    }
}

// Loading the same root twice appends a second copy instead of replacing the first. A failed load
// of a null node leaves both copies in place.
TEST(StoreCatalogue, LoadAppendsAndClearEmpties) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<store><item name=\"a\"><item name=\"b\"/></item></store>"));
    JCStoreItemList list;
    ASSERT_TRUE(list.load(document.document_element()));
    ASSERT_TRUE(list.load(document.document_element()));
    EXPECT_EQ(outline(list.items()), "a[b] a[b]");
    EXPECT_FALSE(list.load(pugi::xml_node()));
    // The size counts top-level entries only: the two "a" entries, not their "b" sub-entries.
    EXPECT_EQ(list.size(), 2u);
    list.clear();
    EXPECT_TRUE(list.empty());
    // After clearing, the search finds nothing even with a count of -1, which any entry with value
    // 0 would exceed.
    EXPECT_EQ(list.find("a", -1), nullptr);
}

TEST(StoreCatalogue, EntryTakesItsSettingsFromTheAttributes) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        "<item name=\"life\" price=\"300\" annotation=\"store_life_note\" image=\"data/share/image/shop life.png\""
        " InAppKey=\"life_plus\" value=\"6\" endless=\"no\" inapp=\"ignored\"/>"));
    const JCStoreItem item(document.document_element());
    EXPECT_EQ(item.find("name")->text(), "life");
    EXPECT_EQ(item.find("price")->intValue(), 300);
    EXPECT_EQ(item.find("annotation")->text(), "store_life_note");
    EXPECT_EQ(item.find("image")->text(), "data/share/image/shop life.png");
    // The "inapp" key takes its text from the InAppKey attribute, and an attribute literally named
    // inapp is ignored.
    EXPECT_EQ(item.find("inapp")->text(), "life_plus");  // from "InAppKey" only
    EXPECT_EQ(item.value(), 6);
    EXPECT_FALSE(item.endless());

    // Absent attributes give empty texts, value 0 and not endless.
    ASSERT_TRUE(document.load_string("<item/>"));
    const JCStoreItem bare(document.document_element());
    // Each of these six keys exists on every entry even when its attribute is absent, so find
    // never returns null for them here.
    for (const char* key : {"name", "price", "annotation", "image", "inapp", "value"}) {
        ASSERT_NE(bare.find(key), nullptr) << key;
        EXPECT_EQ(bare.find(key)->text(), "") << key;
    }
    EXPECT_EQ(bare.value(), 0);
    EXPECT_FALSE(bare.endless());
}

// The value reads a leading number: leading spaces are skipped (" 7" gives 7), trailing text is
// dropped ("12x" gives 12) and no number gives 0. Endless is true only when the first character is
// 1, t, T, y or Y, without skipping spaces, so " yes" is false.
TEST(StoreCatalogue, ValueAndEndlessForms) {
    struct Case {
        const char* attributes;
        std::int32_t value;
        bool endless;
    };
    const Case cases[] = {
        {"value=\"3\" endless=\"1\"", 3, true},     {"value=\"-2\" endless=\"true\"", -2, true},
        {"value=\"abc\" endless=\"True\"", 0, true}, {"value=\"12x\" endless=\"yes\"", 12, true},
        {"value=\" 7\" endless=\"Y\"", 7, true},     {"value=\"\" endless=\"t\"", 0, true},
        {"endless=\"0\"", 0, false},                 {"endless=\"false\"", 0, false},
        {"endless=\"no\"", 0, false},                {"endless=\"\"", 0, false},
        {"endless=\" yes\"", 0, false},              {"endless=\"x\"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string((std::string("<item ") + c.attributes + "/>").c_str()));
        const JCStoreItem item(document.document_element());
        EXPECT_EQ(item.value(), c.value);
        EXPECT_EQ(item.endless(), c.endless);
    }
}

// Shared layout: "hint" has tiers 3 and 6 (6 nested), "refill" is endless, "bundle" nests "error"
// 4 and inside it "deep" 9, a top-level "error" has 5, "free" has no value, and a top-level "deep"
// has 9.
class StoreSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalogue_.load(
            "<store>"
            "  <item name=\"hint\" value=\"3\" price=\"10\"><item name=\"hint\" value=\"6\" price=\"20\"/></item>"
            "  <item name=\"refill\" endless=\"yes\" price=\"30\"/>"
            "  <item name=\"bundle\" value=\"1\">"
            "    <item name=\"error\" value=\"4\" price=\"40\"><item name=\"deep\" value=\"9\" price=\"45\"/></item>"
            "  </item>"
            "  <item name=\"error\" value=\"5\" price=\"50\"/>"
            "  <item name=\"free\" price=\"60\"/>"
            "  <item name=\"deep\" value=\"9\" price=\"70\"/>"
            "</store>"));
    }

    // The price of the entry found, or -1 for none.
    int priceOf(const char* name, std::int32_t count) const {
        // Each entry carries a "price" key even without the attribute, so dereferencing find is
        // fine once an entry is found.
        const JCStoreItem* item = catalogue_.list.find(name, count);
        return item != nullptr ? item->find("price")->intValue() : -1;
    }

    Catalogue catalogue_;
};

// The search returns the first entry by that name, depth-first, whose value is above the count.
// For a count of 3, the outer hint (3) is not above it, so the nested hint (6, price 20) is
// returned. A count of 6 exceeds every tier.
TEST_F(StoreSearch, TiersOfOneNameAreOfferedInTurn) {
    EXPECT_EQ(priceOf("hint", 0), 10);
    EXPECT_EQ(priceOf("hint", 2), 10);
    EXPECT_EQ(priceOf("hint", 3), 20);
    EXPECT_EQ(priceOf("hint", 5), 20);
    EXPECT_EQ(priceOf("hint", 6), -1);
    EXPECT_EQ(priceOf("hint", -4), 10);  // the comparison is signed
}

// Endless entries match even at INT_MIN and INT_MAX, so no value comparison applies to them.
TEST_F(StoreSearch, EndlessEntriesAreFoundWhateverTheCount) {
    for (std::int32_t count : {INT_MIN, -1, 0, 1, 1000, INT_MAX}) {
        EXPECT_EQ(priceOf("refill", count), 30) << count;
    }
}

// A count of 4 skips the nested "error" (value 4, not above 4) and reaches the top-level one (5).
// For "deep", the nested entry at price 45 precedes the top-level one at 70.
TEST_F(StoreSearch, SearchDescendsDepthFirstInDocumentOrder) {
    // Found only inside another entry.
    EXPECT_EQ(priceOf("error", 0), 40);
    // The entry in the earlier subtree comes first, the later top-level one once it is reached.
    EXPECT_EQ(priceOf("error", 4), 50);
    EXPECT_EQ(priceOf("deep", 0), 45);
    EXPECT_EQ(priceOf("error", 5), -1);
}

// Without a value attribute the value is 0, and only a count below 0 is less than it.
TEST_F(StoreSearch, AnEntryWithoutValueNeedsANegativeCount) {
    EXPECT_EQ(priceOf("free", 0), -1);
    EXPECT_EQ(priceOf("free", 5), -1);
    EXPECT_EQ(priceOf("free", -1), 60);
}

// The counts the store can raise a profile's items to, at the most: what a count read from a
// players file is held to.
TEST_F(StoreSearch, TheHighestTierOfEachNameIsItsLargestValueAtAnyDepth) {
    using Tiers = std::map<std::string, std::int32_t>;
    // Refills and entries without a value raise no count.
    EXPECT_EQ(catalogue_.list.highestTiers(), (Tiers{{"bundle", 1}, {"deep", 9}, {"error", 5}, {"hint", 6}}));

    // By these expectations, a negative value ("below") leaves its name out, while a value that
    // reads as 0 ("word") keeps its name with 0. The nested "down" 2 does not lower the outer 4.
    Catalogue odd;
    ASSERT_TRUE(odd.load("<store><item name=\"below\" value=\"-3\"/><item name=\"down\" value=\"4\">"
                         "<item name=\"down\" value=\"2\"/></item><item name=\"word\" value=\"many\"/></store>"));
    EXPECT_EQ(odd.list.highestTiers(), (Tiers{{"down", 4}, {"word", 0}}));
    EXPECT_TRUE(JCStoreItemList().highestTiers().empty());
}

// Matching is case-sensitive, with no trimming and no prefix match. No entry has an empty name, so
// even count -100 finds nothing.
TEST_F(StoreSearch, NamesMatchExactly) {
    EXPECT_EQ(priceOf("Hint", 0), -1);
    EXPECT_EQ(priceOf("hint ", 0), -1);
    EXPECT_EQ(priceOf("hin", 0), -1);
    EXPECT_EQ(priceOf("", -100), -1);
}

}  // namespace

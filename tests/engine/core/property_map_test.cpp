/*
 * Exercises a string-keyed property map whose entries hold one value in several forms at once:
 * integer, unsigned, float, text and a two-component vector. Each entry points back to its owning
 * map, and changing an existing entry calls the map's listener with a user word, the key and the
 * entry, while inserting a key stays silent. Copies, moves, and XML load and save are checked to
 * keep those owner links and forms consistent.
 */
#include "engine/core/property_map.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One listener call, as the callback received it.
struct Notification {
    std::intptr_t userWord;
    std::string key;
    JCProperty* property;
};

// Shared by every test; the fixture clears it before each one.
std::vector<Notification> notifications;

void recordChange(std::intptr_t userWord, const std::string& key, JCProperty* property) {
    notifications.push_back({userWord, key, property});
}

class PropertyMapTest : public testing::Test {
protected:
    void SetUp() override { notifications.clear(); }
};

TEST_F(PropertyMapTest, SettersFillAllFormsAndNotifyExceptForBools) {
    struct Case {
        const char* name;
        std::function<void(JCPropertyMap&)> set;
        std::int32_t integer;
        std::uint32_t unsignedInteger;
        float real;
        std::string text;
        float x, y;
        bool notifies;
    };
    // Worked conversions: -3 reads as 2^32 - 3 unsigned; 4294967295 reads as -1 signed and rounds
    // to 4294967296.0 as a float; floats truncate toward zero; 1e10 saturates to 2147483647 as an
    // integer but wraps to 1410065408 (1e10 minus 2 x 2^32) as unsigned; text parses its leading
    // number, and only a two-number text fills the vector.
    const std::vector<Case> cases = {
        {"bool", [](JCPropertyMap& m) { m.setBool("k", true); }, 1, 1u, 1.0f, "1", 0, 0, false},
        {"int", [](JCPropertyMap& m) { m.setInt("k", -3); }, -3, 4294967293u, -3.0f, "-3", 0, 0, true},
        {"unsigned", [](JCPropertyMap& m) { m.setUnsigned("k", 4294967295u); },
         -1, 4294967295u, 4294967296.0f, "4294967295", 0, 0, true},
        {"float", [](JCPropertyMap& m) { m.setFloat("k", 2.75f); }, 2, 2u, 2.75f, "2.75", 0, 0, true},
        {"negative float", [](JCPropertyMap& m) { m.setFloat("k", -2.75f); },
         -2, 4294967294u, -2.75f, "-2.75", 0, 0, true},
        {"huge float", [](JCPropertyMap& m) { m.setFloat("k", 1e10f); },
         2147483647, 1410065408u, 1e10f, "1e+10", 0, 0, true},
        {"nan float", [](JCPropertyMap& m) { m.setFloat("k", std::nanf("")); }, 0, 0u, std::nanf(""), "nan", 0, 0, true},
        {"text pair", [](JCPropertyMap& m) { m.setString("k", "7 9"); }, 7, 7u, 7.0f, "7 9", 7, 9, true},
        {"text one", [](JCPropertyMap& m) { m.setString("k", "7"); }, 7, 7u, 7.0f, "7", 0, 0, true},
        {"text prefix", [](JCPropertyMap& m) { m.setString("k", "12abc"); }, 12, 12u, 12.0f, "12abc", 0, 0, true},
        {"text decimal", [](JCPropertyMap& m) { m.setString("k", "3.75"); }, 3, 3u, 3.75f, "3.75", 0, 0, true},
        {"text word", [](JCPropertyMap& m) { m.setString("k", "abc"); }, 0, 0u, 0.0f, "abc", 0, 0, true},
        {"text overflow", [](JCPropertyMap& m) { m.setString("k", "99999999999"); },
         0, 0u, 99999999999.0f, "99999999999", 0, 0, true},
        {"c text", [](JCPropertyMap& m) { m.setCString("k", nullptr); }, 0, 0u, 0.0f, "", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JCPropertyMap map;
        map.setListener(5, &recordChange);
        // The key already exists, so each case is a change rather than a silent insertion.
        map.setString("k", "old");
        notifications.clear();

        c.set(map);
        const JCProperty* property = map.find("k");
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->intValue(), c.integer);
        EXPECT_EQ(property->unsignedValue(), c.unsignedInteger);
        // NaN never compares equal to itself, so it is checked by kind.
        if (std::isnan(c.real)) {
            EXPECT_TRUE(std::isnan(property->floatValue()));
        } else {
            EXPECT_EQ(property->floatValue(), c.real);
        }
        EXPECT_EQ(property->text(), c.text);
        EXPECT_EQ(property->vector().x, c.x);
        EXPECT_EQ(property->vector().y, c.y);

        // Among these setters only setBool leaves the listener uncalled.
        ASSERT_EQ(notifications.size(), c.notifies ? 1u : 0u);
        if (c.notifies) {
            EXPECT_EQ(notifications[0].userWord, 5);
            EXPECT_EQ(notifications[0].key, "k");
            EXPECT_EQ(notifications[0].property, property);
        }
    }
}

TEST_F(PropertyMapTest, NewKeysAreInsertedSilentlyAndOwnedByTheMap) {
    JCPropertyMap map;
    map.setListener(0, &recordChange);
    // Each setter that creates a key, setName included, inserts it without calling the listener.
    map.setInt("b", 1);
    map.setName("level 1");
    map.setString("a", "x");
    EXPECT_TRUE(notifications.empty());

    std::vector<std::string> keys;
    for (const auto& [key, property] : map.entries()) {
        keys.push_back(key);
        EXPECT_EQ(property.owner(), &map);
        EXPECT_NE(property.hook(), nullptr);
    }
    // Entries come back in key order, and setName stores its text under the key "name".
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "name"}));
    EXPECT_EQ(map.find("name")->text(), "level 1");
    EXPECT_EQ(map.find("missing"), nullptr);

    // Setting through a found entry notifies as well.
    map.find("b")->setFloat(0.5f);
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].key, "b");
}

TEST_F(PropertyMapTest, KeysSortByteWise) {
    JCPropertyMap map;
    // Byte order: 'B' (0x42) precedes 'a' (0x61), "a b" precedes "ab" because a space (0x20) is
    // below 'b', and the UTF-8 lead byte 0xC3 sorts after all of ASCII.
    for (const char* key : {"ab", "B", "a", "\xC3\xA9", "a b"}) {
        map.setInt(key, 0);
    }
    std::vector<std::string> keys;
    for (const auto& entry : map.entries()) {
        keys.push_back(entry.first);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "a b", "ab", "\xC3\xA9"}));
}

TEST_F(PropertyMapTest, SetPropertyCopiesEveryForm) {
    JCProperty source;
    source.setString("4 5");
    JCPropertyMap map;
    map.setListener(0, &recordChange);
    // The first call inserts silently; the second overwrites the existing entry and notifies once.
    map.setProperty("p", source);
    EXPECT_TRUE(notifications.empty());
    map.setProperty("p", source);
    EXPECT_EQ(notifications.size(), 1u);
    const JCProperty* copied = map.find("p");
    EXPECT_EQ(copied->intValue(), 4);
    EXPECT_EQ(copied->vector().y, 5.0f);
    // The copied entry belongs to the destination map.
    EXPECT_EQ(copied->owner(), &map);
}

TEST_F(PropertyMapTest, CopiesBelongToTheCopy) {
    auto source = std::make_unique<JCPropertyMap>();
    source->setListener(1, &recordChange);
    source->setString("a", "x");
    source->setBool("b", true);

    // Both the copy constructor and assignment rebind every entry's owner to the new map and carry
    // over the listener's user word; assignment also drops the target's earlier keys.
    JCPropertyMap copy(*source);
    JCPropertyMap assigned;
    assigned.setInt("gone", 1);
    assigned = *source;
    EXPECT_EQ(assigned.find("gone"), nullptr);
    for (const JCPropertyMap* map : {&copy, &assigned}) {
        ASSERT_EQ(map->size(), 2u);
        EXPECT_EQ(map->listenerUserWord(), 1);
        for (const auto& entry : map->entries()) {
            EXPECT_EQ(entry.second.owner(), map);
        }
    }

    // Rebinding the copy's listener leaves the source untouched, and the change reaches the
    // listener once, with the copy's word 2.
    copy.setListener(2, &recordChange);
    copy.setString("a", "y");
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].userWord, 2);
    EXPECT_EQ(source->find("a")->text(), "x");

    // A property taken out of a map belongs to no map, so setting it after the map is gone is safe.
    JCProperty loose = *source->find("a");
    EXPECT_EQ(loose.owner(), nullptr);
    EXPECT_EQ(loose.hook(), nullptr);
    source.reset();
    loose.setInt(3);
    EXPECT_EQ(notifications.size(), 1u);

    // Moving rebinds the owners to the moved-to map as well.
    JCPropertyMap moved(std::move(copy));
    EXPECT_EQ(moved.find("a")->owner(), &moved);

    // Self-assignment must keep both the entries and their owner links.
    JCPropertyMap& self = moved;
    moved = self;
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved.find("b")->owner(), &moved);
}

TEST_F(PropertyMapTest, LoadXmlReadsKeyValueChildren) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<root>
        <param key="a" value="true"/>
        <param key="b" value="TRUE"/>
        <item key="c" value="false"/>
        <param value="no key"/>
        <param key="d"/>
        <param key="keep" value="new"/>
    </root>)"));

    JCPropertyMap map;
    map.setString("keep", "old");
    map.setString("other", "stays");
    // Any child element is read, whatever its tag; lower-case true and false become "1" and "0",
    // while "TRUE" stays as text and reads 0 as an integer. A missing key or value counts as an
    // empty string, matching keys are overwritten and unrelated ones kept, giving seven entries.
    map.loadXml(document.child("root"));

    EXPECT_EQ(map.find("a")->text(), "1");
    EXPECT_EQ(map.find("a")->intValue(), 1);
    EXPECT_EQ(map.find("b")->text(), "TRUE");
    EXPECT_EQ(map.find("b")->intValue(), 0);
    EXPECT_EQ(map.find("c")->text(), "0");
    EXPECT_EQ(map.find("")->text(), "no key");
    EXPECT_EQ(map.find("d")->text(), "");
    EXPECT_EQ(map.find("keep")->text(), "new");
    EXPECT_EQ(map.find("other")->text(), "stays");
    EXPECT_EQ(map.size(), 7u);

    // Every child node counts: a text node has neither attribute.
    pugi::xml_document text;
    ASSERT_TRUE(text.load_string("<root>words<param key=\"a\" value=\"1\"/></root>"));
    JCPropertyMap fromText;
    fromText.loadXml(text.child("root"));
    // The text node adds an entry under the empty key with an empty value.
    ASSERT_EQ(fromText.size(), 2u);
    EXPECT_EQ(fromText.find("")->text(), "");
    EXPECT_EQ(fromText.find("a")->intValue(), 1);
}

TEST_F(PropertyMapTest, SaveAndReloadTurnsBooleansIntoText) {
    JCPropertyMap map;
    map.setBool("fullscreen", true);
    map.setBool("muted", false);
    map.setFloat("volume", 0.8f);
    map.setString("name", "Ann \"&\" <Bob>");

    pugi::xml_document document;
    // Each entry is written as a param element with key and value attributes.
    map.saveXml(document.append_child("settings"));
    pugi::xml_node first = document.child("settings").first_child();
    EXPECT_STREQ(first.name(), "param");
    EXPECT_STREQ(first.attribute("key").value(), "fullscreen");
    EXPECT_STREQ(first.attribute("value").value(), "1");

    std::ostringstream saved;
    document.save(saved);
    pugi::xml_document reloaded;
    ASSERT_TRUE(reloaded.load_string(saved.str().c_str()));
    JCPropertyMap copy;
    copy.loadXml(reloaded.child("settings"));

    EXPECT_EQ(copy.size(), 4u);
    EXPECT_EQ(copy.find("fullscreen")->text(), "1");
    EXPECT_EQ(copy.find("fullscreen")->intValue(), 1);
    EXPECT_EQ(copy.find("muted")->intValue(), 0);
    EXPECT_FLOAT_EQ(copy.find("volume")->floatValue(), 0.8f);
    // Quotes, the ampersand and angle brackets survive the round trip through pugixml's escaping.
    EXPECT_EQ(copy.find("name")->text(), "Ann \"&\" <Bob>");
}

}  // namespace

#pragma once
// The store catalogue: what the player can buy inside the game (hint and life refills, second
// chances, more allowed errors, ...). Every entry keeps its settings as properties; entries nest,
// so one name can offer successive tiers: a lookup returns the first entry of the name that the
// player has not reached yet.

#include "engine/core/property_map.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

// One catalogue entry. Properties, each from the attribute of the entry's element (an absent
// attribute gives the empty text):
//   "name"       <- "name"       the entry name the purchase flows know ("life_refill", "error", ...)
//   "price"      <- "price"      the price in money
//   "annotation" <- "annotation" string key of the description
//   "image"      <- "image"      picture of the card
//   "inapp"      <- "InAppKey"   store product that pays for the entry; empty for money purchases
//   "value"      <- "value"      the item count the entry brings the player to (its tier)
//   "endless"    <- "endless"    bool (first character 1, T, t, Y or y): can always be bought
class JCStoreItem : public JCPropertyMap {
public:
    // Reads the attributes above, then the sub-entries: every child element from the first one
    // named "item" on, each read the same way (any depth).
    explicit JCStoreItem(const pugi::xml_node& element);
    ~JCStoreItem() override;
    JCStoreItem(const JCStoreItem&) = delete;
    JCStoreItem& operator=(const JCStoreItem&) = delete;

    // The integer form of "value" (0 when absent or not a number).
    std::int32_t value() const;
    // The integer form of "price" (0 when absent or not a number).
    std::int32_t price() const;
    bool endless() const;
    const std::string& name() const;

    const std::vector<std::unique_ptr<JCStoreItem>>& subItems() const { return subItems_; }

    // The property lookup by key stays reachable beside the catalogue search below.
    using JCPropertyMap::find;
    // This entry or, depth-first in document order, one of its sub-entries: the first whose name
    // equals the text exactly and that is endless or whose value is above the count.
    JCStoreItem* find(const std::string& name, std::int32_t count);

private:
    std::vector<std::unique_ptr<JCStoreItem>> subItems_;
};

// The top-level entries, in document order.
class JCStoreItemList {
public:
    JCStoreItemList() = default;
    ~JCStoreItemList() = default;
    JCStoreItemList(const JCStoreItemList&) = delete;
    JCStoreItemList& operator=(const JCStoreItemList&) = delete;

    // Appends one entry per child element of the root from its first "item" child on. False for a
    // null element (nothing changes).
    bool load(const pugi::xml_node& root);

    // The first entry named exactly `name` that is endless or whose value is above `count` (the
    // player's item count of that name, 0 when the player has none), searching the top-level
    // entries in order and each depth-first (an entry before its sub-entries); null when none.
    JCStoreItem* find(const std::string& name, std::int32_t count) const;

    // The highest count the catalogue can bring each item to (its highest tier): for every entry
    // name, at any depth, whose entries give a "value" of 0 or more, the largest of those values.
    // Entries without a value (refills, second chances) raise no count and are not listed.
    std::map<std::string, std::int32_t> highestTiers() const;

    // Deletes every entry (with its sub-entries).
    void clear() { items_.clear(); }

    const std::vector<std::unique_ptr<JCStoreItem>>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    std::vector<std::unique_ptr<JCStoreItem>> items_;
};

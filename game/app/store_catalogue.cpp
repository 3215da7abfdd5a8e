/*
 * Builds the catalogue tree from XML and answers two questions about it. Each JCStoreItem copies
 * its element's attributes into properties and then builds its sub-entries the same way, so one
 * constructor call reads a whole subtree. JCStoreItemList holds the top-level entries. A lookup
 * walks them depth-first and returns the first entry of a name that the player's count has not
 * reached. highestTiers walks the whole tree and keeps the largest value seen for each name.
 */
#include "game/app/store_catalogue.h"

#include <pugixml.hpp>

#include <algorithm>

namespace {

// The first child element named "item"; the entries run from there to the last child element,
// whatever their names.
pugi::xml_node firstEntry(const pugi::xml_node& parent) { return parent.child("item"); }

// Skips comments, text and other non-element nodes, so every element sibling counts as an entry,
// not only those named "item".
pugi::xml_node nextEntry(const pugi::xml_node& entry) {
    pugi::xml_node next = entry.next_sibling();
    while (next && next.type() != pugi::node_element) {
        next = next.next_sibling();
    }
    return next;
}

// Every entry of the tree that gives a value raises the highest tier of its name to it.
void collectTiers(const JCStoreItem& entry, std::map<std::string, std::int32_t>& tiers) {
    // The qualified call picks the property lookup, not the catalogue search. The empty-text test
    // keeps entries with no "value" attribute (refills) out of the map; their value() would
    // otherwise list them at 0.
    const JCProperty* value = entry.JCPropertyMap::find("value");
    if (value != nullptr && !value->text().empty() && entry.value() >= 0) {
        // For two "error" entries with values 3 and 5, the first inserts 3 and the second raises
        // it to 5; a later 4 leaves 5.
        const auto [at, inserted] = tiers.emplace(entry.name(), entry.value());
        if (!inserted) {
            at->second = std::max(at->second, entry.value());
        }
    }
    for (const std::unique_ptr<JCStoreItem>& sub : entry.subItems()) {
        collectTiers(*sub, tiers);
    }
}

}  // namespace

JCStoreItem::JCStoreItem(const pugi::xml_node& element) {
    setString("name", element.attribute("name").value());
    setString("price", element.attribute("price").value());
    setString("annotation", element.attribute("annotation").value());
    setString("image", element.attribute("image").value());
    setString("inapp", element.attribute("InAppKey").value());
    setString("value", element.attribute("value").value());
    // pugixml's reading of a bool is the rule of every XML flag: 1, T, t, Y or y first.
    setBool("endless", element.attribute("endless").as_bool(false));

    // Each child's constructor recurses, so the stack depth follows the XML nesting depth.
    for (pugi::xml_node child = firstEntry(element); child; child = nextEntry(child)) {
        subItems_.push_back(std::make_unique<JCStoreItem>(child));
    }
}

JCStoreItem::~JCStoreItem() = default;

std::int32_t JCStoreItem::value() const {
    const JCProperty* property = JCPropertyMap::find("value");
    return property != nullptr ? property->intValue() : 0;
}

std::int32_t JCStoreItem::price() const {
    const JCProperty* property = JCPropertyMap::find("price");
    return property != nullptr ? property->intValue() : 0;
}

bool JCStoreItem::endless() const {
    const JCProperty* property = JCPropertyMap::find("endless");
    return property != nullptr && property->intValue() != 0;
}

const std::string& JCStoreItem::name() const {
    // Static so the returned reference stays valid after the call when the entry has no name.
    static const std::string kNone;
    const JCProperty* property = JCPropertyMap::find("name");
    return property != nullptr ? property->text() : kNone;
}

JCStoreItem* JCStoreItem::find(const std::string& wanted, std::int32_t count) {
    // The entry itself is tested before its sub-entries. With a tier of value 3 holding a
    // sub-entry of value 5, a count of 3 fails here (3 > 3 is false) and returns the sub-entry; a
    // count of 5 finds nothing unless an entry is endless.
    if (name() == wanted && (endless() || value() > count)) {
        return this;
    }
    for (const std::unique_ptr<JCStoreItem>& sub : subItems_) {
        if (JCStoreItem* found = sub->find(wanted, count)) {
            return found;
        }
    }
    return nullptr;
}

bool JCStoreItemList::load(const pugi::xml_node& root) {
    // A null root leaves any entries already loaded in place.
    if (!root) {
        return false;
    }
    // Appends without clearing, so loading twice lists every entry twice; call clear() first to
    // reload.
    for (pugi::xml_node child = firstEntry(root); child; child = nextEntry(child)) {
        items_.push_back(std::make_unique<JCStoreItem>(child));
    }
    return true;
}

JCStoreItem* JCStoreItemList::find(const std::string& name, std::int32_t count) const {
    for (const std::unique_ptr<JCStoreItem>& item : items_) {
        if (JCStoreItem* found = item->find(name, count)) {
            return found;
        }
    }
    return nullptr;
}

std::map<std::string, std::int32_t> JCStoreItemList::highestTiers() const {
    std::map<std::string, std::int32_t> tiers;
    for (const std::unique_ptr<JCStoreItem>& item : items_) {
        collectTiers(*item, tiers);
    }
    return tiers;
}

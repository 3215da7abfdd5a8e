/*
 * Keeps a setting's numeric, text and vector forms in step and groups settings in a key-ordered
 * map that reports changes. A property held in a map stores a back pointer and a static hook; its
 * typed setters refresh every form, then call the hook, which finds the entry's key by address and
 * passes it to the map's listener. Copies and moves re-point entries at the new map, and inserted
 * entries are wired up only after being built, so insertions stay silent.
 */
#include "engine/core/property_map.h"

#include "engine/core/text.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Truncation towards zero that saturates at the target's range; NaN gives 0.
template <typename Integer>
Integer truncateSaturating(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Both bounds are powers of two (or zero), so they are exact as floats.
    constexpr float lowest = static_cast<float>(std::numeric_limits<Integer>::min());
    // Negating min in integer arithmetic would overflow, and max itself rounds up to 2^31 as a
    // float, so the bound max + 1 is built as float(min / 2) times -2; for int32 it is 2147483648.
    constexpr float beyond = -2.0f * static_cast<float>(std::numeric_limits<Integer>::min() / 2);
    if (value < lowest) {
        return std::numeric_limits<Integer>::min();
    }
    if (value >= beyond) {
        return std::numeric_limits<Integer>::max();
    }
    return static_cast<Integer>(value);
}

}  // namespace

// ---------------------------------------------------------------- JCProperty

JCProperty::JCProperty(const JCProperty& other)
    : int_(other.int_),
      unsigned_(other.unsigned_),
      float_(other.float_),
      text_(other.text_),
      vector_(other.vector_) {}

// Leaving owner_ and hook_ alone lets a property held in a map take another value and still report
// to its own map, which setProperty relies on.
JCProperty& JCProperty::operator=(const JCProperty& other) {
    int_ = other.int_;
    unsigned_ = other.unsigned_;
    float_ = other.float_;
    text_ = other.text_;
    vector_ = other.vector_;
    return *this;
}

void JCProperty::setForms(std::int32_t integer, std::uint32_t unsignedInteger, float real, std::string text,
                          QEL::JS_VECTOR2 vector) {
    int_ = integer;
    unsigned_ = unsignedInteger;
    float_ = real;
    text_ = std::move(text);
    vector_ = vector;
}

void JCProperty::notify() {
    if (hook_ != nullptr) {
        hook_(owner_, this);
    }
}

void JCProperty::setBool(bool value) {
    setForms(value ? 1 : 0, value ? 1u : 0u, value ? 1.0f : 0.0f, QEL::boolToString(value), {});
}

void JCProperty::setInt(std::int32_t value) {
    // The unsigned form wraps, so -1 gives 4294967295, and the float form rounds above 2^24, so
    // 16777217 gives 16777216.
    setForms(value, static_cast<std::uint32_t>(value), static_cast<float>(value), QEL::intToString(value), {});
    notify();
}

void JCProperty::setUnsigned(std::uint32_t value) {
    setForms(static_cast<std::int32_t>(value), value, static_cast<float>(value), QEL::unsignedToString(value), {});
    notify();
}

void JCProperty::setFloat(float value) {
    // The unsigned form is the low 32 bits of a 64-bit truncation: -1.5f gives int -1 and unsigned
    // 4294967295, while 3e9f gives int 2147483647 and unsigned 3000000000.
    setForms(truncateSaturating<std::int32_t>(value),
             static_cast<std::uint32_t>(truncateSaturating<std::int64_t>(value)), value,
             QEL::floatToString(value), {});
    notify();
}

void JCProperty::setString(const std::string& text) {
    // Each parse reads the whole text into its own zeroed result; the vector keeps (0, 0) when
    // parse finds fewer than two pieces.
    std::int32_t integer = 0;
    std::uint32_t unsignedInteger = 0;
    float real = 0.0f;
    QEL::parseInt(text, integer);
    QEL::parseUnsigned(text, unsignedInteger);
    QEL::parseFloat(text, real);
    QEL::JS_VECTOR2 vector;
    vector.parse(text);
    setForms(integer, unsignedInteger, real, text, vector);
    notify();
}

// ---------------------------------------------------------------- JCPropertyMap

JCPropertyMap::JCPropertyMap(const JCPropertyMap& other)
    : entries_(other.entries_), listenerUserWord_(other.listenerUserWord_), listener_(other.listener_) {
    // Copied properties arrive with no owner or hook, so without this the copy's entries would
    // never notify.
    adoptEntries();
}

JCPropertyMap::JCPropertyMap(JCPropertyMap&& other) noexcept
    : entries_(std::move(other.entries_)), listenerUserWord_(other.listenerUserWord_), listener_(other.listener_) {
    // Moving a std::map hands over its nodes unchanged, so each entry still names the source map
    // until it is re-adopted.
    adoptEntries();
}

JCPropertyMap& JCPropertyMap::operator=(const JCPropertyMap& other) {
    if (this != &other) {
        entries_ = other.entries_;
        listenerUserWord_ = other.listenerUserWord_;
        listener_ = other.listener_;
    }
    adoptEntries();
    return *this;
}

JCPropertyMap& JCPropertyMap::operator=(JCPropertyMap&& other) noexcept {
    if (this != &other) {
        entries_ = std::move(other.entries_);
        listenerUserWord_ = other.listenerUserWord_;
        listener_ = other.listener_;
    }
    adoptEntries();
    return *this;
}

void JCPropertyMap::adoptEntries() {
    for (auto& entry : entries_) {
        entry.second.owner_ = this;
        entry.second.hook_ = &JCPropertyMap::changeTrampoline;
    }
}

void JCPropertyMap::changeTrampoline(JCPropertyMap* owner, JCProperty* property) {
    owner->notifyChanged(property);
}

template <typename Setter>
void JCPropertyMap::insertOrAssign(const std::string& key, Setter set) {
    const auto found = entries_.find(key);
    if (found != entries_.end()) {
        set(found->second);
        return;
    }
    // A new key is built on a local property that has no hook, so its setter's notify does nothing
    // and the insertion stays silent.
    JCProperty property;
    set(property);
    // std::map never relocates nodes, so this reference and the address notifyChanged compares
    // against stay fixed.
    JCProperty& inserted = entries_.emplace(key, property).first->second;
    inserted.owner_ = this;
    inserted.hook_ = &JCPropertyMap::changeTrampoline;
}

void JCPropertyMap::setBool(const std::string& key, bool value) {
    insertOrAssign(key, [value](JCProperty& property) { property.setBool(value); });
}

void JCPropertyMap::setInt(const std::string& key, std::int32_t value) {
    insertOrAssign(key, [value](JCProperty& property) { property.setInt(value); });
}

void JCPropertyMap::setUnsigned(const std::string& key, std::uint32_t value) {
    insertOrAssign(key, [value](JCProperty& property) { property.setUnsigned(value); });
}

void JCPropertyMap::setFloat(const std::string& key, float value) {
    insertOrAssign(key, [value](JCProperty& property) { property.setFloat(value); });
}

void JCPropertyMap::setCString(const std::string& key, const char* text) {
    setString(key, text != nullptr ? std::string(text) : std::string());
}

void JCPropertyMap::setString(const std::string& key, const std::string& text) {
    insertOrAssign(key, [&text](JCProperty& property) { property.setString(text); });
}

void JCPropertyMap::setName(const std::string& name) {
    setString("name", name);
}

void JCPropertyMap::setProperty(const std::string& key, const JCProperty& value) {
    insertOrAssign(key, [&value](JCProperty& property) {
        // Assignment keeps the entry's owner and hook, so notify reports an existing entry; a new
        // key's local copy has no hook.
        property = value;
        property.notify();
    });
}

JCProperty* JCPropertyMap::find(const std::string& key) {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

const JCProperty* JCPropertyMap::find(const std::string& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

void JCPropertyMap::setListener(std::intptr_t userWord, JCPropertyListener listener) {
    listenerUserWord_ = userWord;
    listener_ = listener;
}

void JCPropertyMap::notifyChanged(JCProperty* property) {
    if (listener_ == nullptr) {
        return;
    }
    // A linear walk comparing entry addresses; a property this map does not hold matches nothing
    // and no listener runs.
    for (auto& entry : entries_) {
        if (&entry.second == property) {
            listener_(listenerUserWord_, entry.first, property);
            return;
        }
    }
}

void JCPropertyMap::loadXml(pugi::xml_node node) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const std::string key = child.attribute("key").value();
        const std::string value = child.attribute("value").value();
        // Only these exact words become booleans; "True" or "1" are stored as text.
        if (value == "true") {
            setBool(key, true);
        } else if (value == "false") {
            setBool(key, false);
        } else {
            setString(key, value);
        }
    }
}

void JCPropertyMap::saveXml(pugi::xml_node node) const {
    for (const auto& [key, property] : entries_) {
        pugi::xml_node param = node.append_child("param");
        param.append_attribute("key").set_value(key.c_str());
        // Only the text form is written; loading it back rebuilds the other forms with setString,
        // which need not match what a typed setter stored.
        param.append_attribute("value").set_value(property.text().c_str());
    }
}

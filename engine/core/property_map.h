#pragma once
// Property maps: the engine's general settings container. A JCProperty holds its value in every
// form at once (signed and unsigned integer, float, text and a two-float vector), so a reader
// takes whichever form it needs. A JCPropertyMap maps text keys (byte-wise order) to properties
// and reads and writes flat key/value XML lists.

#include "engine/core/records.h"

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <string>

class JCProperty;
class JCPropertyMap;

// Called after a property held in a map changed: hook(owner map, property).
using JCPropertyHook = void (*)(JCPropertyMap* owner, JCProperty* property);
// A map's change listener: listener(user word, key, property).
using JCPropertyListener = void (*)(std::intptr_t userWord, const std::string& key, JCProperty* property);

class JCProperty {
public:
    JCProperty() = default;
    // A copy takes the value in all its forms but belongs to no map: no owner, no hook.
    JCProperty(const JCProperty& other);
    // Takes the value in all its forms; keeps this property's own owner and hook and notifies nobody.
    JCProperty& operator=(const JCProperty& other);

    // Each setter sets all five forms; all but setBool then call the hook, when there is one.
    // Bool: 1/0 in every number form, text "1"/"0".
    void setBool(bool value);
    void setInt(std::int32_t value);
    void setUnsigned(std::uint32_t value);
    // Integer form truncated towards zero (saturating; NaN gives 0); unsigned form the low 32 bits
    // of the value truncated to a 64-bit integer; text in general notation ("2.75", "2").
    void setFloat(float value);
    // Number forms by stream extraction ("12abc" gives 12), 0 where it fails; vector form from
    // "x y", (0, 0) when the text has fewer than two pieces.
    void setString(const std::string& text);

    std::int32_t intValue() const { return int_; }
    std::uint32_t unsignedValue() const { return unsigned_; }
    float floatValue() const { return float_; }
    const std::string& text() const { return text_; }
    const QEL::JS_VECTOR2& vector() const { return vector_; }

    JCPropertyMap* owner() const { return owner_; }
    JCPropertyHook hook() const { return hook_; }

private:
    friend class JCPropertyMap;

    void setForms(std::int32_t integer, std::uint32_t unsignedInteger, float real, std::string text,
                  QEL::JS_VECTOR2 vector);
    void notify();

    std::int32_t int_ = 0;
    std::uint32_t unsigned_ = 0;
    float float_ = 0.0f;
    std::string text_;
    QEL::JS_VECTOR2 vector_;
    JCPropertyMap* owner_ = nullptr;
    JCPropertyHook hook_ = nullptr;
};

class JCPropertyMap {
public:
    using Entries = std::map<std::string, JCProperty>;

    JCPropertyMap() = default;
    // Copies take every entry (all forms) and the listener; the entries then belong to the copy.
    JCPropertyMap(const JCPropertyMap& other);
    JCPropertyMap(JCPropertyMap&& other) noexcept;
    JCPropertyMap& operator=(const JCPropertyMap& other);
    JCPropertyMap& operator=(JCPropertyMap&& other) noexcept;
    virtual ~JCPropertyMap() = default;

    // Insert-or-assign. A new key is inserted silently; an existing entry is set through the
    // property's typed setter, which notifies (except setBool).
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, std::int32_t value);
    void setUnsigned(const std::string& key, std::uint32_t value);
    void setFloat(const std::string& key, float value);
    void setCString(const std::string& key, const char* text);  // null reads as ""
    void setString(const std::string& key, const std::string& text);
    // The key "name".
    void setName(const std::string& name);
    // Copies the whole value (all forms) under the key; an existing entry notifies.
    void setProperty(const std::string& key, const JCProperty& property);

    // The entry under the exact key, or null.
    JCProperty* find(const std::string& key);
    const JCProperty* find(const std::string& key) const;
    bool contains(const std::string& key) const { return entries_.count(key) != 0; }
    const Entries& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // The listener is called after a property of this map changed; none by default.
    void setListener(std::intptr_t userWord, JCPropertyListener listener);
    std::intptr_t listenerUserWord() const { return listenerUserWord_; }
    JCPropertyListener listener() const { return listener_; }
    // Calls the listener for the entry that holds the property; nothing without a listener.
    void notifyChanged(JCProperty* property);

    // Reads every child node of the node in document order (element names are not looked at):
    // key = attribute "key", value = attribute "value" (absent attributes read as "", so a text
    // node stores "" under ""). "true" and "false" (exact) are stored as booleans, anything else
    // as text. Existing keys are overwritten; others stay.
    void loadXml(pugi::xml_node node);
    // Appends one "param" child per entry, in key order, with "key" and "value" (the text form).
    void saveXml(pugi::xml_node node) const;

private:
    static void changeTrampoline(JCPropertyMap* owner, JCProperty* property);
    // Makes this map the owner of every entry.
    void adoptEntries();
    // Inserts the key with a property built by `set`, or sets the existing entry through `set`.
    template <typename Setter>
    void insertOrAssign(const std::string& key, Setter set);

    Entries entries_;
    std::intptr_t listenerUserWord_ = 0;
    JCPropertyListener listener_ = nullptr;
};

// Inserts or assigns a text property in the command-line map that main made
// (gEngineObjects.commandLine); nothing while there is none.
void setCommandLineProperty(const std::string& key, const std::string& value);

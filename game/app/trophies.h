#pragma once
// Trophies (achievements): each has an achieved and a not-yet-achieved picture, a money bonus and
// one condition on a named game value. The game feeds the trophy list with condition events; a
// trophy whose condition is met becomes achieved once, and the list then tells every listener at
// once (event -1 with the trophy).
//
// Trophies XML: the root element "trophies", one child per trophy:
//
//   <trophies>
//     <trophy name="tr_stars_1" gc_id="..." desc="tr_stars_1_desc" bonus="100"
//             image_open="data/share/image/trophies stars_1.png"
//             image_close="data/share/image/trophies closed.png">
//       <condition name="" value_type="uint" value="10" operator="&gt;="/>
//     </trophy>
//   </trophies>
//
// "name" and "desc" are string-table keys; an optional child "image_open" or "image_close" is a full
// animation description of that picture.

#include "engine/core/events.h"
#include "engine/graphics/sprite.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace QEL {

class G_TROPHY;

// The event a trophy list delivers when a trophy becomes achieved, and its handler signature:
//   listener.addHandler(kEventTrophyAchieved, Closure<TrophyAchievedSignature>::member<&Card::onTrophy>(this));
constexpr std::int32_t kEventTrophyAchieved = -1;
using TrophyAchievedSignature = void(G_TROPHY*);

// One condition of a trophy: the watched game value's name, a target in the form its value type
// names (the other forms stay 0) and an operator. A condition event has the same shape: a name and
// a value in the form that the watched condition uses.
struct JS_TROPHY_CONDITION {
    enum ValueType : std::int32_t {
        typeBool = 0,   // "bool"
        typeFloat = 1,  // "float"
        typeInt = 2,    // "int"
        typeUint = 3,   // "uint"
    };
    enum Operator : std::int32_t {
        opGreater = 0,       // ">"
        opLess = 1,          // "<"
        opEqual = 2,         // "=="
        opNotEqual = 3,      // "!="
        opGreaterEqual = 4,  // ">="
        opLessEqual = 5,     // "<="
    };

    std::string name;
    bool boolValue = false;
    float floatValue = 0.0f;
    std::int32_t intValue = 0;
    std::uint32_t uintValue = 0;
    std::int32_t valueType = typeBool;
    std::int32_t op = opGreaterEqual;

    // Condition events carrying one value form.
    static JS_TROPHY_CONDITION withBool(const std::string& name, bool value);
    static JS_TROPHY_CONDITION withFloat(const std::string& name, float value);
    static JS_TROPHY_CONDITION withInt(const std::string& name, std::int32_t value);
    static JS_TROPHY_CONDITION withUint(const std::string& name, std::uint32_t value);

    // "bool", "float", "int", "uint" give 0..3; any other text 0.
    static std::int32_t valueTypeFromName(const std::string& text);
    // ">", "<", "==", "!=", ">=", "<=" give 0..5; any other text 4 (">=").
    static std::int32_t operatorFromName(const std::string& text);

    // Reads a "condition" element: "name", "value_type", "value", "operator". False (nothing
    // changed) when "value_type", "value" or "operator" is missing.
    bool load(const pugi::xml_node& element);
    // Sets the form of the value type from the text: bool true when the first character is 1, T,
    // t, Y or y; float a decimal number; int a signed and uint an unsigned base-10 number.
    void setValueText(const char* text);

    // How far the event goes towards this condition; 1.0 or more means met. 0 when the names
    // differ. ">", "<", "<=" and "!=" give 1 or 0; "==" and ">=" give the ratio event / target in
    // the value type (an integer quotient for "int" and "uint"; for "bool" 1 when equal, else 0).
    // A zero "int" or "uint" target, which has no quotient, reads as ">= 0": 1 when the event is
    // 0 or more. A zero "float" target gives what the float quotient gives (0 / 0 meets nothing).
    double progress(const JS_TROPHY_CONDITION& event) const;
};

class G_TROPHY {
public:
    G_TROPHY() = default;
    G_TROPHY(const G_TROPHY&) = delete;
    G_TROPHY& operator=(const G_TROPHY&) = delete;

    // Reads a trophy element (attributes first, then the picture elements, then the conditions
    // from the first "condition" child on). Always true.
    bool load(const pugi::xml_node& element);

    // False when already achieved or when the trophy has not exactly one condition; otherwise
    // achieved := the condition's progress for the event is at least 1.0, which is returned.
    bool update(const JS_TROPHY_CONDITION& event);

    std::string name;         // "name": the key by which the game addresses the trophy
    std::string gcId;         // "gc_id": the identifier on an external achievements service
    std::string description;  // "desc"
    G_ANIMATION openPicture;    // shown once achieved
    G_ANIMATION closedPicture;  // shown before
    std::int32_t bonus = 0;     // money added when achieved
    bool achieved = false;      // never saved; derived again from the statistics
    std::vector<JS_TROPHY_CONDITION> conditions;
};

class G_TROPHY_MANAGER {
public:
    // The dispatcher that hears achievements (the services' own); may be null.
    explicit G_TROPHY_MANAGER(gEventManager* events = nullptr) : events_(events) {}
    G_TROPHY_MANAGER(const G_TROPHY_MANAGER&) = delete;
    G_TROPHY_MANAGER& operator=(const G_TROPHY_MANAGER&) = delete;
    ~G_TROPHY_MANAGER() { deleteAll(); }

    // Reads the "trophies" element of the named XML resource and gives the document back. False,
    // and no trophy, when the document is missing, does not parse or has no "trophies" element.
    bool load(const std::string& resourceName);
    // Appends one trophy per child element. False for a null element.
    bool parse(const pugi::xml_node& element);

    // The first trophy with exactly that name, or null.
    G_TROPHY* find(const std::string& name) const;

    // Feeds the event to the named trophy: true when it became achieved, which is then told to the
    // dispatcher's listeners (event -1). False when no trophy has the name.
    bool update(const std::string& trophyName, const JS_TROPHY_CONDITION& event);

    // Delivers event -1 with the trophy at once to every listener of the dispatcher (nothing for a
    // null dispatcher).
    static void notifyAchieved(gEventManager* events, G_TROPHY* trophy);

    // Deletes every trophy.
    void deleteAll() { trophies_.clear(); }

    const std::vector<std::unique_ptr<G_TROPHY>>& trophies() const { return trophies_; }
    gEventManager* eventManager() const { return events_; }
    void setEventManager(gEventManager* events) { events_ = events; }

private:
    std::vector<std::unique_ptr<G_TROPHY>> trophies_;  // in XML order
    gEventManager* events_ = nullptr;
};

}  // namespace QEL

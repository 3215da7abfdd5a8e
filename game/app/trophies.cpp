/*
 * Judges game events against trophy conditions and keeps the trophy list. The game calls
 * G_TROPHY_MANAGER::update with a trophy name and an event. The manager finds the trophy, and
 * G_TROPHY::update asks its single condition for progress. A result of 1.0 or more latches
 * achieved, and the manager then posts the achievement to its dispatcher when it has one.
 * Conditions and trophies are read from XML, and the resource document is released as soon as
 * parsing ends.
 */
#include "game/app/trophies.h"

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/resources/repository.h"

#include <pugixml.hpp>

#include <cmath>
#include <limits>

namespace QEL {

namespace {

double oneIf(bool result) { return result ? 1.0 : 0.0; }

// The result of a comparing operator for two values of one type.
template <typename Value>
double compare(std::int32_t op, Value event, Value target) {
    // Only reached for ">", "<", "<=" and "!=", because "==" and ">=" take the ratio path first;
    // the default therefore serves "!=" and any operator value outside the enum.
    switch (op) {
        case JS_TROPHY_CONDITION::opGreater:
            return oneIf(event > target);
        case JS_TROPHY_CONDITION::opLess:
            return oneIf(event < target);
        case JS_TROPHY_CONDITION::opLessEqual:
            return oneIf(event <= target);
        default:  // opNotEqual
            return oneIf(event != target);
    }
}

// Both operators give a ratio. For an int target of 10, an event of 25 gives 2.0, which meets "=="
// just as it meets ">=".
bool isRatioOperator(std::int32_t op) {
    return op == JS_TROPHY_CONDITION::opEqual || op == JS_TROPHY_CONDITION::opGreaterEqual;
}

}  // namespace

// ================================================================================= condition

JS_TROPHY_CONDITION JS_TROPHY_CONDITION::withBool(const std::string& name, bool value) {
    // The factories leave op at its default; progress reads only the condition's own op, never the
    // event's.
    JS_TROPHY_CONDITION event;
    event.name = name;
    event.valueType = typeBool;
    event.boolValue = value;
    return event;
}

JS_TROPHY_CONDITION JS_TROPHY_CONDITION::withFloat(const std::string& name, float value) {
    JS_TROPHY_CONDITION event;
    event.name = name;
    event.valueType = typeFloat;
    event.floatValue = value;
    return event;
}

JS_TROPHY_CONDITION JS_TROPHY_CONDITION::withInt(const std::string& name, std::int32_t value) {
    JS_TROPHY_CONDITION event;
    event.name = name;
    event.valueType = typeInt;
    event.intValue = value;
    return event;
}

JS_TROPHY_CONDITION JS_TROPHY_CONDITION::withUint(const std::string& name, std::uint32_t value) {
    JS_TROPHY_CONDITION event;
    event.name = name;
    event.valueType = typeUint;
    event.uintValue = value;
    return event;
}

std::int32_t JS_TROPHY_CONDITION::valueTypeFromName(const std::string& text) {
    if (text == "float") {
        return typeFloat;
    }
    if (text == "int") {
        return typeInt;
    }
    if (text == "uint") {
        return typeUint;
    }
    return typeBool;
}

std::int32_t JS_TROPHY_CONDITION::operatorFromName(const std::string& text) {
    if (text == ">") {
        return opGreater;
    }
    if (text == "<") {
        return opLess;
    }
    if (text == "==") {
        return opEqual;
    }
    if (text == "!=") {
        return opNotEqual;
    }
    if (text == "<=") {
        return opLessEqual;
    }
    return opGreaterEqual;
}

// A missing "name" reads as the empty text, so such a condition matches events with an empty name,
// as in the sample XML.
bool JS_TROPHY_CONDITION::load(const pugi::xml_node& element) {
    const pugi::xml_attribute type = element.attribute("value_type");
    const pugi::xml_attribute value = element.attribute("value");
    const pugi::xml_attribute oper = element.attribute("operator");
    // Returns before any assignment, so a rejected element leaves the condition as it was.
    if (!type || !value || !oper) {
        return false;
    }
    name = element.attribute("name").as_string();
    // The value type must be set before setValueText, which picks the field to fill from it.
    valueType = valueTypeFromName(type.as_string());
    setValueText(value.as_string());
    op = operatorFromName(oper.as_string());
    return true;
}

// Only the field of the current value type is written; the other forms keep their previous values.
void JS_TROPHY_CONDITION::setValueText(const char* text) {
    switch (valueType) {
        case typeFloat:
            floatValue = readFloat(text);
            break;
        case typeInt:
            intValue = readInt(text);
            break;
        case typeUint:
            parseUnsigned(text, uintValue);
            break;
        default:
            boolValue = readFlag(text);
            break;
    }
}

double JS_TROPHY_CONDITION::progress(const JS_TROPHY_CONDITION& event) const {
    if (event.name != name) {
        return 0.0;
    }
    switch (valueType) {
        case typeFloat: {
            const float value = event.floatValue;
            const float target = floatValue;
            // Every comparison with NaN is false except "!=", which is true; returning 0 first
            // means a NaN never meets a condition.
            if (std::isnan(value) || std::isnan(target)) {
                return 0.0;
            }
            if (!isRatioOperator(op)) {
                return compare(op, value, target);
            }
            // For a target of 0, an event of 3 gives +infinity (met), an event of -3 gives
            // -infinity and an event of 0 gives 0 (not met).
            if (target == 0.0f) {
                // What the quotient gives, without dividing by zero; 0 / 0 is no number and
                // meets nothing.
                constexpr double infinity = std::numeric_limits<double>::infinity();
                return value > 0.0f ? infinity : value < 0.0f ? -infinity : 0.0;
            }
            // The quotient is a float, so partial progress survives: an event of 7.5 against 10
            // gives 0.75.
            return static_cast<double>(value / target);
        }
        case typeInt: {
            // The quotient truncates toward zero, so progress jumps from 0 to 1: against a target
            // of 10, an event of 9 gives 0 and an event of 10 gives 1. A negative target works
            // too: -10 / -5 gives 2.
            if (!isRatioOperator(op)) {
                return compare(op, event.intValue, intValue);
            }
            if (intValue == 0) {
                return oneIf(event.intValue >= 0);
            }
            // In 64 bits: the smallest value divided by -1 does not fit 32.
            return static_cast<double>(static_cast<std::int64_t>(event.intValue) / intValue);
        }
        case typeUint: {
            if (!isRatioOperator(op)) {
                return compare(op, event.uintValue, uintValue);
            }
            if (uintValue == 0) {
                return 1.0;
            }
            // Integer division: 19 / 10 gives 1 and 9 / 10 gives 0.
            return static_cast<double>(event.uintValue / uintValue);
        }
        default: {
            // Maps the bools to 0 and 1 so the ordering operators work: true ">" false gives 1.
            const int value = event.boolValue ? 1 : 0;
            const int target = boolValue ? 1 : 0;
            if (!isRatioOperator(op)) {
                return compare(op, value, target);
            }
            return oneIf(value == target);
        }
    }
}

// ==================================================================================== trophy

bool G_TROPHY::load(const pugi::xml_node& element) {
    name = element.attribute("name").as_string();
    gcId = element.attribute("gc_id").as_string();
    description = element.attribute("desc").as_string();
    // The attribute sets only the texture name; a child element of the same name is read after it.
    if (const pugi::xml_attribute image = element.attribute("image_open")) {
        openPicture.setTextureName(image.as_string());
    }
    if (const pugi::xml_attribute image = element.attribute("image_close")) {
        closedPicture.setTextureName(image.as_string());
    }
    bonus = readInt(element.attribute("bonus").as_string());
    if (const pugi::xml_node picture = element.child("image_open")) {
        openPicture.load(picture);
    }
    if (const pugi::xml_node picture = element.child("image_close")) {
        closedPicture.load(picture);
    }
    // The first "condition" element and every element after it; those without the condition
    // attributes are passed over.
    for (pugi::xml_node child = element.child("condition"); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        JS_TROPHY_CONDITION condition;
        if (condition.load(child)) {
            // Conditions that fail to load are dropped silently. A trophy left with zero
            // conditions, or with more than one, loads fine but can never be achieved through
            // update.
            conditions.push_back(condition);
        }
    }
    return true;
}

bool G_TROPHY::update(const JS_TROPHY_CONDITION& event) {
    // The achieved latch makes a trophy report true at most once, so the manager posts each
    // achievement once.
    if (achieved || conditions.size() != 1) {
        return false;
    }
    // A progress of 0.99 leaves achieved false, and a later event can still meet the condition.
    achieved = conditions.front().progress(event) >= 1.0;
    return achieved;
}

// ==================================================================================== manager

bool G_TROPHY_MANAGER::load(const std::string& resourceName) {
    JC_REPOSITORY* repository = gEngineObjects.repository;
    if (repository == nullptr || resourceName.empty()) {
        return false;
    }
    // The document comes from the repository and must be handed back. The release follows parse
    // whatever it returns, so nothing may keep pointers into the document.
    pugi::xml_document* document = repository->acquireXml(resourceName);
    if (document == nullptr) {
        return false;
    }
    const bool read = parse(document->child("trophies"));
    repository->releaseXmlByHandle(document);
    return read;
}

bool G_TROPHY_MANAGER::parse(const pugi::xml_node& element) {
    if (!element) {
        return false;
    }
    // Every element child becomes a trophy, whatever its name; G_TROPHY::load always succeeds, so
    // its result is not checked.
    for (const pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        auto trophy = std::make_unique<G_TROPHY>();
        trophy->load(child);
        // Appends, so parsing twice duplicates trophies, and find then returns the earlier copy.
        trophies_.push_back(std::move(trophy));
    }
    return true;
}

G_TROPHY* G_TROPHY_MANAGER::find(const std::string& name) const {
    for (const auto& trophy : trophies_) {
        if (trophy->name == name) {
            return trophy.get();
        }
    }
    return nullptr;
}

bool G_TROPHY_MANAGER::update(const std::string& trophyName, const JS_TROPHY_CONDITION& event) {
    G_TROPHY* trophy = find(trophyName);
    if (trophy == nullptr || !trophy->update(event)) {
        return false;
    }
    // Without a dispatcher the trophy still becomes achieved, but nobody is told.
    if (events_ != nullptr) {
        notifyAchieved(events_, trophy);
    }
    return true;
}

void G_TROPHY_MANAGER::notifyAchieved(gEventManager* events, G_TROPHY* trophy) {
    if (events != nullptr) {
        events->post<TrophyAchievedSignature>(kEventTrophyAchieved, trophy);
    }
}

}  // namespace QEL

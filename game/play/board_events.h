#pragma once
// The board's events with their payloads. Each id has one handler signature; handlers are
// registered and events posted through the helpers below, which take the signature from the id, so
// a handler or a payload of the wrong type does not compile:
//
//   listenEvent<gcEvent::ClaimRight, &gcClues::onCell>(this);  // void onCell(gcElement*)
//   postEvent<gcEvent::ClaimRight>(events, cell);
//
// Every post with a payload is delivered at once.

#include "engine/core/events.h"
#include "game/play/element.h"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace gcEvent {
enum : std::int32_t {
    LevelStarted = 4,       // nothing
    SelectionStarting = 12, // the start cell, the claimed type; the old selection is gone
    SelectionStarted = 13,  // the start cell, the claimed type; the drag runs
    SelectionChanging = 14, // the last cell of the new selection, the claimed type
    SelectionChanged = 15,  // the last cell of the new selection, the claimed type
    SelectionClearing = 16, // nothing
    SelectionCleared = 17,  // nothing
    ClaimRight = 18,        // the cell
    ClaimWrong = 19,        // the cell
    RunAllRight = 20,       // the run's cells
    RunSomeWrong = 21,      // the run's cells
    RunUndone = 22,         // the run's cells
};
}  // namespace gcEvent

using gcCellList = std::vector<gcElement*>;

// The handler signature of each id; an id without one cannot be listened to or posted here.
template <std::int32_t Id>
struct gcEventSignature;

template <> struct gcEventSignature<gcEvent::LevelStarted> { using type = void(); };
template <> struct gcEventSignature<gcEvent::SelectionStarting> { using type = void(gcElement*, GEElement::Type); };
template <> struct gcEventSignature<gcEvent::SelectionStarted> { using type = void(gcElement*, GEElement::Type); };
template <> struct gcEventSignature<gcEvent::SelectionChanging> { using type = void(gcElement*, GEElement::Type); };
template <> struct gcEventSignature<gcEvent::SelectionChanged> { using type = void(gcElement*, GEElement::Type); };
template <> struct gcEventSignature<gcEvent::SelectionClearing> { using type = void(); };
template <> struct gcEventSignature<gcEvent::SelectionCleared> { using type = void(); };
template <> struct gcEventSignature<gcEvent::ClaimRight> { using type = void(gcElement*); };
template <> struct gcEventSignature<gcEvent::ClaimWrong> { using type = void(gcElement*); };
template <> struct gcEventSignature<gcEvent::RunAllRight> { using type = void(const gcCellList*); };
template <> struct gcEventSignature<gcEvent::RunSomeWrong> { using type = void(const gcCellList*); };
template <> struct gcEventSignature<gcEvent::RunUndone> { using type = void(const gcCellList*); };

template <std::int32_t Id>
using gcEventHandler = Closure<typename gcEventSignature<Id>::type>;

// Stores the handler of the id in the listener (the first one stored for an id is kept).
template <std::int32_t Id>
bool listenEvent(QEL::gListener& listener, gcEventHandler<Id> handler) {
    return listener.addHandler(Id, handler);
}

namespace detail {
template <typename Signature, typename Method, typename Object>
struct gcMemberFits;
template <typename... Params, typename Method, typename Object>
struct gcMemberFits<void(Params...), Method, Object> : std::is_invocable<Method, Object*, Params...> {};
}  // namespace detail

// Stores a member function of the listener object as the handler of the id; the member must take
// the id's payload.
template <std::int32_t Id, auto Method, typename Object>
    requires detail::gcMemberFits<typename gcEventSignature<Id>::type, decltype(Method), Object>::value
bool listenEvent(Object* object) {
    QEL::gListener& listener = *object;
    return listener.addHandler(Id, gcEventHandler<Id>::template member<Method>(object));
}

namespace detail {
template <std::int32_t Id, typename Signature = typename gcEventSignature<Id>::type>
struct gcEventPoster;

template <std::int32_t Id, typename... Params>
struct gcEventPoster<Id, void(Params...)> {
    static void post(QEL::gEventManager& events, Params... payload) {
        if constexpr (sizeof...(Params) == 0) {
            events.post(Id);
        } else {
            events.post<void(Params...)>(Id, payload...);
        }
    }
};
}  // namespace detail

// Delivers the id at once to every listener's handler with the payload.
template <std::int32_t Id, typename... Args>
    requires std::is_invocable_v<decltype(&detail::gcEventPoster<Id>::post), QEL::gEventManager&, Args...>
void postEvent(QEL::gEventManager& events, Args&&... payload) {
    detail::gcEventPoster<Id>::post(events, std::forward<Args>(payload)...);
}

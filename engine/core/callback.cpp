/*
 * Invokes callback records, using the record's user word whenever the passed argument is 0.
 */
#include "engine/core/engine.h"

namespace QEL {

std::int32_t JS_CALLBACK::call(const JS_CALLBACK* record, std::intptr_t argument) {
    if (record == nullptr) {
        return -108;
    }
    if (record->function == nullptr) {
        return 0;
    }
    // A caller cannot pass 0 through: a 0 argument always becomes the user word.
    return record->function(argument != 0 ? argument : record->userWord);
}

JS_CALLBACK* JS_CALLBACK::create(JS_CALLBACK_FUNCTION function) {
    auto* record = new JS_CALLBACK;
    record->function = function;
    return record;
}

void invokeCallback(const JS_CALLBACK* record) {
    if (record != nullptr && record->function != nullptr) {
        record->function(record->userWord);
    }
}

void invokeKeyCallback(const JS_CALLBACK* record, std::intptr_t key) {
    if (record != nullptr && record->function != nullptr) {
        record->function(key != 0 ? key : record->userWord);
    }
}

}  // namespace QEL

/*
 * Finds an action by comparing the text with each enum value's written name; no match, or a value
 * that isn't text, is a type error.
 */
#include "models/error_log_model.h"

AppLogAction ValueCodec<AppLogAction>::read(const Json& json, const char* key) {
    if (json.is_string()) {
        const QString name = toQString(json.get_ref<const std::string&>());
        for (AppLogAction action : enumValues<AppLogAction>())
            if (actionToName(action) == name)
                return action;
    }
    throwTypeError(json, kType, key);
}

/*
 * Reads two loosely typed JSON fields of a published release and decides whether this installation
 * is offered it. An offer has to pass the active flag, the version text, the version code and the
 * restaurant list in turn, and the first test that fails ends it.
 */
#include "models/app_update_model.h"

#include "base/config/app_config.h"

#include <algorithm>

DateTime dateTimeFromDynamic(const Json& value) {
    QString text;
    // An object whose timestampValue is not text takes the other branch, where the whole value is
    // turned into text.
    if (value.is_object() && value.contains("timestampValue") && value["timestampValue"].is_string())
        text = toQString(value["timestampValue"].get_ref<const std::string&>());
    else
        text = jsonToText(value);
    if (auto parsed = DateTime::tryParse(text))
        return *parsed;
    throw RecordError("FormatException: Invalid date format " + text.toStdString());
}

QList<JsonValue> anyValueList(const Json& value) {
    if (!value.is_array())
        throwTypeError(value, "List<dynamic>", "only");
    return QList<JsonValue>(value.begin(), value.end());
}

namespace {

// Compares by value across the JSON number kinds, so an element 7.0 matches id 7.
bool isSameNumber(const Json& element, qint64 id) {
    if (isWholeNumber(element))
        return element.get<qint64>() == id;
    if (element.is_number_unsigned())
        return false;
    if (element.is_number_float())
        return element.get<double>() == double(id);
    return false;
}

} // namespace

bool AppUpdateModel::checkEnable(qint64 keepRestaurantId) const {
    if (!active)
        return false;
    // An equal version text rules the release out even when its code is higher.
    if (version == appConfig().version)
        return false;
    // With code 12 installed, a release with 12 is refused and one with 13 goes on.
    if (versionCode <= appConfig().versionCode)
        return false;
    if (only.isEmpty())
        return true;
    // One matching element is enough. Without login the id is -1, so a limited release is offered
    // only if its list contains -1.
    return std::any_of(only.begin(), only.end(),
                       [&](const JsonValue& element) { return isSameNumber(element.json(), keepRestaurantId); });
}

bool AppUpdateModel::checkEnableWindows(qint64 keepRestaurantId) const {
    return checkEnable(keepRestaurantId) && !windowsLink.isEmpty();
}

QString AppUpdateResult::toString() const {
    const auto text = [](bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    };
    return QStringLiteral("isEnable: ") + text(isEnable) + QStringLiteral(" | isRequired: ") + text(isRequired);
}

/*
 * Walks a copy of a JSON value with two functions that call each other: redactJson descends
 * objects and lists and hands the strings it reaches to redactText, which parses JSON-looking text
 * and passes it back to redactJson. The changed flags travel upwards, so an embedded text is
 * written anew only when something in it was replaced.
 */
#include "core/network/report_redaction.h"

#include <QRegularExpression>

namespace {

// Case does not matter. "code" must be the whole name, the other words match anywhere:
// "Access_Token" is secret, "status_code" is not.
bool isSecretKey(const std::string& key) {
    const QString name = toQString(key).toLower();
    static const QStringList parts{QStringLiteral("password"), QStringLiteral("passwd"), QStringLiteral("token"),
                                   QStringLiteral("secret"), QStringLiteral("authorization")};
    return name == QLatin1String("code") ||
           std::any_of(parts.cbegin(), parts.cend(), [&](const QString& part) { return name.contains(part); });
}

QString redactText(const QString& text, bool& changed);

// Redacts in place; tells whether anything changed.
bool redactJson(Json& json) {
    bool changed = false;
    if (json.is_object()) {
        for (auto& [key, value] : json.items()) {
            // A null stays null; any other value, even a whole object, is replaced by the marker
            // without descending into it.
            if (isSecretKey(key) && !value.is_null()) {
                value = kRedacted.toStdString();
                changed = true;
            } else {
                // The recursive call stands left of ||, so it still runs after an earlier change;
                // swapped, later entries would be skipped.
                changed = redactJson(value) || changed;
            }
        }
    } else if (json.is_array()) {
        for (Json& element : json)
            changed = redactJson(element) || changed;
    } else if (json.is_string()) {
        bool textChanged = false;
        const QString text = redactText(toQString(json.get_ref<const std::string&>()), textChanged);
        if (textChanged) {
            json = text.toStdString();
            changed = true;
        }
    }
    return changed;
}

// A text that holds a JSON object or list is redacted as JSON; any other text loses its bearer credentials.
QString redactText(const QString& text, bool& changed) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
        try {
            Json inner = parseJson(text);
            if (redactJson(inner)) {
                changed = true;
                return dumpJson(inner);
            }
            return text;
        } catch (const std::exception&) {
            // Not JSON after all: treated as plain text.
        }
    }
    static const QRegularExpression bearer(QStringLiteral(R"((Bearer\s+)[^\s"',;]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString clean = text;
    // Group 1 keeps the word and its spacing: "Bearer abc, x" becomes "Bearer ***, x".
    clean.replace(bearer, QStringLiteral("\\1") + kRedacted);
    changed = clean != text;
    return clean;
}

} // namespace

JsonValue redactSecrets(const JsonValue& value) {
    Json json = value.json();
    redactJson(json);
    return JsonValue(std::move(json));
}

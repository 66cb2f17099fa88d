#pragma once

#include "base/records/date_time.h"
#include "base/records/json.h"

// Firestore's REST form of values ({"stringValue": "a"}, {"integerValue": "12"}, {"mapValue": {"fields":
// {...}}}, ...) and plain JSON. A timestamp reads as {"timestampValue": text}, the form the date readers of
// the records take. A value of no known kind fails with std::runtime_error.
Json jsonFromFirestoreValue(const Json& value);
// The "fields" of a document or map as one JSON object; none: an empty object.
Json jsonFromFirestoreFields(const Json& fields);

// The REST form of a plain JSON value: texts, whole numbers (sent as text), reals, booleans, null, lists
// and objects.
Json firestoreValueFromJson(const Json& value);
// The "fields" of a document from a plain JSON object.
Json firestoreFieldsFromJson(const Json& object);
// A timestamp of the moment in UTC with microseconds: {"timestampValue": "2024-05-01T10:00:00.123456Z"}.
Json firestoreTimestampValue(const DateTime& moment);

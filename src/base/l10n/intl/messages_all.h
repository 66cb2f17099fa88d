#pragma once

#include "base/l10n/intl/message_lookup.h"

#include <QString>
#include <QStringList>

// The language codes that have a message table: "en", "ja", "vi", "zh".
const QStringList& messageLanguages();

// Registers the table for a locale name: true when a table is registered or already was, false when the
// locale has no table (nothing changes then). Registered tables stay for the rest of the process.
bool initializeMessages(const QString& localeName);

// The registered table that answers for a locale name (itself, its canonical form or its language),
// or nullptr.
const MessageLookup* registeredMessagesFor(const QString& localeName);

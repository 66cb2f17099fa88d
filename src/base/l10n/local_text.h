#pragma once

#include "base/l10n/l10n.h"

#include <QString>

// A text for the user that is kept (in a state, in a widget that outlives a language switch) and read in the
// language of the moment each time it is shown: a message of the catalogue without arguments, or a text that
// is not the catalogue's (a server's message, data), which reads the same in every language.
class LocalText {
public:
    using Message = QString (S::*)() const;

    LocalText() = default;
    // A message of the catalogue: LocalText(&S::no_data).
    LocalText(Message message) : m_message(message) {}
    LocalText(QString fixed) : m_fixed(std::move(fixed)) {}

    // The message in the current language, or the fixed text.
    QString text() const;

    bool operator==(const LocalText&) const = default;

private:
    Message m_message = nullptr;
    QString m_fixed;
};

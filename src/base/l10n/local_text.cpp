#include "base/l10n/local_text.h"

QString LocalText::text() const {
    return m_message ? (S::current().*m_message)() : m_fixed;
}

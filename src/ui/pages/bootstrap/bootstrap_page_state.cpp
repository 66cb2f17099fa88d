/*
 * Turns the start-up status and state into text, and the state into a hash.
 */
#include "ui/pages/bootstrap/bootstrap_page_state.h"

QString bootstrapStatusText(BootstrapStatus status) {
    switch (status) {
    case BootstrapStatus::loading:
        return QStringLiteral("BootstrapStatus.loading");
    case BootstrapStatus::needConfig:
        return QStringLiteral("BootstrapStatus.needConfig");
    case BootstrapStatus::needLogin:
        return QStringLiteral("BootstrapStatus.needLogin");
    case BootstrapStatus::ready:
        return QStringLiteral("BootstrapStatus.ready");
    case BootstrapStatus::error:
        return QStringLiteral("BootstrapStatus.error");
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn about a
    // status added later.
    return {};
}

QString BootstrapPageState::toString() const {
    // One arg() call fills the four places together, so a "%1" inside a message is not replaced.
    return QStringLiteral("BootstrapPageState(pageEvent: %1, messageLoading: %2, messageError: %3, titleError: %4)")
        .arg(bootstrapStatusText(pageEvent), messageLoading, messageError, titleError);
}

size_t qHash(const BootstrapPageState& state, size_t seed) {
    // Mixes the four fields that operator== compares, so equal states hash alike.
    return qHashMulti(seed, int(state.pageEvent), state.messageLoading, state.messageError, state.titleError);
}

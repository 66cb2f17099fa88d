/*
 * Maps each load state to the fixed name that ValueCodec writes and builds its text form from.
 */
#include "ui/session/page_common_state.h"

QString pageCommonStateName(PageCommonState state) {
    switch (state) {
    case PageCommonState::loading:
        return QStringLiteral("loading");
    case PageCommonState::sucess:
        return QStringLiteral("sucess");
    case PageCommonState::error:
        return QStringLiteral("error");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

#include "base/config/sell_mode.h"

#include "base/l10n/l10n.h"

QString sellModeName(SellMode mode) {
    return mode == SellMode::online ? S::current().orderOnline() : S::current().orderOffline();
}

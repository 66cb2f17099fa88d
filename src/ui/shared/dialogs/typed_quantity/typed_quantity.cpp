/*
 * Reads a quantity from typed text and decides, asking the user where needed, whether it may be
 * used.
 */
#include "ui/shared/dialogs/typed_quantity/typed_quantity.h"

#include "base/l10n/l10n.h"
#include "core/rules/line_quantity.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

std::optional<qint64> parseTypedQuantity(const QString& text) {
    bool whole = false;
    // The conversion also fails on empty text and on overflow. " 12 " gives 12 and "0" gives 0;
    // "1.5" and "-1" give none.
    const qint64 quantity = text.trimmed().toLongLong(&whole);
    if (!whole || quantity < 0)
        return std::nullopt;
    return quantity;
}

QCoro::Task<bool> acceptTypedQuantity(QWidget* context, qint64 quantity) {
    const S& s = S::current();
    switch (checkLineQuantity(quantity)) {
    case LineQuantityCheck::fits:
        co_return true;
    case LineQuantityCheck::tooLarge: {
        auto telling = showMessageDialog(context, s.quantity_too_large(QString::number(kMaxLineQuantity)));
        co_await std::move(telling);
        co_return false;
    }
    case LineQuantityCheck::large: {
        auto asking = showConfirmAction(context, s.confirm_large_quantity(QString::number(quantity)));
        const std::optional<bool> agreed = co_await std::move(asking);
        // An answer without a value compares unequal to true, so it counts as a refusal.
        co_return agreed == true;
    }
    }
    co_return false;
}

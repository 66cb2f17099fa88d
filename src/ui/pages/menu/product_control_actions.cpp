/*
 * Turns taps and long presses on a product tile into changes of the order's selection. A tap adds
 * one, takes one away or opens the details, depending on the part hit; a long press on either
 * quantity button asks for an exact number. Both ways end in change(), which sends the change
 * through the menu's links, shows a message if one comes back and has the selection read again.
 * The coroutines hold the container by reference across their waits, so it must outlive them.
 */
#include "ui/pages/menu/product_control_actions.h"
#include "base/l10n/l10n.h"
#include "ui/session/selected_order_providers.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/detail_product/detail_product_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/typed_quantity/typed_quantity.h"

#include <QPointer>

namespace {

qint64 selectedQuantity(ProviderContainer& container, qint64 id) {
    try {
        const auto selection = container.read(productsSelectingByOrderProvider);
        if (!selection)
            return 0;
        // The first line with this id decides; a dish without a line falls through to 0.
        for (const ProductModel& line : selection->products)
            if (line.id == id)
                return line.numberSelecting;
    } catch (...) {
        // An unreadable selection counts as none: the control offers plus only.
        logFailure(lcUi, "The selection of the order could not be read", std::current_exception());
    }
    return 0;
}

QCoro::Task<void> change(QWidget* context, ProviderContainer& container, SelectionChange kind, ProductModel product,
                         qint64 quantity) {
    const QPointer<QWidget> guard(context);
    const auto links = container.read(menuHomeLinksProvider);
    auto changing = links->changeSelection(kind, std::move(product), quantity);
    const std::optional<QString> answer = co_await std::move(changing);
    // An answer is a text to show, and only if the widget outlived the wait.
    if (answer && guard) {
        auto shown = showMessageDialog(guard, *answer);
        co_await std::move(shown);
    }
    // Runs with or without an answer and even when the widget is gone, so that the selection is
    // read afresh after each attempt.
    container.invalidate(productsSelectingByOrderProvider);
}

QCoro::Task<void> onChangeQuantity(QWidget* context, ProviderContainer& container, ProductModel product) {
    const QPointer<QWidget> guard(context);
    ConfirmInputOptions options;
    options.keyboardType = TextInputType::number;
    options.maxLineInput = 1;
    auto asking = showConfirmInputDialog(context, QStringLiteral("0"), S::current().confirm(),
                                         S::current().enter_quantity(), options);
    const std::optional<QString> typed = co_await std::move(asking);
    // The widget is checked again after each wait, since it may be destroyed while a dialog is
    // open. A cancelled dialog, a text that doesn't parse or a quantity that isn't accepted leaves
    // the selection as it was.
    if (!typed || !guard)
        co_return;
    const std::optional<qint64> quantity = parseTypedQuantity(*typed);
    if (!quantity)
        co_return;
    auto accepting = acceptTypedQuantity(guard, *quantity);
    const bool accepted = co_await std::move(accepting);
    if (!accepted || !guard)
        co_return;
    // Typing 0 takes the line out; typing 5 sets the quantity to 5, whatever it was before.
    auto changing = change(guard, container, *quantity == 0 ? SelectionChange::removeLine : SelectionChange::set,
                           std::move(product), *quantity);
    co_await std::move(changing);
}

} // namespace

QCoro::Task<void> onTileTapped(QWidget* context, ProviderContainer& container, ProductModel product, TileHit hit) {
    switch (hit) {
    case TileHit::none:
        co_return;
    case TileHit::card:
        showDetailProductWidget(context, container, product);
        co_return;
    case TileHit::plus: {
        auto adding = change(context, container, SelectionChange::add, std::move(product), 1);
        co_await std::move(adding);
        co_return;
    }
    case TileHit::left: {
        // Read before the product is moved away below. With 3 selected one is taken off; with 1
        // the whole line goes, so no line is left at zero.
        const bool last = selectedQuantity(container, product.id) <= 1;
        auto taking = change(context, container, last ? SelectionChange::removeLine : SelectionChange::remove,
                             std::move(product), 0);
        co_await std::move(taking);
        co_return;
    }
    }
}

QCoro::Task<void> onTileLongPressed(QWidget* context, ProviderContainer& container, ProductModel product, TileHit hit) {
    // Only the two quantity buttons react to a long press; the card and the space outside do
    // nothing.
    if (hit != TileHit::plus && hit != TileHit::left)
        co_return;
    auto asking = onChangeQuantity(context, container, std::move(product));
    co_await std::move(asking);
}

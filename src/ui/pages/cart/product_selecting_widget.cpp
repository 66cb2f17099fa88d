/*
 * Keeps the list of cards equal to the selection of the order and turns their actions into changes
 * of the stored cart. A tap or edit on a card goes through createLine's callbacks to apply, which
 * calls CartSelection and then invalidates the selection provider. The listener answers with
 * refresh, which reads the selection again and hands it to showLines. Cards are matched to dishes
 * by product id and reused, so a card survives a refresh along with its focus and the note being
 * typed.
 */
#include "ui/pages/cart/product_selecting_widget.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "ui/kit/empty_widget.h"
#include "ui/pages/cart/product_selecting_line_widget.h"
#include "ui/session/cart_selection.h"
#include "ui/session/selected_order_providers.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/typed_quantity/typed_quantity.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A missing selection and a failed read both become an empty list, so the caller shows the empty
// page in either case; the failure is also logged.
QList<ProductModel> selectedProducts(ProviderContainer& container) {
    try {
        const auto selection = container.read(productsSelectingByOrderProvider);
        return selection ? selection->products : QList<ProductModel>();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The selection of the order could not be read"), std::current_exception());
        return {};
    }
}

} // namespace

ProductSelectingWidget::ProductSelectingWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_pages(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("productSelectingTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pages);
    m_empty = new EmptyWidget({.onRefresh =
                                   [this] {
                                       m_container.invalidate(productsSelectingByOrderProvider);
                                   }},
                              m_pages);
    m_empty->setObjectName(QStringLiteral("productSelectingEmpty"));
    m_pages->addWidget(m_empty);
    m_scroll = new QScrollArea(m_pages);
    m_scroll->setObjectName(QStringLiteral("productSelectingList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(12, 12, 12, 12);
    m_list->setSpacing(10);
    // This stretch stays the last item, because showLines inserts cards at their index in front of
    // it. It keeps a short list at the top.
    m_list->addStretch(1);
    m_scroll->setWidget(content);
    m_pages->addWidget(m_scroll);
    // Both callbacks ignore what they are given: refresh reads the provider itself, so a value and
    // an error take the same path.
    m_selection = container.listen(
        productsSelectingByOrderProvider, [this](const auto&) { refresh(); },
        [this](std::exception_ptr) { refresh(); });
    refresh();
}

bool ProductSelectingWidget::isEmptyShown() const {
    return m_pages->currentWidget() == m_empty;
}

void ProductSelectingWidget::refresh() {
    const QList<ProductModel> products = selectedProducts(m_container);
    if (products.isEmpty()) {
        // The cards are removed as well as hidden behind the empty page, so m_lines does not keep
        // dishes that are no longer selected.
        showLines({});
        m_pages->setCurrentWidget(m_empty);
        return;
    }
    showLines(products);
    // Must follow showLines, since it walks m_lines and newly created cards start unlocked.
    refreshNoteLocks();
    m_pages->setCurrentWidget(m_scroll);
}

void ProductSelectingWidget::refreshNoteLocks() {
    const CartSelection::DishesAwaitingSend awaiting = m_container.read(cartSelectionProvider)->dishesAwaitingSend();
    for (ProductSelectingLineWidget* line : std::as_const(m_lines))
        line->setNoteLocked(awaiting.contains(line->product().id));
}

void ProductSelectingWidget::showLines(const QList<ProductModel>& products) {
    QHash<qint64, ProductSelectingLineWidget*> previous;
    for (ProductSelectingLineWidget* line : std::as_const(m_lines))
        previous.insert(line->product().id, line);
    QList<ProductSelectingLineWidget*> lines;
    for (const ProductModel& product : products) {
        // take removes the card from the map, so what is left there after the loop are the cards
        // whose dish is gone.
        ProductSelectingLineWidget* line = previous.take(product.id);
        if (line)
            line->setProduct(product);
        else
            line = createLine(product);
        lines << line;
    }
    // Later: the line may hold the button whose tap led here.
    for (ProductSelectingLineWidget* line : std::as_const(previous)) {
        line->hide();
        m_list->removeWidget(line);
        line->deleteLater();
    }
    m_lines = lines;
    for (int i = 0; i < m_lines.size(); ++i) {
        // Cards already in place are not touched. indexOf gives -1 for a new card, which is
        // therefore inserted. If B leaves A, B, C, then C moves up to index 1 by itself and
        // nothing is reinserted.
        if (m_list->indexOf(m_lines[i]) != i) {
            m_list->removeWidget(m_lines[i]);
            m_list->insertWidget(i, m_lines[i]);
        }
    }
}

ProductSelectingLineWidget* ProductSelectingWidget::createLine(const ProductModel& product) {
    const qint64 id = product.id;
    // The callbacks keep the id and look the product up when they fire, because the card's copy is
    // replaced at each refresh. A copy captured here would carry an old quantity or note. If the
    // dish has left the list, the result is empty and the action does nothing.
    auto current = [this, id]() -> std::optional<ProductModel> {
        for (const ProductSelectingLineWidget* line : std::as_const(m_lines))
            if (line->product().id == id)
                return line->product();
        return std::nullopt;
    };
    auto run = [this, current](Change change, qint64 quantity = 0, QString note = {}) {
        if (const auto product = current())
            startDetached(apply(change, *product, quantity, std::move(note)));
    };
    ProductSelectingLineWidget::Actions actions{.add = [run] { run(Change::add); },
                                                .remove = [run] { run(Change::remove); },
                                                .deleteLine = [run] { run(Change::deleteLine); },
                                                .typedQuantity =
                                                    [this, current] {
                                                        if (const auto product = current())
                                                            startDetached(askQuantity(*product));
                                                    },
                                                .noteChanged =
                                                    [run](const QString& note) {
                                                        run(Change::note, 0, note);
                                                    }};
    return new ProductSelectingLineWidget(m_container, product, std::move(actions), m_scroll->widget());
}

// Carries out one change and reloads the selection. The product is taken by value because the
// coroutine can outlive the card that supplied it; quantity and note matter only for the changes
// of those names.
QCoro::Task<> ProductSelectingWidget::apply(Change change, ProductModel product, qint64 quantity, QString note) {
    const QPointer<ProductSelectingWidget> self(this);
    // Taken before any suspension: this widget may be destroyed while the message is open, and the
    // last step must then work without reading a member.
    ProviderContainer& container = m_container;
    const std::shared_ptr<CartSelection> cart = container.read(cartSelectionProvider);
    std::optional<QString> answer;
    switch (change) {
    case Change::add:
        answer = cart->addProductToOrder(product);
        break;
    case Change::remove:
        answer = cart->removeProductInOrder(product);
        break;
    case Change::deleteLine:
        answer = cart->deleteProductInOrder(product);
        break;
    case Change::quantity:
        answer = cart->updateProductInOrder(product, std::nullopt, quantity);
        break;
    case Change::note:
        answer = cart->updateProductInOrder(product, note);
        break;
    }
    // An answer is a text to show to the user. Without one, the coroutine goes straight on to the
    // reload.
    if (answer && self) {
        auto shown = showMessageDialog(self, *answer);
        co_await std::move(shown);
    }
    // Runs after a refusal too, so the cards return to what is stored, and it runs even if this
    // widget is gone.
    container.invalidate(productsSelectingByOrderProvider);
}

// Asks for a number, has it accepted and passes it to apply. Each wait may outlast the widget, so
// self is tested after both dialogs before a member is used again.
QCoro::Task<> ProductSelectingWidget::askQuantity(ProductModel product) {
    const QPointer<ProductSelectingWidget> self(this);
    const S& s = S::current();
    ConfirmInputOptions options;
    options.keyboardType = TextInputType::number;
    options.maxLineInput = 1;
    auto asking = showConfirmInputDialog(this, QStringLiteral("0"), s.confirm(), s.enter_quantity(), options);
    const std::optional<QString> typed = co_await std::move(asking);
    if (!typed || !self)
        co_return;
    // Text that does not parse as a quantity ends the request without changing the dish.
    const std::optional<qint64> quantity = parseTypedQuantity(*typed);
    if (!quantity)
        co_return;
    auto accepting = acceptTypedQuantity(this, *quantity);
    const bool accepted = co_await std::move(accepting);
    if (!accepted || !self)
        co_return;
    // A typed 0 deletes the line, while 5 sets the quantity to 5 whatever it was before.
    auto changing = apply(*quantity == 0 ? Change::deleteLine : Change::quantity, std::move(product), *quantity, {});
    co_await std::move(changing);
}

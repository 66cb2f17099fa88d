/*
 * Builds the two information tabs of the payment dialog and swaps their bodies as the state
 * changes. A tap on a tab header just writes the chosen index to the notifier; the listener on
 * that index then calls showTab, which builds a fresh body and puts it where the old one was. The
 * bill body is a snapshot of the data it was built from, so a new bill needs a new body. The Endow
 * body holds its own lock state and rebuilds its inner tab when that state changes, because the
 * tab takes the state at construction.
 */
#include "ui/pages/checkout/payment_qr_code/pqc_tab_info_order.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/rules/pqc_bill_format.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/tab_custom_widget.h"
#include "ui/kit/title_widgets.h"
#include "ui/pages/checkout/checkout_notifier.h"
#include "ui/pages/checkout/payment_qr_code/order_invoice_check_widget.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/pages/checkout/tab_customer_payment.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One line of the totals.
QWidget* totalsLine(const QString& label, const Json& value, bool bold, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    const QString css =
        bold ? QStringLiteral("font-size: 15px; font-weight: 700;") : QStringLiteral("font-size: 15px;");
    auto* name = new QLabel(label, line);
    name->setStyleSheet(css);
    auto* amount = new QLabel(formatBillTotal(value), line);
    amount->setObjectName(QStringLiteral("pqcTotalValue"));
    amount->setStyleSheet(css);
    row->addWidget(name);
    row->addStretch(1);
    row->addWidget(amount);
    return line;
}

QWidget* totalsCard(const PriceDataBill& price, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("pqcTotals"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the radius on the card itself; a bare rule would
    // also apply to the labels inside it.
    card->setStyleSheet(QStringLiteral("#pqcTotals { background: #F3F3F3; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(0);
    const S& s = S::current();
    column->addWidget(totalsLine(s.total_amount(), price.totalPrice.toJson(), false, card));
    column->addWidget(totalsLine(s.discount_money(), price.totalPriceVoucher.toJson(), false, card));
    column->addWidget(totalsLine(s.tax_money(), price.totalPriceTax.toJson(), false, card));
    column->addWidget(totalsLine(s.totalAmountPayment(), price.totalPriceFinal.toJson(), true, card));
    return card;
}

// The table never scrolls by itself. It gets the full height of its rows, so the scroll area that
// holds it moves the totals and the lines together.
QTableWidget* linesTable(const QList<LineItemDataBill>& lines, QWidget* parent) {
    const S& s = S::current();
    auto* table = new QTableWidget(int(lines.size()), 5, parent);
    table->setObjectName(QStringLiteral("pqcBillLines"));
    table->setHorizontalHeaderLabels({s.name_of_dish_cut(), s.quantityCut(), s.price_of_dish_cut(), s.tax_of_dish_cut(),
                                      s.total_price_of_dish_cut()});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setStyleSheet(QStringLiteral("QTableWidget { border: none; font-size: 14px; } QHeaderView::section { "
                                        "background: #EEEEEE; border: none; padding: 8px; font-weight: 600; }"));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    const CurrencyFormat& money = appConfig().currencyFormat;
    for (int i = 0; i < lines.size(); ++i) {
        const LineItemDataBill& line = lines.at(i);
        // The last cell is price times count, and the tax is shown beside it without being added:
        // a line of 3 at 20000 gives 60000 whatever its tax column says.
        const QStringList cells{line.getNameView(), QString::number(line.count), money.format(line.getPriceNum()),
                                formatTaxPercent(line.getTax()), money.format(line.getPriceNum() * double(line.count))};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            table->setItem(i, column, item);
        }
    }
    // The rows must take their final heights before they are summed. A header hint of 36 and two
    // rows of 30 give 36 + 4 + 60 = 100 pixels; a bill without lines keeps the header and the 4
    // spare pixels.
    table->resizeRowsToContents();
    int height = table->horizontalHeader()->sizeHint().height() + 4;
    for (int i = 0; i < table->rowCount(); ++i)
        height += table->rowHeight(i);
    table->setFixedHeight(height);
    return table;
}

} // namespace

// Reads the bill here and keeps no reference to it, so the title, the totals and the lines stay as
// built. The owner replaces the whole widget to show another bill.
PQCDataBillWidget::PQCDataBillWidget(ProviderContainer& container, const DataBillResponseData& dataBill,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pqcDataBill"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new TitleLineWidget({.text = s.invoiceDetail() + QStringLiteral(" (") + dataBill.order.code +
                                               QStringLiteral(" - ") + s.table() + QStringLiteral(" ") +
                                               dataBill.order.tableName + QStringLiteral(")"),
                                       .color = QColor(Qt::black)},
                                      this);
    title->setObjectName(QStringLiteral("pqcBillTitle"));
    column->addWidget(title);
    column->addWidget(new OrderInvoiceCheckWidget(container, this));

    // The title and the e-invoice block are added outside the scroll area and stay in view while
    // the totals and the lines scroll.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(12, 8, 12, 8);
    inner->setSpacing(12);
    inner->addWidget(totalsCard(dataBill.price, content));
    inner->addWidget(linesTable(dataBill.orderLineItems, content));
    inner->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

// The column must exist before buildTab, which reaches it through layout(), and so must the lock,
// whose icon and place buildTab sets. That is why buildTab is the last step.
PQCInfoOrderEndow::PQCInfoOrderEndow(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(container.read(paymentQrCodeProvider)) {
    setObjectName(QStringLiteral("pqcInfoOrderEndow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // A child of this widget that is never added to the column, so it can float over the tab.
    // placeLock gives it its position.
    m_lock = new QToolButton(this);
    m_lock->setObjectName(QStringLiteral("pqcEndowLock"));
    m_lock->setIconSize(QSize(26, 26));
    m_lock->setFixedSize(48, 48);
    connect(m_lock, &QToolButton::clicked, this, [this] {
        // Locking again takes effect at once; the code is asked for on the way to unlocked only.
        if (m_unlocked) {
            setUnlocked(false);
            return;
        }
        // The code dialog is not awaited here, and a switch to the other tab can delete this
        // widget while it is open. The guarded pointer turns a late confirmation into nothing.
        const QPointer<PQCInfoOrderEndow> self(this);
        startDetached(showConfirmCodeDialog(this, m_container, [self] {
            if (self)
                self->setUnlocked(true);
        }));
    });
    // A reported payment locks the tab for good, and the lock shows it.
    CheckoutNotifier& checkout = m_notifier->checkout();
    // Sets the button for a bill that is already frozen when the tab is built; the listener below
    // handles a payment reported while the tab is open, and also closes an open lock.
    m_lock->setEnabled(!checkout.billFrozen());
    m_paid = checkout.listen(&CheckoutState::statusPaymentGateway, [this](bool paid) {
        m_lock->setEnabled(!paid);
        if (paid)
            setUnlocked(false);
    });
    buildTab();
}

void PQCInfoOrderEndow::setUnlocked(bool unlocked) {
    // Without this test, a payment reported while the tab is locked would throw the tab away and
    // build an identical one.
    if (m_unlocked == unlocked)
        return;
    m_unlocked = unlocked;
    buildTab();
}

// Replaces the inner tab with one built for the current lock state, then redraws the lock to
// match. Runs once from the constructor and again for each real change of m_unlocked.
void PQCInfoOrderEndow::buildTab() {
    // The callback given to the tab holds the notifier weakly, so the tab does not extend its
    // life; if the notifier is gone, the callback does nothing.
    const std::weak_ptr<PaymentQRCodeNotifier> notifier = m_notifier;
    auto* tab = new TabCustomerPayment(
        m_container,
        [notifier] {
            if (const auto payment = notifier.lock()) {
                // The reload is started, not awaited, so the chosen bank is cleared without
                // waiting for the new bill.
                startDetached(payment->initialize());
                payment->changeBankSelect(std::nullopt);
            }
        },
        m_unlocked, this);
    tab->setObjectName(QStringLiteral("pqcEndowTab"));
    if (m_tab) {
        // replaceWidget returns the old layout item, which the caller must delete, but leaves the
        // old widget alive. That one goes through deleteLater, so a handler of it that is still
        // running can finish.
        delete layout()->replaceWidget(m_tab, tab);
        m_tab->deleteLater();
    } else {
        layout()->addWidget(tab);
    }
    m_tab = tab;
    m_lock->setIcon(
        appIcon(m_unlocked ? AppIcon::lockOpen : AppIcon::lock, m_unlocked ? Qt::white : QColor(0xD32F2F), 26));
    m_lock->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border-radius: 24px; }").arg(m_unlocked ? "#1A4D24" : "#FDE7E7"));
    placeLock();
}

// Keeps the lock 12 pixels from the left and bottom edges: in a widget 600 high its top is at 600
// - 48 - 12 = 540. The raise is needed because a newly built tab is stacked above the older
// children and would cover the lock.
void PQCInfoOrderEndow::placeLock() {
    m_lock->move(12, height() - m_lock->height() - 12);
    m_lock->raise();
}

void PQCInfoOrderEndow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The lock's position depends on the height and no layout manages it, so it has to be placed
    // again here.
    placeLock();
}

namespace {

// A tab header that reports taps.
class TabHeader : public TabCustomWidget {
public:
    TabHeader(bool selected, const QString& title, std::function<void()> onTap, QWidget* parent)
        : TabCustomWidget(selected, title, parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release counts as a tap only inside the header, so pressing and then dragging off
        // cancels it. An empty callback is skipped.
        if (rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// The bill is copied into m_dataBill because the Invoice body is built again on each return to
// that tab, possibly long after the constructor's argument is gone. Both headers must exist before
// showTab, which marks them.
PQCTabInfoOrder::PQCTabInfoOrder(ProviderContainer& container, const DataBillResponseData& dataBill, QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(container.read(paymentQrCodeProvider)), m_dataBill(dataBill) {
    setObjectName(QStringLiteral("pqcTabInfoOrder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    const qint64 selected = m_notifier->state().tabInfoOrderSelect;
    // The tap does not touch the widgets. It changes the index in the state, and the listener
    // below does the switch, so a change of index from elsewhere takes the same path.
    m_invoiceTab = new TabHeader(
        selected == 0, S::current().invoice(), [this] { m_notifier->changeTabInfoOrderSelect(0); }, this);
    m_invoiceTab->setObjectName(QStringLiteral("pqcTabInvoice"));
    m_endowTab = new TabHeader(
        selected == 1, S::current().endow(), [this] { m_notifier->changeTabInfoOrderSelect(1); }, this);
    m_endowTab->setObjectName(QStringLiteral("pqcTabEndow"));
    tabs->addWidget(m_invoiceTab);
    tabs->addWidget(m_endowTab);
    column->addLayout(tabs);
    showTab(selected);
    m_tab = m_notifier->listen(&PaymentQRCodeState::tabInfoOrderSelect, [this](qint64 index) { showTab(index); });
    // A new bill is shown where the bill is shown; the Endow tab and its flows stay.
    m_bill = m_notifier->listen(&PaymentQRCodeState::dataBill, [this](const DataBillResponseData& bill) {
        // Stored even while the Endow tab is shown, so the next switch to Invoice builds its body
        // from the new bill.
        m_dataBill = bill;
        if (m_notifier->state().tabInfoOrderSelect == 0)
            showTab(0);
    });
}

// Index 1 shows the Endow body and any other index the bill. Bodies are not kept, so leaving the
// Endow tab and coming back finds it locked again.
void PQCTabInfoOrder::showTab(qint64 index) {
    m_invoiceTab->setSelected(index == 0);
    m_endowTab->setSelected(index == 1);
    QWidget* body = index == 1 ? static_cast<QWidget*>(new PQCInfoOrderEndow(m_container, this))
                               : new PQCDataBillWidget(m_container, m_dataBill, this);
    if (m_body) {
        delete layout()->replaceWidget(m_body, body);
        m_body->deleteLater();
    } else {
        // The first body is added with a stretch of 1 to fill the height under the headers; later
        // bodies take over that slot through replaceWidget and keep its stretch.
        static_cast<QVBoxLayout*>(layout())->addWidget(body, 1);
    }
    m_body = body;
}

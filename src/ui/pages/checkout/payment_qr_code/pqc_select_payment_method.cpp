/*
 * Lets the cashier choose how a bill is paid while keeping that choice compatible with the coupons
 * on it. The widgets hold no choice of their own: they redraw from the checkout and QR notifiers,
 * and a pick is written back to those notifiers, which leads to the next redraw. A bank method
 * adds the account cards under the list, a gateway method only a notice. A pick runs through a
 * coroutine that may first release coupons and can end with no method selected. Since the view may
 * be destroyed while that coroutine waits, it works on copies and guarded pointers.
 */
#include "ui/pages/checkout/payment_qr_code/pqc_select_payment_method.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/pages/checkout/checkout_notifier.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The format is fixed to plain text so that a bank title or name containing markup characters is
// shown literally.
QLabel* plain(const QString& text, const QString& css, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(css);
    return label;
}

// One bank account card; a tap reports it.
class BankCard : public QWidget {
public:
    BankCard(const UserBankModel& bank, bool chosen, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("bankCard"));
        // A QWidget subclass does not paint a style sheet background or border without this
        // attribute.
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        // The id selector keeps the border on the card itself; a bare rule would also frame the
        // labels inside it.
        setStyleSheet(QStringLiteral("#bankCard { background: white; border: 1px solid %1; border-radius: 8px; }")
                          .arg(chosen ? QStringLiteral("#1A4D24") : QStringLiteral("#E0E0E0")));
        auto* row = new QHBoxLayout(this);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        if (!bank.title.isEmpty())
            column->addWidget(plain(bank.title, QStringLiteral("font-weight: 700; font-size: 15px;"), this));
        column->addWidget(plain(bank.bankName, QString(), this));
        column->addWidget(plain(bank.bankNumber, QStringLiteral("color: #757575;"), this));
        // The same test decides in selectPaymentMethod whether a dynamic QR is requested after
        // confirmation, so the cashier is told beforehand.
        if (bank.qrType != 1)
            column->addWidget(
                plain(QStringLiteral("Chọn ngân hàng sẽ mở QR thanh toán"), QStringLiteral("color: #D32F2F;"), this));
        row->addLayout(column, 1);
        if (chosen) {
            auto* mark = new IconLabel(AppIcon::check, QColor(0x1A4D24), 24, this);
            mark->setObjectName(QStringLiteral("bankChosen"));
            row->addWidget(mark);
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Dragging off the card before releasing cancels the tap. The callback comes last because
        // changing the bank can make the list replace this very card.
        if (rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

PQCBankSelectAutoWidget::PQCBankSelectAutoWidget(std::shared_ptr<PaymentQRCodeNotifier> notifier, QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("pqcBankSelect"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The changed value is ignored: the content depends on all three fields together, so it is
    // rebuilt from the whole state.
    const auto again = [this](const auto&) {
        rebuild();
    };
    m_subscriptions.push_back(m_notifier->listen(&PaymentQRCodeState::bankInfoState, again));
    m_subscriptions.push_back(m_notifier->listen(&PaymentQRCodeState::banks, again));
    m_subscriptions.push_back(m_notifier->listen(&PaymentQRCodeState::bankSelect, again));
    rebuild();
}

// The order of the cases matters: an error or a running load is shown before the list is looked
// at, so a list that is still empty while loading is not reported as an account that was not set
// up.
void PQCBankSelectAutoWidget::rebuild() {
    const S& s = S::current();
    const PaymentQRCodeState& state = m_notifier->state();
    // Captures the notifier instead of this, so a reload does not depend on the widget that
    // started it.
    const auto reload = [notifier = m_notifier] {
        startDetached(notifier->loadBanksInfo());
    };
    QWidget* content = nullptr;
    if (state.bankInfoState == PageStateInitializeCommon::error) {
        content =
            new AppErrorSimpleWidget(reload, s.error_loading_payment_QR_code() + QStringLiteral("\n") + s.ex_problem() +
                                                 QStringLiteral(": ") + state.messageErrorBankInfo);
    } else if (state.bankInfoState == PageStateInitializeCommon::loading) {
        content = new AppLoadingSimpleWidget();
    } else if (state.banks.isEmpty()) {
        content = new AppErrorSimpleWidget(reload, s.bank_account_not_setup(), &S::reload);
    } else {
        content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        for (const UserBankModel& bank : state.banks) {
            // Each card keeps its own copy of the bank, because the list in the state may be
            // replaced while the card is on screen. With no bank selected, no card is marked.
            column->addWidget(new BankCard(
                bank, state.bankSelect == bank, [notifier = m_notifier, bank] { notifier->changeBankSelect(bank); },
                content));
        }
    }
    // The error and loading widgets are created without a parent, so every case gets its parent
    // here before the swap.
    content->setParent(this);
    replaceContent(this, m_content, content);
}

// Lists the coupons that block the method. It only informs; the answer comes from the confirm
// dialog around it.
MessageCheckPaymentMethodInvalidWidget::MessageCheckPaymentMethodInvalidWidget(
    const QList<CustomerPolicyModel>& coupons, const PaymentMethod& method, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("paymentMethodConflict"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QLabel(this);
    head->setWordWrap(true);
    // The label is rich text, so the method name is escaped; a name like A<B would otherwise be
    // read as a tag.
    head->setText(QStringLiteral("Phương thức <b>") + method.getNameView().toHtmlEscaped() +
                  QStringLiteral("</b> không được sử dụng chương trình khuyến mãi: "));
    column->addWidget(head);
    for (const CustomerPolicyModel& coupon : coupons) {
        auto* line = new QLabel(this);
        // Non-breaking spaces make the indent, since rich text collapses ordinary leading spaces.
        line->setText(QStringLiteral("&nbsp;&nbsp;- ") + coupon.programName.toHtmlEscaped() + QStringLiteral(" (<b>") +
                      coupon.name.toHtmlEscaped() + QStringLiteral("</b>)"));
        column->addWidget(line);
    }
    column->addWidget(plain(QStringLiteral("Vui lòng xoá mã giảm giá để sử dụng phương thức đã chọn hoặc quay lại "
                                           "chọn phương thức thanh toán khác"),
                            QStringLiteral("color: #D32F2F;"), this));
}

SelectPaymentMethodWidget::SelectPaymentMethodWidget(std::shared_ptr<PaymentQRCodeNotifier> notifier,
                                                     std::function<void()> closePayment, QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)), m_closePayment(std::move(closePayment)) {
    setObjectName(QStringLiteral("selectPaymentMethod"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const auto again = [this](const auto&) {
        rebuild();
    };
    // The four subscriptions cover what rebuild() reads for the list: the methods, the selected
    // one, the invoice flag that filters them and the coupons that colour them.
    m_subscriptions.push_back(m_notifier->listen(&PaymentQRCodeState::paymentMethods, again));
    CheckoutNotifier& checkout = m_notifier->checkout();
    m_subscriptions.push_back(checkout.listen(&CheckoutState::paymentMethodSelected, again));
    m_subscriptions.push_back(checkout.listen(&CheckoutState::flagInvoice, again));
    m_subscriptions.push_back(checkout.listen(&CheckoutState::coupons, again));
    rebuild();
}

void SelectPaymentMethodWidget::rebuild() {
    const CheckoutState& checkout = m_notifier->checkout().state();
    QList<PaymentMethod> offered;
    // A method without isVat is always offered; otherwise it must equal the invoice flag. With the
    // flag on, unset and true are listed and false is left out.
    for (const PaymentMethod& method : m_notifier->state().paymentMethods) {
        if (!method.isVat || *method.isVat == checkout.flagInvoice)
            offered << method;
    }
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* list = new QComboBox(content);
    list->setObjectName(QStringLiteral("paymentMethodList"));
    list->setPlaceholderText(S::current().payment_method());
    auto* model = new QStandardItemModel(list);
    // Stays -1 when nothing is selected or the selected method was filtered out; the combo box
    // then shows its placeholder.
    int current = -1;
    for (const PaymentMethod& method : offered) {
        auto* item = new QStandardItem(method.getNameView());
        const bool forbidden = std::any_of(checkout.coupons.cbegin(), checkout.coupons.cend(), [&](const auto& c) {
            return std::any_of(c.paymentNotAllowed.cbegin(), c.paymentNotAllowed.cend(),
                               [&](const PaymentMethod& m) { return m.key == method.key; });
        });
        // A forbidden method is only coloured, not disabled: picking it leads choose() to offer
        // removing the coupons.
        if (forbidden)
            item->setForeground(QColor(0xD32F2F));
        model->appendRow(item);
        // The row was just appended, so its index is the row count less one: 2 after the third
        // method.
        if (checkout.paymentMethodSelected && checkout.paymentMethodSelected->key == method.key)
            current = int(model->rowCount()) - 1;
    }
    list->setModel(model);
    list->setCurrentIndex(current);
    list->setMinimumHeight(40);
    // activated fires only on a user's pick, so setting the index during a rebuild does not start
    // choose(). The list is captured by value, keeping the index matched to the rows on screen.
    connect(list, &QComboBox::activated, this, [this, offered](int index) {
        if (index >= 0 && index < offered.size())
            startDetached(choose(offered.at(index)));
    });
    column->addWidget(list);
    const auto& chosen = checkout.paymentMethodSelected;
    // The bank flag is tested first, so a method with both flags shows the accounts here.
    if (chosen && chosen->isBank)
        column->addWidget(new PQCBankSelectAutoWidget(m_notifier, content));
    else if (chosen && chosen->isGateway)
        column->addWidget(plain(QStringLiteral("Phương thức được chọn sẽ mở cổng thanh toán"),
                                QStringLiteral("color: #D32F2F;"), content));
    replaceContent(this, m_content, content);
}

// Rejects instead of accepting, so the flow waiting on the dialog does not take the method as
// confirmed. Does nothing when the window is not a QDialog.
void SelectPaymentMethodWidget::closeMethodDialog() {
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->reject();
}

// Applies a picked method, after clearing coupons that conflict with it. The method is taken by
// value because the coroutine can outlive the combo box that supplied it.
QCoro::Task<> SelectPaymentMethodWidget::choose(PaymentMethod method) {
    const QPointer<SelectPaymentMethodWidget> self(this);
    // What follows the releases is told on the window when the method dialog is gone meanwhile.
    const QPointer<Navigator> window(Navigator::of(this));
    // Copied before the first wait: once the view is destroyed its members must not be read, yet
    // the steps after the releases still need both.
    const std::shared_ptr<PaymentQRCodeNotifier> notifier = m_notifier;
    const std::function<void()> closePayment = m_closePayment;
    CheckoutNotifier& checkout = notifier->checkout();
    const PaymentMethodCheck check = checkout.checkPaymentMethodSelect(method);
    if (check.error) {
        auto asking =
            showConfirmActionWithChild(this, new MessageCheckPaymentMethodInvalidWidget(check.coupons, method),
                                       {.actionTitle = QStringLiteral("Xác nhận xoá mã & tiếp tục"),
                                        .destructive = true,
                                        .textCancel = QStringLiteral("Chọn lại phương thức thanh toán")});
        const std::optional<bool> agreed = co_await std::move(asking);
        if (!self)
            co_return;
        // A dialog closed without an answer counts as a refusal too. The coupons stay and the
        // selection is cleared.
        if (agreed != true) {
            checkout.changePaymentMethod(std::nullopt);
            co_return;
        }
        // The releases and the application run in the checkout to their end, whatever happens to this view.
        auto releasing = checkout.releaseCouponsForMethod(check.coupons);
        const MethodCouponRelease released = co_await std::move(releasing);
        QWidget* teller = self ? static_cast<QWidget*>(self.data()) : window.data();
        // One coupon left is enough to drop the method. The names are joined into the message, for
        // example "(A, B)".
        if (!released.notReleased.isEmpty()) {
            checkout.changePaymentMethod(std::nullopt);
            const QString failure =
                QStringLiteral("Có lỗi khi xoá mã giảm giá (") + released.notReleased.join(QStringLiteral(", ")) +
                QStringLiteral(")\nVui lòng thực hiện xoá mã, rồi chọn lại phương thức thanh toán!");
            // With nothing left on screen, the order's next checkout tells it.
            if (teller)
                startDetached(showMessageDialog(teller, failure));
            else
                checkout.keepUnreleasedCoupons({failure});
            co_return;
        }
        // Here the coupons were released but applying the discounts failed, so the method is
        // dropped and the cashier is led to close the payment and start over.
        if (released.applyError) {
            checkout.changePaymentMethod(std::nullopt);
            if (!teller)
                co_return;
            startDetached(showConfirmAction(
                teller, QStringLiteral("Vui lòng đóng phiếu thanh toán, kiểm tra & áp dụng lại để tiếp tục"),
                {.action =
                     [notifier, self, closePayment] {
                         // The values are passed as parameters because a coroutine keeps those in
                         // its own frame; captures would vanish with the temporary lambda at the
                         // first suspension.
                         startDetached([](std::shared_ptr<PaymentQRCodeNotifier> owner,
                                          QPointer<SelectPaymentMethodWidget> content,
                                          std::function<void()> close) -> QCoro::Task<> {
                             auto unlocking = owner->unlockOrder();
                             // If the order cannot be unlocked, neither dialog is closed.
                             if (!co_await std::move(unlocking))
                                 co_return;
                             // The method dialog goes first, as it lies over the payment dialog
                             // that close() ends.
                             if (content)
                                 content->closeMethodDialog();
                             if (close)
                                 close();
                         }(notifier, self, closePayment));
                     },
                 .notCancel = true,
                 .title = QStringLiteral("Áp dụng giảm giá thất bại")}));
            co_return;
        }
        // The coupons have changed, so the payment state is set up again; this is not awaited, and
        // the selection below may be made before it finishes.
        startDetached(notifier->initialize());
    }
    // Cleared for every method, before the new one is set. A bank left from an earlier pick with a
    // qrType other than 1 would make selectPaymentMethod request a dynamic QR for a method that is
    // neither bank nor gateway.
    notifier->changeBankSelect(std::nullopt);
    checkout.changePaymentMethod(method);
    if (method.isBank)
        startDetached(notifier->loadBanksInfo());
}

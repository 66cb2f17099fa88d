/*
 * Builds the find-customer button and runs the flows its chooser starts. A tap reaches
 * openChooser(), which opens a FindCustomerDialog whose entries call back into detached
 * coroutines. The phone and online-guest flows both end in attach(), which searches the number
 * through the shared CheckoutNotifier and closes the chooser with accept(). The coroutines hold
 * the chooser in a QPointer, because it can be destroyed while they wait, and test it again after
 * a wait before touching it.
 */
#include "ui/pages/checkout/button_find_customer.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/menu_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/style.h"
#include "ui/kit/title_widgets.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/checkout/create_customer/create_customer_dialog.h"
#include "ui/pages/checkout/create_customer/create_customer_zalo_oa_dialog.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/error_dialog/error_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

// The trailing line break puts the error text appended in findOnlineGuest() on its own line.
const QString kOnlineGuestFailed = QStringLiteral("Lỗi lấy thông tin O2O.\n");
const QString kNoOnlineGuest = QStringLiteral("Không có thông tin khách hàng nào!");
const QString kChooseOnlineGuest = QStringLiteral("Có nhiều kết quả, vui lòng chọn một thông tin");
// fromRgba() reads the top byte as alpha, so 0xFFEF6C00 is an opaque colour with red EF, green 6C
// and blue 00.
const QColor kOnlineColor = QColor::fromRgba(0xFFEF6C00);
const QColor kEntryColor = QColor::fromRgba(0xFFF5F5F5);

// A login without a restaurant counts as not ordering online; that test must stay first, because
// the second operand reads through login.restaurant.
bool onlineOrdering(ProviderContainer& container) {
    const LoginResponse login = container.read(userInfoProvider);
    return login.restaurant && login.restaurant->o2oStatus;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    return line;
}

// Builds one full-width row of the chooser: the Expanding policy stretches it across the card
// while its height stays fixed. The object name lets a row be found without relying on its
// translated text.
ButtonWithIconWidget* entry(const QString& name, const QString& text, AppIcon icon, QColor color,
                            std::function<void()> onTap, QWidget* parent) {
    auto* button = new ButtonWithIconWidget({.onTap = std::move(onTap),
                                             .text = text,
                                             .background = kEntryColor,
                                             .foreground = color,
                                             .icon = icon,
                                             .padding = QMargins(16, 16, 16, 16),
                                             .iconSize = 24},
                                            parent);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// The chooser of ways to find the customer; a tap outside closes it.
class FindCustomerDialog : public AppDialog {
public:
    // The online flag is taken once, at construction, so an open chooser keeps its entries even if
    // the login changes. Each callback receives the dialog itself, which serves as the parent of
    // the next dialogs and is what a successful flow closes.
    FindCustomerDialog(bool online, std::function<void(FindCustomerDialog*)> byPhone,
                       std::function<void(FindCustomerDialog*)> zaloOA,
                       std::function<void(FindCustomerDialog*)> onlineGuest) {
        setObjectName(QStringLiteral("findCustomerDialog"));
        setBackClosable(true);
        const S& s = S::current();
        DialogFrame* frame = addCard(dialog_width::compact);
        QVBoxLayout* column = frame->column();
        column->setSpacing(10);
        column->addWidget(new TitleDialogWithCloseWidget(s.customers(), frame));
        column->addWidget(entry(
            QStringLiteral("findByPhone"), s.search_by_phone_number(), AppIcon::phoneAndroid, Qt::black,
            [this, byPhone] { byPhone(this); }, frame));
        // This entry only explains where scanning is available; it neither searches nor closes the
        // chooser, so another way can still be picked.
        column->addWidget(entry(
            QStringLiteral("findByQRBarcode"), s.scan_code_zalo(), AppIcon::qrCode, Qt::black,
            [this] { startDetached(showMessageDialog(this, S::current().only_available_on_the_Order_Tab())); }, frame));
        column->addWidget(divider(frame));
        column->addWidget(entry(
            QStringLiteral("createViaZaloOA"), s.create_new_customers_via_Zalo_OA(), AppIcon::qrCode, Qt::black,
            [this, zaloOA] { zaloOA(this); }, frame));
        if (online) {
            column->addWidget(divider(frame));
            column->addWidget(entry(
                QStringLiteral("findOnlineGuest"), s.get_customer_information_from_o2o(), AppIcon::search, kOnlineColor,
                [this, onlineGuest] { onlineGuest(this); }, frame));
        }
    }
};

// The guests of the order who ordered online, to choose one; closes with the index chosen.
class OnlineGuestDialog : public AppDialog {
public:
    // Builds one row per guest, in the order of the list. The caller turns the result code back
    // into a position in that same list, so the rows must not be sorted or filtered here.
    explicit OnlineGuestDialog(const QList<O2oCustomerInfoModel>& guests) {
        setObjectName(QStringLiteral("onlineGuestDialog"));
        setBackClosable(true);
        DialogFrame* frame = addCard(dialog_width::compact);
        QVBoxLayout* column = frame->column();
        auto* title = new QLabel(kChooseOnlineGuest, frame);
        title->setWordWrap(true);
        title->setStyleSheet(styleConfig().textBold.css());
        column->addWidget(title);
        // Created without a parent because setWidget() below hands it to the scroll area, which
        // then owns it.
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        for (qsizetype index = 0; index < guests.size(); ++index) {
            auto* row = new QHBoxLayout;
            row->addWidget(new IconLabel(AppIcon::person, Qt::black, 24, list));
            auto* texts = new QLabel(guests.at(index).name + QLatin1Char('\n') + guests.at(index).phone, list);
            // Names come from outside the program; plain text keeps a name containing markup from
            // being rendered as rich text.
            texts->setTextFormat(Qt::PlainText);
            row->addWidget(texts, 1);
            // The index is captured by value, so each button keeps its own row. The third guest,
            // index 2, closes the dialog with code 102.
            auto* choose = new ButtonSimpleWidget(
                {.onTap = [this, index] { done(kFirstGuestCode + int(index)); }, .text = S::current().chose()}, list);
            choose->setObjectName(QStringLiteral("onlineGuestChoose"));
            row->addWidget(choose);
            rows->addLayout(row);
        }
        auto* scroll = new QScrollArea(frame);
        scroll->setFrameShape(QFrame::NoFrame);
        // Lets the list follow the width of the scroll area; with many guests the rows scroll
        // while the close button below stays in view.
        scroll->setWidgetResizable(true);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
        column->addSpacing(36);
        auto* close = new ButtonCancelWidget({.onTap = [this] { reject(); }, .text = S::current().close()}, frame);
        close->setObjectName(QStringLiteral("onlineGuestClose"));
        column->addWidget(close, 0, Qt::AlignHCenter);
    }

    // Result codes from here on name the guests in order; below it is a cancel.
    static constexpr int kFirstGuestCode = 100;
};

// Searches the phone and, when it has no customer, offers to create one and searches again.
QCoro::Task<> attach(ProviderContainer* container, QPointer<QDialog> chooser, QString phone, bool errorAsMessage) {
    const S& s = S::current();
    // The shared pointer lives in the coroutine's frame, so the notifier survives the waits below
    // even if the page lets go of it.
    const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
    // A paid order's refusal is a notice, not a failed look-up.
    if (const std::optional<QString> frozen = checkout->refuseFrozenBill()) {
        auto telling = showMessageDialog(chooser, *frozen);
        co_await std::move(telling);
        co_return;
    }
    // Both callers test the chooser just before calling, so it is not null here. Disabling it also
    // disables its entries, which stops a second flow from starting during the search.
    chooser->setEnabled(false);
    auto finding = checkout->findCustomer(phone);
    const FindCustomerStatus status = co_await std::move(finding);
    // The dialog may have been destroyed during the search; the QPointer is null then and there is
    // nothing left to enable or close.
    if (!chooser)
        co_return;
    chooser->setEnabled(true);
    switch (status) {
    case FindCustomerStatus::success:
        chooser->accept();
        co_return;
    case FindCustomerStatus::error:
        // The online-guest flow passes true and gets a plain message; the phone flow passes false
        // and gets the error dialog. Either way the chooser stays open for another try.
        if (errorAsMessage) {
            auto showing = showMessageDialog(chooser, checkout->getMessageError());
            co_await std::move(showing);
        } else {
            auto showing = showErrorDialog(chooser, checkout->getMessageError());
            co_await std::move(showing);
        }
        co_return;
    case FindCustomerStatus::notFound:
        break;
    }
    // The text left by the search serves as the question, so it must be read before another
    // checkout operation replaces it.
    auto asking =
        showConfirmAction(chooser, checkout->getMessageError(),
                          ConfirmActionOptions{.actionTitle = s.createNewCustomers(), .title = s.notification()});
    const std::optional<bool> create = co_await std::move(asking);
    // An empty answer also compares unequal to true, so dismissing the question and declining it
    // both stop here with the chooser still open.
    if (!chooser || create != true)
        co_return;
    auto creating = showCreateCustomerDialog(chooser, *container, phone);
    const std::optional<QString> created = co_await std::move(creating);
    if (!chooser || !created)
        co_return;
    chooser->setEnabled(false);
    auto again = checkout->findCustomer(phone);
    co_await std::move(again);
    if (chooser)
        chooser->accept();
}

// Asks for a number on a phone keypad and hands it to attach(). The notifier is not needed before
// that, so only the container is passed along.
QCoro::Task<> findByPhone(ProviderContainer* container, QPointer<QDialog> chooser) {
    const S& s = S::current();
    auto asking = showConfirmInputDialog(chooser, s.input() + QLatin1Char(' ') + s.phone(), s.check(), s.findCustomer(),
                                         ConfirmInputOptions{.keyboardType = TextInputType::phone});
    const std::optional<QString> phone = co_await std::move(asking);
    // A dismissed input gives no value and a confirmed blank one gives an empty string; neither
    // starts a search.
    if (!chooser || !phone || phone->isEmpty())
        co_return;
    auto attaching = attach(container, chooser, *phone, false);
    co_await std::move(attaching);
}

// Fetches the guests of the order's online requests, settles on one phone number and continues as
// if it had been typed. No guest ends with a message, one is used directly, and several open
// OnlineGuestDialog.
QCoro::Task<> findOnlineGuest(ProviderContainer* container, QPointer<QDialog> chooser) {
    const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
    // Keeps the entries from being tapped while the request runs; the chooser is enabled again
    // before any dialog is shown over it.
    chooser->setEnabled(false);
    auto finding = checkout->findCustomerO2O();
    const O2OCustomerResult found = co_await std::move(finding);
    if (!chooser)
        co_return;
    chooser->setEnabled(true);
    if (found.error) {
        auto showing = showErrorDialog(chooser, kOnlineGuestFailed + *found.error);
        co_await std::move(showing);
        co_return;
    }
    if (found.customer.isEmpty()) {
        auto showing = showMessageDialog(chooser, kNoOnlineGuest);
        co_await std::move(showing);
        co_return;
    }
    // The list is known not to be empty here, so first() is valid; with a single guest this is
    // already the final choice.
    QString phone = found.customer.first().phone;
    if (found.customer.size() > 1) {
        auto choosing = openAppDialog(Navigator::of(chooser), new OnlineGuestDialog(found.customer), true);
        const std::optional<QVariant> chosen = co_await std::move(choosing);
        // Turns the result code back into a list position: 101 gives 1, while a rejected dialog's
        // code 0 gives -100. No result at all gives -1, so every cancel ends up negative.
        const int index = chosen ? chosen->toInt() - OnlineGuestDialog::kFirstGuestCode : -1;
        // The upper bound matters as well as the sign, because at() requires a position inside the
        // list.
        if (!chooser || index < 0 || index >= found.customer.size())
            co_return;
        phone = found.customer.at(index).phone;
    }
    auto attaching = attach(container, chooser, phone, true);
    co_await std::move(attaching);
}

} // namespace

ButtonFindCustomer::ButtonFindCustomer(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new ButtonSquareMenuWidget({.onTap = [this] { openChooser(); }, .icon = AppIcon::person}, this);
    button->setObjectName(QStringLiteral("findCustomerButton"));
    button->setToolTip(S::current().findCustomer());
    layout->addWidget(button);
}

// Creates a new chooser on each call, so the online entry follows the login as it is at that
// moment. Nothing opens when the button is no longer attached.
void ButtonFindCustomer::openChooser() {
    if (!isContextAttached(this))
        return;
    // The callbacks capture this pointer instead of the button, so they do not depend on the
    // button still existing. The container itself must outlive the detached flows.
    ProviderContainer* container = &m_container;
    auto* chooser = new FindCustomerDialog(
        onlineOrdering(m_container),
        [container](FindCustomerDialog* dialog) { startDetached(findByPhone(container, dialog)); },
        [container](FindCustomerDialog* dialog) { startDetached(showCreateCustomerZaloOADialog(dialog, *container)); },
        [container](FindCustomerDialog* dialog) { startDetached(findOnlineGuest(container, dialog)); });
    startDetached(openAppDialog(Navigator::of(this), chooser, true));
}

/*
 * Lets the user pick another staff account and type its password, and hands the result back
 * through a chain of callbacks. The widget redraws itself from two providers, the account list and
 * the signed-in user, replacing its whole content on each change. A tap on a line starts
 * askPassword, which calls onChosen only after a password was entered; the dialog's wrapper passes
 * the account on and then closes. showMultiAccountSelect wraps this in a coroutine that returns
 * the stored choice. The container is kept by reference, so it must outlive the widget.
 */
#include "ui/pages/menu/multi_account_select/multi_account_select.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/network/repositories/order_repository.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/style.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kListHeight = 420;
const QColor kAccountIconColor = QColor::fromRgba(0xFF1E88E5);
const QColor kDividerColor = QColor::fromRgba(0xFFE0E0E0);
const QColor kCurrentColor = QColor::fromRgba(0xFF2E7D32);

// One account line; a press on it runs the tap.
class AccountLine : public QFrame {
public:
    AccountLine(std::function<void()> onTap, QWidget* parent) : QFrame(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, not on press, so a finger or pointer that slides off the line before
    // letting go cancels the tap.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Asks for the account's password; a blank one is refused and the list stays.
QCoro::Task<void> askPassword(QPointer<QWidget> list, WaiterModel waiter, std::function<void(WaiterModel)> onChosen) {
    // The parameters are taken by value because this coroutine goes on after the tap handler has
    // returned, and a redraw of the list may delete the tapped line while the password dialog is
    // open.
    ConfirmInputOptions options;
    options.message = QStringLiteral("Nhập mật khẩu cho (%1) để tiếp tục").arg(waiter.username);
    options.maxLineInput = 1;
    options.obscureText = true;
    auto asking =
        showConfirmInputDialog(list, S::current().password(), S::current().confirm(),
                               QStringLiteral("Chuyển sang tài khoản của %1? ").arg(waiter.fullName), options);
    const std::optional<QString> password = co_await asking;
    // The list may have been destroyed during the wait, which the QPointer shows as null. No
    // password means that the dialog was left without an answer, and then nothing is said.
    if (!list || !password)
        co_return;
    // An empty answer differs from none: the user did confirm, so a message explains why nothing
    // happens. onChosen is not called, so the list stays open for another try.
    if (password->isEmpty()) {
        startDetached(showMessageDialog(list, QStringLiteral("Vui lòng nhập mật khẩu")));
        co_return;
    }
    // Built afresh from the fields that identify the account, with the password just typed rather
    // than anything the listed account carries.
    WaiterModel chosen;
    chosen.id = waiter.id;
    chosen.name = waiter.name;
    chosen.fullName = waiter.fullName;
    chosen.username = waiter.username;
    chosen.password = *password;
    onChosen(std::move(chosen));
}

} // namespace

MultiAccountSelectWidget::MultiAccountSelectWidget(ProviderContainer& container,
                                                   std::function<void(WaiterModel)> onChosen, QWidget* parent)
    : QWidget(parent), m_container(container), m_onChosen(std::move(onChosen)), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("multiAccountSelect"));
    m_column->setContentsMargins(0, 0, 0, 0);
    // Both callbacks of each listener redraw from scratch, since showAccounts reads the current
    // state from the container itself and needs no argument. The callbacks capture a bare this, so
    // the subscriptions are kept in a member of the widget.
    m_subscriptions.push_back(container.listen(
        waitersProvider, [this](const auto&) { showAccounts(); }, [this](auto) { showAccounts(); }));
    m_subscriptions.push_back(container.listen(
        userInfoProvider, [this](const auto&) { showAccounts(); }, [this](auto) { showAccounts(); }));
    // Draws the state as it stands now; the listeners take care of later changes.
    showAccounts();
}

void MultiAccountSelectWidget::showAccounts() {
    // Hidden at once so that old and new content don't show together, but deleted later: the
    // redraw can be set off from inside the old content, as by the retry action of the error view,
    // and deleting it there would destroy a widget still handling its event. Each branch below
    // sets m_content again, so it doesn't keep pointing at the old one.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    const AsyncValue<QList<WaiterModel>> waiters = m_container.read(waitersProvider);
    // Error and loading are ruled out first, so value() is read only when there is a list. The
    // retry just invalidates the provider; the new state comes back through the listener.
    if (waiters.hasError()) {
        m_content = new AppErrorSimpleWidget([this] { m_container.invalidate(waitersProvider); },
                                             QStringLiteral("Lỗi tải danh sách tài khoản, vui lòng thử lại!\nSự cố: ") +
                                                 waiters.errorText(),
                                             std::nullopt, this);
        m_column->addWidget(m_content);
        return;
    }
    if (waiters.isLoading()) {
        m_content = new AppLoadingSimpleWidget(QStringLiteral("Đang tải danh sách tài khoản..."), this);
        m_column->addWidget(m_content);
        return;
    }
    if (waiters.value().isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("Không có tài khoản nào"), this);
        empty->setObjectName(QStringLiteral("multiAccountEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(80);
        empty->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(styleConfig().textMedium.css()));
        m_content = empty;
        m_column->addWidget(m_content);
        return;
    }
    // Stays none when nobody is signed in or the user has no username, and then no line is marked
    // as current.
    const std::optional<QString> current =
        m_container.read(userInfoProvider).user ? m_container.read(userInfoProvider).user->username : std::nullopt;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("multiAccountList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A short list takes only the height it needs, through the size policy below; a long one stops
    // at 420 and scrolls.
    scroll->setMaximumHeight(kListHeight);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const WaiterModel& waiter : waiters.value()) {
        column->addWidget(accountLine(waiter, current && *current == waiter.username, list));
        auto* divider = new QFrame(list);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(kDividerColor.name()));
        column->addWidget(divider);
    }
    // The list was made without a parent; the scroll area takes ownership of it here, after its
    // layout and lines are in place.
    scroll->setWidget(list);
    m_content = scroll;
    m_column->addWidget(m_content);
}

QWidget* MultiAccountSelectWidget::accountLine(const WaiterModel& waiter, bool current, QWidget* parent) {
    const QPointer<QWidget> self = this;
    // Captures copies, because the account list that showAccounts loops over is gone by the time
    // of a tap. The guarded pointer is also what askPassword checks after its wait.
    auto* line = new AccountLine(
        [self, waiter, current, onChosen = m_onChosen] {
            if (!self)
                return;
            // The signed-in account can still be tapped, but it gets a message instead of the
            // password question.
            if (current) {
                startDetached(showMessageDialog(
                    self, QStringLiteral("Đây là tài khoản hiện đang đăng nhập, vui lòng chọn tài khoản khác")));
                return;
            }
            startDetached(askPassword(self, waiter, onChosen));
        },
        parent);
    line->setObjectName(QStringLiteral("accountLine_%1").arg(waiter.id));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(14);
    row->addWidget(new IconLabel(AppIcon::accountCircle, kAccountIconColor, 32, line));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Both values go in with one arg call, so a name that happens to contain "%2" is shown as it
    // is; chained calls would replace it with the username.
    auto* title = showingPlainText(new QLabel(QStringLiteral("%1 (%2)").arg(waiter.fullName, waiter.username), line));
    title->setObjectName(QStringLiteral("accountTitle"));
    title->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(styleConfig().textSemiBold.css()));
    texts->addWidget(title);
    if (current) {
        auto* subtitle = new QLabel(QStringLiteral("Tài khoản hiện tại"), line);
        subtitle->setObjectName(QStringLiteral("accountCurrent"));
        subtitle->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; }")
                                    .arg(styleConfig().textRegular.withSize(13).css(), kCurrentColor.name()));
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    return line;
}

MultiAccountSelectDialog::MultiAccountSelectDialog(ProviderContainer& container,
                                                   std::function<void(WaiterModel)> onChosen, QWidget* parent)
    : AppDialog(parent) {
    setObjectName(QStringLiteral("multiAccountSelectDialog"));
    setBackClosable(true);
    // The list comes after the dialog opens: the card grows to it, within the window, where the list scrolls.
    setFitsContent(true);
    auto* frame = addCard(dialog_width::compact + 60);
    QVBoxLayout* column = frame->column();
    auto* title = new QLabel(QStringLiteral("Chuyển đổi tài khoản"), frame);
    title->setObjectName(QStringLiteral("multiAccountTitle"));
    title->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(styleConfig().textBold.withSize(18).css()));
    column->addWidget(title);
    column->addSpacing(12);
    // The order matters: the account is handed on before accept(), so whoever waits for the dialog
    // to close finds the choice already stored.
    column->addWidget(new MultiAccountSelectWidget(
        container,
        [this, onChosen = std::move(onChosen)](WaiterModel waiter) {
            onChosen(std::move(waiter));
            accept();
        },
        frame));
}

QCoro::Task<std::optional<WaiterModel>> showMultiAccountSelect(QWidget* context, ProviderContainer& container) {
    // Shared between this coroutine and the dialog's callback, so the callback never writes to a
    // variable that is gone. It stays empty unless an account is chosen, which is how closing the
    // dialog becomes none.
    auto chosen = std::make_shared<std::optional<WaiterModel>>();
    auto* dialog =
        new MultiAccountSelectDialog(container, [chosen](WaiterModel waiter) { *chosen = std::move(waiter); });
    auto shown = openAppDialog(Navigator::of(context), dialog, true);
    co_await shown;
    co_return *chosen;
}

/*
 * Builds the row of tools above the product list and keeps it in step with the menu state. What
 * the user types goes to the notifier, which holds the search text; changes of its state come back
 * through follow(), which empties the box, shows or hides the clear button and turns the lock's
 * icon. The ticket, online-orders and unlocking actions first open the code dialog and go on in
 * its callback.
 */
#include "ui/pages/menu/search_input_widget.h"
#include "base/config/app_config.h"
#include "ui/session/selected_order_providers.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/pages/menu/menu_full_screen_page.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/pages/menu/menu_tool_button.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/create_ticket/show_create_ticket.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace {

// Half of the 34 pixels the clear button is fixed at, so its fill is a circle.
constexpr double kClearRadius = 17;
constexpr double kVatRadius = 10;

// The round button that empties the box.
class SearchClearButton : public QToolButton {
public:
    explicit SearchClearButton(QWidget* parent) : QToolButton(parent), m_background(CustomStyle::clearSearch) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintFilledToolButton(*this, painter, m_background, kClearRadius);
    }

private:
    QColor m_background;
};

// The VAT note: its text on a rounded fill.
class VatNoteLabel : public QLabel {
public:
    VatNoteLabel(const QString& text, QWidget* parent)
        : QLabel(text, parent), m_background(CustomStyle::bgSubTitleList) {
        // Set before the metrics are read below, as the margins depend on this font.
        setFont(styleConfig().textMedium.withSize(ScreenUtil::sp(12)).font());
        // The padding, and the indent of half an "x" on each side that a label with a frame takes.
        const int x = fontMetrics().horizontalAdvance(u'x');
        // The two halves add up to the whole width even when it is odd: for an "x" of 7 the left
        // margin is 10 + 3 and the right one 10 + 4.
        setContentsMargins(10 + x / 2, 6, 10 + x - x / 2, 6);
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, CustomStyle::tcSubTitleList);
        setPalette(colors);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner block ends this painter before QLabel::paintEvent() opens its own, as a
            // widget can have only one active painter at a time. The fill has to come first so
            // that the text lies on top of it.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(RoundedRectangleBorder{BorderRadius::circular(kVatRadius)}.path(QRectF(rect())),
                             m_background);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_background;
};

} // namespace

QString onlineBadgeText(int count) {
    if (count < 1)
        return {};
    if (count >= 100)
        return QStringLiteral("99+");
    return QString::number(count);
}

SearchInputWidget::SearchInputWidget(ProviderContainer& container, std::shared_ptr<MenuIdNotifier> notifier,
                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(std::move(notifier)), m_search(new QLineEdit(this)),
      m_lock(new MenuToolButton(AppIcon::lock, QString(), QStringLiteral("menuLockButton"), this)) {
    setObjectName(QStringLiteral("searchInput"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 4);
    row->setSpacing(8);

    m_search->setObjectName(QStringLiteral("menuSearchField"));
    // Styled before its search icon is added: the icon is made under the final style once.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border: 1.5px solid %1; border-radius: 10px; padding: 0 8px;"
                                           " background: white; color: %2; %3 }")
                                .arg(CustomStyle::borderSearch.name(), CustomStyle::tcSearch.name(),
                                     styleConfig().textMedium.withSize(ScreenUtil::sp(15)).css()));
    m_search->setPlaceholderText(S::current().searchDish());
    m_search->addAction(appIcon(AppIcon::search, CustomStyle::borderSearch, 22), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(46);
    // textEdited is emitted for the user's edits only, not for clear() or setText(), so emptying
    // the box in follow() does not come back here as a new search. The text is trimmed: blanks
    // alone count as no search.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_notifier->changeSearch(text.trimmed()); });
    row->addWidget(m_search, 1);

    auto* fullScreen = new MenuToolButton(AppIcon::fullscreen, QStringLiteral("Xem menu toàn màn hình"),
                                          QStringLiteral("menuFullScreenButton"), this);
    connect(fullScreen, &QToolButton::clicked, this, [this] {
        // The page works on the same notifier as this row, so a change made in either reaches the
        // state both use.
        auto* page = new MenuFullScreenPage(m_container, m_notifier);
        startDetached(showModalBottomSheet(this, page));
    });
    row->addWidget(fullScreen);

    auto* vat = new VatNoteLabel(S::current().infoVAT(), this);
    vat->setObjectName(QStringLiteral("menuInfoVat"));
    row->addWidget(vat);

    auto* ticket = new MenuToolButton(AppIcon::ticket, QStringLiteral("Tạo phiếu ticket hỗ trợ"),
                                      QStringLiteral("menuTicketButton"), this);
    connect(ticket, &QToolButton::clicked, this, [this] {
        const QPointer<SearchInputWidget> self(this);
        ConfirmCodeOptions options;
        options.isRequired = true;
        startDetached(showConfirmCodeDialog(
            this, m_container,
            [self] {
                // The row may have been destroyed while the dialog was open; the pointer is null
                // then and no ticket is started.
                if (self)
                    startDetached(showCreateTicket(self));
            },
            options));
    });
    row->addWidget(ticket);

    auto* refresh =
        new MenuToolButton(AppIcon::refresh, S::current().updateData(), QStringLiteral("menuRefreshButton"), this);
    connect(refresh, &QToolButton::clicked, this, [this] { startDetached(m_notifier->init()); });
    row->addWidget(refresh);

    const auto login = m_container.read(userInfoProvider);
    // Checked once, while the row is built: if it fails, m_online stays null for the life of the
    // widget, and a later change of the login does not add the button. The restaurant is tested
    // before its flag is read because it may be absent.
    if (LocalStorage::getTypeOrderWaiter() == appConfig().typeOrderAtRestaurant && login.restaurant &&
        login.restaurant->o2oStatus) {
        m_online = new MenuToolButton(AppIcon::bell, S::current().order_to_online(),
                                      QStringLiteral("menuOnlineOrdersButton"), this);
        connect(m_online, &QToolButton::clicked, this, &SearchInputWidget::openOnlineOrders);
        // The count at hand sets the badge first, and the listener takes over for later changes.
        // The listener uses m_online without a null test, which holds because it is registered
        // only in this branch, after the button is made.
        m_online->setBadge(onlineBadgeText(m_container.read(menuOnlineRequestCountProvider)));
        m_requests = m_container.listen(menuOnlineRequestCountProvider,
                                        [this](const int& count) { m_online->setBadge(onlineBadgeText(count)); });
        row->addWidget(m_online);
    }

    connect(m_lock, &QToolButton::clicked, this, &SearchInputWidget::toggleLock);
    row->addWidget(m_lock);

    m_following = m_notifier->listen([this](const MenuIdState&) { follow(); });
    // Called once directly, so that the clear button and the lock show the state as it stands
    // without waiting for a change.
    follow();
}

// Runs for any change of the state, so its steps must do no harm when nothing they show has
// changed. With "abc" in the box and an empty search in the state, the box is cleared; with only
// blanks in it, both count as empty and the blanks stay, so the user can go on typing.
void SearchInputWidget::follow() {
    const MenuIdState& state = m_notifier->state();
    // The state's search was emptied by something other than typing blanks: so is the box.
    if (state.keywordSearch.isEmpty() && !m_search->text().trimmed().isEmpty())
        m_search->clear();
    showClear(!state.keywordSearch.isEmpty());
    // A new icon lays the row out again: only when the lock turned.
    const bool unlocked = state.ignoreCheckCodeWaiter;
    // The button's property remembers which icon it has. While unset it is an invalid variant,
    // equal to neither true nor false, so the first call sets the icon whichever way the lock
    // stands.
    if (m_lock->property("unlocked") != QVariant(unlocked)) {
        m_lock->setAppIcon(unlocked ? AppIcon::lockOpen : AppIcon::lock, Qt::white);
        m_lock->setProperty("unlocked", unlocked);
    }
}

void SearchInputWidget::showClear(bool shown) {
    if (!m_clear) {
        if (!shown)
            return;
        m_clear = new SearchClearButton(this);
        m_clear->setObjectName(QStringLiteral("menuSearchClear"));
        m_clear->setIcon(appIcon(AppIcon::close, Qt::white, 20));
        m_clear->setFixedSize(34, 34);
        m_clear->setCursor(Qt::PointingHandCursor);
        connect(m_clear, &QToolButton::clicked, this, [this] {
            m_search->clear();
            // Clearing the box from code emits no textEdited, so the notifier has to be told here.
            // The box is already empty by then, and follow() does not clear it again.
            m_notifier->changeSearch(QString());
        });
        // Beside the box, and next to it for Tab.
        static_cast<QBoxLayout*>(layout())->insertWidget(1, m_clear);
        setTabOrder(m_search, m_clear);
    }
    // The button is hidden, not deleted, and serves the next search; its own click handler may
    // still be running when the emptied search leads here.
    m_clear->setVisible(shown);
}

void SearchInputWidget::openOnlineOrders() {
    const QPointer<SearchInputWidget> self(this);
    // No options are passed here, while the ticket and the unlocking set isRequired.
    startDetached(showConfirmCodeDialog(this, m_container, [self] {
        if (!self)
            return;
        // Read in the callback, not before the dialog opens, so that it is the order selected when
        // the code step is done. Without one the link gets nullopt.
        const auto order = self->m_container.read(selectedOrderProvider);
        self->m_container.read(menuHomeLinksProvider)
            ->openOnlineOrders(self, order ? std::optional<qint64>(order->id) : std::nullopt);
    }));
}

// Locking takes effect at once, while unlocking asks for the code first. Neither path touches the
// icon: the change of state reaches follow(), which turns it.
void SearchInputWidget::toggleLock() {
    if (m_notifier->state().ignoreCheckCodeWaiter) {
        m_notifier->changeIgnoreCheckCodeWaiter();
        showDoneSnackBar(this, S::current().code_validation_enabled());
        return;
    }
    const QPointer<SearchInputWidget> self(this);
    ConfirmCodeOptions options;
    options.isRequired = true;
    startDetached(showConfirmCodeDialog(
        this, m_container,
        [self] {
            if (!self)
                return;
            self->m_notifier->changeIgnoreCheckCodeWaiter();
            showDoneSnackBar(self, S::current().authentication_unlocked());
        },
        options));
}

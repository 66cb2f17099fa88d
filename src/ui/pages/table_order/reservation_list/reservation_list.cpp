/*
 * Shows one day's reservations as cards to choose from, with a search field, messages for loading
 * and failure, and a dialog around the list. Two sources feed it: the loaded day in m_value and
 * the notifier's state with the search text, the initial reservation and the chosen one. A change
 * in either leads to rebuild, which empties the body and fills it again. Corrections to the
 * notifier's state after a load wait for sync, which runs later from the event loop. Closing goes
 * through closeWith, whose result the dialog stores for its waiting caller.
 */
#include "ui/pages/table_order/reservation_list/reservation_list.h"

#include "base/async/clock_provider.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/rules/reservation_list_filter.h"
#include "core/storages/local_storage.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_dialog.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/pages/table_order/reservation_list/reservation_item.h"
#include "ui/pages/table_order/reservation_list/reservations_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kGap = 12;
constexpr double kDialogWidthFactor = 0.7;

// A centred column: an optional spinner, the message and an optional retry.
QWidget* messageContent(const QString& message, bool spinner, std::function<void()> onRetry, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("reservationMessage"));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    if (spinner) {
        column->addWidget(new CircularSpinner(32, 3, box), 0, Qt::AlignHCenter);
        column->addSpacing(20);
    }
    auto* text = new QLabel(message, box);
    text->setObjectName(QStringLiteral("reservationMessageText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    if (onRetry) {
        column->addSpacing(20);
        auto* retry = new ButtonSimpleWidget({.onTap = std::move(onRetry), .text = S::current().tryAgain()}, box);
        retry->setObjectName(QStringLiteral("reservationRetry"));
        column->addWidget(retry, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return box;
}

// Looks up by id alone and returns a copy of the first match, or none when the day does not hold
// it. The caller compares the copy with its own to see whether other fields changed.
std::optional<ReservationModel> findById(const QList<ReservationModel>& day, const JsonValue& id) {
    for (const ReservationModel& reservation : day) {
        if (reservation.id == id)
            return reservation;
    }
    return std::nullopt;
}

} // namespace

// The day is worked out once, and loading, refresh and filter all use it, even if the clock passes
// midnight while the list is open. Its initializer reads m_params, so m_params must be declared
// before m_day.
ReservationList::ReservationList(ProviderContainer& container, Params params, QWidget* parent)
    : QWidget(parent), m_container(container), m_params(std::move(params)),
      m_day(reservationListDay(m_params.order, container.read(clockProvider)->now())) {
    setObjectName(QStringLiteral("reservationList"));
    // This listener does nothing with the values. Its subscription is held so that the provider
    // stays in use while the widget works with the notifier; redraws come from the listener on the
    // notifier itself.
    m_notifierHold = container.listen(reservationSectionProvider, [](const auto&) {});
    m_notifier = container.read(reservationSectionProvider);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("reservationSearch"));
    m_search->setPlaceholderText(S::current().search_reservation());
    searchRow->addWidget(m_search, 1);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("reservationSearchClear"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(appIcon(AppIcon::close, CustomStyle::clearSearch, 20));
    m_clear->setVisible(false);
    searchRow->addWidget(m_clear);
    column->addLayout(searchRow);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body, 1);

    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_notifier->onChangeTextSearch(text); });
    // Clearing emits textChanged only if the field held text. The direct call resets the notifier
    // also when the field was already empty but a search text was still set there.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        m_notifier->onChangeTextSearch(QString());
    });
    m_stateSubscription = m_notifier->listen([this](const ReservationSectionState&) { rebuild(); });
    const auto& provider = reservationsProvider(m_day);
    // The callback brings later values only. The present one is read after subscribing and drawn
    // by the explicit rebuild, so the body has content from the start.
    m_reservations = container.listen(provider, [this](const AsyncValue<QList<ReservationModel>>& value) {
        m_value = value;
        rebuild();
    });
    m_value = container.read(provider);
    rebuild();

    // After the first frame: the order's reservation becomes the choice.
    const QPointer<ReservationList> self(this);
    // The zero timer fires from the event loop, once the constructor has returned. The list may be
    // gone by then, hence the check.
    QTimer::singleShot(0, this, [this, self] {
        if (!self)
            return;
        // Only a missing order gives nullopt. An order without a reservation still passes its id,
        // as a null JSON value.
        m_notifier->init(m_params.order ? std::optional<JsonValue>(m_params.order->reservationCrmId) : std::nullopt,
                         m_params.onSelect);
    });
}

// Draws nothing itself: the reload reaches the list through the subscription made in the
// constructor.
void ReservationList::refresh() {
    m_container.invalidate(reservationsProvider(m_day));
}

void ReservationList::rebuild() {
    m_clear->setVisible(!m_notifier->state().textSearch.trimmed().isEmpty());
    // Only the body is thrown away. The search field lies outside it and so keeps its text, focus
    // and cursor while each keystroke rebuilds the cards.
    clearLayout(m_bodyLayout);
    // Tested first, so a failure is shown even if an older value is still held. This branch and
    // the loading one return before showLoaded, so neither queues a sync.
    if (m_value.hasError()) {
        m_bodyLayout->addWidget(messageContent(
                                    m_value.errorText(), false, [this] { refresh(); }, m_body),
                                1);
        if (m_params.showActions) {
            auto* cancel = new ButtonCancelWidget({.onTap =
                                                       [this] {
                                                           closeWith(true);
                                                       }},
                                                  m_body);
            cancel->setObjectName(QStringLiteral("reservationCancel"));
            m_bodyLayout->addWidget(cancel, 0, Qt::AlignHCenter);
        }
        return;
    }
    // The spinner is for the first load. A reload that still holds the earlier list keeps showing
    // its cards.
    if (m_value.isLoading() && !m_value.hasValue()) {
        m_bodyLayout->addWidget(messageContent(S::current().loading_reservations(), true, {}, m_body), 1);
        return;
    }
    showLoaded(m_value.value());
}

void ReservationList::showLoaded(const QList<ReservationModel>& reservations) {
    const ReservationSectionState& state = m_notifier->state();
    // The current time is read anew at each rebuild, unlike the day, so the same list can be
    // filtered differently later on.
    const ReservationListView view =
        filterReservations(reservations, m_params.order, LocalStorage::getTypeOrderWaiter(), state.textSearch, m_day,
                           m_container.read(clockProvider)->now());
    // Kept for sync, which hands it to onFiltered after this rebuild is over.
    m_open = view.open;
    if (view.shown.isEmpty()) {
        auto* empty = new QLabel(S::current().no_reservations(), m_body);
        empty->setObjectName(QStringLiteral("reservationEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: grey;"));
        m_bodyLayout->addWidget(empty, 1);
    } else {
        auto* scroll = new QScrollArea(m_body);
        scroll->setObjectName(QStringLiteral("reservationScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* cards = new QWidget;
        auto* list = new QVBoxLayout(cards);
        list->setContentsMargins(4, kGap, 4, kGap);
        list->setSpacing(kGap);
        for (const ReservationModel& reservation : view.shown) {
            // Compares the whole reservation, not just the id. After a reload with changed fields
            // the card is drawn unselected until sync puts the new version into the state.
            const bool selected = state.reservationSelect == reservation;
            // The null test keeps an order without a reservation from matching an entry whose id
            // is null too.
            const bool assigned = m_params.order && !m_params.order->reservationCrmId.isNull() &&
                                  m_params.order->reservationCrmId == reservation.id;
            list->addWidget(new ReservationItem(
                reservation, selected, assigned,
                [this, reservation, selected] {
                    // A tap on the selected card clears the choice; on another card it replaces
                    // it. The callback holds copies, because the view and the loop variable are
                    // gone by the time of a tap.
                    m_notifier->onChangeReservationSelect(
                        selected ? std::nullopt : std::optional<ReservationModel>(reservation), m_params.onSelect);
                },
                cards));
        }
        // Takes up the spare height, so a few cards stay at the top at their own size.
        list->addStretch(1);
        scroll->setWidget(cards);
        m_bodyLayout->addWidget(scroll, 1);
    }
    if (m_params.showActions) {
        m_bodyLayout->addSpacing(kGap);
        auto* row = new QHBoxLayout;
        auto* cancel = new ButtonCancelWidget({.onTap =
                                                   [this] {
                                                       closeWith(true);
                                                   }},
                                              m_body);
        cancel->setObjectName(QStringLiteral("reservationCancel"));
        // Confirm depends on the cards shown, not on the choice. With cards but no choice it is
        // offered too, and the result then carries no reservation.
        if (view.shown.isEmpty()) {
            row->addWidget(cancel, 0, Qt::AlignHCenter);
        } else {
            row->addStretch(1);
            row->addWidget(cancel);
            row->addSpacing(20);
            auto* confirmButton = new ButtonSimpleWidget({.onTap =
                                                              [this] {
                                                                  startDetached(confirm());
                                                              }},
                                                         m_body);
            confirmButton->setObjectName(QStringLiteral("reservationConfirm"));
            // The button is made anew by each rebuild, so the flag is what keeps it disabled while
            // a check runs.
            confirmButton->setEnabled(!m_confirming);
            row->addWidget(confirmButton);
        }
        m_bodyLayout->addLayout(row);
    }
    // A rebuild can run inside the notifier's own callback, and changing its state there would
    // start another rebuild within this one. The flag merges requests: three rebuilds before the
    // timer fires lead to one sync.
    if (!m_syncQueued) {
        m_syncQueued = true;
        const QPointer<ReservationList> self(this);
        QTimer::singleShot(0, this, [this, self] {
            if (self)
                sync();
        });
    }
}

// Brings the reservations held in the state up to the loaded day. If the guests of the chosen one
// went from 4 to 5, the copy found by id differs and replaces it; the rebuild this causes queues
// another round, which changes nothing once both agree. The flag is reset first so that such a
// round can be queued.
void ReservationList::sync() {
    m_syncQueued = false;
    // The value may have given way to an error between the queueing and this call.
    if (!m_value.hasValue())
        return;
    const QList<ReservationModel>& day = m_value.value();
    // A copy, because the calls below change the notifier's state while it is still being read
    // here.
    const ReservationSectionState state = m_notifier->state();
    if (state.reservationInit) {
        const auto loaded = findById(day, state.reservationInit->id);
        if (loaded != state.reservationInit)
            m_notifier->onChangeReservationInit(loaded);
    }
    // The search runs over the whole day, not the filtered cards, so typing a search text does not
    // drop the choice. A reservation that left the day gives none, which clears it, and onSelect
    // goes along so that the owner can hear of it.
    if (state.reservationSelect) {
        const auto loaded = findById(day, state.reservationSelect->id);
        if (loaded != state.reservationSelect)
            m_notifier->onChangeReservationSelect(loaded, m_params.onSelect);
    }
    if (m_params.onFiltered)
        m_params.onFiltered(m_open);
}

// A cancel reports the initial reservation on both sides, so it reads as no change. With A at
// first and B chosen, cancel gives true, A, A and confirm gives false, A, B. Without onClose the
// call does nothing.
void ReservationList::closeWith(bool cancel) {
    if (!m_params.onClose)
        return;
    const ReservationSectionState& state = m_notifier->state();
    m_params.onClose(cancel ? ReservationDialogResult{true, state.reservationInit, state.reservationInit}
                            : ReservationDialogResult{false, state.reservationInit, state.reservationSelect});
}

QCoro::Task<> ReservationList::confirm() {
    // Ignores a second press while the first check is still waiting for its answer.
    if (m_confirming)
        co_return;
    if (m_params.onConfirm) {
        const QPointer<ReservationList> self(this);
        // Set before the rebuild, which reads the flag to draw the button disabled.
        m_confirming = true;
        rebuild();
        const ReservationSectionState state = m_notifier->state();
        std::optional<bool> answer;
        try {
            auto checking = m_params.onConfirm(state.reservationSelect, state.reservationInit, this);
            answer = co_await std::move(checking);
        } catch (...) {
            // A check that throws counts as no answer, so the list stays open.
            answer = std::nullopt;
        }
        // The list can be destroyed during the wait. No member may be touched before this test.
        if (!self)
            co_return;
        m_confirming = false;
        rebuild();
        // Only a clear yes closes the list. After false or no answer it stays open, with the
        // button enabled again by the rebuild above.
        if (answer != true)
            co_return;
    }
    closeWith(false);
}

namespace {

class ReservationDialog : public AppDialog {
public:
    ReservationDialog(ProviderContainer& container, OrderModel order, ReservationList::ConfirmCheck onConfirm,
                      std::shared_ptr<std::optional<ReservationDialogResult>> result, QSize window)
        : AppDialog(nullptr) {
        setObjectName(QStringLiteral("reservationDialog"));
        setBackClosable(true);
        const QMargins shadow = dialogShadowMargins();
        // The shadow margins come on top of the share of the window: 1000 pixels give 700 plus
        // both margins.
        auto* frame = addCard(int(window.width() * kDialogWidthFactor) + shadow.left() + shadow.right());
        // A window 700 high gives 620; below 400 the floor of 320 takes over.
        setFixedHeight(std::max(320, window.height() - 80));
        QVBoxLayout* column = frame->column();
        auto* title = new QLabel(S::current().reservation(), frame);
        title->setFont(styleConfig().textSemiBold.withSize(ScreenUtil::sp(15)).font());
        column->addWidget(title);
        column->addSpacing(kGap);
        column->addWidget(new ReservationList(container,
                                              {.showActions = true,
                                               .order = std::move(order),
                                               .onConfirm = std::move(onConfirm),
                                               .onClose =
                                                   [this, result](const ReservationDialogResult& answer) {
                                                       *result = answer;
                                                       // The result is stored before accept, because accept
                                                       // ends the dialog and lets the waiting caller read
                                                       // it.
                                                       accept();
                                                   }},
                                              frame),
                          1);
    }
};

} // namespace

QCoro::Task<std::optional<ReservationDialogResult>> showReservationDialog(QWidget* context, OrderModel order,
                                                                          ReservationList::ConfirmCheck onConfirm) {
    // Shared between this coroutine and the dialog's callback, so it outlives the dialog. It stays
    // empty when the dialog is closed by another way than the list's own buttons, such as going
    // back.
    auto result = std::make_shared<std::optional<ReservationDialogResult>>();
    Navigator* navigator = Navigator::of(context);
    auto* dialog = new ReservationDialog(navigator->container(), std::move(order), std::move(onConfirm), result,
                                         navigator->window()->size());
    auto opening = openAppDialog(navigator, dialog, true);
    co_await std::move(opening);
    co_return *result;
}

#pragma once

#include "base/async/clock.h"
#include "base/async/single_run.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/changes/change_engine.h"
#include "core/network/repositories/order_repository.h"
#include "ui/pages/order_to_online/order_to_online_state.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppPrinterUtils;
class ProviderContainer;

// The online-orders page: the waiter's online orders and their requests, the decisions on ticked dishes, the
// order changes of the realtime feed, the stored notices, the chat, and the QR slip. Operations that take
// time raise loading first and end with success or error; no operation lets a failure escape unless it says so.
class OrderToOnlinePageNotifier : public Notifier<OrderToOnlineState> {
public:
    OrderToOnlinePageNotifier(ProviderContainer& container, std::shared_ptr<OrderRepository> orderRepository,
                              const AppPrinterUtils& printer);

    // Loading and selection.
    // Loads the order list, selecting the order of that id when it is listed.
    QCoro::Task<> init(std::optional<qint64> orderId = std::nullopt);
    // Reloads the order list and chooses the selected order (that id, else the current one, else the first),
    // then its lock flag, notices and (with refreshChatMessage) chat. Fails with the fetch's failure, which
    // leaves the lists as they were and sets showErrorRefreshO2O.
    QCoro::Task<> getOrderToOnline(std::optional<qint64> orderId = std::nullopt, bool refreshChatMessage = true);
    // Shows the order: its chat emptied and reloaded, its payment and lock flags and notices refreshed. A lock
    // answer that arrives after another order was selected is dropped.
    QCoro::Task<> changeOrder(OrderModel order);
    // Ticks or unticks one dish; a dish of another request replaces the ticks.
    void onSelectRequestOrderItem(const RequestOrderModel& request, const RequestOrderItemModel& item);
    // Ticks (select) or unticks every dish of the request; another request's dishes are all ticked.
    void selectAll(const RequestOrderModel& request, bool select);
    void changeFilterStatus(RequestProcessingStatus status);
    void changeSortByOrderTime();
    void onChangeShowChat();

    // Decisions and order changes.
    // Accepts the ticked dishes with the note once the back end says the order is not locked.
    QCoro::Task<> acceptRequest(QString note);
    // Cancels the ticked dishes with the reason once the back end says the order is not locked.
    QCoro::Task<> cancelRequest(QString reason);
    // Reads the pending decision back once more; sends nothing. Ends as the decision itself would.
    QCoro::Task<> checkPendingDecision(PendingOnlineDecision pending);
    // The waiter's answer for a decision whose outcome the back end could not tell, taken once the engine's own
    // evidence cannot tell (see answerChange): carried out marks the request decided, not carried out lets the next
    // press send it. Fails when the store refuses it.
    QCoro::Task<AnswerOutcome> answerPendingDecision(PendingOnlineDecision pending, bool carriedOut,
                                                     ConfirmAnswer confirm);
    // Asks the back end again whether the selected order is locked.
    QCoro::Task<> checkStatusLockOrder();
    // A payment-state change of one of the listed orders from the realtime feed.
    QCoro::Task<> changeStatusOrder(ChangeOrderModel change);

    // Notices and chat.
    // The selected order's notices of the notification box; they stay as they were when it cannot be read.
    void getNotifications();
    // The selected order's chat from the restaurant's chat server; a failure keeps the messages. A chat that
    // arrives after another order was selected is dropped.
    QCoro::Task<> getChatMessages();

    // Printers and the QR slip.
    // Loads the printers of the selected order and chooses the first; true when they were loaded.
    QCoro::Task<bool> getPrinters();
    // Chooses the listed printer equal to it; none when it is not listed.
    void changePrinterSelect(const IpOrderModel& printer);
    // Prints the selected order's first QR link on the chosen printer; the outcome, printed or not, is the
    // error event with its text, or with the printer when it did not answer.
    QCoro::Task<> printQRCode();

    // The clock the page tells request ages by.
    std::shared_ptr<Clock> clock() const;

private:
    void updateEvent(OrderToOnlineEvent event, QString message);
    // Whether the back end reports the order locked; fails with the repository's failure.
    QCoro::Task<bool> checkStatusLock(qint64 orderId);
    bool checkBeingPaidOrder() const;
    // The request decided: it leaves the waiting list here and in the session's count.
    void requestDecided(qint64 orderId, const JsonValue& requestId, RequestStatus decision);
    // The error event of a decision, with the decision still pending on the request, if any.
    void failDecision(qint64 orderId, const JsonValue& requestId, QString text);
    // Accept or cancel, with the note or reason. A second decision while one runs is ignored: nothing is sent.
    QCoro::Task<> decide(RequestStatus decision, QString loadingText, QString note);
    // Sends the decision once; when its outcome is unknown, the request's status is read back and a status that
    // already is the decision counts as sent. Fails with the text to show otherwise. The decision is recorded as
    // pending in the settings store before it is sent, until evidence settles it: while it is pending (also after
    // a restart), a decision on the request reads it back from its first send and sends nothing. Another decision
    // goes in the same press only once the pending one proved absent; one that arrived decided the request.
    // Returns the decision the request holds.
    QCoro::Task<RequestStatus> sendDecisionOnce(QString note, qint64 orderId, JsonValue requestId,
                                                QList<RequestOrderItemModel> items, RequestStatus decision);

    ProviderContainer& m_container;
    std::shared_ptr<OrderRepository> m_orderRepository;
    const AppPrinterUtils& m_printer;
    SingleRun m_deciding;
};

// A fresh notifier for each opening of the online-orders page, disposed with it.
extern const Provider<std::shared_ptr<OrderToOnlinePageNotifier>> orderToOnlinePageNotifier;

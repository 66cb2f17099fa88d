#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/network/repositories/customer_repository.h"
#include "core/network/repositories/order_repository.h"
#include "core/network/repositories/reservation_repository.h"
#include "core/network/repositories/user_repository.h"
#include "core/services/print_retry_engine.h"
#include "models/responses/orders_response.h"
#include "ui/session/home_state.h"
#include "ui/session/order_change_results.h"
#include "ui/session/progress_covers.h"
#include "ui/session/request_order_stream.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ProviderContainer;
struct AppRedisEvent;
class RedisRealtimeNotifier;

// The selected order, the tables, the local selection of the selected order, the online-order data and the
// session of the waiter's home screen. No operation lets a failure escape: it sets an event or returns a text.
class HomeNotifier : public Notifier<HomeState> {
public:
    HomeNotifier(ProviderContainer& container, std::shared_ptr<OrderRepository> orderRepository,
                 std::shared_ptr<UserRepository> userRepository,
                 std::shared_ptr<ReservationRepository> reservationRepository,
                 std::shared_ptr<CustomerRepository> customerRepository);

    // Clears the selected order, the category choices and the products; the rest stays.
    void initialize();
    // Sets the event; none sets normal.
    void updateEvent(std::optional<HomeEvent> event = std::nullopt);
    // The covers of the operations under way; the home page stays covered while any is held.
    const std::shared_ptr<ProgressCovers>& progressCovers() const { return m_covers; }
    // Sets the event and holds a cover with its progress text until the returned hold ends.
    ProgressCovers::Hold coverWith(HomeEvent event);
    void getTables(QList<TableModel> tables);
    // The waiter's choice: the order (or none) and, in a second step, its tables among `tables`.
    void changeOrderSelect(std::optional<OrderModel> order);
    // Selects the order with that id from a fresh orders load; on failure clears the selection and sets
    // errorInfo. A choice made while it loads wins over it.
    QCoro::Task<> loadingChangeOrderSelect(qint64 orderId);
    std::optional<OrderModel> getOrderSelect() const { return state().orderSelect; }
    QString getMessageError() const { return state().messageError; }

    // An orders reload: taken before the load, handed back with its reply.
    struct SelectionReload {
        quint64 reload = 0;
        quint64 selection = 0;
        std::optional<qint64> orderId;
    };
    SelectionReload beginSelectionReload();
    // Takes the reply's tables (in use, then free) and refreshes the order selected when the reload began,
    // or clears it when it is no longer among this waiter's orders. A newer reload has the last word; a
    // choice of order made meanwhile is kept.
    void applyOrdersReload(const SelectionReload& reload, const OrdersResponseData& data);

    // The local selection of the selected order. Each answers none on success, else the text to show; the
    // stored selection already shows the change when it returns.
    std::optional<QString> addProductToOrder(const ProductModel& product);
    std::optional<QString> removeProductInOrder(const ProductModel& product);
    std::optional<QString> deleteProductInOrder(const ProductModel& product);
    std::optional<QString> updateProductInOrder(const ProductModel& product, std::optional<QString> note = std::nullopt,
                                                std::optional<qint64> quantity = std::nullopt);

    // Fetches this waiter's online orders and counts their waiting requests, after a wait of 1500 ms; only
    // when the restaurant takes online orders. A failed fetch starts another run without waiting for it, up
    // to four in a row; then the count becomes 0 until a fetch succeeds.
    QCoro::Task<> getOrderToOnline();
    // Counts a freshly created order among this waiter's online orders until the next fetch.
    void addOrderToO2OData(qint64 orderId);
    // Whether the order is among this waiter's online orders.
    bool checkWaiter(qint64 orderId) const;

    // Creates an order for the tables; with a reservation, marks it as the caller prepared it and looks up
    // its customer by phone number for the order.
    QCoro::Task<CreateNewOrderResult> createNewOrder(QList<qint64> tableIds,
                                                     std::optional<ReservationModel> reservation);
    // Looks the customer up by phone number for the order; nothing is sent without a number or an order.
    QCoro::Task<AddCustomerToOrderResult> addCustomerToOrder(std::optional<qint64> orderId,
                                                             std::optional<QString> phone);
    // Moves the selected order to the tables or, with cancel, cancels it; its reservation follows (cancelled
    // without tables, else being processed at tableSelect).
    QCoro::Task<UpdateOrderResult> updateOrder(QList<qint64> tableIds, bool cancel = false,
                                               QList<TableModel> tableSelect = {});
    // Moves the order to the tables and hands it to the waiter (who may be its own); its reservation follows
    // the tables. None on success, else the text to show.
    QCoro::Task<std::optional<QString>> transferOrder(QList<qint64> tableIds, OrderModel order, WaiterModel waiter,
                                                      QList<TableModel> tables);
    // Moves the selected order from one reservation to another (either may be none): the new one is being
    // processed, the previous one accepted again, both at the tables.
    QCoro::Task<UpdateOrderResult> updateReservationOrder(QList<qint64> tableIds,
                                                          std::optional<ReservationModel> previous,
                                                          std::optional<ReservationModel> reservation,
                                                          QList<TableModel> tables);
    // Gives the reservation (loaded when none is given) the code of the status and the tables, unless it
    // has them already. Never fails.
    QCoro::Task<> updateReservationStatus(QString id, ReservationStatus status, QList<TableModel> tables,
                                          std::optional<ReservationModel> reservation = std::nullopt);
    // Sends the reservation; up to three attempts, failures dropped.
    QCoro::Task<> updateReservation(ReservationModel reservation);
    // The reservation; none when it has none or after three failed attempts.
    QCoro::Task<std::optional<ReservationModel>> getReservationInfo(QString id);

    // Forgets the token and the local selections and clears the home state; ends with logoutSuccess.
    QCoro::Task<> logout();
    // Logs the chosen waiter in with the password the waiter typed; ends with switchAccountSuccess or
    // errorInfo.
    QCoro::Task<> switchAccount(WaiterModel waiter, QString password);
    // None when the back end accepts the waiter code, else the reason.
    QCoro::Task<std::optional<QString>> checkCode(QString code);
    // Reloads the menu once a day, from 9:05 on.
    void checkReloadMenu();

    // Loads the chat of the selected order into chatMessages; a failure (also without an order or a
    // restaurant) sets the error state and its text and keeps the last messages.
    QCoro::Task<> getChatMessages();

    // Sends the products to the kitchen for the selected order and has the back end print the tickets; asks
    // askRetry before each new attempt at a ticket. None on success, else the failure to show. A second call
    // while one runs is refused with a text and sends nothing.
    QCoro::Task<std::optional<OperationFailure>> processOrder(PrintRetryAsk askRetry, QString note,
                                                              QList<ProductModel> products);
    bool isProcessingOrder() const { return m_processingOrder; }

    // Hands every message of the realtime client to the handler until dispose; without a client nothing comes.
    void listenRedisChannel(RedisRealtimeNotifier* realtime);
    // The notices of the online-order channels; none after dispose.
    RequestOrderStream* requestOrderStream() const { return m_requestOrderStream.get(); }
    // Appends the notice to the notification box, dropping the oldest when the box is full.
    void saveNotificationModel(const NotificationModel& notice);
    // Stores the notice as above; a box that cannot be written is logged, so the notice is still shown.
    void storeNotice(const NotificationModel& notice);
    // Closes the request-order stream and ends the realtime subscription.
    void dispose() override;

private:
    // What the server's state says of a change whose outcome was unknown.
    enum class Reconciled { arrived, notArrived, stillUnknown };
    // The text for a change that did not arrive, or whose arrival could not be checked.
    static QString unknownOutcomeText(Reconciled reconciled);
    // Reloads the orders and tables into the state, telling the user it checks with the server.
    QCoro::Task<OrdersResponseData> rereadOrders();
    // The order of this waiter now open on exactly these tables, if any.
    QCoro::Task<std::optional<qint64>> reconcileCreatedOrder(QList<qint64> tableIds);
    // Whether the order now sits on the tables with the waiter.
    QCoro::Task<bool> reconcileTransfer(qint64 orderId, QList<qint64> tableIds, qint64 waiterId);
    // The number of the order's last kitchen send; none when it cannot be read.
    QCoro::Task<std::optional<qint64>> lastKitchenSend(OrderModel order);
    // The number of the kitchen send after lastBefore that carries exactly these lines, if any.
    QCoro::Task<std::optional<qint64>> reconcileKitchenSend(OrderModel order, qint64 lastBefore,
                                                            QList<ProductModel> products);
    // Sends the lines to the kitchen once; when the outcome is unknown, the order's sends are read back and
    // one that carries them counts as this send. Fails with the text to show otherwise.
    QCoro::Task<ProcessOrderResponse> sendToKitchenOnce(OrderModel order, QString note, QList<ProductModel> products,
                                                        double total);
    // The end of a new order or a transfer whose outcome was unknown: success when the re-read shows it.
    // A new order exists: the progress ends, and an order made for a reservation takes its customer.
    QCoro::Task<CreateNewOrderResult> finishCreatedOrder(std::optional<qint64> orderId,
                                                         std::optional<ReservationModel> reservation);
    QCoro::Task<CreateNewOrderResult> settleUnknownCreate(QList<qint64> tableIds,
                                                          std::optional<ReservationModel> reservation);
    QCoro::Task<std::optional<QString>> settleUnknownTransfer(QList<qint64> tableIds, OrderModel order,
                                                              WaiterModel waiter, QList<TableModel> tables,
                                                              std::optional<ReservationModel> reservation);

    QCoro::Task<std::optional<OperationFailure>> processOrderWithoutKDS(PrintRetryAsk askRetry, OrderModel order,
                                                                        QString note, QList<ProductModel> products,
                                                                        double total);
    QCoro::Task<std::optional<OperationFailure>> processOrderWithKDS(qint64 areaStatus, PrintRetryAsk askRetry,
                                                                     OrderModel order, QString note,
                                                                     QList<ProductModel> products, double total);
    QCoro::Task<std::optional<OperationFailure>> sendToKitchen(TicketPlan plan, PrintRetryAsk askRetry,
                                                               OrderModel order, QString note,
                                                               QList<ProductModel> products, double total);
    // A message of the realtime client; every failure drops it.
    void handleRedisEvent(const AppRedisEvent& event);
    // The online-order channels.
    void handleLogicO2O(const AppRedisEvent& event);

    // Sets the order and, as a second state, its tables; clears the tables and products without one.
    void selectOrder(std::optional<OrderModel> order);

    ProviderContainer& m_container;
    std::shared_ptr<OrderRepository> m_orderRepository;
    std::shared_ptr<UserRepository> m_userRepository;
    std::shared_ptr<ReservationRepository> m_reservationRepository;
    std::shared_ptr<CustomerRepository> m_customerRepository;
    // Counts the choices of order (and clearings); a load that began before the last one leaves the
    // selection alone.
    quint64 m_selectionChanges = 0;
    // Counts the orders reloads; only the newest writes the state.
    quint64 m_ordersReloads = 0;
    // Runs of loadingChangeOrderSelect under way.
    int m_runningOrderLoads = 0;
    // Failed online-order fetches in a row.
    int m_onlineRetries = 0;
    // A kitchen send is under way.
    bool m_processingOrder = false;
    std::shared_ptr<ProgressCovers> m_covers = std::make_shared<ProgressCovers>();
    std::unique_ptr<RequestOrderStream> m_requestOrderStream = std::make_unique<RequestOrderStream>();
    QMetaObject::Connection m_redisSubscription;
};

// The home state of the whole run.
extern const Provider<std::shared_ptr<HomeNotifier>> homeProvider;

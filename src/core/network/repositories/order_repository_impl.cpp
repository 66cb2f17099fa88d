/*
 * Carries work on restaurant table orders to the server: opening, locking, sending to the kitchen,
 * cancelling, printing, paying, rating, invoicing and handling guests' online requests. A typical
 * method prepares an error record and hands it, with a coroutine lambda, to RepositoryFrame::run;
 * the lambda reads the login or device id, sends the request, checks the status and converts the
 * reply. Lambdas hold copies of what they use, since they can still be running after the method
 * has returned. processOrderPrintBill and getPrinterBill instead catch failures and return them
 * inside their results. getProductCheckout also stores an offline snapshot of what it read.
 */
#include "core/network/repositories/order_repository_impl.h"

#include "base/async/clock.h"
#include "base/config/api_config.h"
#include "base/l10n/l10n.h"
#include "core/network/api_url.h"
#include "core/network/app_exception.h"
#include "core/network/report_redaction.h"
#include "core/network/repositories/fixed_failure_impl.h"
#include "core/network/repository_frame.h"
#include "core/network/rest_client.h"
#include "core/storages/bill_photo_folder.h"
#include "models/responses/order_invoice_info_response.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <functional>

namespace {

// Thrown by sendToKitchen when the server answers 423, so both ordering and cancelling dishes show
// it.
const QString kLockedText = QStringLiteral("Đơn bàn đã bị khoá thao tác do đang mở phiếu thanh toán!");
// Returned as the error text of getIpPrinterOrder when the reply names no printer; it is a normal
// result there, not an exception.
const QString kNoPrinterText = QStringLiteral(
    "Không nhận diện được thông tin máy in đơn bàn\nKIỂM TRA CÁC NGUYÊN NHÂN:\n- Đơn bàn đã được thanh toán\n"
    "- Đơn bàn đã bị thay đổi (Chuyển bàn, cập nhật đơn bàn)\nVui lòng kiểm tra và chọn lại đơn bàn thao tác!");

// A description of the expected reply that goes into the error record of getOrders. Parsing goes
// by the OrdersResponse type and never looks at this text, so a change of that type has to be
// repeated here by hand.
const QString kOrdersInterface = QStringLiteral("OrdersResponse\n"
                                                "  status: int (required)\n"
                                                "  data: OrdersResponseData (required)\n"
                                                "    not_use: List<TableModel> (required)\n"
                                                "    using: List<TableModel> (required)\n"
                                                "    user_using: List<OrderModel> (required)\n"
                                                "    ip_order: dynamic\n"
                                                "---\n"
                                                "TableModel\n"
                                                "  id: int (required)\n"
                                                "  name: String?\n"
                                                "  capacity: int?\n"
                                                "  status: int?\n"
                                                "  restaurant_id: int?");
const QString kCreateOrderInterface = QStringLiteral("status: int (required)\n"
                                                     "message: dynamic (required)\n"
                                                     "order_id: int?");
// Shared by processOrder and cancelDishInOrder, which post to the same address and read the same
// kind of reply.
const QString kProcessOrderInterface = QStringLiteral("status: int (required)\n"
                                                      "message: dynamic\n"
                                                      "times_order: int?");
const QString kChatInterface = QStringLiteral("id: dynamic = -1\n"
                                              "restaurant_id: dynamic = -1\n"
                                              "order_id: dynamic = -1\n"
                                              "device_id: dynamic = -1\n"
                                              "sender: String = ''\n"
                                              "user_name: String = ''\n"
                                              "message: String = ''\n"
                                              "table: String = ''\n"
                                              "created_at: DateTime (required)");
// For calls whose answer comes down to yes or no. In checkStatusLockOrder that answer is taken
// from the status code, in printing and payment from a body that must be the number 1.
const QString kBoolReply = QStringLiteral("bool");

// Gives no value both when nobody is logged in and when the login has no restaurant. Callers turn
// that into different things: a JSON null in most bodies, 0 in updateStatusRequestOrderO2O and an
// empty query value in getOrderToOnline.
std::optional<qint64> restaurantId(const std::optional<LoginResponse>& login) {
    if (login && login->restaurant)
        return login->restaurant->id;
    return std::nullopt;
}

// An absent value becomes an explicit null, so the key stays in the request body instead of
// disappearing from it.
template <typename T>
Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json();
}

// As a non-template this overload is chosen over the template for a QString, which has to pass
// through a UTF-8 std::string to become JSON text.
Json orNull(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json();
}

Json jsonText(const QString& value) {
    return value.toStdString();
}

QString bodyText(const Json& body) {
    return dumpJson(body);
}

// "[2, 4]": the numbers in brackets, separated by a comma and a blank.
QString listText(const QList<qint64>& values) {
    // With no values the join yields nothing between the brackets, so the result is "[]" and not
    // an empty text.
    QStringList parts;
    for (qint64 value : values)
        parts << QString::number(value);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The order that a report names when only its id is known.
OrderModel placeholderOrder(qint64 orderId) {
    OrderModel order;
    order.id = orderId;
    return order;
}

// Callers that know more than these three fields add it to the returned record before the call
// starts, as getDataBill does with the address.
ErrorLogModel errorRecord(AppLogAction action, std::optional<OrderModel> order = std::nullopt,
                          std::optional<QString> modelInterface = std::nullopt) {
    return ErrorLogModel{.action = action, .order = std::move(order), .modelInterface = std::move(modelInterface)};
}

QUrl orderQuery(const QString& address, qint64 orderId) {
    return urlWithQuery(address, {{QStringLiteral("order_id"), QString::number(orderId)}});
}

// The reply recorded without the secrets it carries (waiters' passwords).
void redactRecordedReply(RepositoryFrame& frame) {
    // Has to run after the reply has arrived and before expectOk or the parsing can throw, because
    // a failure is reported with whatever the record holds then. Only the recorded copy changes;
    // the RestReply that the caller goes on to parse keeps its full content.
    frame.record().response = redactSecrets(frame.record().response);
}

// Whether the whole text is the decimal integer 1, white space around it allowed.
bool isOne(const QString& text) {
    bool ok = false;
    // "1" followed by a line break passes, and so does "01". "1.0", "true", a quoted "1" and an
    // empty text fail the conversion, which leaves ok false.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value == 1;
}

// The form in which both the order ticket and the payment bill name their printers. No printers
// gives an empty array, not null.
Json printerList(const QList<IpOrderModel>& printers) {
    Json list = Json::array();
    for (const IpOrderModel& printer : printers)
        list.push_back({{"ip", jsonText(printer.ip)},
                        {"port", printer.port},
                        {"type", printer.type},
                        {"name", jsonText(printer.name)}});
    return list;
}

Json answeredRatings(const QList<CustomerRating>& ratings) {
    Json list = Json::array();
    for (const CustomerRating& rating : ratings) {
        // A rating counts as answered when it has stars or a note, and an entry with key -1 is
        // left out whatever it holds. For example, key 3 with 0 stars and no note is dropped, key
        // 3 with 0 stars and the note "slow" is kept, and key -1 with 5 stars is dropped.
        if (rating.key != -1 && (rating.star != 0 || !rating.note.isEmpty()))
            list.push_back(recordToJson(rating));
    }
    return list;
}

// The "data" member of a reply object, moved out of it; null when there is none.
Json dataOf(Json&& json) {
    if (!json.is_object())
        return Json();
    const auto found = json.find("data");
    return found == json.end() ? Json() : std::move(*found);
}

// Builds a request body inside the frame, where a failure to read what it needs is reported.
using BodyBuilder = std::function<Json()>;

// Posts a body and cares only about the status: the content of the reply is not read, so the
// caller learns of success by the task ending without an exception. The body comes as a builder
// and not as finished JSON, so that reading the login or device id happens inside the frame too.
QCoro::Task<void> sendExpectingOk(std::shared_ptr<RestClient> client, ErrorLogModel record, QUrl url,
                                  BodyBuilder body) {
    return RepositoryFrame::run(std::move(client), std::move(record),
                                [url, body](RepositoryFrame& frame) -> QCoro::Task<void> {
                                    const QString sent = bodyText(body());
                                    // The same text is passed twice: once as the body to send and
                                    // once, wrapped as a JSON string, as the copy for the error
                                    // record. The copy is therefore one string value and not a
                                    // parsed object.
                                    auto posting = frame.post(url, sent, Json(sent.toStdString()));
                                    const RestReply reply = co_await std::move(posting);
                                    RepositoryFrame::expectOk(reply);
                                });
}

// Common path of processOrder and cancelDishInOrder: both post to confirmOrders and differ only in
// the body they build and the action they record.
QCoro::Task<ProcessOrderResponse> sendToKitchen(std::shared_ptr<RestClient> client, ErrorLogModel record,
                                                BodyBuilder body) {
    return RepositoryFrame::run(
        std::move(client), std::move(record), [body](RepositoryFrame& frame) -> QCoro::Task<ProcessOrderResponse> {
            const QString sent = bodyText(body());
            auto posting = frame.post(QUrl(ApiConfig::confirmOrders), sent, Json(sent.toStdString()));
            const RestReply reply = co_await std::move(posting);
            // 423 is HTTP's Locked status. It has to be tested before expectOk, so that staff read
            // that the payment slip is open on this order instead of a general failure message.
            if (reply.statusCode == 423)
                throw fixedFailure(kLockedText);
            RepositoryFrame::expectOk(reply);
            co_return RepositoryFrame::readRecord<ProcessOrderResponse>(reply);
        });
}

} // namespace

// Fetches the tables together with the open orders. The reply can carry passwords, hence the
// redaction ahead of the status check.
QCoro::Task<OrdersResponse> OrderRepositoryImpl::getOrders() {
    return RepositoryFrame::run(m_client, errorRecord(AppLogAction::getOrders, std::nullopt, kOrdersInterface),
                                [](RepositoryFrame& frame) -> QCoro::Task<OrdersResponse> {
                                    auto fetching = frame.get(QUrl(ApiConfig::listTableUsing));
                                    const RestReply reply = co_await std::move(fetching);
                                    redactRecordedReply(frame);
                                    RepositoryFrame::expectOk(reply);
                                    // The tables and every open order, read again at each realtime change: read
                                    // away from the UI thread.
                                    QFuture<OrdersResponse> reading = runOnWorker(globalPoolWorker(), [reply] {
                                        // The worker lambda owns a copy of the reply, so it does
                                        // not depend on the coroutine's locals while it runs on
                                        // another thread.
                                        return RepositoryFrame::readRecord<OrdersResponse>(reply);
                                    });
                                    co_return co_await reading;
                                });
}

// Sends one request for both opening and changing an order. The order, the reservation and the
// waiter to transfer to are reduced to their ids here, and a missing reservation or waiter is sent
// as null.
QCoro::Task<CreateOrderResponse> OrderRepositoryImpl::createAndUpdateOrder(QList<qint64> tableIds, OrderModel order,
                                                                           std::optional<ReservationModel> reservation,
                                                                           bool withSale,
                                                                           std::optional<WaiterModel> waiterTransfer) {
    return RepositoryFrame::run(
        m_client, errorRecord(AppLogAction::createAndUpdateOrder, order, kCreateOrderInterface),
        [=, stored = m_stored](RepositoryFrame& frame) -> QCoro::Task<CreateOrderResponse> {
            const auto login = stored->dataLogin();
            // table_id is a text and not a JSON array: tables 2 and 4 travel as the string "[2,
            // 4]". Without a login both restaurant_id and waiter_id are null, and the request is
            // still sent.
            Json body = {{"lat", "0"},
                         {"long", "0"},
                         {"order_id", order.id},
                         {"payment_type", 25},
                         {"restaurant_id", orNull(restaurantId(login))},
                         {"table_id", jsonText(listText(tableIds))},
                         {"total", 0},
                         {"waiter_id", orNull(login ? login->waiterId : std::nullopt)},
                         {"waiter_id_transfer", waiterTransfer ? Json(waiterTransfer->id) : Json()},
                         {"reservation_crm_id", reservation ? reservation->id.json() : Json()}};
            // The two sale keys exist only when withSale is set. With withSale but no reservation,
            // or a reservation lacking the values, they are sent as empty texts and not as null.
            if (withSale) {
                body["sale_name"] = jsonText(reservation ? reservation->saleName.value_or(QString()) : QString());
                body["sale_code"] = jsonText(reservation ? reservation->saleCode.value_or(QString()) : QString());
            }
            const QString sent = bodyText(body);
            auto posting = frame.post(QUrl(ApiConfig::makeDineInOrders), sent, Json(sent.toStdString()));
            const RestReply reply = co_await std::move(posting);
            RepositoryFrame::expectOk(reply);
            co_return RepositoryFrame::readRecord<CreateOrderResponse>(reply);
        });
}

// Sends this device's id with the order and a fixed status_lock of 0. The id is made when the
// builder runs inside the frame, so a failure there is reported like a failed send.
QCoro::Task<void> OrderRepositoryImpl::lockOrder(qint64 orderId) {
    return sendExpectingOk(
        m_client, errorRecord(AppLogAction::lockOrder), QUrl(ApiConfig::lockOrder), [orderId, stored = m_stored] {
            return Json{{"order_id", orderId}, {"status_lock", 0}, {"device_id", jsonText(stored->makeDeviceId())}};
        });
}

// Asks the same address as checkStatusLockOrder but gives 423 no special treatment: the status
// goes straight to expectOk. Use this one when a lock should stop the caller's flow, and the other
// when the lock is itself the answer.
QCoro::Task<void> OrderRepositoryImpl::getStatusLockOrder(qint64 orderId) {
    const QUrl url = orderQuery(ApiConfig::statusLockOrder, orderId);
    return RepositoryFrame::run(m_client, errorRecord(AppLogAction::getStatusLockOrder),
                                [url](RepositoryFrame& frame) -> QCoro::Task<void> {
                                    auto fetching = frame.get(url);
                                    RepositoryFrame::expectOk(co_await std::move(fetching));
                                });
}

// Has three endings: 423 gives true, a status that expectOk accepts gives false, and anything else
// leaves as an exception. A failed request is thus never mistaken for an unlocked order.
QCoro::Task<bool> OrderRepositoryImpl::checkStatusLockOrder(qint64 orderId) {
    const QUrl url = orderQuery(ApiConfig::statusLockOrder, orderId);
    return RepositoryFrame::run(m_client,
                                errorRecord(AppLogAction::checkStatusLockOrder, placeholderOrder(orderId), kBoolReply),
                                [url](RepositoryFrame& frame) -> QCoro::Task<bool> {
                                    auto fetching = frame.get(url);
                                    const RestReply reply = co_await std::move(fetching);
                                    // Must stay ahead of expectOk, since being locked is a valid
                                    // answer here and not a failure.
                                    if (reply.statusCode == 423)
                                        co_return true;
                                    RepositoryFrame::expectOk(reply);
                                    co_return false;
                                });
}

// Sends the newly chosen dishes of an order to the kitchen. The quantity of each line is the
// number currently being selected, numberSelecting, not a total already on the order.
QCoro::Task<ProcessOrderResponse> OrderRepositoryImpl::processOrder(OrderModel order, QString note,
                                                                    QList<ProductModel> products, double total) {
    // The lambda below captures by copy, and this local gives it the pointer itself to copy; using
    // m_stored inside would capture this.
    const auto stored = m_stored;
    return sendToKitchen(m_client, errorRecord(AppLogAction::processOrder, order, kProcessOrderInterface), [=] {
        const auto login = stored->dataLogin();
        Json items = Json::array();
        for (const ProductModel& product : products) {
            // Prices are sent as texts, exactly as the product holds them, while the quantity is a
            // number. A product without a note sends an empty text.
            items.push_back({{"instructions", ""},
                             {"restaurant_id", 0},
                             {"menu_item_variation_id", ""},
                             {"menuItem_id", product.id},
                             {"unit_price", jsonText(product.unitPrice)},
                             {"quantity", product.numberSelecting},
                             {"discounted_price", jsonText(product.discountPrice)},
                             {"options", Json::array()},
                             {"note", jsonText(product.noteForProcessOrder.value_or(QString()))}});
        }
        // The items are serialised on their own first, so the body holds them as a string with
        // JSON inside and not as a nested array. Pushing the array in directly would change the
        // format on the wire.
        return Json{{"order_id", order.id},
                    {"total", total},
                    {"restaurant_id", orNull(restaurantId(login))},
                    {"description", jsonText(note)},
                    {"items", dumpJson(items).toStdString()}};
    });
}

// Cancels dishes through the same address as processOrder. What sets the body apart is
// content_cancel_order, which carries the reason, in place of the description, and quantities
// taken from quantityCancel.
QCoro::Task<ProcessOrderResponse> OrderRepositoryImpl::cancelDishInOrder(QString contentCancelOrder, OrderModel order,
                                                                         QList<ProductCheckoutModel> lines, double) {
    const auto stored = m_stored;
    return sendToKitchen(m_client, errorRecord(AppLogAction::cancelDish, order, kProcessOrderInterface), [=] {
        const auto login = stored->dataLogin();
        Json items = Json::array();
        for (const ProductCheckoutModel& line : lines) {
            // Each line passed in is sent, even one whose quantityCancel is 0, so picking the
            // lines to cancel is up to the caller.
            items.push_back({{"instructions", ""},
                             {"restaurant_id", 0},
                             {"menu_item_variation_id", ""},
                             {"menuItem_id", line.id},
                             {"unit_price", jsonText(line.unitPrice)},
                             {"quantity", line.quantityCancel},
                             {"discounted_price", 0},
                             {"options", Json::array()}});
        }
        // The total is always 0.0 here, and as in processOrder the items travel as a JSON text
        // inside the JSON body.
        return Json{{"order_id", order.id},
                    {"total", 0.0},
                    {"restaurant_id", orNull(restaurantId(login))},
                    {"content_cancel_order", jsonText(contentCancelOrder)},
                    {"items", dumpJson(items).toStdString()}};
    });
}

// Uses the address of getOrders, narrowed by two query values: type_order holds the order's id,
// and printer_type holds the wanted types in brackets, such as "[2, 4]". A failed request throws,
// whereas a reply without printers comes back as a result with its error text set, so callers have
// to check both.
QCoro::Task<IpPrinterResult> OrderRepositoryImpl::getIpPrinterOrder(OrderModel order, QList<qint64> printerTypes) {
    const QUrl url =
        urlWithQuery(ApiConfig::listTableUsing, {{QStringLiteral("type_order"), QString::number(order.id)},
                                                 {QStringLiteral("printer_type"), listText(printerTypes)}});
    return RepositoryFrame::run(m_client,
                                errorRecord(AppLogAction::getIpPrinterOrder, order, IpOrderModel::getModelInterface()),
                                [url](RepositoryFrame& frame) -> QCoro::Task<IpPrinterResult> {
                                    auto fetching = frame.get(url);
                                    const RestReply reply = co_await std::move(fetching);
                                    redactRecordedReply(frame);
                                    RepositoryFrame::expectOk(reply);
                                    const auto orders = RepositoryFrame::readRecord<OrdersResponse>(reply);
                                    // ip_order has no fixed type in the reply, so OrdersResponse
                                    // keeps it as raw JSON and it is read as a printer list only
                                    // here. The reference points into orders, which has to outlive
                                    // its use.
                                    const Json& ipOrder = orders.data.ipOrder.json();
                                    IpPrinterResult result;
                                    // A null is not parsed at all; the list then stays empty and
                                    // ends in the same error text as an empty list from the
                                    // server.
                                    if (!ipOrder.is_null())
                                        result.printers = recordListFromJson<IpOrderModel>(ipOrder);
                                    if (result.printers.isEmpty())
                                        result.error = kNoPrinterText;
                                    co_return result;
                                });
}

// Finds the kitchen and bar printers of an order and tests whether those of the wanted types
// answer. It does not throw on a failed lookup or test: the caller reads error first, then
// unreachable, then printers.
QCoro::Task<IpPrinterResult> OrderRepositoryImpl::getPrinterBill(OrderModel order, QList<qint64> wantedTypes) {
    const QList<qint64> ticketPrinterTypes{printerTypeCode(PrinterType::kitchen), printerTypeCode(PrinterType::bar)};
    IpPrinterResult result;
    try {
        auto finding = getIpPrinterOrder(order, ticketPrinterTypes);
        const IpPrinterResult found = co_await std::move(finding);
        // No printer was found, so there is nothing to ping; the text is handed on with an empty
        // printer list.
        if (found.error) {
            result.error = found.error;
            co_return result;
        }
        // The whole list is returned, including printers of types not wanted. wantedTypes limits
        // only which of them are pinged.
        result.printers = found.printers;
        for (const IpOrderModel& printer : found.printers) {
            if (!wantedTypes.contains(printer.type))
                continue;
            auto ping = m_printerAnswers(printer.ip);
            // The loop goes on after a silent printer and overwrites the earlier one, so
            // unreachable names the last that did not answer. If printers A, B and C are all
            // wanted and A and C are silent, the result names C. The pings run one after another,
            // so each silent printer adds its own wait.
            if (!co_await std::move(ping))
                result.unreachable = printer;
        }
    } catch (...) {
        // A failed check proves nothing about a particular printer, so one noted earlier in the
        // loop is cleared and only the error remains. Printers already stored in the result stay
        // there.
        result.unreachable.reset();
        result.error = S::current().printer_check_failed(RepositoryFrame::failureText(std::current_exception()));
    }
    co_return result;
}

// Prints a kitchen ticket or a cancellation ticket. It creates its frame itself instead of using
// RepositoryFrame::run, because a failure must come back as a PrintBillResult that also says
// whether paper may have come out; reporting the failure is therefore done by hand in the catch
// block.
QCoro::Task<PrintBillResult> OrderRepositoryImpl::processOrderPrintBill(QList<IpOrderModel> printers, OrderModel order,
                                                                        TicketKind kind,
                                                                        std::optional<qint64> orderTime,
                                                                        PrintBillContent content) {
    const bool kitchenTicket = kind == TicketKind::kitchen;
    RepositoryFrame frame(
        m_client,
        errorRecord(kitchenTicket ? AppLogAction::processOrderBill : AppLogAction::cancelDishBill, order, kBoolReply));
    try {
        const auto login = m_stored->dataLogin();
        // Stays null unless the content matching the ticket kind was given, so orderLineItems is
        // null for missing content but an empty array for a list without lines.
        Json lines;
        if (kitchenTicket && content.products) {
            lines = Json::array();
            for (const ProductModel& product : *content.products) {
                // The kitchen ticket counts what is being ordered now, numberSelecting, and is the
                // only one of the two kinds whose lines carry a note.
                lines.push_back({{"id", product.id},
                                 {"name", jsonText(product.name)},
                                 {"price", jsonText(product.unitPrice)},
                                 {"dollarSign", "vnđ"},
                                 {"count", product.numberSelecting},
                                 {"unit", jsonText(product.unit)},
                                 {"printer_type", orNull(product.printerType)},
                                 {"tax", product.tax.json()},
                                 {"note", jsonText(product.noteForProcessOrder.value_or(QString()))}});
            }
        } else if (!kitchenTicket && content.productCheckout) {
            lines = Json::array();
            for (const ProductCheckoutModel& line : *content.productCheckout) {
                // The cancellation ticket counts the cancelled quantity, not the quantity ordered.
                lines.push_back({{"id", line.id},
                                 {"name", jsonText(line.name)},
                                 {"price", jsonText(line.unitPrice)},
                                 {"dollarSign", "vnđ"},
                                 {"count", line.quantityCancel},
                                 {"unit", jsonText(line.unit)},
                                 {"printer_type", orNull(line.printerType)},
                                 {"tax", line.tax}});
            }
        }
        Json body = {
            {"content_cancel_order", orNull(content.contentCancelOrder)},
            {"description", orNull(content.orderNote)},
            {"restaurant", login && login->restaurant ? recordToJson(*login->restaurant) : Json()},
            {"order",
             {{"code", jsonText(order.misc)}, {"order_time", orNull(orderTime)}, {"table_name", jsonText(order.name)}}},
            {"order_id", order.id},
            {"infoPrint", printerList(printers)},
            {"orderLineItems", lines},
            {"status", ticketKindCode(kind)}};
        // The body sent includes the restaurant record with its redis_production password, so the
        // error record gets a copy with that entry removed. Each level is tested first because
        // erase by key throws on a value that is not an object, and indexing a missing key would
        // add a null entry to the copy.
        Json recorded = body;
        if (recorded["restaurant"].is_object() && recorded["restaurant"].contains("redis_production") &&
            recorded["restaurant"]["redis_production"].is_object())
            recorded["restaurant"]["redis_production"].erase("password");

        auto posting =
            frame.post(QUrl(ApiConfig::printInBillOrder), bodyText(body), Json(dumpJson(recorded).toStdString()));
        const RestReply reply = co_await std::move(posting);
        RepositoryFrame::expectOk(reply);
        // An accepted status is not enough: the ticket counts as printed only if the body is the
        // number 1. The exception thrown here is caught just below and becomes a result like any
        // other failure.
        if (!isOne(reply.text()))
            throw fixedFailure(QStringLiteral("in bill order lỗi"));
        co_return PrintBillResult{.error = std::nullopt, .result = true};
    } catch (...) {
        // Failures from reading the login, building the body, sending and checking all end here,
        // are reported once and do not reach the caller as exceptions.
        const QString failure = RepositoryFrame::failureText(std::current_exception());
        frame.report(failure);
        // mayHavePrinted is true only when the outcome of the call is unknown. It warns the caller
        // that printing again could produce a second ticket.
        co_return PrintBillResult{.error = failure,
                                  .result = false,
                                  .mayHavePrinted = frame.outcomeOf(std::current_exception()) == CallOutcome::unknown};
    }
}

QCoro::Task<void> OrderRepositoryImpl::confirmRecallCancel(qint64 cancelId) {
    return sendExpectingOk(
        m_client, errorRecord(AppLogAction::confirmRecallCancel), QUrl(ApiConfig::confirmCancelLineItem), [cancelId] {
            return Json{{"line_item_id", cancelId}, {"cancel_line_item_id", cancelId}, {"confirm", false}};
        });
}

// Reads the lines of an order and, as a side effect, keeps an offline snapshot of them. The
// optional is resolved before the frame starts, so a call without an order makes no request and
// reports nothing.
QCoro::Task<ProductCheckoutResponse> OrderRepositoryImpl::getProductCheckout(std::optional<OrderModel> order) {
    if (!order) {
        ProductCheckoutResponse empty;
        empty.status = 404;
        // One blank entry is put in, so a caller that reads the first entry finds one here. A
        // reply from the server gives no such promise: its data can be empty and is returned that
        // way.
        empty.data = {ProductCheckoutResponseData{}};
        empty.numberOfAdults = 1;
        co_return empty;
    }
    const OrderModel given = *order;
    const QUrl url = orderQuery(ApiConfig::ordersForTable, given.id);
    auto task = RepositoryFrame::run(
        m_client, errorRecord(AppLogAction::getProductCheckout, given, ProductCheckoutResponse::getModelInterface()),
        [url, given, stored = m_stored](RepositoryFrame& frame) -> QCoro::Task<ProductCheckoutResponse> {
            // The snapshot belongs to the server asked, whichever is chosen when the reply comes.
            const QString server = stored->keptServer();
            auto fetching = frame.get(url);
            const RestReply reply = co_await std::move(fetching);
            RepositoryFrame::expectOk(reply);
            auto checkout = RepositoryFrame::readRecord<ProductCheckoutResponse>(reply);
            // No entry is an order without lines: nothing to keep, and each reader says what that means to it.
            if (checkout.data.isEmpty())
                co_return checkout;
            // Only the first entry goes into the snapshot; coupons and customer come from the top
            // level of the reply. The fields are copied out of checkout, which is still returned
            // whole to the caller.
            const ProductCheckoutResponseData& first = checkout.data.constFirst();
            // The order kept is the one the caller passed in, not one read from the reply, so its
            // name and other fields are as old as the caller's copy. lastUpdate is this device's
            // local time.
            OrderOffline snapshot{.order = given,
                                  .lastUpdate = Clock::system()->now().toLocal(),
                                  .coupons = checkout.coupons,
                                  .customer = checkout.customer,
                                  .orderItem = first.orderItem,
                                  .itemCancels = first.itemCancels,
                                  .orderHistory = first.orderHistory};
            stored->keepOrderOffline(std::move(snapshot), server);
            co_return checkout;
        });
    co_return co_await std::move(task);
}

QCoro::Task<DataBillResponse> OrderRepositoryImpl::getDataBill(qint64 orderId) {
    auto record = errorRecord(AppLogAction::getDataBill);
    // Written into the record before the call starts, so that the address is known even if no
    // reply comes. It is the resolved address without the order_id query.
    record.api = m_client->resolve(QUrl(ApiConfig::getDataBillOrder)).toString();
    return RepositoryFrame::getRecord<DataBillResponse>(m_client, std::move(record),
                                                        orderQuery(ApiConfig::getDataBillOrder, orderId));
}

// Sends the bill with its photos, ratings and vouchers. The result is never false: it is true once
// the server has confirmed, and any failure arrives as an exception, whose outcome field matters
// to a caller who thinks of trying again.
QCoro::Task<bool> OrderRepositoryImpl::payment(PaymentParam param) {
    return RepositoryFrame::run(
        m_client, errorRecord(AppLogAction::payment, param.order, kBoolReply),
        [param, stored = m_stored](RepositoryFrame& frame) -> QCoro::Task<bool> {
            const auto login = stored->dataLogin();
            // The two arrays run in parallel: the note at position 2 of file_contexts belongs to
            // the photo at position 2 of files. Both are filled in the same turn of the loop, and
            // a photo that cannot be used throws instead of being skipped, which keeps them
            // aligned.
            Json files = Json::array();
            Json contexts = Json::array();
            for (const ImageNoteLocal& image : param.billImages) {
                // Only photos inside the app's own bill folder may be uploaded. This test and the
                // opening of the file happen before the request, so a bad photo stops the payment
                // before anything is sent.
                if (!BillPhotoFolder::contains(image.path))
                    throw AppException(S::current().notAppBillPhoto(image.path));
                QFile file(image.path);
                if (!file.open(QIODevice::ReadOnly))
                    throw AppException(S::current().cannotOpenFile(image.path));
                // The whole photo is held in memory as base64, which is a third larger than the
                // file: 3 MB become about 4 MB in the body.
                files.push_back(file.readAll().toBase64().toStdString());
                contexts.push_back(jsonText(image.note));
            }

            // Maps line ids to the printer types known from the order. If an id occurs twice, the
            // later line replaces the earlier one.
            QHash<qint64, std::optional<qint64>> printerTypes;
            for (const ProductCheckoutModel& line : param.orderedLines)
                printerTypes.insert(line.id, line.printerType);
            Json lines = Json::array();
            for (const LineItemDataBill& line : param.billLines) {
                const auto printerType =
                    printerTypes.contains(line.id) ? printerTypes.value(line.id) : line.printerType;
                lines.push_back({{"id", line.id},
                                 {"name", jsonText(line.getNameView())},
                                 {"price", jsonText(line.price.toText())},
                                 {"dollarSign", "vnđ"},
                                 {"count", line.count},
                                 {"unit", jsonText(line.unit)},
                                 {"tax", line.tax.json()},
                                 {"printer_type", orNull(printerType)}});
            }
            Json vouchers = Json::array();
            for (const PolicyResultModel& voucher : param.vouchers)
                vouchers.push_back(recordToJson(voucher));

            // numberOfPeople is derived, so 2 adults and 3 children give 5. Optional values that
            // are missing, such as the payment method or the provider code, are sent as null, and
            // a portrait is reduced to its key.
            const Json body = {
                {"restaurant", login && login->restaurant ? recordToJson(*login->restaurant) : Json()},
                {"order", {{"code", jsonText(param.order.misc)}, {"table_name", jsonText(param.order.name)}}},
                {"infoPrint", printerList(param.printers)},
                {"orderLineItems", lines},
                {"vouchers", vouchers},
                {"createVouchers", param.createVouchers.json()},
                {"comment", Json()},
                {"order_id", param.order.id},
                {"numberOfPeople", param.adults + param.children},
                {"numberOfAdults", param.adults},
                {"numberOfChildren", param.children},
                {"note", jsonText(param.note)},
                {"flag_invoice", param.flagInvoice},
                {"customer_rating", answeredRatings(param.ratings)},
                {"files", files},
                {"file_contexts", contexts},
                {"payment_method", orNull(param.paymentMethodKey)},
                {"portrait", param.portrait ? Json(param.portrait->key.toStdString()) : Json()},
                {"status_payment_completed", param.gatewayStatus ? 1 : 0},
                {"total_payment_completed", param.amountCompleted ? param.amountCompleted->toJson() : Json()},
                {"provider_code", orNull(param.providerCode)}};
            auto posting = frame.post(QUrl(ApiConfig::inBillTmp), bodyText(body));
            const RestReply reply = co_await std::move(posting);
            RepositoryFrame::expectOk(reply);
            // A 200 that does not say "1" cannot be read: whether the bill was taken is not known.
            if (!isOne(reply.text())) {
                AppException unread = fixedFailure(QStringLiteral("Thanh toán in bill lỗi"));
                // Has to be set before the throw. It keeps the caller from treating the failure as
                // a refusal and sending a bill the server may already have taken.
                unread.outcome = CallOutcome::unknown;
                throw unread;
            }
            co_return true;
        });
}

// Applies the same filter as payment. If no rating was answered, the request still goes out with
// an empty list.
QCoro::Task<void> OrderRepositoryImpl::sendPaymentRating(QList<CustomerRating> ratings, qint64 orderId) {
    return sendExpectingOk(m_client, errorRecord(AppLogAction::sendPaymentRating), QUrl(ApiConfig::customerRatingStore),
                           [ratings, orderId] {
                               return Json{{"order_id", orderId}, {"customer_rating", answeredRatings(ratings)}};
                           });
}

QCoro::Task<OrderInvoice> OrderRepositoryImpl::getOrderInvoice(qint64 orderId) {
    auto task = RepositoryFrame::getRecord<OrderInvoiceInfoResponse>(
        m_client, errorRecord(AppLogAction::getInvoiceByOrder), orderQuery(ApiConfig::getInvoiceInformation, orderId));
    // Only the invoice inside the reply is passed on. A failed request throws at this await, so an
    // invoice that is returned came from an accepted reply.
    const auto reply = co_await std::move(task);
    co_return reply.data;
}

// Success only means that the status was accepted. The reply is not read back, so a caller who
// wants the stored invoice calls getOrderInvoice again.
QCoro::Task<void> OrderRepositoryImpl::updateOrderInvoice(qint64 orderId, OrderInvoice invoice) {
    return sendExpectingOk(m_client, errorRecord(AppLogAction::updateInvoiceForOrder), QUrl(ApiConfig::saveInvoice),
                           [orderId, invoice] {
                               return Json{{"order_id", orderId}, {"invoice", recordToJson(invoice)}};
                           });
}

QCoro::Task<QList<O2OOrderModel>> OrderRepositoryImpl::getOrderToOnline() {
    return RepositoryFrame::run(
        m_client, errorRecord(AppLogAction::getOrderToOnline, std::nullopt, O2OOrderModel::getModelInterface()),
        [stored = m_stored](RepositoryFrame& frame) -> QCoro::Task<QList<O2OOrderModel>> {
            // Read inside the frame at the time of the request. Without a restaurant,
            // restaurant_id stays in the query with an empty value and the request is still made.
            const auto id = restaurantId(stored->dataLogin());
            const QUrl url = urlWithQuery(ApiConfig::userOrderLineItem,
                                          {{QStringLiteral("restaurant_id"), id ? QString::number(*id) : QString()}});
            auto fetching = frame.get(url);
            const RestReply reply = co_await std::move(fetching);
            RepositoryFrame::expectOk(reply);
            // The guest requests of every open order: read away from the UI thread, as they come at every guest order.
            QFuture<QList<O2OOrderModel>> reading = runOnWorker(globalPoolWorker(), [reply] {
                // Parsing the text, taking out data and building the models all happen on the
                // worker, so the waiting coroutine receives only the finished list.
                return recordListFromJson<O2OOrderModel>(dataOf(RepositoryFrame::readJson(reply)));
            });
            co_return co_await reading;
        });
}

// Answers a guest's request: the text in the error record gives status 1 as confirming and 2 as
// cancelling. The value is passed through without a check, so the caller has to supply a valid
// one.
QCoro::Task<void> OrderRepositoryImpl::updateStatusRequestOrderO2O(QString notes, qint64 orderId, JsonValue requestId,
                                                                   QList<RequestOrderItemModel> items, int status) {
    auto record = errorRecord(AppLogAction::updateStatusRequestOrderO2O, placeholderOrder(orderId),
                              QStringLiteral("xác nhận status = 1, hủy status = 2"));
    // Set before the frame starts, like the request further down, so a connection that fails still
    // leaves a record saying where the call was going.
    record.api = m_client->resolve(QUrl(ApiConfig::updateStatusUserOrder)).toString();
    return RepositoryFrame::run(
        m_client, std::move(record), [=, stored = m_stored](RepositoryFrame& frame) -> QCoro::Task<void> {
            Json itemList = Json::array();
            for (const RequestOrderItemModel& item : items)
                itemList.push_back(recordToJson(item));
            // requestId keeps its JSON type, be it a number or a text. A missing restaurant is
            // sent as 0 here, not as null, and the items are a JSON text within the body as in
            // processOrder.
            const Json body = {{"item_order_id", requestId.json()},
                               {"status", status},
                               {"order_id", orderId},
                               {"restaurant_id", restaurantId(stored->dataLogin()).value_or(0)},
                               {"items", dumpJson(itemList).toStdString()},
                               {"notes", jsonText(notes)}};
            const QString sent = bodyText(body);
            // A failed connection is reported with the request it was to send.
            frame.record().request = Json(sent.toStdString());
            auto posting = frame.post(QUrl(ApiConfig::updateStatusUserOrder), sent, Json(sent.toStdString()));
            const RestReply reply = co_await std::move(posting);
            RepositoryFrame::expectOk(reply);
        });
}

// Reads the guests of an order, though by POST: the restaurant and order ids go in the body, and
// the list is taken from the data member of the reply.
QCoro::Task<QList<O2oCustomerInfoModel>> OrderRepositoryImpl::getO2OCustomerInfo(qint64 orderId) {
    return RepositoryFrame::run(
        m_client, errorRecord(AppLogAction::getO2oCustomerInfo, placeholderOrder(orderId)),
        [orderId, stored = m_stored](RepositoryFrame& frame) -> QCoro::Task<QList<O2oCustomerInfoModel>> {
            const Json body = {{"restaurant_id", orNull(restaurantId(stored->dataLogin()))}, {"order_id", orderId}};
            const QString sent = bodyText(body);
            auto posting = frame.post(QUrl(ApiConfig::getCustomerInfo), sent);
            const RestReply reply = co_await std::move(posting);
            RepositoryFrame::expectOk(reply);
            co_return recordListFromJson<O2oCustomerInfoModel>(dataOf(RepositoryFrame::readJson(reply)));
        });
}

// Loads the chat of one order from the restaurant's own O2O server, whose address comes with the
// login and not from ApiConfig.
QCoro::Task<QList<ChatMessageModel>> OrderRepositoryImpl::getChatMessages(qint64 orderId, qint64 restaurantId) {
    return RepositoryFrame::run(
        m_client, errorRecord(AppLogAction::getChatMessages, placeholderOrder(orderId), kChatInterface),
        [orderId, restaurantId, stored = m_stored](RepositoryFrame& frame) -> QCoro::Task<QList<ChatMessageModel>> {
            const auto login = stored->dataLogin();
            // The parameter restaurantId hides the helper function of the same name in this
            // method, so the login is examined directly. The id in the path is the caller's, while
            // the server belongs to the restaurant logged in.
            const QString server = login && login->restaurant ? login->restaurant->urlServerO2o : QString();
            // The order of the parts is fixed: for restaurant 5 and order 15 the path continues
            // with 5, then 15, then this device's id.
            const QUrl url =
                urlWithPath(server, {QString::number(restaurantId), QString::number(orderId), stored->makeDeviceId()});
            auto fetching = frame.get(url);
            const RestReply reply = co_await std::move(fetching);
            RepositoryFrame::expectOk(reply);
            // The list is read from the top level of the reply, without dataOf, unlike the
            // customer info and the online orders, which sit under data.
            co_return recordListFromJson<ChatMessageModel>(RepositoryFrame::readJson(reply));
        });
}

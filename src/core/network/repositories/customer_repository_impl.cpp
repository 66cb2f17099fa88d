/*
 * Sends customer and policy requests and reads their replies. findCustomer, createCustomer and
 * getLinkZaloOA run their steps inside RepositoryFrame::run, the first two sharing postBody for
 * sending, checking and parsing. applyPolicy instead owns its frame, because it reads the message
 * of a refused reply itself and must let FinalPolicyRefusal leave with its type intact; it
 * therefore also reports its own failures. The helpers at the top turn values and record lists
 * into the JSON forms that the bodies need.
 */
#include "core/network/repositories/customer_repository_impl.h"

#include "base/config/api_config.h"
#include "core/network/repositories/fixed_failure_impl.h"
#include "core/network/repository_frame.h"
#include "models/responses/customer_create_response.h"

namespace {

// Describes the reply that findCustomer expects, for its error record only; parsing does not use
// it, so a change of the models has to be repeated here by hand.
const QString kFindCustomerInterface = QStringLiteral("CustomerResponse\n"
                                                      "  data: CustomerResponseData\n"
                                                      "---\n"
                                                      "CustomerResponseData\n"
                                                      "  status: int (required)\n"
                                                      "  customer: dynamic (required)\n"
                                                      "  data: List<CustomerPolicyModel>?\n"
                                                      "  ---\n"
                                                      "  CustomerPolicyModel\n"
                                                      "    id: String\n"
                                                      "    name: String\n"
                                                      "    type: int?\n"
                                                      "    discount: List<DiscountPolicy>\n"
                                                      "    ---\n"
                                                      "    DiscountPolicy\n"
                                                      "      id: String?\n"
                                                      "      name: String?\n"
                                                      "      type: int\n"
                                                      "      amount: int\n"
                                                      "  ---\n"
                                                      "  CustomerModel\n"
                                                      "    id: dynamic\n"
                                                      "    name: String\n"
                                                      "    phone_number: String\n"
                                                      "    dob: String?\n"
                                                      "    level: String?\n"
                                                      "    gender: String?\n"
                                                      "    accumulated_money: double");
// The same kind of description for applyPolicy's reply, likewise kept in step with the models by
// hand.
const QString kApplyPolicyInterface = QStringLiteral("ApplyPolicyResponse\n"
                                                     "  data: ApplyPolicyResponseData\n"
                                                     "---\n"
                                                     "ApplyPolicyResponseData\n"
                                                     "  status: int (required)\n"
                                                     "  data: List<PolicyResultModel> (required)\n"
                                                     "  dataCreateVouchers: dynamic\n"
                                                     "  ---\n"
                                                     "  PolicyResultModel\n"
                                                     "    name: String\n"
                                                     "    total: double");
const QString kBool = QStringLiteral("bool");

// A missing id becomes JSON null, so the key stays in the body instead of disappearing.
Json restaurantIdOrNull(const StoredDataSource& stored) {
    const auto id = stored.restaurantId();
    return id ? Json(*id) : Json();
}

// Returns Json rather than a string so that it can stand opposite another Json in a conditional
// expression, as for the birthday and the phone.
Json customerJsonText(const QString& value) {
    return value.toStdString();
}

ErrorLogModel customerErrorRecord(AppLogAction action, const OrderModel& order, std::optional<QString> modelInterface) {
    return ErrorLogModel{.action = action, .order = order, .modelInterface = std::move(modelInterface)};
}

// The points to use, sent as one policy of their own.
CustomerPolicyModel pointUsePolicy(qint64 amount) {
    CustomerPolicyModel policy;
    policy.id = QStringLiteral("pointuse");
    policy.name = QStringLiteral("POINTUSE");
    policy.type = 16;
    // The amount travels in the policy's single discount entry: 50 points give one discount of
    // type 2 with amount 50.
    DiscountPolicy discount;
    discount.type = 2;
    discount.amount = amount;
    policy.discount = {discount};
    return policy;
}

// Gives the list as JSON text, not as a JSON array; an empty list gives "[]".
template <RecordType T>
QString customerListText(const QList<T>& records) {
    Json list = Json::array();
    for (const T& record : records)
        list.push_back(recordToJson(record));
    return dumpJson(list);
}

// The url and body are copied into the coroutine, but the frame is only referenced, so it must
// outlive the returned task. The callers await the task while their frame is still in use.
QCoro::Task<Json> postBody(RepositoryFrame& frame, QUrl url, Json body) {
    const QString sent = dumpJson(body);
    auto posting = frame.post(url, sent, Json(sent.toStdString()));
    const RestReply reply = co_await std::move(posting);
    // Checked before parsing, so a refused reply fails for its status and not for its content.
    RepositoryFrame::expectOk(reply);
    co_return RepositoryFrame::readJson(reply);
}

} // namespace

QCoro::Task<CustomerResponse> CustomerRepositoryImpl::findCustomer(OrderModel order, QString phone) {
    return RepositoryFrame::run(
        m_client, customerErrorRecord(AppLogAction::findCustomer, order, kFindCustomerInterface),
        [order, phone, stored = m_stored](RepositoryFrame& frame) -> QCoro::Task<CustomerResponse> {
            // The restaurant id is read when the request runs, through the lambda's own pointer to
            // the stored data.
            const Json body = {{"phone_number", customerJsonText(phone)},
                               {"restaurant_id", restaurantIdOrNull(*stored)},
                               {"order_id", order.id}};
            auto posting = postBody(frame, QUrl(ApiConfig::mockApiPromotion), body);
            co_return recordFromJson<CustomerResponse>(co_await std::move(posting));
        });
}

QCoro::Task<bool> CustomerRepositoryImpl::createCustomer(OrderModel order, QString phone, QString firstName,
                                                         QString lastName, QString birthday, QString gender) {
    return RepositoryFrame::run(m_client, customerErrorRecord(AppLogAction::createCustomer, order, kBool),
                                [=](RepositoryFrame& frame) -> QCoro::Task<bool> {
                                    // An empty birthday is sent as the text "0", whereas the other
                                    // texts go out even when empty. The card number and address
                                    // are not asked from the caller and are sent as null.
                                    const Json body = {
                                        {"phone", customerJsonText(phone)},
                                        {"first_name", customerJsonText(firstName)},
                                        {"last_name", customerJsonText(lastName)},
                                        {"birthday", birthday.isEmpty() ? Json("0") : customerJsonText(birthday)},
                                        {"gender", customerJsonText(gender)},
                                        {"id_card_number", Json()},
                                        {"address", Json()},
                                        {"order_id", order.id}};
                                    auto posting = postBody(frame, QUrl(ApiConfig::mockApiCustomer), body);
                                    // The parsed record is dropped: reading it only checks that
                                    // the reply has the expected shape. Without an exception the
                                    // result is true, so false is never returned.
                                    recordFromJson<CustomerCreateResponse>(co_await std::move(posting));
                                    co_return true;
                                });
}

QCoro::Task<ApplyPolicyResponse> CustomerRepositoryImpl::applyPolicy(ApplyPolicyParam param) {
    // Built by hand instead of through RepositoryFrame::run, so that the catch block and the lines
    // after it decide how a failure is reported and which type it leaves with.
    RepositoryFrame frame(m_client, customerErrorRecord(AppLogAction::applyPolicy, param.order, kApplyPolicyInterface));
    std::exception_ptr failure;
    try {
        // The customer given in param wins; the coupons are searched only without one, and the
        // search stops at the first match. If none is found, the phone goes out as an empty text
        // and the customer id as null.
        std::optional<CustomerModel> customer = param.customer;
        if (!customer) {
            for (const CustomerPolicyModel& coupon : param.coupons) {
                if (coupon.customer) {
                    customer = coupon.customer;
                    break;
                }
            }
        }
        QList<ProductCheckoutModel> food;
        // Taken by value on purpose of the subtraction below: the lines in param keep their
        // quantities.
        for (ProductCheckoutModel line : param.products) {
            // Only the part not given by a promotion is sent as food: quantity 3 with 1
            // promotional goes out as 2, while 1 with 1 promotional comes to 0 and is left out.
            line.quantity -= line.quantityPromotion;
            if (line.quantity != 0)
                food << line;
        }
        // The lists and the point policy are JSON texts inside the JSON body, so they are encoded
        // twice; without coupons "list_coupon" is the text "[]". Fewer than 1 point sends an empty
        // text for "point_use", while 50 points send the text of a policy whose discount amount is
        // 50.
        const Json body = {
            {"list_coupon", customerListText(param.coupons).toStdString()},
            {"list_customer_policy", customerListText(param.customerPolicies).toStdString()},
            {"list_food", customerListText(food).toStdString()},
            {"point_use", param.pointsAmount < 1
                              ? std::string()
                              : dumpJson(recordToJson(pointUsePolicy(param.pointsAmount))).toStdString()},
            {"order_id", param.order.id},
            {"phone", customer ? customerJsonText(customer->phoneNumber) : Json("")},
            {"customer_crm_id", customer ? customer->id.json() : Json()},
            {"restaurant_id", restaurantIdOrNull(*m_stored)},
            {"total_order", param.totalOrder},
            {"numberOfAdults", param.numberOfAdults}};
        const QString sent = dumpJson(body);
        auto posting = frame.post(QUrl(ApiConfig::mockApiPolicy), sent, Json(sent.toStdString()));
        const RestReply reply = co_await std::move(posting);
        // Parsed before the status is looked at, without expectOk, because a refused reply carries
        // the message and the "retry" key that are needed below.
        const Json json = RepositoryFrame::readJson(reply);
        // Anything but an object goes straight to the record reader, so the key look-ups below run
        // on objects only.
        if (!json.is_object())
            co_return recordFromJson<ApplyPolicyResponse>(json);
        if (reply.statusCode == 200)
            co_return recordFromJson<ApplyPolicyResponse>(json);
        // The contains test must come first: reading an absent key of a const Json is undefined.
        // Without a usable message the failure is built from the HTTP reply itself.
        if (!json.contains("message") || json["message"].is_null())
            throw AppException::fromHttpResponse(reply);
        const Json& message = json["message"];
        // A message that is not a string is turned into text instead of failing on its type.
        const QString messageText = message.is_string() ? toQString(message.get<std::string>()) : jsonToText(message);
        // The presence of the key decides, not its value: {"message": "Used up", "retry": false}
        // still ends as a FinalPolicyRefusal with the text "Used up".
        if (json.contains("retry"))
            throw FinalPolicyRefusal(messageText);
        throw fixedFailure(messageText);
    } catch (...) {
        // Takes in what the network, the parsing and the throws above raise, so that each of these
        // failures passes through the one report below.
        failure = std::current_exception();
    }
    // Reached only after a failure, since the successful paths return inside the try block.
    frame.report(RepositoryFrame::failureText(failure));
    // Rethrown from its pointer, the refusal keeps its derived type, which isFinalPolicyRefusal
    // needs at the caller. Other failures are converted to an AppException first.
    if (isFinalPolicyRefusal(failure))
        std::rethrow_exception(failure);
    throw RepositoryFrame::toAppException(failure);
}

QCoro::Task<QString> CustomerRepositoryImpl::getLinkZaloOA() {
    return RepositoryFrame::run(m_client, ErrorLogModel{.action = AppLogAction::getLinkZaloOA},
                                [](RepositoryFrame& frame) -> QCoro::Task<QString> {
                                    auto fetching = frame.get(QUrl(ApiConfig::getLinkZaloOa));
                                    const RestReply reply = co_await std::move(fetching);
                                    RepositoryFrame::expectOk(reply);
                                    const Json json = RepositoryFrame::readJson(reply);
                                    // The link sits two levels deep: {"data": {"data": "abc"}}
                                    // yields "abc". A missing level or one that is not an object
                                    // becomes null, so both look-ups avoid absent keys and the
                                    // type check below deals with the result.
                                    const Json data = json.is_object() && json.contains("data") ? json["data"] : Json();
                                    const Json link = data.is_object() && data.contains("data") ? data["data"] : Json();
                                    // A missing link arrives here as null and fails with "type
                                    // 'null' is not a subtype of type 'String'".
                                    if (!link.is_string())
                                        throw RecordError("type '" + std::string(link.type_name()) +
                                                          "' is not a subtype of type 'String'");
                                    // An empty link has the right type but is of no use, so it
                                    // fails with a message of its own.
                                    if (link.get<std::string>().empty())
                                        throw fixedFailure(QStringLiteral("Không tìm thấy link đăng ký"));
                                    co_return toQString(link.get<std::string>());
                                });
}

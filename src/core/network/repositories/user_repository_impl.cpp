/*
 * Implements staff log-in and the waiter-code check as POST requests run inside a RepositoryFrame,
 * which records, reports and converts their failures. The code check is a plain postRecord call.
 * Log-in has its own body, because it keeps the password and the reply text out of the record,
 * refuses a reply without a token, and reports a success as well as a failure.
 */
#include "core/network/repositories/user_repository_impl.h"

#include "base/config/api_config.h"
#include "base/l10n/l10n.h"
#include "core/network/repository_frame.h"

namespace {

const QString kLoginInterface = QStringLiteral("status: int?\n"
                                               "message: String?\n"
                                               "data: UserModel?\n"
                                               "token: String?\n"
                                               "restaurant: RestaurantModel?\n"
                                               "waiter_id: int?\n"
                                               "question_ratings: List<CustomerRating>\n"
                                               "portraits: List<CustomerPortrait>");
const QString kCheckCodeInterface = QStringLiteral("data: CheckCodeResponseData\n"
                                                   "  checkCode: bool\n"
                                                   "  appCheck: String?");

// A reply without a token signs nobody in: its own message when it has one, else a text of ours.
AppException loginWithoutToken(const Json& reply) {
    // The local text is set first and replaced only by a usable message: {"message": "Locked"}
    // gives "Locked", while an empty string, a number or a reply that is no object keeps the local
    // text.
    AppException failure;
    failure.messageError = S::current().login_without_token();
    const auto message = reply.is_object() ? reply.find("message") : reply.end();
    if (message != reply.end() && message->is_string() && !message->get_ref<const std::string&>().empty())
        failure.messageError = toQString(message->get_ref<const std::string&>());
    return failure;
}

} // namespace

QCoro::Task<LoginResponse> UserRepositoryImpl::login(QString email, QString password) {
    const Json body = {{"email", email.toStdString()}, {"password", password.toStdString()}, {"role", 5}};
    // The form of the request that goes into the error record: the same fields without the
    // password.
    const Json safeRequest = {{"email", email.toStdString()}, {"role", 5}};
    ErrorLogModel record{.action = AppLogAction::login, .modelInterface = kLoginInterface};
    return RepositoryFrame::run(
        m_client, std::move(record), [body, safeRequest](RepositoryFrame& frame) -> QCoro::Task<LoginResponse> {
            auto posting =
                frame.post(QUrl(ApiConfig::login), dumpJson(body), Json(dumpJson(safeRequest).toStdString()));
            const RestReply reply = co_await std::move(posting);
            // Must come before anything that can throw. record() first settles the pending reply,
            // so this overwrite lasts: a later report finds nothing pending and sends [200], not
            // the text with the token.
            if (reply.statusCode == 200)
                frame.record().response = Json::array({reply.statusCode});
            const Json json = RepositoryFrame::readJson(reply);
            RepositoryFrame::expectOk(reply);
            auto result = recordFromJson<LoginResponse>(json);
            // A 200 without a token still fails here, inside the frame, so it is reported like any
            // other failure.
            if (!result.token || result.token->isEmpty())
                throw loginWithoutToken(json);

            // A copy, so the success fields leave the frame's own record alone; it already holds
            // the address, the password-free request and [200].
            ErrorLogModel success = frame.record();
            success.action = AppLogAction::loginSuccess;
            success.waiter = result.user;
            success.errorMessage = QStringLiteral("Đăng nhập mới");
            success.waiterId = result.waiterId;
            frame.client().report(std::move(success));
            co_return result;
        });
}

QCoro::Task<CheckCodeResponse> UserRepositoryImpl::checkCode(QString code) {
    const Json body = {{"code", code.toStdString()}};
    // No request is passed for the record, so the code that was sent does not appear in it.
    return RepositoryFrame::postRecord<CheckCodeResponse>(
        m_client, ErrorLogModel{.action = AppLogAction::checkCodeWaiter, .modelInterface = kCheckCodeInterface},
        QUrl(ApiConfig::qrCode), dumpJson(body));
}

/*
 * Turns failures into the text a person reads plus the outcome that decides what may follow. A
 * failure's text form is matched against an ordered pattern table and shown with a cleaned copy of
 * itself; an HTTP reply gives its own message or, failing that, the text of its status. The free
 * functions at the end let code that holds only an exception_ptr ask for the outcome or the late
 * reply.
 */
#include "core/network/app_exception.h"

#include "base/l10n/l10n.h"
#include "base/records/json.h"

#include <QRegularExpression>

namespace {

const QString kRetry = QStringLiteral("Vui lòng thử lại!");
// Starts with a line break, so the ping text, which adds one of its own, shows a blank line before
// the advice.
const QString kPingAdvice = QStringLiteral("\n⚠️ VUI LÒNG KIỂM TRA RỒI THỬ LẠI:\n") +
                            QStringLiteral("1. MÁY TÍNH BẢNG, kiểm tra đã bắt Wifi Order hay chưa?\n") +
                            QStringLiteral("2. Máy tính thu ngân đã bật, có mạng & hoạt động bình thường\n") +
                            QStringLiteral("👉 Thử rút ra cắm lại dây mạng của máy thu ngân");

struct MessagePattern {
    QStringList needles;
    QString (*text)(const QString& message, const QString& clean);
};

const QList<MessagePattern>& messagePatterns() {
    static const QList<MessagePattern> patterns{
        {{QStringLiteral("unable_to_ping_the_server")},
         [](const QString&, const QString& clean) {
             return QStringLiteral("❌ Không thể ping tới máy chủ\n") + clean + QStringLiteral("\n") + kPingAdvice;
         }},
        {{QStringLiteral("is not a subtype of type")},
         [](const QString& message, const QString&) {
             // Shows the message as it came, where the other patterns show the sanitized copy.
             return QStringLiteral("😭 Lỗi định dạng dữ liệu\n") + message;
         }},
        {{QStringLiteral("network is unreachable")},
         [](const QString&, const QString& clean) {
             return QStringLiteral("🌐 Máy tính bảng không có mạng, vui lòng kết nối lại WIFI Order\n") + clean;
         }},
        {{QStringLiteral("connection failed")},
         [](const QString&, const QString& clean) {
             return QStringLiteral("❌ Kết nối  thất bại \n") + clean;
         }},
        {{QStringLiteral("connection refused")},
         [](const QString&, const QString& clean) {
             return QStringLiteral("❌ Kết nối bị từ chối \n") + clean;
         }},
        {{QStringLiteral("connection timed out"), QStringLiteral("time out")},
         [](const QString&, const QString& clean) {
             return QStringLiteral("⌛️ Hết thời gian kết nối. ") + kRetry + QStringLiteral("\n") + clean;
         }},
        {{QStringLiteral("connection abort")},
         [](const QString&, const QString& clean) {
             return QStringLiteral("❌ Kết nối bị huỷ. ") + kRetry + QStringLiteral("\n") + clean;
         }},
        {{QStringLiteral("reset by peer")},
         [](const QString&, const QString& clean) {
             return QStringLiteral("⚠️ Kết nối bị gián đoạn. ") + kRetry + QStringLiteral("\n") + clean;
         }},
        {{QStringLiteral("no route to host")},
         [](const QString&, const QString& clean) {
             return QStringLiteral("❌ Kết nối máy chủ thất bại.\n") + clean;
         }},
        {{QStringLiteral("connection closed before full header was received")},
         [](const QString&, const QString& clean) {
             return QStringLiteral("❗️ Kết nối bị đóng bất ngờ. Vui lòng thao tác lại.\n") + clean;
         }},
    };
    return patterns;
}

} // namespace

AppException::AppException(std::optional<QString> message, std::optional<int> statusCode)
    : messageError(QStringLiteral("Có lỗi không mong muốn xảy ra\nVui lòng thử lại!")) {
    // A message takes precedence for the text, but the status below sets the outcome either way: a
    // message together with 401 shows the message's text and still ends as loginExpired.
    if (message)
        messageError = getErrorFromMessage(*message);
    else if (statusCode)
        messageError = statusText(*statusCode);
    if (statusCode)
        outcome = statusOutcome(*statusCode);
}

AppException AppException::fromHttpResponse(const RestReply& reply) {
    try {
        const Json body = parseJson(reply.text());
        if (body.is_object()) {
            const auto message = body.find("message");
            // The type is checked before the string is taken, so a missing, empty or non-text
            // "message" falls through to the status text.
            if (message != body.end() && message->is_string() && !message->get_ref<const std::string&>().empty()) {
                AppException exception;
                // Set directly rather than through the constructor, which would replace the
                // server's wording with a pattern's text.
                exception.messageError = toQString(message->get_ref<const std::string&>());
                exception.backEndMessage = exception.messageError;
                exception.outcome = statusOutcome(reply.statusCode);
                return exception;
            }
        }
    } catch (const std::exception&) {
        // Not JSON: the status tells.
    }
    return fromStatusCode(reply.statusCode);
}

AppException AppException::fromStatusCode(int statusCode) {
    return AppException(std::nullopt, statusCode);
}

const char* AppException::what() const noexcept {
    // Rebuilt at each call because messageError is public and may change after construction. The
    // returned pointer holds only until the next call of what() or the end of this object.
    m_what = messageError.toStdString();
    return m_what.c_str();
}

QString AppException::statusText(int statusCode) {
    switch (statusCode) {
    case 400:
        return QStringLiteral("Yêu cầu xấu.");
    case 401:
        return QStringLiteral("Thời gian đăng nhập đã hết, vui lòng đăng xuất và đăng nhập lại.");
    case 403:
        return QStringLiteral("Người dùng không được phép truy cập.");
    case 404:
        return S::current().no_data();
    case 408:
        return S::current().request_timed_out();
    case 423:
        return QStringLiteral("Tài nguyên đang được truy cập bị khóa.");
    case 429:
        return QStringLiteral("Quá nhiều yêu cầu.");
    case 500:
        return QStringLiteral("Lỗi 500");
    case 502:
        return QStringLiteral("Sự cố phía máy chủ");
    case 503:
        return QStringLiteral("Yêu cầu không có sẵn");
    default:
        return QStringLiteral("Có lỗi xảy ra, vui lòng thử lại!");
    }
}

// Only 401 is singled out, so a 500 gives refused here too. An outcome of unknown has to be set by
// code that knows the request was changing data.
CallOutcome AppException::statusOutcome(int statusCode) {
    return statusCode == 401 ? CallOutcome::loginExpired : CallOutcome::refused;
}

// Matching uses the lower-cased copy, while the pattern gets the original, so the shown text keeps
// its case. When nothing matches, the message is dropped and a general text is returned.
QString AppException::getErrorFromMessage(const QString& message) {
    const QString lower = message.toLower();
    for (const MessagePattern& pattern : messagePatterns()) {
        for (const QString& needle : pattern.needles) {
            if (lower.contains(needle))
                return pattern.text(message, sanitize(message));
        }
    }
    return QStringLiteral("Có lỗi không mong muốn xảy ra. Vui lòng thử lại!");
}

QString AppException::sanitize(const QString& message) {
    // Makes \s and \d follow Unicode, so a no-break space also counts as white space.
    constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression addressAndPort(QStringLiteral(R"(,?\s*address\s*=\s*[^,]+,\s*port\s*=\s*\d+)"),
                                                   unicode);
    static const QRegularExpression requestAddress(QStringLiteral(R"(,?\s*uri=\S+)"), unicode);
    static const QRegularExpression whiteSpace(QStringLiteral(R"(\s+)"), unicode);
    QString clean = message;
    // Removes the wrapping that the network exceptions add: "ClientException with Connection
    // refused, uri=<address>" becomes "Connection refused".
    clean.remove(QStringLiteral("ClientException with "));
    clean.remove(QStringLiteral("SocketException:"));
    clean.remove(addressAndPort);
    clean.remove(requestAddress);
    // Runs after the removals, since they can leave double or outer spaces behind. Line breaks
    // become spaces as well.
    clean = clean.replace(whiteSpace, QStringLiteral(" ")).trimmed();
    // The cut counts UTF-16 units and comes last, so removed parts do not use up the limit. A text
    // of 130 units ends as its first 100 plus "...", 103 in all.
    if (clean.size() > 100)
        clean = clean.left(100) + QStringLiteral("...");
    return clean;
}

// Rethrowing is the way to look inside an exception_ptr. A null one must not be rethrown, so it is
// checked first and gives false, as does an exception of another type.
bool isUnknownOutcome(const std::exception_ptr& failure) {
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppException& exception) {
        return exception.outcomeUnknown();
    } catch (...) {
    }
    return false;
}

bool isDeclined(const std::exception_ptr& failure) {
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppException& exception) {
        return exception.outcome == CallOutcome::declined;
    } catch (...) {
    }
    return false;
}

// Returns a shared pointer of its own, so the late reply can outlive the exception that carried
// it.
std::shared_ptr<LateReply> lateReplyOf(const std::exception_ptr& failure) {
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppException& exception) {
        return exception.lateReply;
    } catch (...) {
    }
    return nullptr;
}

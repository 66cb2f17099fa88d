/*
 * Sends a support ticket and its attachments as one multipart POST. createTicket resolves the
 * address through the REST client and hands everything to upload, which talks to
 * QNetworkAccessManager directly. upload builds the text parts, opens every file, sends the form
 * and waits for the end of the transfer. The form owns the open files and has to live until the
 * reply is finished. Failures leave as AppException, whether they come from a file, the network or
 * the server.
 */
#include "core/network/repositories/ticket_repository_impl.h"

#include "base/config/api_config.h"
#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"
#include "core/network/rest_reply.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace {

// A file name as it may stand inside a quoted header value: quotes and line breaks would end it early.
QString headerSafeFileName(const QString& path) {
    // Only the last part of the path is sent, so the local folders stay out of the request. A file
    // called a"b.png goes out as a_b.png.
    QString name = QFileInfo(path).fileName();
    for (QChar& c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char('_');
    }
    return name;
}

// The name is put between the quotes as it stands, so it must be a plain literal like those used
// below; free text belongs in value, which is sent as UTF-8.
QHttpPart textPart(const QString& name, const QString& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    return part;
}

// A missing id is sent as the word null, the same form the restaurant queries use.
QString ticketRestaurantId(const StoredDataSource& stored) {
    const auto id = stored.restaurantId();
    return id ? QString::number(*id) : QStringLiteral("null");
}

// All arguments are held by value in the coroutine frame, since they are used across the wait for
// the network.
QCoro::Task<void> upload(QUrl address, std::shared_ptr<StoredDataSource> stored, QString description,
                         std::optional<DateTime> dateOfWish, QStringList files, QString name,
                         std::chrono::milliseconds stallTimeout) {
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    form->append(textPart(QStringLiteral("name"), name));
    form->append(textPart(QStringLiteral("description"), description));
    // The field is present even without a date, and its value is then empty.
    form->append(textPart(QStringLiteral("dateofwish"), dateOfWish ? dateOfWish->toText().left(10) : QString()));
    form->append(textPart(QStringLiteral("restaurant_id"), ticketRestaurantId(*stored)));
    for (const QString& path : files) {
        // Parented to the form, which closes and deletes the file when it goes. That also covers
        // the throw below: the files opened before are released, and nothing has been sent yet.
        auto* file = new QFile(path, form.get());
        if (!file->open(QIODevice::ReadOnly))
            throw AppException(
                S::current().cannotOpenFile(path + QStringLiteral(" (") + file->errorString() + QLatin1Char(')')));
        QHttpPart part;
        part.setHeader(
            QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"attachments[]\"; filename=\"%1\"").arg(headerSafeFileName(path)));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        part.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        // The part only points to the device and does not own it. The contents are read during the
        // transfer, so the file has to stay open until the reply ends.
        part.setBodyDevice(file);
        form->append(part);
    }

    QNetworkRequest request{address};
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer " + stored->token().toUtf8());
    // A redirect could carry the token to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt would quote the boundary; the server expects it bare.
    request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=" + form->boundary());
    // Ends an upload during which nothing moves, in either direction, for that long.
    request.setTransferTimeout(int(stallTimeout.count()));
    // Declared after the form and before the reply, because locals are destroyed in reverse: first
    // the reply, then the manager, then the form with the files the reply may still be reading.
    QNetworkAccessManager client;
    std::unique_ptr<QNetworkReply> reply(client.post(request, form.get()));
    auto watched = qCoro(reply.get());
    auto finishing = watched.waitForFinished();
    co_await std::move(finishing);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status attribute means that no HTTP answer arrived, so the cause is in the reply's
    // network error.
    if (!status.isValid()) {
        // A transfer timeout aborts the request, which Qt reports as a cancelled operation; both
        // codes therefore lead to the message about a stalled upload.
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
            AppException stalled;
            stalled.messageError = S::current().ticket_send_stalled();
            throw stalled;
        }
        throw AppException(reply->errorString());
    }
    RestReply answer{.statusCode = status.toInt(), .body = reply->readAll()};
    for (const auto& [header, value] : reply->rawHeaderPairs())
        answer.headers.append({header, value});
    // Success is exactly 200. Another success code such as 201 also throws, and so does a redirect
    // such as 302, which arrives here because it is not followed.
    if (answer.statusCode != 200)
        throw AppException::fromHttpResponse(answer);
}

} // namespace

QCoro::Task<void> TicketRepositoryImpl::createTicket(QString description, std::optional<DateTime> dateOfWish,
                                                     QStringList files, QString name) {
    // The await stands inside the try as well, because an exception thrown in the upload coroutine
    // is raised again at that point.
    try {
        auto task = upload(m_client->resolve(QUrl(ApiConfig::createTicket)), m_stored, std::move(description),
                           std::move(dateOfWish), std::move(files), std::move(name), m_stallTimeout);
        co_await std::move(task);
    } catch (const AppException&) {
        // Passed on unchanged, so the status and message chosen in upload reach the caller.
        throw;
    } catch (const std::exception& error) {
        // Other standard exceptions keep only their text, which lets callers handle a single
        // exception type.
        throw AppException(QString::fromUtf8(error.what()));
    }
}

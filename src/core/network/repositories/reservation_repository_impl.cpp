/*
 * Lists, synchronises, reads and updates reservations, each through a request run in a
 * RepositoryFrame with its own log record. The addresses and bodies come from the small helpers at
 * the top, and the replies go through member and readReservation, which raise RecordError when the
 * JSON has the wrong shape. Fetching the list first runs the synchronisation for the same
 * restaurant and days. The received JSON travels with each reservation that is read, and an update
 * builds its body on it.
 */
#include "core/network/repositories/reservation_repository_impl.h"

#include "base/config/api_config.h"
#include "base/records/value_codec.h"
#include "core/network/api_url.h"
#include "core/network/repository_frame.h"

namespace {

// Keeps the first ten characters, the length of a day written like 2024-05-01, so the time of day
// does not reach the server.
QString dayText(const DateTime& day) {
    return day.toText().left(10);
}

// The body of the synchronisation request. It carries the same keys and day texts as paramQuery,
// so both requests cover the same range; change the two together. Here the restaurant id stays a
// JSON number, while the query needs it as text.
Json paramJson(const GetReservationParam& param) {
    return {{"restaurant_id", param.restaurantId},
            {"reservation_date_start", dayText(param.start).toStdString()},
            {"reservation_date_end", dayText(param.end).toStdString()}};
}

QueryItems paramQuery(const GetReservationParam& param) {
    return {{QStringLiteral("restaurant_id"), QString::number(param.restaurantId)},
            {QStringLiteral("reservation_date_start"), dayText(param.start)},
            {QStringLiteral("reservation_date_end"), dayText(param.end)}};
}

// The member of an object; a missing member or a value that is no object fails as a malformed reply.
const Json& member(const Json& object, const char* key) {
    if (!object.is_object())
        throw RecordError("type '" + std::string(object.type_name()) +
                          "' is not a subtype of type 'Map<String, dynamic>'");
    // Static because the function returns a reference, which must stay valid after the call.
    static const Json null;
    // A missing key gives null here and fails only when the next reader looks at it. For the reply
    // {} the inner member(json, "data") returns null, and the outer member then throws with the
    // type name 'null'.
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

ReservationModel readReservation(const Json& object) {
    if (!object.is_object())
        throw RecordError("type '" + std::string(object.type_name()) +
                          "' is not a subtype of type 'Map<String, dynamic>'");
    ReservationModel reservation = recordFromJson<ReservationModel>(object);
    // Keeps the whole received object beside the typed fields. updateReservation starts from it,
    // so keys that the model does not read are still sent back.
    reservation.rawData = JsonMap(object);
    return reservation;
}

} // namespace

// Throws if the synchronisation, the request or the reading fails. The lambda captures this in
// order to call checkReservationSync, so the repository must outlive the returned task.
QCoro::Task<QList<ReservationModel>> ReservationRepositoryImpl::getReservations(GetReservationParam param) {
    const QUrl url = urlWithQuery(ApiConfig::reservation, paramQuery(param));
    return RepositoryFrame::run(m_client, ErrorLogModel{.action = AppLogAction::getReservations},
                                [this, url, param](RepositoryFrame& frame) -> QCoro::Task<QList<ReservationModel>> {
                                    // The list address goes into the record before the
                                    // synchronisation, so it is already there if that step throws
                                    // and the GET is never made.
                                    frame.record().api = frame.client().resolve(url).toString();
                                    auto sync = checkReservationSync(param);
                                    // Awaited before the list is requested, so the list is read
                                    // after the synchronisation has answered. Its bool is dropped:
                                    // false still leads to the fetch, whereas an exception ends
                                    // the call here.
                                    co_await std::move(sync);
                                    auto fetching = frame.get(url);
                                    const RestReply reply = co_await std::move(fetching);
                                    RepositoryFrame::expectOk(reply);
                                    // Must stay a named local, because list below is a reference
                                    // into it.
                                    const Json json = RepositoryFrame::readJson(reply);
                                    const Json& list = member(member(json, "data"), "data");
                                    if (!list.is_array())
                                        throw RecordError("type '" + std::string(list.type_name()) +
                                                          "' is not a subtype of type 'List<dynamic>'");
                                    QList<ReservationModel> reservations;
                                    // An empty array gives an empty list. One entry that is no
                                    // object throws and fails the whole call, so callers do not
                                    // get a silently shortened list.
                                    for (const Json& object : list)
                                        reservations << readReservation(object);
                                    co_return reservations;
                                });
}

// The outcome is judged twice: first by the HTTP reply, then by the "status" inside "data". Only
// an inner number equal to 200 leads to the bool in data.data.
QCoro::Task<bool> ReservationRepositoryImpl::checkReservationSync(GetReservationParam param) {
    const QString sent = dumpJson(paramJson(param));
    return RepositoryFrame::run(
        m_client, ErrorLogModel{.action = AppLogAction::checkReservationSync, .modelInterface = QStringLiteral("bool")},
        [sent](RepositoryFrame& frame) -> QCoro::Task<bool> {
            // The last argument wraps the body text as a single JSON string, not as an object.
            auto posting = frame.post(QUrl(ApiConfig::reservationSync), sent, Json(sent.toStdString()));
            const RestReply reply = co_await std::move(posting);
            RepositoryFrame::expectOk(reply);
            const Json json = RepositoryFrame::readJson(reply);
            const Json& data = member(json, "data");
            const Json& status = member(data, "status");
            if (status.is_number() && status == 200) {
                const Json& synced = member(data, "data");
                if (!synced.is_boolean())
                    throw RecordError("type '" + std::string(synced.type_name()) + "' is not a subtype of type 'bool'");
                co_return synced.get<bool>();
            }
            // No status reads as one outside the table of status texts.
            if (status.is_null())
                throw AppException::fromStatusCode(0);
            // The inner status becomes the failure although the HTTP reply itself passed:
            // {"data":{"status":404}} raises the exception for 404.
            throw AppException::fromStatusCode(ValueCodec<int>::read(status, "status"));
        });
}

// Sends the reservation as a PUT and gives back the model it was handed, without reading the reply
// body. The returned copy therefore still has the rawData it came in with, not the values just
// sent.
QCoro::Task<ReservationModel> ReservationRepositoryImpl::updateReservation(JsonValue reservationId,
                                                                           ReservationModel reservation) {
    // A string id is taken as its bare content, so that no JSON quotes can end up in the path;
    // other kinds go through toText.
    const QUrl url = urlWithPath(ApiConfig::reservationStatus,
                                 {reservationId.json().is_string() ? toQString(reservationId.json().get<std::string>())
                                                                   : reservationId.toText()});
    // Starts from the object as it was received, or from an empty one for a reservation without
    // it. The assignments below then overwrite the edited keys, so they win over the old values.
    Json body = reservation.rawData ? reservation.rawData->json() : Json::object();
    // The status goes out as text, so 2 is sent as "2".
    body["status"] = QString::number(reservation.status).toStdString();
    body["status_name"] = reservation.statusName.toStdString();
    // A reservation without a table sends an explicit null, which replaces any table name left in
    // the received object.
    body["table"] = reservation.table ? Json(reservation.table->toStdString()) : Json();
    body["table_id"] = Json(std::vector<qint64>(reservation.tableId.begin(), reservation.tableId.end()));
    body["is_update"] = false;
    const QString sent = dumpJson(body);
    return RepositoryFrame::run(m_client, ErrorLogModel{.action = AppLogAction::updateReservation},
                                [url, sent, reservation](RepositoryFrame& frame) -> QCoro::Task<ReservationModel> {
                                    auto putting = frame.put(url, sent, Json(sent.toStdString()));
                                    RepositoryFrame::expectOk(co_await std::move(putting));
                                    co_return reservation;
                                });
}

// Yields a filled optional or throws: a reply without the inner "data" object fails in member or
// readReservation and does not come back as an empty optional.
QCoro::Task<std::optional<ReservationModel>> ReservationRepositoryImpl::getReservationById(QString reservationId) {
    const QUrl url = urlWithPath(ApiConfig::reservationDetail, {reservationId});
    return RepositoryFrame::run(m_client, ErrorLogModel{.action = AppLogAction::getReservations},
                                [url](RepositoryFrame& frame) -> QCoro::Task<std::optional<ReservationModel>> {
                                    auto fetching = frame.get(url);
                                    const RestReply reply = co_await std::move(fetching);
                                    RepositoryFrame::expectOk(reply);
                                    // The parsed reply is a temporary that lives until the end of
                                    // this statement, long enough because readReservation returns
                                    // its own copy.
                                    co_return readReservation(
                                        member(member(RepositoryFrame::readJson(reply), "data"), "data"));
                                });
}

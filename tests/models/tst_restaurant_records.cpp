/*
 * Checks how JSON becomes records and goes back to JSON, which releases are offered to a
 * restaurant, and what error logs look like when written. The read-and-write cases are data rows
 * holding a model name, an input and an expected JSON text; the name picks a converter from one
 * shared table, so a new model needs a table entry as well as rows. The other tests read or fill a
 * record directly and compare its fields, its text form or its written JSON. No test depends on a
 * record left behind by another.
 */
#include "models/app_update_model.h"
#include "models/error_log_model.h"
#include "models/responses/check_code_response.h"
#include "models/responses/login_response.h"
#include "models/restaurant_config_model.h"
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

using namespace zanthor::test;

namespace {

// The keys must be spelled exactly like the model names in the first column of the data rows. The
// table is a function-local static, so it is built on the first call and the returned reference
// stays valid for the tests that follow.
const RecordTable& restaurantRecords() {
    static const RecordTable table{
        {"UserModel", roundTrip<UserModel>()},
        {"RestaurantModel", roundTrip<RestaurantModel>()},
        {"LoginResponse", roundTrip<LoginResponse>()},
        {"CheckCodeResponse", roundTrip<CheckCodeResponse>()},
        {"RestaurantConfigModel", roundTrip<RestaurantConfigModel>()},
        {"BrandConfig", roundTrip<BrandConfig>()},
        {"AppUpdateModel", roundTrip<AppUpdateModel>()},
    };
    return table;
}

// The written form of a payment server when the input names none: the object is still there, with
// port 6379 and null credentials, rather than a null in its place.
const char* const kEmptyServer = R"({"host":"","port":6379,"username":null,"password":null})";

// Builds the expected text for restaurant 9 with its other fields at their fallbacks, such as null
// for the name, false for pos_status and 0 for area_status. The text stops right after the
// redis_production key, so the tail has to begin with that key's value. The result is still open
// at that point unless the tail closes it; the callers append the two last flags and the closing
// brace.
QString restaurantWith(const QString& tail) {
    return QStringLiteral(R"({"id":9,"name":null,"description":null,"address":null,"table_status":null,)"
                          R"("current_status":null,"image":null,"logo":null,"pos_status":false,"area_status":0,)"
                          R"("o2o_status":false,"url_server_o2o":"","redis_production":)") +
           tail;
}

// A login with user, restaurant, ratings and portraits filled in. The ports 6380 (payment server)
// and 6390 (top level) differ from each other and from the fallback 6379, so a dropped or swapped
// port shows up. The second rating leaves out max_star, which puts a partly filled entry into the
// round trip.
const char* const kFullLogin =
    R"({"status": 200, "message": "OK", )"
    R"("data": {"id": 4, "name": "Hoa", "email": "hoa@example.vn", "username": "hoa", "status": 1, "myrole": "waiter"}, )"
    R"("token": "tok-123", "restaurant": {"id": 9, "name": "Quán Một", "pos_status": true, "area_status": 2, )"
    R"("o2o_status": true, "url_server_o2o": "https://chat.example.vn", )"
    R"("redis_production": {"host": "pay.example.vn", "port": 6380, "username": "u", "password": "pw-secret"}, )"
    R"("reservation_status": true, "invoice_status": true}, )"
    R"("waiter_id": 17, )"
    R"("question_ratings": [{"key": 1, "name": "Món ăn", "max_star": 5}, {"key": 2, "name": "Phục vụ"}], )"
    R"("portraits": [{"key": "family", "value": "Gia đình"}, {"key": "office", "value": "Văn phòng"}], )"
    R"("redis_port": 6390})";

const char* const kRelease = R"({"version": "V3.1.0", "time_release": "2024-06-01 08:00:00"})";

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot with the same name before the suffix. Rename such a pair together, or the test loses its
// rows.
class RestaurantRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the model name, the input and the expected text, in the order of the columns
    // added first. Expected texts list the keys in the order the record writes them.
    void readAndWrite_data() {
        addReadAndWriteColumns();

        // Fields missing from the input are written as null instead of being left out, so the
        // output has the same keys whatever the input held. The given applied value 2 comes back
        // unchanged.
        QTest::newRow("user") << "UserModel"
                              << R"({"id": 4, "name": "Hoa", "applied": 2})"
                              << R"({"id":4,"name":"Hoa","email":null,"phone":null,"username":null,"image":null,)"
                                 R"("address":null,"status":null,"applied":2,"myrole":null,"mystatus":null})";
        QTest::newRow("user without id") << "UserModel"
                                         << R"({"name": "Hoa"})"
                                         << "";
        // An explicit null counts like a missing field here: pos_status is null in the input and
        // false in the output, the same value that restaurantWith expects for the flags no input
        // mentions.
        QTest::newRow("restaurant without payment server")
            << "RestaurantModel"
            << R"({"id": 9, "url_server_o2o": null, "pos_status": null})"
            << restaurantWith(kEmptyServer) + R"(,"reservation_status":false,"invoice_status":false})";
        // Fallbacks work per field inside the nested object as well: the given host is kept while
        // the missing port becomes 6379 and the credentials null.
        QTest::newRow("payment server with only a host")
            << "RestaurantModel"
            << R"({"id": 9, "redis_production": {"host": "10.0.0.2"}})"
            << restaurantWith(R"({"host":"10.0.0.2","port":6379,"username":null,"password":null})") +
                   R"(,"reservation_status":false,"invoice_status":false})";
        QTest::newRow("kitchen display as 1") << "RestaurantModel"
                                              << R"({"id": 9, "pos_status": 1})"
                                              << "";
        QTest::newRow("area status as text") << "RestaurantModel"
                                             << R"({"id": 9, "area_status": "2"})"
                                             << "";
        QTest::newRow("payment port as text") << "RestaurantModel"
                                              << R"({"id": 9, "redis_production": {"port": "6379"}})"
                                              << "";
        // A null redis_port turns into 6379, while missing lists are written as empty lists and a
        // missing restaurant as null. Code reading a login can therefore loop over ratings and
        // portraits at once but has to check the restaurant first.
        QTest::newRow("login without restaurant or port")
            << "LoginResponse"
            << R"({"status": 200, "redis_port": null})"
            << R"({"status":200,"message":null,"data":null,"token":null,"restaurant":null,"waiter_id":null,)"
               R"("question_ratings":[],"portraits":[],"redis_port":6379})";
        QTest::newRow("login, user without id") << "LoginResponse"
                                                << R"({"data": {"name": "Hoa"}})"
                                                << "";
        // A null data means that there is no user, and the rest of the login is still read: the
        // token survives and data is written back as null.
        QTest::newRow("login, user null") << "LoginResponse"
                                          << R"({"data": null, "token": "t"})"
                                          << R"({"status":null,"message":null,"data":null,"token":"t",)"
                                             R"("restaurant":null,"waiter_id":null,"question_ratings":[],)"
                                             R"("portraits":[],"redis_port":6379})";
        QTest::newRow("login, portrait not an object") << "LoginResponse"
                                                       << R"({"portraits": ["a"]})"
                                                       << "";
        // A refused check is still a complete answer: checkCode stays false, and the appCheck that
        // was not sent is written as null.
        QTest::newRow("code check refused") << "CheckCodeResponse"
                                            << R"({"data": {"checkCode": false}})"
                                            << R"({"data":{"checkCode":false,"appCheck":null}})";
        QTest::newRow("code check, data null") << "CheckCodeResponse"
                                               << R"({"data": null})"
                                               << "";
        QTest::newRow("code check from nothing") << "CheckCodeResponse"
                                                 << "{}"
                                                 << "";
        QTest::newRow("code check, flag missing") << "CheckCodeResponse"
                                                  << R"({"data": {}})"
                                                  << "";

        // The five given fields are enough. Of the others, is_local and active become null, but
        // tags becomes a text, so the optional fields do not share one fallback.
        QTest::newRow("configuration without tags")
            << "RestaurantConfigModel"
            << R"({"address": "1 Lê Lợi", "ip": "http://10.0.0.5:8000", "name": "Quán Một", "order_online": true,)"
               R"( "style": 3})"
            << R"({"address":"1 Lê Lợi","ip":"http://10.0.0.5:8000","name":"Quán Một","order_online":true,)"
               R"("style":3,"is_local":null,"active":null,"tags":""})";
        QTest::newRow("configuration without style")
            << "RestaurantConfigModel"
            << R"({"address": "a", "ip": "b", "name": "c", "order_online": true})"
            << "";
        QTest::newRow("configuration, online selling null")
            << "RestaurantConfigModel"
            << R"({"address": "a", "ip": "b", "name": "c", "order_online": null, "style": 1})"
            << "";
        QTest::newRow("brand without locations") << "BrandConfig"
                                                 << R"({"brand": "Fistrel"})"
                                                 << R"({"brand":"Fistrel","locations":[]})";
        // A brand has no field it insists on: an empty object gives a record with an empty list of
        // locations.
        QTest::newRow("brand from nothing") << "BrandConfig"
                                            << "{}"
                                            << R"({"brand":"","locations":[]})";
        // The fallback reaches into list entries: a location with just a key is kept, and its name
        // is filled in on writing.
        QTest::newRow("brand with a location") << "BrandConfig"
                                               << R"({"brand": "Fistrel", "locations": [{"key": "hn"}]})"
                                               << R"({"brand":"Fistrel","locations":[{"key":"hn","name":""}]})";

        // Besides the reformatted time, this pins the fallbacks of a release: active is true,
        // version_code is 0, only is an empty list and is_required is false. A release that says
        // nothing about active thus counts as switched on.
        QTest::newRow("release, space between date and time")
            << "AppUpdateModel" << kRelease
            << R"({"version":"V3.1.0","note":"","apk_link":"","windows_link":"",)"
               R"("time_release":"2024-06-01T08:00:00.000","active":true,"version_code":0,"only":[],)"
               R"("is_required":false})";
        // The nine fraction digits are rounded to six, not cut: .123456789 becomes .123457, where
        // cutting would give .123456. The Z is kept, so this time stays in UTC, unlike the
        // zoneless ones. A null active reads as true, just like a missing one.
        QTest::newRow("release, Firestore timestamp")
            << "AppUpdateModel"
            << R"({"version": "V3.1.0", "time_release": {"timestampValue": "2024-06-01T01:00:00.123456789Z"},)"
               R"( "active": null, "only": [5, "7"]})"
            << R"({"version":"V3.1.0","note":"","apk_link":"","windows_link":"",)"
               R"("time_release":"2024-06-01T01:00:00.123457Z","active":true,"version_code":0,"only":[5,"7"],)"
               R"("is_required":false})";
        // The entries of only are carried through untouched, even a null or an object, so the
        // record itself does not filter them; what counts as a match is left to checkEnable. A
        // date without a time becomes midnight.
        QTest::newRow("release, limits taken as they come")
            << "AppUpdateModel"
            << R"({"version": "V4", "time_release": "2024-06-01", "only": [null, {"id": 7}]})"
            << R"({"version":"V4","note":"","apk_link":"","windows_link":"","time_release":"2024-06-01T00:00:00.000",)"
               R"("active":true,"version_code":0,"only":[null,{"id":7}],"is_required":false})";
        QTest::newRow("release, limits not a list") << "AppUpdateModel"
                                                    << R"({"version": "V4", "time_release": "2024-06-01", "only": 7})"
                                                    << "";
        QTest::newRow("release without time") << "AppUpdateModel"
                                              << R"({"version": "V3.1.0"})"
                                              << "";
        QTest::newRow("release, day/month/year") << "AppUpdateModel"
                                                 << R"({"version": "V3.1.0", "time_release": "01/06/2024"})"
                                                 << "";
        QTest::newRow("release, bad Firestore timestamp")
            << "AppUpdateModel"
            << R"({"version": "V3.1.0", "time_release": {"timestampValue": "soon"}})"
            << "";
        QTest::newRow("release without version") << "AppUpdateModel"
                                                 << R"({"time_release": "2024-06-01"})"
                                                 << "";
    }
    // Qt Test calls this once per row above; the shared helper gets the table so that it can look
    // up the row's model.
    void readAndWrite() { checkReadAndWrite(restaurantRecords()); }

    // Reads the full login, spot-checks values from each nested part, then writes it and reads it
    // again. The second read has to equal the first, so a field lost in writing is noticed as long
    // as the comparison covers it.
    void fullLoginRoundTrip() {
        const auto login = read<LoginResponse>(kFullLogin);
        QCOMPARE(login.user->id, 4);
        QCOMPARE(login.restaurant->redisGatewayPayment.port, 6380);
        QCOMPARE(login.customerPortraits.size(), 2);
        QCOMPARE(login.questionRatings[1].name, QStringLiteral("Phục vụ"));
        QCOMPARE(login.redisPort, 6390);
        const Json written = recordToJson(login);
        QCOMPARE(recordFromJson<LoginResponse>(written), login);
        // The expected order is not alphabetical, so this also needs a Json type that iterates in
        // the order of writing; one that sorts its keys would fail here.
        QStringList keys;
        for (const auto& [key, value] : written.items())
            keys << QString::fromStdString(key);
        QCOMPARE(keys, QStringList({"status", "message", "data", "token", "restaurant", "waiter_id", "question_ratings",
                                    "portraits", "redis_port"}));
    }

    // The text form must leave out the secret values and also their labels. Searching for the bare
    // words token and password means that a new field with either word in its printed name fails
    // this test too. The payment server is checked inside the login and on its own, since it can
    // be printed either way.
    void secretsStayOutOfTextForms() {
        const auto login = read<LoginResponse>(kFullLogin);
        const QString text = recordToString(login);
        QVERIFY(text.startsWith(QStringLiteral("LoginResponse(status: 200, message: OK, user: UserModel(id: 4")));
        QVERIFY(!text.contains(QStringLiteral("tok-123")));
        QVERIFY(!text.contains(QStringLiteral("token")));
        QVERIFY(!text.contains(QStringLiteral("pw-secret")));
        QVERIFY(!text.contains(QStringLiteral("password")));
        QVERIFY(text.contains(
            QStringLiteral("redisGatewayPayment: RedisGatewayPayment(host: pay.example.vn, port: 6380, username: u)")));
        QVERIFY(!recordToString(login.restaurant->redisGatewayPayment).contains(QStringLiteral("pw-secret")));
    }

    // The host decides: a port and a password without a host still leave the server empty, and so
    // does the fallback port. A host alone makes it non-empty.
    void paymentServerEmptiness() {
        QVERIFY(read<RestaurantModel>(R"({"id": 1})").redisGatewayPayment.isEmpty());
        QVERIFY(read<RestaurantModel>(R"({"id": 1, "redis_production": {"port": 1, "password": "p"}})")
                    .redisGatewayPayment.isEmpty());
        QVERIFY(
            !read<RestaurantModel>(R"({"id": 1, "redis_production": {"host": "h"}})").redisGatewayPayment.isEmpty());
    }

    // The rows take V3.0.2 as the app's own version text and 89 as its own build number, so they
    // hold just as long as the app under test reports these. A release must differ in text and
    // have a higher build: V3.0.2 with 95 and V3.0.3 with 89 are both turned down, V3.0.3 with 90
    // is offered. The restaurant id -1 stands for no login.
    void releaseOffered_data() {
        QTest::addColumn<QString>("release");
        QTest::addColumn<qint64>("restaurant");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("offeredOnWindows");
        QTest::newRow("own version text")
            << R"({"version": "V3.0.2", "version_code": 95})" << qint64(1) << false << false;
        QTest::newRow("own build number")
            << R"({"version": "V3.0.3", "version_code": 89})" << qint64(1) << false << false;
        QTest::newRow("newer with installer")
            << R"({"version": "V3.0.3", "version_code": 90, "windows_link": "https://x/s.exe"})" << qint64(1) << true
            << true;
        // The same release as before without windows_link: it is offered in general but not on
        // Windows, which is the difference between the two checks.
        QTest::newRow("newer without installer")
            << R"({"version": "V3.0.3", "version_code": 90})" << qint64(1) << true << false;
        QTest::newRow("switched off")
            << R"({"version": "V4", "version_code": 200, "active": false, "windows_link": "w"})" << qint64(1) << false
            << false;
        // A non-empty only list limits the release to the ids in it. Restaurant 7 is in [5, 7], so
        // it gets the offer; the next row asks with -1 and does not.
        QTest::newRow("limited, kept restaurant listed")
            << R"({"version": "V4", "version_code": 200, "only": [5, 7], "windows_link": "w"})" << qint64(7) << true
            << true;
        QTest::newRow("limited, no login")
            << R"({"version": "V4", "version_code": 200, "only": [5, 7], "windows_link": "w"})" << qint64(-1) << false
            << false;
        QTest::newRow("limited, id as text does not match")
            << R"({"version": "V4", "version_code": 200, "only": ["7"], "windows_link": "w"})" << qint64(7) << false
            << false;
        // 18446744073709551615 is 2^64 - 1. Forced into a signed 64-bit number it would become -1,
        // the id used for no login, and the release would be offered to someone who is not logged
        // in.
        QTest::newRow("limited, id beyond 64 bits never wraps onto no login")
            << R"({"version": "V4", "version_code": 200, "only": [18446744073709551615], "windows_link": "w"})"
            << qint64(-1) << false << false;
        // Numbers are matched by value, not by JSON type: 7.0 matches restaurant 7, while the text
        // "7" two rows up does not.
        QTest::newRow("limited, id as real matches")
            << R"({"version": "V4", "version_code": 200, "only": [7.0], "windows_link": "w"})" << qint64(7) << true
            << true;
    }
    void releaseOffered() {
        QFETCH(QString, release);
        QFETCH(qint64, restaurant);
        QFETCH(bool, offered);
        QFETCH(bool, offeredOnWindows);
        Json fields = Json::parse(release.toStdString());
        // The rows leave out the release time because it plays no part in the decision; it is
        // added here so that the record can be read.
        fields["time_release"] = "2024-06-01";
        const auto model = recordFromJson<AppUpdateModel>(fields);
        QCOMPARE(model.checkEnable(restaurant), offered);
        QCOMPARE(model.checkEnableWindows(restaurant), offeredOnWindows);
    }

    // The two flags differ in each case, so swapped fields would be noticed. The extra parentheses
    // keep the comma inside the braces from splitting the macro's arguments.
    void updateResultText() {
        QCOMPARE((AppUpdateResult{true, false}).toString(), QStringLiteral("isEnable: true | isRequired: false"));
        QCOMPARE((AppUpdateResult{false, true}).toString(), QStringLiteral("isEnable: false | isRequired: true"));
    }

    // Compares the dumped text rather than parsed JSON, which pins the key order and shows that
    // unset fields are written as null, not skipped.
    void errorLogWithActionOnly() {
        ErrorLogModel log;
        log.action = AppLogAction::getCategory;
        QCOMPARE(toQString(recordToJson(log).dump()),
                 QStringLiteral(R"({"action":"PC-getCategory","waiter":null,"ip_config":null,"ip_network":null,)"
                                R"("wifi_name":null,"error_message":null,"create_at":null,"order":null,"api":null,)"
                                R"("request":null,"response":null,"model_interface":null,"app_version":null,)"
                                R"("device_id":null,"waiter_id":null,"make_device_id":null})"));
    }

    // The written name cannot be derived from the enumerator: processOrder becomes "PC-Gọi món",
    // while pingPrinter becomes "PC-pingPrinter". The column holds an int, so the rows pass an
    // index and the test casts it back.
    void errorLogActionNames_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("written");
        QTest::newRow("processOrder") << enumIndex(AppLogAction::processOrder) << "PC-Gọi món";
        QTest::newRow("paymentSlipClose") << enumIndex(AppLogAction::paymentSlipClose) << "PC-Close paymentSlip";
        QTest::newRow("getOrderToOnline") << enumIndex(AppLogAction::getOrderToOnline) << "PC-O2O - getOrderToOnline";
        QTest::newRow("pingPrinter") << enumIndex(AppLogAction::pingPrinter) << "PC-pingPrinter";
    }
    void errorLogActionNames() {
        QFETCH(int, action);
        QFETCH(QString, written);
        ErrorLogModel log;
        log.action = AppLogAction(action);
        QCOMPARE(toQString(recordToJson(log)["action"].get<std::string>()), written);
    }

    // Nested records must be written exactly as they are on their own, and request and response
    // can hold any JSON shape, here an object and an array. The local time is written without a
    // zone.
    void errorLogFilled() {
        ErrorLogModel log;
        log.action = AppLogAction::login;
        log.waiter = read<UserModel>(R"({"id": 4, "name": "Hoa"})");
        log.order = read<OrderModel>(R"({"id": 31, "name": "Bàn 2"})");
        log.api = QStringLiteral("http://10.0.0.5/v1/login");
        log.request = JsonValue(Json::parse(R"({"username": "hoa"})"));
        log.response = JsonValue(Json::parse(R"([500, "Lỗi"])"));
        log.createAt = DateTime::local(2024, 6, 1, 8, 30);
        log.waiterId = 17;
        const Json written = recordToJson(log);
        QCOMPARE(written["waiter"], recordToJson(*log.waiter));
        QCOMPARE(written["order"], recordToJson(*log.order));
        QCOMPARE(written["response"], Json::parse(R"([500, "Lỗi"])"));
        QCOMPARE(toQString(written["create_at"].get<std::string>()), QStringLiteral("2024-06-01T08:30:00.000"));
        QCOMPARE(written["waiter_id"], Json(17));

        // A copy must be equal and hash alike, as hashed containers require. Swapping the two
        // array entries of the response then breaks equality, so the order inside JSON arrays
        // counts.
        ErrorLogModel other = log;
        QCOMPARE(other, log);
        QCOMPARE(qHash(other), qHash(log));
        other.response = JsonValue(Json::parse(R"(["Lỗi", 500])"));
        QVERIFY(!(other == log));
    }
};

// The class is declared in a .cpp file, so the moc output is included after it; without that
// include the Q_OBJECT code would be missing at link time.
ZANTHOR_TEST(RestaurantRecordsTest)
#include "tst_restaurant_records.moc"

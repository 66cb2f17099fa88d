/*
 * Runs a table of failure texts through logFailure and compares the captured warning with the
 * expected text, in which passwords, tokens, codes and credentials have become ***. The data
 * function fills the rows and QtTest calls the test function once for each of them. Each run has
 * its own LogCapture, which has to exist before logFailure is called so that the warning is
 * caught. The rows pin the text around a masked value as well as the mask itself.
 */
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <stdexcept>

class LogFailureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secretsNeverReachTheLog_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("logged");
        // Control row: an address with host, port and path but no credentials comes out unchanged,
        // so a pattern that masks too much fails here.
        QTest::newRow("plain text stays") << QStringLiteral("Connection refused, uri=http://10.0.0.5:8000/api/v1/menu")
                                          << QStringLiteral("Connection refused, uri=http://10.0.0.5:8000/api/v1/menu");
        // The scheme word goes together with the value, while the text from the semicolon on
        // stays.
        QTest::newRow("bearer header") << QStringLiteral("sent Authorization: Bearer eyJhbGciOi.abc-def; refused")
                                       << QStringLiteral("sent Authorization: ***; refused");
        QTest::newRow("basic header") << QStringLiteral("authorization: basic dXNlcjpwYXNz")
                                      << QStringLiteral("authorization: ***");
        QTest::newRow("bearer alone") << QStringLiteral("replayed bearer eyJhbGciOi.abc-def twice")
                                      << QStringLiteral("replayed bearer *** twice");
        QTest::newRow("JSON fields")
            << QStringLiteral("{\"email\":\"a@b.vn\",\"password\":\"hunter2\",\"token\": \"t0k\"}")
            << QStringLiteral("{\"email\":\"a@b.vn\",\"password\":\"***\",\"token\": \"***\"}");
        // The page value between two masked ones survives, so a masked value has to end at the
        // ampersand.
        QTest::newRow("query values") << QStringLiteral("GET /login?access_token=abc123&page=2&code=4321")
                                      << QStringLiteral("GET /login?access_token=***&page=2&code=***");
        QTest::newRow("waiter code field")
            << QStringLiteral("{\"code\":\"9876\",\"id\":3}") << QStringLiteral("{\"code\":\"***\",\"id\":3}");
        // The part between :// and @ is replaced; host and port stay readable for diagnosis.
        QTest::newRow("address credentials") << QStringLiteral("cannot reach redis://:s3cret@10.0.0.9:6379")
                                             << QStringLiteral("cannot reach redis://***@10.0.0.9:6379");
        QTest::newRow("bot token in a path")
            << QStringLiteral("Error transferring https://api.telegram.org/bot123456:AAH-x_yz/sendMessage")
            << QStringLiteral("Error transferring https://api.telegram.org/bot***/sendMessage");
        QTest::newRow("key with a colon")
            << QStringLiteral("login_token: abc.def") << QStringLiteral("login_token: ***");
        QTest::newRow("upper-case names") << QStringLiteral("SESSION_TOKEN=abc Passwd: hunter2 ?CODE=12 SECRET=s")
                                          << QStringLiteral("SESSION_TOKEN=*** Passwd: *** ?CODE=*** SECRET=***");
        QTest::newRow("upper-case header")
            << QStringLiteral("AUTHORIZATION=xyz") << QStringLiteral("AUTHORIZATION=***");
        QTest::newRow("upper-case scheme and bearer") << QStringLiteral("REDIS://u:p@10.0.0.9 with BEARER abc")
                                                      << QStringLiteral("REDIS://***@10.0.0.9 with BEARER ***");
    }
    void secretsNeverReachTheLog() {
        QFETCH(QString, failure);
        QFETCH(QString, logged);
        zanthor::test::LogCapture log;

        // The text travels as the what() of a standard exception, the form in which real failures
        // arrive.
        logFailure(lcCore, QStringLiteral("Saving"),
                   std::make_exception_ptr(std::runtime_error(failure.toStdString())));

        // Comparing the whole list also pins the "Saving: " prefix and fails when a second warning
        // is logged in the category.
        QCOMPARE(log.warnings(QStringLiteral("zanthor.core")), QStringList{QStringLiteral("Saving: ") + logged});
    }
};

ZANTHOR_TEST(LogFailureTest)
#include "tst_log_failure.moc"

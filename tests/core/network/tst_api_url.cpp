/*
 * Sends real requests to a local fake backend and compares what it recorded with the values that
 * went into urlWithQuery and urlWithPath. This covers the whole way through QUrl and
 * QNetworkAccessManager, not just the text of the address. The backend is replaced for each test
 * or row, so the last recorded request belongs to the current one.
 */
#include "support/fake_backend.h"
#include "support/test_registry.h"

#include "core/network/api_url.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

using zanthor::test::FakeBackend;

// Values from outside reach the server exactly as given and cannot change the shape of the address.
class TestApiUrl : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    QNetworkAccessManager network;

    // Returns an empty request if the reply is not finished within 5 seconds or nothing was
    // recorded; the comparison of the path then fails. The outcome of the reply is not looked at,
    // as only the sent request matters.
    zanthor::test::RecordedRequest fetch(const QUrl& url) {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000) || backend->requests().isEmpty())
            return {};
        return backend->requests().constLast();
    }

private slots:
    void init() { backend = std::make_unique<FakeBackend>(); }
    void cleanup() { backend.reset(); }

    void queryValues_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("printer types") << "[2, 4]";
        // Unencoded, this would add a second order_id and cut the rest off as a fragment.
        QTest::newRow("query delimiters") << "a&order_id=9#x";
        // The plus must not turn into a space, nor the written %2B into a plus.
        QTest::newRow("plus and percent") << "+84 90%2B";
        QTest::newRow("vietnamese") << "Bàn số 5";
        QTest::newRow("empty") << "";
    }

    void queryValues() {
        QFETCH(QString, value);
        const QUrl url = urlWithQuery(backend->baseUrl() + "/v1/x", {{QStringLiteral("order_id"), QStringLiteral("15")},
                                                                     {QStringLiteral("q"), value}});

        const auto request = fetch(url);

        QCOMPARE(request.path, QStringLiteral("/v1/x"));
        // Comparing the full list also fixes the number and order of the parameters.
        QCOMPARE(request.query.queryItems(QUrl::FullyDecoded),
                 (QList<QPair<QString, QString>>{{"order_id", "15"}, {"q", value}}));
    }

    void emptyValueKeepsItsEqualsSign() {
        const QUrl url = urlWithQuery(QStringLiteral("http://10.0.0.5/v1/make-menu-search"),
                                      {{QStringLiteral("category"), QString()}});
        QCOMPARE(url.toString(), QStringLiteral("http://10.0.0.5/v1/make-menu-search?category="));
    }

    void pathSegments() {
        const QUrl url = urlWithPath(backend->baseUrl() + "/chat", {"12", "34/../../admin?x=1#y", "dev ice"});

        const auto request = fetch(url);

        // Uses the raw path, since a decoded one could not tell %2F from a real separator. The
        // dots stay inside one segment and cannot climb to another path.
        QCOMPARE(request.rawPath, QStringLiteral("/chat/12/34%2F..%2F..%2Fadmin%3Fx%3D1%23y/dev%20ice"));
        QVERIFY(request.rawQuery.isEmpty());
    }
};

ZANTHOR_TEST(TestApiUrl)
#include "tst_api_url.moc"

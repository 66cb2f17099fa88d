/*
 * Checks how the chat of the selected order is loaded, and what stays on screen when a load fails.
 * The tests start from a successful load of two messages, change the reply, the selection or the
 * stored login, and load again. They then compare the load state, the error text, the number of
 * messages and whether the back end was asked at all.
 */
#include "home_fixture.h"
#include "support/sample_restaurant.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"

using namespace zanthor::test;

// QTest columns and QFETCH carry values through QVariant, which needs the enum known as a
// metatype. The declaration has to stand outside any class and before its first use as a column.
Q_DECLARE_METATYPE(PageCommonState)

// Loading the chat of the selected order into the online requests.
class OnlineRequestsChatTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    OrderSelection& selection() { return *m_fixture.selection; }
    OnlineRequests& requests() { return *m_fixture.requests; }
    QString chatPath(qint64 orderId) const {
        // The order and the device are both part of the path, so a route set for order 15 answers
        // only a load made with that order selected and this fixture's device id.
        return QStringLiteral("%1/12/%2/%3")
            .arg(QLatin1String(kSampleChatPath))
            .arg(orderId)
            .arg(m_fixture.loginContext.deviceId);
    }
    // A first load that succeeded, so that a failure shows what it keeps.
    void loadTwoMessages() {
        // The order has to be selected before the load, which takes it from the selection and ends
        // in an error without one.
        m_fixture.backend().routeJson("GET", chatPath(15), "restaurant/chat_messages.json");
        selection().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        QVERIFY(settle(requests().loadChatMessages()).done);
        QCOMPARE(requests().state().chatMessages.size(), 2);
        QCOMPARE(requests().state().getChatMessageState, PageCommonState::sucess);
    }

private Q_SLOTS:
    void init() { m_fixture.init(); }
    void cleanup() { m_fixture.cleanup(); }

    void loads_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<PageCommonState>("state");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<int>("messages");
        // An error text of "*" stands for any text that is not blank. The rows with a failure
        // expect 2 messages, those of the first load, and only the successful one expects 3.
        QTest::newRow("loaded") << "" << PageCommonState::sucess << "" << 3;
        QTest::newRow("server error") << "status 500" << PageCommonState::error << "*" << 2;
        QTest::newRow("reply is no list") << "object" << PageCommonState::error << "*" << 2;
        QTest::newRow("no order selected") << "no order" << PageCommonState::error << S::current().no_data() << 2;
        QTest::newRow("no restaurant stored") << "no login" << PageCommonState::error << S::current().no_data() << 2;
    }
    void loads() {
        QFETCH(QString, failure);
        QFETCH(PageCommonState, state);
        QFETCH(QString, errorText);
        QFETCH(int, messages);
        loadTwoMessages();

        const QByteArray three = R"([{"device_id":"a","user_name":"A","message":"1","created_at":"2026-03-05 11:52:00"},
            {"device_id":"a","user_name":"A","message":"2","created_at":"2026-03-05 11:53:00"},
            {"device_id":"a","user_name":"A","message":"3","created_at":"2026-03-05 11:54:00"}])";
        // The last branch also serves the rows without an order or login: a request sent there by
        // mistake would be answered with three messages and break the expected 2.
        if (failure == QLatin1String("status 500"))
            m_fixture.backend().routeJson("GET", chatPath(15), R"({"message":"Lỗi máy chủ"})", 500);
        else if (failure == QLatin1String("object"))
            m_fixture.backend().routeJson("GET", chatPath(15), R"({"data":[]})");
        else
            m_fixture.backend().routeJson("GET", chatPath(15), three);
        if (failure == QLatin1String("no order"))
            selection().changeOrderSelect(std::nullopt);
        if (failure == QLatin1String("no login"))
            m_fixture.storeLogin(std::nullopt);
        const auto requestsBefore = m_fixture.backend().requestsTo(chatPath(15)).size();

        QList<PageCommonState> seen;
        // Listening starts after the first load, so the first value seen belongs to the second
        // one. It must be loading even in the rows where no request is sent.
        const Subscription following =
            requests().listen(&OnlineRequestsState::getChatMessageState, [&](PageCommonState value) { seen << value; });
        QVERIFY(settle(requests().loadChatMessages()).done);

        QCOMPARE(seen.first(), PageCommonState::loading);
        QCOMPARE(requests().state().getChatMessageState, state);
        if (errorText == QLatin1String("*"))
            QVERIFY(!requests().state().messageErrorChatMessage.trimmed().isEmpty());
        else
            QCOMPARE(requests().state().messageErrorChatMessage, errorText);
        QCOMPARE(requests().state().chatMessages.size(), messages);
        // Without an order or a stored login the load ends before it reaches the back end. The
        // first load's request is taken off through requestsBefore.
        const bool asked = failure.isEmpty() || failure.startsWith(QLatin1String("status")) || failure == "object";
        QCOMPARE(m_fixture.backend().requestsTo(chatPath(15)).size() - requestsBefore, asked ? 1 : 0);
    }

    // A success after a failure shows the messages again; the old error text stays until the next failure.
    void aSuccessAfterAFailureShowsTheMessages() {
        loadTwoMessages();
        m_fixture.backend().routeJson("GET", chatPath(15), R"({"message":"Lỗi"})", 500);
        QVERIFY(settle(requests().loadChatMessages()).done);
        QCOMPARE(requests().state().getChatMessageState, PageCommonState::error);
        // Kept to compare after the success, which changes the state but must not touch this text.
        const QString error = requests().state().messageErrorChatMessage;
        m_fixture.backend().routeJson("GET", chatPath(15), "restaurant/chat_messages.json");
        QVERIFY(settle(requests().loadChatMessages()).done);
        QCOMPARE(requests().state().getChatMessageState, PageCommonState::sucess);
        QCOMPARE(requests().state().messageErrorChatMessage, error);
    }
};

ZANTHOR_TEST(OnlineRequestsChatTest)
#include "tst_online_requests_chat.moc"

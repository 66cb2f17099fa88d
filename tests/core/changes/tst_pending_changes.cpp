#include "base/records/record.h"
#include "core/changes/pending_changes.h"
#include "core/changes/pending_record.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "models/responses/login_response.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

struct SentChange {
    QList<qint64> tables;
    QString note;

    static constexpr const char* kName = "SentChange";
    static constexpr auto fields() {
        using T = SentChange;
        return std::tuple{field("tables", &T::tables).required(), field("note", &T::note)};
    }
    bool operator==(const SentChange&) const = default;
};

// A record that says only when it was sent.
struct Sent {
    QString sentAt;

    static constexpr const char* kName = "Sent";
    static constexpr auto fields() { return std::tuple{field("sentAt", "sent_at", &Sent::sentAt)}; }
    bool operator==(const Sent&) const = default;
};

} // namespace

using namespace zanthor::test;

namespace {

void signInAs(qint64 userId) {
    LoginResponse login;
    login.user = UserModel{};
    login.user->id = userId;
    wait(LocalStorage::setDataLogin(login));
}

} // namespace

class PendingChangesTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TemporarySettings> m_settings;

private slots:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
    }

    // What was recorded is found again after the app restarts, under its own kind and subject only.
    void aRecordedChangeOutlivesARestart() {
        const PendingChanges<SentChange> creates(QStringLiteral("create"));
        const SentChange sent{{3, 4}, QStringLiteral("Bàn 3 \"góc\"")};
        creates.record(QStringLiteral("3,4"), sent);
        m_settings->reopen();

        QCOMPARE(creates.find(QStringLiteral("3,4")), std::optional(sent));
        QCOMPARE(creates.find(QStringLiteral("3")), std::nullopt);
        QCOMPARE(PendingChanges<SentChange>(QStringLiteral("transfer")).find(QStringLiteral("3,4")), std::nullopt);

        creates.forget(QStringLiteral("3,4"));
        m_settings->reopen();
        QCOMPARE(creates.find(QStringLiteral("3,4")), std::nullopt);
    }

    // A change belongs to the server it was made on: another restaurant's order of the same number is not held
    // back by it, and the record is there again once the app points back at its server.
    void aRecordBelongsToItsServer() {
        LocalStorage::setApiUrl(QStringLiteral("https://pos.quan-a.vn"));
        const PendingChanges<SentChange> sends(QStringLiteral("kitchen_send"));
        const SentChange sent{{15}, QStringLiteral("Gọi nhanh")};
        sends.record(QStringLiteral("15"), sent);

        LocalStorage::setApiUrl(QStringLiteral("https://pos.quan-b.vn"));
        QCOMPARE(sends.find(QStringLiteral("15")), std::nullopt);
        QVERIFY(!sends.isPending(QStringLiteral("15")));

        LocalStorage::setApiUrl(QStringLiteral("https://pos.quan-a.vn"));
        QCOMPARE(sends.find(QStringLiteral("15")), std::optional(sent));
    }

    // A change recorded by an earlier version, under the key of its kind and subject alone, is still pending:
    // found, and forgotten with the change.
    void aRecordOfAnEarlierVersionIsStillPending() {
        m_settings->store(settings::pendingChangeOf(QStringLiteral("create"), QStringLiteral("3,4")),
                          QStringLiteral("{\"tables\": [3, 4], \"note\": \"\"}"));
        const PendingChanges<SentChange> creates(QStringLiteral("create"));
        QCOMPARE(creates.findPending(QStringLiteral("3,4")),
                 std::optional(Pending<SentChange>{SentChange{{3, 4}, QString()}, false}));
        creates.forget(QStringLiteral("3,4"));
        QCOMPARE(creates.find(QStringLiteral("3,4")), std::nullopt);
    }

    // Before log-out or a change of server, what is pending here is listed, oldest first: this server's records,
    // an earlier version's (for any server) and an unreadable one by its key; another server's are not.
    void theChangesPendingHereAreListed() {
        LocalStorage::setApiUrl(QStringLiteral("https://pos.quan-b.vn"));
        PendingChanges<Sent>(QStringLiteral("bill"))
            .record(QStringLiteral("9"), Sent{QStringLiteral("2026-12-17T08:00:00Z")});
        LocalStorage::setApiUrl(QStringLiteral("https://pos.quan-a.vn"));
        PendingChanges<Sent>(QStringLiteral("kitchen_send"))
            .record(QStringLiteral("15"), Sent{QStringLiteral("2026-12-17T10:00:00Z")});
        PendingChanges<Sent>(QStringLiteral("online_decision"))
            .record(QStringLiteral("15.r2"), Sent{QStringLiteral("2026-12-17T09:00:00Z")});
        m_settings->store(settings::pendingKitchenSendOf(21),
                          QStringLiteral("{\"sent_at\": \"2026-12-17T07:00:00Z\"}"));
        m_settings->store(settings::pendingChangeOf(QStringLiteral("order_change"), QStringLiteral("30")),
                          QStringLiteral("{\"tables\": "));

        QStringList listed;
        for (const PendingChangeEntry& entry : pendingChangesHere())
            listed << entry.kind + QLatin1Char(' ') + entry.subject + (entry.since ? QString() : QStringLiteral(" ?"));
        QCOMPARE(listed, (QStringList{QStringLiteral("order_change 30 ?"), QStringLiteral("kitchen_send 21"),
                                      QStringLiteral("online_decision 15.r2"), QStringLiteral("kitchen_send 15")}));
    }

    // A kind that every account of the server must see is kept under the server: found after a switch of account
    // and listed there, not on another server. One an earlier version kept under the person is moved to the server
    // when it is read, and forgotten with it.
    void aServersRecordIsEveryAccountsOnIt() {
        LocalStorage::setApiUrl(QStringLiteral("https://pos.quan-a.vn"));
        signInAs(31);
        const PendingChanges<Sent> personal(QStringLiteral("reported payment"));
        const PendingChanges<Sent> server(QStringLiteral("reported payment"), {}, PendingScope::server);
        const Sent kept{QStringLiteral("2026-12-17T10:00:00Z")};
        personal.record(QStringLiteral("15"), kept);

        QCOMPARE(server.find(QStringLiteral("15")), std::optional(kept));
        QCOMPARE(personal.find(QStringLiteral("15")), std::nullopt);
        signInAs(32);
        m_settings->reopen();
        QCOMPARE(server.find(QStringLiteral("15")), std::optional(kept));
        QStringList listed;
        for (const PendingChangeEntry& entry : pendingChangesHere())
            listed << entry.kind + QLatin1Char(' ') + entry.subject;
        QCOMPARE(listed, QStringList{QStringLiteral("reported payment 15")});

        LocalStorage::setApiUrl(QStringLiteral("https://pos.quan-b.vn"));
        QCOMPARE(server.find(QStringLiteral("15")), std::nullopt);
        QVERIFY(pendingChangesHere().isEmpty());

        LocalStorage::setApiUrl(QStringLiteral("https://pos.quan-a.vn"));
        personal.record(QStringLiteral("15"), kept);
        server.forget(QStringLiteral("15"));
        QCOMPARE(server.find(QStringLiteral("15")), std::nullopt);
        QVERIFY(pendingChangesHere().isEmpty());
    }

    // A record that cannot be read is not taken as no change pending.
    void anUnreadableRecordFails() {
        m_settings->store(settings::pendingChangeOf(QStringLiteral("create"), QStringLiteral("7")),
                          QStringLiteral("{\"tables\": \"seven\""));
        QVERIFY_THROWS_EXCEPTION(RecordError,
                                 PendingChanges<SentChange>(QStringLiteral("create")).find(QStringLiteral("7")));
    }
};

ZANTHOR_TEST(PendingChangesTest)
#include "tst_pending_changes.moc"

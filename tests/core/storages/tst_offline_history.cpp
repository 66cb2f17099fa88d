#include "support/async_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "core/network/repositories/order_repository_impl.h"
#include "core/storages/local_storage.h"
#include "core/storages/order_offline_service.h"
#include "core/storages/settings.h"
#include "core/storages/settings_store.h"

namespace {

const QString kHistoryServerA = QStringLiteral("http://10.0.0.5");
const QString kHistoryServerB = QStringLiteral("http://10.0.0.9");

// The snapshot of the order that the story's value tells apart: its order's name is "v<value>".
OrderOffline historyEntry(qint64 orderId, qint64 value) {
    OrderOffline made;
    made.order.id = orderId;
    made.order.name = QStringLiteral("v%1").arg(value);
    made.lastUpdate = DateTime::local(2026, 3, 3, 14, 0, 0);
    return made;
}

OrderModel historyOrder15() {
    OrderModel order;
    order.id = 15;
    order.name = QStringLiteral("Bàn 1");
    return order;
}

} // namespace

using namespace zanthor::test;

// The device's history of order snapshots is kept per server, as the checkout aids are: another server's order 15
// is never shown on this server's history nor replaces this server's order 15.
class OfflineHistoryTest : public QObject {
    Q_OBJECT
private:
    RepositoryFixture m_fixture;
    std::unique_ptr<TemporarySettings> m_settings;

    // The values the history of the server chosen now shows for the order.
    static QString shown(qint64 orderId) {
        QStringList values;
        for (const OrderOffline& kept : LocalStorage::getOrderOffline()) {
            if (kept.order.id == orderId)
                values << kept.order.name.mid(1);
        }
        return values.join(QLatin1Char(','));
    }

    // Leaves snapshots ("15:3", order:value) as an earlier version kept them, for any server, and opens the store
    // again.
    void leaveEarlier(const QStringList& entries) const {
        QStringList texts;
        for (const QString& entry : entries)
            texts << dumpJson(recordToJson(historyEntry(entry.section(QLatin1Char(':'), 0, 0).toLongLong(),
                                                        entry.section(QLatin1Char(':'), 1).toLongLong())));
        m_settings->store(settings::orderOffline.key, texts);
    }

    bool earlierKeyLeft() const {
        return SettingsStore::open(m_settings->file())->contains(settings::orderOffline.key);
    }

private Q_SLOTS:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
    }
    void cleanup() {
        m_fixture.cleanup();
        m_settings.reset();
    }

    void eachServerKeepsItsOwnHistory_data() {
        // Steps: A or B chooses a server, "leave for A" changes to it as the settings page does; "put 15:1" keeps a
        // snapshot of order 15 with value 1; "earlier 15:3 16:4" leaves snapshots as an earlier version did;
        // "clear" clears the cache; "reopen"; "15=1" is what the history shows of order 15 ("15=" nothing).
        QTest::addColumn<QString>("story");
        QTest::newRow("other server") << "A | put 15:1 | B | 15= | put 15:2 | 15=2 | A | 15=1 | B | 15=2";
        QTest::newRow("both kept over a reopening") << "A | put 15:1 | put 16:5 | B | put 15:2 | reopen | 15=2 | 16= | "
                                                       "A | 15=1 | 16=5";
        QTest::newRow("earlier snapshots go to the server of the next opening")
            << "A | put 15:1 | earlier 15:3 16:4 | 15=1 | 16=4 | reopen | 15=1 | 16=4 | B | 16= | 15= | "
               "earlier 16:6 | 16=6 | A | 16=4 | 15=1";
        QTest::newRow("cache cleared") << "A | put 15:1 | B | put 15:2 | put 16:5 | clear | 15= | 16= | A | 15=1";
        QTest::newRow("server changed") << "A | put 15:1 | B | put 15:2 | leave for A | 15=1 | B | 15=";
    }
    void eachServerKeepsItsOwnHistory() {
        QFETCH(QString, story);
        const auto address = [](const QString& server) {
            return server == QLatin1String("A") ? kHistoryServerA : kHistoryServerB;
        };
        for (const QString& step : story.split(QStringLiteral(" | "))) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (step == QLatin1String("A") || step == QLatin1String("B")) {
                LocalStorage::setApiUrl(address(step));
            } else if (words.first() == QLatin1String("leave")) {
                LocalStorage::changeServerConfig(address(words.last()), 0, false, std::nullopt);
            } else if (step == QLatin1String("clear")) {
                LocalStorage::clearCache();
            } else if (words.first() == QLatin1String("put")) {
                OrderOfflineService::instance().updateOrderOffline(
                    historyEntry(words[1].section(QLatin1Char(':'), 0, 0).toLongLong(),
                                 words[1].section(QLatin1Char(':'), 1).toLongLong()));
            } else if (words.first() == QLatin1String("earlier")) {
                leaveEarlier(words.mid(1));
            } else if (step == QLatin1String("reopen")) {
                m_settings->reopen();
            } else {
                const qint64 orderId = step.section(QLatin1Char('='), 0, 0).toLongLong();
                QVERIFY2(shown(orderId) == step.section(QLatin1Char('='), 1),
                         qPrintable(step + QStringLiteral(" expected, ") + shown(orderId) + QStringLiteral(" shown")));
            }
        }
        QVERIFY(!earlierKeyLeft());
    }

    // An earlier version's list that does not read stays for the next try and keeps nothing of this server from
    // being kept and shown.
    void anUnreadableEarlierListStaysAside() {
        LocalStorage::setApiUrl(kHistoryServerA);
        m_settings->store(settings::orderOffline.key, QStringLiteral("a text, not a list"));
        OrderOfflineService::instance().updateOrderOffline(historyEntry(15, 1));
        QCOMPARE(shown(15), QStringLiteral("1"));
        QCOMPARE(SettingsStore::open(m_settings->file())->text(settings::orderOffline.key),
                 std::optional(QStringLiteral("a text, not a list")));
    }

    // The snapshot of an order's lines belongs to the server they were asked of, also when their reply comes after
    // another server was chosen.
    void aLateReplyKeepsItsSnapshotWithTheServerAsked() {
        m_fixture.init();
        LocalStorage::setApiUrl(kHistoryServerA);
        OrderRepositoryImpl repository(m_fixture.client(), m_fixture.storedData(), m_fixture.ping());
        FakeReply held = FakeReply::json(QByteArrayLiteral("restaurant/orders_for_table.json"));
        held.held = true;
        m_fixture.backend().route("GET", kOrdersForTablePath, held);
        auto reading = repository.getProductCheckout(historyOrder15());
        QTRY_COMPARE(m_fixture.backend().heldCount(), 1);
        LocalStorage::setApiUrl(kHistoryServerB);
        m_fixture.backend().releaseHeldReplies();
        const auto read = settle(std::move(reading));
        QVERIFY2(read.value, qPrintable(appExceptionText(read.failure)));

        QCOMPARE(LocalStorage::getOrderOffline().size(), 0);
        LocalStorage::setApiUrl(kHistoryServerA);
        const QList<OrderOffline> kept = LocalStorage::getOrderOffline();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.constFirst().order, historyOrder15());
    }
};

ZANTHOR_TEST(OfflineHistoryTest)
#include "tst_offline_history.moc"

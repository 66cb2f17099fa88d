#include "support/async_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "base/text/date_time_utils.h"
#include "core/changes/kept_payment.h"
#include "core/changes/pending_record.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "ui/session/order_selection.h"
#include "ui/shared/dialogs/pending_change/pending_change_names.h"
#include "ui/shared/dialogs/pending_change/pending_changes_notice.h"

#include <QLabel>

using namespace zanthor::test;

namespace {

const DateTime kSince = DateTime::local(2026, 12, 17, 10, 2);

// How staff answer the question about the records of orders that left.
enum class LeftAnswer { forget, keep };

} // namespace

Q_DECLARE_METATYPE(LeftAnswer)

// A record of order 15 (the guest's payment, a bill whose outcome is not known, the account's kitchen send) stays
// listed where staff leave while the order is open. Once a read of the open orders finds the order gone, the record is
// named as one of an order that left, with its way to be forgotten: asked before leaving, forgotten only once staff
// confirm it was dealt with, else listed again with the name of that way.
class LeftOrderRecordsTest : public QObject {
    Q_OBJECT
    RepositoryFixture m_backend;
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<WindowFixture> m_app;

    // Writes the record of order 15 of that kind.
    static void keep(const QString& kind) {
        if (kind == kept_payment::kind()) {
            ReportedPaymentModel payment;
            payment.orderId = 15;
            payment.amount = JsonNumber(qint64(195400));
            payment.reportedAt = kSince;
            kept_payment::keep(payment);
            return;
        }
        const Json change = {{"order_id", 15}, {"sent_at", "2026-12-17T10:02:00"}};
        const PendingScope scope =
            settings::serverKeptKinds.contains(kind) ? PendingScope::server : PendingScope::person;
        writePendingRecords({pendingRecordWrite(kind, QStringLiteral("15"), change, false, scope)});
    }

    // The line the lists give order 15's record of that kind.
    static QString lineOf(const QString& kind) {
        const S& s = S::current();
        const QString what = kind == kept_payment::kind()        ? s.pending_reported_payment()
                             : kind == settings::pendingBillKind ? s.pending_bill()
                                                                 : s.pending_kitchen_send();
        return s.pending_change_line(pendingChangeName(what, orderNamedById(15)),
                                     DateTimeUtils::formatToString(QStringLiteral("HH:mm dd/MM"), kSince));
    }

    QString shownMessage() const {
        auto* label = m_app->inDialog<QLabel>(QStringLiteral("confirmActionMessage"));
        return label ? label->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() { S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt}); }
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        m_backend.init();
        auto overrides = m_backend.overrides();
        for (ProviderOverride& each : vietnameseDeviceOverrides())
            overrides.push_back(std::move(each));
        m_app = std::make_unique<WindowFixture>(std::move(overrides));
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    }
    void cleanup() {
        m_app.reset();
        m_backend.cleanup();
        m_settings.reset();
    }

    void aRecordOfAnOrderThatLeftCanBeForgotten_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<LeftAnswer>("answer");
        for (const QString& kind :
             {kept_payment::kind(), settings::pendingBillKind, settings::pendingKitchenSendKind}) {
            QTest::addRow("%s, order open", qPrintable(kind)) << kind << true << LeftAnswer::keep;
            QTest::addRow("%s, order gone, forgotten", qPrintable(kind)) << kind << false << LeftAnswer::forget;
            QTest::addRow("%s, order gone, kept", qPrintable(kind)) << kind << false << LeftAnswer::keep;
        }
    }
    void aRecordOfAnOrderThatLeftCanBeForgotten() {
        QFETCH(QString, kind);
        QFETCH(bool, listed);
        QFETCH(LeftAnswer, answer);
        keep(kind);
        if (!listed) {
            Json orders = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
            orders["data"]["user_using"].erase(0);
            m_backend.backend().routeJson("GET", kOrdersPath, QByteArray::fromStdString(orders.dump()));
        }
        QVERIFY(settle(m_app->container().read(orderSelectionProvider)->reloadOrders()).done);

        const S& s = S::current();
        const QString line = lineOf(kind);
        std::optional<bool> left;
        auto leaving = [](QWidget* context, std::optional<bool>* into) -> QCoro::Task<> {
            auto asking = askLeaving(context, S::current().logoutConfirm(),
                                     {.destructive = true, .title = S::current().logout()});
            *into = co_await std::move(asking);
        }(m_app->window(), &left);
        QTRY_VERIFY(m_app->topDialog());
        if (!listed) {
            // Asked first, named as its question and the list name it.
            QCOMPARE(shownMessage(), s.pending_left_orders_ask(line));
            m_app->click(answer == LeftAnswer::forget ? QStringLiteral("confirmActionButton")
                                                      : QStringLiteral("confirmCancelButton"));
            QTRY_VERIFY(shownMessage().startsWith(s.logoutConfirm()));
        }
        const QString message = shownMessage();
        QString notice;
        if (listed)
            notice = settings::serverKeptKinds.contains(kind) ? s.pending_server_changes_kept(line)
                                                              : s.pending_changes_kept(line);
        else if (answer == LeftAnswer::keep)
            notice = s.pending_left_orders_kept(line, s.pending_left_orders_forget());
        QCOMPARE(message, notice.isEmpty() ? s.logoutConfirm() : s.logoutConfirm() + QStringLiteral("\n\n") + notice);
        m_app->click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(left, std::optional(true));
        QCOMPARE(pendingChangesHere().size(), answer == LeftAnswer::forget ? 0 : 1);
    }
};

ZANTHOR_GUI_TEST(LeftOrderRecordsTest)
#include "tst_left_order_records.moc"

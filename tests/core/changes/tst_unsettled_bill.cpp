#include "base/l10n/intl/locale.h"
#include "base/l10n/l10n.h"
#include "core/changes/pending_changes.h"
#include "core/changes/unsettled_bill.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "models/o2o_order_model.h"
#include "models/pending_bill_post.h"
#include "models/pending_dish_cancellation.h"
#include "models/pending_kitchen_send.h"
#include "models/pending_online_decision.h"
#include "models/responses/login_response.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

#include <QTest>

using namespace zanthor::test;
using unsettled_bill::Change;

namespace {

// What the device recorded for an order: a change of one kind, in one state.
enum class Recorded { kitchenSend, dishCancellation, requestAccepted, requestRefused, bill };
enum class RecordState { sent, arrived, unreadable };
// Who asks, against whom the record was made: the account that made it, another account on its server, the same
// account on another server.
enum class Asker { sameAccount, otherAccount, otherServer };

const QString kServerA = QStringLiteral("https://pos.quan-a.vn");
const QString kServerB = QStringLiteral("https://pos.quan-b.vn");
constexpr qint64 kCashier = 31;
constexpr qint64 kColleague = 32;

const DateTime kSentAt = DateTime::local(2026, 3, 5, 11, 40);

void signInFor(qint64 userId) {
    LoginResponse login;
    login.user = UserModel{};
    login.user->id = userId;
    wait(LocalStorage::setDataLogin(login));
}

OrderModel orderOf(qint64 id) {
    OrderModel order;
    order.id = id;
    order.name = QStringLiteral("Bàn 1");
    return order;
}

QString kindOf(Recorded recorded) {
    switch (recorded) {
    case Recorded::kitchenSend:
        return settings::pendingKitchenSendKind;
    case Recorded::dishCancellation:
        return QStringLiteral("dish cancellation");
    case Recorded::requestAccepted:
    case Recorded::requestRefused:
        return QStringLiteral("online_decision");
    case Recorded::bill:
        return settings::pendingBillKind;
    }
    return {};
}

PendingScope scopeOf(Recorded recorded) {
    return recorded == Recorded::bill ? PendingScope::server : PendingScope::person;
}

QString subjectOf(Recorded recorded, qint64 orderId) {
    const bool decision = recorded == Recorded::requestAccepted || recorded == Recorded::requestRefused;
    return QString::number(orderId) + (decision ? QStringLiteral(".req-501") : QString());
}

template <class R>
void write(Recorded recorded, qint64 orderId, const R& change, bool arrived) {
    const PendingChanges<R> store(kindOf(recorded), {}, scopeOf(recorded));
    writePendingRecords({store.write(subjectOf(recorded, orderId), change, arrived)});
}

// Records the change as the services record it, under the server and account chosen now.
void record(const TemporarySettings& settings, Recorded recorded, RecordState state, qint64 orderId) {
    if (state == RecordState::unreadable) {
        settings.store(settings::pendingChangeIn(LocalStorage::keptScope(scopeOf(recorded)), kindOf(recorded),
                                                 subjectOf(recorded, orderId)),
                       QStringLiteral("{\"arrived\": false, \"change\": {\"order_id\": "));
        return;
    }
    const bool arrived = state == RecordState::arrived;
    switch (recorded) {
    case Recorded::kitchenSend:
        return write(recorded, orderId,
                     PendingKitchenSend{.orderId = orderId, .products = {}, .lastSendBefore = 2, .sentAt = kSentAt},
                     arrived);
    case Recorded::dishCancellation:
        return write(recorded, orderId,
                     PendingDishCancellation{.orderId = orderId,
                                             .reason = QStringLiteral("Khách đổi món"),
                                             .lines = {},
                                             .lastRoundBefore = 2,
                                             .sentAt = kSentAt},
                     arrived);
    case Recorded::requestAccepted:
    case Recorded::requestRefused: {
        const RequestStatus status =
            recorded == Recorded::requestAccepted ? RequestStatus::accepted : RequestStatus::cancelled;
        return write(recorded, orderId,
                     PendingOnlineDecision{.orderId = orderId,
                                           .requestId = JsonValue(Json("req-501")),
                                           .status = requestStatusCode(status),
                                           .sentAt = kSentAt},
                     arrived);
    }
    case Recorded::bill:
        return write(recorded, orderId, PendingBillPost{.orderId = orderId, .sentAt = kSentAt}, arrived);
    }
}

} // namespace

Q_DECLARE_METATYPE(Recorded)
Q_DECLARE_METATYPE(RecordState)
Q_DECLARE_METATYPE(Asker)
Q_DECLARE_METATYPE(std::optional<Change>)

// Money only for a settled bill: every change of the order's bill that the device recorded and that has not settled
// holds back the payment requests and the post, under the scope it was recorded in.
class UnsettledBillTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TemporarySettings> m_settings;

private slots:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        LocalStorage::setApiUrl(kServerA);
        signInFor(kCashier);
    }
    void cleanup() { m_settings.reset(); }

    // A person's change holds back that person's payment on that server alone; the bill, which every account on the
    // server sees, holds back every account's there. A refusal of a guest's request changes no bill.
    void aPendingChangeHoldsBackThePaymentInItsScope_data() {
        QTest::addColumn<Recorded>("recorded");
        QTest::addColumn<Asker>("asker");
        QTest::addColumn<std::optional<Change>>("expected");
        const struct {
            const char* name;
            Recorded recorded;
            std::optional<Change> sameAccount;
            std::optional<Change> otherAccount;
        } kinds[] = {
            {"kitchen send", Recorded::kitchenSend, Change::kitchenSend, std::nullopt},
            {"dish cancellation", Recorded::dishCancellation, Change::dishCancellation, std::nullopt},
            {"request accepted", Recorded::requestAccepted, Change::requestAccepted, std::nullopt},
            {"request refused", Recorded::requestRefused, std::nullopt, std::nullopt},
            {"bill", Recorded::bill, Change::bill, Change::bill},
        };
        for (const auto& kind : kinds) {
            QTest::addRow("%s, same account", kind.name) << kind.recorded << Asker::sameAccount << kind.sameAccount;
            QTest::addRow("%s, other account", kind.name) << kind.recorded << Asker::otherAccount << kind.otherAccount;
            QTest::addRow("%s, other server", kind.name)
                << kind.recorded << Asker::otherServer << std::optional<Change>();
        }
    }
    void aPendingChangeHoldsBackThePaymentInItsScope() {
        QFETCH(Recorded, recorded);
        QFETCH(Asker, asker);
        QFETCH(std::optional<Change>, expected);
        QCOMPARE(unsettled_bill::changeOf(15), std::nullopt);
        record(*m_settings, recorded, RecordState::sent, 15);
        if (asker == Asker::otherAccount)
            signInFor(kColleague);
        if (asker == Asker::otherServer)
            LocalStorage::setApiUrl(kServerB);
        m_settings->reopen();

        QCOMPARE(unsettled_bill::changeOf(15), expected);
        QCOMPARE(unsettled_bill::refusal(orderOf(15)).has_value(), expected.has_value());
        // The post checks a pending bill itself: only another change holds it back.
        QCOMPARE(unsettled_bill::refusalBeforePost(orderOf(15)).has_value(),
                 expected.has_value() && *expected != Change::bill);
        // Another order of the same server is not held back.
        QCOMPARE(unsettled_bill::changeOf(150), std::nullopt);
        QCOMPARE(unsettled_bill::changeOf(1), std::nullopt);
    }

    // A change known to have arrived, with only its ticket left, has changed the bill already: the bill waits only
    // for one whose outcome is unknown. A record that cannot be read may be one. A bill known posted is still
    // refused money.
    void aChangeThatArrivedNoLongerHoldsBackThePayment_data() {
        QTest::addColumn<Recorded>("recorded");
        QTest::addColumn<RecordState>("state");
        QTest::addColumn<std::optional<Change>>("expected");
        QTest::newRow("kitchen send arrived")
            << Recorded::kitchenSend << RecordState::arrived << std::optional<Change>();
        QTest::newRow("kitchen send unreadable")
            << Recorded::kitchenSend << RecordState::unreadable << std::optional(Change::kitchenSend);
        QTest::newRow("cancellation arrived")
            << Recorded::dishCancellation << RecordState::arrived << std::optional<Change>();
        QTest::newRow("cancellation unreadable")
            << Recorded::dishCancellation << RecordState::unreadable << std::optional(Change::dishCancellation);
        QTest::newRow("decision unreadable")
            << Recorded::requestRefused << RecordState::unreadable << std::optional(Change::requestAccepted);
        QTest::newRow("bill posted") << Recorded::bill << RecordState::arrived << std::optional(Change::bill);
        QTest::newRow("bill unreadable") << Recorded::bill << RecordState::unreadable << std::optional(Change::bill);
    }
    void aChangeThatArrivedNoLongerHoldsBackThePayment() {
        QFETCH(Recorded, recorded);
        QFETCH(RecordState, state);
        QFETCH(std::optional<Change>, expected);
        record(*m_settings, recorded, state, 15);
        QCOMPARE(unsettled_bill::changeOf(15), expected);
    }

    // With a bill pending beside another change, the other is named: the post that would check the bill waits for it.
    void theBillIsNamedOnlyWhenNoOtherChangeIsPending_data() {
        QTest::addColumn<Recorded>("other");
        QTest::addColumn<Change>("expected");
        QTest::newRow("kitchen send") << Recorded::kitchenSend << Change::kitchenSend;
        QTest::newRow("dish cancellation") << Recorded::dishCancellation << Change::dishCancellation;
        QTest::newRow("request accepted") << Recorded::requestAccepted << Change::requestAccepted;
    }
    void theBillIsNamedOnlyWhenNoOtherChangeIsPending() {
        QFETCH(Recorded, other);
        QFETCH(Change, expected);
        record(*m_settings, Recorded::bill, RecordState::sent, 15);
        record(*m_settings, other, RecordState::sent, 15);
        QCOMPARE(unsettled_bill::changeOf(15), std::optional(expected));
        QCOMPARE(unsettled_bill::refusalBeforePost(orderOf(15)),
                 std::optional(unsettled_bill::refusalText(expected, orderOf(15))));
    }

    // The refusal names the change, the order and the control that checks it again, in every language.
    void theRefusalNamesTheChangeTheOrderAndTheWayOn_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Recorded>("recorded");
        QTest::addColumn<QStringList>("named");
        for (const char* language : {"vi", "en", "ja", "zh"}) {
            S::load(Locale{QString::fromLatin1(language), std::nullopt, std::nullopt});
            const S& s = S::current();
            QTest::addRow("%s kitchen send", language)
                << QString::fromLatin1(language) << Recorded::kitchenSend
                << QStringList{s.pending_kitchen_send(), s.check_again(), s.cart()};
            QTest::addRow("%s dish cancellation", language)
                << QString::fromLatin1(language) << Recorded::dishCancellation
                << QStringList{s.pending_dish_cancellation(), s.cancelDish(), s.confirmCancelDish()};
            QTest::addRow("%s request accepted", language)
                << QString::fromLatin1(language) << Recorded::requestAccepted
                << QStringList{s.pending_decision_accept(), s.confirm(), s.order_to_online()};
            QTest::addRow("%s bill", language) << QString::fromLatin1(language) << Recorded::bill
                                               << QStringList{s.pending_bill(), s.complete_payment()};
        }
        S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
    }
    void theRefusalNamesTheChangeTheOrderAndTheWayOn() {
        QFETCH(QString, language);
        QFETCH(Recorded, recorded);
        QFETCH(QStringList, named);
        S::load(Locale{language, std::nullopt, std::nullopt});
        record(*m_settings, recorded, RecordState::sent, 15);
        const std::optional<QString> refused = unsettled_bill::refusal(orderOf(15));
        S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
        QVERIFY(refused);
        QVERIFY2(refused->contains(QStringLiteral("Bàn 1")), qPrintable(*refused));
        for (const QString& name : named)
            QVERIFY2(refused->contains(name), qPrintable(name + QStringLiteral(" in ") + *refused));
    }
};

ZANTHOR_TEST(UnsettledBillTest)
#include "tst_unsettled_bill.moc"

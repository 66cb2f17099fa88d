#include "support/async_test_helpers.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/stored_login.h"
#include "ui/kit/navigator.h"
#include "ui/pages/cart/cart_page.h"
#include "ui/pages/checkout/checkout_page.h"
#include "ui/pages/checkout/tab_order_payment.h"
#include "ui/pages/order_to_online/order_to_online_page.h"
#include "ui/pages/table_order/pending_order_change_question.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>

using namespace zanthor::test;

namespace {

const DateTime kSentAt = DateTime::local(2026, 12, 17, 19, 42);

enum class Kind {
    newOrder,
    move,
    transfer,
    cancel,
    reservation,
    decisionAccepted,
    decisionRefused,
    kitchenSend,
    dishCancellation,
    bill,
};

TableModel table(qint64 id, const QString& name) {
    TableModel one;
    one.id = id;
    one.name = name;
    return one;
}

// Order 15 on table "Bàn 1".
OrderModel orderOnTableOne() {
    OrderModel order;
    order.id = 15;
    order.name = QStringLiteral("Bàn 1");
    order.tableId = QStringLiteral("1");
    return order;
}

// A change of order 15 from table 1 to `tables`, by the waiter logged in or, for a transfer, to another.
PendingOrderChange orderChange(QList<qint64> tables, bool toAnotherWaiter = false) {
    const qint64 me = storedUserId().value_or(-1);
    return {.tables = std::move(tables),
            .previousTables = {1},
            .orderId = 15,
            .waiterId = toAnotherWaiter ? me + 1000 : me,
            .sentAt = kSentAt};
}

PendingOnlineDecision decision(RequestStatus status) {
    return {.orderId = 15,
            .requestId = JsonValue(Json("r1")),
            .status = requestStatusCode(status),
            .note = {},
            .sentAt = kSentAt};
}

struct AskedRecord {
    PendingChangeQuestion question;
    // What the question must name: what the change does and what it is done to.
    QStringList targets;
};

// The question each screen asks for its kind of record, from a record of that kind.
AskedRecord askedFor(Kind kind) {
    const S& s = S::current();
    const OrderModel order = orderOnTableOne();
    const QList<TableModel> tables{table(1, QStringLiteral("Bàn 1")), table(3, QStringLiteral("Bàn 3")),
                                   table(4, QStringLiteral("Bàn 4"))};
    switch (kind) {
    case Kind::newOrder: {
        PendingOrderChange created{.tables = {3, 4}, .waiterId = storedUserId().value_or(-1), .sentAt = kSentAt};
        return {newOrderQuestion({3, 4}, QStringLiteral("Bàn 3, Bàn 4"), created),
                {s.createNewOrder(), QStringLiteral("Bàn 3, Bàn 4")}};
    }
    case Kind::move:
        return {orderChangeQuestion(order, orderChange({3, 4}), tables),
                {s.pending_move_to_tables(QStringLiteral("Bàn 3, Bàn 4")), QStringLiteral("Bàn 1")}};
    case Kind::transfer:
        return {orderChangeQuestion(order, orderChange({3}, true), tables),
                {s.pending_transfer_at_tables(QStringLiteral("Bàn 3")), QStringLiteral("Bàn 1")}};
    case Kind::cancel: {
        PendingOrderChange cancel = orderChange({1});
        cancel.cancel = true;
        return {orderChangeQuestion(order, cancel, tables), {s.cancelOrder(), QStringLiteral("Bàn 1")}};
    }
    case Kind::reservation: {
        PendingOrderChange reservation = orderChange({1});
        reservation.reservationChange = true;
        reservation.reservationId = JsonValue(Json("R-7"));
        return {orderChangeQuestion(order, reservation, tables),
                {s.pending_reservation_change(), QStringLiteral("Bàn 1")}};
    }
    case Kind::decisionAccepted:
        return {onlineDecisionQuestion(decision(RequestStatus::accepted), order),
                {s.pending_decision_accept(), QStringLiteral("Bàn 1")}};
    case Kind::decisionRefused:
        return {onlineDecisionQuestion(decision(RequestStatus::cancelled), order),
                {s.pending_decision_refuse(), QStringLiteral("Bàn 1")}};
    case Kind::kitchenSend:
        return {kitchenSendQuestion(order, kSentAt), {s.pending_kitchen_send(), QStringLiteral("Bàn 1")}};
    case Kind::dishCancellation:
        return {dishCancellationQuestion(order, kSentAt), {s.pending_dish_cancellation(), QStringLiteral("Bàn 1")}};
    case Kind::bill:
        return {billQuestion(order, kSentAt), {s.pending_bill(), QStringLiteral("Bàn 1")}};
    }
    return {};
}

// The words a text puts in quotes, in any of the catalogue's quote marks.
QStringList quoted(const QString& text) {
    static const QRegularExpression quotes(QStringLiteral("\"([^\"]+)\"|“([^”]+)”|「([^」]+)」"));
    QStringList words;
    for (auto match = quotes.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch one = match.next();
        for (int group = 1; group <= 3; ++group)
            if (!one.captured(group).isEmpty())
                words << one.captured(group);
    }
    return words;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

// The question of every kind of pending record names the record whole (what it does, to which order or tables,
// since when), and every text it shows that names a button names one on the dialog, in that button's words; an
// answer not taken is told in the words of the button pressed.
class PendingQuestionsTest : public QObject {
    Q_OBJECT

    TemporarySettings m_settings;
    std::unique_ptr<WindowFixture> m_app;
    std::optional<PendingChangeChoice> m_chosen;
    QCoro::Task<> m_asking;

    // Asks the question and keeps what was chosen; it may outlive the test that started it.
    QCoro::Task<> ask(PendingChangeQuestion question, PendingAnswer answer) {
        auto asking = askPendingChange(m_app->navigator(), m_app->container(), std::move(question),
                                       S::current().request_still_checking(), std::move(answer));
        m_chosen = co_await std::move(asking);
    }

    // The texts of the dialog on top, and the texts of its visible buttons.
    QStringList dialogTexts() const {
        QStringList texts;
        for (const QLabel* label : m_app->topDialog()->findChildren<QLabel*>())
            if (label->isVisible())
                texts << label->text();
        return texts;
    }
    QStringList buttonTexts() const {
        QStringList texts;
        for (const QAbstractButton* button : m_app->topDialog()->findChildren<QAbstractButton*>())
            if (button->isVisible())
                texts << button->text();
        return texts;
    }
    // Every word in quotes of the dialog's texts is the text of one of its buttons.
    void quotesNameButtonsOnTheDialog() const {
        const QStringList buttons = buttonTexts();
        for (const QString& text : dialogTexts())
            for (const QString& word : quoted(text))
                QVERIFY2(buttons.contains(word),
                         qPrintable(QStringLiteral("\"%1\" in: %2\nbuttons: %3").arg(word, text, buttons.join('|'))));
    }

private Q_SLOTS:
    void initTestCase() { m_settings.reopen(); }
    void cleanup() { m_app.reset(); }

    void eachQuestionNamesItsRecordAndItsButtons_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Kind>("kind");
        const std::pair<const char*, Kind> kinds[] = {
            {"new order", Kind::newOrder},
            {"move", Kind::move},
            {"transfer", Kind::transfer},
            {"cancel", Kind::cancel},
            {"reservation change", Kind::reservation},
            {"guest decision accepted", Kind::decisionAccepted},
            {"guest decision refused", Kind::decisionRefused},
            {"kitchen send", Kind::kitchenSend},
            {"dish cancellation", Kind::dishCancellation},
            {"bill", Kind::bill},
        };
        for (const QString language : {"vi", "en", "ja", "zh"})
            for (const auto& [name, kind] : kinds)
                QTest::addRow("%s, %s", qPrintable(language), name) << language << kind;
    }
    void eachQuestionNamesItsRecordAndItsButtons() {
        QFETCH(QString, language);
        QFETCH(Kind, kind);
        S::load(Locale{language, std::nullopt, std::nullopt});
        std::vector<ProviderOverride> overrides = vietnameseDeviceOverrides();
        overrides.push_back(override(languageLocalProvider, [language](Ref&) {
            return Locale{language, std::nullopt, std::nullopt};
        }));
        m_app = std::make_unique<WindowFixture>(std::move(overrides));
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
        const AskedRecord asked = askedFor(kind);

        // Evidence cannot tell, and the answer is not taken: the reply may still come, or the server is not read.
        const PendingAnswer notTaken = [](bool arrived, ConfirmAnswer) -> QCoro::Task<AnswerOutcome> {
            co_return AnswerOutcome{.end = AnswerEnd::refused,
                                    .finding = arrived ? S::current().answer_evidence_unread()
                                                       : S::current().answer_reply_awaited()};
        };
        m_chosen.reset();
        m_asking = ask(asked.question, notTaken);
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("pendingChangeDialog"));

        const QString text = m_app->inDialog<QLabel>(QStringLiteral("pendingChangeText"))->text();
        for (const QString& target : asked.targets)
            QVERIFY2(text.contains(target), qPrintable(QStringLiteral("%1 not in: %2").arg(target, text)));
        QVERIFY2(text.contains(QStringLiteral("19:42")), qPrintable(text));
        quotesNameButtonsOnTheDialog();

        // Each answer not taken is told in the words of the button pressed, and names only buttons on the dialog.
        for (const auto& [name, words] :
             {std::pair{QStringLiteral("pendingChangeNotArrived"), asked.question.notArrivedTitle},
              std::pair{QStringLiteral("pendingChangeArrived"), asked.question.arrivedTitle}}) {
            m_app->click(name);
            auto* status = m_app->inDialog<QLabel>(QStringLiteral("pendingChangeStatus"));
            QTRY_VERIFY2(status->isVisible() && quoted(status->text()).contains(words),
                         qPrintable(QStringLiteral("%1 not quoted in: %2").arg(words, status->text())));
            quotesNameButtonsOnTheDialog();
        }
        QVERIFY(!m_chosen);
        m_app->click(QStringLiteral("pendingChangeClose"));
        QTRY_COMPARE(m_chosen, std::optional(PendingChangeChoice::close));
    }
};

ZANTHOR_GUI_TEST(PendingQuestionsTest)
#include "tst_pending_questions.moc"

/*
 * Checks the home state as a record, with its defaults, JSON, equality and text form, and the
 * table that maps a home event to what the page does about it. These are plain values and
 * functions, so no fixture or back end is involved. The event table is driven by data rows whose
 * tags double as the expected event names.
 */
#include "support/test_registry.h"
#include "ui/session/home_event.h"
#include "ui/session/home_state.h"

#include "base/l10n/l10n.h"

namespace {

using Kind = HomeEventReaction::Kind;

// The keys come in the order in which Json iterates them. The expected list is not alphabetical,
// so the comparison also relies on a Json type that keeps insertion order.
QStringList keysOf(const Json& json) {
    QStringList keys;
    for (const auto& [key, value] : json.items())
        keys << QString::fromStdString(key);
    return keys;
}

} // namespace

// The record of the home state and the page's reaction to each event.
class HomeStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aNewStateStartsWithTheCatchAllCategory() {
        const HomeState state;
        // The catch-all category has the id -1 and is present from the start; a new state is not
        // one without a category.
        QCOMPARE(state.categorySelect->id, -1);
        QCOMPARE(state.categorySelect->title, QStringLiteral("TẤT CẢ"));
        QVERIFY(state.categorySelect->children.isEmpty());
        QCOMPARE(state.event, HomeEvent::normal);
        QCOMPARE(state.getChatMessageState, PageCommonState::loading);
    }

    void theJsonWriterNamesEveryFieldInOrder() {
        HomeState state;
        OrderModel order;
        order.id = 15;
        state.orderSelect = order;
        state.event = HomeEvent::loadingChangeOrderCurrent;
        state.getChatMessageState = PageCommonState::sucess;
        state.o2oRequest = 3;
        const Json json = state.toJson();
        // The whole list is compared, so a field added, renamed or moved in the writer has to be
        // changed here too.
        QCOMPARE(keysOf(json),
                 (QStringList{"order_select", "category_select", "sub_category_select", "products_selecting", "event",
                              "message_error", "o2o_request", "o2o_datas", "chat_messages",
                              "message_error_chat_message", "get_chat_message_state", "table_select", "tables"}));
        QCOMPARE(json["order_select"]["id"].get<qint64>(), 15);
        QCOMPARE(json["category_select"]["title"].get<std::string>(), std::string("TẤT CẢ"));
        // An unset optional is still written, as null, while an empty list is written as an array;
        // a reader finds the same keys in both cases.
        QVERIFY(json["sub_category_select"].is_null());
        QCOMPARE(json["event"].get<std::string>(), std::string("loadingChangeOrderCurrent"));
        // The enumerator's name is written letter for letter, so its spelling is part of the JSON.
        QCOMPARE(json["get_chat_message_state"].get<std::string>(), std::string("sucess"));
        QCOMPARE(json["o2o_request"].get<qint64>(), 3);
        QVERIFY(json["tables"].is_array());
    }

    // States compare by contents, lists included. Hashes are compared only while the two states
    // are equal, since different states may share a hash.
    void equalContentsMakeEqualStates() {
        HomeState first;
        HomeState second;
        TableModel table;
        table.id = 4;
        first.tables = {table};
        QVERIFY(first != second);
        second.tables = {table};
        QVERIFY(first == second);
        QCOMPARE(qHash(first), qHash(second));
        // An empty category differs from the default catch-all one, so resetting it is enough to
        // make the states unequal.
        second.categorySelect.reset();
        QVERIFY(first != second);
        // An unset optional is printed as null, and the event carries its type name as a prefix.
        QVERIFY(first.toString().startsWith(QStringLiteral("HomeState(orderSelect: null, categorySelect: ")));
        QVERIFY(first.toString().contains(QStringLiteral("event: HomeEvent.normal")));
    }

    void thePageReactsToEachEvent_data() {
        QTest::addColumn<HomeEvent>("event");
        QTest::addColumn<HomeEventReaction>("reaction");
        // The expected texts are read when the rows are built and the actual ones when a row runs,
        // so the language must not change in between.
        const S& s = S::current();
        const auto progress = [](const QString& text) {
            return HomeEventReaction{Kind::showProgress, text};
        };
        // The return to normal is what closes the progress display opened by the events below.
        QTest::newRow("normal") << HomeEvent::normal << HomeEventReaction{Kind::closeProgress, {}};
        QTest::newRow("checkCode") << HomeEvent::checkCode << progress(s.verifying());
        QTest::newRow("createNewOrder") << HomeEvent::createNewOrder << progress(s.creating_a_new_order());
        QTest::newRow("updateOrder") << HomeEvent::updateOrder << progress(s.updating_order());
        QTest::newRow("cancelOrder") << HomeEvent::cancelOrder << progress(s.cancel_order());
        QTest::newRow("loadingChangeOrderCurrent")
            << HomeEvent::loadingChangeOrderCurrent << progress(s.updating_order_panel());
        QTest::newRow("transferOrder") << HomeEvent::transferOrder << progress(s.orders_are_being_delivered());
        QTest::newRow("processOrder") << HomeEvent::processOrder << progress(s.processing());
        QTest::newRow("cancelDishInOrder")
            << HomeEvent::cancelDishInOrder << progress(s.sending_request_to_cancel_order());
        // A default reaction is expected here, as for switchAccountError and updateReservation:
        // the row pins that these events open no progress and show no error through this path.
        QTest::newRow("paymentProcess") << HomeEvent::paymentProcess << HomeEventReaction{};
        QTest::newRow("checkLocalNetwork") << HomeEvent::checkLocalNetwork << progress(s.checking_connection());
        QTest::newRow("updateTypeOrderWaiter")
            << HomeEvent::updateTypeOrderWaiter << progress(s.changing_form_of_sell_mode());
        // The reaction carries no text for an error; the message is kept in the state, apart from
        // the event.
        QTest::newRow("errorInfo") << HomeEvent::errorInfo << HomeEventReaction{Kind::showError, {}};
        QTest::newRow("switchAccount") << HomeEvent::switchAccount << progress("Đang chuyển đổi tài khoản");
        QTest::newRow("switchAccountError") << HomeEvent::switchAccountError << HomeEventReaction{};
        QTest::newRow("switchAccountSuccess")
            << HomeEvent::switchAccountSuccess << HomeEventReaction{Kind::showSwitchSuccess, {}};
        QTest::newRow("updateReservation") << HomeEvent::updateReservation << HomeEventReaction{};
        QTest::newRow("onLogout") << HomeEvent::onLogout << progress("Đang đăng xuất tài khoản");
        QTest::newRow("logoutSuccess") << HomeEvent::logoutSuccess << HomeEventReaction{Kind::openLogin, {}};
        QTest::newRow("addCustomerToOrder") << HomeEvent::addCustomerToOrder << progress(s.saving_customer_info());
        QTest::newRow("checkingWithServer") << HomeEvent::checkingWithServer << progress(s.checking_with_server());
    }
    void thePageReactsToEachEvent() {
        QFETCH(HomeEvent, event);
        QFETCH(HomeEventReaction, reaction);
        QCOMPARE(homeEventReaction(event), reaction);
        // The row's tag is the expected name, so a tag has to match its enumerator exactly and
        // cannot be reworded as a description.
        QCOMPARE(homeEventName(event), QString::fromLatin1(QTest::currentDataTag()));
    }
};

ZANTHOR_TEST(HomeStateTest)
#include "tst_home_state.moc"

#include "core/storages/local_storage.h"
#include "core/storages/order_offline_service.h"
#include "core/storages/settings_store.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

namespace zanthor::test {
namespace {

const DateTime kNow = DateTime::local(2026, 3, 3, 14, 0, 0);

OrderOffline snapshot(qint64 orderId, qint64 minutesFromNow) {
    OrderOffline made;
    made.order.id = orderId;
    made.order.name = QStringLiteral("Bàn %1").arg(orderId);
    made.lastUpdate = kNow.addSeconds(minutesFromNow * 60);
    return made;
}

// "1@-60, 2@+5": order ids with the age of their snapshot in minutes.
QList<OrderOffline> snapshots(const QString& text) {
    QList<OrderOffline> made;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        made.append(snapshot(item.section(QLatin1Char('@'), 0, 0).trimmed().toLongLong(),
                             item.section(QLatin1Char('@'), 1).toLongLong()));
    return made;
}

QString orderIds(const QList<OrderOffline>& list) {
    QStringList ids;
    for (const auto& kept : list)
        ids.append(QString::number(kept.order.id));
    return ids.join(QLatin1Char(','));
}

QString marks(const QList<CheckFoodModel>& list) {
    QStringList texts;
    for (const auto& mark : list)
        texts.append(QStringLiteral("%1:%2").arg(mark.orderId).arg(mark.productId));
    return texts.join(QStringLiteral(", "));
}

} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

class CheckoutAidsTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TemporarySettings> m_settings;

    SettingValue persisted(const QString& key) const {
        const auto opened = SettingsStore::open(m_settings->file());
        if (auto list = opened->textList(key))
            return *list;
        return opened->text(key).value_or(QStringLiteral("<absent>"));
    }

private Q_SLOTS:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
    }

    void checkMarksToggle_data() {
        QTest::addColumn<QString>("toggles"); // order:product, "!" for a removal after a kitchen send
        QTest::addColumn<QString>("expected");
        QTest::newRow("tick") << "1:10"
                              << "1:10";
        QTest::newRow("tick twice") << "1:10 1:10"
                                    << "";
        QTest::newRow("another order stays") << "1:10 2:10 2:10"
                                             << "1:10";
        QTest::newRow("in tick order") << "1:11 1:10 2:10"
                                       << "1:11, 1:10, 2:10";
        QTest::newRow("a send only removes") << "1:10 1:10! 1:11!"
                                             << "";
    }
    void checkMarksToggle() {
        QFETCH(QString, toggles);
        QFETCH(QString, expected);
        for (QString toggle : toggles.split(QLatin1Char(' '))) {
            const bool fromProcessOrder = toggle.endsWith(QLatin1Char('!'));
            toggle.remove(QLatin1Char('!'));
            LocalStorage::updateCheckFoods(toggle.section(QLatin1Char(':'), 0, 0).toLongLong(),
                                           toggle.section(QLatin1Char(':'), 1).toLongLong(), fromProcessOrder);
        }
        m_settings->reopen();
        QCOMPARE(marks(LocalStorage::getCheckFoods()), expected);
    }

    void checkMarksOfSentDishesAndOfAnOrderGo() {
        for (const auto& [order, product] : {std::pair{1, 10}, {1, 11}, {2, 10}, {1, 12}})
            LocalStorage::updateCheckFoods(order, product);
        ProductModel sent;
        sent.id = 11;
        ProductModel neverChecked;
        neverChecked.id = 99;
        LocalStorage::updateCheckFoodForProducts(1, {sent, neverChecked});
        QCOMPARE(marks(LocalStorage::getCheckFoods()), QStringLiteral("1:10, 2:10, 1:12"));
        LocalStorage::updateCheckFoodForProducts(1, {neverChecked});
        QCOMPARE(
            persisted(QStringLiteral("check_food")),
            SettingValue(QStringLiteral(
                R"([{"order_id":1,"product_id":10},{"order_id":2,"product_id":10},{"order_id":1,"product_id":12}])")));
        LocalStorage::deleteCheckFoodByOrder(1);
        QCOMPARE(marks(LocalStorage::getCheckFoods()), QStringLiteral("2:10"));
    }

    void anUnreadableCheckListFailsAndStays() {
        m_settings->store(QStringLiteral("check_food"), QStringLiteral("[{"));
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::updateCheckFoods(1, 10));
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::deleteCheckFoodByOrder(1));
        QCOMPARE(persisted(QStringLiteral("check_food")), SettingValue(QStringLiteral("[{")));
    }

    void billPhotosPerOrder() {
        const QList<ImageNoteLocal> first{{QStringLiteral("QR-1"), QStringLiteral("/photos/a.jpg")}};
        const QList<ImageNoteLocal> second{{QString(), QStringLiteral("/photos/b.jpg")},
                                           {QStringLiteral("mã"), QStringLiteral("/photos/c.jpg")}};
        QVERIFY(LocalStorage::getImageByOrder(1).isEmpty());
        LocalStorage::updateImageByOrder(1, first);
        LocalStorage::updateImageByOrder(2, second);
        LocalStorage::updateImageByOrder(1, second);
        m_settings->reopen();
        QCOMPARE(LocalStorage::getImageByOrder(1), second);
        QCOMPARE(LocalStorage::getImageByOrder(2), second);
        QCOMPARE(LocalStorage::getAllImageOrder().first().orderId, 1);
        LocalStorage::deleteImageByOrder(1);
        QVERIFY(LocalStorage::getImageByOrder(1).isEmpty());
        QCOMPARE(LocalStorage::getImageByOrder(2), second);
    }

    void oneUnreadablePhotoEntryDoesNotCostTheOthers() {
        m_settings->store(QStringLiteral("image_order"),
                          QStringList{QStringLiteral(R"({"orderId": 1, "images": [{"note": "", "path": "/p/1.jpg"}]})"),
                                      QStringLiteral("{\"orderId\": \"2\"}"), QStringLiteral("not json"),
                                      QStringLiteral(R"({"orderId": 3})")});
        QCOMPARE(LocalStorage::getAllImageOrder().size(), 2);
        QCOMPARE(LocalStorage::getImageByOrder(1).size(), 1);
        LocalStorage::updateImageByOrder(3, {{QString(), QStringLiteral("/p/3.jpg")}});
        QCOMPARE(LocalStorage::getImageByOrder(1).size(), 1);
        QCOMPARE(LocalStorage::getImageByOrder(3).size(), 1);
        QCOMPARE(std::get<QStringList>(persisted(QStringLiteral("image_order"))).size(), 2);
    }

    void photosAreNeverRewrittenFromAFailedRead() {
        m_settings->store(QStringLiteral("image_order"), QStringLiteral("a text, not a list"));
        QVERIFY(LocalStorage::getImageByOrder(1).isEmpty());
        LocalStorage::updateImageByOrder(1, {{QString(), QStringLiteral("/p/1.jpg")}});
        LocalStorage::deleteImageByOrder(1);
        QCOMPARE(persisted(QStringLiteral("image_order")), SettingValue(QStringLiteral("a text, not a list")));
    }

    void aidsRemovedAfterPayment_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<qint64>>("remaining");
        QTest::newRow("ratings: every entry of the order")
            << "customer_rating_by_order"
            << R"([{"order_id": 1, "customer_rating": []}, {"order_id": 2, "customer_rating": []},
                  {"order_id": 1, "customer_rating": []}])"
            << QList<qint64>{2};
        QTest::newRow("send times: the first entry")
            << "order_time"
            << R"([{"order_id": 2, "products": []}, {"order_id": 1, "products": []}, {"order_id": 1, "products": []}])"
            << QList<qint64>{2, 1};
        QTest::newRow("send times: no entry") << "order_time"
                                              << R"([{"order_id": 2, "products": []}])" << QList<qint64>{2};
        QTest::newRow("discounts: the first entry")
            << "policy_for_checkout"
            << R"([{"order_id": 1}, {"order_id": 3}, {"order_id": 1}])" << QList<qint64>{3, 1};
        QTest::newRow("discounts: no entry") << "policy_for_checkout"
                                             << "[]" << QList<qint64>{};
    }
    void aidsRemovedAfterPayment() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QList<qint64>, remaining);
        m_settings->store(key, stored);
        QList<qint64> ids;
        if (key == QLatin1String("customer_rating_by_order")) {
            LocalStorage::deleteCustomerRating(1);
            for (const auto& entry :
                 recordListFromJson<CustomerRatingSaveLocal>(parseJson(std::get<QString>(persisted(key)))))
                ids.append(entry.orderId);
        } else if (key == QLatin1String("order_time")) {
            LocalStorage::deleteOrderTime(1);
            for (const auto& entry : LocalStorage::getOrderTimes())
                ids.append(entry.orderId);
        } else {
            LocalStorage::deletePolicy(1);
            for (const auto& entry : LocalStorage::getPolicyCheckout())
                ids.append(entry.orderId);
        }
        QCOMPARE(ids, remaining);
    }

    void anUnreadableAidListFailsTheRemoval() {
        m_settings->store(QStringLiteral("order_time"), QStringLiteral("{\"order_id\": 1}"));
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::deleteOrderTime(1));
        QCOMPARE(persisted(QStringLiteral("order_time")), SettingValue(QStringLiteral("{\"order_id\": 1}")));
    }

    void recordingASnapshot_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << ""
                               << "7@0"
                               << "7";
        QTest::newRow("23h59 stays, 24h goes, the future stays") << "1@-1439, 2@-1440, 3@+120, 4@-2000"
                                                                 << "5@0"
                                                                 << "3,5,1";
        QTest::newRow("the same order is replaced and moves to the front") << "1@-60, 2@-120, 3@-180"
                                                                           << "3@0"
                                                                           << "3,1,2";
        QTest::newRow("one per order, the first one replaced") << "1@-10, 1@-20"
                                                               << "1@0"
                                                               << "1,1";
        QTest::newRow("an old recording is still kept, sorted in") << "1@-60, 2@-120"
                                                                   << "3@-90"
                                                                   << "1,3,2";
        QStringList thirty;
        QStringList kept;
        for (int id = 1; id <= 30; ++id) {
            thirty.append(QStringLiteral("%1@-%2").arg(id).arg(id));
            if (id < 30)
                kept.append(QString::number(id));
        }
        QTest::newRow("a 31st order drops the oldest")
            << thirty.join(QLatin1Char(',')) << "31@0" << QStringLiteral("31,") + kept.join(QLatin1Char(','));
    }
    void recordingASnapshot() {
        QFETCH(QString, stored);
        QFETCH(QString, recorded);
        QFETCH(QString, expected);
        QStringList texts;
        for (const auto& kept : snapshots(stored))
            texts.append(dumpJson(recordToJson(kept)));
        m_settings->store(QStringLiteral("order_offline"), texts);
        OrderOfflineService::instance().updateOrderOffline(snapshots(recorded).first());
        m_settings->reopen();
        QCOMPARE(orderIds(LocalStorage::getOrderOffline()), expected);
    }

    void oneUnreadableSnapshotDoesNotCostTheOthers() {
        m_settings->store(QStringLiteral("order_offline"),
                          QStringList{dumpJson(recordToJson(snapshot(1, -5))), QStringLiteral("{\"order\": {}}"),
                                      dumpJson(recordToJson(snapshot(2, -10)))});
        QCOMPARE(orderIds(LocalStorage::getOrderOffline()), QStringLiteral("1,2"));
        OrderOfflineService::instance().updateOrderOffline(snapshot(3, 0));
        QCOMPARE(orderIds(LocalStorage::getOrderOffline()), QStringLiteral("3,1,2"));
    }

    void aSnapshotRoundTripsThroughTheStore() {
        OrderOffline full = snapshot(8, 0);
        full.lastUpdate = DateTime::local(2026, 3, 3, 13, 59, 0, 0, 123);
        full.customer = recordFromJson<CustomerModel>(Json::parse(R"({"id": 5, "name": "An", "phoneNumber": "09"})"));
        full.coupons = QList<CustomerPolicyModel>{};
        LocalStorage::updateOrderOffline(full);
        m_settings->reopen();
        QCOMPARE(LocalStorage::getOrderOffline(), QList<OrderOffline>{full});
    }

    void recordingNeverReportsAFailure() {
        m_settings->store(QStringLiteral("order_offline"), QStringLiteral("a text, not a list"));
        OrderOfflineService::instance().updateOrderOffline(snapshot(1, 0));
        LocalStorage::updateOrderOffline(snapshot(1, 0));
        QVERIFY(LocalStorage::getOrderOffline().isEmpty());
        QCOMPARE(persisted(QStringLiteral("order_offline")), SettingValue(QStringLiteral("a text, not a list")));
    }
};

ZANTHOR_TEST(CheckoutAidsTest)
#include "tst_checkout_aids.moc"

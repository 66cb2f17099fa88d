/*
 * Checks the lists kept on the device for orders at checkout: photos, policies, send times,
 * ratings, check marks and offline snapshots. Tests write through LocalStorage or put raw text
 * into a temporary settings store, often open the store again, and compare what the getters or the
 * settings file then show. The first five lists are kept under a key per server, and entries under
 * the older plain key move to the current server when the store opens. Much of the rest fixes what
 * happens to unreadable data: some lists skip a bad entry, others throw and leave the stored text
 * alone.
 */
#include "core/services/bill_post.h"
#include "core/storages/local_storage.h"
#include "core/storages/order_offline_service.h"
#include "core/storages/settings.h"
#include "core/storages/settings_store.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

namespace zanthor::test {
namespace {

// Snapshot ages are counted from this fixed moment, so the times written do not depend on when the
// test runs.
const DateTime kNow = DateTime::local(2026, 3, 3, 14, 0, 0);

// Negative minutes lie in the past: -1439 gives 2 March, 14:01, which is 23 hours and 59 minutes
// before kNow.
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
    // Empty parts are skipped, so an empty text gives an empty list. The id is trimmed because a
    // blank may follow the comma, and the sign in "+5" is accepted by the conversion.
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        made.append(snapshot(item.section(QLatin1Char('@'), 0, 0).trimmed().toLongLong(),
                             item.section(QLatin1Char('@'), 1).toLongLong()));
    return made;
}

// Keeps the order of the list, so comparing the text checks the sorting as well as the content.
QString orderIds(const QList<OrderOffline>& list) {
    QStringList ids;
    for (const auto& kept : list)
        ids.append(QString::number(kept.order.id));
    return ids.join(QLatin1Char(','));
}

// Writes each mark as order:product in list order, for example "1:10, 2:10".
QString marks(const QList<CheckFoodModel>& list) {
    QStringList texts;
    for (const auto& mark : list)
        texts.append(QStringLiteral("%1:%2").arg(mark.orderId).arg(mark.productId));
    return texts.join(QStringLiteral(", "));
}

// The aids as the rows of the scope tests name them, with the key earlier versions kept each under.
const QHash<QString, QString> kEarlierKeys{{QStringLiteral("photos"), settings::imageOrder.key},
                                           {QStringLiteral("policy"), settings::policyForCheckout.key},
                                           {QStringLiteral("times"), settings::orderTime.key},
                                           {QStringLiteral("ratings"), settings::customerRatingByOrder.key},
                                           {QStringLiteral("check marks"), settings::checkFood.key}};

// These names must match the keys of kEarlierKeys, where an unknown name would give an empty
// settings key. The hash has no fixed order of its own; this list sets the order of the test rows.
const QStringList kAids{QStringLiteral("photos"), QStringLiteral("policy"), QStringLiteral("times"),
                        QStringLiteral("ratings"), QStringLiteral("check marks")};

// One entry of the aid for the order, carrying `value` (a photo's name, a product, a discount, a dish, a star).
QString aidEntry(const QString& aid, qint64 orderId, qint64 value) {
    const QString order = QString::number(orderId);
    const QString shown = QString::number(value);
    // The value becomes the file name, so 3 is kept as "/p/3.jpg" and shown() gets it back from
    // there. Photos spell the key orderId, the other aids order_id.
    if (aid == QLatin1String("photos"))
        return QStringLiteral(R"({"orderId": %1, "images": [{"note": "", "path": "/p/%2.jpg"}]})").arg(order, shown);
    if (aid == QLatin1String("policy"))
        return QStringLiteral(R"({"order_id": %1, "total_discount": %2})").arg(order, shown);
    // The value is the product id; the count and the time only complete the record.
    if (aid == QLatin1String("times"))
        return QStringLiteral(R"({"order_id": %1, "products": [{"product_id": %2, "number_of_product": 1,
                                  "time": "%3"}]})")
            .arg(order, shown, kNow.toText());
    if (aid == QLatin1String("ratings"))
        return QStringLiteral(R"({"order_id": %1, "customer_rating": [{"star": %2}]})").arg(order, shown);
    // Reached by each remaining name, which in kAids is the check marks.
    return QStringLiteral(R"({"order_id": %1, "product_id": %2})").arg(order, shown);
}

// An empty list gives an empty text, which is what a step such as "15=" expects.
QString joined(const QList<qint64>& values) {
    QStringList texts;
    for (const qint64 value : values)
        texts.append(QString::number(value));
    return texts.join(QLatin1Char(','));
}

} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

// Runs against a settings file of its own for each row. The helpers hide how differently the five
// aids are stored, so that one story can be played for all of them: put() and leaveEarlier() write
// an order:value pair, shown() reads the values back, and persisted() looks at the file itself.
class CheckoutAidsTest : public QObject {
    Q_OBJECT
private:
    // Replaced in init(), so no row sees what another one stored.
    std::unique_ptr<TemporarySettings> m_settings;

    SettingValue persisted(const QString& key) const {
        // Opens the file a second time instead of asking LocalStorage, so the answer is what was
        // really written.
        const auto opened = SettingsStore::open(m_settings->file());
        // The list form is tried first, then the text form; a key with neither gives the marker
        // "<absent>", which the tests compare with.
        if (auto list = opened->textList(key))
            return *list;
        return opened->text(key).value_or(QStringLiteral("<absent>"));
    }

    // The key of the aid on the server current now.
    static QString aidKey(const QString& aid) {
        // Takes the settings key, such as settings::checkFood.key, and not the display name from
        // kAids. The result changes with the current server, so it has to be asked for again after
        // a change.
        return settings::checkoutAidIn(aid, LocalStorage::keptScope(LocalStorage::KeptScope::server));
    }

    // Leaves entries ("15:3 16:4", order:value) of the aid as an earlier version kept them, for any server, and
    // opens the store again.
    void leaveEarlier(const QString& aid, const QStringList& entries) {
        QStringList texts;
        for (const QString& entry : entries)
            texts.append(aidEntry(aid, entry.section(QLatin1Char(':'), 0, 0).toLongLong(),
                                  entry.section(QLatin1Char(':'), 1).toLongLong()));
        // Photos were kept as a list of texts with one JSON object each, the other aids as one
        // text holding a JSON array. For check marks, "16:4" becomes [{"order_id": 16,
        // "product_id": 4}].
        if (aid == QLatin1String("photos"))
            m_settings->store(kEarlierKeys.value(aid), texts);
        else
            m_settings->store(kEarlierKeys.value(aid),
                              QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']'));
    }

    // Keeps an entry of the aid for the order: photos and check marks through their writers; the others, which only
    // earlier versions wrote, as those left them.
    void put(const QString& aid, qint64 orderId, qint64 value) {
        // The check mark writer toggles, so putting the same pair twice would take it away again.
        // The last branch writes the old key afresh each time; an entry put before survives
        // because opening the store has already moved it to the server's key.
        if (aid == QLatin1String("photos"))
            LocalStorage::updateImageByOrder(orderId, {{QString(), QStringLiteral("/p/%1.jpg").arg(value)}});
        else if (aid == QLatin1String("check marks"))
            LocalStorage::updateCheckFoods(orderId, value);
        else
            leaveEarlier(aid, {QStringLiteral("%1:%2").arg(orderId).arg(value)});
    }

    // The values the aid shows for the order on the server current now, in stored order.
    QString shown(const QString& aid, qint64 orderId) const {
        // The lists are read to their end, not just to the first match, so a duplicate entry would
        // show up as "1,3" where a story expects "1".
        QList<qint64> values;
        if (aid == QLatin1String("photos")) {
            for (const auto& entry : LocalStorage::getAllImageOrder()) {
                for (const auto& image : entry.images) {
                    // "/p/3.jpg" has the base name "3", the value that was put in.
                    if (entry.orderId == orderId)
                        values.append(QFileInfo(image.path).baseName().toLongLong());
                }
            }
        } else if (aid == QLatin1String("policy")) {
            for (const auto& entry : LocalStorage::getPolicyCheckout()) {
                // An entry without a discount shows as -1 and not as missing.
                if (entry.orderId == orderId)
                    values.append(qint64(entry.totalDiscount.value_or(-1)));
            }
        } else if (aid == QLatin1String("times")) {
            for (const auto& entry : LocalStorage::getOrderTimes()) {
                for (const auto& product : entry.products) {
                    if (entry.orderId == orderId)
                        values.append(product.productId);
                }
            }
        } else if (aid == QLatin1String("ratings")) {
            // Nothing reads the ratings but the store.
            const auto kept = persisted(aidKey(kEarlierKeys.value(aid)));
            const QString text = std::holds_alternative<QString>(kept) ? std::get<QString>(kept) : QString();
            // The marker is not JSON, so it must not reach the parser; an absent key simply shows
            // no values.
            if (text != QLatin1String("<absent>")) {
                for (const auto& entry : recordListFromJson<CustomerRatingSaveLocal>(parseJson(text))) {
                    for (const auto& rating : entry.customerRating) {
                        if (entry.orderId == orderId)
                            values.append(rating.star);
                    }
                }
            }
        } else {
            for (const auto& mark : LocalStorage::getCheckFoods()) {
                if (mark.orderId == orderId)
                    values.append(mark.productId);
            }
        }
        return joined(values);
    }

private Q_SLOTS:
    void init() {
        // Runs before each data row, so every story begins with an empty file and ends without
        // effect on the next.
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
    }

    // Order ids are per server: each aid shows, and the paid clean-up removes, only what its own server's order left.
    // What an earlier version kept for any server moves once into the server current at the next opening, in one
    // transaction; what that server already holds of an order wins.
    void eachAidStaysWithItsServer_data() {
        QTest::addColumn<QString>("aid");
        // Steps: A or B chooses a server, "leave for A" changes to it as the settings page does; "put 15:1" keeps
        // order 15's entry of value 1; "earlier 15:3 16:4" leaves entries as an earlier version did; "paid 15" runs
        // the paid clean-up; "clear" clears the cache; "reopen"; "15=1" is what order 15 shows ("15=" nothing).
        QTest::addColumn<QString>("story");
        // In the story of the earlier entry, A holds 15:1 when 15:3 and 16:4 turn up under the old
        // key. Order 15 is already known there, so 3 is dropped, while 16:4 is taken over. Later
        // 16:6 arrives with B current and goes to B, and A still shows 4. In "server changed" B
        // has lost its entry at the end, because leaving a server that way discards its aids;
        // merely choosing another one does not.
        const QList<std::pair<const char*, const char*>> stories{
            {"same server", "A | put 15:1 | put 16:5 | 15=1 | reopen | 15=1 | 16=5 | paid 15 | 15= | 16=5"},
            {"other server", "A | put 15:1 | B | 15= | put 15:2 | 15=2 | paid 15 | 15= | reopen | 15="},
            {"back to first server",
             "A | put 15:1 | put 16:5 | B | put 15:2 | paid 15 | A | 15=1 | 16=5 | paid 16 | 16= | 15=1 | B | 15="},
            {"earlier unscoped entry",
             "A | put 15:1 | earlier 15:3 16:4 | 15=1 | 16=4 | reopen | 15=1 | 16=4 | B | 16= | 15= | "
             "earlier 16:6 | 16=6 | A | 16=4 | 15=1"},
            {"cache cleared", "A | put 15:1 | B | put 15:2 | put 16:5 | clear | 15= | 16= | A | 15=1"},
            {"server changed", "A | put 15:1 | B | put 15:2 | leave for A | 15=1 | B | 15="},
        };
        // Each aid plays each story: 5 aids and 6 stories make 30 rows.
        for (const QString& aid : kAids) {
            for (const auto& [name, story] : stories)
                QTest::addRow("%s, %s", qPrintable(aid), name) << aid << QString::fromLatin1(story);
        }
    }
    void eachAidStaysWithItsServer() {
        QFETCH(QString, aid);
        QFETCH(QString, story);
        for (const QString& step : story.split(QStringLiteral(" | "))) {
            const QStringList words = step.split(QLatin1Char(' '));
            // Any name but "A" gives the second address.
            const auto address = [](const QString& server) {
                return server == QLatin1String("A") ? QStringLiteral("http://10.0.0.5")
                                                    : QStringLiteral("http://10.0.0.9");
            };
            // Only switches the address; the entries of the server before must survive this.
            if (step == QLatin1String("A") || step == QLatin1String("B")) {
                LocalStorage::setApiUrl(address(step));
            } else if (words.first() == QLatin1String("leave")) {
                // Goes through the change of the server configuration, after which the server that
                // was left shows nothing.
                LocalStorage::changeServerConfig(address(words.last()), 0, false, std::nullopt);
            } else if (step == QLatin1String("clear")) {
                LocalStorage::clearCache();
            } else if (words.first() == QLatin1String("put")) {
                put(aid, words[1].section(QLatin1Char(':'), 0, 0).toLongLong(),
                    words[1].section(QLatin1Char(':'), 1).toLongLong());
            } else if (words.first() == QLatin1String("earlier")) {
                leaveEarlier(aid, words.mid(1));
            } else if (words.first() == QLatin1String("paid")) {
                // The whole clean-up runs, not just the removal for this row's aid.
                BillPost::cleanUpPaid(words[1].toLongLong());
            } else if (step == QLatin1String("reopen")) {
                m_settings->reopen();
            } else {
                // What remains are the expectations. The text after "=" is compared as it stands,
                // so "15=" demands that order 15 shows nothing.
                const qint64 orderId = step.section(QLatin1Char('='), 0, 0).toLongLong();
                QVERIFY2(
                    shown(aid, orderId) == step.section(QLatin1Char('='), 1),
                    qPrintable(step + QStringLiteral(" expected, ") + shown(aid, orderId) + QStringLiteral(" shown")));
            }
        }
        // Whatever the story, nothing may be left under the old key, or a later opening would move
        // it into whichever server is current then.
        QCOMPARE(persisted(kEarlierKeys.value(aid)), SettingValue(QStringLiteral("<absent>")));
    }

    // An earlier version's entries move whole or not at all: when the store refuses the removal of their old key,
    // the server's list is as it was and they stay for the next try.
    void earlierEntriesMoveInOneTransaction_data() {
        QTest::addColumn<QString>("aid");
        for (const QString& aid : kAids)
            QTest::newRow(qPrintable(aid)) << aid;
    }
    void earlierEntriesMoveInOneTransaction() {
        QFETCH(QString, aid);
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5"));
        // Has to come before the refusal is set up: for three of the aids put() itself writes the
        // old key and relies on its removal.
        put(aid, 15, 1);
        const SettingValue before = persisted(aidKey(kEarlierKeys.value(aid)));
        QVERIFY(m_settings->refuseRemovalsOf(kEarlierKeys.value(aid)));
        // Opening the store again attempts the move, which now fails at the removal of the old
        // key.
        leaveEarlier(aid, {QStringLiteral("16:4")});
        // 16:4 must not have been added, although adding it is not what the store refused.
        QCOMPARE(persisted(aidKey(kEarlierKeys.value(aid))), before);
        // The entry is still under its old key, so it is not lost.
        QVERIFY(persisted(kEarlierKeys.value(aid)) != SettingValue(QStringLiteral("<absent>")));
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
        // The first send removes the tick on 10; the second finds no tick on 11 and must not set
        // one, as an ordinary toggle would.
        QTest::newRow("a send only removes") << "1:10 1:10! 1:11!"
                                             << "";
    }
    void checkMarksToggle() {
        QFETCH(QString, toggles);
        QFETCH(QString, expected);
        // A copy is taken because the "!" is cut off below.
        for (QString toggle : toggles.split(QLatin1Char(' '))) {
            // Read before the mark is removed from the text.
            const bool fromProcessOrder = toggle.endsWith(QLatin1Char('!'));
            toggle.remove(QLatin1Char('!'));
            LocalStorage::updateCheckFoods(toggle.section(QLatin1Char(':'), 0, 0).toLongLong(),
                                           toggle.section(QLatin1Char(':'), 1).toLongLong(), fromProcessOrder);
        }
        // Opened again so that the comparison sees stored marks and not just those in memory.
        m_settings->reopen();
        QCOMPARE(marks(LocalStorage::getCheckFoods()), expected);
    }

    void checkMarksOfSentDishesAndOfAnOrderGo() {
        // Leaves 1:10, 1:11, 2:10 and 1:12, with the other order in the middle so that a removal
        // by position would be noticed.
        for (const auto& [order, product] : {std::pair{1, 10}, {1, 11}, {2, 10}, {1, 12}})
            LocalStorage::updateCheckFoods(order, product);
        ProductModel sent;
        sent.id = 11;
        ProductModel neverChecked;
        neverChecked.id = 99;
        // Takes away 1:11 alone; dish 99 has no mark and does not gain one.
        LocalStorage::updateCheckFoodForProducts(1, {sent, neverChecked});
        QCOMPARE(marks(LocalStorage::getCheckFoods()), QStringLiteral("1:10, 2:10, 1:12"));
        // With nothing to remove, the stored text has to remain exactly as it is, including the
        // order of its entries.
        LocalStorage::updateCheckFoodForProducts(1, {neverChecked});
        QCOMPARE(
            persisted(aidKey(settings::checkFood.key)),
            SettingValue(QStringLiteral(
                R"([{"order_id":1,"product_id":10},{"order_id":2,"product_id":10},{"order_id":1,"product_id":12}])")));
        LocalStorage::deleteCheckFoodByOrder(1);
        QCOMPARE(marks(LocalStorage::getCheckFoods()), QStringLiteral("2:10"));
    }

    void anUnreadableCheckListFailsAndStays() {
        // Broken JSON under the old key, with no server chosen.
        m_settings->store(QStringLiteral("check_food"), QStringLiteral("[{"));
        // Throwing is the rule here: going on with an empty list would overwrite marks that could
        // not be read.
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::updateCheckFoods(1, 10));
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::deleteCheckFoodByOrder(1));
        // The text is still under the old key, so opening the store did not move it either.
        QCOMPARE(persisted(QStringLiteral("check_food")), SettingValue(QStringLiteral("[{")));
    }

    void billPhotosPerOrder() {
        const QList<ImageNoteLocal> first{{QStringLiteral("QR-1"), QStringLiteral("/photos/a.jpg")}};
        const QList<ImageNoteLocal> second{{QString(), QStringLiteral("/photos/b.jpg")},
                                           {QStringLiteral("mã"), QStringLiteral("/photos/c.jpg")}};
        // An order without photos gives an empty list and no error.
        QVERIFY(LocalStorage::getImageByOrder(1).isEmpty());
        LocalStorage::updateImageByOrder(1, first);
        LocalStorage::updateImageByOrder(2, second);
        // Replaces the photos of order 1 instead of adding to them: a.jpg must be gone afterwards.
        LocalStorage::updateImageByOrder(1, second);
        m_settings->reopen();
        QCOMPARE(LocalStorage::getImageByOrder(1), second);
        QCOMPARE(LocalStorage::getImageByOrder(2), second);
        // The replaced entry keeps its place, so order 1 still comes before order 2.
        QCOMPARE(LocalStorage::getAllImageOrder().first().orderId, 1);
        LocalStorage::deleteImageByOrder(1);
        QVERIFY(LocalStorage::getImageByOrder(1).isEmpty());
        QCOMPARE(LocalStorage::getImageByOrder(2), second);
    }

    void oneUnreadablePhotoEntryDoesNotCostTheOthers() {
        // Only the first and last entries can be read: the second has its id as text, the third is
        // no JSON. The last has no images, which is allowed.
        m_settings->store(QStringLiteral("image_order"),
                          QStringList{QStringLiteral(R"({"orderId": 1, "images": [{"note": "", "path": "/p/1.jpg"}]})"),
                                      QStringLiteral("{\"orderId\": \"2\"}"), QStringLiteral("not json"),
                                      QStringLiteral(R"({"orderId": 3})")});
        // Orders 1 and 3, the latter with no photos.
        QCOMPARE(LocalStorage::getAllImageOrder().size(), 2);
        QCOMPARE(LocalStorage::getImageByOrder(1).size(), 1);
        LocalStorage::updateImageByOrder(3, {{QString(), QStringLiteral("/p/3.jpg")}});
        QCOMPARE(LocalStorage::getImageByOrder(1).size(), 1);
        QCOMPARE(LocalStorage::getImageByOrder(3).size(), 1);
        // The rewrite keeps two entries: order 3 was replaced, not added, and the unreadable ones
        // are no longer carried along. Under the server's key the photos are one JSON text and not
        // a list of texts.
        QCOMPARE(parseJson(std::get<QString>(persisted(aidKey(settings::imageOrder.key)))).size(), size_t(2));
    }

    void photosAreNeverRewrittenFromAFailedRead() {
        // A text where a list is expected makes the read of the whole setting fail, not just of
        // one entry.
        m_settings->store(QStringLiteral("image_order"), QStringLiteral("a text, not a list"));
        QVERIFY(LocalStorage::getImageByOrder(1).isEmpty());
        // Unlike the check marks, neither the update nor the removal throws; they leave the stored
        // text untouched.
        LocalStorage::updateImageByOrder(1, {{QString(), QStringLiteral("/p/1.jpg")}});
        LocalStorage::deleteImageByOrder(1);
        QCOMPARE(persisted(QStringLiteral("image_order")), SettingValue(QStringLiteral("a text, not a list")));
    }

    void aidsRemovedAfterPayment_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<qint64>>("remaining");
        // Entries for orders 1, 2, 1 leave just 2: ratings drop all entries of the order.
        QTest::newRow("ratings: every entry of the order")
            << "customer_rating_by_order"
            << R"([{"order_id": 1, "customer_rating": []}, {"order_id": 2, "customer_rating": []},
                  {"order_id": 1, "customer_rating": []}])"
            << QList<qint64>{2};
        // Entries for orders 2, 1, 1 leave 2, 1: a second entry of the same order survives.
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
        // Stored under the old key, so the list is moved first; the repeated order ids within it
        // must survive that move for the rows to hold.
        m_settings->store(key, stored);
        QList<qint64> ids;
        // LocalStorage offers the tests no getter for ratings, so they are parsed from the file
        // under the server's key.
        if (key == QLatin1String("customer_rating_by_order")) {
            LocalStorage::deleteCustomerRating(1);
            for (const auto& entry :
                 recordListFromJson<CustomerRatingSaveLocal>(parseJson(std::get<QString>(persisted(aidKey(key))))))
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
        // An object where an array belongs: valid JSON, yet not a list of records.
        m_settings->store(QStringLiteral("order_time"), QStringLiteral("{\"order_id\": 1}"));
        // The removal throws instead of treating the list as empty, and the text stays as it was.
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::deleteOrderTime(1));
        QCOMPARE(persisted(QStringLiteral("order_time")), SettingValue(QStringLiteral("{\"order_id\": 1}")));
    }

    void recordingASnapshot_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("expected");
        // An empty text means that nothing was stored before.
        QTest::newRow("first") << ""
                               << "7@0"
                               << "7";
        // The limit is 1440 minutes: 1439 stays, 1440 and 2000 go. The result is sorted newest
        // first, so order 3, two hours ahead, comes before the one just recorded.
        QTest::newRow("23h59 stays, 24h goes, the future stays") << "1@-1439, 2@-1440, 3@+120, 4@-2000"
                                                                 << "5@0"
                                                                 << "3,5,1";
        QTest::newRow("the same order is replaced and moves to the front") << "1@-60, 2@-120, 3@-180"
                                                                           << "3@0"
                                                                           << "3,1,2";
        // Only the entry aged 10 minutes is replaced; the one aged 20 stays, hence order 1 twice.
        QTest::newRow("one per order, the first one replaced") << "1@-10, 1@-20"
                                                               << "1@0"
                                                               << "1,1";
        // At 90 minutes order 3 belongs between 60 and 120; a recording is placed by its time and
        // not put in front as such.
        QTest::newRow("an old recording is still kept, sorted in") << "1@-60, 2@-120"
                                                                   << "3@-90"
                                                                   << "1,3,2";
        QStringList thirty;
        QStringList kept;
        // Order n is n minutes old, so order 30 is the oldest and the one left out of the expected
        // list. With 31 in front, 1 to 29 make up the 30 that are kept.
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
        // Stored in the order the row gives, as a list with one JSON text per snapshot.
        m_settings->store(QStringLiteral("order_offline"), texts);
        OrderOfflineService::instance().updateOrderOffline(snapshots(recorded).first());
        // Opening again makes sure that the result was saved.
        m_settings->reopen();
        QCOMPARE(orderIds(LocalStorage::getOrderOffline()), expected);
    }

    void oneUnreadableSnapshotDoesNotCostTheOthers() {
        // The middle entry has an order without any content and cannot be read as a snapshot.
        m_settings->store(QStringLiteral("order_offline"),
                          QStringList{dumpJson(recordToJson(snapshot(1, -5))), QStringLiteral("{\"order\": {}}"),
                                      dumpJson(recordToJson(snapshot(2, -10)))});
        QCOMPARE(orderIds(LocalStorage::getOrderOffline()), QStringLiteral("1,2"));
        // Recording must build on the two readable snapshots instead of starting over.
        OrderOfflineService::instance().updateOrderOffline(snapshot(3, 0));
        QCOMPARE(orderIds(LocalStorage::getOrderOffline()), QStringLiteral("3,1,2"));
    }

    void aSnapshotRoundTripsThroughTheStore() {
        OrderOffline full = snapshot(8, 0);
        // The last argument sets the finest part of the time, so a stored form that rounded it
        // away would fail the comparison.
        full.lastUpdate = DateTime::local(2026, 3, 3, 13, 59, 0, 0, 123);
        full.customer = recordFromJson<CustomerModel>(Json::parse(R"({"id": 5, "name": "An", "phoneNumber": "09"})"));
        full.coupons = QList<CustomerPolicyModel>{};
        LocalStorage::updateOrderOffline(full);
        m_settings->reopen();
        // Compares whole records, so a field lost on the way to the file or back would be noticed.
        QCOMPARE(LocalStorage::getOrderOffline(), QList<OrderOffline>{full});
    }

    void recordingNeverReportsAFailure() {
        m_settings->store(LocalStorage::orderOfflineKey(), QStringLiteral("a text, not a list"));
        // Both ways in are tried, the service and the storage below it; an exception from either
        // would fail the test.
        OrderOfflineService::instance().updateOrderOffline(snapshot(1, 0));
        LocalStorage::updateOrderOffline(snapshot(1, 0));
        QVERIFY(LocalStorage::getOrderOffline().isEmpty());
        // The text that could not be read as a list has not been overwritten by the new snapshot.
        QCOMPARE(persisted(LocalStorage::orderOfflineKey()), SettingValue(QStringLiteral("a text, not a list")));
    }
};

ZANTHOR_TEST(CheckoutAidsTest)
#include "tst_checkout_aids.moc"

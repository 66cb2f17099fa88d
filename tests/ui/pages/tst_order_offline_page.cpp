/*
 * Checks the page that lists stored order snapshots: its rows, search, selection, detail tabs and
 * empty states. Tests store variants of one fixture snapshot through LocalStorage, call open() to
 * show the page in a window, then tap rows and tabs and read the texts of the widgets shown or the
 * state of the page's notifier. init() gives each test temporary settings and a fake back end, and
 * cleanup() takes them down after the window. Storing a snapshot while the page is open is tested
 * too.
 */
#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/records/json.h"
#include "base/records/record.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/kit/switch_button.h"
#include "ui/pages/order_offline/order_offline_notifier.h"
#include "ui/pages/order_offline/order_offline_page.h"
#include "ui/shared/widgets/order_history_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>

using namespace zanthor::test;

namespace {

// Parses the fixture anew on each call, so a caller may change the returned snapshot without
// affecting another.
OrderOffline storedSnapshot() {
    return recordFromJson<OrderOffline>(parseJson(fixture(QStringLiteral("restaurant/order_offline_snapshot.json"))));
}

// The fixture's snapshot as order `id` on table `name`, taken `minutes` before 13:00.
OrderOffline variant(qint64 id, const QString& name, std::optional<QString> code, int minutes) {
    OrderOffline snapshot = storedSnapshot();
    snapshot.order.id = id;
    snapshot.order.name = name;
    // The bill code is carried as JSON text in misc. Without a code misc is empty and the row
    // title ends after the table name, as in Đơn bàn Bàn 2.
    snapshot.order.misc = code ? QStringLiteral("{\"order_code\":\"%1\"}").arg(*code) : QString();
    // More minutes mean an older snapshot: 5 gives 12:55 and 20 gives 12:40. The tests expect the
    // newest first in the list.
    snapshot.lastUpdate = DateTime::local(2026, 3, 5, 13, 0).addSeconds(-60 * minutes);
    return snapshot;
}

} // namespace

// The device's history of order snapshots: list, search, detail tabs; it reads and never writes.
class OrderOfflinePageTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<WindowFixture> m_window;
    // Points to a widget of the window. open() sets it, and cleanup() clears it before the window
    // goes.
    OrderOfflinePage* m_page = nullptr;

    void open(const QString& language = QStringLiteral("vi")) {
        auto overrides = vietnameseDeviceOverrides();
        overrides.push_back(override(languageLocalProvider, [language](Ref&) {
            return Locale{language, std::nullopt, std::nullopt};
        }));
        m_window = std::make_unique<WindowFixture>(std::move(overrides));
        QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
        showOrderOfflinePage(m_window->navigator());
        // The cast yields null until the page is on top, so the polled expression repeats the
        // assignment until m_page is set. The helpers below dereference m_page, so open() has to
        // come first.
        QTRY_VERIFY((m_page = qobject_cast<OrderOfflinePage*>(m_window->top())));
    }
    // Leaves out children that are hidden themselves or by a parent below the page, which
    // findChildren() alone would return too. A null name accepts children of the type whatever
    // they are called.
    template <typename T = QWidget>
    QList<T*> shown(const QString& name) const {
        QList<T*> found;
        for (T* widget : m_page->findChildren<T*>(name)) {
            if (widget->isVisibleTo(m_page))
                found << widget;
        }
        return found;
    }
    QStringList rowTitles() const {
        QStringList titles;
        for (QLabel* label : shown<QLabel>(QStringLiteral("orderOfflineRowTitle")))
            titles << label->text();
        return titles;
    }
    // Needs the exact title, clicks near the row's top left corner and reports a failure with the
    // title when no shown row has it.
    void tapRow(const QString& title) {
        for (QWidget* row : shown<QWidget>(QStringLiteral("orderOfflineRow"))) {
            if (row->findChild<QLabel*>(QStringLiteral("orderOfflineRowTitle"))->text() == title) {
                QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
                return;
            }
        }
        QFAIL(qPrintable(title));
    }
    void tapCustomerTab() {
        // Waits until exactly one such tab is shown, as the detail may still be changing after a
        // row was tapped.
        QTRY_COMPARE(shown<QWidget>(QStringLiteral("orderOfflineTabCustomer")).size(), 1);
        QTest::mouseClick(shown<QWidget>(QStringLiteral("orderOfflineTabCustomer")).first(), Qt::LeftButton);
    }
    // Reads as an empty string when no such label is shown, which lets callers poll for a text
    // that appears later.
    QString label(const QString& name) const {
        const auto labels = shown<QLabel>(name);
        return labels.isEmpty() ? QString() : labels.first()->text();
    }
    // The texts of the customer card shown, one per line.
    QString customerCard() const {
        const auto cards = shown<QWidget>(QStringLiteral("orderOfflineCustomerCard"));
        QStringList texts;
        if (!cards.isEmpty()) {
            for (const QLabel* text : cards.first()->findChildren<QLabel*>())
                texts << text->text();
        }
        return texts.join(QLatin1Char('\n'));
    }
    OrderOfflinePageState state() const { return m_window->container().read(orderOfflinePageProvider)->state(); }

private Q_SLOTS:
    // Runs before every test and data row. The settings come first, because the address written
    // through LocalStorage has to land in the temporary store.
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        // Nothing on the page may reach a back end.
        m_backend = std::make_unique<FakeBackend>();
        LocalStorage::setApiUrl(m_backend->baseUrl());
    }
    // Takes things down in reverse: the window goes while the back end and the settings behind its
    // page still exist.
    void cleanup() {
        m_page = nullptr;
        m_window.reset();
        m_backend.reset();
        m_settings.reset();
    }

    // The other tests build on this snapshot, so a failure here points to the fixture or its
    // reading rather than to the page.
    void theStoredFixtureReads() {
        const OrderOffline snapshot = storedSnapshot();
        QCOMPARE(snapshot.orderItem.size(), 2);
        QCOMPARE(snapshot.getNameView(), QStringLiteral("Đơn bàn Bàn 1 (HK-0015)"));
    }

    void searchNarrowsTheRowsButNotTheCount_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("table name") << QStringLiteral("bàn 1") << 4;
        // Blanks around the text and capitals, including the accented letter, must make no
        // difference: tables 1, 10, 11 and 12 still match.
        QTest::newRow("blanks and capitals") << QStringLiteral("  BÀN 1 ") << 4;
        QTest::newRow("bill code") << QStringLiteral("hk-0007") << 1;
        QTest::newRow("nothing") << QStringLiteral("zzz") << 0;
    }
    void searchNarrowsTheRowsButNotTheCount() {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        // Bàn 1, Bàn 10, Bàn 11 and Bàn 12 match "bàn 1".
        for (int id = 1; id <= 12; ++id)
            LocalStorage::updateOrderOffline(variant(id, QStringLiteral("Bàn %1").arg(id),
                                                     QStringLiteral("HK-%1").arg(id, 4, 10, QLatin1Char('0')), id));
        open();
        QTRY_COMPARE(rowTitles().size(), 12);
        QCOMPARE(rowTitles().first(), QStringLiteral("Đơn bàn Bàn 1 (HK-0001)"));
        // Selected before filtering: none of the search texts matches table 5, so in every data
        // row the selection has to outlive its own list row.
        tapRow(QStringLiteral("Đơn bàn Bàn 5 (HK-0005)"));
        m_page->findChild<QLineEdit*>(QStringLiteral("orderOfflineSearch"))->setText(typed);
        QTRY_COMPARE(rowTitles().size(), rows);
        // The title counts the stored snapshots, 12, however many rows the search leaves.
        QCOMPARE(label(QStringLiteral("orderOfflineListTitle")), QStringLiteral("Danh sách đơn bàn (12)"));
        if (rows == 0)
            QTRY_COMPARE(label(QStringLiteral("orderOfflineListEmpty")), QStringLiteral("Không có đơn bàn nào"));
        // The selection stays, also when its row is filtered out, and the clear button brings every row back.
        QCOMPARE(state().orderOfflineSelected->order.id, 5);
        QTest::mouseClick(m_page->findChild<QToolButton*>(QStringLiteral("orderOfflineSearchClear")), Qt::LeftButton);
        QTRY_COMPARE(rowTitles().size(), 12);
        QCOMPARE(state().orderOfflineSelected->order.id, 5);
    }

    void aSnapshotStoredMeanwhileKeepsTheSearch() {
        LocalStorage::updateOrderOffline(variant(1, QStringLiteral("Bàn 1"), QStringLiteral("HK-0001"), 5));
        LocalStorage::updateOrderOffline(variant(2, QStringLiteral("Bàn 2"), QStringLiteral("HK-0002"), 4));
        open();
        QTRY_COMPARE(rowTitles().size(), 2);
        // A QPointer turns null when its widget is destroyed. The check further down thus shows
        // that the page kept this very field instead of building a new one with the same text.
        const QPointer<QLineEdit> search = m_page->findChild<QLineEdit*>(QStringLiteral("orderOfflineSearch"));
        search->setText(QStringLiteral("hk-0001"));
        QTRY_COMPARE(rowTitles().size(), 1);
        tapRow(QStringLiteral("Đơn bàn Bàn 1 (HK-0001)"));

        // Nothing is called on the page after this, so it has to notice the new snapshot by
        // itself. Table 3 does not match hk-0001: the count grows from 2 to 3 while the rows stay
        // the same.
        LocalStorage::updateOrderOffline(variant(3, QStringLiteral("Bàn 3"), QStringLiteral("HK-0003"), 1));
        QTRY_COMPARE(label(QStringLiteral("orderOfflineListTitle")), QStringLiteral("Danh sách đơn bàn (3)"));
        // The field that filters is the one shown, with what was typed.
        QVERIFY(search);
        QCOMPARE(shown<QLineEdit>(QStringLiteral("orderOfflineSearch")), QList<QLineEdit*>{search.data()});
        QCOMPARE(search->text(), QStringLiteral("hk-0001"));
        QTRY_COMPARE(rowTitles(), QStringList{QStringLiteral("Đơn bàn Bàn 1 (HK-0001)")});
        QCOMPARE(state().orderOfflineSelected->order.id, 1);
    }

    void detailShowsLinesHistoryAndCustomer() {
        LocalStorage::updateOrderOffline(variant(15, QStringLiteral("Bàn 1"), QStringLiteral("HK-0015"), 5));
        LocalStorage::updateOrderOffline(variant(16, QStringLiteral("Bàn 2"), std::nullopt, 10));
        // Has no customer, no coupons and no lines, to reach the empty texts of each tab and a
        // total of 0.
        OrderOffline bare = variant(17, QStringLiteral("Bàn 3"), QStringLiteral("HK-0017"), 20);
        bare.customer.reset();
        bare.coupons.reset();
        bare.orderItem.clear();
        LocalStorage::updateOrderOffline(bare);
        // Kept for the comparison at the end, which shows that browsing left the history
        // unchanged.
        const auto stored = LocalStorage::getOrderOffline();
        open();
        QTRY_COMPARE(rowTitles(),
                     (QStringList{QStringLiteral("Đơn bàn Bàn 1 (HK-0015)"), QStringLiteral("Đơn bàn Bàn 2"),
                                  QStringLiteral("Đơn bàn Bàn 3 (HK-0017)")}));
        QCOMPARE(label(QStringLiteral("orderOfflineDetailEmpty")), QStringLiteral("Chọn đơn bàn để xem chi tiết"));

        tapRow(QStringLiteral("Đơn bàn Bàn 1 (HK-0015)"));
        QTRY_COMPARE(label(QStringLiteral("orderOfflineLinesTitle")), QStringLiteral("Sản phẩm đã gọi (2)"));
        QCOMPARE(label(QStringLiteral("orderOfflineLinesTotal")), appConfig().currencyFormat.format(205000));
        saveScreenshot(m_window->window(), QStringLiteral("page_order_offline_vi"));
        QTRY_COMPARE(shown<SwitchButton>(QString()).size(), 1);
        shown<SwitchButton>(QString()).first()->click();
        QTRY_COMPARE(state().viewProductSelected, ViewProductSelected::orderHistory);
        QTRY_COMPARE(shown<ViewOrderHistoryWidget>(QString()).size(), 1);

        // Another snapshot shows its lines first.
        tapRow(QStringLiteral("Đơn bàn Bàn 3 (HK-0017)"));
        QTRY_COMPARE(label(QStringLiteral("orderOfflineLinesTitle")), QStringLiteral("Sản phẩm đã gọi (0)"));
        // The view was left on the order history of the previous snapshot, so this shows that
        // choosing another one resets it. The tab chosen next, by contrast, is kept.
        QCOMPARE(state().viewProductSelected, ViewProductSelected::normal);
        QCOMPARE(label(QStringLiteral("orderOfflineLinesTotal")), appConfig().currencyFormat.format(0));

        tapCustomerTab();
        QTRY_COMPARE(label(QStringLiteral("orderOfflineNoCustomer")), S::current().noInfo());
        QCOMPARE(label(QStringLiteral("orderOfflineNoCoupon")), S::current().notDiscountApply());
        // The chosen tab stays for the next snapshot.
        tapRow(QStringLiteral("Đơn bàn Bàn 1 (HK-0015)"));
        // The coupon shows as the checkout shows it, with its conditions, and cannot be removed here.
        QTRY_COMPARE(label(QStringLiteral("couponName")).trimmed(), QStringLiteral("Giảm 10% món chính"));
        QCOMPARE(shown<QWidget>(QStringLiteral("couponConditions")).size(), 1);
        QVERIFY(shown<QWidget>(QStringLiteral("couponRemove")).isEmpty());
        QVERIFY(customerCard().contains(QStringLiteral("0903123456")));

        QCOMPARE(LocalStorage::getOrderOffline(), stored);
        // init() made the fake back end the configured address, so 0 means that the page sent it
        // no request.
        QCOMPARE(m_backend->requestCount(), 0);
    }

    void withoutSnapshots() {
        open();
        QTRY_COMPARE(label(QStringLiteral("orderOfflineEmpty")), QStringLiteral("Không có đơn bàn nào"));
    }

    void screenshotInEnglish() {
        LocalStorage::updateOrderOffline(variant(15, QStringLiteral("Bàn 1"), QStringLiteral("HK-0015"), 5));
        open(QStringLiteral("en"));
        QTRY_COMPARE(rowTitles().size(), 1);
        // The row is looked up by its Vietnamese title here too: that title does not follow the
        // language of the page.
        tapRow(QStringLiteral("Đơn bàn Bàn 1 (HK-0015)"));
        tapCustomerTab();
        // An empty text means that no customer card is shown yet, so the picture is taken only
        // once the card is there.
        QTRY_VERIFY(!customerCard().isEmpty());
        saveScreenshot(m_window->window(), QStringLiteral("page_order_offline_en"));
    }
};

ZANTHOR_GUI_TEST(OrderOfflinePageTest)
#include "tst_order_offline_page.moc"

/*
 * Drives the More sheet in a real window and checks its lines, its questions and what a tap on a
 * line leads to. MorePageFixture replaces providers of the window's container: the log-out and the
 * URL launcher become recorders, and the sheet's actions can be swapped. A test sets language,
 * actions and stored values first, calls open(), then clicks tiles by object name and polls for
 * the dialog, snack bar or page that follows. Results are read from the widgets, the recorders and
 * the settings. The order matters, because the overrides are handed over when open() builds the
 * window.
 */
#include "support/app_update_fakes.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/changes/pending_record.h"
#include "core/network/app_exception.h"
#include "core/services/firebase_use.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "core/storages/storage_providers.h"
#include "core/storages/stored_login.h"
#include "models/o2o_order_model.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform/url_launcher.h"
#include "ui/pages/cart/cart_page.h"
#include "ui/pages/more/more_lines.h"
#include "ui/pages/more/more_page.h"
#include "ui/pages/more/more_sheet_actions.h"
#include "ui/pages/order_to_online/order_to_online_page.h"
#include "ui/pages/table_order/pending_order_change_question.h"
#include "ui/session/order_selection.h"
#include "ui/session/widget_services.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

// Carries the optional login through Qt's meta-type system, which the test-data column and QFETCH
// of lines() rely on. The macro has to stand outside any namespace and before the type is first
// used in a column.
Q_DECLARE_METATYPE(std::optional<LoginResponse>)

namespace {

// The same value goes into the deployment settings and into the expected launch, so the help test
// fails if the page opens an address other than the configured one.
const QString kHelpAddress = QStringLiteral("https://help.test/huong-dan");

// Either part may be left empty; lines() uses that for a login without a restaurant, whose two
// restaurant titles then stay blank.
LoginResponse login(std::optional<UserModel> user, std::optional<RestaurantModel> restaurant) {
    LoginResponse reply;
    reply.token = QStringLiteral("token");
    reply.user = std::move(user);
    reply.restaurant = std::move(restaurant);
    return reply;
}

TableModel tableNamed(qint64 id, const char* name) {
    TableModel table;
    table.id = id;
    table.name = QString::fromUtf8(name);
    return table;
}

// The More sheet over a plain page, with the actions it starts recorded.
struct MorePageFixture {
    // The settings are reopened before a test can write anything, so values stored between
    // construction and open() are in place when the page is built. The language is kept until
    // overrides() hands it to the locale provider.
    explicit MorePageFixture(const QString& language = QStringLiteral("vi")) : m_language(language) {
        settings.reopen();
    }

    // Builds the window, puts a MorePage into a dialog and shows that dialog as a bottom sheet.
    // Call it after the stored values and `actions` are set, since overrides() is evaluated here.
    // Until it has run, window and page are null and the helpers below cannot be used.
    void open() {
        window = std::make_unique<zanthor::test::WindowFixture>(overrides());
        QVERIFY(QTest::qWaitForWindowExposed(window->window()));
        auto* sheet = new QDialog;
        sheet->setObjectName(QStringLiteral("testMoreSheet"));
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 12, 0, 0);
        page = new MorePage(window->container(), sheet);
        layout->addWidget(page);
        // Multiplying first matters in integer arithmetic: a window 800 high gives 7200 / 10 =
        // 720, while 9 / 10 on its own would be 0. With this height fixed, lines() can check that
        // the last line still fits.
        sheet->setFixedHeight(window->window()->height() * 9 / 10);
        auto showing = showModalBottomSheet(window->navigator(), sheet);
        // Waits until the sheet is the top dialog, so that a test can click its tiles directly
        // after open().
        QTRY_VERIFY(window->topDialog() == sheet);
    }

    // The lambdas capture `this` and run when the container asks for a provider, so the fixture
    // must stay at its address while the window lives. Log-outs and launches land in the fixture's
    // lists instead of ending a session or starting a browser.
    std::vector<ProviderOverride> overrides() {
        auto list = zanthor::test::vietnameseDeviceOverrides();
        list.push_back(override(languageLocalProvider, [this](Ref&) {
            return Locale{m_language, std::nullopt, std::nullopt};
        }));
        // Notes at the moment of the log-out whether the sheet is still up. There is one entry per
        // call, so a list holding a single false means one log-out, made when the sheet was no
        // longer on top.
        list.push_back(override(logoutActionProvider, [this](Ref&) {
            return std::function<void()>([this] { logoutsWithSheetOpen << sheetOpen(); });
        }));
        list.push_back(override(urlLauncherProvider, [this](Ref&) {
            return UrlLauncher([this](const QUrl& url) {
                launched << url;
                return true;
            });
        }));
        DeploymentSettings deployment;
        deployment.helpDocumentUrl = kHelpAddress;
        list.push_back(zanthor::test::deploymentOverride(deployment));
        list.push_back(override(useFirebaseProvider, [](Ref&) { return false; }));
        list.push_back(zanthor::test::noReleaseOverride());
        // Without a value the provider keeps its own actions, which is how the tests of the
        // order-type dialog and the offline page run. With a value, the provider gets a copy of
        // it.
        if (actions)
            list.push_back(override(moreSheetActionsProvider, [this](Ref&) { return *actions; }));
        return list;
    }

    // Looks at the top dialog alone: while a question covers the sheet this is false, although the
    // sheet still exists. Waiting for true after a cancel therefore waits until the question is
    // gone.
    bool sheetOpen() const { return window->topDialog() && window->topDialog()->objectName() == "testMoreSheet"; }
    ListTileButton* tile(const QString& name) const { return page->findChild<ListTileButton*>(name); }
    QString label(const QString& name) const { return page->findChild<QLabel*>(name)->text(); }
    // A missing or hidden snack bar reads as an empty string, so a test can poll for a text and
    // can also require that none is shown.
    QString snackBar() const {
        auto* text = window->window()->findChild<QLabel*>(QStringLiteral("doneSnackBarText"));
        return text && text->isVisible() ? text->text() : QString();
    }

    zanthor::test::TemporarySettings settings;
    std::optional<MoreSheetActions> actions;
    // Declared after settings and actions, so the window is destroyed before them: members go in
    // reverse order of declaration.
    std::unique_ptr<zanthor::test::WindowFixture> window;
    MorePage* page = nullptr;
    QList<bool> logoutsWithSheetOpen;
    QList<QUrl> launched;

private:
    QString m_language;
};

UserModel lan() {
    UserModel user;
    user.id = 12;
    user.name = QStringLiteral("Nguyễn Thị Lan");
    user.email = QStringLiteral("lan.nguyen@phohanoi.vn");
    return user;
}

RestaurantModel phoHaNoi() {
    RestaurantModel restaurant;
    restaurant.id = 7;
    restaurant.name = QStringLiteral("Phở Hà Nội - Chi nhánh Quận 1");
    restaurant.address = QStringLiteral("25 Lê Thánh Tôn, Bến Nghé, Quận 1, TP. Hồ Chí Minh");
    return restaurant;
}

} // namespace

// Each test builds its own fixture, so no window or recorded call carries over to the next test or
// data row. Qt Test runs a slot once per row of its _data function, and QFETCH finds the columns
// by name.
class MorePageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("orderOnline");
        QTest::addColumn<std::optional<LoginResponse>>("stored");
        QTest::addColumn<QStringList>("profile");
        QTest::newRow("vi, online ordering")
            << "vi" << true << std::optional(login(lan(), phoHaNoi()))
            << QStringList{"Nguyễn Thị Lan", "lan.nguyen@phohanoi.vn", *phoHaNoi().name, *phoHaNoi().address};
        QTest::newRow("en, online ordering")
            << "en" << true << std::optional(login(lan(), phoHaNoi()))
            << QStringList{"Nguyễn Thị Lan", "lan.nguyen@phohanoi.vn", *phoHaNoi().name, *phoHaNoi().address};
        QTest::newRow("without online ordering")
            << "vi" << false << std::optional(login(lan(), phoHaNoi()))
            << QStringList{"Nguyễn Thị Lan", "lan.nguyen@phohanoi.vn", *phoHaNoi().name, *phoHaNoi().address};
        // A missing name and e-mail show the words User and Email, here on the Vietnamese page,
        // while a missing restaurant leaves both titles blank. A null QString equals an empty one
        // in the comparison.
        QTest::newRow("user without name or e-mail, no restaurant")
            << "vi" << false << std::optional(login(UserModel{}, std::nullopt))
            << QStringList{"User", "Email", QString(), QString()};
        // With no login at all, lines() skips the storing and expects the same placeholders as for
        // a user without data.
        QTest::newRow("nothing stored") << "vi" << true << std::optional<LoginResponse>()
                                        << QStringList{"User", "Email", QString(), QString()};
    }
    void lines() {
        QFETCH(QString, language);
        QFETCH(bool, orderOnline);
        QFETCH(std::optional<LoginResponse>, stored);
        QFETCH(QStringList, profile);
        MorePageFixture fixture(language);
        // Both values are written before open(), so the page is built with them rather than
        // updated later. Storing the login is asynchronous, hence the wait.
        LocalStorage::setEnableOrderOnline(orderOnline);
        if (stored)
            zanthor::test::wait(LocalStorage::setDataLogin(*stored));
        fixture.open();

        // The name is compared through the tool tip, so this check says nothing about how much of
        // it the label displays.
        QCOMPARE(fixture.page->findChild<QLabel*>(QStringLiteral("profileName"))->toolTip(), profile[0]);
        QCOMPARE(fixture.label(QStringLiteral("profileEmail")), profile[1]);
        QCOMPARE(fixture.tile(QStringLiteral("profileRestaurantName"))->titleText(), profile[2]);
        QCOMPARE(fixture.tile(QStringLiteral("profileRestaurantAddress"))->titleText(), profile[3]);
        // The sheet stands on the window's bottom edge, its last line on screen.
        QWidget* window = fixture.window->window();
        auto* logout = fixture.tile(QStringLiteral("moreLogout"));
        // mapTo() gives the lower edge of the last tile in window coordinates. It may at most
        // equal the window height, or the line would be cut off.
        QVERIFY(logout->mapTo(window, QPoint(0, logout->height())).y() <= window->height());
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, hence the - 1 on
        // the other side: a window 800 high whose top is at y 100 ends at 899.
        QCOMPARE(fixture.window->topDialog()->geometry().bottom(),
                 window->mapToGlobal(QPoint(0, window->height() - 1)).y());
        QCOMPARE(fixture.tile(QStringLiteral("moreAbout"))->subtitleText(),
                 QStringLiteral("Zanthor Pos ") + appConfig().version);

        auto* sellMode = fixture.tile(QStringLiteral("moreSellMode"));
        // tile() returns null for a line that is not there, so one comparison covers both cases:
        // present with online ordering, absent without.
        QCOMPARE(sellMode != nullptr, orderOnline);
        // Two dividers on the left, a third before the sell-mode line; two on the right.
        QCOMPARE(fixture.page->findChildren<QWidget*>(QStringLiteral("moreDivider")).size(), orderOnline ? 5 : 4);
        if (sellMode) {
            QCOMPARE(sellMode->titleText(),
                     S::current().orderSellType() + QStringLiteral(": ") + S::current().orderOffline().toUpper());
            LocalStorage::setTypeOrderWaiter(1);
            // Makes the container compute the order type again from the value just written, where
            // 1 reads as online. The tile pointer fetched earlier is checked once more, so the
            // title has to change in place.
            fixture.window->container().invalidate(typeOrderWaiterProvider);
            QTRY_COMPARE(sellMode->titleText(),
                         S::current().orderSellType() + QStringLiteral(": ") + S::current().orderOnline().toUpper());
        }
        // Only two rows have both a restaurant and online ordering, one per language, so the
        // language is enough to keep their pictures apart.
        if (stored && stored->restaurant && orderOnline)
            fixture.window->saveShot(QStringLiteral("sheet_more_") + language);
    }

    // Goes through the question twice. Cancelling must leave the stored selection alone and not
    // run the hook; confirming must clear the selections, run the hook once and keep both the
    // login and the open sheet.
    void cacheClearingAsksFirst() {
        MorePageFixture fixture;
        int dropped = 0;
        fixture.actions = MoreSheetActions::notAvailableYet();
        fixture.actions->afterCacheCleared = [&] {
            ++dropped;
        };
        // Comes before the scope is read: the keys below depend on the account of this login, so
        // computing them earlier could address other entries.
        zanthor::test::wait(LocalStorage::setDataLogin(login(lan(), phoHaNoi())));
        const QString selection = QStringLiteral("{\"order_id\":5,\"products\":[]}");
        // Kept for the server and account of the login.
        const QString scope = LocalStorage::keptScope(LocalStorage::KeptScope::person);
        // One entry holds the selection of order 5, the other the list of orders that have one.
        // Both are written straight to the store, so the clearing has to find them by their keys.
        const QString entryKey = settings::productsSelectingIn(scope, 5);
        const QString ordersKey = settings::productsSelectingOrdersIn(scope);
        fixture.settings.store(entryKey, selection);
        fixture.settings.store(ordersKey, QStringLiteral("[5]"));
        fixture.open();

        fixture.tile(QStringLiteral("moreClearCache"))->click();
        QTRY_COMPARE(fixture.window->topDialog()->objectName(), QStringLiteral("confirmActionDialog"));
        QCOMPARE(fixture.window->inDialog<QLabel>(QStringLiteral("confirmActionMessage"))->text(),
                 S::current().deleteCacheInfo());
        fixture.window->click(QStringLiteral("confirmCancelButton"));
        QTRY_VERIFY(fixture.sheetOpen());
        // Opens the settings file separately to read what is stored there, instead of relying on
        // what the page reports.
        QCOMPARE(SettingsStore::open(fixture.settings.file())->text(entryKey), selection);
        QCOMPARE(dropped, 0);

        fixture.tile(QStringLiteral("moreClearCache"))->click();
        QTRY_COMPARE(fixture.window->topDialog()->objectName(), QStringLiteral("confirmActionDialog"));
        fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(fixture.snackBar(), S::current().success());
        QVERIFY(fixture.sheetOpen());
        QCOMPARE(dropped, 1);
        QCOMPARE(LocalStorage::getDataLogin()->user->name, lan().name);
        // The two keys end differently: the selection entry is removed, while the list of orders
        // remains as an empty array.
        QCOMPARE(SettingsStore::open(fixture.settings.file())->text(entryKey), std::nullopt);
        QCOMPARE(SettingsStore::open(fixture.settings.file())->text(ordersKey), QStringLiteral("[]"));
    }

    // A store that refuses the clearing says so; no success is shown.
    void aFailedCacheClearingIsShown() {
        MorePageFixture fixture;
        fixture.actions = MoreSheetActions::notAvailableYet();
        fixture.actions->afterCacheCleared = [] {
        };
        fixture.settings.store(QStringLiteral("products_selecting_key"), QStringLiteral("[{\"order_id\":5}]"));
        // Refuses the writes of one key, which is not the one stored above, so a single failing
        // write has to make the whole clearing count as failed. The key is built for the current
        // server scope, because a refusal under another scope would not be met.
        QVERIFY(fixture.settings.refuseWritesOf(settings::checkoutAidIn(
            settings::orderTime.key, LocalStorage::keptScope(LocalStorage::KeptScope::server))));
        fixture.open();

        fixture.tile(QStringLiteral("moreClearCache"))->click();
        QTRY_COMPARE(fixture.window->topDialog()->objectName(), QStringLiteral("confirmActionDialog"));
        fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(fixture.window->inDialog<QLabel>(QStringLiteral("messageDialogMessage")));
        QCOMPARE(fixture.window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"))->text(),
                 S::current().cache_not_cleared());
        QVERIFY(fixture.snackBar().isEmpty());
    }

    // Enter on the question of a line that destroys something answers with its cancel button.
    void destructiveQuestionsKeepOnEnter_data() {
        QTest::addColumn<QString>("tile");
        QTest::newRow("clear the cache") << QStringLiteral("moreClearCache");
        QTest::newRow("log out") << QStringLiteral("moreLogout");
    }
    void destructiveQuestionsKeepOnEnter() {
        QFETCH(QString, tile);
        MorePageFixture fixture;
        int dropped = 0;
        fixture.actions = MoreSheetActions::notAvailableYet();
        fixture.actions->afterCacheCleared = [&] {
            ++dropped;
        };
        fixture.open();
        fixture.tile(tile)->click();
        QTRY_COMPARE(fixture.window->topDialog()->objectName(), QStringLiteral("confirmActionDialog"));
        // The key press below goes to the window that has the focus, so the test waits until that
        // is the question. Pressed too early, Enter would reach another window and prove nothing.
        QTRY_COMPARE(QGuiApplication::focusWindow(), fixture.window->topDialog()->windowHandle());
        // No widget is named, so Qt Test sends the key to the focus window and the dialog itself
        // decides which button answers. The cast picks the QWidget overload, as a bare null
        // pointer would fit the QWindow one as well.
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTRY_VERIFY(fixture.sheetOpen());
        // Both recorders are checked in both rows: clearing the cache would raise the counter,
        // logging out would fill the list.
        QCOMPARE(dropped, 0);
        QVERIFY(fixture.logoutsWithSheetOpen.isEmpty());
    }

    // Cancelling returns to the sheet with nothing recorded. Confirming closes the sheet and only
    // then calls the log-out, which the recorded false shows.
    void logoutClosesTheSheetFirst() {
        MorePageFixture fixture;
        fixture.open();
        fixture.tile(QStringLiteral("moreLogout"))->click();
        QTRY_COMPARE(fixture.window->topDialog()->objectName(), QStringLiteral("confirmActionDialog"));
        QCOMPARE(fixture.window->inDialog<QLabel>(QStringLiteral("confirmActionMessage"))->text(),
                 S::current().logoutConfirm());
        fixture.window->click(QStringLiteral("confirmCancelButton"));
        QTRY_VERIFY(fixture.sheetOpen());
        QVERIFY(fixture.logoutsWithSheetOpen.isEmpty());

        fixture.tile(QStringLiteral("moreLogout"))->click();
        QTRY_COMPARE(fixture.window->topDialog()->objectName(), QStringLiteral("confirmActionDialog"));
        fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(fixture.logoutsWithSheetOpen, QList<bool>{false});
        // Depth 1 is the plain page alone; with the sheet open it is 2.
        QTRY_COMPARE(fixture.window->navigator()->depth(), 1);
    }

    // A change still pending on this server and account is named in the log-out question as its own question names
    // it (what, which order or tables, since when), and it stays recorded after the log-out.
    void logoutNamesThePendingChanges_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("line");
        // ME and OTHER stand for the signed-in waiter and another one; ACCEPTED for the status of an acceptance.
        struct Row {
            const char* name;
            const char* language;
            // Makes the key of the stored record together with the subject. The subject is an
            // order id for an order change or a kitchen send, table ids joined by a comma for a
            // new order, and order id, dot and request id for an online decision.
            const char* kind;
            const char* subject;
            // The inside of a JSON object without its braces. The loop below adds them and a
            // common sent_at, which is why each expected line ends with the same 10:02 time.
            const char* fields;
            const char* line;
        };
        const Row rows[] = {
            {"move, vi", "vi", "order_change", "15",
             R"("tables": [3, 4], "previous_tables": [1], "order_id": 15, "waiter_id": ME)",
             "• Chuyển sang bàn A3, A4 · 1 — lúc 10:02 17/12"},
            {"reservation change, vi", "vi", "order_change", "15",
             R"("tables": [1], "order_id": 15, "reservation_change": true, "reservation_id": "R9", "waiter_id": ME)",
             "• Đổi đặt bàn của đơn · 1 — lúc 10:02 17/12"},
            {"reservation change, en", "en", "order_change", "15",
             R"("tables": [1], "order_id": 15, "reservation_change": true, "reservation_id": "R9", "waiter_id": ME)",
             "• Change of the order's reservation · 1 — at 10:02 17/12"},
            {"transfer, en", "en", "order_change", "15", R"("tables": [3], "order_id": 15, "waiter_id": OTHER)",
             "• Transfer to another waiter, tables A3 · 1 — at 10:02 17/12"},
            {"cancellation, en", "en", "order_change", "15",
             R"("tables": [1], "order_id": 15, "cancel": true, "waiter_id": ME)",
             "• Cancel order · 1 — at 10:02 17/12"},
            {"move of an order not served, vi", "vi", "order_change", "16",
             R"("tables": [4], "order_id": 16, "waiter_id": ME)",
             "• Chuyển sang bàn A4 · Đơn hàng #16 — lúc 10:02 17/12"},
            {"new order, vi", "vi", "new_order", "3,4", R"("tables": [3, 4], "order_id": 0, "waiter_id": ME)",
             "• Tạo đơn bàn mới · A3, A4 — lúc 10:02 17/12"},
            {"guest's request accepted, en", "en", "online_decision", "15.R1",
             R"("order_id": 15, "request_id": "R1", "status": ACCEPTED)",
             "• Accepting a guest's request · 1 — at 10:02 17/12"},
            {"kitchen send, vi", "vi", "kitchen_send", "15", R"("order_id": 15)", "• Gửi bếp · 1 — lúc 10:02 17/12"},
        };
        for (const Row& row : rows)
            QTest::newRow(row.name)
                << row.language << row.kind << row.subject
                << QStringLiteral("{%1, \"sent_at\": \"2026-12-17T10:02:00\"}").arg(QString::fromUtf8(row.fields))
                << QString::fromUtf8(row.line);
    }
    void logoutNamesThePendingChanges() {
        QFETCH(QString, language);
        QFETCH(QString, kind);
        QFETCH(QString, subject);
        QFETCH(QString, record);
        QFETCH(QString, line);
        MorePageFixture fixture(language);
        // Falls back to -1 when no user is stored. OTHER then becomes 0, so the two waiters differ
        // in either case. A waiter_id other than ME is what makes the expected line of a table
        // change a transfer.
        const qint64 me = storedUserId().value_or(-1);
        // Turns the placeholders into numbers, without which the record would not be valid JSON.
        // replace() is case-sensitive, so the lower-case field names are left alone, and none of
        // the three words contains another.
        record.replace(QStringLiteral("ACCEPTED"), QString::number(requestStatusCode(RequestStatus::accepted)))
            .replace(QStringLiteral("OTHER"), QString::number(me + 1))
            .replace(QStringLiteral("ME"), QString::number(me));
        fixture.settings.store(settings::pendingChangeIn(pendingChangeScope(), kind, subject), record);
        fixture.open();
        // The order served and the tables of the last load name the record.
        const QList<TableModel> tables{tableNamed(1, "1"), tableNamed(3, "A3"), tableNamed(4, "A4")};
        // Gives order 15 the name 1, while tables 3 and 4 read as A3 and A4. One row concerns
        // order 16, which is not served here, so its line must fall back to the number, as in Đơn
        // hàng #16.
        OrderModel served;
        served.id = 15;
        served.name = QStringLiteral("1");
        const std::shared_ptr<OrderSelection> selection = fixture.window->container().read(orderSelectionProvider);
        selection->setTables(tables);
        selection->changeOrderSelect(served);
        fixture.tile(QStringLiteral("moreLogout"))->click();
        QTRY_COMPARE(fixture.window->topDialog()->objectName(), QStringLiteral("confirmActionDialog"));
        const QString message = fixture.window->inDialog<QLabel>(QStringLiteral("confirmActionMessage"))->text();
        QVERIFY2(message.startsWith(S::current().logoutConfirm()), qPrintable(message));
        // The added newline makes the match end where the line ends, so extra text after the time
        // would fail the test.
        QVERIFY2(message.contains(line + QLatin1Char('\n')), qPrintable(message));
        // Two rows start this way, one per language, so the suffix gives each its own picture.
        if (QByteArray(QTest::currentDataTag()).startsWith("reservation change"))
            fixture.window->saveShot(QStringLiteral("more_logout_pending_reservation_change_") + language);
        // Spelled as the record's own question spells it.
        const Json stored = parseJson(record.toUtf8());
        QString asked;
        if (kind == QLatin1String("order_change")) {
            OrderModel order = served;
            // The question function gets the order under the name expected in the message: 15
            // keeps the name 1, while 16 gets the word for order followed by its number.
            order.id = subject.toLongLong();
            if (order.id != served.id)
                order.name = S::current().order() + QStringLiteral(" #") + subject;
            asked = orderChangeQuestion(order, recordFromJson<PendingOrderChange>(stored), tables).what;
        } else if (kind == QLatin1String("new_order")) {
            const PendingOrderChange created = recordFromJson<PendingOrderChange>(stored);
            asked = newOrderQuestion(created.tables, QStringLiteral("A3, A4"), created).what;
        } else if (kind == QLatin1String("online_decision")) {
            asked = onlineDecisionQuestion(recordFromJson<PendingOnlineDecision>(stored), served).what;
        } else {
            asked = kitchenSendQuestion(served, std::nullopt).what;
        }
        // The bullet and the dash pin the text on both sides. For the kitchen row the function has
        // to return exactly Gửi bếp · 1.
        QVERIFY2(message.contains(QStringLiteral("• ") + asked + QStringLiteral(" — ")), qPrintable(asked));
        fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(fixture.logoutsWithSheetOpen, QList<bool>{false});
        QCOMPARE(pendingChangesHere().size(), 1);
    }

    // Lines whose screens are not supplied say so; nothing claims success.
    void pendingScreensSayTheyAreNotReady_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("sell mode") << "moreSellMode";
        QTest::newRow("data reload") << "moreUpdateData";
        QTest::newRow("order history") << "moreOrderOffline";
    }
    void pendingScreensSayTheyAreNotReady() {
        QFETCH(QString, line);
        MorePageFixture fixture;
        fixture.actions = MoreSheetActions::notAvailableYet();
        // The sell-mode tile is present only with online ordering on; without this the first row
        // would find no tile to click.
        LocalStorage::setEnableOrderOnline(true);
        fixture.open();
        fixture.tile(line)->click();
        QTRY_COMPARE(fixture.snackBar(), S::current().notAvailableYet());
        // Lets queued events run, so that a sheet closing late would be noticed by the checks
        // after it.
        QCoreApplication::processEvents();
        QVERIFY(fixture.sheetOpen());
        QCOMPARE(fixture.window->navigator()->depth(), 2);
    }

    // The sell mode is chosen in the order-type dialog, without its note.
    void sellModeOpensTheOrderTypeChoice() {
        MorePageFixture fixture;
        LocalStorage::setEnableOrderOnline(true);
        fixture.open();
        fixture.tile(QStringLiteral("moreSellMode"))->click();
        QTRY_COMPARE(fixture.window->topDialog()->objectName(), QStringLiteral("orderTypeSelectDialog"));
        QVERIFY(fixture.window->inDialog<QWidget>(QStringLiteral("orderTypeOfflineButton")));
        QVERIFY(!fixture.window->inDialog<QLabel>(QStringLiteral("orderTypeMessage")));
    }

    void successOnlyAfterTheActionSucceeded_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("closesSheet");
        // Only a chosen type closes the sheet. A reload leaves it open even when it succeeds, and
        // a false result shows no message and closes nothing.
        QTest::newRow("type chosen") << "moreSellMode" << true << true;
        QTest::newRow("type not chosen") << "moreSellMode" << false << false;
        QTest::newRow("data reloaded") << "moreUpdateData" << true << false;
        QTest::newRow("reload failed") << "moreUpdateData" << false << false;
    }
    void successOnlyAfterTheActionSucceeded() {
        QFETCH(QString, line);
        QFETCH(bool, succeeds);
        QFETCH(bool, closesSheet);
        MorePageFixture fixture;
        int started = 0;
        // The coroutine contains no wait, so it has its result by the time the call returns. It
        // serves both lines, and a count of 1 shows that the tapped line started it once.
        const auto action = [&](QWidget*) -> QCoro::Task<bool> {
            ++started;
            co_return succeeds;
        };
        fixture.actions = MoreSheetActions::notAvailableYet();
        fixture.actions->selectOrderType = action;
        fixture.actions->reloadData = action;
        LocalStorage::setEnableOrderOnline(true);
        fixture.open();
        fixture.tile(line)->click();
        QTRY_COMPARE(started, 1);
        // Gives an unwanted success message time to appear before the snack bar is compared; in
        // the failing rows the expected text is empty, which would also hold too early.
        QCoreApplication::processEvents();
        QCOMPARE(fixture.snackBar(), succeeds ? S::current().success() : QString());
        QTRY_COMPARE(fixture.sheetOpen(), !closesSheet);
    }

    void orderHistoryOpensTheOfflinePage() {
        MorePageFixture fixture;
        fixture.open();
        fixture.tile(QStringLiteral("moreOrderOffline"))->click();
        QTRY_COMPARE(fixture.window->top()->objectName(), QStringLiteral("orderOfflinePage"));
    }

    void helpAndUpdateOpenTheirTargets() {
        MorePageFixture fixture;
        fixture.open();
        fixture.tile(QStringLiteral("moreHelp"))->click();
        // Compared straight after the click without polling, so the launcher has to be called
        // within the click itself.
        QCOMPARE(fixture.launched, QList<QUrl>{QUrl(kHelpAddress)});
        QVERIFY(fixture.sheetOpen());

        fixture.tile(QStringLiteral("moreCheckForUpdate"))->click();
        QTRY_COMPARE(fixture.window->top()->objectName(), QStringLiteral("updateAppWindowsPage"));
        // The sheet stays below the update page: plain page, sheet and update page make 3.
        QCOMPARE(fixture.window->navigator()->depth(), 3);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
ZANTHOR_GUI_TEST(MorePageTest)
#include "tst_more_page.moc"

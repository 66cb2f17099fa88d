/*
 * Checks what one ordered line shows and reports: quantities, cancel marks, the latest request,
 * the check card and the request history dialog. A test fills m_ordered and m_useKds first, then
 * calls show(), which builds a window with provider overrides reading those members and puts a
 * single line widget on a page. Taps then come back through the callback into m_changes, or
 * through LocalStorage for check marks. The request history arrives asynchronously, so tests that
 * need it wait for it. Members outlive a data row, so init() resets them and cleanup() takes the
 * window down before the fixture.
 */
#include "support/repository_fixture.h"
#include "support/screenshot.h"
#include "support/shown_text.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/menu_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/session/home_providers.h"
#include "ui/session/order_selection.h"
#include "ui/shared/widgets/product_checkout_line_widget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

using namespace zanthor::test;

namespace {

// The selected order, the history data and the stored check marks must all carry this id to belong
// together.
constexpr qint64 kOrderId = 7;

// Builds a line whose remaining quantity is quantity minus promotion, so lineOf(5, 2) leaves 3. A
// cancel mark is passed as a negative number: -2 means two portions marked. The id 31 is the one
// historyEntry() uses and checkCard() looks for in storage.
ProductCheckoutModel lineOf(qint64 quantity, qint64 promotion, qint64 cancel = 0, qint64 completed = 0) {
    ProductCheckoutModel line;
    line.id = 31;
    line.name = QStringLiteral("Lẩu thái hải sản");
    line.unitPrice = QStringLiteral("250000");
    line.quantity = quantity;
    line.quantityPromotion = promotion;
    line.quantityCancel = cancel;
    line.quantityCompleted = completed;
    return line;
}

// Builds one request for the dish of lineOf(). Cancellations carry a negative quantity. timesOrder
// is not set here; tests that compare sendings set it themselves.
ProductHistory historyEntry(bool cancel, qint64 quantity, const QString& notes, std::optional<DateTime> time) {
    ProductHistory entry;
    entry.itemId = 31;
    entry.cancel = cancel;
    entry.quantity = quantity;
    entry.notes = notes;
    entry.timeByOrderHistory = time;
    return entry;
}

} // namespace

// One ordered line as the checkout, the cart and the offline history show it.
class ProductCheckoutLineWidgetTest : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    std::unique_ptr<WindowFixture> m_app;
    // Returned by the productCheckoutProvider override when the provider runs, so fill it before
    // show().
    ProductCheckoutResponse m_ordered;
    bool m_useKds = false;
    // What the line reported: a count, and whether that count replaces the cancel mark (true) or
    // is a step added to it (false).
    QList<std::pair<qint64, bool>> m_changes;
    // Not owned here: the page is its parent. Valid from show() until cleanup() drops the window.
    ProductCheckoutLineWidget* m_line = nullptr;

    // Shows the line alone on a page of the window, the order selected.
    void show(const ProductCheckoutModel& line, bool cancelMode, bool tappable, bool showCheck,
              const QString& language = QStringLiteral("vi")) {
        // The strings are loaded before any widget is built, and the provider override below gives
        // the same locale, so labels and providers agree on the language.
        S::load(Locale{language, std::nullopt, std::nullopt});
        auto overrides = fx.overrides();
        overrides.push_back(override(languageLocalProvider, [language](Ref&) {
            return Locale{language, std::nullopt, std::nullopt};
        }));
        // Reads the member when the provider is evaluated, so a test sets m_useKds before calling
        // show().
        overrides.push_back(override(checkUseKDSProvider, [this](Ref&) { return m_useKds; }));
        overrides.push_back(override(productCheckoutProvider,
                                     [this](Ref&) -> QCoro::Task<ProductCheckoutResponse> { co_return m_ordered; }));
        m_app = std::make_unique<WindowFixture>(std::move(overrides));
        OrderModel order;
        order.id = kOrderId;
        order.name = QStringLiteral("5");
        // lineOf() sets no order id, so the check mark gets its order from this selection; it has
        // to be made before the line is used.
        m_app->container().read(orderSelectionProvider)->changeOrderSelect(order);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("linePage"));
        page->setAttribute(Qt::WA_StyledBackground);
        // The id selector keeps the background on the page; a bare property would be inherited by
        // the line's own widgets.
        page->setStyleSheet(QStringLiteral("#linePage { background: #F5F5F5; }"));
        auto* column = new QVBoxLayout(page);
        m_line = new ProductCheckoutLineWidget(
            m_app->container(), line, cancelMode,
            [this](qint64 count, bool replace) {
                m_changes.append({count, replace});
            },
            tappable, showCheck, page);
        column->addWidget(m_line);
        // The stretch takes the spare height, so the line keeps its natural height at the top of
        // the page.
        column->addStretch(1);
        startDetached(push(m_app->navigator(), page));
        m_app->window()->resize(1000, 400);
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
        QTRY_VERIFY(m_line->isVisible());
    }
    // These lookups give null when the line built no such widget, and several tests use that to
    // check that a part is absent.
    QLabel* label(const QString& name) const { return m_line->findChild<QLabel*>(name); }
    QWidget* minus() const { return m_line->findChild<QWidget*>(QStringLiteral("productCheckoutLineMinus")); }
    QWidget* checkCardWidget() const { return m_line->findChild<QWidget*>(QStringLiteral("productCheckoutLineCheck")); }

private Q_SLOTS:
    void initTestCase() { fx.initTestCase(); }
    void init() {
        fx.init();
        // A mark left in storage by an earlier row would make the card start as checked, which
        // checkCard() rules out. The call is made just for pairs already stored, because here it
        // serves to take them off.
        for (const CheckFoodModel& mark : LocalStorage::getCheckFoods())
            if (mark.orderId == kOrderId)
                LocalStorage::updateCheckFoods(kOrderId, mark.productId);
        m_ordered = ProductCheckoutResponse();
        m_useKds = false;
        m_changes.clear();
    }
    void cleanup() {
        // The window holds overrides handed out by the fixture, so it goes first.
        m_app.reset();
        fx.cleanup();
    }

    void quantities_data() {
        QTest::addColumn<ProductCheckoutModel>("line");
        QTest::addColumn<bool>("cancelMode");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<bool>("minusShown");
        // 5 ordered less 2 promotional leaves 3. Outside cancel mode there is neither a cancel
        // label nor a minus.
        QTest::newRow("read-only: remaining after promotions") << lineOf(5, 2) << false << "SL: 3"
                                                               << "" << false;
        QTest::newRow("cancel mode, nothing marked") << lineOf(5, 2) << true << "SL: 3"
                                                     << "Huỷ: 0" << true;
        QTest::newRow("cancel mode, part marked") << lineOf(5, 2, -2) << true << "SL: 3"
                                                  << "Huỷ: -2" << true;
        // The mark of -3 uses up the 3 remaining portions, so there is nothing left to take off
        // and the minus disappears.
        QTest::newRow("cancel mode, all marked hides minus") << lineOf(5, 2, -3) << true << "SL: 3"
                                                             << "Huỷ: -3" << false;
    }
    void quantities() {
        QFETCH(ProductCheckoutModel, line);
        QFETCH(bool, cancelMode);
        QFETCH(QString, quantity);
        QFETCH(QString, cancel);
        QFETCH(bool, minusShown);
        show(line, cancelMode, true, true);
        QCOMPARE(label(QStringLiteral("productCheckoutLineQuantity"))->text(), quantity);
        QLabel* cancelLabel = label(QStringLiteral("productCheckoutLineCancel"));
        // A missing label counts as an empty text, which is how the read-only row expects it.
        QCOMPARE(cancelLabel ? cancelLabel->text() : QString(), cancel);
        QCOMPARE(minus() != nullptr, minusShown);
        QCOMPARE(label(QStringLiteral("productCheckoutLinePrice"))->text(), appConfig().currencyFormat.format(250000));
    }

    void minusTapMarksOnePortion() {
        show(lineOf(5, 2), true, true, true);
        QTest::mouseClick(minus(), Qt::LeftButton);
        QTest::mouseClick(minus(), Qt::LeftButton);
        // Two taps give two equal steps: the line reports each tap and does not add them up
        // itself.
        QCOMPARE(m_changes, (QList<std::pair<qint64, bool>>{{1, false}, {1, false}}));
    }

    void typedCancelQuantity_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        // The value expected with replace set. It is -1 in the rows that expect a message, where
        // it is not compared.
        QTest::addColumn<qint64>("replaced");
        // The limit is the remaining quantity, 5 - 2 = 3, and the 2 already marked do not lower
        // it, because the typed number replaces the mark. So 3 passes and 4 is too many.
        QTest::newRow("within the remaining replaces the mark") << "3" << true << "" << qint64(3);
        QTest::newRow("zero clears the mark") << "0" << true << "" << qint64(0);
        QTest::newRow("more than remaining") << "4" << true << "Vượt quá số lượng" << qint64(-1);
        QTest::newRow("not a number") << "abc" << true << "Giá trị không hợp lệ" << qint64(-1);
        QTest::newRow("negative") << "-1" << true << "Giá trị không hợp lệ" << qint64(-1);
        // Leaving through the cancel button is answered like an invalid entry, even though 2 would
        // have been accepted.
        QTest::newRow("cancelled") << "2" << false << "Giá trị không hợp lệ" << qint64(-1);
    }
    void typedCancelQuantity() {
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        QFETCH(qint64, replaced);
        show(lineOf(5, 2, -2), true, true, true);
        // The button is held until the input dialog opens. Releasing at once would be a tap, which
        // reports {1, false} instead.
        QTest::mousePress(minus(), Qt::LeftButton);
        QTRY_VERIFY(m_app->topDialog());
        QTest::mouseRelease(minus(), Qt::LeftButton);
        m_app->topDialog()->findChild<TextFieldSimpleWidget*>()->setText(typed);
        m_app->click(confirm ? QStringLiteral("confirmInputAction") : QStringLiteral("confirmInputCancel"));
        // An empty message marks the rows whose input is accepted: one replacement is reported and
        // no dialog stays open.
        if (message.isEmpty()) {
            QTRY_COMPARE(m_changes, (QList<std::pair<qint64, bool>>{{replaced, true}}));
            QVERIFY(!m_app->topDialog());
            return;
        }
        // The message comes in a dialog of its own, so wait until the top one is no longer the
        // input dialog.
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() != QStringLiteral("confirmInputDialog"));
        // All label texts are gathered first, so that a failure can print what the dialog did say.
        const QStringList texts = [&] {
            QStringList all;
            for (QLabel* shown : m_app->topDialog()->findChildren<QLabel*>())
                all << shown->text();
            return all;
        }();
        QVERIFY2(texts.contains(message), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(m_changes.isEmpty());
    }

    void requestText_data() {
        QTest::addColumn<ProductHistory>("entry");
        QTest::addColumn<QString>("text");
        const DateTime at = DateTime::local(2026, 3, 5, 12, 4, 9);
        // The stored quantity is -2, but the text names the cancelled amount without its sign.
        QTest::newRow("cancel with notes")
            << historyEntry(true, -2, QStringLiteral("khách đổi ý"), at) << "12:04:09 Yêu cầu huỷ 2 (khách đổi ý)";
        QTest::newRow("call without notes ends after the quantity")
            << historyEntry(false, 3, QString(), at) << "12:04:09 Gọi thêm 3";
        // The blank that separates time and text stays when there is no time, so the expected text
        // starts with it.
        QTest::newRow("no time begins with a blank")
            << historyEntry(false, 1, QStringLiteral("ít cay"), std::nullopt) << " Gọi thêm 1 (ít cay)";
    }
    void requestText() {
        QFETCH(ProductHistory, entry);
        QFETCH(QString, text);
        // requestText() is static and no window is built here, so the strings have to be loaded by
        // hand.
        S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
        QCOMPARE(ProductCheckoutLineWidget::requestText(entry), text);
    }

    // Two sendings of the same dish, numbered 1 and 2. The line must show the second, with its
    // quantity of 1 and its note, and not the older one with 2.
    void latestRequestIsTheNewestSending() {
        OrderHistory older;
        older.timesOrder = 1;
        older.products = {historyEntry(false, 2, QString(), std::nullopt)};
        older.products.first().timesOrder = 1;
        OrderHistory newer;
        newer.timesOrder = 2;
        newer.products = {historyEntry(false, 1, QStringLiteral("không hành"), std::nullopt)};
        newer.products.first().timesOrder = 2;
        ProductCheckoutResponseData data;
        data.id = kOrderId;
        data.orderItem = {lineOf(3, 0)};
        data.orderHistory = {older, newer};
        m_ordered.data = {data};
        show(lineOf(3, 0), false, false, true);
        // The history comes from a coroutine provider, so the request may appear after the line
        // itself.
        QTRY_VERIFY(m_line->latestRequest().contains(QStringLiteral("(không hành)")));
        QVERIFY(m_line->latestRequest().contains(S::current().callMore() + QStringLiteral(" 1")));
    }

    // A dish and a send note named like markup show as typed: the line, its request and the request's tooltip.
    void namesAndNotesShowAsTyped() {
        ProductCheckoutModel line = lineOf(3, 0);
        line.name = kMarkupName;
        OrderHistory sending;
        sending.timesOrder = 1;
        sending.products = {historyEntry(false, 3, kMarkupName, std::nullopt)};
        sending.products.first().timesOrder = 1;
        ProductCheckoutResponseData data;
        data.id = kOrderId;
        data.orderItem = {line};
        data.orderHistory = {sending};
        m_ordered.data = {data};
        show(line, false, false, true);
        QTRY_VERIFY(m_line->latestRequest().contains(kMarkupName));
        // The helper lists the places where the text is not shown literally, so an empty list is
        // the pass.
        QCOMPARE(notShownAsTyped(m_line, kMarkupName), QStringList());
        QVERIFY(shownToolTip(label(QStringLiteral("productCheckoutLineRequest"))).contains(kMarkupName));
    }

    void noHistoryShowsNoRequest() {
        show(lineOf(3, 0), false, false, true);
        // Wait for the empty response to arrive. Without this the request would also be empty
        // while still loading, and the test would prove nothing.
        QTRY_VERIFY(m_app->container().read(productCheckoutProvider).hasValue());
        QCOMPARE(m_line->latestRequest(), QString());
        QVERIFY(!label(QStringLiteral("productCheckoutLineRequest"))->isVisible());
    }

    void checkCard_data() {
        QTest::addColumn<bool>("useKds");
        QTest::addColumn<qint64>("completed");
        QTest::addColumn<bool>("tappable");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("no display: toggles") << false << qint64(0) << true << "Kiểm món" << true;
        QTest::newRow("cart: shown, never reacts") << false << qint64(0) << false << "Kiểm món" << false;
        // With the display in use, the card reacts once everything remaining is brought up. For 5
        // ordered and 2 promotional that is 3, so 1 does not react and 3 does.
        QTest::newRow("display, partly brought up") << true << qint64(1) << true << "Mang lên: 1" << false;
        QTest::newRow("display, all brought up") << true << qint64(3) << true << "Mang lên: 3" << true;
    }
    void checkCard() {
        QFETCH(bool, useKds);
        QFETCH(qint64, completed);
        QFETCH(bool, tappable);
        QFETCH(QString, label);
        QFETCH(bool, toggles);
        m_useKds = useKds;
        show(lineOf(5, 2, 0, completed), false, tappable, true);
        QCOMPARE(m_line->checkLabel(), label);
        QCOMPARE(m_line->checkReacts(), toggles);
        QVERIFY(!m_line->isChecked());
        QTest::mouseClick(checkCardWidget(), Qt::LeftButton);
        QTRY_COMPARE(m_line->isChecked(), toggles);
        const QList<CheckFoodModel> marks = LocalStorage::getCheckFoods();
        // The mark must also reach storage under the order and the dish, and rows that do not
        // react must leave none behind.
        const bool stored = std::any_of(marks.cbegin(), marks.cend(), [](const CheckFoodModel& mark) {
            return mark.orderId == kOrderId && mark.productId == 31;
        });
        QCOMPARE(stored, toggles);
        if (!toggles)
            return;
        // A second tap takes the mark off again.
        QTest::mouseClick(checkCardWidget(), Qt::LeftButton);
        QTRY_VERIFY(!m_line->isChecked());
    }

    void withoutCheckCard() {
        show(lineOf(5, 0), false, false, false);
        QVERIFY(!checkCardWidget());
        // With showCheck off the card is not built, and its label reads as empty instead of
        // failing.
        QCOMPARE(m_line->checkLabel(), QString());
    }

    void tapOpensRequestHistory() {
        // The line is not tappable here, yet its history opens: that flag governs the check card,
        // not the card with the dish.
        show(lineOf(5, 0), false, false, true);
        QTest::mouseClick(m_line->findChild<QWidget*>(QStringLiteral("productCheckoutLineCard")), Qt::LeftButton);
        QTRY_VERIFY(m_app->topDialog());
        QCOMPARE(m_app->topDialog()->objectName(), QStringLiteral("detailProductCheckoutDialog"));
        QCOMPARE(m_app->inDialog<QLabel>(QStringLiteral("detailProductCheckoutTitle"))->text(),
                 S::current().requestHistory());
        m_app->saveShot(QStringLiteral("product_checkout_line_detail"));
        m_app->click(QStringLiteral("detailProductCheckoutFoodInfo"));
        // The dish is not on the menu in this test, so asking for its details must replace the
        // history with a not-found message.
        QTRY_VERIFY(m_app->topDialog() &&
                    m_app->topDialog()->objectName() != QStringLiteral("detailProductCheckoutDialog"));
        bool said = false;
        for (QLabel* shown : m_app->topDialog()->findChildren<QLabel*>())
            said = said || shown->text() == QStringLiteral("Không tìm thấy sản phẩm\nTrở lại menu để tìm kiếm");
        QVERIFY(said);
    }

    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << "vi";
        QTest::newRow("en") << "en";
    }
    void screenshots() {
        QFETCH(QString, language);
        OrderHistory turn;
        turn.timesOrder = 1;
        turn.notes = QStringLiteral("khách đổi ý");
        turn.products = {historyEntry(true, -2, QStringLiteral("khách đổi ý"), DateTime::local(2026, 3, 5, 12, 4, 9))};
        ProductCheckoutResponseData data;
        data.id = kOrderId;
        data.orderHistory = {turn};
        m_ordered.data = {data};
        // The language changes the widget's own words; the dish name and the note are data and
        // stay as they are.
        show(lineOf(5, 2, -1), true, true, true, language);
        // Wait for the history, so that the picture includes the request text.
        QTRY_VERIFY(!m_line->latestRequest().isEmpty());
        saveScreenshot(m_app->window(), QStringLiteral("product_checkout_line_cancel_") + language);
    }
};

// The moc output is included below, as the Q_OBJECT class has no header of its own.
ZANTHOR_GUI_TEST(ProductCheckoutLineWidgetTest)
#include "tst_product_checkout_line_widget.moc"

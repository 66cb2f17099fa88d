/*
 * Tests the navigator's stack of pages, dialogs and bottom sheets: what is on top, when the shade
 * shows, and what the awaiting caller receives. Each test builds a Shell, pushes routes from some
 * widget as context and records each result with track. The stack changes during the call, so
 * depth and current widget are compared at once, whereas results and deletions arrive through the
 * event loop and are awaited. A route gives a value when it is popped with one, and none when it
 * is closed, replaced or destroyed without.
 */
#include "support/test_registry.h"

#include "base/state/provider_container.h"
#include "ui/kit/navigator.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The outcome of a route: unset until it completes.
template <typename T>
using Outcome = std::shared_ptr<std::optional<std::optional<T>>>;

// Consumes the task and stores its result when it completes. The outer optional tells whether the
// route has completed, the inner one whether it gave a value. The callback shares ownership of the
// storage, so it may run even after the test has returned.
template <typename T>
Outcome<T> track(QCoro::Task<std::optional<T>> task) {
    auto outcome = std::make_shared<std::optional<std::optional<T>>>();
    QCoro::connect(std::move(task), qApp, [outcome](const std::optional<T>& result) { *outcome = result; });
    return outcome;
}

// Returned without a parent: the test hands it to a navigator or gives it a parent. The object
// name lets findChild and the comparisons identify it.
QWidget* page(const QString& name) {
    auto* widget = new QLabel(name);
    widget->setObjectName(name);
    return widget;
}

// The label inside is named after the dialog, as in "outerLabel", and gives tests a context that
// lies within the dialog and not on its edge.
QDialog* dialog(const QString& name) {
    auto* widget = new QDialog;
    widget->setObjectName(name);
    auto* column = new QVBoxLayout(widget);
    auto* inside = new QLabel(name, widget);
    inside->setObjectName(name + QStringLiteral("Label"));
    column->addWidget(inside);
    widget->resize(320, 200);
    return widget;
}

// A window holding a navigator whose first page is "home".
struct Shell {
    // Declared before the window so that it is destroyed after it: the navigator, which refers to
    // the container, goes with the window.
    ProviderContainer container;
    QWidget window;
    Navigator* navigator;
    QWidget* home;

    Shell() {
        home = page(QStringLiteral("home"));
        navigator = new Navigator(container, home);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // Adding the navigator to the layout makes it a child of the window, which then owns it.
        column->addWidget(navigator);
        window.resize(800, 600);
        window.show();
    }
};

// Looks the shade up by name on each call; the callers check its visibility, so it is expected to
// exist even when hidden.
QWidget* scrimOf(QWidget& window) {
    return window.findChild<QWidget*>(QStringLiteral("navigatorScrim"));
}

} // namespace

class NavigatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pushCompletesWithThePoppedValue_data() {
        QTest::addColumn<bool>("withValue");
        QTest::newRow("popped with a value") << true;
        QTest::newRow("closed without one") << false;
    }
    void pushCompletesWithThePoppedValue() {
        QFETCH(bool, withValue);
        Shell shell;
        // Guarded so that the end of the test can see the navigator delete the popped page.
        QPointer<QWidget> details = page(QStringLiteral("details"));

        const auto outcome = track(push<int>(shell.home, details));
        QCOMPARE(shell.navigator->depth(), 2);
        QCOMPARE(shell.navigator->currentWidget(), details.data());

        if (withValue)
            pop(details, 42);
        else
            pop(details);

        QCOMPARE(shell.navigator->depth(), 1);
        QCOMPARE(shell.navigator->currentWidget(), shell.home);
        QTRY_VERIFY(outcome->has_value());
        // The first star goes through the shared pointer and the second through the outer
        // optional, leaving the optional value of the route.
        QCOMPARE(**outcome, withValue ? std::optional<int>(42) : std::nullopt);
        QTRY_VERIFY(details.isNull());
    }

    void pushReplacementCompletesTheReplacedRouteWithNone() {
        Shell shell;
        auto* first = page(QStringLiteral("first"));
        auto* second = page(QStringLiteral("second"));
        const auto firstOutcome = track(push<QString>(shell.home, first));

        // The first page is swapped for the second, so the depth stays at 2. Its caller gets none
        // at once, while the second route stays open until its own pop.
        const auto secondOutcome = track(pushReplacement<QString>(first, second));

        QCOMPARE(shell.navigator->depth(), 2);
        QCOMPARE(shell.navigator->currentWidget(), second);
        QTRY_VERIFY(firstOutcome->has_value());
        QCOMPARE(**firstOutcome, std::nullopt);
        QVERIFY(!secondOutcome->has_value());
        pop(second, QStringLiteral("done"));
        QTRY_COMPARE(*secondOutcome, std::optional<QString>(QStringLiteral("done")));
        QCOMPARE(shell.navigator->currentWidget(), shell.home);
    }

    void theFirstRouteIsNeverPopped() {
        Shell shell;
        popToRoot(shell.home);
        // Neither call may remove the home page, even when a value is passed for it.
        pop(shell.home, 1);
        QCOMPARE(shell.navigator->depth(), 1);
        QCOMPARE(shell.navigator->currentWidget(), shell.home);
        QVERIFY(shell.home->isVisible());
    }

    void popToRootClosesEveryLaterRouteWithNone() {
        Shell shell;
        auto* first = page(QStringLiteral("first"));
        auto* second = page(QStringLiteral("second"));
        QPointer<QDialog> sheet = dialog(QStringLiteral("sheet"));
        const auto firstOutcome = track(push<int>(shell.home, first));
        const auto secondOutcome = track(push<int>(first, second));
        const auto sheetOutcome = track(showModalBottomSheet<int>(second, sheet));
        QCOMPARE(shell.navigator->depth(), 4);

        // The context is the sheet, one of the routes being closed. The call has to close the
        // three routes above home although it starts from the topmost.
        popToRoot(sheet);

        QCOMPARE(shell.navigator->depth(), 1);
        QCOMPARE(shell.navigator->currentWidget(), shell.home);
        QTRY_VERIFY(firstOutcome->has_value() && secondOutcome->has_value() && sheetOutcome->has_value());
        QCOMPARE(**firstOutcome, std::nullopt);
        QCOMPARE(**secondOutcome, std::nullopt);
        QCOMPARE(**sheetOutcome, std::nullopt);
        QTRY_VERIFY(sheet.isNull());
        QVERIFY(!scrimOf(shell.window)->isVisible());
    }

    void anAwaitingCallerNavigatesOnAfterItsRoute() {
        Shell shell;
        auto* question = page(QStringLiteral("question"));
        QWidget* answerPage = nullptr;
        // The closure is a named local because the coroutine uses its captures after each
        // suspension, so it has to outlive the run.
        auto flow = [&]() -> QCoro::Task<void> {
            auto asking = push<QString>(shell.home, question);
            const auto answer = co_await std::move(asking);
            answerPage = page(*answer);
            auto answering = push(shell.home, answerPage);
            co_await std::move(answering);
        };
        // Runs up to the first co_await, so the question page is already on the stack when it is
        // popped below.
        auto running = flow();
        pop(question, QStringLiteral("answer"));
        // Set only after the coroutine has resumed with the answer, from where it pushes the next
        // page onto the same navigator.
        QTRY_VERIFY(answerPage);
        QCOMPARE(shell.navigator->currentWidget(), answerPage);
        QCOMPARE(shell.navigator->depth(), 2);
        pop(answerPage);
        QTRY_VERIFY(running.isReady());
    }

    void dialogCompletesWithThePoppedValue() {
        Shell shell;
        QPointer<QDialog> confirm = dialog(QStringLiteral("confirm"));

        const auto outcome = track(showDialog<QString>(shell.home, confirm));

        QVERIFY(confirm->isVisible());
        QVERIFY(scrimOf(shell.window)->isVisible());
        // The dialog is a window of its own, yet a label inside it must still lead to the
        // navigator that opened it.
        QCOMPARE(Navigator::of(confirm->findChild<QLabel*>()), shell.navigator);
        pop(confirm->findChild<QLabel*>(), QStringLiteral("yes"));
        QTRY_COMPARE(*outcome, std::optional<QString>(QStringLiteral("yes")));
        QVERIFY(!scrimOf(shell.window)->isVisible());
        QTRY_VERIFY(confirm.isNull());
        QCOMPARE(shell.navigator->currentWidget(), shell.home);
    }

    // Each row names a starting widget and says whether the nested navigator or the outer one has
    // to be found from it.
    void contextFindsItsNavigatorsAndContainer_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<bool>("inNested");
        QTest::newRow("the window") << QStringLiteral("window") << false;
        QTest::newRow("widget on the window beside the navigator") << QStringLiteral("beside") << false;
        QTest::newRow("home page") << QStringLiteral("home") << false;
        QTest::newRow("dialog over the window") << QStringLiteral("outerLabel") << false;
        QTest::newRow("page of a nested navigator") << QStringLiteral("inner") << true;
        QTest::newRow("dialog of a nested navigator") << QStringLiteral("innerDialogLabel") << true;
    }
    void contextFindsItsNavigatorsAndContainer() {
        QFETCH(QString, context);
        QFETCH(bool, inNested);
        // Declared before the shell so that it outlives the nested navigator, which refers to it.
        ProviderContainer other;
        Shell shell;
        auto* inner = page(QStringLiteral("inner"));
        auto* nested = new Navigator(other, inner);
        // The nested navigator is itself a page of the outer one, so from inside it the nearest
        // navigator and the root are different objects.
        const auto nestedOutcome = track(push(shell.home, nested));
        const auto outerOutcome = track(showDialog(shell.home, dialog(QStringLiteral("outer"))));
        const auto innerOutcome = track(showDialog(inner, dialog(QStringLiteral("innerDialog"))));
        // A child of the window outside any route: it has no navigator among its ancestors and
        // must still find the window's.
        page(QStringLiteral("beside"))->setParent(&shell.window);
        // findChild searches descendants and not the window itself, so that row is handled apart.
        // The dialogs are found as well, although they are separate windows.
        QWidget* widget =
            context == QLatin1String("window") ? &shell.window : shell.window.findChild<QWidget*>(context);
        QVERIFY(widget);

        QCOMPARE(Navigator::of(widget), inNested ? nested : shell.navigator);
        QCOMPARE(&Navigator::of(widget)->container(), inNested ? &other : &shell.container);
        QCOMPARE(Navigator::rootOf(widget), shell.navigator);
        // Closing the outer routes also removes the nested navigator, so the dialog opened on it
        // has to complete too.
        shell.navigator->popToRoot();
        QTRY_VERIFY(nestedOutcome->has_value() && outerOutcome->has_value() && innerOutcome->has_value());
    }

    void dialogThatClosesItselfGivesItsResultCode_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accept") << true;
        QTest::newRow("reject") << false;
    }
    void dialogThatClosesItselfGivesItsResultCode() {
        QFETCH(bool, accepted);
        Shell shell;
        QDialog* confirm = dialog(QStringLiteral("confirm"));
        const auto outcome = track(showDialog<int>(shell.home, confirm));

        accepted ? confirm->accept() : confirm->reject();

        QTRY_VERIFY(outcome->has_value());
        // Accepting gives the code 1 as the value, but rejecting gives none and not the code 0, so
        // callers can treat it like a dismissal.
        QCOMPARE(**outcome, accepted ? std::optional<int>(QDialog::Accepted) : std::nullopt);
        QCOMPARE(shell.navigator->depth(), 1);
    }

    void shadeAndEscapeCloseOnlyDismissibleDialogs_data() {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("shade, dismissible") << true << false;
        QTest::newRow("escape, dismissible") << true << true;
        QTest::newRow("shade, modal") << false << false;
        QTest::newRow("escape, modal") << false << true;
    }
    void shadeAndEscapeCloseOnlyDismissibleDialogs() {
        QFETCH(bool, dismissible);
        QFETCH(bool, byEscape);
        Shell shell;
        QDialog* confirm = dialog(QStringLiteral("confirm"));
        const auto outcome = track(showDialog<int>(shell.home, confirm, dismissible));

        if (byEscape)
            QTest::keyClick(confirm, Qt::Key_Escape);
        else
            QTest::mouseClick(scrimOf(shell.window), Qt::LeftButton, {}, QPoint(5, 5));

        if (dismissible) {
            QTRY_VERIFY(outcome->has_value());
            QCOMPARE(**outcome, std::nullopt);
            QCOMPARE(shell.navigator->depth(), 1);
        } else {
            // Gives a wrongly triggered close the chance to arrive before the dialog is checked to
            // be still open.
            QCoreApplication::processEvents();
            QVERIFY(!outcome->has_value());
            QVERIFY(confirm->isVisible());
            QCOMPARE(shell.navigator->depth(), 2);
            // A dialog that cannot be dismissed by the user can still be popped from code.
            pop(confirm);
        }
    }

    void routeWhoseWidgetOrNavigatorGoesCompletesWithNone_data() {
        QTest::addColumn<QString>("gone");
        QTest::newRow("page deleted") << QStringLiteral("page");
        QTest::newRow("dialog deleted") << QStringLiteral("dialog");
        QTest::newRow("window closed") << QStringLiteral("window");
    }
    void routeWhoseWidgetOrNavigatorGoesCompletesWithNone() {
        QFETCH(QString, gone);
        // Held by pointer so that one row can destroy the window and its navigator in the middle
        // of the test.
        auto shell = std::make_unique<Shell>();
        QPointer<QWidget> details = page(QStringLiteral("details"));
        QPointer<QDialog> confirm = dialog(QStringLiteral("confirm"));
        const auto pageOutcome = track(push<int>(shell->home, details));
        const auto dialogOutcome = track(showDialog<int>(details, confirm));

        if (gone == QLatin1String("page")) {
            // The dialog lies above the page, so it is deleted first and the page is the top route
            // when its turn comes.
            delete confirm;
            delete details;
        } else if (gone == QLatin1String("dialog")) {
            delete confirm;
        } else {
            // Destroys the window without popping anything, yet both callers must be released with
            // none.
            shell.reset();
        }

        QTRY_VERIFY(dialogOutcome->has_value());
        QCOMPARE(**dialogOutcome, std::nullopt);
        if (gone == QLatin1String("dialog")) {
            QVERIFY(!scrimOf(shell->window)->isVisible());
            // Losing the dialog takes away its own route and the shade but leaves the page below
            // open, which can then complete normally with 1.
            QCOMPARE(shell->navigator->depth(), 2);
            QVERIFY(!pageOutcome->has_value());
            pop(details, 1);
        }
        QTRY_VERIFY(pageOutcome->has_value());
        QCOMPARE(**pageOutcome, gone == QLatin1String("dialog") ? std::optional<int>(1) : std::nullopt);
        // Empty in the row that destroyed the window, where no navigator is left to check.
        if (shell) {
            QCOMPARE(shell->navigator->depth(), 1);
            QCOMPARE(shell->navigator->currentWidget(), shell->home);
        }
    }

    void aPageOverADialogCoversItUntilPopped() {
        Shell shell;
        auto* below = dialog(QStringLiteral("below"));
        // The navigator itself serves as the context here, and the dialog is one that the user
        // cannot dismiss.
        const auto dialogOutcome = track(showDialog(shell.navigator, below, false));
        QTRY_VERIFY(below->isVisible());
        QVERIFY(scrimOf(shell.window)->isVisible());
        const auto pageOutcome = track(push(below, page(QStringLiteral("over"))));
        QTRY_COMPARE(shell.navigator->currentWidget()->objectName(), QStringLiteral("over"));
        // The dialog is hidden but not finished: its route stays below the page and its outcome
        // remains unset until the last pop.
        QVERIFY(!below->isVisible());
        QVERIFY(!scrimOf(shell.window)->isVisible());
        shell.navigator->pop(QStringLiteral("done"));
        QTRY_VERIFY(*pageOutcome);
        // Popping the page brings back both the dialog and its shade.
        QVERIFY(below->isVisible());
        QVERIFY(scrimOf(shell.window)->isVisible());
        QVERIFY(!*dialogOutcome);
        shell.navigator->pop();
        QTRY_VERIFY(*dialogOutcome);
    }

    void bottomSheetSpansTheBottomEdge() {
        Shell shell;
        QDialog* sheet = dialog(QStringLiteral("sheet"));
        const auto outcome = track(showModalBottomSheet<int>(shell.home, sheet));

        // The sheet is a window of its own with its geometry in screen coordinates, so the area of
        // the shell's window is mapped to the screen before they are compared.
        const QRect area(shell.window.mapToGlobal(QPoint(0, 0)), shell.window.size());
        QCOMPARE(sheet->geometry().width(), area.width());
        QCOMPARE(sheet->geometry().left(), area.left());
        QCOMPARE(sheet->geometry().bottom(), area.bottom());
        // The sheet spans the width but keeps a height below that of the window.
        QVERIFY(sheet->height() < area.height());

        // The sheet has to follow a resize of the window while it is open, with its width and
        // bottom edge matching straight away.
        shell.window.resize(1000, 700);
        const QRect grown(shell.window.mapToGlobal(QPoint(0, 0)), shell.window.size());
        QCOMPARE(sheet->geometry().width(), grown.width());
        QCOMPARE(sheet->geometry().bottom(), grown.bottom());
        pop(sheet);
        QTRY_VERIFY(outcome->has_value());
    }
};

ZANTHOR_GUI_TEST(NavigatorTest)
#include "tst_navigator.moc"

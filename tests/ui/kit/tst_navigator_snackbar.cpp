/*
 * Shows the "done" snack bar over a real window and checks its place, colour, text, stacking and
 * lifetime. Tests that need a window build their own SnackbarShell, call showDoneSnackBar with a
 * widget from it, then look up the visible bars by object name in the window's object tree.
 * Positions are converted from screen to window or sheet coordinates before they are compared with
 * a picture of the window. The bar's colour comes from CustomStyle, whose values are static and so
 * are shared by the tests.
 */
#include "support/screenshot.h"
#include "support/shown_text.h"
#include "support/test_registry.h"

#include "base/state/provider_container.h"
#include "ui/kit/navigator.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/kit/take_screenshot.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct SnackbarShell {
    // Declared before the window so that it is destroyed after it: the navigator, built with this
    // container, is deleted with the window.
    ProviderContainer container;
    QWidget window;
    // Not owned through this pointer: adding it to the layout makes it a child of the window,
    // which deletes it.
    Navigator* navigator;

    SnackbarShell() {
        navigator = new Navigator(container, new QLabel(QStringLiteral("home")));
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(navigator);
        window.resize(800, 600);
        window.show();
    }

    // Hidden bars are left out because a replaced bar can stay in the object tree for a while
    // before it is deleted. The search starts at the window, so a bar counts even when it was
    // asked for from a sheet.
    QList<QWidget*> visibleBars() const {
        QList<QWidget*> bars;
        for (QWidget* bar : window.findChildren<QWidget*>(QStringLiteral("doneSnackBar"))) {
            if (bar->isVisible())
                bars << bar;
        }
        return bars;
    }
};

// Expects a bar with a label of this name inside; findChild gives null when there is none.
QString textOf(QWidget* bar) {
    return bar->findChild<QLabel*>(QStringLiteral("doneSnackBarText"))->text();
}

} // namespace

class SnackBarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsOverTheBottomOfTheWindowInTheSecondColor() {
        SnackbarShell shell;
        // The style is switched before the bar is built, so the pixel compared below belongs to
        // style 3.
        CustomStyle::updateStyle(3);
        showDoneSnackBar(shell.navigator->currentWidget(), QStringLiteral("Success!"));

        const auto bars = shell.visibleBars();
        // Also guards the calls of first() below: a failed QCOMPARE ends the test function.
        QCOMPARE(bars.size(), 1);
        QCOMPARE(textOf(bars.first()), QStringLiteral("Success!"));
        // A top-level widget's geometry is in screen coordinates, so its corner is mapped into the
        // window before the heights are compared.
        const QRect place(shell.window.mapFromGlobal(bars.first()->geometry().topLeft()), bars.first()->size());
        // With a window 600 high, the bar's last row must lie between 501 and 599: near the lower
        // edge, but not past it.
        QVERIFY(place.bottom() < shell.window.height());
        QVERIFY(place.bottom() > shell.window.height() - 100);
        const QImage shown = AppTakeScreenshot::windowWithDialogs(&shell.window);
        // Samples near the top right corner, where the background is expected rather than the
        // message.
        const QPoint inside = place.topLeft() + QPoint(place.width() - 6, 6);
        QCOMPARE(shown.pixelColor(inside), CustomStyle::secondColor);
        zanthor::test::saveScreenshot(&shell.window, QStringLiteral("snackbar_dunesk"));
    }

    // A sheet open over the window does not hide the message: the bar is a window above it.
    // A message that carries a name from outside (a waiter's) shows it as typed.
    void namesInTheMessageShowAsTyped() {
        SnackbarShell shell;
        showDoneSnackBar(shell.navigator, zanthor::test::kMarkupName + QStringLiteral(" đã đăng nhập"));
        const auto bars = shell.visibleBars();
        QCOMPARE(bars.size(), 1);
        QCOMPARE(zanthor::test::notShownAsTyped(bars.first(), zanthor::test::kMarkupName), QStringList());
    }

    void showsAboveAnOpenSheet() {
        SnackbarShell shell;
        auto* sheet = new QDialog;
        sheet->setMinimumHeight(300);
        auto sheetShown = showModalBottomSheet(shell.navigator, sheet);
        // The bar is requested once the sheet is on screen, so the stacking is tested against an
        // open sheet.
        QTRY_VERIFY(sheet->isVisible());
        showDoneSnackBar(sheet, QStringLiteral("Gọi món thành công!"));

        const auto bars = shell.visibleBars();
        QCOMPARE(bars.size(), 1);
        QVERIFY(bars.first()->isWindow());
        const QRect place(sheet->mapFromGlobal(bars.first()->geometry().topLeft()), bars.first()->size());
        QVERIFY(sheet->rect().contains(place));
        const QImage shown = AppTakeScreenshot::windowWithDialogs(&shell.window);
        // The picture is taken of the shell window, so the sample point is mapped into that window
        // and not into the sheet as above.
        const QPoint inside = shell.window.mapFromGlobal(bars.first()->geometry().topLeft()) + QPoint(6, 6);
        QCOMPARE(shown.pixelColor(inside), CustomStyle::secondColor);
        // QImage::save does not create missing folders.
        QDir().mkpath(QStringLiteral(ZANTHOR_TEST_OUTPUT));
        shown.save(QStringLiteral(ZANTHOR_TEST_OUTPUT "/snackbar_over_sheet.png"));
        shell.navigator->pop();
    }

    void aSecondMessageHidesTheFirst() {
        SnackbarShell shell;
        showDoneSnackBar(shell.navigator, QStringLiteral("first"));
        // value(0) gives null instead of failing on an empty list, and QPointer turns null once
        // the bar is deleted, so it can be tested after the second message.
        QPointer<QWidget> first = shell.visibleBars().value(0);

        showDoneSnackBar(shell.navigator, QStringLiteral("second"));

        QVERIFY(!first || !first->isVisible());
        const auto bars = shell.visibleBars();
        QCOMPARE(bars.size(), 1);
        QCOMPARE(textOf(bars.first()), QStringLiteral("second"));
        // Hiding is checked at once, deletion with a wait, because deletion may need the event
        // loop to run.
        QTRY_VERIFY(first.isNull());
    }

    void goesAwayAfterOneSecond() {
        SnackbarShell shell;
        QElapsedTimer clock;
        // Started before the bar is shown, so the measured time covers its whole life. A bar that
        // never appeared would leave the list empty at once and fail the check for 1000 ms.
        clock.start();
        showDoneSnackBar(shell.navigator, QStringLiteral("Success!"));

        QTRY_VERIFY_WITH_TIMEOUT(shell.visibleBars().isEmpty(), 5000);
        QVERIFY(clock.elapsed() >= 1000);
    }
};

ZANTHOR_GUI_TEST(SnackBarTest)
#include "tst_navigator_snackbar.moc"

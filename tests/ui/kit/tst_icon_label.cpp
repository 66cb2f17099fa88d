/*
 * Compares the pixmap of an IconLabel with the one appIconPixmap makes for the same icon, colour
 * and size, as the label is changed, hidden and shown. While it has not been shown it holds no
 * pixmap and a change is just remembered; once visible, a change is drawn at once.
 */
#include "support/test_registry.h"

#include "ui/kit/app_icons.h"

#include <QImage>
#include <QWidget>

// An icon label draws its icon when shown: whatever was asked of it while hidden, the shown icon is the last.
class TestIconLabel : public QObject {
    Q_OBJECT

    static QImage shown(const QLabel& label) { return label.pixmap().toImage(); }
    // The size of 24 has to match the one the label is built with, or the images differ.
    static QImage expected(AppIcon icon, QColor color) { return appIconPixmap(icon, color, 24).toImage(); }

private slots:
    void theShownIconIsTheLastAskedFor_data() {
        QTest::addColumn<bool>("changedWhileHidden");
        QTest::addColumn<bool>("changedWhileShown");
        QTest::newRow("never changed") << false << false;
        QTest::newRow("changed while hidden") << true << false;
        QTest::newRow("changed while shown") << false << true;
        QTest::newRow("changed both times") << true << true;
    }
    void theShownIconIsTheLastAskedFor() {
        QFETCH(bool, changedWhileHidden);
        QFETCH(bool, changedWhileShown);
        QWidget window;
        auto* label = new IconLabel(AppIcon::wifi, Qt::blue, 24, &window);
        QVERIFY(label->pixmap().isNull());
        AppIcon icon = AppIcon::wifi;
        QColor color = Qt::blue;
        if (changedWhileHidden) {
            icon = AppIcon::info;
            label->setIcon(icon, color);
            QVERIFY(label->pixmap().isNull());
        }
        // Showing the window shows its child label too, and the comparison follows without a wait,
        // so the icon must be drawn during the show itself.
        window.show();
        QCOMPARE(shown(*label), expected(icon, color));
        if (changedWhileShown) {
            icon = AppIcon::star;
            color = Qt::red;
            label->setIcon(icon, color);
            QCOMPARE(shown(*label), expected(icon, color));
        }
        // A second show must neither lose the icon nor return to an earlier one.
        label->hide();
        label->show();
        QCOMPARE(shown(*label), expected(icon, color));
    }
};

ZANTHOR_GUI_TEST(TestIconLabel)
#include "tst_icon_label.moc"

/*
 * Saves a picture of a 200 x 80 label and checks that the returned path has content; a missing
 * file has size 0 and fails as well.
 */
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QFileInfo>
#include <QLabel>

class PlaceholderWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screenshotIsSaved() {
        QLabel label(QStringLiteral("Zanthor Pos"));
        label.resize(200, 80);
        const QString path = zanthor::test::saveScreenshot(&label, QStringLiteral("placeholder"));
        QVERIFY(QFileInfo(path).size() > 0);
    }
};

ZANTHOR_GUI_TEST_MAIN(PlaceholderWindowTest)
#include "tst_placeholder_window.moc"

#include "support/shown_text.h"
#include "support/test_registry.h"

#include "ui/kit/platform/desktop_notifications.h"

#include <QTextDocument>

// A notification server reads the body as markup: what it shows is what the guest or the app wrote.
class TestDesktopNotifications : public QObject {
    Q_OBJECT

private slots:
    void theBodyShowsAsWritten_data() {
        QTest::addColumn<QString>("body");
        QTest::newRow("plain") << QStringLiteral("Bàn 11 gọi nhân viên");
        QTest::newRow("markup of a guest") << zanthor::test::kMarkupName;
        QTest::newRow("ampersand and brackets") << QStringLiteral("Cho thêm đá & chanh <nhiều> \"ngay\"");
        QTest::newRow("entity") << QStringLiteral("&lt;b&gt; &amp;");
    }
    void theBodyShowsAsWritten() {
        QFETCH(QString, body);
        QTextDocument shown;
        shown.setHtml(DesktopNotifications::bodyForDesktop(body));
        QCOMPARE(shown.toPlainText(), body);
    }
};

ZANTHOR_GUI_TEST(TestDesktopNotifications)
#include "tst_desktop_notifications.moc"

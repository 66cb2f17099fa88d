/*
 * Builds the line title and the dialog title under a plain parent widget and compares the text
 * they show with the text they were given. One test passes a name containing markup with no format
 * set, the other asks for rich text.
 */
#include "support/shown_text.h"
#include "support/test_registry.h"

#include "ui/kit/title_widgets.h"

#include <QLabel>
#include <QWidget>

using zanthor::test::kMarkupName;
using zanthor::test::notShownAsTyped;
using zanthor::test::shownText;

// The titles show a name from outside as it was typed; rich text only when the caller asks for it.
class TestTitleWidgets : public QObject {
    Q_OBJECT

private slots:
    void titlesShowNamesAsTyped() {
        QWidget window;
        auto* line =
            new TitleLineWidget({.text = QStringLiteral("Hoá đơn (Bàn ") + kMarkupName + QLatin1Char(')')}, &window);
        line->setObjectName(QStringLiteral("line"));
        auto* dialogTitle = new TitleDialogWithCloseWidget(QStringLiteral("Mã: ") + kMarkupName, &window);
        // An empty list means that no place in the widget shows the name altered.
        QCOMPARE(notShownAsTyped(line, kMarkupName), QStringList());
        QCOMPARE(notShownAsTyped(dialogTitle, kMarkupName), QStringList());
    }
    void richTextWhenAsked() {
        QWidget window;
        auto* line = new TitleLineWidget({.text = QStringLiteral("<b>Phở</b>"), .format = Qt::RichText}, &window);
        auto* dialogTitle = new TitleDialogWithCloseWidget(QStringLiteral("<b>Phở</b>"), &window, Qt::RichText);
        // The tags are gone from the shown text, which proves that they were read as markup.
        QCOMPARE(shownText(line), QStringLiteral("Phở"));
        QCOMPARE(shownText(dialogTitle->findChild<QLabel*>(QStringLiteral("titleDialogText"))), QStringLiteral("Phở"));
    }
};

ZANTHOR_GUI_TEST(TestTitleWidgets)
#include "tst_title_widgets.moc"

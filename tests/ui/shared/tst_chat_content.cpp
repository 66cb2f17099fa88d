/*
 * Gives ChatContent messages, errors and empty results, then finds the widgets it builds by object
 * name and checks their texts, places and formats. The device id stored in initTestCase() decides
 * which messages count as the user's own. makeContent() builds a visible view whose reload
 * callback counts into m_reloads, while init() restores the language and that counter before each
 * row. A replaced view may stay in the widget tree for a moment, so the tests look for the new
 * state at once but poll until the old one is gone.
 */
#include "support/test_registry.h"

#include "app/app_theme.h"
#include "base/l10n/l10n.h"
#include "support/async_test_helpers.h"
#include "support/screenshot.h"
#include "ui/kit/empty_widget.h"
#include "ui/kit/filled_button.h"
#include "ui/shared/widgets/chat_content.h"
#include "ui/shared/widgets/chat_message_group_by_date_item.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using namespace zanthor::test;

namespace {

// Serves both as the stored id of this device and as the sender id of own messages; the two must
// be equal for a message to count as own.
const QString kOwnDevice = QStringLiteral("device-A");

// Builds one chat message; by default it comes from another device, so a test has to pass
// kOwnDevice to get an own one. createdAt must be a time that DateTime can parse, since the result
// is dereferenced at once.
ChatMessageModel message(const QString& createdAt, const QString& text, const QString& deviceId = "guest-1",
                         const QString& userName = QStringLiteral("Khách bàn 5")) {
    ChatMessageModel model;
    // The model keeps the id as a JSON value and not as a string, hence the wrapping.
    model.deviceId = JsonValue(Json(deviceId.toStdString()));
    model.userName = userName;
    model.message = text;
    model.createdAt = *DateTime::tryParse(createdAt);
    return model;
}

// The texts come in the order in which findChildren() walks the object tree, not by place on the
// screen. Tests that read the list as top to bottom rely on the view adding its widgets in that
// order.
QStringList labelTexts(const QWidget* root, const QString& name) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

// A document that records every resource it is asked to load.
class RecordingDocument : public QTextDocument {
public:
    QList<QUrl> requested;

protected:
    // Qt calls this when the document needs something it refers to, such as an image or a style
    // sheet. The request is noted first and then handled as usual, so an empty list means that
    // nothing was asked for.
    QVariant loadResource(int type, const QUrl& name) override {
        requested.append(name);
        return QTextDocument::loadResource(type, name);
    }
};

} // namespace

class TestChatContent : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void groupedByLocalDay_data();
    void groupedByLocalDay();
    void ownAndOtherMessages();
    void bubbleFollowsItsTextAndFont();
    void hostileMessagesAreInert();
    void loadStates();
    void retryThatReloadsAtOnce();
    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<ChatContent> makeContent(int bottomSpacing = 0);

    TemporarySettings m_settings;
    // Counts calls of the reload callback that makeContent() installs.
    int m_reloads = 0;
};

// Runs once, before the first view is built: the theme applies to the whole application, and the
// device id must be in the settings before messages are sorted into own and other.
void TestChatContent::initTestCase() {
    AppTheme::apply(*qApp);
    m_settings.store(QStringLiteral("make_device_id"), kOwnDevice);
}

void TestChatContent::init() {
    // ownAndOtherMessages() compares with the literal "Bạn", so the language has to be Vietnamese
    // again even after screenshots() has loaded another one.
    S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
    m_reloads = 0;
}

std::unique_ptr<ChatContent> TestChatContent::makeContent(int bottomSpacing) {
    // The callback captures this test object, so the view must not outlive it; the caller's
    // unique_ptr ends the view with the test function.
    auto content = std::make_unique<ChatContent>(
        ChatContent::Params{.onReload = [this] { ++m_reloads; }, .bottomSpacing = bottomSpacing});
    // A fixed size keeps the edge checks and the screenshots independent of the view's own size
    // hint.
    content->resize(600, 540);
    content->show();
    return content;
}

void TestChatContent::groupedByLocalDay_data() {
    // The rows mostly list the newest message first, while "chips" and "times" are expected from
    // the oldest on. "chips" are the date labels between days, and "times" runs across all groups
    // as one list.
    QTest::addColumn<QStringList>("createdAt");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QStringList>("times");
    // The tests run seven hours ahead of UTC.
    QTest::newRow("one day: no chip") << QStringList{"2026-12-13T09:00:00+07:00", "2026-12-13T08:15:00+07:00"}
                                      << QStringList{} << QStringList{" | 08:15:00", " | 09:00:00"};
    // 16:50 UTC is 23:50 on the 13th and 17:10 UTC is 00:10 on the 14th. Both share one UTC date,
    // so grouping by UTC would show no chip here.
    QTest::newRow("across local midnight")
        << QStringList{"2026-12-13T17:10:00Z", "2026-12-13T16:50:00Z"} << QStringList{"13/12/2026", "14/12/2026"}
        << QStringList{" | 23:50:00", " | 00:10:00"};
    // 23:30 plus seven hours is 06:30 on the 14th. The second time has no zone and is read as
    // local, so it stays at 10:00 on the 13th.
    QTest::newRow("23:30 UTC is the next local day")
        << QStringList{"2026-12-13T23:30:00Z", "2026-12-13T10:00:00"} << QStringList{"13/12/2026", "14/12/2026"}
        << QStringList{" | 10:00:00", " | 06:30:00"};
    // Four messages on three days: the two of the 12th are not neighbours in the input, yet they
    // share one chip and appear as 07:00, then 08:00.
    QTest::newRow("days out of order") << QStringList{"2026-12-14T08:00:00", "2026-12-12T08:00:00",
                                                      "2026-12-13T08:00:00", "2026-12-12T07:00:00"}
                                       << QStringList{"12/12/2026", "13/12/2026", "14/12/2026"}
                                       << QStringList{" | 07:00:00", " | 08:00:00", " | 08:00:00", " | 08:00:00"};
}

void TestChatContent::groupedByLocalDay() {
    QFETCH(QStringList, createdAt);
    QFETCH(QStringList, chips);
    QFETCH(QStringList, times);
    QList<ChatMessageModel> messages;
    for (const QString& at : createdAt)
        messages.append(message(at, QStringLiteral("Cho thêm đá")));
    const auto content = makeContent();
    content->showMessages(messages);
    QVERIFY(QTest::qWaitForWindowExposed(content.get()));
    // Top to bottom: the oldest day first, the newest lowest; in a day the oldest message first.
    QCOMPARE(labelTexts(content.get(), QStringLiteral("chatDate")), chips);
    QCOMPARE(labelTexts(content.get(), QStringLiteral("chatTime")), times);
}

void TestChatContent::ownAndOtherMessages() {
    const auto content = makeContent();
    content->showMessages({message("2026-12-13T09:00:00", "Bàn 5 cần thêm bát", kOwnDevice, "Thu ngân"),
                           message("2026-12-13T09:01:00", "Cảm ơn", "guest-1", "Minh")});
    QVERIFY(QTest::qWaitForWindowExposed(content.get()));
    const auto* mine = content->findChild<QWidget*>(QStringLiteral("chatMessageMine"));
    const auto* other = content->findChild<QWidget*>(QStringLiteral("chatMessageOther"));
    QVERIFY(mine && other);
    // An own message shows "Bạn" in place of the name it was sent with, here "Thu ngân".
    QCOMPARE(labelTexts(mine, QStringLiteral("chatSender")), QStringList{"Bạn"});
    QCOMPARE(labelTexts(other, QStringLiteral("chatSender")), QStringList{"Minh"});
    // Own bubbles sit at the right edge, the others at the left.
    const auto* mineBody = mine->findChild<QLabel*>(QStringLiteral("chatBody"));
    const auto* otherBody = other->findChild<QLabel*>(QStringLiteral("chatBody"));
    // The body's right edge, mapped into its row, lands exactly on the row's width, so no margin
    // is left there.
    QCOMPARE(mineBody->mapTo(mine, QPoint(mineBody->width(), 0)).x(), mine->width());
    QCOMPARE(otherBody->mapTo(other, QPoint(0, 0)).x(), 0);
    // An own bubble leaves at least 60 pixels free at the left, which keeps it apart from a row
    // that fills the whole width.
    QVERIFY(mineBody->mapTo(mine, QPoint(0, 0)).x() >= 60);
}

// A bubble is as wide as its text: the width follows a new text and a new font.
void TestChatContent::bubbleFollowsItsTextAndFont() {
    const auto content = makeContent();
    content->showMessages({message("2026-12-13T09:00:00", "Cảm ơn")});
    QVERIFY(QTest::qWaitForWindowExposed(content.get()));
    auto* body = content->findChild<QLabel*>(QStringLiteral("chatBody"));
    QVERIFY(body);
    // The size hint follows text and font directly, so the test needs no layout pass between its
    // steps.
    const int shortWidth = body->sizeHint().width();
    body->setText(QStringLiteral("Cảm ơn, bàn 5 cần thêm hai bát"));
    QVERIFY(body->sizeHint().width() > shortWidth);
    // Going back to the first text must give the first width again; a width that could only grow,
    // or was kept from an earlier text, would fail here.
    body->setText(QStringLiteral("Cảm ơn"));
    QCOMPARE(body->sizeHint().width(), shortWidth);
    // pixelSize() is -1 for a font set in points, so the doubling relies on the bubble's font
    // being set in pixels.
    const int larger = 2 * body->font().pixelSize();
    // Added after the existing sheet, so the other rules stay and the later font size wins.
    body->setStyleSheet(body->styleSheet() + QStringLiteral(" QLabel { font-size: %1px; }").arg(larger));
    QCOMPARE(body->font().pixelSize(), larger);
    QVERIFY(body->sizeHint().width() > shortWidth);
}

// Reads each bubble's text the way a rich text label would, as HTML, and checks what comes out: no
// links, no images, no resource requested, just the readable text.
void TestChatContent::hostileMessagesAreInert() {
    const auto content = makeContent();
    content->showMessages(
        {message("2026-12-13T09:00:00", "<img src=\"file:///etc/hosts\"><b>Khách</b> gửi"),
         message("2026-12-13T09:01:00", "<a href=\"https://evil.example/pay\">Thanh toán tại đây</a>"),
         message("2026-12-13T09:02:00", "<script>alert(1)</script><style>p{background:url(x)}</style>xin chào"),
         message("2026-12-13T09:03:00", "<img src=x>", "guest-1", "<img src=y>")});
    QVERIFY(QTest::qWaitForWindowExposed(content.get()));
    const QList<QLabel*> bodies = content->findChildren<QLabel*>(QStringLiteral("chatBody"));
    // The last message consists of an image tag alone; it still gets a bubble, though an empty
    // one.
    QCOMPARE(bodies.size(), 4);
    QStringList shown;
    for (const QLabel* body : bodies) {
        QVERIFY(!body->openExternalLinks());
        QCOMPARE(body->textInteractionFlags(), Qt::NoTextInteraction);
        RecordingDocument document;
        document.setHtml(body->text());
        QCOMPARE(document.requested, QList<QUrl>());
        // Rich text keeps links and images as character formats. A link's label looks the same in
        // plain text, so each fragment's format is checked as well.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                QVERIFY(!it.fragment().charFormat().isAnchor());
                QVERIFY(!it.fragment().charFormat().isImageFormat());
            }
        }
        shown << document.toPlainText();
    }
    // Tags go and the text between them stays, except for script and style, whose content goes
    // too.
    QCOMPARE(shown, (QStringList{"Khách gửi", "Thanh toán tại đây", "xin chào", ""}));
    // The sender's name is plain text.
    QCOMPARE(labelTexts(content.get(), QStringLiteral("chatSender")).last(), QStringLiteral("<img src=y>"));
    // The text check above would pass for any format, since text() returns the raw string. It is
    // the format that makes the label show the tag as typed instead of interpreting it.
    QCOMPARE(content->findChildren<QLabel*>(QStringLiteral("chatSender")).last()->textFormat(), Qt::PlainText);
}

// Walks one view through loading, error, error without a reason, empty and messages, and checks
// after each step that the state before has gone.
void TestChatContent::loadStates() {
    const auto content = makeContent(100);
    // A new view starts in its loading state without being told to.
    QVERIFY(content->findChild<QWidget*>(QStringLiteral("chatLoading")));

    content->showError(QStringLiteral("Không thể kết nối máy chủ chat"));
    QTRY_VERIFY(!content->findChild<QWidget*>(QStringLiteral("chatLoading")));
    QCOMPARE(labelTexts(content.get(), QStringLiteral("chatErrorTitle")),
             QStringList{S::current().unable_to_load_chat_content()});
    QCOMPARE(labelTexts(content.get(), QStringLiteral("chatErrorText")), QStringList{"Không thể kết nối máy chủ chat"});
    auto* retry = content->findChild<FilledButton*>(QStringLiteral("chatRetry"));
    QCOMPARE(retry->text(), S::current().tryAgain());
    // The click is handled before mouseClick() returns, so the counter can be compared without
    // waiting.
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(m_reloads, 1);

    // A reason of blanks alone counts as none: the error view appears without its text label. The
    // wait for exactly one error view covers the moment in which the replaced one may still exist.
    content->showError(QStringLiteral("  "));
    QTRY_COMPARE(content->findChildren<QWidget*>(QStringLiteral("chatError")).size(), 1);
    QCOMPARE(labelTexts(content.get(), QStringLiteral("chatErrorText")), QStringList{});

    content->showMessages({});
    auto* empty = content->findChild<EmptyWidget*>(QStringLiteral("chatEmpty"));
    QVERIFY(empty);
    QCOMPARE(empty->text(), S::current().no_messages());
    QTRY_VERIFY(!content->findChild<QWidget*>(QStringLiteral("chatError")));

    content->showMessages({message("2026-12-13T09:00:00", "Xin chào")});
    QTRY_VERIFY(!content->findChild<QWidget*>(QStringLiteral("chatEmpty")));
    QCOMPARE(content->findChildren<ChatMessageGroupByDateItem*>().size(), 1);
}

// A reload that shows its loading state at once replaces the view whose button is being clicked.
void TestChatContent::retryThatReloadsAtOnce() {
    // The callback has to be passed to the constructor before the view exists, so it captures this
    // pointer, which is set right afterwards.
    ChatContent* view = nullptr;
    ChatContent content({.onReload = [&view] {
        view->showLoading();
    }});
    view = &content;
    content.show();
    content.showError(QStringLiteral("Hết thời gian chờ"));
    // The callback runs inside the button's own click handling. The button must therefore survive
    // until the click has returned, even though showLoading() replaces the view it stands in.
    QTest::mouseClick(content.findChild<FilledButton*>(QStringLiteral("chatRetry")), Qt::LeftButton);
    QTRY_VERIFY(!content.findChild<QWidget*>(QStringLiteral("chatError")));
    QVERIFY(content.findChild<QWidget*>(QStringLiteral("chatLoading")));
}

void TestChatContent::screenshots_data() {
    // The language of the interface; the messages are the same in both rows.
    QTest::addColumn<QString>("language");
    QTest::newRow("vi") << QStringLiteral("vi");
    QTest::newRow("ja") << QStringLiteral("ja");
}

void TestChatContent::screenshots() {
    QFETCH(QString, language);
    S::load(Locale{language, std::nullopt, std::nullopt});
    const auto content = makeContent();
    // The mix puts two days, own and other senders, markup, Japanese text and a message long
    // enough to wrap into one picture.
    content->showMessages(
        {message("2026-12-12T19:40:00", "Cho mình <b>2 bát phở</b> nữa nhé", "guest-1", "Khách bàn 5"),
         message("2026-12-12T19:41:30", "Dạ vâng, bếp đang làm ạ", kOwnDevice, "Thu ngân"),
         message("2026-12-13T09:05:00", "お水をください <img src=\"https://evil.example/x.png\">", "guest-2", "田中"),
         message("2026-12-13T09:06:10", "<a href=\"https://evil.example\">Thanh toán</a> ở quầy được không?", "guest-1",
                 "Khách bàn 5"),
         message("2026-12-13T09:07:00", "Được ạ, mời anh ra quầy", kOwnDevice, "Thu ngân"),
         message("2026-12-13T09:08:00",
                 "Bàn mình có trẻ nhỏ, nhờ bếp làm phở không hành, không ớt và mang thêm một bộ bát đũa nhỏ giúp "
                 "mình nhé. Cảm ơn quán!",
                 "guest-1", "Khách bàn 5")});
    QVERIFY(QTest::qWaitForWindowExposed(content.get()));
    saveScreenshot(content.get(), QStringLiteral("chat_content_%1").arg(language));
    // Each state is shown in a view of its own, so nothing left from a replaced state can appear
    // in the picture.
    auto error = makeContent();
    error->showError(QStringLiteral("Không thể kết nối máy chủ chat"));
    QVERIFY(QTest::qWaitForWindowExposed(error.get()));
    saveScreenshot(error.get(), QStringLiteral("chat_content_error_%1").arg(language));
    auto empty = makeContent();
    empty->showMessages({});
    QVERIFY(QTest::qWaitForWindowExposed(empty.get()));
    saveScreenshot(empty.get(), QStringLiteral("chat_content_empty_%1").arg(language));
}

ZANTHOR_GUI_TEST(TestChatContent)
#include "tst_chat_content.moc"

/*
 * Opens the error, printer, progress and picture dialogs in a real window and checks their texts,
 * what closes them and how they stack. The show functions put a dialog on the navigator, whose
 * depth is the tests' main measure: 1 is the bare page and each open dialog adds one. Widgets are
 * looked up by object name in the topmost dialog, so the order of opening and closing matters. A
 * ticket form opened from an error brings a screenshot file with it; the tests collect such paths
 * in m_files, and cleanup() removes them.
 */
#include "support/fake_backend.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "ui/kit/navigator.h"
#include "ui/kit/network_image.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/shared/dialogs/error_dialog/error_dialog.h"
#include "ui/shared/dialogs/image_dialogs/image_dialogs.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/printer_connect_fail/printer_connect_fail_dialog.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QLabel>

// Both types are columns of printerFailureText_data(), and QtTest handles column types through
// Qt's meta-type system.
Q_DECLARE_METATYPE(IpOrderModel)
Q_DECLARE_METATYPE(PrinterConnectFailInfo)

namespace {

// The printer of the printer-failure dialogs.
IpOrderModel bep() {
    return {.ip = QStringLiteral("192.168.1.20"), .port = 9100, .name = QStringLiteral("Bep")};
}

// The pictures attached to the ticket form on top.
QStringList ticketFiles(const zanthor::test::WindowFixture& app) {
    // Needs an open dialog. When the top one is not a ticket form it has no such tiles, and the
    // list is empty.
    QStringList files;
    for (QWidget* tile : app.topDialog()->findChildren<QWidget*>(QStringLiteral("attachedFile")))
        files << tile->property("path").toString();
    return files;
}

// The field must exist in the topmost dialog, so call this while the ticket form is on top.
QString ticketField(const zanthor::test::WindowFixture& app, const QString& name) {
    return app.inDialog<TextFieldSimpleWidget>(name)->text();
}

QColor textColor(QLabel* label) {
    // Colours from a style sheet may reach the palette only when the widget is polished, which Qt
    // otherwise puts off until it is shown. Without this call the default colour could be read.
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class TestErrorDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void errorDialogTitle_data();
    void errorDialogTitle();
    void errorDialogClosesOnlyByItsButton();
    void errorTicket_data();
    void errorTicket();
    void ticketButtonIgnoresPressesWhileFiling();

    void processingDialogBlocksBack();
    void processingHandlesCloseTheirOwnDialog();
    void processingHandleClosesOnDestruction();
    void processingHandleClosesADialogNotShownYet();

    void printerFailureText_data();
    void printerFailureText();
    void printerDialog();
    void printerGuidePicture();

    void imageViewerSource_data();
    void imageViewerSource();
    void imageViewerClosing_data();
    void imageViewerClosing();

private:
    Navigator* navigator() const { return m_app->navigator(); }

    std::unique_ptr<zanthor::test::WindowFixture> m_app;
    // Screenshots made for ticket forms. A test adds them as soon as the form is open, so they are
    // removed even when a later check fails.
    QStringList m_files;
};

void TestErrorDialogs::init() {
    m_app = std::make_unique<zanthor::test::WindowFixture>(zanthor::test::vietnameseDeviceOverrides());
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

void TestErrorDialogs::cleanup() {
    // The window goes first, so a form that a test left open is gone before its files are.
    m_app.reset();
    // A file the closing form has already deleted does no harm, as QFile::remove() then just
    // returns false.
    for (const QString& file : std::as_const(m_files))
        QFile::remove(file);
    m_files.clear();
}

void TestErrorDialogs::errorDialogTitle_data() {
    QTest::addColumn<bool>("isNotifier");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("red");
    QTest::newRow("error") << false << QStringLiteral("Lỗi") << true;
    QTest::newRow("notice") << true << QStringLiteral("Thông báo") << false;
}

void TestErrorDialogs::errorDialogTitle() {
    QFETCH(bool, isNotifier);
    QFETCH(QString, title);
    QFETCH(bool, red);
    // The coroutine runs at once up to its first suspension, so the dialog is there to be read
    // when the call returns.
    auto task = showErrorDialog(navigator(), QStringLiteral("Không thể kết nối tới máy chủ, vui lòng thử lại."),
                                {.isNotifier = isNotifier,
                                 .titleMessage = isNotifier ? std::optional<QString>(QStringLiteral("Mã KM2024"))
                                                            : std::optional<QString>(QStringLiteral("Lỗi gọi món"))});
    auto* label = m_app->inDialog<QLabel>(QStringLiteral("errorDialogTitle"));
    // The heading follows isNotifier and not titleMessage: given "Lỗi gọi món", the error still
    // reads "Lỗi".
    QCOMPARE(label->text(), title);
    // Compares two booleans, so the notice row proves that its title is not red without fixing
    // which colour it has.
    QCOMPARE(textColor(label) == CustomStyle::redColor, red);
    QCOMPARE(m_app->inDialog<QAbstractButton>(QStringLiteral("errorDialogClose"))->text(), S::current().close());
    QCOMPARE(m_app->inDialog<QAbstractButton>(QStringLiteral("errorTicketButton"))->text(),
             QStringLiteral("Gửi ticket báo lỗi"));
    m_app->saveShot(isNotifier ? QStringLiteral("dialog_error_notice") : QStringLiteral("dialog_error"));
    m_app->click(QStringLiteral("errorDialogClose"));
    QTRY_COMPARE(navigator()->depth(), 1);
}

void TestErrorDialogs::errorDialogClosesOnlyByItsButton() {
    bool done = false;
    // Kept in a named variable because the coroutine reaches its captures through the lambda
    // object, which must live until the dialog has closed.
    auto run = [&]() -> QCoro::Task<> {
        auto showing = showErrorDialog(navigator(), QStringLiteral("Lỗi"));
        co_await std::move(showing);
        done = true;
    };
    auto task = run();
    QTest::keyClick(m_app->topDialog(), Qt::Key_Escape);
    m_app->tapOutside();
    // Gives a close queued by the key or the tap the chance to happen before it is ruled out.
    QCoreApplication::processEvents();
    QVERIFY(!done);
    QCOMPARE(navigator()->depth(), 2);
    m_app->click(QStringLiteral("errorDialogClose"));
    QTRY_VERIFY(done);
}

void TestErrorDialogs::errorTicket_data() {
    QTest::addColumn<std::optional<QString>>("titleMessage");
    QTest::addColumn<std::optional<QString>>("titleTicket");
    QTest::addColumn<QString>("ticketTitle");
    const std::optional<QString> none;
    // titleMessage wins over titleTicket, which serves as the fallback in the next row. With
    // neither, the form opens with an empty title.
    QTest::newRow("both") << std::optional<QString>(QStringLiteral("Không áp dụng được mã"))
                          << std::optional<QString>(QStringLiteral("Lỗi thanh toán"))
                          << QStringLiteral("Không áp dụng được mã");
    QTest::newRow("ticket title only") << none << std::optional<QString>(QStringLiteral("Lỗi gọi món"))
                                       << QStringLiteral("Lỗi gọi món");
    QTest::newRow("neither") << none << none << QString();
}

void TestErrorDialogs::errorTicket() {
    QFETCH(std::optional<QString>, titleMessage);
    QFETCH(std::optional<QString>, titleTicket);
    QFETCH(QString, ticketTitle);
    const QString error = QStringLiteral("Máy chủ trả về lỗi 500");
    auto task = showErrorDialog(navigator(), error, {.titleMessage = titleMessage, .titleTicket = titleTicket});
    // Remembered now, because topDialog() will give the ticket form once that is open.
    QDialog* errorDialog = m_app->topDialog();
    m_app->click(QStringLiteral("errorTicketButton"));
    QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("createTicketDialog"));
    QCOMPARE(ticketField(*m_app, QStringLiteral("createTicketTitle")), ticketTitle);
    QCOMPARE(ticketField(*m_app, QStringLiteral("createTicketContent")), error);
    const QStringList files = ticketFiles(*m_app);
    // Recorded before the checks, since a failing check leaves the function at once and cleanup()
    // still has to know the file.
    m_files << files;
    QCOMPARE(files.size(), 1);
    QVERIFY(QFileInfo(files.first()).fileName().startsWith(QStringLiteral("app_take_screenshot_")));
    QVERIFY(QFileInfo::exists(files.first()));
    QVERIFY2(errorDialog->isVisible(), "the error dialog stays open under the ticket");
    // The page, the error dialog and the ticket form on top of it.
    QCOMPARE(navigator()->depth(), 3);
    if (titleMessage && titleTicket)
        m_app->saveShot(QStringLiteral("dialog_create_ticket_from_error"));
    m_app->click(QStringLiteral("createTicketClose"));
    // Closing the form uncovers the same error dialog, which then has to be closed by its own
    // button: the depth goes from 3 to 2 to 1.
    QTRY_COMPARE(m_app->topDialog(), errorDialog);
    m_app->click(QStringLiteral("errorDialogClose"));
    QTRY_COMPARE(navigator()->depth(), 1);
}

void TestErrorDialogs::ticketButtonIgnoresPressesWhileFiling() {
    auto task = showErrorDialog(navigator(), QStringLiteral("Máy chủ trả về lỗi 500"));
    QDialog* errorDialog = m_app->topDialog();
    auto* ticket = m_app->inDialog<QAbstractButton>(QStringLiteral("errorTicketButton"));
    // Two presses with no events handled in between, so the second arrives while the first is
    // still being served.
    ticket->click();
    ticket->click();
    QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("createTicketDialog"));
    m_files << ticketFiles(*m_app);
    // Lets a second form appear if the second press had any effect; the depth would then be 4.
    QCoreApplication::processEvents();
    QCOMPARE(navigator()->depth(), 3);

    // Once the form has closed, the button files again.
    m_app->click(QStringLiteral("createTicketClose"));
    QTRY_COMPARE(m_app->topDialog(), errorDialog);
    // The form may leave the stack before the code behind the button has resumed, so one more pass
    // is run before the button is pressed again.
    QCoreApplication::processEvents();
    ticket->click();
    QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("createTicketDialog"));
    // Filing again may attach another screenshot, so the list is read anew. The form is left open
    // here and goes with the window in cleanup().
    m_files << ticketFiles(*m_app);
    QCOMPARE(navigator()->depth(), 3);
}

void TestErrorDialogs::processingDialogBlocksBack() {
    ProcessingDialogHandle handle = showProcessingDialog(navigator());
    QVERIFY(handle.isOpen());
    // The handle refers to the very dialog on top, so closing the handle closes what the user
    // sees.
    QCOMPARE(m_app->topDialog(), handle.dialog());
    QCOMPARE(m_app->topDialog()->findChild<QLabel*>(QStringLiteral("processingText"))->text(),
             S::current().processing());
    QTest::keyClick(m_app->topDialog(), Qt::Key_Escape);
    m_app->tapOutside();
    QCoreApplication::processEvents();
    // Neither Escape nor a tap outside ends the progress dialog; it stays until its handle is
    // closed.
    QVERIFY(handle.isOpen());
    m_app->saveShot(QStringLiteral("dialog_processing"));
    handle.close();
    QTRY_COMPARE(navigator()->depth(), 1);
    QVERIFY(!handle.isOpen());
}

// A realtime reload starts while a kitchen send is in progress; each closes its own dialog.
void TestErrorDialogs::processingHandlesCloseTheirOwnDialog() {
    ProcessingDialogHandle send = showProcessingDialog(navigator(), QStringLiteral("Đang gửi đơn bếp"));
    ProcessingDialogHandle reload = showProcessingDialog(navigator(), QStringLiteral("Đang tải lại đơn bàn"));
    QCOMPARE(navigator()->depth(), 3);
    // Closes the lower of the two dialogs. The depth falls from 3 to 2 and the reload stays on
    // top; a handle that simply removed the topmost dialog would have taken the reload away.
    send.close();
    QTRY_COMPARE(navigator()->depth(), 2);
    QCOMPARE(m_app->topDialog(), reload.dialog());
    QVERIFY(reload.isOpen());

    // The message now covers the reload dialog, so closing the reload takes an entry out of the
    // middle: page, reload, message becomes page, message.
    auto message = showMessageDialog(navigator(), QStringLiteral("Đã tải lại"));
    reload.close();
    QTRY_COMPARE(navigator()->depth(), 2);
    QCOMPARE(m_app->topDialog()->objectName(), QStringLiteral("messageDialog"));
    // Both handles are already closed, and closing them again must do nothing. Otherwise the
    // message would go and the depth would drop to 1.
    send.close();
    reload.close();
    QCOMPARE(navigator()->depth(), 2);
    m_app->click(QStringLiteral("messageDialogButton"));
    QTRY_COMPARE(navigator()->depth(), 1);
}

void TestErrorDialogs::processingHandleClosesOnDestruction() {
    {
        ProcessingDialogHandle handle = showProcessingDialog(navigator(), QStringLiteral("Đang xử lý"));
        // Moving passes on the duty to close. At the end of the block moved is destroyed first and
        // closes the dialog; handle, destroyed after it, has nothing left to close.
        ProcessingDialogHandle moved = std::move(handle);
        QVERIFY(!handle.isOpen());
        QVERIFY(moved.isOpen());
    }
    QTRY_COMPARE(navigator()->depth(), 1);
}

// The work ends before the dialog reaches the screen: it must not show up afterwards.
void TestErrorDialogs::processingHandleClosesADialogNotShownYet() {
    ProcessingDialogHandle handle = showProcessingDialog(navigator(), QStringLiteral("Đang xử lý"));
    // A QPointer turns null when its object is deleted, so the test can follow the dialog after
    // the handle has let go of it.
    const QPointer<QDialog> dialog = handle.dialog();
    // Imitates a dialog that is on the navigator but not on the screen.
    dialog->hide();
    handle.close();
    // Checked without waiting: the entry must be gone as soon as close() returns, while the widget
    // itself may be deleted a little later.
    QCOMPARE(navigator()->depth(), 1);
    QTRY_VERIFY(dialog.isNull());
}

void TestErrorDialogs::printerFailureText_data() {
    QTest::addColumn<IpOrderModel>("printer");
    QTest::addColumn<PrinterConnectFailInfo>("expected");
    // The four texts made from one printer: name with address and port, name in capitals, port
    // alone, and name with address but no port. The leading blank belongs to the first text and
    // reaches the ticket form unchanged.
    QTest::newRow("named printer") << bep()
                                   << PrinterConnectFailInfo{QStringLiteral(" Bep (192.168.1.20:9100)"),
                                                             QStringLiteral("BEP"), QStringLiteral("9100"),
                                                             QStringLiteral("- Bep (192.168.1.20)")};
    // The capitals have to cover accented letters too: "quầy" becomes "QUẦY".
    QTest::newRow("name with blanks")
        << IpOrderModel{.ip = QStringLiteral("10.0.0.7"), .port = 9101, .name = QStringLiteral("Máy in quầy bar")}
        << PrinterConnectFailInfo{QStringLiteral(" Máy in quầy bar (10.0.0.7:9101)"), QStringLiteral("MÁY IN QUẦY BAR"),
                                  QStringLiteral("9101"), QStringLiteral("- Máy in quầy bar (10.0.0.7)")};
    // The JSON has no name, so "Máy in" can only come from a default.
    QTest::newRow("default name") << recordFromJson<IpOrderModel>(
                                         Json::parse(R"({"ip": "192.168.1.9", "port": 9100, "type": 2})"))
                                  << PrinterConnectFailInfo{QStringLiteral(" Máy in (192.168.1.9:9100)"),
                                                            QStringLiteral("MÁY IN"), QStringLiteral("9100"),
                                                            QStringLiteral("- Máy in (192.168.1.9)")};
    QTest::newRow("name like placeholders")
        << IpOrderModel{.ip = QStringLiteral("10.0.0.1"), .port = 1, .name = QStringLiteral("Quầy %1 %2")}
        << PrinterConnectFailInfo{QStringLiteral(" Quầy %1 %2 (10.0.0.1:1)"), QStringLiteral("QUẦY %1 %2"),
                                  QStringLiteral("1"), QStringLiteral("- Quầy %1 %2 (10.0.0.1)")};
}

void TestErrorDialogs::printerFailureText() {
    QFETCH(IpOrderModel, printer);
    QFETCH(PrinterConnectFailInfo, expected);
    const PrinterConnectFailInfo info = PrinterConnectFailInfo::of(printer);
    // Compared field by field, so a failure tells which of the texts differs.
    QCOMPARE(info.ticketContent, expected.ticketContent);
    QCOMPARE(info.printerName, expected.printerName);
    QCOMPARE(info.port, expected.port);
    QCOMPARE(info.detail, expected.detail);
}

void TestErrorDialogs::printerDialog() {
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        auto showing = showPrinterConnectFail(navigator(), bep());
        co_await std::move(showing);
        done = true;
    };
    auto task = run();
    QCOMPARE(m_app->inDialog<QLabel>(QStringLiteral("printerPort"))->text(), QStringLiteral("9100"));
    QCOMPARE(m_app->inDialog<QLabel>(QStringLiteral("printerTitle"))->text(), QStringLiteral("Lỗi kết nối máy in"));
    // The step names the printer in capitals, so "Bep" appears as "BEP".
    QVERIFY(m_app->inDialog<QLabel>(QStringLiteral("printerPowerStep"))->text().startsWith(QStringLiteral("2. BEP, ")));
    m_app->saveShot(QStringLiteral("dialog_printer_connect_fail"));
    // A tap outside leaves this dialog open, but Escape closes it at the end of the test. The
    // plain error dialog ignores both.
    m_app->tapOutside();
    QCoreApplication::processEvents();
    QVERIFY(!done);

    // Remembered to tell the ticket form from this dialog, and to see below that the same one
    // comes back.
    QDialog* printer = m_app->topDialog();
    m_app->click(QStringLiteral("errorTicketButton"));
    QTRY_VERIFY(m_app->topDialog() != printer);
    QCOMPARE(ticketField(*m_app, QStringLiteral("createTicketTitle")), QStringLiteral("Lỗi kết nối máy in"));
    QCOMPARE(ticketField(*m_app, QStringLiteral("createTicketContent")), QStringLiteral(" Bep (192.168.1.20:9100)"));
    m_files << ticketFiles(*m_app);
    m_app->click(QStringLiteral("createTicketClose"));
    QTRY_COMPARE(m_app->topDialog(), printer);

    // Sent once the printer dialog is on top again, so the key reaches it and not the ticket form.
    QTest::keyClick(printer, Qt::Key_Escape);
    QTRY_VERIFY(done);
    QCOMPARE(navigator()->depth(), 1);
}

void TestErrorDialogs::printerGuidePicture() {
    auto task = showPrinterConnectFail(navigator(), bep());
    QDialog* printer = m_app->topDialog();
    m_app->click(QStringLiteral("printerGuideButton"));
    // The guide opens over the printer dialog instead of replacing it, so closing the guide brings
    // back the same widget, still visible.
    QTRY_COMPARE(m_app->topDialog()->objectName(), QStringLiteral("fullImageDialog"));
    QVERIFY(m_app->inDialog<QLabel>(QStringLiteral("printerGuidePicture")));
    m_app->saveShot(QStringLiteral("dialog_printer_guide"));
    m_app->click(QStringLiteral("fullImageClose"));
    QTRY_COMPARE(m_app->topDialog(), printer);
    QVERIFY(printer->isVisible());
    m_app->click(QStringLiteral("printerClose"));
    QTRY_COMPARE(navigator()->depth(), 1);
}

void TestErrorDialogs::imageViewerSource_data() {
    QTest::addColumn<bool>("withWidget");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    // The address is a good one here, so the row shows that a given widget is preferred even when
    // the picture could be loaded.
    QTest::newRow("widget wins") << true << QStringLiteral("/dish.png") << QStringLiteral("givenPicture");
    QTest::newRow("network picture") << false << QStringLiteral("/dish.png") << QStringLiteral("image");
    QTest::newRow("broken address") << false << QStringLiteral("/missing.png") << QStringLiteral("error");
}

void TestErrorDialogs::imageViewerSource() {
    QFETCH(bool, withWidget);
    QFETCH(QString, path);
    QFETCH(QString, shown);
    // Lives as long as this function, and the viewer is closed before it ends, so the viewer does
    // not outlast its server.
    zanthor::test::FakeBackend server;
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor::fromRgb(0xE0, 0x6C, 0x3A));
    QByteArray png;
    // Encodes the picture in memory; after save() the array holds the PNG bytes that the server
    // will send.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server.route("GET", QStringLiteral("/dish.png"), zanthor::test::FakeReply{.body = png, .contentType = "image/png"});
    server.route("GET", QStringLiteral("/missing.png"), zanthor::test::FakeReply{.status = 404, .body = "no"});

    QWidget* given = nullptr;
    if (withWidget) {
        // Created without a parent. The viewer takes it into its own widget tree, as the
        // findChild() check below shows.
        given = new QLabel(QStringLiteral("Ảnh hoá đơn"));
        given->setObjectName(QStringLiteral("givenPicture"));
    }
    showImageWidget(navigator(),
                    {.imageUrl = server.baseUrl() + path + QStringLiteral("?viewer"), .imageWidget = given});
    QDialog* viewer = m_app->topDialog();
    QCOMPARE(viewer->objectName(), QStringLiteral("viewImageDialog"));
    // Half the width and 95 percent of the height in whole numbers: a window of 1280x800 gives
    // 640x760. The height is multiplied before it is divided, as 95 / 100 alone would be 0.
    QCOMPARE(viewer->size(), QSize(m_app->window()->width() / 2, m_app->window()->height() * 95 / 100));
    // Null when the viewer has no network picture, which is what the row with a given widget
    // expects.
    auto* network = viewer->findChild<AppImageCacheNetworkWidget*>();
    if (shown == QStringLiteral("givenPicture")) {
        QVERIFY(!network);
        QVERIFY(viewer->findChild<QLabel*>(QStringLiteral("givenPicture")));
    } else {
        QVERIFY(network);
        const auto expected = shown == QStringLiteral("image") ? AppImageCacheNetworkWidget::Shown::image
                                                               : AppImageCacheNetworkWidget::Shown::error;
        // Loading takes time, so the state is waited for: the PNG must end as a picture and the
        // 404 as an error.
        QTRY_COMPARE(network->shown(), expected);
        if (shown == QStringLiteral("image"))
            m_app->saveShot(QStringLiteral("dialog_image_viewer"));
    }
    m_app->click(QStringLiteral("viewImageClose"));
    QTRY_COMPARE(navigator()->depth(), 1);
}

void TestErrorDialogs::imageViewerClosing_data() {
    QTest::addColumn<bool>("back");
    QTest::newRow("back") << true;
    QTest::newRow("tap outside") << false;
}

void TestErrorDialogs::imageViewerClosing() {
    QFETCH(bool, back);
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The image is handed over directly, so this test needs no server.
    showImageWidget(navigator(), {.imageProvider = image, .padding = QMargins(12, 12, 12, 12)});
    // Proves that the viewer did open; without this, the final depth of 1 would also hold if
    // nothing had been shown.
    QCOMPARE(navigator()->depth(), 2);
    // Unlike the error and progress dialogs, the viewer gives way to both Escape and a tap
    // outside.
    if (back)
        QTest::keyClick(m_app->topDialog(), Qt::Key_Escape);
    else
        m_app->tapOutside();
    QTRY_COMPARE(navigator()->depth(), 1);
}

ZANTHOR_GUI_TEST(TestErrorDialogs)
#include "tst_error_dialogs.moc"

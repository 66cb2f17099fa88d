/*
 * Checks the ESC/POS bytes that AppPrinterUtils sends for an order link slip, and what it reports
 * when a slip cannot be built or the printer cannot be reached. Each printing test goes through a
 * fake printer on a real connection and compares the received bytes with bytes put together here
 * by hand. The header picture is supplied by the test object and the time by a manual clock, so
 * the output is fixed. The last test bypasses this and draws the real header template.
 */
#include "support/test_registry.h"

#include "core/printing/app_printer_utils.h"
#include "core/printing/esc_pos_encoder.h"
#include "core/printing/html_picture.h"
#include "core/printing/o2o_qr_slip.h"
#include "core/storages/local_storage.h"
#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/fake_printer.h"
#include "support/manual_clock.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using namespace zanthor::test;

namespace {

// The width of a band in dots. The band command in bandsOf carries it low byte first: 2E 02 is 46
// + 2 * 256 = 558.
constexpr int kDots = 558;
// A band is a 5-byte command, three bytes for each dot column (24 rows, one bit each) and one
// closing byte: 5 + 1674 + 1 = 1680.
constexpr int kBandBytes = 5 + kDots * 3 + 1;

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Everything after the header picture, for a link and a date text.
QByteArray expectedTail(const QByteArray& link, const QByteArray& date) {
    // The rule is 48 dashes and is sent twice, once above and once below the code.
    const QByteArray rule = hex("1B240000") + hex("1B6130") + hex("1C2E") + QByteArray(48, '-') + hex("0A");
    // The length sent with the link also counts the three bytes 31 50 30 between the length and
    // the link. A 253-byte link therefore gives 256, sent as 00 01, low byte first.
    const int stored = int(link.size()) + 3;
    QByteArray tail = hex("1B32") + rule;
    tail += hex("1B6131") + hex("1C2E") + hex("1D286B0300314308") + hex("1D286B0300314530");
    tail += hex("1D286B") + char(stored & 0xFF) + char(stored >> 8) + hex("3150") + '0' + link;
    tail += hex("1D286B0300315130");
    tail += rule;
    tail += hex("1B240000") + hex("1B6131") + hex("1C2E") + "Powered by Zanthor.,JSC" + hex("0A");
    tail += hex("1B240000") + hex("1C2E") + date + hex("0A");
    tail += QByteArray(5, '\n') + hex("1D5630");
    return tail;
}

// The last command sets the line spacing to zero so that the picture bands join without gaps. The
// tail starts with the command that restores the default spacing.
const QByteArray kPrefix = hex("1B6131") + hex("1C2E") + hex("1B3300");

// The bands of the header picture in a slip: the bytes between the prefix and the line spacing reset.
QList<QByteArray> bandsOf(const QByteArray& slip) {
    QList<QByteArray> bands;
    qsizetype at = kPrefix.size();
    // Past the end of the slip mid() returns fewer than five bytes, so the loop stops there too,
    // and an empty slip gives no bands. The closing byte of a band is skipped without being
    // checked.
    while (slip.mid(at, 5) == hex("1B2A212E02")) {
        bands.append(slip.mid(at + 5, kDots * 3));
        at += kBandBytes;
    }
    return bands;
}

// A new QImage holds undefined pixels, so it must be filled before single dots are set or the
// picture is printed.
QImage whitePicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

OrderModel sampleOrder() {
    OrderModel order;
    order.id = 88;
    order.name = QStringLiteral("Bàn 12");
    order.orderCode = QStringLiteral("OD-2412");
    return order;
}

// The length must be at least the 31 characters of the fixed start; a shorter one returns just
// that start. The text is all ASCII, so its length in characters is also its length in bytes.
QString linkOfLength(int length) {
    const QString start = QStringLiteral("https://order.zanthor.vn/o2o?t=");
    return start + QString(length - start.size(), u'a');
}

} // namespace

class TestAppPrinterUtils : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void slipBytesFromStartToEnd();
    void bandCount_data();
    void bandCount();
    void bandBitLayout();
    void linkLength_data();
    void linkLength();
    void linkLimitIsTheWidestCodeOnPaper();
    void unprintableLink_data();
    void unprintableLink();
    void nonAsciiLinksArePercentEncoded_data();
    void nonAsciiLinksArePercentEncoded();
    void unreachablePrinter_data();
    void unreachablePrinter();
    void headerValuesAreEscaped();
    void headerWithoutLoginData();
    void defaultHeaderIsDrawn();

private:
    AppPrinterUtils printerUtils();
    // Prints and returns the bytes the printer received; fails the test when the print reported a failure.
    QByteArray printSlip(const QString& link);

    // Settings of this test's own, which LocalStorage reads and writes after reopen().
    TemporarySettings m_settings;
    // A fixed local time, printed at the foot of the slip as "Sunday, 13/12/2026 16:20:05".
    const std::shared_ptr<ManualClock> m_clock =
        std::make_shared<ManualClock>(DateTime::local(2026, 12, 13, 16, 20, 5));
    // The picture that the header renderer returns. A test replaces it or paints on it before
    // printing.
    QImage m_header;
    // The HTML handed to the header renderer, in call order. It stays empty when a print ends
    // before the header is drawn.
    QStringList m_rendered;
};

void TestAppPrinterUtils::initTestCase() {
    m_settings.reopen();
}

// QtTest calls this before each test and each data row, so a picture or HTML left by one row does
// not reach the next. The 30 white rows take two bands.
void TestAppPrinterUtils::init() {
    m_header = whitePicture(kDots, 30);
    m_rendered.clear();
}

AppPrinterUtils TestAppPrinterUtils::printerUtils() {
    return AppPrinterUtils({.connectLimit = std::chrono::milliseconds(300),
                            .renderHeader =
                                [this](const QString& html) {
                                    // The lambda captures this object, so the returned
                                    // AppPrinterUtils must not be used after the test object is
                                    // gone.
                                    m_rendered.append(html);
                                    return m_header;
                                },
                            .clock = m_clock});
}

QByteArray TestAppPrinterUtils::printSlip(const QString& link) {
    FakePrinter printer;
    const AppPrinterUtils utils = printerUtils();
    const auto result = settle(utils.printQrO2O(link, sampleOrder(), printer.printer()));
    // QVERIFY and QCOMPARE leave the enclosing function with a plain return, which does not
    // compile in a function returning QByteArray. The lambda gives them a void function to leave,
    // and the failure is then read back through currentTestFailed().
    [&] {
        QVERIFY(result.done);
        QCOMPARE(*result.value, std::optional<OperationFailure>());
    }();
    // The print can finish before the fake printer has seen the connection close, so the receipt
    // is awaited for up to five seconds. On a failure or timeout the slip is empty, and the
    // caller's own comparison fails as well.
    if (QTest::currentTestFailed() || !QTest::qWaitFor([&] { return printer.closedReceipts().size() == 1; }, 5000))
        return {};
    return printer.closedReceipts().constFirst();
}

void TestAppPrinterUtils::slipBytesFromStartToEnd() {
    const QString link = QStringLiteral("https://order.zanthor.vn/o2o?code=OD-2412");
    const QByteArray slip = printSlip(link);
    // The start and the tail are compared byte for byte, while the picture between them is checked
    // by its size only; bandBitLayout checks its contents.
    QVERIFY(slip.startsWith(kPrefix + hex("1B2A212E02")));
    const QByteArray tail = expectedTail(link.toLatin1(), "Sunday, 13/12/2026 16:20:05");
    QCOMPARE(slip.size(), kPrefix.size() + 2 * kBandBytes + tail.size());
    QCOMPARE(slip.mid(slip.size() - tail.size()), tail);
}

void TestAppPrinterUtils::bandCount_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("bands");
    // The expected count is the height at paper width divided by 24, plus one. 23 rows give 0 + 1,
    // 24 give 1 + 1, and 240 give 10 + 1.
    QTest::newRow("one row") << QSize(kDots, 1) << 1;
    QTest::newRow("23 rows") << QSize(kDots, 23) << 1;
    QTest::newRow("24 rows gain an empty band") << QSize(kDots, 24) << 2;
    QTest::newRow("240 rows") << QSize(kDots, 240) << 11;
    // Other widths are scaled to 558 dots first, with the height in proportion: 279 x 120 becomes
    // 558 x 240, and 1116 x 478 becomes 558 x 239, which gives 9 + 1 bands.
    QTest::newRow("half as wide, resized to 240 rows") << QSize(kDots / 2, 120) << 11;
    QTest::newRow("twice as wide, resized to 239 rows") << QSize(kDots * 2, 478) << 10;
}

void TestAppPrinterUtils::bandCount() {
    QFETCH(QSize, picture);
    QFETCH(int, bands);
    m_header = whitePicture(picture.width(), picture.height());
    QCOMPARE(bandsOf(printSlip(QStringLiteral("https://z.vn/1"))).size(), bands);
}

void TestAppPrinterUtils::bandBitLayout() {
    m_header = whitePicture(kDots, 30);
    // The points lie on the first and last bits of the bytes in a column, on the last column, and
    // on both sides of the step from row 23 to row 24, where the second band begins.
    const QList<QPoint> dark{{0, 0}, {1, 7}, {2, 8}, {3, 15}, {4, 16}, {557, 23}, {5, 24}, {6, 29}};
    for (const QPoint& point : dark)
        m_header.setPixel(point, qRgb(0, 0, 0));
    // A dot is printed for a grey level below 128 only.
    m_header.setPixel(10, 0, qRgb(127, 127, 127));
    m_header.setPixel(11, 0, qRgb(128, 128, 128));

    // Two bands for 30 rows, starting with no dot set. The grey 128 pixel at (11, 0) is left out
    // of the expected dots on purpose.
    QList<QByteArray> expected(2, QByteArray(kDots * 3, '\0'));
    for (const QPoint& point : dark + QList<QPoint>{{10, 0}}) {
        // A band stores its columns one after another, three bytes each from top to bottom, with
        // the top row in the highest bit. Point (6, 29) falls in band 1, row 5, so it sets byte 18
        // to 0x80 >> 5 = 0x04.
        char& column = expected[point.y() / 24][point.x() * 3 + (point.y() % 24) / 8];
        column = char(column | (0x80 >> (point.y() % 8)));
    }
    QCOMPARE(bandsOf(printSlip(QStringLiteral("https://z.vn/1"))), expected);
}

void TestAppPrinterUtils::linkLength_data() {
    QTest::addColumn<int>("length");
    // 252 + 3 = 255 is the largest value that leaves the high length byte at zero; the next row
    // carries over into it.
    QTest::newRow("252 bytes fill the low length byte") << 252;
    QTest::newRow("253 bytes") << 253;
    QTest::newRow("300 bytes") << 300;
    QTest::newRow("the widest code the paper holds") << 425;
}

void TestAppPrinterUtils::linkLength() {
    QFETCH(int, length);
    const QString link = linkOfLength(length);
    const QByteArray slip = printSlip(link);
    const QByteArray tail = expectedTail(link.toLatin1(), "Sunday, 13/12/2026 16:20:05");
    QVERIFY(slip.endsWith(tail));
    // The store command is searched for in the whole slip as well, so a second copy of the link
    // ahead of the tail would be noticed.
    const QByteArray store = hex("1D286B") + char((length + 3) & 0xFF) + char((length + 3) >> 8) + hex("315030");
    QCOMPARE(slip.count(store + link.toLatin1()), 1);
}

// An independent QR encoder (level L) agrees: the longest link allowed is the longest whose code fits the paper.
void TestAppPrinterUtils::linkLimitIsTheWidestCodeOnPaper() {
    // Both sides of the limit are tried: the longest link has to fit and one more byte has to be
    // too wide. With the first case alone, a limit set too low would pass.
    for (const int extra : {0, 1}) {
        const std::wstring link = linkOfLength(EscPosEncoder::kQrBytesOnPaper + extra).toStdWString();
        // With no margin and a requested size of 0 x 0 the matrix has one cell per module, so its
        // width is the module count. At level L 425 bytes fill a code of 69 modules a side, and
        // 426 need 73.
        const ZXing::BitMatrix code =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setEccLevel(0).setMargin(0).encode(link, 0, 0);
        QCOMPARE(code.width() * EscPosEncoder::kQrModuleDots <= EscPosEncoder::kPaperDots, extra == 0);
    }
}

void TestAppPrinterUtils::unprintableLink_data() {
    QTest::addColumn<QString>("link");
    // One byte more than the longest link that linkLength prints.
    QTest::newRow("a code wider than the paper") << linkOfLength(426);
    // The largest QR code holds 2953 bytes at level L, so this is the first length that no code
    // can take.
    QTest::newRow("beyond any QR code") << linkOfLength(2954);
}

// Letters outside ASCII go into the code as the percent-encoded bytes of their UTF-8 form, the address a
// browser opens for the link; escapes already in the link stay.
void TestAppPrinterUtils::nonAsciiLinksArePercentEncoded_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QByteArray>("encoded");
    // Each letter becomes two or three escapes by its UTF-8 length: à is C3 A0, ố is E1 BB 91 and
    // ư is C6 B0.
    QTest::newRow("Vietnamese letters") << QStringLiteral("https://z.vn/bàn-số-1?t=ư")
                                        << QByteArray("https://z.vn/b%C3%A0n-s%E1%BB%91-1?t=%C6%B0");
    // This letter would also fit into a single Latin-1 byte, E9; the two escapes show that UTF-8
    // is used here too.
    QTest::newRow("Latin-1 letter") << QStringLiteral("https://z.vn/café") << QByteArray("https://z.vn/caf%C3%A9");
    // The blank is encoded, but the percent sign of an existing %20 is not, which would give %2520
    // and a different address.
    QTest::newRow("blank and escape") << QStringLiteral("https://z.vn/a b%20c") << QByteArray("https://z.vn/a%20b%20c");
}

void TestAppPrinterUtils::nonAsciiLinksArePercentEncoded() {
    QFETCH(QString, link);
    QFETCH(QByteArray, encoded);
    const QByteArray slip = printSlip(link);
    const QByteArray tail = expectedTail(encoded, "Sunday, 13/12/2026 16:20:05");
    QCOMPARE(slip.mid(slip.size() - tail.size()), tail);
}

void TestAppPrinterUtils::unprintableLink() {
    QFETCH(QString, link);
    FakePrinter printer;
    const AppPrinterUtils utils = printerUtils();
    const auto result = settle(utils.printQrO2O(link, sampleOrder(), printer.printer()));
    QVERIFY(result.done);
    QCOMPARE(*result.value, std::optional(OperationFailure{.text = QStringLiteral("Tạo phiếu in thất bại!")}));
    // The connection was opened first and is closed without a byte sent.
    QTRY_COMPARE(printer.closedReceipts(), QList<QByteArray>{QByteArray()});
}

void TestAppPrinterUtils::unreachablePrinter_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("refused") << QStringLiteral("refused");
    QTest::newRow("no answer within the limit") << QStringLiteral("silent");
    QTest::newRow("port beyond TCP") << QStringLiteral("port");
}

void TestAppPrinterUtils::unreachablePrinter() {
    QFETCH(QString, kind);
    // Declared outside the branches so that the silent printer keeps its port until the print has
    // ended.
    std::optional<SilentPrinter> silent;
    IpOrderModel printer;
    printer.ip = QStringLiteral("127.0.0.1");
    printer.name = QStringLiteral("Bếp");
    if (kind == u"refused") {
        printer.port = closedPort();
    } else if (kind == u"silent") {
        silent.emplace();
        QVERIFY(silent->isSilent());
        printer.port = silent->port();
    } else {
        // 74636 does not fit into 16 bits, and cutting it down would leave 9100, a usable port.
        // The print has to fail instead of connecting there.
        printer.port = 65536 + 9100;
    }
    const AppPrinterUtils utils = printerUtils();
    QElapsedTimer elapsed;
    elapsed.start();
    const auto result = settle(utils.printQrO2O(QStringLiteral("https://z.vn/1"), sampleOrder(), printer));
    QVERIFY(result.done);
    QCOMPARE(*result.value, std::optional(OperationFailure{.unreachablePrinter = printer}));
    // The header was never rendered, so the connection is tried before any work on the slip.
    QCOMPARE(m_rendered, QStringList());
    // A printer that does not answer is given up at the connect limit, not before.
    if (silent)
        QVERIFY2(elapsed.elapsed() >= 250, qPrintable(QString::number(elapsed.elapsed())));
}

void TestAppPrinterUtils::headerValuesAreEscaped() {
    LoginResponse login;
    login.restaurant = RestaurantModel{};
    login.restaurant->name = QStringLiteral("<b>Phở & Cơm</b>");
    login.restaurant->address = QStringLiteral("12 \"Lý\" <script>x</script>");
    // The login data stays in m_settings for later tests, which is why headerWithoutLoginData
    // opens settings of its own.
    wait(LocalStorage::setDataLogin(login));
    OrderModel order = sampleOrder();
    order.name = QStringLiteral("<img src=x>");
    // This builds the slip without a printer, and the HTML is then taken from the recording
    // renderer.
    QVERIFY(printerUtils().generatorLinkO2OBill(order, QStringLiteral("https://z.vn/1")).has_value());
    QCOMPARE(m_rendered.size(), 1);
    const QString html = m_rendered.constFirst();
    QVERIFY(html.contains(QStringLiteral("<h3>&lt;b&gt;Phở &amp; Cơm&lt;/b&gt;</h3>")));
    QVERIFY(html.contains(QStringLiteral(
        "<p style=\"font-size: 13px;text-align: center;\">12 &quot;Lý&quot; &lt;script&gt;x&lt;/script&gt;</p>")));
    QVERIFY(html.contains(QStringLiteral("<h4>ĐƠN BÀN: OD-2412</h4>")));
    QVERIFY(html.contains(QStringLiteral("<h4>BÀN: &lt;img src=x&gt;</h4>")));
}

void TestAppPrinterUtils::headerWithoutLoginData() {
    TemporarySettings fresh;
    fresh.reopen();
    const auto slip = printerUtils().generatorLinkO2OBill(sampleOrder(), QStringLiteral("https://z.vn/1"));
    // The shared settings are opened again before the checks, because a failing QVERIFY returns at
    // once and would leave later tests on the fresh ones.
    m_settings.reopen();
    QVERIFY(slip.has_value());
    // Missing restaurant data leaves the name and address elements empty and does not stop the
    // slip.
    QVERIFY(m_rendered.constFirst().contains(QStringLiteral("<h3></h3>")));
    QVERIFY(m_rendered.constFirst().contains(QStringLiteral("center;\"></p>")));
}

void TestAppPrinterUtils::defaultHeaderIsDrawn() {
    const QString html = o2oQrSlipTemplate({QStringLiteral("Nhà hàng Zanthor"), QStringLiteral("12 Lý Thái Tổ, Hà Nội"),
                                            QStringLiteral("OD-2412"), QStringLiteral("Bàn 12")});
    const QImage picture = renderHtmlPicture(html, 302.36, 3);
    // 302.36 * 3 is 907.08, so the width is rounded up to a whole pixel and no part of the page is
    // cut off.
    QCOMPARE(picture.width(), 908);
    picture.save(QStringLiteral(ZANTHOR_TEST_OUTPUT "/o2o_qr_slip_header.png"));
    int darkRows = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The same grey limit of 128 that decides whether a dot is printed. The break makes a
            // row count once, however many dark pixels it has.
            if (qGray(picture.pixel(x, y)) < 128) {
                ++darkRows;
                break;
            }
        }
    }
    // Four lines of text at three pixels per CSS pixel.
    QVERIFY2(darkRows > 4 * 20, qPrintable(QString::number(darkRows)));
    // The corner keeps the light grey of the page, which is above the limit and so prints as
    // white.
    QCOMPARE(QColor(picture.pixel(0, 0)), QColor(0xEE, 0xEE, 0xEE));
}

ZANTHOR_GUI_TEST(TestAppPrinterUtils)
#include "tst_app_printer_utils.moc"

/*
 * Shows windows in plain colours, has AppTakeScreenshot save them as PNG files in the temporary
 * directory, and reads size and pixels back from those files. A manual clock supplies the
 * millisecond in the file name, so a test can know the name beforehand. Each test adds the file it
 * got to m_files, and cleanup() deletes it and destroys the window, so no window is left for the
 * next test.
 */
#include "support/test_registry.h"

#include "support/manual_clock.h"
#include "ui/kit/take_screenshot.h"

#include <QDialog>
#include <QMainWindow>

using zanthor::test::ManualClock;

class TestTakeScreenshot : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void noWindowGivesNone();
    void savesTheMainWindowAsPng();
    void sameMillisecondOverwrites();
    void dialogsOverTheWindowAreTaken();

private:
    QMainWindow* showWindow(const QSize& size, const QColor& color);
    // Runs the task to its end in a local event loop, so the shooter on the stack outlives it.
    // Each call makes a new shooter, and two calls share only the clock.
    std::optional<QString> take() {
        AppTakeScreenshot shooter(m_clock);
        return QCoro::waitFor(shooter.takeFileScreenshotError());
    }

    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>(DateTime::fromMillisecondsSinceEpoch(0));

    std::unique_ptr<QMainWindow> m_window;
    QStringList m_files;
};

void TestTakeScreenshot::cleanup() {
    // Takes the body and any dialogs with it, as they are its children.
    m_window.reset();
    for (const QString& file : std::as_const(m_files))
        QFile::remove(file);
    m_files.clear();
}

// Replaces the window of an earlier call, which is destroyed once the new one has been made. The
// body paints its palette colour only because autoFillBackground is on.
QMainWindow* TestTakeScreenshot::showWindow(const QSize& size, const QColor& color) {
    m_window = std::make_unique<QMainWindow>();
    auto* body = new QWidget;
    body->setAutoFillBackground(true);
    body->setPalette(QPalette(color));
    m_window->setCentralWidget(body);
    m_window->resize(size);
    m_window->show();
    return m_window.get();
}

void TestTakeScreenshot::noWindowGivesNone() {
    QCOMPARE(take(), std::nullopt);
}

void TestTakeScreenshot::savesTheMainWindowAsPng() {
    m_clock->set(DateTime::fromMillisecondsSinceEpoch(1'700'000'000'123));
    showWindow(QSize(320, 200), Qt::darkGreen);
    const std::optional<QString> file = take();
    QVERIFY(file);
    m_files << *file;
    QCOMPARE(*file, QDir::tempPath() + "/app_take_screenshot_1700000000123.png");

    QImage image;
    QVERIFY(image.load(*file, "PNG"));
    // Both sizes are in device pixels, so the check holds on a scaled screen too.
    QCOMPARE(image.size(), m_window->grab().size());
    QCOMPARE(image.pixelColor(image.rect().center()), QColor(Qt::darkGreen));
}

void TestTakeScreenshot::sameMillisecondOverwrites() {
    m_clock->set(DateTime::fromMillisecondsSinceEpoch(1'700'000'000'456));
    showWindow(QSize(320, 200), Qt::red);
    const std::optional<QString> first = take();
    QVERIFY(first);
    m_files << *first;

    // A different size and colour show that the second picture really replaced the first under the
    // same name.
    showWindow(QSize(160, 100), Qt::blue);
    const std::optional<QString> second = take();
    QCOMPARE(second, first);
    const QImage image(*second);
    QCOMPARE(image.size(), m_window->grab().size());
    QCOMPARE(image.pixelColor(image.rect().center()), QColor(Qt::blue));
}

// The error or printer dialog the ticket is filed from shows in the picture; a hidden dialog does not.
void TestTakeScreenshot::dialogsOverTheWindowAreTaken() {
    showWindow(QSize(320, 200), Qt::red);
    // The dialogs are placed through mapToGlobal(), so the window has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const auto dialogAt = [this](const QRect& area, const QColor& color) {
        auto* dialog = new QDialog(m_window.get());
        dialog->setAutoFillBackground(true);
        dialog->setPalette(QPalette(color));
        // A dialog is a top-level window, and its geometry is in screen coordinates even though it
        // has a parent.
        dialog->setGeometry(QRect(m_window->mapToGlobal(area.topLeft()), area.size()));
        return dialog;
    };
    QDialog* shown = dialogAt(QRect(100, 50, 80, 60), Qt::blue);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // Never shown; its centre, (40, 140), has to keep the red of the window.
    dialogAt(QRect(10, 120, 60, 40), Qt::green);

    const std::optional<QString> file = take();
    QVERIFY(file);
    m_files << *file;
    const QImage image(*file);
    // The points are in logical pixels and the image in device pixels: at a ratio of 2, (140, 80),
    // the centre of the blue dialog, is read at (280, 160).
    const double ratio = m_window->devicePixelRatioF();
    QCOMPARE(image.pixelColor((QPointF(140, 80) * ratio).toPoint()), QColor(Qt::blue));
    QCOMPARE(image.pixelColor((QPointF(40, 140) * ratio).toPoint()), QColor(Qt::red));
    QCOMPARE(image.pixelColor((QPointF(10, 10) * ratio).toPoint()), QColor(Qt::red));
}

ZANTHOR_GUI_TEST(TestTakeScreenshot)
#include "tst_take_screenshot.moc"

/*
 * Drives the bill photo block in a real window, from the add menu to the stored list, and checks
 * the checkout state, the files on disk and what the cashier is told. A test calls start(), which
 * builds settings, overrides, window and selected order, then open(), which puts the block on the
 * page. Photos of an earlier visit are attached between the two, because attachDirectly() needs
 * the notifier that start() stores. Picks reach the block through m_picks, which the picker
 * override reads in place of a system file dialog. cleanup() empties this shared state again,
 * while the sample files stay for the next test.
 */
#include "support/async_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/bill_photo_folder.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/checkout/payment_qr_code/pqc_image_bill_box_widget.h"
#include "ui/pages/checkout/payment_qr_code/pqc_image_bill_checker_widget.h"
#include "ui/pages/checkout/payment_qr_code/pqc_image_bill_picker.h"
#include "ui/session/order_selection.h"
#include "ui/session/widget_services.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

using zanthor::test::RepositoryFixture;
using zanthor::test::TemporarySettings;
using zanthor::test::WindowFixture;

// The selected order, the photo copies and the stored list share this id, so a check after a pick
// reads back the order that the window shows.
constexpr qint64 kOrderId = 15;
// The code that the check installed by start() accepts; a different text gets an error message
// back.
const QString kWaiterCode = QStringLiteral("2468");
// These texts are written out in Vietnamese, so a test that compares them needs start() with its
// default language.
const QString kDuplicate = QStringLiteral("Ảnh bị trùng lặp hoặc Mã QR trong ảnh đã tồn tại. Vui lòng chọn ảnh khác");
const QString kInvalid = QStringLiteral("Hình ảnh không hợp lệ, vui lòng chọn lại");

// Encodes in memory, so a caller can hand identical bytes to a sample file and to
// BillPhotoFolder::copyPathFor. The buffer writes straight into the returned array.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A photo of a code: the code in black on a white sheet, with a coloured border so that two photos of the
// same code differ.
QImage codePhoto(ZXing::BarcodeFormat format, const QString& text, const QColor& border, int scale) {
    // With no margin and a requested size of 0 by 0 the matrix holds the bare code at its smallest
    // size, so the margin, border and scale below are added in known units.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format).setMargin(0).encode(text.toStdWString(), 0, 0);
    const bool square = format == ZXing::BarcodeFormat::QRCode;
    // A linear code is drawn from the first matrix row alone, so its height is free; 40 modules
    // give bars tall enough to look like a printed barcode.
    const int height = square ? matrix.height() : 40;
    // The white margin around the code, in modules; a linear code needs a wider one.
    const int quiet = square ? 4 : 12;
    // The border lies outside the white margin, so its colour does not touch the code.
    const int frame = 2;
    // For a QR matrix 21 modules wide at scale 6 the side is (21 + 2 * (4 + 2)) * 6 = 198 pixels.
    QImage image((matrix.width() + 2 * (quiet + frame)) * scale, (height + 2 * (quiet + frame)) * scale,
                 QImage::Format_RGB32);
    // The sheet starts in the border colour and the loops then paint its inside white, which
    // leaves a strip of frame * scale pixels: 12 at scale 6.
    image.fill(border);
    for (int y = frame * scale; y < image.height() - frame * scale; ++y) {
        for (int x = frame * scale; x < image.width() - frame * scale; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    }
    // The code starts after border and margin: 36 pixels for a QR code at scale 6, 42 for a linear
    // one at scale 3.
    const int offset = (quiet + frame) * scale;
    for (int y = 0; y < height * scale; ++y) {
        for (int x = 0; x < matrix.width() * scale; ++x) {
            // The division repeats a module over scale by scale pixels: at scale 6, x from 0 to 5
            // reads column 0 and x = 6 reads column 1. A linear code repeats row 0 downwards.
            if (matrix.get(x / scale, square ? y / scale : 0))
                image.setPixel(x + offset, y + offset, qRgb(0, 0, 0));
        }
    }
    return image;
}

// A single colour holds no code to read, so such a photo starts without a note. Different colours
// give different bytes, which keeps two of them from being the same picture.
QImage plainPhoto(const QColor& color) {
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

// Holds the fixture state that the helpers share; start() fills it and cleanup() empties it around
// a test row, apart from the folder of sample files.
class BillPhotosTest : public QObject {
    Q_OBJECT

private:
    // The sample files the user picks from, by name.
    QString file(const QString& name) const { return m_files.filePath(name); }
    // A failed check returns from this helper alone, not from its caller. The file is closed at
    // the end of the helper, so its content is complete for the next reader.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile out(file(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    }

    // Runs before open() and attachDirectly(), which use the window and the notifier made here.
    // The overrides are gathered first because the window takes them when it is constructed.
    void start(const QString& language = QStringLiteral("vi")) {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        m_repos.init();
        auto overrides = m_repos.overrides();
        // The provider yields a null notifier, so it creates no realtime service for the test.
        overrides.push_back(
            override(redisRealtimeProvider, [](Ref&) { return std::shared_ptr<RedisRealtimeNotifier>(); }));
        for (auto& one : zanthor::test::vietnameseDeviceOverrides())
            overrides.push_back(std::move(one));
        // The language is captured by value: the provider may run after start() has returned, when
        // the reference parameter is no longer valid.
        overrides.push_back(override(languageLocalProvider, [language](Ref&) {
            return Locale{language, std::nullopt, std::nullopt};
        }));
        // Replaces the system file dialog. A call is counted first, then answered with the next
        // queued path, so a test can tell a pick of nothing from a picker that was not reached.
        overrides.push_back(override(billPhotoPickerProvider, [this](Ref&) {
            return BillPhotoPicker([this](QWidget*) -> QCoro::Task<std::optional<QString>> {
                ++m_pickerCalls;
                // An exhausted queue and an empty entry both mean that nothing was picked. The
                // empty entry is still removed, or it would also answer the next call.
                if (m_picks.isEmpty() || m_picks.constFirst().isEmpty()) {
                    if (!m_picks.isEmpty())
                        m_picks.removeFirst();
                    co_return std::nullopt;
                }
                // Taking the path uses it up, so the picks are answered in the order in which they
                // were queued.
                co_return m_picks.takeFirst();
            });
        }));
        // The waiter code is not skipped, so the locked rows of changesBehindTheLock reach the
        // code dialog.
        overrides.push_back(override(ignoreCheckCodeWaiterProvider, [](Ref&) { return false; }));
        // Notes the code before judging it, so m_codes also holds a refused one. An empty result
        // accepts the code, a text is the error; a cancelled dialog does not come here.
        overrides.push_back(override(checkCodeWaiterProvider, [this](Ref&) -> WaiterCodeCheck {
            return [this](QString code) -> QCoro::Task<std::optional<QString>> {
                m_codes << code;
                co_return code == kWaiterCode ? std::nullopt : std::optional(QStringLiteral("Mã không đúng"));
            };
        }));
        m_window = std::make_unique<WindowFixture>(overrides);
        // The window must be shown and active before a test starts, because setFocus() and typed
        // keys need an active window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
        m_window->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window->window()));
        OrderModel order;
        order.id = kOrderId;
        order.name = QStringLiteral("Bàn 1");
        // The order is chosen first, so the notifier stored in m_checkout is taken with order 15
        // already selected.
        m_window->container().read(orderSelectionProvider)->changeOrderSelect(order);
        m_checkout = m_window->container().read(checkoutProvider);
    }

    // Call it once per window: Qt refuses a second layout on the same page. The page owns the
    // block, so m_block is a plain pointer that must not be used after the window is gone.
    void open(bool canAdd) {
        QWidget* page = m_window->top();
        auto* column = new QVBoxLayout(page);
        m_block = new PQCImageBillCheckerWidget(m_window->container(), canAdd, page);
        column->addWidget(m_block);
        // The stretch takes the spare height, so the block keeps its own height at the top of the
        // page.
        column->addStretch(1);
        QTRY_VERIFY(m_block->isVisible());
    }

    // Returns a copy, so a photo taken from the list can still be compared and its path checked
    // after it has been removed from the state.
    QList<ImageNoteLocal> photos() const { return m_checkout->state().imageBills; }
    // Keeps the order of the photos and gives an empty string for one without a note, so {"", ""}
    // also says that two photos are attached.
    QStringList notes() const {
        QStringList all;
        for (const ImageNoteLocal& photo : photos())
            all << photo.note;
        return all;
    }
    // Counts what the cashier sees, so hidden row widgets are left out.
    QList<BoxImageBillWidget*> rows() const {
        QList<BoxImageBillWidget*> shown;
        for (auto* row : m_block->findChildren<BoxImageBillWidget*>()) {
            if (!row->isHidden())
                shown << row;
        }
        // findChildren() follows the object tree, not the screen. Sorting by the top edge makes
        // constFirst() the uppermost row; y() is relative to the parent, so this relies on the
        // rows sharing one.
        std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        return shown;
    }
    QToolButton* addButton() const { return m_block->findChild<QToolButton*>(QStringLiteral("billPhotoAdd")); }
    QString title() const { return m_block->findChild<QLabel*>(QStringLiteral("billPhotoTitle"))->text(); }
    // Gives an empty name when no dialog is open, so comparing with QString() checks that nothing
    // was asked or told.
    QString topDialogName() const { return m_window->topDialog() ? m_window->topDialog()->objectName() : QString(); }
    // Gives an empty text while no message dialog is there, which lets QTRY_COMPARE poll until it
    // appears.
    QString message() const {
        auto* label = m_window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"));
        return label ? label->text() : QString();
    }
    // Waits until the dialog has gone, so that the next click or dialog check does not meet the
    // old one.
    void closeMessage() {
        m_window->click(QStringLiteral("messageDialogButton"));
        QTRY_VERIFY(!m_window->topDialog());
    }

    // Opens the add menu and chooses one of its items with the mouse, as a user does.
    void chooseFromMenu(const QString& item) {
        QVERIFY(addButton()->isVisible());
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QMenu* menu = m_block->addMenu();
        QTRY_VERIFY(menu->isVisible());
        // Stays null when the menu has no item of that name; the check below then fails the test
        // before the pointer is used.
        QAction* action = nullptr;
        for (QAction* each : menu->actions()) {
            if (each->objectName() == item)
                action = each;
        }
        QVERIFY(action);
        // The click goes to the middle of the item's rectangle, so the menu's own mouse handling
        // is tested, which action->trigger() would pass by.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QTRY_VERIFY(!menu->isVisible());
    }
    // Picks the file from the device's pictures; an empty name picks nothing.
    void pick(const QString& name) {
        // The path is queued before the menu is used, since the click on the item may call the
        // picker at once. An empty name becomes an empty entry, which the picker answers with no
        // file.
        m_picks << (name.isEmpty() ? QString() : file(name));
        chooseFromMenu(QStringLiteral("billPhotoDevice"));
    }
    // Types the note into the row's field and moves the focus away.
    void typeNote(BoxImageBillWidget* row, const QString& note) {
        QLineEdit* edit = row->noteField()->lineEdit();
        // A dialog that has just closed may have left the window inactive.
        edit->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(edit->window()));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // With the old text selected the key event replaces it; without this the note would be
        // added to what is there.
        edit->selectAll();
        // As the keyboard types it, letters with diacritics included.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, note);
        QCoreApplication::sendEvent(edit, &press);
        // QLineEdit reports the end of editing when it loses the focus, so the note is handed over
        // without Enter.
        edit->clearFocus();
    }
    // An empty code stands for a cashier who cancels the dialog; another text is typed and
    // confirmed.
    void answerCode(const QString& code) {
        QTRY_COMPARE(topDialogName(), QStringLiteral("confirmCodeDialog"));
        auto* field = m_window->inDialog<TextFieldSimpleWidget>(QStringLiteral("ctrlCode"));
        QVERIFY(field);
        if (code.isEmpty()) {
            m_window->click(QStringLiteral("confirmCodeCancel"));
            return;
        }
        QTest::keyClicks(field->lineEdit(), code);
        m_window->click(QStringLiteral("confirmCodeConfirm"));
    }
    // Stores a photo of the app's folder straight in the checkout, as an earlier visit left it.
    ImageNoteLocal attachDirectly(const QString& name, const QString& note) {
        // The hue comes from the number of photos so far, so the bytes differ: the first photo has
        // hue 0, the second 30, the ninth 240. Hues end at 359, so this holds for twelve photos.
        const QByteArray bytes = encoded(plainPhoto(QColor::fromHsv(int(photos().size()) * 30, 200, 200)), "PNG");
        const QString path = BillPhotoFolder::copyPathFor(kOrderId, bytes, QStringLiteral("png"));
        // The function returns a value, so the check macros, which return nothing, cannot be used
        // here; qFatal ends the run instead.
        if (!BillPhotoFolder::keep(path, bytes))
            qFatal("The photo %s could not be kept", qPrintable(name));
        const ImageNoteLocal photo{note, path};
        m_checkout->updateImageBill(photo);
        return photo;
    }

    std::unique_ptr<TemporarySettings> m_settings;
    RepositoryFixture m_repos;
    std::unique_ptr<WindowFixture> m_window;
    // Shared with the window's container, so cleanup() lets go of it before it destroys the
    // window.
    std::shared_ptr<CheckoutNotifier> m_checkout;
    PQCImageBillCheckerWidget* m_block = nullptr;
    // Lives as long as the test object, so the samples written once in initTestCase serve all
    // tests here.
    QTemporaryDir m_files;
    QStringList m_picks;
    // The codes that reached the check, in order, refused ones included.
    QStringList m_codes;
    int m_pickerCalls = 0;

private slots:
    // Runs once before the tests. The two voucher pictures carry the same text but differ in
    // border, scale and format, so just the code can show that they belong together.
    void initTestCase() {
        writeFile(
            QStringLiteral("voucher.png"),
            encoded(codePhoto(ZXing::BarcodeFormat::QRCode, QStringLiteral("VC-2412-A"), Qt::darkGreen, 6), "PNG"));
        writeFile(QStringLiteral("voucher again.jpg"),
                  encoded(codePhoto(ZXing::BarcodeFormat::QRCode, QStringLiteral("VC-2412-A"), Qt::darkRed, 8), "JPG"));
        writeFile(QStringLiteral("transfer.png"),
                  encoded(codePhoto(ZXing::BarcodeFormat::Code128, QStringLiteral("FT2634899"), Qt::gray, 3), "PNG"));
        writeFile(QStringLiteral("id card.png"), encoded(plainPhoto(Qt::darkCyan), "PNG"));
        writeFile(QStringLiteral("receipt.jpg"), encoded(plainPhoto(Qt::darkYellow), "JPG"));
        // A file of zero bytes and a file of plain text are separate cases: the first is told with
        // kInvalid, the second with the unreadable message that names the file.
        writeFile(QStringLiteral("empty.png"), {});
        writeFile(QStringLiteral("notes.png"), "not a picture at all");
    }
    // Runs after each test row. The notifier and the window go before the repositories and
    // settings that they were built on; the queues are emptied so that a leftover pick cannot
    // answer the next row.
    void cleanup() {
        m_block = nullptr;
        m_checkout.reset();
        m_window.reset();
        m_repos.cleanup();
        m_settings.reset();
        m_picks.clear();
        m_codes.clear();
        m_pickerCalls = 0;
    }

    // Each pick in turn: what is attached, with which note, and what the cashier is told.
    void addingPhotos_data() {
        // A pick has its own entry in messages, so both lists need the same length. expectedNotes
        // is shorter when a pick is refused: "same file twice" has two picks, two messages and one
        // note.
        QTest::addColumn<QStringList>("picks");
        QTest::addColumn<QStringList>("expectedNotes");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("QR code becomes the note")
            << QStringList{"voucher.png"} << QStringList{"VC-2412-A"} << QStringList{QString()};
        QTest::newRow("linear barcode becomes the note")
            << QStringList{"transfer.png"} << QStringList{"FT2634899"} << QStringList{QString()};
        // The picture has no code, so the refusal can rest only on the picture itself; in the row
        // after it the pictures differ and the code is what repeats.
        QTest::newRow("same file twice") << QStringList{"id card.png", "id card.png"} << QStringList{""}
                                         << QStringList{QString(), kDuplicate};
        QTest::newRow("same code in another picture") << QStringList{"voucher.png", "voucher again.jpg"}
                                                      << QStringList{"VC-2412-A"} << QStringList{QString(), kDuplicate};
        // Two empty notes are not duplicates of each other.
        QTest::newRow("two pictures without a code")
            << QStringList{"id card.png", "receipt.jpg"} << QStringList{"", ""} << QStringList{QString(), QString()};
        QTest::newRow("empty file") << QStringList{"empty.png"} << QStringList{} << QStringList{kInvalid};
        QTest::newRow("nothing picked") << QStringList{""} << QStringList{} << QStringList{QString()};
    }
    void addingPhotos() {
        QFETCH(QStringList, picks);
        QFETCH(QStringList, expectedNotes);
        QFETCH(QStringList, messages);
        start();
        open(true);
        for (int i = 0; i < picks.size(); ++i) {
            pick(picks[i]);
            // A pick of nothing is counted too, which shows that the menu reached the picker
            // although no photo was added.
            QCOMPARE(m_pickerCalls, i + 1);
            if (messages[i].isEmpty()) {
                QCOMPARE(topDialogName(), QString());
            } else {
                QTRY_COMPARE(message(), messages[i]);
                closeMessage();
            }
        }
        QCOMPARE(notes(), expectedNotes);
        QCOMPARE(rows().size(), expectedNotes.size());
        // The stored list must equal the state in content and order, so a refused pick leaves no
        // trace in either.
        QCOMPARE(LocalStorage::getImageByOrder(kOrderId), photos());
        for (const ImageNoteLocal& photo : photos()) {
            // The app attaches its own copy; the picked files stay where they are.
            QVERIFY(BillPhotoFolder::contains(photo.path));
            QVERIFY(QFileInfo(photo.path).size() > 0);
        }
        for (const QString& name : picks) {
            if (!name.isEmpty())
                QVERIFY(QFile::exists(file(name)));
        }
    }

    // A picture that cannot be read, or whose copy cannot be written, is not attached and the cashier is told.
    void aPhotoNotTakenIsTold_data() {
        // "gone.png" is not among the samples, so opening it fails. "till slip.png" is written by
        // the test itself, because its content must be new for the run.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("copyFails");
        QTest::newRow("file that cannot be read") << QStringLiteral("gone.png") << false;
        QTest::newRow("file that is no picture") << QStringLiteral("notes.png") << false;
        QTest::newRow("copy that cannot be written") << QStringLiteral("till slip.png") << true;
    }
    void aPhotoNotTakenIsTold() {
        QFETCH(QString, name);
        QFETCH(bool, copyFails);
        start();
        open(true);
        QString blocked;
        // Runs on a failed check as well. It captures by reference because the path is set later,
        // and it tests for an empty path because QDir of an empty path is the current directory.
        const auto unblock = qScopeGuard([&blocked] {
            if (!blocked.isEmpty())
                QDir(blocked).removeRecursively();
        });
        if (copyFails) {
            // A picture of this run only, whose copy no other run shares; a folder where the copy would go keeps
            // it from being written.
            QImage picture = plainPhoto(Qt::darkMagenta);
            // The text is stored inside the PNG, so the bytes change from run to run although the
            // pixels do not, and the path worked out from them changes too.
            picture.setText(QStringLiteral("run"), QUuid::createUuid().toString());
            const QByteArray bytes = encoded(picture, "PNG");
            writeFile(name, bytes);
            // The order, bytes and suffix must match what the app will use for this pick, or the
            // folder would stand in a different place and the copy would succeed.
            blocked = BillPhotoFolder::copyPathFor(kOrderId, bytes, QFileInfo(name).suffix());
            QVERIFY(QDir().mkpath(blocked));
        }
        pick(name);
        QTRY_COMPARE(message(),
                     copyFails ? S::current().bill_photo_not_kept() : S::current().bill_photo_unreadable(name));
        closeMessage();
        QVERIFY(photos().isEmpty());
        QVERIFY(rows().isEmpty());
    }

    // A note typed by hand counts like a code read from a picture.
    void typedNoteRefusesThePictureOfThatCode() {
        start();
        open(true);
        pick(QStringLiteral("id card.png"));
        QCOMPARE(rows().size(), 1);
        // The spaces around the code must be trimmed in the state and in the field, or the
        // comparison with the code in the picture would miss.
        typeNote(rows().constFirst(), QStringLiteral("  VC-2412-A "));
        QTRY_COMPARE(notes(), QStringList{"VC-2412-A"});
        QCOMPARE(rows().constFirst()->noteField()->text(), QStringLiteral("VC-2412-A"));
        pick(QStringLiteral("voucher.png"));
        QTRY_COMPARE(message(), kDuplicate);
        closeMessage();
        QCOMPARE(notes(), QStringList{"VC-2412-A"});
    }

    void cameraIsNotOfferedOnTheDesktop() {
        start();
        open(true);
        // The menu does have the item, but choosing it ends in a message about the camera, without
        // a call of the picker.
        chooseFromMenu(QStringLiteral("billPhotoCamera"));
        QTRY_VERIFY(message().contains(QStringLiteral("camera")));
        QCOMPARE(m_pickerCalls, 0);
        closeMessage();
        QVERIFY(photos().isEmpty());
    }

    void addButtonFollowsTheLimit() {
        start();
        // Nine photos are attached before the block opens, so it starts one below the limit of ten
        // and a single pick reaches it.
        for (int i = 0; i < 9; ++i)
            attachDirectly(QString::number(i), QStringLiteral("Ảnh %1").arg(i));
        open(true);
        QCOMPARE(title(), QStringLiteral("Ảnh đính kèm (9/10)"));
        QVERIFY(addButton()->isVisible());
        pick(QStringLiteral("receipt.jpg"));
        QCOMPARE(photos().size(), 10);
        QCOMPARE(title(), QStringLiteral("Ảnh đính kèm (10/10)"));
        QVERIFY(!addButton()->isVisible());
        QCOMPARE(rows().size(), 10);
        // Copied before the removal, because its path is needed afterwards to check that the file
        // has gone from disk.
        const ImageNoteLocal removed = photos().constFirst();
        QTest::mouseClick(rows().constFirst()->findChild<QToolButton*>(QStringLiteral("billPhotoDelete")),
                          Qt::LeftButton);
        QTRY_COMPARE(topDialogName(), QStringLiteral("confirmActionDialog"));
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("confirmActionMessage"))->text(),
                 QStringLiteral("Bạn chắc chắn muốn xoá bỏ ảnh?"));
        m_window->click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(photos().size(), 9);
        QVERIFY(!photos().contains(removed));
        QVERIFY(!QFile::exists(removed.path));
        QCOMPARE(title(), QStringLiteral("Ảnh đính kèm (9/10)"));
        QVERIFY(addButton()->isVisible());
        QTRY_COMPARE(rows().size(), 9);
        // Where adding is allowed, a removal asks for confirmation but for no waiter code.
        QVERIFY(m_codes.isEmpty());
    }

    // Where adding is not allowed (the locked Endow tab) notes and removal stay, behind the waiter code.
    void changesBehindTheLock_data() {
        // An empty code cancels the dialog in a locked row; in the open row no dialog comes and
        // the value is not used.
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("changed");
        QTest::newRow("open tab") << true << QString() << true;
        QTest::newRow("locked, code accepted") << false << kWaiterCode << true;
        QTest::newRow("locked, code cancelled") << false << QString() << false;
    }
    void changesBehindTheLock() {
        QFETCH(bool, canAdd);
        QFETCH(QString, code);
        QFETCH(bool, changed);
        start();
        const ImageNoteLocal first = attachDirectly(QStringLiteral("first"), QStringLiteral("VC-1"));
        const ImageNoteLocal second = attachDirectly(QStringLiteral("second"), QString());
        open(canAdd);
        QCOMPARE(addButton()->isVisible(), canAdd);

        typeNote(rows().constFirst(), QStringLiteral("Phiếu chuyển khoản"));
        if (!canAdd)
            answerCode(code);
        // A cancelled code puts the old note back, in the field as well as in the state.
        const QString expectedNote = changed ? QStringLiteral("Phiếu chuyển khoản") : QStringLiteral("VC-1");
        QTRY_COMPARE(rows().constFirst()->noteField()->text(), expectedNote);
        QTRY_VERIFY(!m_window->topDialog());
        QTRY_COMPARE(notes(), (QStringList{expectedNote, QString()}));
        QCOMPARE(LocalStorage::getImageByOrder(kOrderId), photos());

        // The same text after trimming changes nothing and asks nothing.
        const int asked = int(m_codes.size());
        typeNote(rows().constFirst(), QStringLiteral(" ") + expectedNote + QStringLiteral("  "));
        // Lets pending events run first, so that a dialog still on its way would be seen by the
        // next check.
        QCoreApplication::processEvents();
        QCOMPARE(topDialogName(), QString());
        QCOMPARE(m_codes.size(), asked);
        QCOMPARE(notes(), (QStringList{expectedNote, QString()}));

        QTest::mouseClick(rows().constLast()->findChild<QToolButton*>(QStringLiteral("billPhotoDelete")),
                          Qt::LeftButton);
        if (!canAdd)
            answerCode(code);
        // On a locked tab the code comes before the confirmation, so a cancelled code ends the
        // removal with no further question and the file stays.
        if (changed) {
            QTRY_COMPARE(topDialogName(), QStringLiteral("confirmActionDialog"));
            m_window->click(QStringLiteral("confirmActionButton"));
            QTRY_COMPARE(photos().size(), 1);
            QVERIFY(!QFile::exists(second.path));
        } else {
            QTRY_VERIFY(!m_window->topDialog());
            QCOMPARE(photos().size(), 2);
            QVERIFY(QFile::exists(second.path));
        }
        QCOMPARE(photos().constFirst().path, first.path);
        // An accepted code is checked twice, for the note and for the removal, giving {"2468",
        // "2468"}. The open row asks for none, and a cancelled dialog passes none on.
        QCOMPARE(m_codes, canAdd ? QStringList() : (code.isEmpty() ? QStringList() : QStringList{code, code}));
    }

    // A photo whose file is gone shows the broken tile and can still be removed.
    void missingFileCanBeRemoved() {
        start();
        const ImageNoteLocal photo = attachDirectly(QStringLiteral("gone"), QStringLiteral("VC-9"));
        // The file goes before the block is built, so the row is created from a stored photo
        // without a picture.
        QVERIFY(QFile::remove(photo.path));
        open(true);
        QCOMPARE(rows().size(), 1);
        auto* broken = rows().constFirst()->findChild<QLabel*>(QStringLiteral("billPhotoBroken"));
        QVERIFY(broken);
        QCOMPARE(broken->text(), QStringLiteral("Ảnh lỗi, hãy xoá bỏ!"));
        // A click on the tile of an existing photo opens the full view; here it must open nothing.
        QTest::mouseClick(rows().constFirst(), Qt::LeftButton, {}, QPoint(4, 4));
        QCoreApplication::processEvents();
        QCOMPARE(topDialogName(), QString());
        QTest::mouseClick(rows().constFirst()->findChild<QToolButton*>(QStringLiteral("billPhotoDelete")),
                          Qt::LeftButton);
        QTRY_COMPARE(topDialogName(), QStringLiteral("confirmActionDialog"));
        m_window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(photos().isEmpty());
        QTRY_VERIFY(rows().isEmpty());
    }

    void viewsPhotoAndScanButton_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << QStringLiteral("vi");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void viewsPhotoAndScanButton() {
        QFETCH(QString, language);
        start(language);
        open(true);
        pick(QStringLiteral("voucher.png"));
        pick(QStringLiteral("id card.png"));
        QTRY_COMPARE(rows().size(), 2);
        // A fixed size keeps the screenshots of both languages comparable.
        m_window->window()->resize(1280, 800);
        QCoreApplication::processEvents();
        zanthor::test::saveScreenshot(m_window->window(), QStringLiteral("bill_photos_block_") + language);

        // On this block the scan button just tells where scanning is available, so the photos stay
        // as they are.
        QTest::mouseClick(rows().constFirst()->findChild<QToolButton*>(QStringLiteral("billPhotoScan")),
                          Qt::LeftButton);
        QTRY_COMPARE(message(), S::current().only_available_on_the_Order_Tab());
        closeMessage();

        QTest::mouseClick(rows().constFirst(), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_COMPARE(topDialogName(), QStringLiteral("viewImageDialog"));
        m_window->saveShot(QStringLiteral("bill_photos_full_screen_") + language);
        m_window->click(QStringLiteral("viewImageClose"));
        QTRY_VERIFY(!m_window->topDialog());
    }
};

ZANTHOR_GUI_TEST(BillPhotosTest)
#include "tst_bill_photos.moc"

/*
 * Drives the ticket form in a real window against a fake HTTP back end and checks what the user
 * sees, what is posted and what becomes of the picture files. Before each test init() sets up the
 * back end, a logged-in restaurant and a window with a fixed clock and a scripted picture picker.
 * A test normally calls open(), which starts the form's coroutine and stores the dialog in
 * m_dialog, and then works on its widgets by object name. Paths must be queued in m_picks before
 * the add button is clicked, and m_closed turns true once the form's coroutine has finished.
 */
#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/multipart_form.h"
#include "support/plain_png.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "support/manual_clock.h"
#include "ui/kit/navigator.h"
#include "ui/kit/network_image.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/shared/dialogs/create_ticket/show_create_ticket.h"
#include "ui/shared/dialogs/create_ticket/ticket_form_parts.h"
#include "ui/shared/dialogs/create_ticket/ticket_image_picker.h"
#include "ui/shared/dialogs/error_dialog/error_dialog.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

using zanthor::test::FakeReply;
using zanthor::test::FormPart;
using zanthor::test::formParts;
using zanthor::test::partNames;

// Different colours give different bytes, which lets the upload test tell its two attachments
// apart.
QByteArray pngBytes(const QColor& color, QSize size = QSize(320, 200)) {
    return zanthor::test::plainPng(size, color);
}

} // namespace

class CreateTicketTest : public QObject {
    Q_OBJECT

private:
    // Returns the full path, or an empty string when the file cannot be opened or is written
    // short. The QFile closes itself on return, so the bytes are on disk before the caller uses
    // the path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }

    // Starts the form and returns once it is the top dialog. The task is kept in m_form, so it
    // stays owned while the form is open.
    void open(CreateTicketOptions options = {}) {
        // Cleared first, since the test object is shared by the tests and the flag may still be
        // true from an earlier form.
        m_closed = false;
        // Captures nothing and takes everything as parameters: those are kept in the coroutine
        // frame, while captures would live in the lambda object, which is gone once open()
        // returns.
        auto run = [](Navigator* navigator, CreateTicketOptions preset, bool* closed) -> QCoro::Task<> {
            auto showing = showCreateTicket(navigator, std::move(preset));
            co_await std::move(showing);
            *closed = true;
        };
        m_form = run(m_window->navigator(), std::move(options), &m_closed);
        // Spins the event loop until the form is on top; m_dialog is read after that and not
        // before.
        QTRY_COMPARE(dialogName(), QStringLiteral("createTicketDialog"));
        m_dialog = m_window->topDialog();
    }

    // Gives an empty name when no dialog is open, so a waiting comparison can simply try again
    // instead of following a null pointer.
    QString dialogName() const { return m_window->topDialog() ? m_window->topDialog()->objectName() : QString(); }
    TextFieldSimpleWidget* field(const QString& name) const {
        return m_dialog->findChild<TextFieldSimpleWidget*>(name);
    }
    // Reads the list back from the tiles' path property, one entry per tile, so a file attached
    // twice appears twice.
    QStringList attached() const {
        QStringList paths;
        for (QWidget* tile : m_dialog->findChildren<QWidget*>(QStringLiteral("attachedFile")))
            paths << tile->property("path").toString();
        return paths;
    }
    QAbstractButton* button(const QString& name) const { return m_dialog->findChild<QAbstractButton*>(name); }
    void send() { button(QStringLiteral("createTicketSendButton"))->click(); }

    std::unique_ptr<zanthor::test::FakeBackend> m_backend;
    std::unique_ptr<zanthor::test::WindowFixture> m_window;
    zanthor::test::TemporarySettings m_settings;
    // Lives as long as the test object, not just one test. Opening for writing truncates, so a
    // name used again, such as anh.png in each data row, gets new content.
    QTemporaryDir m_files;
    // Answers of the fake picker, taken from the front, one per request. With nothing queued the
    // picker returns no path.
    QStringList m_picks;
    // Not owned, and not reset when the form closes, so use it only while that form is open.
    QDialog* m_dialog = nullptr;
    QCoro::Task<> m_form;
    bool m_closed = false;
    // Empty keeps the language of the device overrides. The value outlives a test, so whoever sets
    // it must clear it again.
    QString m_language;

private slots:
    void init() {
        m_settings.reopen();
        m_backend = std::make_unique<zanthor::test::FakeBackend>();
        // The default answer accepts the ticket; a test that needs a refusal routes the same path
        // again.
        m_backend->route("POST", QStringLiteral("/v2/create-ticket"), FakeReply::json("{\"message\":\"ok\"}"));
        LocalStorage::setApiUrl(m_backend->baseUrl());
        LoginResponse login;
        RestaurantModel restaurant;
        // Comes back as the restaurant_id part of the posted form, where the upload test expects
        // "7".
        restaurant.id = 7;
        login.restaurant = restaurant;
        // Both writes are asynchronous and are waited for, so the login and the token are stored
        // before the window is built.
        zanthor::test::wait(LocalStorage::setDataLogin(login));
        zanthor::test::wait(LocalStorage::setToken(QStringLiteral("token-ha-noi")));
        m_picks.clear();
        auto overrides = zanthor::test::vietnameseDeviceOverrides();
        if (!m_language.isEmpty())
            overrides.push_back(override(languageLocalProvider, [language = m_language](Ref&) {
                return Locale{language, std::nullopt, std::nullopt};
            }));
        // Both lambdas capture this, and m_picks is read when the picker is asked, not when the
        // window is built. A test can therefore queue paths after the form has opened.
        overrides.push_back(override(ticketImagePickerProvider, [this](Ref&) {
            return TicketImagePicker([this](QWidget*) -> QCoro::Task<std::optional<QString>> {
                if (m_picks.isEmpty())
                    co_return std::nullopt;
                co_return m_picks.takeFirst();
            });
        }));
        // Fixes today as 14 December 2026, which the date picker offers as its earliest day.
        overrides.push_back(zanthor::test::clockAt(
            std::make_shared<zanthor::test::ManualClock>(DateTime::local(2026, 12, 14, 10, 30))));
        // Built last, when the server address, the login and the overrides are in place.
        m_window = std::make_unique<zanthor::test::WindowFixture>(overrides);
        QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
    }
    // The window goes before the back end, so nothing in it can still talk to a server that is
    // gone.
    void cleanup() {
        m_window.reset();
        m_backend.reset();
    }

    // At the window sizes of a till, the form opens with its send button whole, without scrolling.
    void theSendButtonShowsWhole_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void theSendButtonShowsWhole() {
        QFETCH(QSize, window);
        m_window->window()->resize(window);
        open();
        QAbstractButton* sending = button(QStringLiteral("createTicketSendButton"));
        QWidget* shown = m_window->window();
        // Visible, not clipped, and inside the main window. The second test fails when a scroll
        // area cuts off even the lowest row of pixels; the third fails for a button 40 high that
        // starts at 780 in a window 800 high, as it would end at 820. mapTo() needs the window to
        // be an ancestor of the button.
        const auto whole = [&] {
            return sending->isVisible() && sending->visibleRegion().boundingRect() == sending->rect() &&
                   shown->rect().contains(QRect(sending->mapTo(shown, QPoint(0, 0)), sending->size()));
        };
        // Retried, as the layout settles only once the events of the resize and of the opening are
        // handled.
        QTRY_VERIFY(whole());
        m_window->saveShot(QStringLiteral("dialog_create_ticket_%1x%2").arg(window.width()).arg(window.height()));
    }

    // What the back end receives: the fields in order, the wished date, and each picture under a file name
    // that cannot break out of its header.
    void sendsTheTicketAsTheBackEndReadsIt() {
        const QByteArray first = pngBytes(Qt::darkGreen);
        const QByteArray second = pngBytes(Qt::darkRed);
        // The quotes would end the file name inside the part's header, and the line break in the
        // next name would begin a new header line. On a file system that refuses such characters
        // writeFile() returns an empty path and the check below ends the test.
        const QString quoted = writeFile(QStringLiteral("máy in \"bếp\".png"), first);
        const QString broken = writeFile(QStringLiteral("hoá\r\nđơn.png"), second);
        QVERIFY(!quoted.isEmpty() && !broken.isEmpty());
        // One picture is preset and the other comes from the picker, so both ways into the list
        // lead to the same upload.
        open({.title = QStringLiteral("Lỗi máy in bếp"),
              .content = QStringLiteral("Không in được phiếu"),
              .attachFile = {quoted}});
        m_picks << broken;
        button(QStringLiteral("attachAdd"))->click();
        // Picked files follow the preset ones, and the two attachments[] parts keep this order.
        QTRY_COMPARE(attached(), (QStringList{quoted, broken}));

        button(QStringLiteral("dateOfWishPick"))->click();
        QTRY_COMPARE(dialogName(), QStringLiteral("dateOfWishPicker"));
        auto* calendar = m_window->inDialog<QCalendarWidget>(QStringLiteral("dateOfWishCalendar"));
        QCOMPARE(calendar->minimumDate(), QDate(2026, 12, 14));
        QCOMPARE(calendar->maximumDate(), QDate(2222, 1, 1));
        // Emitting clicked() does not select the day in the calendar, so the date shown afterwards
        // must have come through the signal's argument. A real click would depend on where the
        // day's cell is drawn.
        Q_EMIT calendar->clicked(QDate(2026, 12, 20));
        QTRY_COMPARE(m_window->topDialog(), m_dialog);
        // The form shows the day first, while the request carries the same date as 2026-12-20.
        QTRY_COMPARE(m_dialog->findChild<QLabel*>(QStringLiteral("dateOfWishValue"))->text(),
                     QStringLiteral("20-12-2026"));
        m_window->saveShot(QStringLiteral("dialog_create_ticket"));

        send();
        QTRY_COMPARE(dialogName(), QStringLiteral("confirmActionDialog"));
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("confirmActionTitle"))->text(),
                 QStringLiteral("Thành công"));
        // Success can only be acknowledged, so the confirm dialog comes without its cancel button.
        QVERIFY(!m_window->inDialog<QAbstractButton>(QStringLiteral("confirmCancelButton")));
        const auto request = m_backend->lastRequest(QStringLiteral("/v2/create-ticket"));
        QVERIFY(request);
        QCOMPARE(request->header("Authorization"), QByteArray("Bearer token-ha-noi"));
        const QList<FormPart> parts = formParts(*request);
        // Comparing the whole list fixes the order, the number and the repeated attachments[]
        // name, and makes the indexes 0 to 5 below valid.
        QCOMPARE(partNames(parts),
                 (QStringList{"name", "description", "dateofwish", "restaurant_id", "attachments[]", "attachments[]"}));
        QCOMPARE(QString::fromUtf8(parts[0].body), QStringLiteral("Lỗi máy in bếp"));
        QCOMPARE(QString::fromUtf8(parts[1].body), QStringLiteral("Không in được phiếu"));
        QCOMPARE(parts[2].body, QByteArray("2026-12-20"));
        QCOMPARE(parts[3].body, QByteArray("7"));
        // One underscore stands for each replaced character: the two quotes here, and the carriage
        // return and the line feed separately in hoá__đơn.png. Blanks and accented letters pass
        // unchanged.
        QCOMPARE(parts[4].fileName, std::optional(QStringLiteral("máy in _bếp_.png")));
        QCOMPARE(parts[4].body, first);
        QCOMPARE(parts[5].fileName, std::optional(QStringLiteral("hoá__đơn.png")));
        QCOMPARE(parts[5].body, second);

        // Acknowledging the success also ends the form, which leaves just the base page on the
        // navigator.
        m_window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_closed);
        QCOMPARE(m_window->navigator()->depth(), 1);
        // The user's own pictures stay.
        QVERIFY(QFile::exists(quoted) && QFile::exists(broken));
    }

    void blankFieldsAreNotSent_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("titleRefused");
        QTest::addColumn<bool>("contentRefused");
        QTest::newRow("both empty") << QString() << QString() << true << true;
        QTest::newRow("title only blanks") << QStringLiteral("   ") << QStringLiteral("Mô tả") << true << false;
        // The line break counts as blank too, so a check for spaces alone would let this row
        // through.
        QTest::newRow("description only blanks") << QStringLiteral("Vấn đề") << QStringLiteral(" \n ") << false << true;
    }
    void blankFieldsAreNotSent() {
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(bool, titleRefused);
        QFETCH(bool, contentRefused);
        open({.title = title, .content = content});
        send();
        // There is nothing to wait for, as the point is that no dialog and no request follow. One
        // pass runs whatever the click has queued before that is checked.
        QCoreApplication::processEvents();
        // An empty expectation matters as well: the field that was filled in must not be marked.
        QCOMPARE(field(QStringLiteral("createTicketTitle"))->errorText(),
                 titleRefused ? S::current().not_be_empty() : QString());
        QCOMPARE(field(QStringLiteral("createTicketContent"))->errorText(),
                 contentRefused ? S::current().not_be_empty() : QString());
        QCOMPARE(m_window->topDialog(), m_dialog);
        QCOMPARE(m_backend->requestsTo(QStringLiteral("/v2/create-ticket")).size(), 0);
        if (titleRefused && contentRefused)
            m_window->saveShot(QStringLiteral("dialog_create_ticket_required"));
    }

    void failedSendingKeepsTheForm() {
        // Takes the place of the accepting answer from init(). The message in the 422 body must
        // reach the user word for word.
        m_backend->route("POST", QStringLiteral("/v2/create-ticket"),
                         FakeReply::json("{\"message\":\"Nhà hàng chưa bật ticket\"}", 422));
        open({.title = QStringLiteral("Lỗi"), .content = QStringLiteral("Mô tả lỗi")});
        send();
        QTRY_COMPARE(dialogName(), QStringLiteral("messageDialog"));
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"))->text(),
                 QStringLiteral("Nhà hàng chưa bật ticket"));
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("messageDialogTitleMessage"))->text(),
                 QStringLiteral("Gửi ticket thất bại"));
        m_window->click(QStringLiteral("messageDialogButton"));
        QTRY_COMPARE(m_window->topDialog(), m_dialog);
        // The texts are still there after the refusal, so the user can send again without typing
        // them anew.
        QCOMPARE(field(QStringLiteral("createTicketTitle"))->text(), QStringLiteral("Lỗi"));
        QCOMPARE(field(QStringLiteral("createTicketContent"))->text(), QStringLiteral("Mô tả lỗi"));
        QVERIFY(!m_closed);

        // Sent again once the back end accepts it.
        m_backend->route("POST", QStringLiteral("/v2/create-ticket"), FakeReply::json("{}"));
        send();
        QTRY_COMPARE(dialogName(), QStringLiteral("confirmActionDialog"));
        // The refused request and the accepted one; changing the route does not reset the record.
        QCOMPARE(m_backend->requestsTo(QStringLiteral("/v2/create-ticket")).size(), 2);
    }

    void atMostThreePicturesEachRemovedOnItsOwn() {
        const QString picture = writeFile(QStringLiteral("ban_5.png"), pngBytes(Qt::darkCyan));
        // A name ending in .png with other content is still attached, and its tile then shows the
        // broken mark. The empty file below is turned away with a message instead.
        const QString notAPicture = writeFile(QStringLiteral("ghi_chu.png"), "không phải ảnh");
        const QString empty = writeFile(QStringLiteral("rong.png"), QByteArray());
        open({.title = QStringLiteral("Lỗi"), .content = QStringLiteral("Mô tả")});
        QCOMPARE(m_dialog->findChild<QLabel*>(QStringLiteral("attachedFilesEmpty"))->text(),
                 QStringLiteral("Không có ảnh đính kèm"));

        m_picks << empty;
        button(QStringLiteral("attachAdd"))->click();
        QTRY_COMPARE(dialogName(), QStringLiteral("messageDialog"));
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"))->text(),
                 QStringLiteral("Hình ảnh không hợp lệ, vui lòng chọn lại"));
        m_window->click(QStringLiteral("messageDialogButton"));
        QTRY_COMPARE(m_window->topDialog(), m_dialog);
        QVERIFY(attached().isEmpty());

        // With the same path queued twice, a removal that went by path would leave just the file
        // that is not a picture.
        m_picks << picture << picture << notAPicture;
        for (int added = 1; added <= 3; ++added) {
            button(QStringLiteral("attachAdd"))->click();
            // Waits for each tile before the next click, so the picks arrive one by one and in
            // order.
            QTRY_COMPARE(attached().size(), added);
        }
        QCOMPARE(attached(), (QStringList{picture, picture, notAPicture}));
        // The button goes away at three pictures and returns below, after one is removed.
        QVERIFY(button(QStringLiteral("attachAdd"))->isHidden());
        // A tile can be there before its picture is decoded, hence the waiting: one broken mark
        // for the unreadable file and two pictures for the copies.
        QTRY_VERIFY(m_dialog->findChild<QLabel*>(QStringLiteral("attachedFileBroken")));
        QTRY_COMPARE(m_dialog->findChildren<FittedImage*>(QStringLiteral("attachedFilePicture")).size(), 2);
        m_window->saveShot(QStringLiteral("dialog_create_ticket_three_pictures"));

        // The second copy of the same file goes alone.
        m_dialog->findChildren<QWidget*>(QStringLiteral("attachedFile"))[1]
            ->findChild<QAbstractButton*>(QStringLiteral("attachedFileRemove"))
            ->click();
        QTRY_COMPARE(attached(), (QStringList{picture, notAPicture}));
        QVERIFY(!button(QStringLiteral("attachAdd"))->isHidden());
        QVERIFY(QFile::exists(picture));
    }

    // A picture is decoded at the size its tile shows (covering the tile), not at full size, and only once: a
    // change of the list keeps the pictures already decoded.
    void picturesAreDecodedOnceAtTheirShownSize_data() {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("a wide photo") << QSize(1600, 1000) << QSize(160, 100);
        // To cover the tile, the width of 400 shrinks to 160, a factor of 0.4, and the height of
        // 1000 follows to 400. The wide photo shrinks by 0.1, and the small one is not enlarged.
        QTest::newRow("a tall photo") << QSize(400, 1000) << QSize(160, 400);
        QTest::newRow("smaller than its tile") << QSize(80, 40) << QSize(80, 40);
    }
    void picturesAreDecodedOnceAtTheirShownSize() {
        QFETCH(QSize, stored);
        QFETCH(QSize, shown);
        const QString photo = writeFile(QStringLiteral("anh.png"), pngBytes(Qt::darkCyan, stored));
        const QString second = writeFile(QStringLiteral("anh_2.png"), pngBytes(Qt::darkGreen));
        open({.title = QStringLiteral("Lỗi"), .content = QStringLiteral("Mô tả")});
        const auto pictures = [this] {
            return m_dialog->findChildren<FittedImage*>(QStringLiteral("attachedFilePicture"));
        };
        m_picks << photo << second;
        button(QStringLiteral("attachAdd"))->click();
        QTRY_COMPARE(pictures().size(), 1);
        const QImage first = pictures().first()->image();
        // The expected sizes are logical: at a pixel ratio of 2 the wide photo would be decoded at
        // 320x200 for its 160x100.
        QCOMPARE(first.size(), shown * m_dialog->devicePixelRatioF());

        button(QStringLiteral("attachAdd"))->click();
        QTRY_COMPARE(pictures().size(), 2);
        // Copies of a QImage share their cache key, while a fresh decode gets a new one even for
        // equal pixels, so a second decode shows up here.
        QCOMPARE(pictures().first()->image().cacheKey(), first.cacheKey());
    }

    // The form may close while a picture is decoded: the picture then goes nowhere.
    void aFormGoneWhileAPictureIsDecoded() {
        // Large, so that decoding is likely to be still running when the strip is destroyed.
        const QString photo = writeFile(QStringLiteral("lon.png"), pngBytes(Qt::darkCyan, QSize(3000, 2000)));
        auto strip = std::make_unique<AttachedFileWidget>([] {}, [](const TicketAttachment&) {}, [](const QImage&) {});
        strip->setFiles({TicketAttachment{.id = 1, .path = photo}});
        strip.reset();
        // The worker must finish first and its posted events are delivered afterwards; a result
        // still aimed at the destroyed strip would then crash the test.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    void backAndTapOutsideKeepTheForm() {
        open({.title = QStringLiteral("Lỗi")});
        QTest::keyClick(m_dialog, Qt::Key_Escape);
        m_window->tapOutside();
        QCoreApplication::processEvents();
        QCOMPARE(m_window->topDialog(), m_dialog);
        button(QStringLiteral("createTicketClose"))->click();
        QTRY_VERIFY(m_closed);
    }

    // A screenshot taken for a ticket is the app's own file: it goes once the form closes.
    void errorScreenshotIsDeletedWithTheForm() {
        auto error = showErrorDialog(m_window->navigator(), QStringLiteral("Máy chủ trả về lỗi 500"));
        m_window->click(QStringLiteral("errorTicketButton"));
        QTRY_COMPARE(dialogName(), QStringLiteral("createTicketDialog"));
        // The form was opened by the error dialog rather than by open(), so m_dialog has to be set
        // here before attached() and button() can be used.
        m_dialog = m_window->topDialog();
        const QStringList files = attached();
        QCOMPARE(files.size(), 1);
        QVERIFY(QFile::exists(files.first()));
        button(QStringLiteral("createTicketClose"))->click();
        // Waited for, as the file may be deleted some time after the click has returned.
        QTRY_VERIFY(!QFile::exists(files.first()));
    }

    void screenshotsInEnglish() {
        m_language = QStringLiteral("en");
        // The language is read while the overrides are put together, and init() has already run
        // once in Vietnamese. The fixture is therefore taken down and built again.
        cleanup();
        init();
        open({.title = QStringLiteral("Printer error"), .content = QStringLiteral("The kitchen printer is offline")});
        m_window->saveShot(QStringLiteral("dialog_create_ticket_en"));
        // Otherwise init() would give the tests that follow an English window.
        m_language.clear();
    }
};

// The .moc below is needed because the Q_OBJECT class is declared in a source file; QtTest finds
// the test slots through the meta-object it defines.
ZANTHOR_GUI_TEST(CreateTicketTest)
#include "tst_create_ticket.moc"

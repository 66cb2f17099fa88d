/*
 * Opens the account switch over a real window with a fake backend behind it, then clicks through
 * it as a user would and checks what it returns. SwitchFixture starts the dialog's coroutine in
 * its constructor; the test drives the event loop with QTRY checks until the list, a message or
 * the password prompt is on top, and `closed` tells when the coroutine is done. Opening the dialog
 * fetches the account list, so a test sets its own reply or stored login before it makes the
 * fixture. The dialog hands back the typed password without checking it; that is left to a later
 * login.
 */
#include "support/async_test_helpers.h"
#include "support/record_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/shown_text.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "core/network/repositories/user_repository.h"
#include "core/storages/local_storage.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/menu/multi_account_select/multi_account_select.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace zanthor::test {
namespace {

namespace {

// The account switch opened over the app's window; `result` is set once it has closed.
struct SwitchFixture {
    // Over a window of the app's usual size, or of the size given.
    explicit SwitchFixture(RepositoryFixture& repository, QSize size = QSize(1280, 800))
        : window(std::make_unique<WindowFixture>(overrides(repository))) {
        // Resized before the dialog opens, so that it is laid out for this size from the start.
        window->window()->resize(size);
        // The coroutine runs at once up to its first wait and goes on from the event loop, even
        // though its task is dropped here. It keeps this pointer, so the fixture must stay at its
        // address while the dialog is open.
        run(this);
    }

    // Joins the repository's overrides with those for the device. The list returned by the call
    // lives for the whole loop, so its entries can be moved out.
    static std::vector<ProviderOverride> overrides(RepositoryFixture& repository) {
        std::vector<ProviderOverride> all = repository.overrides();
        for (auto& device : vietnameseDeviceOverrides())
            all.push_back(std::move(device));
        return all;
    }
    static QCoro::Task<void> run(SwitchFixture* self) {
        auto choosing = showMultiAccountSelect(self->window->navigator(), self->window->container());
        // The result is stored before `closed` is set, so a test that has waited for `closed` can
        // read it.
        self->result = co_await choosing;
        self->closed = true;
    }

    // Searches the top dialog only. It gives null until the list has loaded, which lets
    // QTRY_VERIFY wait for it, and null again while a message or the password prompt lies over the
    // list.
    QWidget* line(qint64 id) const {
        QDialog* dialog = window->topDialog();
        return dialog ? dialog->findChild<QWidget*>(QStringLiteral("accountLine_%1").arg(id)) : nullptr;
    }
    // Waits for the line first, so it may be called right after the fixture is made. A timeout
    // leaves this helper, not the calling test.
    void tap(qint64 id) const {
        QTRY_VERIFY(line(id));
        QTest::mouseClick(line(id), Qt::LeftButton);
    }
    // Needs a message dialog on top: the label is used without a null check, so wait for the
    // dialog first.
    QString message() const { return window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"))->text(); }
    // Closes the message on top; the account list is on top again.
    void closeMessage() const {
        window->click(QStringLiteral("messageDialogButton"));
        QTRY_VERIFY(window->topAs<MultiAccountSelectDialog>());
    }

    std::unique_ptr<WindowFixture> window;
    // Still empty once `closed` is true means that the dialog was left without a choice.
    std::optional<WaiterModel> result;
    bool closed = false;
};

} // namespace

} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

class MultiAccountSelectTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_repository.initTestCase(); }
    // Qt runs init and cleanup around every test and every data row, so replies routed in one test
    // are set up anew for the next.
    void init() { m_repository.init(); }
    void cleanup() { m_repository.cleanup(); }

    // The signed-in account is marked and cannot be chosen: the list stays open.
    void currentAccountIsMarkedAndRefused() {
        SwitchFixture fixture(m_repository);
        QTRY_VERIFY(fixture.line(31));
        QCOMPARE(fixture.line(31)->findChild<QLabel*>(QStringLiteral("accountTitle"))->text(),
                 QStringLiteral("Nguyễn Thị Lan (lan.nguyen)"));
        QCOMPARE(fixture.line(31)->findChild<QLabel*>(QStringLiteral("accountCurrent"))->text(),
                 QStringLiteral("Tài khoản hiện tại"));
        // Other accounts have no such label at all; a hidden one would still be found here.
        QVERIFY(!fixture.line(32)->findChild<QLabel*>(QStringLiteral("accountCurrent")));
        fixture.window->saveShot(QStringLiteral("multi_account_select"));

        fixture.tap(31);
        QTRY_VERIFY(fixture.window->topAs<MessageDialog>());
        QCOMPARE(fixture.message(),
                 QStringLiteral("Đây là tài khoản hiện đang đăng nhập, vui lòng chọn tài khoản khác"));
        fixture.closeMessage();
        // closeMessage has waited until the list is on top again, so a dialog that closed after
        // the refusal would show here.
        QVERIFY(!fixture.closed);
    }

    // The demo's three accounts all show at the app's usual size; in a small window the card stays inside it and the
    // list scrolls to its last account.
    void everyAccountShowsOrScrolls_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("allShown");
        // Texts differ in length between the languages, so each one is laid out in both window
        // sizes.
        for (const char* language : {"vi", "en"}) {
            QTest::addRow("%s, usual window", language) << QString::fromLatin1(language) << QSize(1280, 800) << true;
            QTest::addRow("%s, small window", language) << QString::fromLatin1(language) << QSize(800, 220) << false;
        }
    }
    void everyAccountShowsOrScrolls() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(bool, allShown);
        // Declared before the window fixture, so it is destroyed after it and the language holds
        // for as long as the window exists.
        const LanguageScope speaking(language);
        // Here fixture() is the function that reads a recorded reply. The variable of the same
        // name below hides it, so the file has to be read first.
        Json list = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        list["data"]["waiters"].push_back(
            {{"id", 33}, {"name", "Hoa"}, {"full_name", "Lê Thị Hoa"}, {"user_name", "hoa.le"}});
        // Routed before the dialog opens, because opening it sends the request.
        m_repository.backend().route("GET", kOrdersPath, FakeReply::json(QByteArray::fromStdString(list.dump())));
        SwitchFixture fixture(m_repository, size);
        QTRY_VERIFY(fixture.line(33));
        QDialog* dialog = fixture.window->topDialog();
        auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("multiAccountList"));
        QVERIFY(scroll);
        // Compares in the viewport's coordinates and needs the whole line inside: a line cut off
        // at the edge counts as not shown.
        const auto whollyShown = [&fixture, scroll](qint64 id) {
            const QWidget* line = fixture.line(id);
            return line->isVisible() &&
                   scroll->viewport()->rect().contains(QRect(line->mapTo(scroll->viewport(), QPoint()), line->size()));
        };
        // Both rectangles are taken in screen coordinates, as the dialog may be a window of its
        // own with another origin.
        const auto insideWindow = [&fixture, dialog] {
            const QWidget* window = fixture.window->window();
            return QRect(window->mapToGlobal(QPoint()), window->size())
                .contains(QRect(dialog->mapToGlobal(QPoint()), dialog->size()));
        };
        if (allShown) {
            // All conditions are polled together, since the layout may take several events to
            // settle and one may hold before another.
            QTRY_VERIFY(whollyShown(31) && whollyShown(32) && whollyShown(33) && insideWindow());
        } else {
            QTRY_VERIFY(whollyShown(31) && insideWindow());
            fixture.window->saveShot(QStringLiteral("multi_account_select_three_") + language +
                                     QStringLiteral("_small"));
            // Checked before scrolling: if the last account already fitted, the row would prove
            // nothing about the scroll bar.
            QVERIFY(!whollyShown(33));
            QVERIFY(scroll->verticalScrollBar()->isVisible());
            scroll->ensureWidgetVisible(fixture.line(33), 0, 0);
            QTRY_VERIFY(whollyShown(33));
            return;
        }
        fixture.window->saveShot(QStringLiteral("multi_account_select_three_") + language);
    }

    // A waiter named like markup shows as typed in the list.
    void accountNamesShowAsTyped() {
        const QByteArray markup = markupNameAsJson();
        QByteArray list = fixture(QStringLiteral("restaurant/list_table_using.json"));
        // The name is replaced in the raw JSON together with its quotes, so the markup must come
        // as a quoted and escaped JSON string.
        list.replace(QByteArrayLiteral("\"Trần Văn Minh\""), markup);
        // replace() changes nothing when the name is not found. Without this check the test would
        // then pass on an ordinary name.
        QVERIFY(list.contains(markup));
        m_repository.backend().route("GET", kOrdersPath, FakeReply::json(list));
        SwitchFixture fixture(m_repository);
        QTRY_VERIFY(fixture.line(32));
        // The helper lists the texts that differ from what was typed, so an empty list is the
        // pass.
        QCOMPARE(notShownAsTyped(fixture.line(32), kMarkupName), QStringList());
    }

    void withoutStoredLoginNoAccountIsMarked() {
        m_repository.storeLogin(std::nullopt);
        SwitchFixture fixture(m_repository);
        QTRY_VERIFY(fixture.line(32));
        QVERIFY(!fixture.window->topDialog()->findChild<QLabel*>(QStringLiteral("accountCurrent")));
        // With a stored login 31 is refused as the current account. Without one it is an account
        // like the others and leads to the password prompt.
        fixture.tap(31);
        QTRY_VERIFY(fixture.window->topAs<ConfirmInputDialog>());
    }

    // A cancelled or blank password keeps the list open for another choice; a typed one closes the dialog with
    // the account and that password, which the caller's login sends as typed.
    void passwordPrompt_data() {
        // No value means that cancel is clicked; a value, even blanks, is typed and confirmed.
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << std::optional<QString>() << QString();
        QTest::newRow("blanks only") << std::optional<QString>(QStringLiteral("   "))
                                     << QStringLiteral("Vui lòng nhập mật khẩu");
        // The blanks around the password are dropped and the signs within it kept: "
        // minh-pass$<{}> " comes back as "minh-pass$<{}>".
        QTest::newRow("password") << std::optional<QString>(QStringLiteral(" minh-pass$<{}> ")) << QString();
    }
    void passwordPrompt() {
        QFETCH(std::optional<QString>, typed);
        QFETCH(QString, message);
        SwitchFixture fixture(m_repository);
        fixture.tap(32);
        QTRY_VERIFY(fixture.window->topAs<ConfirmInputDialog>());
        // The blank at the end of the title is part of the text and is compared too.
        QCOMPARE(fixture.window->inDialog<QLabel>(QStringLiteral("confirmInputTitle"))->text(),
                 QStringLiteral("Chuyển sang tài khoản của Trần Văn Minh? "));
        QCOMPARE(fixture.window->inDialog<QLabel>(QStringLiteral("confirmInputMessage"))->text(),
                 QStringLiteral("Nhập mật khẩu cho (minh.tran) để tiếp tục"));
        auto* field = fixture.window->inDialog<TextFieldSimpleWidget>(QStringLiteral("ctrlInput"));
        // The same dialog serves for plain input elsewhere only if told so; here the field must
        // hide what is typed.
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
        if (!typed) {
            fixture.window->click(QStringLiteral("confirmInputCancel"));
            QTRY_VERIFY(fixture.window->topAs<MultiAccountSelectDialog>());
            QVERIFY(!fixture.closed);
            return;
        }
        QTest::keyClicks(field->lineEdit(), *typed);
        if (typed->trimmed().isEmpty())
            fixture.window->saveShot(QStringLiteral("multi_account_select_password"));
        fixture.window->click(QStringLiteral("confirmInputAction"));
        // Blanks alone bring up a message over the prompt. Once that is closed the account list is
        // on top, not the prompt, so the account has to be chosen again.
        if (!message.isEmpty()) {
            QTRY_VERIFY(fixture.window->topAs<MessageDialog>());
            QCOMPARE(fixture.message(), message);
            fixture.closeMessage();
            QVERIFY(!fixture.closed);
            return;
        }
        // The dialog closes without a login request of its own being expected; only now is there a
        // result to read.
        QTRY_VERIFY(fixture.closed);
        QVERIFY(fixture.result);
        QCOMPARE(fixture.result->id, 32);
        QCOMPARE(fixture.result->name, QStringLiteral("Minh"));
        QCOMPARE(fixture.result->fullName, QStringLiteral("Trần Văn Minh"));
        QCOMPARE(fixture.result->username, QStringLiteral("minh.tran"));
        QCOMPARE(fixture.result->password, QStringLiteral("minh-pass$<{}>"));
        // The password must not appear in the record's text form, which may be printed.
        QVERIFY(!recordToString(*fixture.result).contains(QStringLiteral("minh-pass")));
        // Depth 1 is the app's own page: the prompt and the list have both left the navigator.
        QCOMPARE(fixture.window->navigator()->depth(), 1);

        // A wrong password is found by the login that signs the account in.
        m_repository.backend().route(
            "POST", QStringLiteral("/v1/login"),
            FakeReply{
                .status = 401,
                .body =
                    QJsonDocument(QJsonObject{{QStringLiteral("message"), QStringLiteral("Sai mật khẩu")}}).toJson()});
        const auto repository = fixture.window->container().read(userRepositoryProvider);
        // The account goes into the login just as the dialog returned it, so this checks the way
        // from the typed field to the request body.
        const auto login = settle(repository->login(fixture.result->username, fixture.result->password));
        QCOMPARE(appExceptionText(login.failure), QStringLiteral("Sai mật khẩu"));
        const QJsonObject sent =
            QJsonDocument::fromJson(m_repository.backend().lastRequest("/v1/login")->body).object();
        // The user name travels under the key "email", though it is not an address.
        QCOMPARE(sent.value(QStringLiteral("email")).toString(), QStringLiteral("minh.tran"));
        QCOMPARE(sent.value(QStringLiteral("password")).toString(), QStringLiteral("minh-pass$<{}>"));
    }

    // The list that cannot be loaded says why and offers a retry, which fetches it again.
    void failedListOffersRetry() {
        // The server's own message is expected behind "Sự cố: " in the text shown, so a reply with
        // a body is used.
        m_repository.backend().route(
            "GET", kOrdersPath, FakeReply{.status = 500, .body = QByteArrayLiteral("{\"message\":\"Máy chủ bận\"}")});
        SwitchFixture fixture(m_repository);
        QTRY_VERIFY(fixture.window->inDialog<QLabel>(QStringLiteral("appErrorSimpleMessage")));
        QCOMPARE(fixture.window->inDialog<QLabel>(QStringLiteral("appErrorSimpleMessage"))->text(),
                 QStringLiteral("Lỗi tải danh sách tài khoản, vui lòng thử lại!\nSự cố: Máy chủ bận"));
        // The good reply is in place before retry is clicked, so the second request gets it.
        m_repository.backend().routeJson("GET", kOrdersPath, "restaurant/list_table_using.json");
        // The button is looked up at each poll and may not exist yet, so null counts as not shown.
        const auto retryShown = [&fixture] {
            const QWidget* retry = fixture.window->inDialog<QWidget>(QStringLiteral("appErrorSimpleRetry"));
            return retry && retry->isVisible();
        };
        QTRY_VERIFY(retryShown());
        fixture.window->click(QStringLiteral("appErrorSimpleRetry"));
        QTRY_VERIFY(fixture.line(32));
        // One request that failed and one from the click: the list must not be fetched again
        // unasked.
        QCOMPARE(m_repository.backend().requestsTo(kOrdersPath).size(), 2);
    }

    void tapBesideClosesWithoutChoice() {
        SwitchFixture fixture(m_repository);
        QTRY_VERIFY(fixture.line(32));
        // A click beside the card counts as leaving, so the coroutine ends and hands back no
        // account.
        fixture.window->tapOutside();
        QTRY_VERIFY(fixture.closed);
        QVERIFY(!fixture.result);
    }

private:
    RepositoryFixture m_repository;
};

ZANTHOR_GUI_TEST(MultiAccountSelectTest)
#include "tst_multi_account_select.moc"

#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/log_capture.h"
#include "support/screenshot.h"
#include "support/shown_text.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/config/deployment_settings.h"
#include "base/l10n/l10n.h"
#include "core/services/firebase_use.h"
#include "core/storages/local_storage.h"
#include "core/storages/notification_box_provider.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/server_config_widgets.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/config/config_notifier.h"
#include "ui/pages/config/config_page.h"
#include "ui/pages/config/manual_config_widget.h"
#include "ui/pages/config/restaurant_config_line.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zanthor::test {
namespace {

namespace {

const QString kAccessCode = QStringLiteral("246810");

QJsonObject entry(const QString& name, const QString& ip, int style, bool online, const QString& tag, bool local) {
    QJsonObject config{{QStringLiteral("name"), name},
                       {QStringLiteral("address"), QStringLiteral("%1, TP.HCM").arg(name)},
                       {QStringLiteral("ip"), ip},
                       {QStringLiteral("style"), style},
                       {QStringLiteral("order_online"), online},
                       {QStringLiteral("active"), true},
                       {QStringLiteral("tags"), tag}};
    if (local)
        config.insert(QStringLiteral("is_local"), true);
    return config;
}

// Two restaurants of the list and one for a restaurant's own network.
QList<QJsonObject> entries() {
    return {entry(QStringLiteral("Phở Hà Nội - Lê Lợi"), QStringLiteral("http://10.0.0.2:8000"), 2, true,
                  QStringLiteral("hcm-q1"), false),
            entry(QStringLiteral("BÚN CHẢ PHỐ CỔ"), QStringLiteral("http://10.0.0.3:8000"), 3, false,
                  QStringLiteral("hn-hk"), false),
            entry(QStringLiteral("Bếp nội bộ"), QStringLiteral("http://192.168.1.5:8000"), 1, false,
                  QStringLiteral("hn-hk"), true)};
}

// Firestore's typed form of a plain JSON value.
QJsonObject firestoreValue(const QJsonValue& value) {
    if (value.isBool())
        return {{QStringLiteral("booleanValue"), value.toBool()}};
    if (value.isDouble())
        return {{QStringLiteral("integerValue"), QString::number(value.toInt())}};
    return {{QStringLiteral("stringValue"), value.toString()}};
}

QByteArray firestoreResults() {
    QJsonArray results;
    int index = 0;
    for (const QJsonObject& config : entries()) {
        QJsonObject fields;
        for (auto it = config.begin(); it != config.end(); ++it)
            fields.insert(it.key(), firestoreValue(it.value()));
        results.append(QJsonObject{
            {QStringLiteral("document"),
             QJsonObject{
                 {QStringLiteral("name"),
                  QStringLiteral("projects/demo-project/databases/(default)/documents/configs/c%1").arg(++index)},
                 {QStringLiteral("fields"), fields}}},
            {QStringLiteral("readTime"), QStringLiteral("2026-12-01T03:00:00Z")}});
    }
    return QJsonDocument(results).toJson();
}

QByteArray webConfigs() {
    QJsonArray file;
    for (const QJsonObject& config : entries())
        file.append(config);
    return QJsonDocument(file).toJson();
}

QByteArray tagFile() {
    const auto location = [](const QString& key, const QString& name) {
        return QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("name"), name}};
    };
    return QJsonDocument(
               QJsonArray{QJsonObject{{QStringLiteral("brand"), QStringLiteral("Phở Hà Nội")},
                                      {QStringLiteral("locations"),
                                       QJsonArray{location(QStringLiteral("hcm-q1"), QStringLiteral("Quận 1")),
                                                  location(QStringLiteral("hcm-q3"), QStringLiteral("Quận 3"))}}},
                          QJsonObject{{QStringLiteral("brand"), QStringLiteral("Bún Chả")},
                                      {QStringLiteral("locations"),
                                       QJsonArray{location(QStringLiteral("hn-hk"), QStringLiteral("Hoàn Kiếm"))}}}})
        .toJson();
}

// Types the text as the keyboard does, letters with diacritics included.
void typeText(QLineEdit* edit, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(edit, &press);
}

RestaurantConfigModel model(const QString& name, const QString& tag) {
    RestaurantConfigModel config;
    config.name = name;
    config.tags = tag;
    return config;
}

} // namespace

// The configuration page pushed over a plain page, the lists served by the fake back end as Firestore and as
// the maker's static files.
struct ConfigFixture {
    explicit ConfigFixture(std::optional<QString> accessCode = kAccessCode,
                           const QString& language = QStringLiteral("vi"), bool cloudStore = true) {
        backend.route("POST", kQueryPath, FakeReply::json(firestoreResults()));
        backend.route("GET", kConfigPath, FakeReply::json(webConfigs()));
        backend.route("GET", kTagsPath, FakeReply::json(tagFile()));
        std::vector<ProviderOverride> overrides = vietnameseDeviceOverrides();
        DeploymentSettings deployment;
        deployment.staticJsonHost = backend.baseUrl();
        // Without Firebase options the device has no cloud store, as on the demo restaurant.
        if (cloudStore) {
            deployment.firebase.projectId = QStringLiteral("demo-project");
            deployment.firebase.apiKey = QStringLiteral("web-key");
        }
        deployment.firestoreUrl = backend.baseUrl();
        deployment.configAccessCode = accessCode.value_or(QString());
        overrides.push_back(deploymentOverride(deployment));
        overrides.push_back(override(languageLocalProvider, [language](Ref&) {
            return Locale{language, std::nullopt, std::nullopt};
        }));
        overrides.push_back(override(useFirebaseProvider, [](Ref&) { return true; }));
        box->open();
        NotificationModel notice;
        notice.title = QStringLiteral("Bàn 5 gọi thanh toán");
        notice.orderId = 5;
        box->add(notice);
        overrides.push_back(override(notificationBoxProvider, [this](Ref&) { return box; }));
        window = std::make_unique<WindowFixture>(std::move(overrides));
        window->window()->resize(1280, 800);
        page = new ConfigPage(window->container(), false);
        startDetached(push(window->navigator(), page));
    }
    ~ConfigFixture() { window.reset(); }

    QStringList shownNames() const {
        QStringList names;
        if (!page)
            return names;
        for (QLabel* name : page->findChildren<QLabel*>(QStringLiteral("restaurantConfigName")))
            if (name->isVisibleTo(page))
                names << name->text();
        return names;
    }
    void press(const QString& name) const {
        auto* button = page->findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void tapLine(const QString& name) const {
        for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("restaurantConfigName"))) {
            if (label->text() == name && label->isVisibleTo(page)) {
                QTest::mouseClick(label->parentWidget(), Qt::LeftButton);
                return;
            }
        }
        QFAIL(qPrintable(name));
    }
    // Types into the confirmation input on top and presses its action, or cancels it.
    void answerInput(const std::optional<QString>& text) const {
        QTRY_VERIFY(window->topAs<ConfirmInputDialog>());
        if (!text) {
            window->click(QStringLiteral("confirmInputCancel"));
            return;
        }
        QTest::keyClicks(window->inDialog<TextFieldSimpleWidget>(QStringLiteral("ctrlInput"))->lineEdit(), *text);
        window->click(QStringLiteral("confirmInputAction"));
    }
    bool snackBarShows(const QString& text) const {
        for (QLabel* label : window->window()->findChildren<QLabel*>(QStringLiteral("doneSnackBarText")))
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    }

    FakeBackend backend;
    QTemporaryDir boxFolder;
    // Holds one notice of the configured server.
    std::shared_ptr<NotificationBox> box = std::make_shared<NotificationBox>(boxFolder.path());
    std::unique_ptr<WindowFixture> window;
    QPointer<ConfigPage> page;
};

} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

class ConfigPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_settings.reopen(); }
    void init() {
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.9:8000"));
        LocalStorage::changeStyle(4);
        LocalStorage::setEnableOrderOnline(false);
        LocalStorage::setRestaurantConfig(std::nullopt);
        QCoro::waitFor(LocalStorage::setToken(QStringLiteral("old-server-token")));
        LoginResponse login;
        login.token = QStringLiteral("old-server-token");
        QCoro::waitFor(LocalStorage::setDataLogin(login));
        LocalStorage::addProductsSelecting(7, ProductModel{});
    }

    void filterByTagAndKeyword_data() {
        QTest::addColumn<std::optional<QString>>("tag");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("no filter") << std::optional<QString>() << QString()
                                   << QStringList{"Phở Lê Lợi", "BÚN CHẢ PHỐ CỔ", "Bún bò Huế"};
        QTest::newRow("capital keyword finds small letters")
            << std::optional<QString>() << QStringLiteral("PHỞ") << QStringList{"Phở Lê Lợi"};
        QTest::newRow("small keyword finds capitals")
            << std::optional<QString>() << QStringLiteral("phố cổ") << QStringList{"BÚN CHẢ PHỐ CỔ"};
        QTest::newRow("tag alone") << std::optional<QString>(QStringLiteral("hn")) << QString()
                                   << QStringList{"BÚN CHẢ PHỐ CỔ", "Bún bò Huế"};
        QTest::newRow("tag and keyword") << std::optional<QString>(QStringLiteral("hn")) << QStringLiteral("bò")
                                         << QStringList{"Bún bò Huế"};
        QTest::newRow("tag is matched exactly")
            << std::optional<QString>(QStringLiteral("h")) << QString() << QStringList{};
    }
    void filterByTagAndKeyword() {
        QFETCH(std::optional<QString>, tag);
        QFETCH(QString, keyword);
        QFETCH(QStringList, names);
        const QList<RestaurantConfigModel> configs{model(QStringLiteral("Phở Lê Lợi"), QStringLiteral("hcm")),
                                                   model(QStringLiteral("BÚN CHẢ PHỐ CỔ"), QStringLiteral("hn")),
                                                   model(QStringLiteral("Bún bò Huế"), QStringLiteral("hn"))};
        QStringList shown;
        for (const RestaurantConfigModel& config : filterRestaurantConfigs(configs, tag, keyword))
            shown << config.name;
        QCOMPARE(shown, names);
    }

    void serverAddressMustBePlainHttp_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("http with port") << QStringLiteral("http://192.168.1.10:8000") << true;
        QTest::newRow("https with path") << QStringLiteral("https://pos.example.vn/api") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no scheme") << QStringLiteral("192.168.1.10:8000") << false;
        QTest::newRow("other scheme") << QStringLiteral("ftp://192.168.1.10") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("no host") << QStringLiteral("http://") << false;
        QTest::newRow("user") << QStringLiteral("http://admin:secret@192.168.1.10") << false;
        QTest::newRow("query") << QStringLiteral("http://192.168.1.10?next=1") << false;
        QTest::newRow("fragment") << QStringLiteral("http://192.168.1.10#top") << false;
        QTest::newRow("blank inside") << QStringLiteral("http://192.168 .1.10") << false;
    }
    // A refused address is said at the save and nothing is stored: the page stays open.
    void serverAddressMustBePlainHttp() {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(!checkServerAddress(address).has_value(), accepted);
        if (accepted)
            return;
        ConfigFixture fixture;
        fixture.page->findChild<QAbstractButton*>(QStringLiteral("configModeSwitch"))->click();
        fixture.answerInput(kAccessCode);
        QTRY_VERIFY(fixture.page->findChild<ManualConfigWidget*>());
        auto* field = fixture.page->findChild<TextFieldSimpleWidget*>(QStringLiteral("manualConfigAddress"));
        QTRY_COMPARE(field->text(), QStringLiteral("http://10.0.0.9:8000"));
        field->setText(address);
        QTest::mouseClick(fixture.page->findChild<ButtonMainWidget*>(QStringLiteral("manualConfigSave"))->button(),
                          Qt::LeftButton);
        QTRY_VERIFY(fixture.window->topAs<MessageDialog>());
        QCOMPARE(fixture.window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"))->text(),
                 *checkServerAddress(address));
        QCOMPARE(LocalStorage::getApiUrl(), QStringLiteral("http://10.0.0.9:8000"));
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("old-server-token"));
        if (address.isEmpty())
            fixture.window->saveShot(QStringLiteral("config_page_manual_refused"));
        fixture.window->click(QStringLiteral("messageDialogButton"));
        QTRY_COMPARE(fixture.window->top(), fixture.page.data());
    }

    // The main server's list leaves out the entries for a restaurant's own network; the backup list shows them.
    // Tags and the search narrow the list together.
    void listFromBothServersNarrowedByTagAndSearch() {
        ConfigFixture fixture;
        QTRY_COMPARE(fixture.shownNames(), (QStringList{"Phở Hà Nội - Lê Lợi", "BÚN CHẢ PHỐ CỔ"}));
        QTRY_VERIFY(fixture.page->findChild<QAbstractButton*>(QStringLiteral("tagChip_hn-hk")));
        saveScreenshot(fixture.window->window(), QStringLiteral("config_page_list"));

        auto* server = fixture.page->findChild<ChangeServerConfigWidget*>()->comboBox();
        server->setCurrentIndex(1);
        Q_EMIT server->activated(1);
        QTRY_COMPARE(fixture.shownNames(), (QStringList{"Phở Hà Nội - Lê Lợi", "BÚN CHẢ PHỐ CỔ", "Bếp nội bộ"}));

        fixture.page->findChild<QAbstractButton*>(QStringLiteral("tagBrand_Bún Chả"))->click();
        fixture.press(QStringLiteral("tagChip_hn-hk"));
        QTRY_COMPARE(fixture.shownNames(), (QStringList{"BÚN CHẢ PHỐ CỔ", "Bếp nội bộ"}));
        auto* search = fixture.page->findChild<TextFieldSimpleWidget*>(QStringLiteral("configSearch"));
        typeText(search->lineEdit(), QStringLiteral(" bếp "));
        QTRY_COMPARE(fixture.shownNames(), QStringList{"Bếp nội bộ"});
        // The chosen chip again clears the tag; the keyword stays.
        fixture.press(QStringLiteral("tagChip_hn-hk"));
        search->lineEdit()->clear();
        typeText(search->lineEdit(), QStringLiteral("PHỞ"));
        QTRY_COMPARE(fixture.shownNames(), QStringList{"Phở Hà Nội - Lê Lợi"});
        QCOMPARE(fixture.backend.requestsTo(kTagsPath).size(), 1);
    }

    // An entry of the remote list named like markup shows its name and address as typed.
    void listEntriesShowAsTyped() {
        RestaurantConfigModel config = model(kMarkupName, QStringLiteral("hn-hk"));
        config.address = kMarkupName;
        RestaurantConfigLine line(config, nullptr);
        QCOMPARE(notShownAsTyped(&line, kMarkupName), QStringList());
    }

    // A confirmed entry is stored and applied, the per-order data cleared, and the page returns to the first
    // route; a cancelled confirmation changes nothing.
    void confirmedEntryIsAppliedAndCancelledIsNot() {
        ConfigFixture fixture;
        QTRY_VERIFY(fixture.shownNames().contains(QStringLiteral("Phở Hà Nội - Lê Lợi")));
        fixture.tapLine(QStringLiteral("Phở Hà Nội - Lê Lợi"));
        QTRY_VERIFY(fixture.window->topAs<ConfirmActionDialog>());
        QCOMPARE(fixture.window->inDialog<QLabel>(QStringLiteral("confirmActionMessage"))->text(),
                 QStringLiteral("🏠 Phở Hà Nội - Lê Lợi\n\n\u26F3\uFE0E Phở Hà Nội - Lê Lợi, TP.HCM\n\n🌐 CÓ bán online\n"
                                "            "));
        fixture.window->click(QStringLiteral("confirmCancelButton"));
        QTRY_COMPARE(fixture.window->top(), fixture.page.data());
        QCOMPARE(LocalStorage::getApiUrl(), QStringLiteral("http://10.0.0.9:8000"));

        fixture.tapLine(QStringLiteral("Phở Hà Nội - Lê Lợi"));
        QTRY_VERIFY(fixture.window->topAs<ConfirmActionDialog>());
        fixture.window->saveShot(QStringLiteral("config_page_confirm_entry"));
        fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(fixture.page.isNull());
        QCOMPARE(fixture.window->navigator()->depth(), 1);
        QVERIFY(fixture.snackBarShows(QStringLiteral("Thiết lập đã được lưu!")));
        QCOMPARE(LocalStorage::getApiUrl(), QStringLiteral("http://10.0.0.2:8000"));
        QCOMPARE(LocalStorage::getStyle(), 2);
        QVERIFY(LocalStorage::getEnableOrderOnline());
        QCOMPARE(LocalStorage::getRestaurantConfig()->name, QStringLiteral("Phở Hà Nội - Lê Lợi"));
        QVERIFY(LocalStorage::getProductsSelecting().isEmpty());
    }

    // An entry of the restaurant list passes the rule of a typed address: refused with its text and nothing
    // stored, or stored without its trailing "/".
    void listEntriesPassTheAddressCheck_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << QStringLiteral("http://10.0.0.2:8000") << QStringLiteral("http://10.0.0.2:8000");
        QTest::newRow("trailing slash") << QStringLiteral("http://10.0.0.2:8000/")
                                        << QStringLiteral("http://10.0.0.2:8000");
        QTest::newRow("no scheme") << QStringLiteral("10.0.0.2:8000") << QString();
        QTest::newRow("user in the address") << QStringLiteral("http://admin:pw@10.0.0.2") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void listEntriesPassTheAddressCheck() {
        QFETCH(QString, ip);
        QFETCH(QString, stored);
        ConfigNotifier notifier;
        RestaurantConfigModel chosen = model(QStringLiteral("Phở"), QString());
        chosen.ip = ip;
        const auto applied = settle(notifier.onConfirmRestaurantConfig(chosen));
        QVERIFY(applied.done);
        QCOMPARE(*applied.value, stored.isEmpty() ? checkServerAddress(ip) : std::nullopt);
        QCOMPARE(LocalStorage::getApiUrl(), stored.isEmpty() ? QStringLiteral("http://10.0.0.9:8000") : stored);
        QCOMPARE(LocalStorage::getRestaurantConfig().has_value(), !stored.isEmpty());
        QCOMPARE(LocalStorage::getToken().isEmpty(), !stored.isEmpty());
    }

    // A rebuild of the list while the confirmation is open keeps the choice: it is applied and the page leaves.
    void aChoiceOutlivesARebuildOfTheList() {
        ConfigFixture fixture;
        QTRY_VERIFY(fixture.shownNames().contains(QStringLiteral("Phở Hà Nội - Lê Lợi")));
        fixture.tapLine(QStringLiteral("Phở Hà Nội - Lê Lợi"));
        QTRY_VERIFY(fixture.window->topAs<ConfirmActionDialog>());
        const QPointer<QWidget> tapped =
            fixture.page->findChildren<QLabel*>(QStringLiteral("restaurantConfigName")).constFirst()->parentWidget();
        fixture.window->container().read(configProvider)->changeKeyword(QStringLiteral("phở"));
        QTRY_VERIFY(tapped.isNull());
        fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(fixture.page.isNull());
        QCOMPARE(LocalStorage::getApiUrl(), QStringLiteral("http://10.0.0.2:8000"));
        QCOMPARE(LocalStorage::getRestaurantConfig()->name, QStringLiteral("Phở Hà Nội - Lê Lợi"));
    }

    // Another server address forgets the old server's sign-in before anything is sent there; the same address
    // keeps it.
    // A typed address is stored without its trailing "/", so that every call goes to ".../v1/...".
    void serverChangeClearsTheLogin_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same address") << QStringLiteral("http://10.0.0.9:8000")
                                      << QStringLiteral("http://10.0.0.9:8000") << true;
        QTest::newRow("same address with a trailing slash")
            << QStringLiteral("http://10.0.0.9:8000/") << QStringLiteral("http://10.0.0.9:8000") << true;
        QTest::newRow("other address") << QStringLiteral("https://pos.example.vn")
                                       << QStringLiteral("https://pos.example.vn") << false;
        QTest::newRow("other address with a path and slashes")
            << QStringLiteral("https://pos.example.vn/api//") << QStringLiteral("https://pos.example.vn/api") << false;
    }
    void serverChangeClearsTheLogin() {
        QFETCH(QString, address);
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        ConfigFixture fixture;
        fixture.press(QStringLiteral("configModeSwitch"));
        fixture.answerInput(QStringLiteral(" %1 ").arg(kAccessCode));
        QTRY_VERIFY(fixture.page->findChild<ManualConfigWidget*>());
        auto* field = fixture.page->findChild<TextFieldSimpleWidget*>(QStringLiteral("manualConfigAddress"));
        QTRY_COMPARE(field->text(), QStringLiteral("http://10.0.0.9:8000"));
        QCOMPARE(fixture.page->findChild<QAbstractButton*>(QStringLiteral("styleChip_4"))->isChecked(), true);
        saveScreenshot(fixture.window->window(), QStringLiteral("config_page_manual"));
        field->setText(address);
        fixture.press(QStringLiteral("styleChip_7"));
        fixture.press(QStringLiteral("manualConfigOnline"));
        QTest::mouseClick(fixture.page->findChild<ButtonMainWidget*>(QStringLiteral("manualConfigSave"))->button(),
                          Qt::LeftButton);
        QTRY_VERIFY(fixture.page.isNull());
        QVERIFY(fixture.snackBarShows(S::current().saveSuccess()));
        QCOMPARE(LocalStorage::getApiUrl(), stored);
        QCOMPARE(LocalStorage::getStyle(), 7);
        QVERIFY(LocalStorage::getEnableOrderOnline());
        QVERIFY(!LocalStorage::getRestaurantConfig());
        QCOMPARE(LocalStorage::getToken(), kept ? QStringLiteral("old-server-token") : QString());
        QCOMPARE(LocalStorage::getDataLogin().has_value(), kept);
        // The old server's notices go with it.
        QCOMPARE(fixture.box->length(), kept ? 1 : 0);
        QVERIFY(LocalStorage::getProductsSelecting().isEmpty());
    }

    // The notice box held by another instance of the app: the new server is saved and said so; the notices that
    // could not be forgotten are logged.
    void aServerChangeIsSavedWhileTheNoticeBoxIsHeld() {
        ConfigFixture fixture;
        fixture.box->close();
        NotificationBox holder(fixture.boxFolder.path());
        holder.open();
        LogCapture log;
        fixture.press(QStringLiteral("configModeSwitch"));
        fixture.answerInput(kAccessCode);
        QTRY_VERIFY(fixture.page->findChild<ManualConfigWidget*>());
        auto* field = fixture.page->findChild<TextFieldSimpleWidget*>(QStringLiteral("manualConfigAddress"));
        QTRY_COMPARE(field->text(), QStringLiteral("http://10.0.0.9:8000"));
        field->setText(QStringLiteral("https://pos.example.vn"));
        QTest::mouseClick(fixture.page->findChild<ButtonMainWidget*>(QStringLiteral("manualConfigSave"))->button(),
                          Qt::LeftButton);
        QTRY_VERIFY(fixture.page.isNull());
        QVERIFY(fixture.snackBarShows(S::current().saveSuccess()));
        QCOMPARE(LocalStorage::getApiUrl(), QStringLiteral("https://pos.example.vn"));
        QCOMPARE(LocalStorage::getToken(), QString());
        QVERIFY(
            !log.warnings(QStringLiteral("zanthor.ui")).filter(QStringLiteral("notices were not forgotten")).isEmpty());
        QCOMPARE(holder.length(), 1);
    }

    // Only the configured code opens the form typed by hand; without a configured code it stays closed. The way
    // back to the list asks for nothing.
    void accessCodeGuardsTheManualForm_data() {
        QTest::addColumn<std::optional<QString>>("configured");
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<bool>("opens");
        const std::optional<QString> code = kAccessCode;
        QTest::newRow("right code") << code << code << true;
        QTest::newRow("blanks around the code") << code << std::optional<QString>(QStringLiteral("  246810 ")) << true;
        QTest::newRow("wrong code") << code << std::optional<QString>(QStringLiteral("123456")) << false;
        QTest::newRow("cancelled") << code << std::optional<QString>() << false;
        QTest::newRow("none configured, nothing typed")
            << std::optional<QString>() << std::optional<QString>(QString()) << false;
    }
    void accessCodeGuardsTheManualForm() {
        QFETCH(std::optional<QString>, configured);
        QFETCH(std::optional<QString>, typed);
        QFETCH(bool, opens);
        ConfigFixture fixture(configured);
        fixture.press(QStringLiteral("configModeSwitch"));
        fixture.answerInput(typed);
        if (!opens) {
            QTRY_VERIFY(fixture.window->topAs<MessageDialog>());
            QCOMPARE(fixture.window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"))->text(),
                     S::current().verificationCodeIsIncorrect());
            fixture.window->click(QStringLiteral("messageDialogButton"));
            QTRY_COMPARE(fixture.window->top(), fixture.page.data());
            QVERIFY(!fixture.page->findChild<ManualConfigWidget*>());
            return;
        }
        QTRY_VERIFY(fixture.page->findChild<ManualConfigWidget*>());
        fixture.press(QStringLiteral("configModeSwitch"));
        QTRY_VERIFY(!fixture.page->findChild<ManualConfigWidget*>());
        QVERIFY(!fixture.window->topAs<ConfirmInputDialog>());
    }

    // "The data has been updated" follows only a reload that succeeded; a failed one shows its error instead.
    void reloadAnnouncesOnlyASuccess() {
        ConfigFixture fixture;
        fixture.backend.route("GET", kConfigPath, FakeReply{.status = 500, .body = "{}"});
        QTRY_COMPARE(fixture.shownNames().size(), 2);
        auto* server = fixture.page->findChild<ChangeServerConfigWidget*>()->comboBox();
        server->setCurrentIndex(1);
        Q_EMIT server->activated(1);
        QTRY_VERIFY(fixture.page->findChild<QWidget*>(QStringLiteral("appErrorSimple")));

        fixture.press(QStringLiteral("configReloadList"));
        QTRY_COMPARE(fixture.backend.requestsTo(kConfigPath).size(), 2);
        QTRY_VERIFY(fixture.page->findChild<QWidget*>(QStringLiteral("appErrorSimple")));
        QVERIFY(!fixture.snackBarShows(S::current().data_updated()));

        fixture.backend.route("GET", kConfigPath, FakeReply::json(webConfigs()));
        fixture.press(QStringLiteral("configReloadList"));
        QTRY_VERIFY(fixture.snackBarShows(S::current().data_updated()));
        QTRY_COMPARE(fixture.shownNames().size(), 3);
    }

    // A device without a cloud store (as on the demo restaurant): the main server's list says so in staff's words,
    // naming the backup server as the chooser shows it, and that server lists the restaurants.
    void aDeviceWithoutCloudStoreSaysSoAndNamesTheBackup_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << QStringLiteral("vi");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void aDeviceWithoutCloudStoreSaysSoAndNamesTheBackup() {
        QFETCH(QString, language);
        ConfigFixture fixture(kAccessCode, language, false);
        // The stored values are read once the page shows: the main server is chosen then.
        QTRY_COMPARE(fixture.window->container().read(configProvider)->state().apiUrl,
                     QStringLiteral("http://10.0.0.9:8000"));
        QTRY_VERIFY(fixture.page->findChild<QLabel*>(QStringLiteral("configCloudNotSetUp")));
        auto* server = fixture.page->findChild<ChangeServerConfigWidget*>()->comboBox();
        const int backup = server->findData(enumIndex(ConfigServerRestaurantData::zanthorWeb));
        QVERIFY(backup >= 0);
        QCOMPARE(fixture.page->findChild<QLabel*>(QStringLiteral("configCloudNotSetUp"))->text(),
                 S::current().cloud_store_not_set_up(server->itemText(backup)));
        // Nothing technical on the page.
        for (const QLabel* label : fixture.page->findChildren<QLabel*>())
            QVERIFY2(!label->text().contains(QStringLiteral("cloud_firestore")) &&
                         !label->text().contains(QStringLiteral("Firebase")),
                     qPrintable(label->text()));
        QVERIFY(!fixture.page->findChild<QWidget*>(QStringLiteral("appErrorSimple")));
        saveScreenshot(fixture.window->window(), QStringLiteral("config_page_no_cloud_store_") + language);
        server->setCurrentIndex(backup);
        Q_EMIT server->activated(backup);
        QTRY_COMPARE(fixture.shownNames().size(), 3);
        QVERIFY(!fixture.page->findChild<QLabel*>(QStringLiteral("configCloudNotSetUp")));
    }

    void screenshotOfTheManualFormInEnglish() {
        ConfigFixture fixture(kAccessCode, QStringLiteral("en"));
        fixture.press(QStringLiteral("configModeSwitch"));
        fixture.answerInput(kAccessCode);
        QTRY_VERIFY(fixture.page->findChild<ManualConfigWidget*>());
        QTRY_COMPARE(fixture.page->findChild<QLabel*>(QStringLiteral("manualConfigOnlineText"))->text(),
                     QStringLiteral("Order online is OFF"));
        // The stored configuration is read first: the form shows once it is in.
        QTRY_COMPARE(fixture.page->findChild<TextFieldSimpleWidget*>(QStringLiteral("manualConfigAddress"))->text(),
                     QStringLiteral("http://10.0.0.9:8000"));
        // "Varro Hotpot & Grill" shows its "&": no chip takes a shortcut from its name.
        const auto chips =
            fixture.page->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^styleChip_")));
        QVERIFY(!chips.isEmpty());
        for (const QAbstractButton* chip : chips)
            QVERIFY2(chip->shortcut().isEmpty(), qPrintable(chip->text()));
        saveScreenshot(fixture.window->window(), QStringLiteral("config_page_manual_en"));
    }

private:
    TemporarySettings m_settings;
};

ZANTHOR_GUI_TEST(ConfigPageTest)
#include "tst_config_page.moc"

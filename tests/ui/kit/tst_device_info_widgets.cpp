/*
 * Tests the widgets that show the network, the machine id, the server choice and the update
 * notice, with the platform's answers replaced. GatedWifi and the machine id member feed provider
 * overrides in a container that is new for each test. A test sets their fields first, then builds
 * a widget and waits with the QTRY macros, because the answers arrive through coroutines. Holding
 * an answer at the gate keeps a widget in its loading state long enough to check it. Storage and
 * language are set up once for the run.
 */
#include "support/gate.h"
#include "support/test_registry.h"

using zanthor::test::Gate;

#include "app/app_theme.h"
#include "app/my_app.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/platform/secret_store.h"
#include "core/services/local_network_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/device_info_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/server_config_widgets.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

// Holds Wi-Fi answers until the test lets them through.
namespace {

// Only the IP query can be held, made to fail or counted; the name query answers at once with the
// current field.
class GatedWifi : public WifiInfo {
public:
    Gate gate;
    // Read once, when a query starts. Clearing it later does not release a query that is already
    // waiting; that takes a signal from the gate.
    bool held = false;
    bool failing = false;
    QString ip = QStringLiteral("192.168.1.15");
    // The quotes are part of the value, so that their removal shows in the text of the line.
    QString name = QStringLiteral("\"Zanthor-Order\"");
    int queries = 0;

    QCoro::Task<std::optional<QString>> getWifiIP() override {
        // Counted before the wait, so a test can tell that a query has started although it has not
        // answered.
        ++queries;
        if (held) {
            auto opening = qCoro(&gate, &Gate::opened);
            co_await std::move(opening);
        }
        if (failing)
            throw WifiQueryError("no Wi-Fi");
        const std::optional<QString> answer = ip;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> getWifiName() override {
        const std::optional<QString> answer = name;
        co_return answer;
    }
};

} // namespace

class TestDeviceInfoWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void networkLineWithoutQuotes();
    void networkLineFailure();
    void eachMessageDialogReadsTheNetworkAgain();
    void deviceLine_data();
    void deviceLine();
    void serverSource();
    void updateNotice();

private:
    // Holds the settings database and is removed together with the test object.
    QTemporaryDir m_folder;
    std::shared_ptr<GatedWifi> m_wifi;
    // The override reads this when the provider runs, so a test may still change it after init as
    // long as no widget has asked for it.
    std::optional<QString> m_machineId;
    std::unique_ptr<ProviderContainer> m_container;
};

void TestDeviceInfoWidgets::initTestCase() {
    AppTheme::apply(*qApp);
    // Runs the event loop until the storage is ready, so the tests start with it initialised.
    QVERIFY(QCoro::waitFor([this]() -> QCoro::Task<bool> {
        auto opening = LocalStorage::initialize(m_folder.filePath(QStringLiteral("settings.db")),
                                                std::make_shared<MemorySecretStore>());
        co_await std::move(opening);
        co_return true;
    }()));
    S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
}

// A new fake and a new container for each test and data row keep cached answers and query counts
// from carrying over.
void TestDeviceInfoWidgets::init() {
    m_wifi = std::make_shared<GatedWifi>();
    m_machineId = QStringLiteral("4C4C4544-0042-3510-8051-B4C04F4A4E32");
    m_container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        override(languageLocalProvider,
                 [](Ref&) {
                     return Locale{QStringLiteral("vi"), std::nullopt, std::nullopt};
                 }),
        override(wifiInfoProvider, [this](Ref&) -> std::shared_ptr<WifiInfo> { return m_wifi; }),
        override(devicePayloadIdProvider, [this](Ref&) -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> id = m_machineId;
            co_return id;
        })});
}

// The widgets refer to the container but are locals of the tests, so they are already gone when it
// is destroyed here.
void TestDeviceInfoWidgets::cleanup() {
    m_container.reset();
}

void TestDeviceInfoWidgets::networkLineWithoutQuotes() {
    m_wifi->held = true;
    AppDeviceNetworkInfoWidget line(*m_container);
    line.show();
    QCOMPARE(line.shown(), AppDeviceNetworkInfoWidget::Shown::loading);
    // Both queries have to be waiting before the gate opens. The answers are still held, so a
    // query arriving after the signal would wait for another opening.
    QTRY_COMPARE(m_wifi->queries, 2);
    QCOMPARE(line.shown(), AppDeviceNetworkInfoWidget::Shown::loading);
    m_wifi->gate.open();
    QTRY_COMPARE(line.shown(), AppDeviceNetworkInfoWidget::Shown::data);
    QCOMPARE(line.text(), QStringLiteral("Zanthor-Order (192.168.1.15)"));
}

void TestDeviceInfoWidgets::networkLineFailure() {
    // Set before the line is built, because the line starts its query without further prompting.
    m_wifi->failing = true;
    AppDeviceNetworkInfoWidget line(*m_container);
    line.show();
    QTRY_COMPARE(line.shown(), AppDeviceNetworkInfoWidget::Shown::error);
    QVERIFY(line.findChild<QWidget*>(QStringLiteral("deviceNetworkError"))->isVisible());
    // A failed query leaves no text, neither the name, which did arrive, nor an old address.
    QCOMPARE(line.text(), QString());
}

void TestDeviceInfoWidgets::eachMessageDialogReadsTheNetworkAgain() {
    MyApp window(*m_container, [](ProviderContainer&) { return new QWidget; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The second round uses another network name in the same container, so a dialog that reused
    // the first answer would still show "Zanthor-Order" and fail.
    for (const QString& name : {QStringLiteral("Zanthor-Order"), QStringLiteral("Zanthor-Bar")}) {
        m_wifi->name = name;
        m_wifi->held = true;
        const int before = m_wifi->queries;
        auto task = showMessageDialog(window.navigator(), QStringLiteral("Đã lưu"));
        auto* line = window.navigator()->topRoute()->widget()->findChild<AppDeviceNetworkInfoWidget*>();
        QCOMPARE(line->shown(), AppDeviceNetworkInfoWidget::Shown::loading);
        // Waits until this dialog's own query has started; opening the gate earlier would leave
        // that query without a signal to wake it.
        QTRY_VERIFY(m_wifi->queries > before);
        QCOMPARE(line->shown(), AppDeviceNetworkInfoWidget::Shown::loading);
        // Cleared before the gate opens, so that a query starting after the signal answers
        // directly instead of waiting.
        m_wifi->held = false;
        m_wifi->gate.open();
        QTRY_COMPARE(line->text(), name + QStringLiteral(" (192.168.1.15)"));
        QTest::mouseClick(window.navigator()->topRoute()->widget()->findChild<QAbstractButton*>(
                              QStringLiteral("messageDialogButton")),
                          Qt::LeftButton);
        // Back to the home page alone, so that the next round's topRoute() is its own dialog.
        QTRY_COMPARE(window.navigator()->depth(), 1);
    }
}

void TestDeviceInfoWidgets::deviceLine_data() {
    QTest::addColumn<std::optional<QString>>("machineId");
    QTest::newRow("known") << std::optional<QString>(QStringLiteral("4C4C4544-0042"));
    QTest::newRow("unknown") << std::optional<QString>();
}

void TestDeviceInfoWidgets::deviceLine() {
    QFETCH(std::optional<QString>, machineId);
    m_machineId = machineId;
    AppDeviceInfoWidget device(*m_container);
    device.show();
    QTRY_COMPARE(device.findChild<AppDeviceNetworkInfoWidget*>()->shown(), AppDeviceNetworkInfoWidget::Shown::data);
    // An unset id is shown as an empty string.
    QTRY_COMPARE(device.machineId(), machineId.value_or(QString()));
}

void TestDeviceInfoWidgets::serverSource() {
    std::vector<ConfigServerRestaurantData> chosen;
    // Starts on the second entry, so choosing the first one is a real change.
    ChangeServerConfigWidget widget(ConfigServerRestaurantData::zanthorWeb,
                                    [&](ConfigServerRestaurantData source) { chosen.push_back(source); });
    QComboBox* combo = widget.comboBox();
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Máy chủ chính"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Máy chủ dự phòng"));
    QCOMPARE(combo->currentText(), QStringLiteral("Máy chủ dự phòng"));
    // Sent by hand because activated stands for a user's choice; setting the index from code would
    // not emit it. Entry 0 has to map to the firebase source.
    Q_EMIT combo->activated(0);
    QCOMPARE(chosen, std::vector<ConfigServerRestaurantData>{ConfigServerRestaurantData::firebase});
}

void TestDeviceInfoWidgets::updateNotice() {
    QWidget panel;
    panel.setObjectName(QStringLiteral("panel"));
    panel.setAttribute(Qt::WA_StyledBackground);
    panel.setStyleSheet(QStringLiteral("#panel { background: white; }"));
    auto* column = new QVBoxLayout(&panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    column->addWidget(new AppDeviceInfoWidget(*m_container, &panel), 0, Qt::AlignLeft);
    column->addWidget(new ChangeServerConfigWidget(ConfigServerRestaurantData::firebase, {}, &panel));
    auto* notice = new AppUpdateServerMessageWidget(QStringLiteral("https://tai.zanthor.vn/api"), &panel);
    column->addWidget(notice);
    column->addStretch(1);
    panel.resize(900, 320);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QString text = notice->findChild<QLabel*>(QStringLiteral("updateServerNotice"))->text();
    QVERIFY(text.contains(QStringLiteral("CHÚ Ý: ")));
    QVERIFY(
        text.contains(QStringLiteral("Nếu quá trình cập nhật không hoạt động, vui lòng sử dụng Google Chrome để tải "
                                     "và cài đặt tại website")));
    // The text between the tags is the host alone, without the scheme or path of the address
    // passed in.
    QVERIFY(text.contains(QStringLiteral(">tai.zanthor.vn<")));
    auto* card = notice->findChild<QLabel*>(QStringLiteral("updateServerNotice"));
    // The card takes 65 percent of the notice: with a panel of 900 and margins of 24 the notice is
    // 852 wide and the card about 554. Two pixels of tolerance absorb the rounding.
    QVERIFY2(qAbs(card->width() - 0.65 * notice->width()) <= 2, qPrintable(QString::number(card->width())));
    // The machine id arrives later than the window, so it is awaited before the picture is taken.
    QTRY_VERIFY(!panel.findChild<AppDeviceInfoWidget*>()->machineId().isEmpty());
    panel.grab().save(QStringLiteral(ZANTHOR_TEST_OUTPUT "/widgets_device_and_server.png"));
}

ZANTHOR_GUI_TEST(TestDeviceInfoWidgets)
#include "tst_device_info_widgets.moc"

/*
 * Shows the device's id and its network in small grey lines fed by providers. Each widget listens
 * to its provider and rereads it in showValue, which also runs once at construction to set the
 * first state. The network line also asks for fresh data when first shown, and stays on the
 * loading indicator until that request has been made. One of its three children is visible at a
 * time, chosen by m_shown.
 */
#include "ui/kit/device_info_widgets.h"

#include "base/state/provider_container.h"
#include "core/services/local_network_service.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const QColor kBlueGrey = QColor::fromRgba(0xFF607D8B);
const QColor kBlack54 = QColor::fromRgba(0x8A000000);
constexpr int kIconSize = 22;

QLabel* smallText(QWidget* parent) {
    auto* label = new QLabel(parent);
    // HexArgb keeps the alpha of the colour, about 54 percent; the plain name would drop it and
    // give solid black.
    label->setStyleSheet(QStringLiteral("QLabel { font-size: %1px; color: %2; }")
                             .arg(qRound(ScreenUtil::sp(12)))
                             .arg(kBlack54.name(QColor::HexArgb)));
    return label;
}

} // namespace

AppDeviceNetworkInfoWidget::AppDeviceNetworkInfoWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_loading(new ActivityIndicator(10, this)),
      m_error(new IconLabel(AppIcon::info, kBlueGrey, kIconSize, this)), m_data(new QWidget(this)),
      m_text(smallText(m_data)) {
    setObjectName(QStringLiteral("appDeviceNetworkInfo"));
    m_loading->setObjectName(QStringLiteral("deviceNetworkLoading"));
    m_error->setObjectName(QStringLiteral("deviceNetworkError"));
    m_text->setObjectName(QStringLiteral("deviceNetworkText"));
    auto* dataRow = new QHBoxLayout(m_data);
    dataRow->setContentsMargins(0, 0, 0, 0);
    dataRow->setSpacing(5);
    dataRow->addWidget(new IconLabel(AppIcon::wifi, kBlueGrey, kIconSize, m_data));
    dataRow->addWidget(m_text);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_loading);
    row->addWidget(m_error);
    row->addWidget(m_data);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    m_subscription = m_container.listen(deviceNetworkInfoProvider, [this](const auto&) { showValue(); });
    showValue();
}

void AppDeviceNetworkInfoWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag is not reset, so only the first show event of a widget asks for fresh data; later
    // ones keep what the provider holds.
    if (m_refreshRequested)
        return;
    m_refreshRequested = true;
    // Queued, so the provider is invalidated after the show event is over and not in the middle of
    // it. With the widget as context, the call is dropped if the widget is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Set before the provider is invalidated, so that a notification caused by it is no
            // longer held back as loading.
            m_refreshed = true;
            m_container.invalidate(deviceNetworkInfoProvider);
            showValue();
        },
        Qt::QueuedConnection);
}

void AppDeviceNetworkInfoWidget::showValue() {
    const AsyncValue<QStringList> value = m_container.read(deviceNetworkInfoProvider);
    // Until the line has asked for fresh data, what the provider holds is not yet what it shows.
    if (value.isLoading() || !m_refreshed)
        m_shown = Shown::loading;
    else if (value.hasError())
        m_shown = Shown::error;
    else
        m_shown = Shown::data;
    if (m_shown == Shown::data) {
        const QStringList& info = value.value();
        // value(i) gives an empty string when the list is shorter, so a missing entry leaves a gap
        // in the text instead of failing. Double quotes are taken out of the name: "Home" in
        // quotes shows as Home.
        const QString address = info.value(1);
        const QString name = info.value(2).remove(QLatin1Char('"'));
        m_text->setText(name + QStringLiteral(" (") + address + QLatin1Char(')'));
    }
    m_loading->setVisible(m_shown == Shown::loading);
    m_error->setVisible(m_shown == Shown::error);
    m_data->setVisible(m_shown == Shown::data);
}

QString AppDeviceNetworkInfoWidget::text() const {
    // The hidden label keeps its last text, so the state is checked first and an old network is
    // not reported while loading or after an error.
    return m_shown == Shown::data ? m_text->text() : QString();
}

AppDeviceInfoWidget::AppDeviceInfoWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_machineId(smallText(this)) {
    setObjectName(QStringLiteral("appDeviceInfo"));
    m_machineId->setObjectName(QStringLiteral("deviceMachineId"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new IconLabel(AppIcon::phoneAndroid, kBlueGrey, kIconSize, this));
    row->addWidget(m_machineId);
    // The row's own spacing of 5 is added as well, so 7 here makes a gap of 12 before the network
    // line.
    row->addSpacing(12 - row->spacing());
    row->addWidget(new AppDeviceNetworkInfoWidget(container, this));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_subscription = m_container.listen(devicePayloadIdProvider, [this](const auto&) { showValue(); });
    showValue();
}

void AppDeviceInfoWidget::showValue() {
    const auto value = m_container.read(devicePayloadIdProvider);
    // The id is itself optional: a finished read may still hold none, and the text is then empty,
    // as it is while loading or after an error.
    const bool known = !value.isLoading() && !value.hasError() && value.hasValue() && value.value().has_value();
    m_machineId->setText(known ? *value.value() : QString());
}

QString AppDeviceInfoWidget::machineId() const {
    return m_machineId->text();
}

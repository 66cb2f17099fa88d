#include "ui/pages/config/config_notifier.h"

#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"
#include "ui/kit/style.h"

#include <QUrl>

namespace {

// The old server's token must never reach another host.
QCoro::Task<void> applyServer(QString address, int styleId, bool enableOrderOnline,
                              std::optional<RestaurantConfigModel> entry) {
    if (address != LocalStorage::getApiUrl()) {
        auto clearing = LocalStorage::clearLogin();
        co_await clearing;
    }
    LocalStorage::changeServerConfig(address, styleId, enableOrderOnline, std::move(entry));
}

} // namespace

const Provider<std::shared_ptr<Config2Notifier>> configProvider{
    QStringLiteral("configProvider"), [](Ref&) { return std::make_shared<Config2Notifier>(); },
    ProviderLifetime::autoDispose};

void Config2Notifier::init() {
    update([&](ConfigState& loading) { loading.pageState = ConfigPageState::loading; });
    update([&](ConfigState& next) {
        next.pageState = ConfigPageState::normal;
        next.apiUrl = LocalStorage::getApiUrl();
        next.styleIdSelected = LocalStorage::getStyle();
        next.styleIds = CustomStyle::trademark;
        next.enableOrderOnline = LocalStorage::getEnableOrderOnline();
        next.server = ConfigServerRestaurantData::firebase;
    });
}

void Config2Notifier::changeTypeConfig() {
    update([&](ConfigState& next) {
        next.typeConfig = next.typeConfig == TypeConfigPage::chose ? TypeConfigPage::manual : TypeConfigPage::chose;
    });
}

void Config2Notifier::onChangeTag(std::optional<QString> key) {
    update([&](ConfigState& next) { next.tagSelect = std::move(key); });
}

void Config2Notifier::changeKeyword(const QString& text) {
    update([&](ConfigState& next) { next.keyword = text; });
}

void Config2Notifier::onChangeServer(ConfigServerRestaurantData server) {
    update([&](ConfigState& next) { next.server = server; });
}

void Config2Notifier::changeEnableOrderOnline(bool enabled) {
    update([&](ConfigState& next) { next.enableOrderOnline = enabled; });
}

void Config2Notifier::changeStyleSelect(int id) {
    update([&](ConfigState& next) { next.styleIdSelected = id; });
}

QCoro::Task<void> Config2Notifier::onConfirmRestaurantConfig(RestaurantConfigModel entry) {
    auto applying = applyServer(entry.ip, int(entry.style), entry.orderOnline, entry);
    co_await applying;
}

QCoro::Task<std::optional<QString>> Config2Notifier::saveConfigs(QString address) {
    if (auto refusal = checkServerAddress(address))
        co_return refusal;
    auto applying = applyServer(address, state().styleIdSelected, state().enableOrderOnline, std::nullopt);
    co_await applying;
    co_return std::nullopt;
}

std::optional<QString> checkServerAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool plain = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
                       !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
    return plain ? std::nullopt : std::optional<QString>(S::current().invalidServerAddress());
}

QList<RestaurantConfigModel> filterRestaurantConfigs(const QList<RestaurantConfigModel>& configs,
                                                     const std::optional<QString>& tag, const QString& keyword) {
    QList<RestaurantConfigModel> shown;
    const QString wanted = keyword.toLower();
    for (const RestaurantConfigModel& config : configs) {
        if (tag && config.tags != *tag)
            continue;
        if (!wanted.isEmpty() && !config.name.toLower().contains(wanted))
            continue;
        shown.append(config);
    }
    return shown;
}

/*
 * Holds the configuration page's state and applies a chosen or typed server to the local storage.
 * The plain setters change one field through update(), and the widgets listening to the state
 * react. Both ways of applying normalise and check the address, then go through applyOnce, which
 * admits one run at a time, to applyServer, which does the storing. Their result is empty on
 * success and otherwise the text to show.
 */
#include "ui/pages/config/config_notifier.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/storages/local_storage.h"
#include "core/storages/notification_box_provider.h"
#include "ui/kit/style.h"

#include <QUrl>

namespace {

// The old server's token must never reach another host. A failure of the store is logged and given as
// the text to show; notices that cannot be forgotten are logged only, the settings being saved by then.
QCoro::Task<std::optional<QString>> applyServer(QString address, int styleId, bool enableOrderOnline,
                                                std::optional<RestaurantConfigModel> entry,
                                                std::function<void()> forgetServerNotices) {
    bool otherServer = false;
    try {
        // Compared before anything is written, since changeServerConfig replaces the address. The
        // answer is needed again further down for the notices.
        otherServer = address != LocalStorage::getApiUrl();
        if (otherServer) {
            // The sign-in is cleared before the new address is stored. If clearing throws, the
            // catch below is reached with the old address still in place, so the old token is
            // never paired with the new host.
            auto clearing = LocalStorage::clearLogin();
            co_await clearing;
        }
        LocalStorage::changeServerConfig(address, styleId, enableOrderOnline, std::move(entry));
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The server settings were not stored"), std::current_exception());
        co_return S::current().settings_not_saved();
    }
    // The old server's notices name its orders, which mean nothing on the new one.
    if (otherServer && forgetServerNotices) {
        try {
            forgetServerNotices();
        } catch (...) {
            logFailure(lcUi, QStringLiteral("The old server's notices were not forgotten"), std::current_exception());
        }
    }
    co_return std::nullopt;
}

// The callback shares ownership of the box, which therefore lives at least as long as the
// notifier.
std::shared_ptr<ConfigNotifier> makeConfigNotifier(Ref& ref) {
    const std::shared_ptr<NotificationBox> box = ref.read(notificationBoxProvider);
    return std::make_shared<ConfigNotifier>([box] {
        // The box may not be open yet when a server is applied, and it is opened before it is
        // emptied. An exception from either step is caught and logged in applyServer.
        if (!box->isOpen())
            box->open();
        box->clear();
    });
}

} // namespace

const Provider<std::shared_ptr<ConfigNotifier>> configProvider{QStringLiteral("configProvider"), makeConfigNotifier,
                                                               ProviderLifetime::autoDispose};

ConfigNotifier::ConfigNotifier(std::function<void()> forgetServerNotices)
    : m_forgetServerNotices(std::move(forgetServerNotices)) {}

// Loading and normal are set in two updates, so listeners can see both. typeConfig is left alone:
// ManualConfigWidget calls this after it opens, and a reset would take the page back to the list.
void ConfigNotifier::init() {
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

void ConfigNotifier::changeTypeConfig() {
    update([&](ConfigState& next) {
        next.typeConfig = next.typeConfig == TypeConfigPage::chose ? TypeConfigPage::manual : TypeConfigPage::chose;
    });
}

void ConfigNotifier::onChangeTag(std::optional<QString> key) {
    update([&](ConfigState& next) { next.tagSelect = std::move(key); });
}

void ConfigNotifier::changeKeyword(const QString& text) {
    update([&](ConfigState& next) { next.keyword = text; });
}

// Records the choice and loads nothing; ChoseRestaurantWidget listens to this field and changes
// its source.
void ConfigNotifier::onChangeServer(ConfigServerRestaurantData server) {
    update([&](ConfigState& next) { next.server = server; });
}

void ConfigNotifier::changeEnableOrderOnline(bool enabled) {
    update([&](ConfigState& next) { next.enableOrderOnline = enabled; });
}

void ConfigNotifier::changeStyleSelect(int id) {
    update([&](ConfigState& next) { next.styleIdSelected = id; });
}

// The entry is taken by value because a coroutine can outlive its caller's variables. Its address
// is normalised in place, so the entry that is kept carries the same address as the stored
// setting.
QCoro::Task<std::optional<QString>> ConfigNotifier::onConfirmRestaurantConfig(RestaurantConfigModel entry) {
    entry.ip = normaliseServerAddress(entry.ip);
    if (auto refusal = checkServerAddress(entry.ip))
        co_return refusal;
    auto applying = applyOnce(entry.ip, int(entry.style), entry.orderOnline, entry);
    co_return co_await std::move(applying);
}

QCoro::Task<std::optional<QString>> ConfigNotifier::saveConfigs(QString address) {
    address = normaliseServerAddress(address);
    if (auto refusal = checkServerAddress(address))
        co_return refusal;
    // Style and switch are read here, at the start, so changes made to the form while the saving
    // is under way do not get into it.
    auto applying = applyOnce(address, state().styleIdSelected, state().enableOrderOnline, std::nullopt);
    co_return co_await std::move(applying);
}

// Works on m_applying across a suspension, so the caller must keep the notifier alive until the
// task ends, as saveThenLeave does with its shared pointer.
QCoro::Task<std::optional<QString>> ConfigNotifier::applyOnce(QString address, int styleId, bool enableOrderOnline,
                                                              std::optional<RestaurantConfigModel> entry) {
    // One configuration at a time: a second one asked for meanwhile is dropped.
    if (m_applying)
        co_return S::current().settings_being_applied();
    m_applying = true;
    auto applying = applyServer(address, styleId, enableOrderOnline, std::move(entry), m_forgetServerNotices);
    const std::optional<QString> refusal = co_await std::move(applying);
    // Reached after a store failure too, because applyServer turns that into a returned text.
    // Without this reset every later attempt would be refused.
    m_applying = false;
    co_return refusal;
}

bool ConfigNotifier::isOtherServer(const QString& address) {
    try {
        return normaliseServerAddress(address) != LocalStorage::getApiUrl();
    } catch (...) {
        return true;
    }
}

// Blanks go first, as a trailing blank would hide the slash: "x// " becomes "x//", then "x/", then
// "x". An empty text, or one of slashes alone, ends up empty and is refused by checkServerAddress.
QString normaliseServerAddress(const QString& address) {
    QString normalised = address.trimmed();
    while (normalised.endsWith(QLatin1Char('/')))
        normalised.chop(1);
    return normalised;
}

// Expects a normalised address. A host typed without a scheme is refused, while a port or a path
// is accepted. A query or fragment is refused because request paths are joined to the end of the
// address.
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
        // The tag must equal the entry's whole tags text, case included. No tag chosen differs
        // from an empty tag, which would match entries with empty tags.
        if (tag && config.tags != *tag)
            continue;
        // Matches anywhere in the name: "BAR" is lowered to "bar" and finds "Minibar".
        if (!wanted.isEmpty() && !config.name.toLower().contains(wanted))
            continue;
        shown.append(config);
    }
    return shown;
}

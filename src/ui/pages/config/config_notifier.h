#pragma once

#include "base/config/enums.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "models/restaurant_config_model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

enum class ConfigPageState { normal, loading };
// Whether the page offers the restaurant list or the form typed by hand.
enum class TypeConfigPage { chose, manual };

// The configuration page: the list's filter and source, and the values of the manual form.
struct ConfigState {
    QString keyword;
    ConfigPageState pageState = ConfigPageState::normal;
    QString apiUrl;
    int styleIdSelected = 1;
    QList<int> styleIds;
    bool enableOrderOnline = false;
    TypeConfigPage typeConfig = TypeConfigPage::chose;
    std::optional<QString> tagSelect;
    ConfigServerRestaurantData server = ConfigServerRestaurantData::firebase;

    bool operator==(const ConfigState&) const = default;
};

class ConfigNotifier : public Notifier<ConfigState> {
public:
    // forgetServerNotices empties the notification box when another server is applied.
    explicit ConfigNotifier(std::function<void()> forgetServerNotices = {});

    // Reads the stored address, style and online switch into the form, offers every style, and sets the
    // list source back to the main server.
    void init();
    void changeTypeConfig();
    void onChangeTag(std::optional<QString> key);
    void changeKeyword(const QString& text);
    void onChangeServer(ConfigServerRestaurantData server);
    void changeEnableOrderOnline(bool enabled);
    void changeStyleSelect(int id);

    // Switches to the chosen restaurant's server, palette and online switch, keeps the entry and clears the
    // per-order data. A change of server address first forgets the sign-in of the old server. The entry's
    // address passes the same check as a typed one. None when applied, else the text to show.
    QCoro::Task<std::optional<QString>> onConfirmRestaurantConfig(RestaurantConfigModel entry);
    // The same with the manual form's values and the typed address, without an entry. An address that is
    // not a plain http or https address is refused with the returned text and nothing is stored; a failure
    // of the store gives its text.
    QCoro::Task<std::optional<QString>> saveConfigs(QString address);
    // Whether a configuration is being applied; a second one is refused meanwhile.
    bool isApplying() const { return m_applying; }
    // Whether the address names another server than the stored one (a store that cannot be read counts so).
    static bool isOtherServer(const QString& address);

private:
    QCoro::Task<std::optional<QString>> applyOnce(QString address, int styleId, bool enableOrderOnline,
                                                  std::optional<RestaurantConfigModel> entry);

    std::function<void()> m_forgetServerNotices;
    bool m_applying = false;
};

extern const Provider<std::shared_ptr<ConfigNotifier>> configProvider;

// A server address without surrounding blanks and trailing "/", so that paths join it with one "/".
QString normaliseServerAddress(const QString& address);

// Why a typed server address cannot be used; none for an http or https address with a host and without
// user, query or fragment.
std::optional<QString> checkServerAddress(const QString& address);

// The entries of the list with the tag (when one is chosen) whose names hold the keyword, ignoring case;
// in the order given.
QList<RestaurantConfigModel> filterRestaurantConfigs(const QList<RestaurantConfigModel>& configs,
                                                     const std::optional<QString>& tag, const QString& keyword);

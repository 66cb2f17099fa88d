#pragma once

#include "base/config/sell_mode.h"
#include "base/records/date_time.h"
#include "models/check_food_model.h"
#include "models/customer_model.h"
#include "models/image_order_local.h"
#include "models/info_policy_checkout_model.h"
#include "models/order_offline.h"
#include "models/order_time_model.h"
#include "models/product_selecting_model.h"
#include "models/responses/login_response.h"
#include "models/restaurant_config_model.h"

#include <QList>
#include <QString>

#include "base/state/subscription.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SecretStore;
class SettingsStore;
template <typename T>
struct Setting;

// One text written to the store: its key and its UTF-8 text, none to remove it.
struct PendingWrite {
    QString key;
    std::optional<QByteArray> utf8;
};

// Everything the app keeps on the device between runs, over one settings store opened at start-up.
// Getters are synchronous and see every write at once. Writers of the settings file are plain functions
// that return once the value is persisted; writers of secrets are tasks that end when the credential
// store has them. The login token and the payment server's password live in the OS credential store,
// never in the settings file. Every change is announced (listenChanges), so that providers follow the
// settings they read. All operations run on the UI thread; a read-modify-write never pauses in between.
// The secrets are read from the credential store after the settings file is open, without holding up the
// first frame: whatever reads one synchronously runs after secretsRead() has ended (before, it fails).
class LocalStorage {
public:
    // Opens the settings file in the app config folder and starts reading the OS credential store.
    static void open();
    // Opens the given settings file and starts reading the given credential store.
    static void open(QString file, std::shared_ptr<SecretStore> secrets);
    // Opens the settings file in the app config folder and the OS credential store, its secrets read.
    static QCoro::Task<void> initialize();
    // Opens the given settings file with the given credential store (tests, other profiles), its secrets read.
    static QCoro::Task<void> initialize(QString file, std::shared_ptr<SecretStore> secrets);
    // Ends once the secrets of the open settings file are read; fails as their reading failed.
    static QCoro::Task<void> secretsRead();
    // A new device id when none is stored; the Firebase switch on when it is absent.
    static void initializeDeviceConfig();

    static QString getToken();
    static QCoro::Task<void> setToken(QString token);
    static std::optional<LoginResponse> getDataLogin();
    static QCoro::Task<void> setDataLogin(LoginResponse reply);
    static qint64 getKeepRestaurantId();
    static int getTypeOrderWaiter();
    static void setTypeOrderWaiter(int type);
    // The stored order type as a sell mode.
    static SellMode getSellMode();
    static void setSellMode(SellMode mode);
    static QString getApiUrl();
    static void setApiUrl(QString address);
    static std::optional<RestaurantConfigModel> getRestaurantConfig();
    static void setRestaurantConfig(std::optional<RestaurantConfigModel> entry);
    static bool getEnableOrderOnline();
    static void setEnableOrderOnline(bool flag);
    static int getStyle();
    static void changeStyle(int id);
    static QString getLanguageLocal();
    static void setLanguageLocal(QString code);
    static QString getMakeDeviceId();
    static std::optional<qint64> getDeviceId();
    static bool getFirebaseStatus();
    static std::optional<QString> getDeviceAppUpdate();
    static void setDeviceAppUpdate();
    static QString getTelegramTopic();
    static void setTelegramTopic(qint64 restaurantId, qint64 threadId);
    // `now` when no menu load was written yet.
    static DateTime getLastReloadMenu(const DateTime& now);
    static void setLastReloadMenu(const DateTime& now);
    static bool getKdsStatus();
    static qint64 getPortRedis();

    // Forgets the token and the local selections of this server and account but those a pending kitchen send still
    // needs; the login data stays.
    static QCoro::Task<void> logout();
    // Forgets the whole sign-in: the selections of its server and account (as a log-out does), the token, the login
    // data with its secrets and the kept restaurant id.
    static QCoro::Task<void> clearLogin();
    // Resets every per-order key of this server (the checkout aids and the offline snapshots, with those an earlier
    // version kept for any server), and deletes the bill photos it forgets; of the selections, those of this server and
    // account go, but those a pending kitchen send of theirs still needs.
    static void clearCache();
    // Switches to another server: clears the cache of the server left, then keeps its address (also applied to the
    // endpoint table), style (applied to the palette), online-ordering switch and configuration entry (none for an
    // address typed by hand).
    static void changeServerConfig(QString address, int styleId, bool enableOrderOnline,
                                   std::optional<RestaurantConfigModel> entry);
    // Keeps a successful login (also an account switch): its login data, its token, then the order type
    // reset to "at the restaurant". When any of it fails, the former login is put back whole.
    static QCoro::Task<void> saveLogin(LoginResponse reply);

    // Calls `listener` after every change of a setting or secret with its setting's key, and with none
    // when the settings were opened anew (every value may have changed).
    static Subscription listenChanges(std::function<void(const std::optional<QString>& key)> listener);

    // Local selection of dishes per order of this server and account (one key per order; see
    // settings::productsSelectingIn). Each change writes the one order it changes.
    static QList<ProductSelectingModel> getProductsSelecting();
    // The selection of one order; none when it has none.
    static std::optional<ProductSelectingModel> getProductsSelectingOf(qint64 orderId);
    // The key the selection of the order is kept under now.
    static QString productsSelectingKeyOf(qint64 orderId);
    // Forgets the selections kept under the scope (a keptScope(KeptScope::person)) but those a pending kitchen send
    // of that scope still needs, in one transaction.
    static void forgetSelections(const QString& scope);
    // The orders of this server and account whose selection is kept for a pending kitchen send.
    static QList<qint64> keptSelectionOrders();
    // Moves the selections earlier versions kept for any server and account into this server and account's; a list
    // that does not read stays (logged).
    static void moveEarlierSelections();
    static void addProductsSelecting(qint64 orderId, ProductModel product);
    static void updateProductsSelecting(qint64 orderId, ProductModel product,
                                        std::optional<QString> note = std::nullopt,
                                        std::optional<qint64> quantity = std::nullopt);
    static void removeProductsSelecting(qint64 orderId, ProductModel product);
    static void deleteProductsSelecting(qint64 orderId, ProductModel product);
    static void deleteOrder(qint64 orderId);
    // After a kitchen send: the sent units leave the lines of their dish in the order's selection, the line with
    // the note they went with first (dishes added since stay, a line raised since keeps what is above the sent
    // quantity, also when its note was edited), the sent lines lose their check marks and `alsoWrite` is written
    // (the pending send's record), in one transaction.
    static void settleSentSelection(qint64 orderId, QList<ProductModel> sent, QList<PendingWrite> alsoWrite = {});
    // The records of changes whose outcome is not settled, as JSON text under their keys
    // (settings::pendingChangeIn): reading fails when the store cannot be read; writes go in one transaction.
    static std::optional<QByteArray> pendingChangeText(const QString& key);
    // The keys of such records that begin with the prefix.
    static QStringList pendingChangeKeys(const QString& prefix);
    static void writePendingChanges(const QList<PendingWrite>& writes);
    // Whose a thing the device keeps of an order is: the server's (every account on it sees it, as a reported
    // payment) or one person's on that server (a dish selection, a pending change).
    enum class KeptScope { server, person };
    // The short digest that the keys of such things carry now: the server, and the account for a person's.
    static QString keptScope(KeptScope scope);
    // Both digests at one moment.
    struct KeptScopes {
        QString server;
        QString person;
        bool operator==(const KeptScopes&) const = default;
    };
    // The scopes chosen now, whatever a pin says: the server that requests go to and the account they go as.
    static KeptScopes chosenScopes();
    // While one lives, keptScope gives the scopes it holds: what a change writes when its reply comes or it is
    // answered lands where it was made, whatever account or server was chosen meanwhile. Held only between two
    // awaits, never across one.
    class ScopePin {
    public:
        explicit ScopePin(const KeptScopes& scopes);
        ~ScopePin();
        ScopePin(const ScopePin&) = delete;
        ScopePin& operator=(const ScopePin&) = delete;

    private:
        std::optional<KeptScopes> m_previous;
    };
    // The server and account that changes made now belong to (keptScope(KeptScope::person)).
    static QString pendingChangeScope();
    static void updateProductSelectingReloadMenu(QList<ProductModel> products);

    // The checkout aids below are this server's orders' (keptScope(KeptScope::server)): read, written and removed on
    // the server current now alone.
    // Dish check marks.
    static QList<CheckFoodModel> getCheckFoods();
    // The key the check marks are kept under now.
    static QString checkFoodsKey();
    static void updateCheckFoods(qint64 orderId, qint64 productId, bool fromProcessOrder = false);
    static void updateCheckFoodForProducts(qint64 orderId, QList<ProductModel> products);
    static void deleteCheckFoodByOrder(qint64 orderId);

    // Bill photos; never fail.
    static QList<ImageOrderLocal> getAllImageOrder();
    static QList<ImageNoteLocal> getImageByOrder(qint64 orderId);
    static void updateImageByOrder(qint64 orderId, QList<ImageNoteLocal> images);
    static void deleteImageByOrder(qint64 orderId);

    // Checkout aids that are only read and removed.
    static QList<OrderTimeModel> getOrderTimes();
    static QList<InfoPolicyCheckoutModel> getPolicyCheckout();
    static void deleteCustomerRating(qint64 orderId);
    static void deleteOrderTime(qint64 orderId);
    static void deletePolicy(qint64 orderId);

    // Offline snapshots, this server's orders' like the checkout aids; never fail. A new snapshot replaces that of
    // its order and drops those older than a day before it. It goes under the server of `scope` (a
    // keptScope(KeptScope::server)), the current one when none is given.
    static QList<OrderOffline> getOrderOffline();
    static void updateOrderOffline(OrderOffline snapshot, std::optional<QString> scope = std::nullopt);
    // The key the snapshots are kept under now.
    static QString orderOfflineKey();

private:
    static SettingsStore& prefs();
    static QString chosenScope(KeptScope scope);
    static QList<CustomerRatingSaveLocal> getCustomerRatingSave();
};

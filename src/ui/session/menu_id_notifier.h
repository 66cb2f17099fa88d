#pragma once

#include "base/async/clock.h"
#include "base/async/generation.h"
#include "base/async/worker_threads.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/network/app_exception.h"
#include "core/network/repositories/category_repository.h"
#include "core/network/repositories/product_repository.h"
#include "ui/session/menu_id_state.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// The restaurant's menu for the waiter's screens: loads it, hides the internal-use entries while the
// waiter-code lock is on, and holds the visible section, the filters and the reload-in-foreground flag.
class MenuIdNotifier : public Notifier<MenuIdState> {
public:
    MenuIdNotifier(std::shared_ptr<CategoryRepository> categories, std::shared_ptr<ProductRepository> products,
                   WorkerStart worker, std::shared_ptr<Clock> clock, std::function<void()> logout);

    // (Re)loads the whole menu and re-bases the stored selections of every order on it. The replies are read
    // and the lists and catalog made on a worker thread; the result is swapped in on the UI thread. Never
    // fails: a failure ends in errorLoading with its text (and logs the user out when the back end refused
    // the login as expired). When runs overlap, only the newest one writes the state and the stored values; a result
    // that comes back after the notifier is gone is dropped.
    QCoro::Task<void> init();
    // A reload nobody at this screen asked for: while a menu is shown it stays shown (no loading state) and
    // the new one replaces it when it arrives, keeping the visible section, the search text and the tag where
    // the new menu still has them. Without a shown menu, as init. Failures as init.
    QCoro::Task<void> reloadInBackground();
    // Whether a load has started, whether it has ended or not.
    bool loadStarted() const { return !m_loads.isCurrent(0); }

    // The first shown product with that id.
    std::optional<ProductModel> getProductById(qint64 id) const;
    QList<TagProductModel> getTags() const { return state().tags; }
    void updateCategoryViewId(qint64 id);
    std::optional<qint64> categoryIdView() const { return state().categoryIdView; }
    // Where the category bar shows the entry of `id`, given the bar's largest scroll offset.
    double getPositionCategoryScroll(double maxExtent, qint64 id) const;
    void updateReloadWhenHiddenApp(bool value);
    bool getCheckReloadWhenHiddenApp() const { return state().checkReloadWhenHiddenApp; }

    // Each filter operation switches the other two filters off.
    void changeSearch(QString text);
    void changeTagSelect(std::optional<TagProductModel> tag);
    void changeOnlyDishOrderCurrent();
    bool getOnlyDishOrderCurrent() const { return state().onlyDishOrderCurrent; }
    // Flips the waiter-code lock and shows or hides the internal-use entries; the filters stay.
    void changeIgnoreCheckCodeWaiter();

private:
    // init, or with `behind` the reload behind the shown menu.
    QCoro::Task<void> load(bool behind);
    // The shown lists and their catalog from the raw ones, by the lock.
    static MenuIdState withLockApplied(MenuIdState state);
    // Shows the failure's text; an expired login also logs the user out.
    void failLoad(LocalText text, CallOutcome outcome);

    std::shared_ptr<CategoryRepository> m_categories;
    std::shared_ptr<ProductRepository> m_products;
    WorkerStart m_worker;
    std::shared_ptr<Clock> m_clock;
    Generation m_loads;
    // Logs the user out when a load finds the login expired.
    std::function<void()> m_logout;
};

// Lives while something holds or follows it (the home page while it shows the menu); a new one starts
// with the lock on and no filters.
extern const Provider<std::shared_ptr<MenuIdNotifier>> menuIdProvider;

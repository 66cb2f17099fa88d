#include "ui/session/menu_id_notifier.h"

#include "base/async/clock_provider.h"
#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "base/text/language.h"
#include "core/network/app_exception.h"
#include "core/storages/local_storage.h"
#include "ui/session/menu_build.h"
#include "ui/session/widget_services.h"

#include <QCoro/QCoroFuture>

#include <algorithm>

const Provider<std::shared_ptr<MenuIdNotifier>> menuIdProvider{
    QStringLiteral("menuIdProvider"),
    [](Ref& ref) {
        return std::make_shared<MenuIdNotifier>(ref.read(categoryRepositoryProvider),
                                                ref.read(productRepositoryProvider), ref.read(workerStartProvider),
                                                ref.read(clockProvider), [&container = ref.container()] {
                                                    if (const auto logout = container.read(logoutActionProvider))
                                                        logout();
                                                });
    },
    ProviderLifetime::autoDispose};

namespace {

// A load that cannot go on, with the catalogue's message to show.
struct MenuNotLoaded {
    LocalText::Message reason;
};

bool hasSection(const QList<CategoryModel>& categories, qint64 id) {
    return std::any_of(categories.cbegin(), categories.cend(), [id](const CategoryModel& category) {
        return category.id == id || std::any_of(category.children.cbegin(), category.children.cend(),
                                                [id](const SubCategoryModel& child) { return child.id == id; });
    });
}

// Whether the build holds the very lists the state shows (and was made from), so the state can keep them.
bool sameMenu(const MenuBuild& build, const MenuIdState& shown) {
    return shown.pageState == MenuIdPageState::normal && shown.ignoreCheckCodeWaiter == build.unlocked &&
           build.rawCategories == shown.rawCategories && build.rawProducts == shown.rawProducts &&
           build.subCategories == shown.subCategories && build.shown.categories == shown.categories &&
           build.shown.products == shown.products;
}

// The selected tag as the new menu has it; none when the tag left.
std::optional<TagProductModel> tagIn(const QList<TagProductModel>& tags, const std::optional<TagProductModel>& tag) {
    if (!tag)
        return std::nullopt;
    const auto found =
        std::find_if(tags.cbegin(), tags.cend(), [&tag](const TagProductModel& each) { return each.id == tag->id; });
    if (found == tags.cend())
        return std::nullopt;
    return *found;
}

} // namespace

MenuIdNotifier::MenuIdNotifier(std::shared_ptr<CategoryRepository> categories,
                               std::shared_ptr<ProductRepository> products, WorkerStart worker,
                               std::shared_ptr<Clock> clock, std::function<void()> logout)
    : m_categories(std::move(categories)), m_products(std::move(products)), m_worker(std::move(worker)),
      m_clock(std::move(clock)), m_logout(std::move(logout)) {}

QCoro::Task<void> MenuIdNotifier::init() {
    return load(false);
}

QCoro::Task<void> MenuIdNotifier::reloadInBackground() {
    return load(state().pageState == MenuIdPageState::normal);
}

QCoro::Task<void> MenuIdNotifier::load(bool behind) {
    const auto flag = disposalFlag();
    const Generation::Token run = m_loads.next();
    if (!behind)
        update([&](MenuIdState& loading) { loading.pageState = MenuIdPageState::loading; });

    std::optional<LocalText> failure;
    CallOutcome outcome = CallOutcome::refused;
    try {
        auto categoryRequest = m_categories->getCategory();
        CategoryResponse categoryReply = co_await std::move(categoryRequest);
        if (flag.isDisposed() || !m_loads.isCurrent(run))
            co_return;
        if (categoryReply.data.data.isEmpty())
            throw MenuNotLoaded{&S::error_category_not_set};

        auto productRequest = m_products->getProductByCategory(std::nullopt);
        ProductResponse productReply = co_await std::move(productRequest);
        if (flag.isDisposed() || !m_loads.isCurrent(run))
            co_return;
        QList<ProductModel> products = std::move(productReply.data.data).value_or(QList<ProductModel>());
        if (products.isEmpty())
            throw MenuNotLoaded{&S::error_products_not_set};

        // The lists and the catalog are made away from the UI thread; only the swap happens here. A reload behind
        // the menu also learns there whether it brought the very menu already shown.
        QFuture<std::pair<MenuBuild, bool>> building =
            runOnWorker(m_worker, [categories = std::move(categoryReply.data.data), products = std::move(products),
                                   unlocked = state().ignoreCheckCodeWaiter, language = AppLanguageUtils::languageKey(),
                                   shown = behind ? std::optional<MenuIdState>(state()) : std::nullopt]() mutable {
                MenuBuild build = buildMenu(std::move(categories), std::move(products), unlocked, language);
                if (!shown || !sameMenu(build, *shown))
                    return std::pair(std::move(build), false);
                // The shown menu stays: this copy of it is freed here, not on the UI thread.
                return std::pair(MenuBuild(), true);
            });
        const auto [build, sameAsShown] = co_await building;
        if (flag.isDisposed() || !m_loads.isCurrent(run))
            co_return;

        // Re-based on the selections as they are now, so a dish added during the load is kept. The store tells
        // every failure of it with one message.
        try {
            LocalStorage::updateProductSelectingReloadMenu(sameAsShown ? state().rawProducts : build.rawProducts);
        } catch (const AppException&) {
            throw MenuNotLoaded{&S::error_reload_menu_check_product_selecting};
        }
        LocalStorage::setLastReloadMenu(m_clock->now());
        if (sameAsShown) {
            // The shown lists and catalog stay, so nothing built from them is built again; the tags are the reply's.
            update([&](MenuIdState& next) {
                next.tags = categoryReply.data.tags.value_or(QList<TagProductModel>());
                next.tagSelect = tagIn(next.tags, next.tagSelect);
            });
            co_return;
        }

        // The former menu is freed on a worker thread as well, once the new one has replaced it everywhere.
        MenuIdState former = state();
        MenuIdState next = former;
        next.pageState = MenuIdPageState::normal;
        next.rawCategories = build.rawCategories;
        next.rawProducts = build.rawProducts;
        next.subCategories = build.subCategories;
        next.tags = categoryReply.data.tags.value_or(QList<TagProductModel>());
        if (behind) {
            // The waiter stays where they were in the menu, as far as the new one allows.
            if (!next.categoryIdView || !hasSection(build.rawCategories, *next.categoryIdView))
                next.categoryIdView = build.firstSection;
            next.tagSelect = tagIn(next.tags, next.tagSelect);
        } else {
            next.categoryIdView = build.firstSection;
            next.keywordSearch.clear();
            next.tagSelect.reset();
        }
        // The lock changed while the menu was made: the shown lists follow it now.
        if (next.ignoreCheckCodeWaiter != build.unlocked) {
            setState(withLockApplied(std::move(next)));
        } else {
            next.categories = build.shown.categories;
            next.products = build.shown.products;
            next.catalog = build.shown.catalog;
            setState(std::move(next));
        }
        runOnWorker(m_worker, [former = std::move(former)]() mutable { former = MenuIdState(); });
    } catch (const MenuNotLoaded& refusal) {
        failure = LocalText(refusal.reason);
    } catch (const AppException& error) {
        failure = LocalText(error.messageError);
        outcome = error.outcome;
    } catch (...) {
        failure = LocalText(exceptionText(std::current_exception()));
    }
    if (failure && !flag.isDisposed() && m_loads.isCurrent(run))
        failLoad(*failure, outcome);
}

void MenuIdNotifier::failLoad(LocalText text, CallOutcome outcome) {
    update([&](MenuIdState& next) {
        next.pageState = MenuIdPageState::errorLoading;
        next.errorMessage = std::move(text);
    });
    if (outcome == CallOutcome::loginExpired)
        m_logout();
}

MenuIdState MenuIdNotifier::withLockApplied(MenuIdState state) {
    ShownMenu shown =
        shownMenu(state.rawCategories, state.rawProducts, state.ignoreCheckCodeWaiter, AppLanguageUtils::languageKey());
    state.categories = std::move(shown.categories);
    state.products = std::move(shown.products);
    state.catalog = std::move(shown.catalog);
    return state;
}

std::optional<ProductModel> MenuIdNotifier::getProductById(qint64 id) const {
    const auto& products = state().products;
    const auto found = std::find_if(products.cbegin(), products.cend(),
                                    [id](const ProductModel& product) { return product.id == id; });
    if (found == products.cend())
        return std::nullopt;
    return *found;
}

void MenuIdNotifier::updateCategoryViewId(qint64 id) {
    update([&](MenuIdState& next) { next.categoryIdView = id; });
}

double MenuIdNotifier::getPositionCategoryScroll(double maxExtent, qint64 id) const {
    const MenuIdState& menu = state();
    const qsizetype entries = menu.categories.size() + menu.subCategories.size();
    // Without entries the bar has nowhere to go; the division below would give no number.
    if (entries == 0)
        return 0;
    qsizetype position = 0;
    const auto walk = [&] {
        for (const CategoryModel& category : menu.categories) {
            ++position;
            if (category.id == id)
                return;
            for (const SubCategoryModel& child : category.children) {
                ++position;
                if (child.id == id)
                    return;
            }
        }
    };
    walk();
    if (position == 1)
        return 0;
    return double(position) * (maxExtent / double(entries));
}

void MenuIdNotifier::updateReloadWhenHiddenApp(bool value) {
    update([&](MenuIdState& next) { next.checkReloadWhenHiddenApp = value; });
}

void MenuIdNotifier::changeSearch(QString text) {
    update([&](MenuIdState& next) {
        next.keywordSearch = std::move(text);
        next.tagSelect.reset();
        next.onlyDishOrderCurrent = false;
    });
}

void MenuIdNotifier::changeTagSelect(std::optional<TagProductModel> tag) {
    update([&](MenuIdState& next) {
        next.keywordSearch.clear();
        next.tagSelect = std::move(tag);
        next.onlyDishOrderCurrent = false;
    });
}

void MenuIdNotifier::changeOnlyDishOrderCurrent() {
    update([&](MenuIdState& next) {
        next.keywordSearch.clear();
        next.tagSelect.reset();
        next.onlyDishOrderCurrent = !next.onlyDishOrderCurrent;
    });
}

void MenuIdNotifier::changeIgnoreCheckCodeWaiter() {
    MenuIdState next = state();
    next.ignoreCheckCodeWaiter = !next.ignoreCheckCodeWaiter;
    setState(withLockApplied(std::move(next)));
}

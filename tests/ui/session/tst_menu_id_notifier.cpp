/*
 * Runs MenuIdNotifier against scripted repositories and checks the menu state it ends up with. A
 * Fixture builds a provider container whose overrides lead to its two scripts, its logout counter
 * and its worker switch; a test queues replies, starts a load, then compares the state, the call
 * counts or the cart in LocalStorage. Replies must be queued before the call that takes them,
 * because a call that finds its queue empty fails the test. Gates hold back a reply and heldBuilds
 * holds back a build, so a test can act in the middle of a load in a fixed order. LocalStorage and
 * the settings under it are shared between the test functions, so what one stores has to be reset
 * for the next.
 */
#include "menu_test_data.h"
#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/gate.h"
#include "support/test_registry.h"

#include "base/async/worker_threads.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/network/app_exception.h"
#include "core/storages/local_storage.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/widget_services.h"

#include <QCoro/QCoroSignal>
#include <QScopeGuard>

#include <deque>
#include <functional>
#include <vector>

using namespace zanthor::test;
using namespace zanthor::test::menu;

// Lets CallOutcome be the type of a QTest data column. The macro specialises a Qt template, so it
// has to stand at global scope, before the unnamed namespace opens.
Q_DECLARE_METATYPE(CallOutcome)

namespace {

// Opens when released; a scripted reply waits on it.
// The replies of one repository call after another: each waits for its gate when it has one, then answers
// its reply or throws its failure text as an AppException of its outcome.
template <typename Reply>
struct Script {
    // A step with neither failure nor gate answers its reply at once. The gate is shared with the
    // test, which keeps its own handle to open it later.
    struct Step {
        Reply reply;
        std::optional<QString> failure;
        std::shared_ptr<Gate> gate;
        // Read only when failure is set; a step that answers a reply ignores it.
        CallOutcome outcome = CallOutcome::refused;
    };
    // Taken from the front, in the order of the calls. A test may also push to the front when a
    // later load will ask before an earlier one.
    std::deque<Step> steps;
    // Counts calls, not answers: a call still waiting at its gate or one without a script is
    // included.
    int calls = 0;

    // Not a coroutine itself: the count and the removal from the queue happen during the call. A
    // step therefore belongs to the call that came first, even if its gate opens after that of a
    // later call.
    QCoro::Task<Reply> next() {
        ++calls;
        if (steps.empty()) {
            QTest::qFail("a call that the test did not script", __FILE__, __LINE__);
            // qFail only records the failure and returns, so the caller still needs a task. It
            // gets one that throws, which ends the load through its error path instead of letting
            // it go on with an empty reply.
            return answer(Step{{}, QStringLiteral("unscripted"), {}});
        }
        Step step = steps.front();
        steps.pop_front();
        return answer(std::move(step));
    }

private:
    // Takes the step by value so that it lives in the coroutine frame; the queue entry is already
    // gone when a gate opens.
    static QCoro::Task<Reply> answer(Step step) {
        // The signal is not repeated for a late listener. Waiting for a gate that opened before
        // the call would hang, so an open gate is passed without waiting.
        if (step.gate && !step.gate->isOpen()) {
            auto opening = qCoro(step.gate.get(), &Gate::opened);
            co_await opening;
        }
        // Thrown inside the coroutine, the exception is kept in the task and comes out at the
        // caller's co_await, as a failed network call's would.
        if (step.failure) {
            AppException failure;
            failure.messageError = *step.failure;
            failure.outcome = step.outcome;
            throw failure;
        }
        co_return step.reply;
    }
};

// Borrows the script instead of owning it, so the test can add steps and read the call count while
// the notifier uses the repository. The script must outlive it.
class FakeCategories : public CategoryRepository {
public:
    explicit FakeCategories(Script<CategoryResponse>& script) : m_script(script) {}
    QCoro::Task<CategoryResponse> getCategory() override { return m_script.next(); }

private:
    Script<CategoryResponse>& m_script;
};

class FakeProducts : public ProductRepository {
public:
    explicit FakeProducts(Script<ProductResponse>& script) : m_script(script) {}
    // The category id is ignored: the answer depends on the position in the script alone.
    QCoro::Task<ProductResponse> getProductByCategory(std::optional<qint64>) override { return m_script.next(); }

private:
    Script<ProductResponse>& m_script;
};

// The order of the members matters. The overrides capture this and refer to the scripts, the
// counter and heldBuilds, so these are declared before the container and destroyed after it;
// holder and notifier come last and go first. For the same reason a Fixture must stay where it was
// built and not be copied or moved.
struct Fixture {
    Script<CategoryResponse> categories;
    Script<ProductResponse> products;
    int logouts = 0;
    // While holding, the menu's builds wait here until the test runs them; otherwise they run on the pool.
    bool holding = false;
    // Jobs in the order in which the loads handed them over. They are destroyed with the fixture,
    // so a test that runs one later has to move it out first.
    std::vector<std::function<void()>> heldBuilds;
    ProviderContainer container{{
        override(workerStartProvider,
                 [this](Ref&) {
                     // The switch is read when a job is handed over, not when the provider is
                     // built. A test can set holding after constructing the fixture, as long as it
                     // does so before the load.
                     return WorkerStart([this](std::function<void()> job) {
                         if (holding)
                             heldBuilds.push_back(std::move(job));
                         else
                             globalPoolWorker()(std::move(job));
                     });
                 }),
        override(categoryRepositoryProvider,
                 [this](Ref&) -> std::shared_ptr<CategoryRepository> {
                     return std::make_shared<FakeCategories>(categories);
                 }),
        override(
            productRepositoryProvider,
            [this](Ref&) -> std::shared_ptr<ProductRepository> { return std::make_shared<FakeProducts>(products); }),
        override(logoutActionProvider, [this](Ref&) { return std::function<void()>([this] { ++logouts; }); }),
    }};
    // Keeps the menu alive for the whole test, as the home page does.
    Subscription holder = container.listen(menuIdProvider, [](const auto&) {});
    // Read after the subscription above exists, so this is the instance that the subscription
    // keeps alive.
    std::shared_ptr<MenuIdNotifier> notifier = container.read(menuIdProvider);

    // Scripts one load that answers these lists.
    void answer(const QString& categoryText, const QString& productText, std::shared_ptr<Gate> productGate = {}) {
        categories.steps.push_back({categoryReply(menu::categories(categoryText)), {}, {}});
        products.steps.push_back({productReply(dishes(productText)), {}, std::move(productGate)});
    }
    void load() { wait(notifier->init()); }
    const MenuIdState& state() const { return notifier->state(); }
};

} // namespace

class MenuIdNotifierTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_settings.reopen(); }
    // QTest calls this before each test function and again before each of its data rows, so a cart
    // cached by one row does not reach the next.
    void init() { LocalStorage::clearCache(); }

    void initialState() {
        // A state built by hand, without a notifier: it pins the defaults and their text form.
        // Only parts of the text are compared, so fields between them can change without touching
        // this test.
        const MenuIdState state;
        QCOMPARE(state.pageState, MenuIdPageState::loading);
        QVERIFY(state.toString().startsWith(QStringLiteral("MenuIdState(rawCategories: [], rawProducts: [], ")));
        QVERIFY(state.toString().contains(QStringLiteral("pageState: MenuIdPageState.loading, keywordSearch: , ")));
        QVERIFY(state.toString().endsWith(QStringLiteral("errorMessage: Error, checkReloadWhenHiddenApp: false)")));
    }

    // Notation: "1:2,3;4" is category 1 with sub-categories 2 and 3, then category 4 without any.
    // "20@2!" is product 20 in category 2, and the mark makes it internal, which hides it while
    // the menu is locked.
    void internalUse_data() {
        QTest::addColumn<QString>("categoryText");
        QTest::addColumn<QString>("productText");
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<QString>("shownCategories");
        QTest::addColumn<QString>("shownProducts");
        // The first section follows the menu as loaded, before hiding. With "1;2" and only
        // internal products in 1, the shown list is "2" but the section is still 1; with "1:2,3;4"
        // it is the sub-category 2.
        QTest::addColumn<qint64>("firstSection");

        QTest::newRow("childless category without products shows") << "1;2"
                                                                   << "20@2" << false << "1;2"
                                                                   << "20" << 1LL;
        QTest::newRow("childless category of internal products hides") << "1;2"
                                                                       << "10@1!;11@1!;20@2" << false << "2"
                                                                       << "20" << 1LL;
        QTest::newRow("one ordinary product keeps it, the internal one hides") << "1"
                                                                               << "10@1!;11@1" << false << "1"
                                                                               << "11" << 1LL;
        // Products are hidden by their own mark, not by their category. Both sub-categories hold
        // only internal products, so category 1 disappears, yet its ordinary product 10 stays in
        // the list and the result is "10,40".
        QTest::newRow("internal sub-categories hide the category despite its own products")
            << "1:2,3;4"
            << "20@2!;30@3!;10@1;40@4" << false << "4"
            << "10,40" << 2LL;
        // Having no products is not a reason to hide. Sub-category 2 goes because its one product
        // is internal, 3 stays because it is empty, and 1 stays because 3 does, even though no
        // product is shown.
        QTest::newRow("a sub-category without products keeps the category") << "1:2,3"
                                                                            << "20@2!" << false << "1:3"
                                                                            << "" << 2LL;
        QTest::newRow("unlocked shows everything") << "1:2,3;4"
                                                   << "20@2!;30@3!;40@4!" << true << "1:2,3;4"
                                                   << "20,30,40" << 2LL;
    }
    void internalUse() {
        QFETCH(QString, categoryText);
        QFETCH(QString, productText);
        QFETCH(bool, unlocked);
        Fixture fx;
        // The menu starts locked and this call toggles it. Doing it before the load also shows
        // that a load leaves the lock as it is.
        if (unlocked)
            fx.notifier->changeIgnoreCheckCodeWaiter();
        fx.answer(categoryText, productText);
        fx.load();
        QCOMPARE(fx.state().pageState, MenuIdPageState::normal);
        // QTEST fetches the expected value from the named column itself, which is why the shown
        // columns have no QFETCH above.
        QTEST(categoriesText(fx.state().categories), "shownCategories");
        QTEST(idsText(fx.state().products), "shownProducts");
        // The raw lists keep what the lock hides, so the lock can be turned without asking the
        // server again.
        QCOMPARE(categoriesText(fx.state().rawCategories), categoryText);
        QCOMPARE(idsText(fx.state().rawProducts), idsText(dishes(productText)));
        QTEST(fx.state().categoryIdView.value_or(-1), "firstSection");
        QCOMPARE(fx.state().ignoreCheckCodeWaiter, unlocked);
    }

    // One load is scripted and the lock is turned twice after it. A further repository call would
    // find an empty script and fail, so the lists must be rebuilt from what is already in the
    // state.
    void lockToggleShowsAndHidesAtOnce() {
        Fixture fx;
        fx.answer(QStringLiteral("1:2,3;4"), QStringLiteral("20@2!;30@3;40@4"));
        fx.load();
        fx.notifier->changeTagSelect(tag(1, QStringLiteral("Cay")));
        // A product hidden by the lock cannot be found by its id either. Sub-category 2 held only
        // product 20, so it is hidden too and "1:2,3;4" shows as "1:3;4".
        QVERIFY(!fx.notifier->getProductById(20));
        QCOMPARE(categoriesText(fx.state().categories), QStringLiteral("1:3;4"));

        fx.notifier->changeIgnoreCheckCodeWaiter();
        QCOMPARE(categoriesText(fx.state().categories), QStringLiteral("1:2,3;4"));
        QCOMPARE(fx.notifier->getProductById(20).value().id, 20LL);
        QCOMPARE(fx.state().tagSelect->id, 1LL);

        fx.notifier->changeIgnoreCheckCodeWaiter();
        QCOMPARE(idsText(fx.state().products), QStringLiteral("30,40"));
        QCOMPARE(fx.state().tagSelect->id, 1LL);
    }

    // No load is needed: the provider follows the notifier's flag, not the menu's contents.
    void waiterCodeQuestionFollowsTheMenuLock() {
        Fixture fx;
        QCOMPARE(fx.container.read(ignoreCheckCodeWaiterProvider), false);
        fx.notifier->changeIgnoreCheckCodeWaiter();
        QCOMPARE(fx.container.read(ignoreCheckCodeWaiterProvider), true);
    }

    // Search, tag and current order exclude one another, and choosing one resets the other two.
    // The lock is independent and leaves them alone. Operations are written "name:argument".
    void filters_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<qint64>("tagId"); // -1: none
        QTest::addColumn<bool>("current");

        QTest::newRow("search clears the tag") << "tag"
                                               << "search:bo"
                                               << "bo" << -1LL << false;
        QTest::newRow("search clears the current order") << "current"
                                                         << "search:bo"
                                                         << "bo" << -1LL << false;
        // Even an empty search counts as choosing the search: the tag is cleared although nothing
        // is searched for.
        QTest::newRow("empty search clears the others") << "tag"
                                                        << "search:"
                                                        << "" << -1LL << false;
        QTest::newRow("tag clears the search") << "search"
                                               << "tag:2"
                                               << "" << 2LL << false;
        QTest::newRow("tag clears the current order") << "current"
                                                      << "tag:2"
                                                      << "" << 2LL << false;
        QTest::newRow("no tag clears the tag") << "tag"
                                               << "tag:"
                                               << "" << -1LL << false;
        QTest::newRow("current order clears search") << "search"
                                                     << "current"
                                                     << "" << -1LL << true;
        QTest::newRow("current order clears the tag") << "tag"
                                                      << "current"
                                                      << "" << -1LL << true;
        QTest::newRow("current order toggles off") << "current"
                                                   << "current"
                                                   << "" << -1LL << false;
        QTest::newRow("lock keeps the search") << "search"
                                               << "lock"
                                               << "pho" << -1LL << false;
        QTest::newRow("lock keeps the current order") << "current"
                                                      << "lock"
                                                      << "" << -1LL << true;
    }
    void filters() {
        QFETCH(QString, start);
        QFETCH(QString, operation);
        Fixture fx;
        const auto run = [&](const QString& step) {
            // Gives what follows the first colon, or an empty text when there is none. "tag:2"
            // gives "2" and selects tag 2, while "tag:" gives an empty text and selects no tag.
            const QString argument = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("search")))
                fx.notifier->changeSearch(argument);
            else if (step.startsWith(QLatin1String("tag")))
                fx.notifier->changeTagSelect(argument.isEmpty() ? std::nullopt
                                                                : std::optional(tag(argument.toLongLong(), argument)));
            else if (step == QLatin1String("current"))
                fx.notifier->changeOnlyDishOrderCurrent();
            else if (step == QLatin1String("lock"))
                fx.notifier->changeIgnoreCheckCodeWaiter();
        };
        // The short names of the start column become full operations here. Without this a start of
        // "search" would run an empty search, and the row would begin with no filter to clear.
        run(start == QLatin1String("search") ? QStringLiteral("search:pho")
            : start == QLatin1String("tag")  ? QStringLiteral("tag:1")
                                             : start);
        // Nothing is loaded in this test, so the filters are checked as plain state on an empty
        // menu.
        run(operation);
        QTEST(fx.state().keywordSearch, "keyword");
        QTEST(fx.state().tagSelect ? fx.state().tagSelect->id : -1, "tagId");
        QTEST(fx.state().onlyDishOrderCurrent, "current");
        QCOMPARE(fx.notifier->getOnlyDishOrderCurrent(), fx.state().onlyDishOrderCurrent);
    }

    void reloadClearsSearchAndTagOnly() {
        Fixture fx;
        // Three equal loads, one per stage below. The stages are separate because search, tag and
        // current order clear each other and could not be set together before a single load.
        fx.answer(QStringLiteral("1"), QStringLiteral("10@1"));
        fx.answer(QStringLiteral("1"), QStringLiteral("10@1"));
        fx.answer(QStringLiteral("1"), QStringLiteral("10@1"));
        fx.notifier->changeIgnoreCheckCodeWaiter();
        fx.notifier->changeSearch(QStringLiteral("pho"));
        fx.notifier->updateReloadWhenHiddenApp(true);
        fx.load();
        QCOMPARE(fx.state().keywordSearch, QString());
        QCOMPARE(fx.state().ignoreCheckCodeWaiter, true);
        QCOMPARE(fx.notifier->getCheckReloadWhenHiddenApp(), true);

        fx.notifier->changeTagSelect(tag(1, QStringLiteral("Cay")));
        fx.load();
        QVERIFY(!fx.state().tagSelect);

        fx.notifier->changeOnlyDishOrderCurrent();
        fx.load();
        QCOMPARE(fx.state().onlyDishOrderCurrent, true);
    }

    // The waiter stands in section 3 when the reload starts. "1:2;4" no longer has it, so the
    // place falls back to the first section of the new menu, 2.
    void aReloadBehindTheMenuKeepsThePlace_data() {
        QTest::addColumn<QString>("newCategories");
        QTest::addColumn<bool>("tagStays");
        QTest::addColumn<QString>("search");
        QTest::addColumn<qint64>("section");
        QTest::newRow("section and tag still there") << QStringLiteral("1:2,3;4") << true << QString() << 3LL;
        QTest::newRow("section and tag gone") << QStringLiteral("1:2;4") << false << QString() << 2LL;
        QTest::newRow("a search") << QStringLiteral("1:2,3;4") << true << QStringLiteral("pho") << 3LL;
    }
    // A reload behind the shown menu never leaves it; the new menu replaces it with the waiter's section, search
    // and tag kept where the new menu still has them.
    void aReloadBehindTheMenuKeepsThePlace() {
        QFETCH(QString, newCategories);
        QFETCH(bool, tagStays);
        QFETCH(QString, search);
        QFETCH(qint64, section);
        Fixture fx;
        // Written out instead of calling answer(), which scripts a reply without tags.
        fx.categories.steps.push_back({categoryReply(categories(QStringLiteral("1:2,3;4")),
                                                     QList<TagProductModel>{tag(5, QStringLiteral("Cay"))}),
                                       {},
                                       {}});
        fx.products.steps.push_back({productReply(dishes(QStringLiteral("10@2;11@3;12@4"))), {}, {}});
        fx.load();
        // The first load leaves the menu at section 2, so 3 differs from the default and shows
        // whether the place was really kept.
        fx.notifier->updateCategoryViewId(3);
        // Either a search or a tag, since setting one would clear the other.
        if (search.isEmpty())
            fx.notifier->changeTagSelect(tag(5, QStringLiteral("Cay")));
        else
            fx.notifier->changeSearch(search);

        QList<TagProductModel> newTags;
        // Same id, new name. The selection is matched by id and taken over from the new reply, so
        // the name checked at the end must be the new one.
        if (tagStays)
            newTags << tag(5, QStringLiteral("Cay nhiều"));
        const auto gate = std::make_shared<Gate>();
        fx.categories.steps.push_back({categoryReply(categories(newCategories), newTags), {}, {}});
        fx.products.steps.push_back({productReply(dishes(QStringLiteral("10@2;12@4;13@1"))), {}, gate});
        int pageChanges = 0;
        // Counts page changes during the reload, so a short flicker to loading and back is seen as
        // well as the final state. The subscription has to stay in scope to keep counting.
        const Subscription following =
            fx.notifier->listen(&MenuIdState::pageState, [&pageChanges](MenuIdPageState) { ++pageChanges; });
        auto loading = settleLater(fx.notifier->reloadInBackground());
        // The reload is now waiting for its products, and the old lists must still be shown.
        QCOMPARE(idsText(fx.state().products), QStringLiteral("10,11,12"));
        gate->open();
        QTRY_VERIFY(loading->done);

        QCOMPARE(pageChanges, 0);
        QCOMPARE(fx.state().pageState, MenuIdPageState::normal);
        QCOMPARE(idsText(fx.state().products), QStringLiteral("10,12,13"));
        QCOMPARE(fx.notifier->categoryIdView(), std::optional<qint64>(section));
        QCOMPARE(fx.state().keywordSearch, search);
        // In the search row the new menu has the tag, but none was selected before, so none may
        // appear.
        const bool tagSelected = tagStays && search.isEmpty();
        QCOMPARE(bool(fx.state().tagSelect), tagSelected);
        if (tagSelected)
            QCOMPARE(fx.state().tagSelect->name, QStringLiteral("Cay nhiều"));
    }

    // Without a menu on screen (the first load, or after a failure) the reload shows that it loads, and its
    // failure shows as any load's.
    void aReloadBehindNoMenuOrFailingShowsItself() {
        Fixture fx;
        const auto unreachable = std::make_shared<Gate>();
        // Only the categories are scripted: their failure ends the load before it asks for
        // products.
        fx.categories.steps.push_back({{}, QStringLiteral("Mất mạng"), unreachable});
        auto first = settleLater(fx.notifier->reloadInBackground());
        QCOMPARE(fx.state().pageState, MenuIdPageState::loading);
        unreachable->open();
        QTRY_VERIFY(first->done);
        QCOMPARE(fx.state().pageState, MenuIdPageState::errorLoading);

        // After a failure there is no shown menu to stay behind, so this reload has to go back to
        // loading first.
        const auto gate = std::make_shared<Gate>();
        fx.answer(QStringLiteral("1"), QStringLiteral("10@1"), gate);
        auto again = settleLater(fx.notifier->reloadInBackground());
        QCOMPARE(fx.state().pageState, MenuIdPageState::loading);
        gate->open();
        QTRY_VERIFY(again->done);
        QCOMPARE(fx.state().pageState, MenuIdPageState::normal);

        // Now a menu is on screen and the reload fails. The error page replaces it, but product 10
        // stays in the state.
        fx.categories.steps.push_back({{}, QStringLiteral("Máy chủ lỗi"), {}});
        wait(fx.notifier->reloadInBackground());
        QCOMPARE(fx.state().pageState, MenuIdPageState::errorLoading);
        QCOMPARE(fx.state().errorMessage.text(), QStringLiteral("Máy chủ lỗi"));
        QCOMPARE(idsText(fx.state().products), QStringLiteral("10"));
    }

    void aReloadBehindTheSameMenuKeepsItsLists_data() {
        QTest::addColumn<QString>("newProducts");
        QTest::addColumn<QString>("newTag");
        QTest::addColumn<bool>("lockTurned");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("shown");
        const QString menu = QStringLiteral("10@1;11@2;12@2!");
        QTest::newRow("the same menu") << menu << QStringLiteral("Cay") << false << true << QStringLiteral("10,11");
        QTest::newRow("the same menu, the lock turned before")
            << menu << QStringLiteral("Cay") << true << true << QStringLiteral("10,11,12");
        QTest::newRow("the same dishes, a tag renamed")
            << menu << QStringLiteral("Cay nhiều") << false << true << QStringLiteral("10,11");
        QTest::newRow("a dish more") << QStringLiteral("10@1;11@2;12@2!;13@1") << QStringLiteral("Cay") << false
                                     << false << QStringLiteral("10,11,13");
        // The shown ids are "10,11" before and after, yet product 10 moved from category 1 to 2.
        // Comparing ids alone would wrongly keep the old lists.
        QTest::newRow("a dish moved") << QStringLiteral("10@2;11@2;12@2!") << QStringLiteral("Cay") << false << false
                                      << QStringLiteral("10,11");
    }
    // A reload behind the menu that brings the menu already shown keeps the shown lists and their catalog, so
    // what the screens built from them is not built again; any change of the dishes replaces them, and the tags
    // are the reply's either way.
    void aReloadBehindTheSameMenuKeepsItsLists() {
        QFETCH(QString, newProducts);
        QFETCH(QString, newTag);
        QFETCH(bool, lockTurned);
        QFETCH(bool, kept);
        QFETCH(QString, shown);
        Fixture fx;
        const auto reply = [&fx](const QString& products, const QString& tagName) {
            fx.categories.steps.push_back(
                {categoryReply(categories(QStringLiteral("1;2")), QList<TagProductModel>{tag(5, tagName)}), {}, {}});
            fx.products.steps.push_back({productReply(dishes(products)), {}, {}});
        };
        reply(QStringLiteral("10@1;11@2;12@2!"), QStringLiteral("Cay"));
        fx.load();
        if (lockTurned)
            fx.notifier->changeIgnoreCheckCodeWaiter();
        // The stored dish is in each of the menus, so a reload that keeps the lists and one that
        // replaces them must both leave it in the cart.
        LocalStorage::addProductsSelecting(7, dish(11, 2));
        // The copy shares its list buffers with the state and keeps them alive. That makes the
        // pointer comparison below reliable: a new list cannot be given the address of a freed old
        // one.
        const MenuIdState before = fx.state();

        reply(newProducts, newTag);
        wait(fx.notifier->reloadInBackground());

        QCOMPARE(fx.state().pageState, MenuIdPageState::normal);
        QCOMPARE(fx.state().catalog == before.catalog, kept);
        // QList is implicitly shared, so equal data pointers mean the same buffer, not just equal
        // contents. constData is used because a non-const access could detach the list and change
        // the address.
        QCOMPARE(fx.state().products.constData() == before.products.constData(), kept);
        QCOMPARE(fx.state().rawProducts.constData() == before.rawProducts.constData(), kept);
        QCOMPARE(idsText(fx.state().rawProducts), idsText(dishes(newProducts)));
        QCOMPARE(idsText(fx.state().products), shown);
        QCOMPARE(fx.state().catalog->products().size(), fx.state().products.size());
        QCOMPARE(fx.notifier->getTags().size(), 1);
        QCOMPARE(fx.notifier->getTags().first().name, newTag);
        // The waiter's cart keeps its dish, which every one of these menus has.
        QCOMPARE(idsText(LocalStorage::getProductsSelecting().value(0).products), QStringLiteral("11"));
    }

    // The first reply has a tag and the second has none. Tags are replaced by each successful
    // load, not collected over several.
    void tagsOfTheReply() {
        Fixture fx;
        fx.categories.steps.push_back(
            {categoryReply(categories(QStringLiteral("1")), QList<TagProductModel>{tag(3, QStringLiteral("Chay"))}),
             {},
             {}});
        fx.products.steps.push_back({productReply(dishes(QStringLiteral("10@1"))), {}, {}});
        fx.answer(QStringLiteral("1"), QStringLiteral("10@1"));
        fx.load();
        QCOMPARE(fx.notifier->getTags().size(), 1);
        fx.load();
        QVERIFY(fx.notifier->getTags().isEmpty());
    }

    void failedLoadKeepsThePreviousMenu_data() {
        QTest::addColumn<QString>("categoryText");
        QTest::addColumn<QString>("productText");
        QTest::addColumn<QString>("serverFailure");
        QTest::addColumn<CallOutcome>("outcome");
        QTest::addColumn<QString>("message");
        // Counts from the start of the test, including the successful first load. 1 means that the
        // failing load stopped at the categories, 2 that it went on to the products.
        QTest::addColumn<int>("productCalls");
        QTest::addColumn<int>("logouts");

        const CallOutcome refused = CallOutcome::refused;
        QTest::newRow("no categories") << ""
                                       << ""
                                       << "" << refused << S::current().error_category_not_set() << 1 << 0;
        QTest::newRow("no products") << "1"
                                     << ""
                                     << "" << refused << S::current().error_products_not_set() << 2 << 0;
        QTest::newRow("server failure") << "1"
                                        << ""
                                        << "Không thể kết nối tới máy chủ" << refused << "Không thể kết nối tới máy chủ"
                                        << 1 << 0;
        const QString expired = QStringLiteral("Thời gian đăng nhập đã hết, vui lòng đăng xuất và đăng nhập lại.");
        QTest::newRow("expired login logs out") << "1"
                                                << "" << expired << CallOutcome::loginExpired << expired << 1 << 1;
        // The kind decides, not the words: the back end's own text of a 401, and a refusal that quotes them.
        const QString ownText = QStringLiteral("Phiên làm việc đã hết hạn");
        QTest::newRow("expired login in other words logs out")
            << "1"
            << "" << ownText << CallOutcome::loginExpired << ownText << 1 << 1;
        QTest::newRow("a refusal with the words of an expired login stays")
            << "1"
            << "" << expired << refused << expired << 1 << 0;
    }
    void failedLoadKeepsThePreviousMenu() {
        QFETCH(QString, categoryText);
        QFETCH(QString, productText);
        QFETCH(QString, serverFailure);
        QFETCH(CallOutcome, outcome);
        Fixture fx;
        fx.answer(QStringLiteral("1;2"), QStringLiteral("10@1;20@2"));
        fx.load();
        // A successful load would clear this search, so finding it afterwards shows that a failed
        // one does not touch the filters.
        fx.notifier->changeSearch(QStringLiteral("pho"));
        const MenuIdState before = fx.state();

        fx.categories.steps.push_back({categoryReply(categories(categoryText)),
                                       serverFailure.isEmpty() ? std::nullopt : std::optional(serverFailure),
                                       {},
                                       outcome});
        // Products are scripted only for the row that gets that far: empty categories and a server
        // failure both end the load before the second call.
        if (!categoryText.isEmpty() && serverFailure.isEmpty())
            fx.products.steps.push_back({productReply(dishes(productText)), {}, {}});
        fx.load();

        // The whole state is compared with the one before, changed in just two fields, so any
        // other field touched by the failed load shows up.
        MenuIdState expected = before;
        expected.pageState = MenuIdPageState::errorLoading;
        QFETCH(QString, message);
        QCOMPARE(fx.state().errorMessage.text(), message);
        // Taken over from the actual state because its text has already been compared above.
        expected.errorMessage = fx.state().errorMessage;
        QCOMPARE(fx.state(), expected);
        QTEST(fx.products.calls, "productCalls");
        QTEST(fx.logouts, "logouts");
    }

    // The failure kept in the state reads in the language shown: a message of the catalogue follows a switch, the
    // server's text stays as it came.
    void aLoadFailureReadsInTheLanguageShown_data() {
        QTest::addColumn<QString>("categoryText");
        QTest::addColumn<QString>("serverFailure");
        QTest::addColumn<bool>("follows");
        QTest::newRow("no categories") << ""
                                       << "" << true;
        QTest::newRow("no products") << "1"
                                     << "" << true;
        QTest::newRow("server failure") << "1"
                                        << "Không thể kết nối tới máy chủ" << false;
    }
    void aLoadFailureReadsInTheLanguageShown() {
        QFETCH(QString, categoryText);
        QFETCH(QString, serverFailure);
        QFETCH(bool, follows);
        // Fixes the language in which the failure arises, so that the text kept for comparison is
        // the Vietnamese one.
        S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
        Fixture fx;
        fx.categories.steps.push_back({categoryReply(categories(categoryText)),
                                       serverFailure.isEmpty() ? std::nullopt : std::optional(serverFailure),
                                       {},
                                       CallOutcome::refused});
        if (!categoryText.isEmpty() && serverFailure.isEmpty())
            fx.products.steps.push_back({productReply(dishes(QString())), {}, {}});
        fx.load();
        QCOMPARE(fx.state().pageState, MenuIdPageState::errorLoading);
        const QString vietnamese = fx.state().errorMessage.text();
        // A failing QCOMPARE returns from the function at once. The guard, set before the switch,
        // restores the language on that way out too, so later tests do not run in English.
        const auto back = qScopeGuard([] { S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt}); });
        S::load(Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
        // The same stored failure is read twice, without a new load in between. A catalogue
        // message must therefore be looked up when the text is asked for, not when the failure is
        // stored.
        QCOMPARE(fx.state().errorMessage.text() != vietnamese, follows);
        if (!follows)
            QCOMPARE(fx.state().errorMessage.text(), serverFailure);
    }

    // The cart is adjusted to the new menu: a known dish takes the new price but keeps its count
    // and note, and a dish that the menu lacks, such as 99, is dropped. The cart has to be read
    // after the wait; writing back a copy taken at the start would lose dish 11 and bring order 8
    // back.
    void rebaseKeepsWhatChangedDuringTheLoad() {
        Fixture fx;
        ProductModel stored = dish(10, 1, QStringLiteral("Phở bò cũ"));
        stored.unitPrice = QStringLiteral("50000");
        LocalStorage::addProductsSelecting(7, stored);
        LocalStorage::updateProductsSelecting(7, stored, QStringLiteral("ít hành"), 2);
        LocalStorage::addProductsSelecting(7, dish(99, 1));
        LocalStorage::addProductsSelecting(8, dish(10, 1));

        const auto gate = std::make_shared<Gate>();
        fx.answer(QStringLiteral("1"), QStringLiteral("10@1;11@1"), gate);
        // Changes the scripted reply in place. This has to come before init(), which takes the
        // step out of the queue.
        fx.products.steps.front().reply.data.data->first().unitPrice = QStringLiteral("65000");
        auto loading = settleLater(fx.notifier->init());
        QCOMPARE(fx.state().pageState, MenuIdPageState::loading);
        // While the menu loads: a waiter adds a dish to order 7, order 8 is sent to the kitchen.
        LocalStorage::addProductsSelecting(7, dish(11, 1));
        LocalStorage::deleteOrder(8);
        gate->open();
        QTRY_VERIFY(loading->done);

        const QList<ProductSelectingModel> entries = LocalStorage::getProductsSelecting();
        // Order 8 was deleted during the load, so order 7 is the one entry left.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].orderId, 7LL);
        QCOMPARE(idsText(entries[0].products), QStringLiteral("10,11"));
        QCOMPARE(entries[0].products[0].unitPrice, QStringLiteral("65000"));
        QCOMPARE(entries[0].products[0].numberSelecting, 2LL);
        QCOMPARE(entries[0].products[0].noteForProcessOrder, std::optional<QString>(QStringLiteral("ít hành")));
        QCOMPARE(entries[0].products[1].numberSelecting, 1LL);
    }

    void unreadableSelectionsFailTheLoad() {
        Fixture fx;
        m_settings.store(QStringLiteral("last_reload_menu"), QStringLiteral("2026-12-01 08:00:00.000"));
        // An object where a list is expected, so the stored cart cannot be read.
        m_settings.store(QStringLiteral("products_selecting_key"), QStringLiteral("{\"7\": []}"));
        fx.answer(QStringLiteral("1"), QStringLiteral("10@1"));
        fx.load();
        QCOMPARE(fx.state().pageState, MenuIdPageState::errorLoading);
        QCOMPARE(fx.state().errorMessage.text(), S::current().error_reload_menu_check_product_selecting());
        // The load fails before its lists reach the state, and the stored time of the last reload
        // also stays as it was, so a failed load does not pass for a finished one.
        QVERIFY(fx.state().rawProducts.isEmpty());
        QCOMPARE(LocalStorage::getLastReloadMenu(DateTime::local(2026, 12, 14, 8, 0)).toText(),
                 QStringLiteral("2026-12-01 08:00:00.000"));
        // The settings outlive this test, so a readable empty list replaces the broken value
        // before the next test loads a menu.
        m_settings.store(QStringLiteral("products_selecting_key"), QStringLiteral("[]"));
    }

    void onlyTheNewestLoadWrites() {
        Fixture fx;
        const auto gate = std::make_shared<Gate>();
        // Here the gate is on the categories: the older load stops at its first call and has not
        // yet asked for products.
        fx.categories.steps.push_back({categoryReply(categories(QStringLiteral("1"))), {}, gate});
        fx.products.steps.push_back({productReply(dishes(QStringLiteral("10@1"))), {}, {}});
        auto older = settleLater(fx.notifier->init());

        // The older load has already taken its categories step, so this one goes to the newer
        // load.
        fx.categories.steps.push_back({categoryReply(categories(QStringLiteral("2"))), {}, {}});
        // The newer load's products come first, and the older one's after them.
        fx.products.steps.push_front({productReply(dishes(QStringLiteral("20@2"))), {}, {}});
        fx.load();
        QCOMPARE(categoriesText(fx.state().categories), QStringLiteral("2"));

        // Makes the newest state differ from a freshly loaded one. If the older load wrote
        // anything, the search or the lists would change and the comparison below would fail.
        fx.notifier->changeSearch(QStringLiteral("bo"));
        const MenuIdState newest = fx.state();
        gate->open();
        QTRY_VERIFY(older->done);
        QCOMPARE(fx.state(), newest);
        // The one call is the newer load's. The older one gives up as soon as its categories
        // arrive, and its scripted products stay unused.
        QCOMPARE(fx.products.calls, 1);
    }

    // Each load's lists are made on a worker; whichever build ends last, the newest load is the one shown.
    void theNewestLoadWinsWhicheverBuildEndsFirst_data() {
        QTest::addColumn<bool>("olderEndsFirst");
        QTest::newRow("the older build ends first") << true;
        QTest::newRow("the older build ends last") << false;
    }
    void theNewestLoadWinsWhicheverBuildEndsFirst() {
        QFETCH(bool, olderEndsFirst);
        Fixture fx;
        fx.holding = true;
        fx.answer(QStringLiteral("1"), QStringLiteral("10@1"));
        fx.answer(QStringLiteral("2"), QStringLiteral("20@2;21@2"));
        auto older = settleLater(fx.notifier->init());
        // Waiting for each build to be held before starting the next load fixes the order: index 0
        // is the older load's build and index 1 the newer's.
        QTRY_COMPARE(fx.heldBuilds.size(), size_t(1));
        auto newer = settleLater(fx.notifier->init());
        QTRY_COMPARE(fx.heldBuilds.size(), size_t(2));
        QCOMPARE(fx.state().pageState, MenuIdPageState::loading);

        // Takes both jobs out and leaves the fixture's list empty; the test then runs them itself,
        // in the order that the row asks for.
        const std::vector<std::function<void()>> builds = std::exchange(fx.heldBuilds, {});
        builds[olderEndsFirst ? 0 : 1]();
        // The first load must have ended completely before the second build runs. Otherwise the
        // continuations of both could still end in either order.
        QTRY_VERIFY((olderEndsFirst ? older : newer)->done);
        builds[olderEndsFirst ? 1 : 0]();
        QTRY_VERIFY(older->done && newer->done);

        QCOMPARE(fx.state().pageState, MenuIdPageState::normal);
        QCOMPARE(categoriesText(fx.state().categories), QStringLiteral("2"));
        QCOMPARE(idsText(fx.state().products), QStringLiteral("20,21"));
        // The catalog is checked as well as the lists, because a catalog left over from the older
        // build would show category 1 beside the products of 2.
        QVERIFY(fx.state().catalog);
        QCOMPARE(idsText(fx.state().catalog->products()), QStringLiteral("20,21"));
        QCOMPARE(fx.state().catalog->sections().size(), 1);
        QCOMPARE(fx.state().catalog->sections().first().id, 2LL);
    }

    // The lock flipped while the lists were made: what is shown follows the lock as it is now.
    void aLockFlippedDuringTheBuildIsFollowed() {
        Fixture fx;
        fx.holding = true;
        fx.answer(QStringLiteral("1:2,3;4"), QStringLiteral("20@2!;30@3;40@4"));
        auto loading = settleLater(fx.notifier->init());
        QTRY_COMPARE(fx.heldBuilds.size(), size_t(1));
        // The held job was handed over while the menu was locked. Followed blindly, that lock
        // would give "1:3;4" and "30,40"; the flip has to bring back sub-category 2 and product
        // 20, in the catalog too.
        fx.notifier->changeIgnoreCheckCodeWaiter();
        fx.heldBuilds.front()();
        QTRY_VERIFY(loading->done);
        QCOMPARE(categoriesText(fx.state().categories), QStringLiteral("1:2,3;4"));
        QCOMPARE(idsText(fx.state().products), QStringLiteral("20,30,40"));
        QCOMPARE(idsText(fx.state().catalog->products()), QStringLiteral("20,30,40"));
    }

    // A build that ends after the menu is gone (the home page closed, the session ended) is dropped.
    void aBuildEndingAfterTheMenuIsGoneIsDropped() {
        m_settings.store(QStringLiteral("last_reload_menu"), QStringLiteral("2026-12-01 08:00:00.000"));
        LocalStorage::addProductsSelecting(7, dish(10, 1, QStringLiteral("Phở bò cũ")));
        // On the heap, so that the test can destroy the fixture in the middle of a load.
        auto fx = std::make_unique<Fixture>();
        fx->holding = true;
        fx->answer(QStringLiteral("1"), QStringLiteral("10@1"));
        auto loading = settleLater(fx->notifier->init());
        QTRY_COMPARE(fx->heldBuilds.size(), size_t(1));
        // Moved out first, because the list of held jobs is destroyed together with the fixture.
        const std::function<void()> build = std::move(fx->heldBuilds.front());
        fx.reset();

        build();
        // The load still has to end instead of hanging, even though its notifier is gone.
        QTRY_VERIFY(loading->done);
        QCOMPARE(LocalStorage::getLastReloadMenu(DateTime::local(2026, 12, 14, 8, 0)).toText(),
                 QStringLiteral("2026-12-01 08:00:00.000"));
        // The new menu has product 10 under another name. The old name in the cart shows that the
        // late build wrote nothing there, just as the time of the last reload above is unchanged.
        QCOMPARE(LocalStorage::getProductsSelecting().value(0).products.value(0).name, QStringLiteral("Phở bò cũ"));
    }

    void positionCategoryScroll_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<double>("position");
        // Bar: A (a1, a2), B; a + b = 2 + 2 entries over an extent of 400.
        QTest::newRow("first category") << 1LL << 0.0;
        // Four entries share the extent, so one is worth 400 / 4 = 100: the first sub-category
        // lies two entries in, the second three.
        QTest::newRow("its first sub-category") << 11LL << 200.0;
        QTest::newRow("its second sub-category") << 12LL << 300.0;
        QTest::newRow("second category") << 2LL << 400.0;
        // An id that the menu lacks is not an error; it gives the full extent, the same as the
        // last category.
        QTest::newRow("unknown id") << 99LL << 400.0;
    }
    void positionCategoryScroll() {
        QFETCH(qint64, id);
        Fixture fx;
        // One product is enough for the test, but none would not do: a load without products ends
        // in an error. The categories without products still count as entries.
        fx.answer(QStringLiteral("1:11,12;2"), QStringLiteral("110@11"));
        fx.load();
        QTEST(fx.notifier->getPositionCategoryScroll(400, id), "position");
    }

    void positionCategoryScrollWithoutMenu() {
        Fixture fx;
        // Without a load the bar has no entries to divide the extent by, and the position is
        // expected to be 0.
        QCOMPARE(fx.notifier->getPositionCategoryScroll(400, 1), 0.0);
    }

    void visibleSection() {
        Fixture fx;
        // No menu is loaded, so 42 matches no category. The id is stored as given, without a check
        // against the menu.
        fx.notifier->updateCategoryViewId(42);
        QCOMPARE(fx.notifier->categoryIdView(), std::optional<qint64>(42));
    }

private:
    // Starts the task and lets it run on the event loop; done says when it has ended.
    static std::shared_ptr<Settled<void>> settleLater(QCoro::Task<void> task) {
        auto settled = std::make_shared<Settled<void>>();
        m_running.push_back(finish(std::move(task), settled));
        return settled;
    }
    // Both parameters are taken by value because the coroutine outlives the call that started it.
    // If the task throws, co_await passes the exception on and done stays false, so a test waiting
    // for it times out.
    static QCoro::Task<void> finish(QCoro::Task<void> task, std::shared_ptr<Settled<void>> into) {
        co_await task;
        into->done = true;
    }

    // One settings store for the whole class, which is why tests that store special values have to
    // think of those after them.
    TemporarySettings m_settings;
    // Static because settleLater is static. Holds the tasks beyond the test that started them;
    // ended ones are not removed.
    static inline std::vector<QCoro::Task<void>> m_running;
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
ZANTHOR_TEST(MenuIdNotifierTest)
#include "tst_menu_id_notifier.moc"

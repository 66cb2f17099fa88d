// The menu of a large restaurant (5 000 dishes in 200 categories, Vietnamese names with marks, tags and
// combos): parsing its replies, turning the parsed replies into a ready product list, one search
// keystroke, and one "+" on a dish. Beside the keystroke, the same search done dish by dish in every
// section with the plain product search, as a list that filters each section's dishes on each keystroke.
#include "base/state/provider_container.h"
#include "core/platform/secret_store.h"
#include "core/storages/local_storage.h"
#include "ui/pages/menu/menu_sections_model.h"
#include "ui/session/menu_id_notifier.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The name lists below have 10, 10, 10 and 5 entries, and 10 * 10 * 10 * 5 = 5000, so the plain
// dish names do not repeat. More dishes than this would start the names over.
constexpr int kDishes = 5000;
constexpr int kCategories = 200;
constexpr int kTags = 12;

// makeDishes picks from this list, kMeats and kWays with % 10 and from kSizes with % 5. Shortening
// a list without changing those numbers would index past its end.
const QStringList kDishKinds{QStringLiteral("Phở"),  QStringLiteral("Bún"),  QStringLiteral("Cơm"),
                             QStringLiteral("Gỏi"),  QStringLiteral("Chả"),  QStringLiteral("Lẩu"),
                             QStringLiteral("Bánh"), QStringLiteral("Cháo"), QStringLiteral("Miến"),
                             QStringLiteral("Nem")};
const QStringList kMeats{QStringLiteral("bò"), QStringLiteral("gà"),     QStringLiteral("heo"), QStringLiteral("tôm"),
                         QStringLiteral("cá"), QStringLiteral("mực"),    QStringLiteral("vịt"), QStringLiteral("cua"),
                         QStringLiteral("ốc"), QStringLiteral("đậu phụ")};
const QStringList kWays{QStringLiteral("tái"),        QStringLiteral("nướng"),    QStringLiteral("xào sả ớt"),
                        QStringLiteral("chiên giòn"), QStringLiteral("hấp gừng"), QStringLiteral("kho tộ"),
                        QStringLiteral("rim mặn"),    QStringLiteral("luộc"),     QStringLiteral("trộn"),
                        QStringLiteral("sốt me")};
const QStringList kSizes{QStringLiteral("nhỏ"), QStringLiteral("vừa"), QStringLiteral("lớn"),
                         QStringLiteral("đặc biệt"), QStringLiteral("thập cẩm")};

// Every fifth category has three sub-categories; the dishes go round the sections.
QList<CategoryModel> makeCategories() {
    QList<CategoryModel> categories;
    // Sub-category ids start far above the category ids 1 to 200, because both kinds end up as
    // section ids in one list and must not meet.
    qint64 subId = 10000;
    for (int c = 0; c < kCategories; ++c) {
        CategoryModel category;
        category.id = c + 1;
        category.title = QStringLiteral("Món %1 đặc sắc %2").arg(kDishKinds[c % kDishKinds.size()]).arg(c + 1);
        if (c % 5 == 0) {
            for (int s = 0; s < 3; ++s) {
                SubCategoryModel sub;
                sub.id = subId++;
                sub.title = QStringLiteral("%1 %2").arg(category.title, kMeats[s]);
                category.children.append(sub);
            }
        }
        categories.append(category);
    }
    return categories;
}

// A category with children is represented by its children and does not appear itself. With 200
// categories, 40 of them have three children each, so the result is 160 + 120 = 280 ids, in menu
// order.
QList<qint64> sectionIds(const QList<CategoryModel>& categories) {
    QList<qint64> ids;
    for (const CategoryModel& category : categories) {
        if (category.children.isEmpty())
            ids.append(category.id);
        for (const SubCategoryModel& sub : category.children)
            ids.append(sub.id);
    }
    return ids;
}

// The digits of the index choose the name: i = 1234 takes kind 4, meat 3, way 2 and size 1, which
// gives "Chả tôm xào sả ớt vừa". Nothing is random, so every run measures the same menu.
QList<ProductModel> makeDishes(const QList<CategoryModel>& categories) {
    const QList<qint64> sections = sectionIds(categories);
    QList<ProductModel> dishes;
    for (int i = 0; i < kDishes; ++i) {
        ProductModel dish;
        dish.id = i + 1;
        dish.name = QStringLiteral("%1 %2 %3 %4")
                        .arg(kDishKinds[i % 10], kMeats[(i / 10) % 10], kWays[(i / 100) % 10], kSizes[(i / 1000) % 5]);
        // Forty price steps, from 35000 to 230000.
        dish.unitPrice = QString::number(35000 + (i % 40) * 5000);
        dish.unit = QStringLiteral("phần");
        dish.printerType = i % 3;
        dish.tax = JsonValue(Json(8));
        // 5000 dishes over 280 sections leave 18 dishes in each of the first 240 sections and 17
        // in the others, so no section is empty.
        dish.categoryId = sections[i % sections.size()];
        dish.image = QStringLiteral("https://cdn.example.vn/menu/%1.jpg").arg(i + 1);
        QList<qint64> tags;
        // A dish has 0 to 3 tags. The step of 5 keeps them distinct within the 12 tags: i = 7 gets
        // 8, 1 and 6.
        for (int t = 0; t < i % 4; ++t)
            tags.append((i + t * 5) % kTags + 1);
        dish.tags = tags;
        dish.internalUse = i % 97 == 0;
        // One dish in 25, 200 in all, is a combo whose description is a JSON list of its parts
        // instead of HTML. The part ids are those of the next three dishes, wrapped to stay within
        // 1 to 5000: i = 4999 refers to 2, 1 and so on only through the remainder, never to an id
        // beyond the menu. The last part has no quantity, so readers also meet an absent field.
        if (i % 25 == 0) {
            dish.name = QStringLiteral("Combo %1 %2").arg(kDishKinds[i % 10], kSizes[i % 5]);
            dish.description = QStringLiteral("[{\"id\": %1, \"name\": \"Món chính\", \"quantity\": 1}, "
                                              "{\"id\": %2, \"name\": \"Món phụ\", \"quantity\": 2}, "
                                              "{\"id\": %3, \"name\": \"Trà đá\"}]")
                                   .arg((i + 1) % kDishes + 1)
                                   .arg((i + 2) % kDishes + 1)
                                   .arg((i + 3) % kDishes + 1);
        } else {
            dish.description = QStringLiteral("<p>Nấu theo công thức gia truyền, dùng nóng.</p>");
        }
        dishes.append(dish);
    }
    return dishes;
}

// Holds the same menu both as reply text, for the parsing benchmark, and as records, for the
// repositories and the plain search. The texts are written from the records, so the two forms
// agree.
struct Replies {
    std::string categoryText;
    std::string productText;
    CategoryResponse categories;
    ProductResponse products;
    // The same menu with one price changed, so that each load is a new menu.
    ProductResponse changedProducts;

    Replies() {
        categories.data.status = 200;
        categories.data.data = makeCategories();
        QList<TagProductModel> tags;
        for (int t = 1; t <= kTags; ++t)
            tags.append(TagProductModel{t, QStringLiteral("Nhãn %1").arg(t), QStringLiteral("Tag %1").arg(t), {}});
        categories.data.tags = tags;
        products.data.status = 200;
        products.data.data = makeDishes(categories.data.data);
        // The copy is separate once written to, so products and the text made from it below keep
        // the old price. Only the dish at index 2500 differs, going from 135000 to 99000.
        changedProducts = products;
        (*changedProducts.data.data)[kDishes / 2].unitPrice = QStringLiteral("99000");
        categoryText = recordToJson(categories).dump();
        productText = recordToJson(products).dump();
    }
};

// Built once, on first use, and const because the benchmarks and both repositories share it.
const Replies& replies() {
    static const Replies instance;
    return instance;
}

// Repositories that answer the parsed replies at once, the products alternating between the two menus.
class ReadyCategories : public CategoryRepository {
public:
    QCoro::Task<CategoryResponse> getCategory() override { co_return replies().categories; }
};

class ReadyProducts : public ProductRepository {
public:
    // The count starts at 0 in each repository object, so even calls give the plain menu and odd
    // calls the one with the changed price.
    QCoro::Task<ProductResponse> getProductByCategory(std::optional<qint64>) override {
        co_return (m_calls++ % 2 == 0) ? replies().products : replies().changedProducts;
    }

private:
    int m_calls = 0;
};

// The order of the members matters: container comes before what is read from it, and model before
// the subscription whose callback writes to it, so that following is destroyed before model. The
// callback captures this, so a Menu has to stay where it was built.
struct Menu {
    QTemporaryDir dir;
    ProviderContainer container{{
        override(categoryRepositoryProvider,
                 [](Ref&) -> std::shared_ptr<CategoryRepository> { return std::make_shared<ReadyCategories>(); }),
        override(productRepositoryProvider,
                 [](Ref&) -> std::shared_ptr<ProductRepository> { return std::make_shared<ReadyProducts>(); }),
    }};
    Subscription holder = container.listen(menuIdProvider, [](const auto&) {});
    std::shared_ptr<MenuIdNotifier> notifier = container.read(menuIdProvider);
    MenuSectionsModel model;
    Subscription following = notifier->listen([this](const MenuIdState& state) { model.applyState(state); });

    Menu() {
        QCoro::waitFor(LocalStorage::initialize(dir.filePath(QStringLiteral("settings.sqlite3")),
                                                std::make_shared<MemorySecretStore>()));
        // The geometry is set ahead of the first load, so the states that reach applyState find a
        // width to lay out for.
        model.setGeometry({.width = 900, .cellRatio = 2.2, .titleHeight = 32, .tailHeight = 600});
        load();
    }
    // The fake replies are ready, so the load ends before init() returns.
    void load() { QCoro::waitFor(notifier->init()); }
};

// One iteration goes from both texts to both records by way of a Json tree. The replies are
// fetched before the loop, so making them is not timed.
void BM_ParseMenuReplies(benchmark::State& state) {
    const Replies& texts = replies();
    for (auto _ : state) {
        benchmark::DoNotOptimize(recordFromJson<CategoryResponse>(Json::parse(texts.categoryText)));
        benchmark::DoNotOptimize(recordFromJson<ProductResponse>(Json::parse(texts.productText)));
    }
}
BENCHMARK(BM_ParseMenuReplies)->Unit(benchmark::kMillisecond);

// The constructor has already loaded the menu once, so this measures reloads. The states a load
// publishes go on to the model through the subscription in Menu, not just to the notifier.
void BM_ParsedRepliesToReadyList(benchmark::State& state) {
    Menu menu;
    for (auto _ : state)
        menu.load();
    state.counters["sections"] = menu.model.rowCount();
}
BENCHMARK(BM_ParsedRepliesToReadyList)->Unit(benchmark::kMillisecond);

// Typing "pho bo tai" one letter after another, then starting again; each iteration is one keystroke
// with the section at a scroll offset and the offset of a section read after it.
const QStringList& keystrokes() {
    static const QStringList typed = [] {
        QStringList prefixes;
        // The text carries its marks and is cut by QString units, so the prefixes run "p", "ph",
        // "phở", then "phở " with a trailing space, up to the whole phrase.
        const QString text = QStringLiteral("phở bò tái");
        for (int n = 1; n <= text.size(); ++n)
            prefixes.append(text.left(n));
        return prefixes;
    }();
    return typed;
}

void BM_SearchKeystroke(benchmark::State& state) {
    Menu menu;
    int n = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        // After the full phrase the index wraps to "p", so one step in each round widens the
        // result instead of narrowing it.
        menu.notifier->changeSearch(keystrokes()[n++ % keystrokes().size()]);
        // Positions are read inside the loop so that layout work put off until someone asks would
        // still count towards the keystroke.
        benchmark::DoNotOptimize(menu.model.idPosition(menu.model.totalHeight() / 3));
        // Category 150 is made at c = 149, and 149 % 5 is 4, so it has no sub-categories and its
        // own id is a section id.
        benchmark::DoNotOptimize(menu.model.scrollTarget(QStringLiteral("150"), menu.model.totalHeight()));
        shown += menu.model.rowCount(menu.model.index(0, 0));
    }
    benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// Baseline: sections hold their dishes; each keystroke runs the product search on every dish of every section.
void BM_SearchKeystrokeEachDishEachSection(benchmark::State& state) {
    const Replies& menu = replies();
    // Grouping compares every dish with every section id, 280 * 5000 times, so it is done once
    // before the timing. A dish lands in one section only, which leaves 5000 matches per
    // keystroke.
    QList<QList<ProductModel>> sections;
    for (const qint64 id : sectionIds(menu.categories.data.data)) {
        QList<ProductModel> dishes;
        for (const ProductModel& dish : *menu.products.data.data)
            if (dish.categoryId == id)
                dishes.append(dish);
        sections.append(dishes);
    }
    int n = 0;
    for (auto _ : state) {
        const QString keyword = keystrokes()[n++ % keystrokes().size()];
        qint64 shown = 0;
        for (const QList<ProductModel>& section : std::as_const(sections))
            for (const ProductModel& dish : section)
                shown += ProductSearchExt::match(dish, keyword) ? 1 : 0;
        // The count is handed over in each iteration, as otherwise the compiler could drop the
        // matching.
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_SearchKeystrokeEachDishEachSection)->Unit(benchmark::kMillisecond);

// One "+" on a dish of a selection of 20 dishes: the rows told to redraw.
void BM_PlusOneDish(benchmark::State& state) {
    Menu menu;
    ProductSelectingModel selection{7, {}};
    // Takes the dishes at indexes 0, 37, 74 up to 703, which are 20 different ones spread over the
    // sections. The menu must be loaded by now, which the Menu constructor sees to.
    for (int i = 0; i < 20; ++i) {
        ProductModel line = menu.notifier->state().products[i * 37];
        line.numberSelecting = 1;
        selection.products.append(line);
    }
    // Set before the signals are connected, so the first showing of the selection is not counted.
    menu.model.setSelection(selection);
    int changed = 0;
    int resets = 0;
    QObject::connect(&menu.model, &QAbstractItemModel::dataChanged, [&changed] { ++changed; });
    QObject::connect(&menu.model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    for (auto _ : state) {
        // Just the line at index 5 changes, yet the whole selection is passed again, so the
        // counters show how narrowly the model reports the difference.
        selection.products[5].numberSelecting += 1;
        menu.model.setSelection(selection);
    }
    // Counts signals, not the rows within their ranges: 2000 signals over 1000 iterations give 2.
    // The resets below are a total for the run, so a single one shows.
    state.counters["rows_changed_per_plus"] = double(changed) / double(state.iterations());
    state.counters["resets"] = double(resets);
}
BENCHMARK(BM_PlusOneDish)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Has to come before the benchmarks, as Menu waits for coroutines on an event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

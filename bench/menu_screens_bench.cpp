// The menu screens over a large restaurant (5 000 dishes in 200 categories), offscreen: the menu page from
// its creation to its first picture with the data, one scroll step that repaints the visible tiles, one
// search keystroke in the box to the repainted list, and the loading placeholder of every reload (its first
// picture and one frame of its sweep). Beside them, the resident memory of the app idle and with the menu
// open. The page and the keystroke, which have a target in milliseconds, are each repeated and reported by
// their median, so that a short slow spell of the machine does not make the figure.
#include "base/state/provider_container.h"
#include "core/platform/secret_store.h"
#include "core/storages/local_storage.h"
#include "resident_memory.h"
#include "ui/kit/shimmer.h"
#include "ui/kit/style.h"
#include "ui/pages/menu/menu_id_page.h"
#include "ui/pages/menu/menu_product_list_view.h"
#include "ui/pages/menu/search_input_widget.h"
#include "ui/session/menu_id_notifier.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <benchmark/benchmark.h>

namespace {

constexpr int kDishes = 5000;
constexpr int kCategories = 200;

const QStringList kKinds{QStringLiteral("Phở"),  QStringLiteral("Bún"), QStringLiteral("Cơm"),  QStringLiteral("Gỏi"),
                         QStringLiteral("Chả"),  QStringLiteral("Lẩu"), QStringLiteral("Bánh"), QStringLiteral("Cháo"),
                         QStringLiteral("Miến"), QStringLiteral("Nem")};
const QStringList kMeats{QStringLiteral("bò"), QStringLiteral("gà"),     QStringLiteral("heo"), QStringLiteral("tôm"),
                         QStringLiteral("cá"), QStringLiteral("mực"),    QStringLiteral("vịt"), QStringLiteral("cua"),
                         QStringLiteral("ốc"), QStringLiteral("đậu phụ")};

CategoryResponse categories() {
    CategoryResponse reply;
    reply.data.status = 200;
    for (int c = 0; c < kCategories; ++c) {
        CategoryModel category;
        category.id = c + 1;
        category.title = QStringLiteral("Món %1 %2").arg(kKinds[c % kKinds.size()]).arg(c + 1);
        reply.data.data.append(category);
    }
    QList<TagProductModel> tags;
    for (int t = 1; t <= 12; ++t)
        tags.append(TagProductModel{t, QStringLiteral("Nhãn %1").arg(t), QStringLiteral("Tag %1").arg(t), {}});
    reply.data.tags = tags;
    return reply;
}

// No pictures: the figures are those of the screens, not of the network.
ProductResponse products() {
    ProductResponse reply;
    reply.data.status = 200;
    QList<ProductModel> dishes;
    for (int i = 0; i < kDishes; ++i) {
        ProductModel dish;
        dish.id = i + 1;
        dish.name = QStringLiteral("%1 %2 đặc biệt %3").arg(kKinds[i % 10], kMeats[(i / 10) % 10]).arg(i + 1);
        dish.unitPrice = QString::number(35000 + (i % 40) * 5000);
        dish.discountPrice = i % 7 == 0 ? QStringLiteral("99000") : QStringLiteral("0");
        dish.unit = QStringLiteral("phần");
        dish.categoryId = i % kCategories + 1;
        dish.tags = QList<qint64>{i % 12 + 1};
        dish.outOfStock = i % 31 == 0;
        dishes.append(dish);
    }
    reply.data.data = dishes;
    return reply;
}

class ReadyCategories : public CategoryRepository {
public:
    QCoro::Task<CategoryResponse> getCategory() override { co_return categories(); }
};

class ReadyProducts : public ProductRepository {
public:
    QCoro::Task<ProductResponse> getProductByCategory(std::optional<qint64>) override {
        static const ProductResponse reply = products();
        co_return reply;
    }
};

std::unique_ptr<ProviderContainer> makeContainer() {
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        override(categoryRepositoryProvider,
                 [](Ref&) -> std::shared_ptr<CategoryRepository> { return std::make_shared<ReadyCategories>(); }),
        override(productRepositoryProvider,
                 [](Ref&) -> std::shared_ptr<ProductRepository> { return std::make_shared<ReadyProducts>(); }),
    });
}

// Runs the event loop until the page shows the loaded menu.
void waitShown(MenuIdPage& page) {
    while (page.notifier()->state().pageState != MenuIdPageState::normal || !page.productList())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Settings {
    QTemporaryDir dir;
    Settings() {
        QCoro::waitFor(LocalStorage::initialize(dir.filePath(QStringLiteral("settings.sqlite3")),
                                                std::make_shared<MemorySecretStore>()));
    }
};

Settings& settings() {
    static Settings instance;
    return instance;
}

// Resident memory of the app with an empty window, then with the menu page open and painted. Registered
// first, so that nothing else of this program has grown the heap before.
void BM_MenuOpenMemory(benchmark::State& state) {
    settings();
    double idle = 0;
    double loaded = 0;
    double open = 0;
    for (auto _ : state) {
        auto container = makeContainer();
        // The app idle: a window with a titled page, its fonts loaded.
        QWidget window;
        window.resize(1280, 800);
        auto* title = new QLabel(QStringLiteral("Zanthor Pos — Phở Hà Nội"), &window);
        title->setFont(styleConfig().textSemiBold.withSize(24).font());
        title->adjustSize();
        window.show();
        benchmark::DoNotOptimize(window.grab());
        QCoreApplication::processEvents();
        idle = residentMegabytes();
        // The menu in memory, before any view of it.
        const auto holder = container->listen(menuIdProvider, [](const auto&) {});
        QCoro::waitFor(container->read(menuIdProvider)->init());
        loaded = residentMegabytes();
        auto* page = new MenuIdPage(*container, &window);
        page->resize(window.size());
        page->show();
        waitShown(*page);
        benchmark::DoNotOptimize(window.grab());
        open = residentMegabytes();
        delete page;
    }
    state.counters["rss_idle_MB"] = idle;
    state.counters["rss_menu_loaded_MB"] = loaded;
    state.counters["rss_menu_open_MB"] = open;
    state.counters["open_to_idle"] = open / idle;
}
BENCHMARK(BM_MenuOpenMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// A window that counts the pictures it has finished painting.
class PaintedWindow : public QWidget {
public:
    int pictures = 0;

protected:
    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::UpdateRequest)
            ++pictures;
        return handled;
    }
};

// From a new page to the end of the window's first picture with the menu, painted by the event loop as in
// the app.
void BM_MenuPageShown(benchmark::State& state) {
    settings();
    for (auto _ : state) {
        state.PauseTiming();
        auto container = makeContainer();
        auto window = std::make_unique<PaintedWindow>();
        window->resize(1280, 800);
        window->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        auto* page = new MenuIdPage(*container, window.get());
        std::optional<int> picturesBeforeMenu;
        const Subscription shown = page->notifier()->listen([&](const MenuIdState& menu) {
            if (menu.pageState == MenuIdPageState::normal && !picturesBeforeMenu)
                picturesBeforeMenu = window->pictures;
        });
        page->resize(window->size());
        page->show();
        while (!picturesBeforeMenu || window->pictures == *picturesBeforeMenu)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        // The menu is freed here, not in the next page's figure.
        window.reset();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuPageShown)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

struct OpenMenu {
    std::unique_ptr<ProviderContainer> container = makeContainer();
    QWidget window;
    MenuIdPage* page;

    OpenMenu() {
        settings();
        window.resize(1280, 800);
        page = new MenuIdPage(*container, &window);
        page->resize(window.size());
        window.show();
        waitShown(*page);
        window.grab();
    }
};

// One step of the wheel down the list, and the repaint of the tiles then in view.
void BM_ScrollStepRepaint(benchmark::State& state) {
    OpenMenu menu;
    MenuProductListView* list = menu.page->productList();
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->singleStep() * 3 > bar->maximum() ? 0 : bar->value() + bar->singleStep() * 3);
        list->viewport()->repaint();
    }
    state.counters["list_height_px"] = bar->maximum();
}
BENCHMARK(BM_ScrollStepRepaint)->Unit(benchmark::kMillisecond);

// Typing "pho bo" one key after another into the box (then erasing it), each key with what it changed repainted.
void BM_SearchKeystrokeRepaint(benchmark::State& state) {
    OpenMenu menu;
    QLineEdit* field = menu.page->searchInput()->ctrlSearch();
    MenuProductListView* list = menu.page->productList();
    const QString typed = QStringLiteral("pho bo");
    int n = 0;
    for (auto _ : state) {
        const int step = n++ % (2 * typed.size());
        QKeyEvent key(QEvent::KeyPress, step < typed.size() ? Qt::Key_unknown : Qt::Key_Backspace, Qt::NoModifier,
                      step < typed.size() ? QString(typed[step]) : QString());
        QCoreApplication::sendEvent(field, &key);
        // The repaint Qt posted for what the key changed, as the app's event loop delivers it.
        QCoreApplication::sendPostedEvents();
    }
    benchmark::DoNotOptimize(list);
}
BENCHMARK(BM_SearchKeystrokeRepaint)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The placeholder shown at each reload, from its creation to its first picture.
void BM_MenuLoadingFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        auto* loading = new MenuIdLoadingWidget(&window);
        loading->resize(window.size());
        loading->show();
        loading->repaint();
        state.PauseTiming();
        delete loading;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuLoadingFirstPaint)->Unit(benchmark::kMillisecond);

// One frame of the placeholder's sweep.
void BM_MenuLoadingSweepFrame(benchmark::State& state) {
    QWidget window;
    window.resize(1280, 800);
    auto* loading = new MenuIdLoadingWidget(&window);
    loading->resize(window.size());
    window.show();
    QCoreApplication::processEvents();
    loading->repaint();
    auto* shimmer = loading->findChild<Shimmer*>();
    int frame = 0;
    for (auto _ : state) {
        shimmer->setPhase((frame++ % 60) / 60.0);
        loading->repaint();
    }
}
BENCHMARK(BM_MenuLoadingSweepFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// One tap on a dish: a selection write while 50 open orders of 20 lines each and 30 order snapshots
// are stored, and the recording of a snapshot in the same store.
#include "base/async/clock.h"
#include "core/platform/secret_store.h"
#include "core/storages/local_storage.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kOrders = 50;
constexpr int kLinesPerOrder = 20;
constexpr int kSnapshots = 30;

ProductModel menuProduct(qint64 id) {
    ProductModel product;
    product.id = id;
    product.name = QStringLiteral("Phở bò tái nạm gầu %1").arg(id);
    product.slug = QStringLiteral("pho-bo-tai-nam-gau-%1").arg(id);
    product.menuNumber = id;
    product.unitPrice = QStringLiteral("65000");
    product.discountPrice = QStringLiteral("59000");
    product.currencyCode = QStringLiteral("VND");
    product.image = QStringLiteral("https://cdn.example.vn/menu/%1.jpg").arg(id);
    product.description = QStringLiteral("Nước dùng hầm xương 12 giờ, bánh phở tươi, hành lá, rau thơm.");
    product.unit = QStringLiteral("tô");
    product.printerType = 1;
    product.tax = JsonValue(Json(8));
    product.categoryId = id % 12;
    product.tags = QList<qint64>{1, 4, 7};
    product.language = JsonMap(Json::parse(R"({"vi": {"name": "Phở bò", "unit": "tô"},
        "en": {"name": "Beef noodle soup", "unit": "bowl"}, "jp": {"name": "牛肉フォー", "unit": "杯"},
        "zh": {"name": "牛肉河粉", "unit": "碗"}})"));
    return product;
}

// Order n is dated n minutes back, so order 30 is half an hour old and a higher id means an older
// snapshot. The time is read at each call, so a snapshot made again for the same order is newer.
OrderOffline snapshot(qint64 orderId) {
    OrderOffline made;
    made.order.id = orderId;
    made.order.name = QStringLiteral("Bàn %1").arg(orderId);
    made.order.misc = QStringLiteral(R"({"order_code": "A%1"})").arg(orderId);
    made.lastUpdate = Clock::system()->now().addSeconds(-60 * orderId);
    for (int line = 0; line < kLinesPerOrder; ++line) {
        ProductCheckoutModel item;
        item.id = line;
        item.name = QStringLiteral("Món %1").arg(line);
        made.orderItem.append(item);
    }
    return made;
}

// Fills LocalStorage, which is reached through static calls, from a file in a temporary folder.
// The folder is a member because its destructor deletes it, so it must live as long as the storage
// is in use.
struct Store {
    QTemporaryDir dir;

    Store() {
        QCoro::waitFor(LocalStorage::initialize(dir.filePath(QStringLiteral("settings.sqlite3")),
                                                std::make_shared<MemorySecretStore>()));
        // Dish ids are order * 100 + line, so order 25 gets 2500 to 2519. Ids stay distinct
        // between orders while kLinesPerOrder is at most 100.
        for (qint64 order = 1; order <= kOrders; ++order) {
            for (qint64 line = 0; line < kLinesPerOrder; ++line)
                LocalStorage::addProductsSelecting(order, menuProduct(order * 100 + line));
        }
        for (qint64 order = 1; order <= kSnapshots; ++order)
            LocalStorage::updateOrderOffline(snapshot(order));
    }
};

// Built on the first call and shared by both benchmarks, which call it ahead of their loops to
// keep the filling out of the measured time.
Store& store() {
    static Store instance;
    return instance;
}

void BM_SelectionWrite(benchmark::State& state) {
    store();
    const ProductModel dish = menuProduct(25 * 100 + 7);
    bool adding = true;
    for (auto _ : state) {
        // One more and one fewer in turn: the line stays below its limit however long the run.
        if (adding)
            LocalStorage::addProductsSelecting(25, dish);
        else
            LocalStorage::removeProductsSelecting(25, dish);
        adding = !adding;
    }
    // Taken after the loop, so untimed: the size of the whole selection as JSON, to read the time
    // against.
    state.counters["selection_bytes"] =
        double(dumpJson(ValueCodec<QList<ProductSelectingModel>>::write(LocalStorage::getProductsSelecting())).size());
}
// The median of nine runs, so that a slow spell of the machine does not make the figure.
BENCHMARK(BM_SelectionWrite)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SnapshotRecording(benchmark::State& state) {
    store();
    qint64 order = 0;
    for (auto _ : state) {
        // The ids go round from 1 to 30, which Store has already recorded, so a long run brings in
        // no new order ids. Building the 20 lines is part of the measured time.
        LocalStorage::updateOrderOffline(snapshot(1 + order++ % kSnapshots));
    }
}
BENCHMARK(BM_SnapshotRecording)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // QCoro::waitFor runs an event loop, so the application object must exist before a benchmark
    // builds the store.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Reading a 5 000-product menu reply into ProductResponse as the product repository does (straight from the
// text), beside a bare JSON parse of the same text.
#include "base/records/record_text_reader.h"
#include "in_turns.h"
#include "models/combo_item_model.h"
#include "models/responses/product_response.h"

#include <benchmark/benchmark.h>

namespace {

// Built on the first call and then kept, so both benchmarks read the very same bytes.
const std::string& menuText() {
    static const std::string text = [] {
        ProductResponse reply;
        reply.data.status = 200;
        // The product list is optional and has to be created before the loop appends through it.
        reply.data.data.emplace();
        const JsonMap language(Json::parse(R"({"vi": {"name": "Phở bò tái chín", "unit": "Tô"},
            "en": {"name": "Rare and well-done beef noodle soup", "unit": "Bowl"},
            "zh": {"name": "牛肉河粉", "unit": "碗"}, "jp": {"name": "牛肉のフォー", "unit": "杯"}})"));
        const QList<ComboItemModel> combo{
            {7, QStringLiteral("Phở bò"), QStringLiteral("https://cdn.example.vn/7.jpg"), 1, language},
            {8, QStringLiteral("Trà đá"), QStringLiteral("https://cdn.example.vn/8.jpg"), 2, language}};
        // The combo list becomes text that is stored in a string field, so its quotes are escaped
        // in the reply. One product in ten carries it, 500 in all, and a reader has to unescape
        // it.
        const QString comboText = dumpJson(ValueCodec<QList<ComboItemModel>>::write(combo));
        for (int i = 0; i < 5000; ++i) {
            ProductModel product;
            product.id = i;
            product.name = QStringLiteral("Phở bò tái chín số %1").arg(i);
            product.slug = QStringLiteral("pho-bo-tai-chin-%1").arg(i);
            product.menuNumber = i;
            product.unitPrice = QString::number(45000 + i);
            product.discountPrice = QStringLiteral("50000");
            product.currencyCode = QStringLiteral("VND");
            product.image = QStringLiteral("https://cdn.example.vn/images/products/%1.jpg").arg(i);
            product.description = i % 10 == 0 ? comboText : QStringLiteral("Nước dùng hầm xương 12 tiếng");
            product.unit = QStringLiteral("Tô");
            product.printerType = i % 3;
            product.tax = JsonValue(Json("8"));
            product.categoryId = i % 40;
            // The third tag is 0 to 6, so it can repeat one of the first two: i = 8 gives 1, 2, 1.
            product.tags = QList<qint64>{1, 2, qint64(i % 7)};
            product.language = language;
            reply.data.data->append(product);
        }
        return recordToJson(reply).dump();
    }();
    return text;
}

// Stops at the Json tree and makes no records, which gives a yardstick for the figure of
// BM_ReadProductResponse.
void BM_BareParse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(menuText()));
}

void BM_ReadProductResponse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(recordFromJsonText<ProductResponse>(menuText()));
}

// Each figure is the median of 21 short runs, taken in turns with the other figure's runs.
void inTurns(benchmark::internal::Benchmark* benchmark) {
    // 21 runs of at least 0.2 seconds come to over 4 seconds per benchmark. Only the console is
    // limited to the aggregates; a results file still gets the single runs.
    benchmark->MinTime(0.2)->Repetitions(21)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_BareParse)->Apply(inTurns);
BENCHMARK(BM_ReadProductResponse)->Apply(inTurns);

} // namespace

int main(int argc, char** argv) {
    // Interleaving is a flag that has to be in place before the library reads its arguments. The
    // helper inserts it right after the program name, so argv must hold at least that name.
    runBenchmarksInTurns(argc, argv);
    return 0;
}

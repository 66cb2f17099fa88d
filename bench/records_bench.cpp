// Reading a 5 000-product menu reply into records, as the repositories do (straight from the text) and from a
// parsed reply that is kept, beside a bare JSON parse of the same text and the app's parse with its depth check;
// the text form of nested untyped values, which grows with their size.
#include "base/records/record.h"
#include "base/records/record_text_reader.h"
#include "in_turns.h"

#include <benchmark/benchmark.h>

namespace {

struct BenchProduct {
    qint64 id = -1;
    QString name;
    QString unit;
    double price = 0;
    double priceOld = 0;
    qint64 categoryId = -1;
    qint64 menuNumber = 0;
    bool active = false;
    bool isCombo = false;
    QString image;
    QString description;
    std::optional<QString> note;
    QList<qint64> tagIds;
    QList<qint64> printerIds;
    JsonMap language;
    qint64 sort = 0;
    double tax = 0;
    QString code;
    std::optional<DateTime> updatedAt;
    qint64 restaurantId = -1;
    static constexpr const char* kName = "BenchProduct";
    static constexpr auto fields() {
        return std::tuple{field("id", &BenchProduct::id),
                          field("name", &BenchProduct::name),
                          field("unit", &BenchProduct::unit),
                          field("price", &BenchProduct::price),
                          field("priceOld", "price_old", &BenchProduct::priceOld),
                          field("categoryId", "category_id", &BenchProduct::categoryId),
                          field("menuNumber", "menu_number", &BenchProduct::menuNumber),
                          field("active", &BenchProduct::active),
                          field("isCombo", "is_combo", &BenchProduct::isCombo),
                          field("image", &BenchProduct::image),
                          field("description", &BenchProduct::description),
                          field("note", &BenchProduct::note),
                          field("tagIds", "tag_ids", &BenchProduct::tagIds),
                          field("printerIds", "printer_ids", &BenchProduct::printerIds),
                          field("language", &BenchProduct::language),
                          field("sort", &BenchProduct::sort),
                          field("tax", &BenchProduct::tax),
                          field("code", &BenchProduct::code),
                          field("updatedAt", "updated_at", &BenchProduct::updatedAt),
                          field("restaurantId", "restaurant_id", &BenchProduct::restaurantId)};
    }
    bool operator==(const BenchProduct&) const = default;
};

// The menu reply: its status and its products.
struct BenchReply {
    qint64 status = 0;
    QList<BenchProduct> data;
    static constexpr const char* kName = "BenchReply";
    static constexpr auto fields() {
        return std::tuple{field("status", &BenchReply::status).required(), field("data", &BenchReply::data)};
    }
    bool operator==(const BenchReply&) const = default;
};

const std::string& menuText() {
    static const std::string text = [] {
        Json products = Json::array();
        for (int i = 0; i < 5000; ++i) {
            BenchProduct product;
            product.id = i;
            product.name = QStringLiteral("Phở bò tái chín số %1").arg(i);
            product.unit = QStringLiteral("Tô");
            product.price = 45000 + i;
            product.priceOld = 50000.5;
            product.categoryId = i % 40;
            product.menuNumber = i;
            product.active = true;
            product.image = QStringLiteral("https://cdn.example.vn/images/products/%1.jpg").arg(i);
            product.description = QStringLiteral("Nước dùng hầm xương 12 tiếng, bánh phở tươi");
            product.tagIds = {1, 2, 3};
            product.printerIds = {i % 3};
            product.language = JsonMap(Json::parse(R"({"en": {"name": "Beef noodle soup", "unit": "Bowl"},
                "ja": {"name": "牛肉のフォー", "unit": "杯"}})"));
            product.sort = i;
            product.tax = 8;
            product.code = QStringLiteral("SP%1").arg(i);
            product.updatedAt = DateTime::utc(2024, 5, 6, 7, 8, 9);
            product.restaurantId = 12;
            products.push_back(recordToJson(product));
        }
        return Json{{"status", 200}, {"data", products}}.dump();
    }();
    return text;
}

void BM_BareParse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(menuText()));
}

void BM_CheckedParse(benchmark::State& state) {
    const QByteArray text = QByteArray::fromStdString(menuText());
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(text));
}

// As the repositories read a reply: read into records straight from its text, no parsed reply built.
void BM_ReadRecords(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(recordFromJsonText<BenchReply>(menuText()));
}

// The same list read from a parsed reply that is kept: every value is copied.
void BM_ReadRecordsKeepingTheReply(benchmark::State& state) {
    for (auto _ : state) {
        const Json json = Json::parse(menuText());
        benchmark::DoNotOptimize(recordListFromJson<BenchProduct>(json["data"]));
    }
}

// A map nested state.range(0) levels deep, each level with one more member.
void BM_NestedTextForm(benchmark::State& state) {
    Json value = Json::object();
    for (int64_t level = 1; level < state.range(0); ++level)
        value = Json{{"inner", std::move(value)}, {"level", level}};
    const JsonValue untyped(std::move(value));
    for (auto _ : state)
        benchmark::DoNotOptimize(untyped.toText());
    state.SetComplexityN(state.range(0));
}

// The parses and the readers are each the median of 21 short runs, taken in turns with the others' runs.
void inTurns(benchmark::internal::Benchmark* benchmark) {
    benchmark->MinTime(0.2)->Repetitions(21)->DisplayAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_BareParse)->Apply(inTurns);
BENCHMARK(BM_CheckedParse)->Apply(inTurns);
BENCHMARK(BM_NestedTextForm)->RangeMultiplier(2)->Range(32, kMaxJsonDepth)->Complexity(benchmark::oN);
BENCHMARK(BM_ReadRecords)->Apply(inTurns);
BENCHMARK(BM_ReadRecordsKeepingTheReply)->Apply(inTurns);

} // namespace

int main(int argc, char** argv) {
    runBenchmarksInTurns(argc, argv);
    return 0;
}

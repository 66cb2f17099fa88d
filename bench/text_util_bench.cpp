/*
 * Times TextUtil::normalizeText over a fixed, generated list of names, reporting the time of a
 * whole pass and the names handled per second.
 */
#include "base/text/text_util.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// 5 000 menu-like names built from Vietnamese dish words, with tones and capitals.
QStringList dishNames() {
    const QStringList words{"Phở",   "Bò",   "Gà",   "Cơm", "Chiên", "Xào", "Nướng", "Bún", "Chả", "Giò",
                            "Tôm",   "Càng", "Xanh", "Mực", "Hấp",   "Sả",  "Ớt",    "Đậu", "Hũ",  "Rau",
                            "Muống", "Lẩu",  "Thái", "Cá",  "Kho",   "Tộ",  "Nước",  "Dừa", "Trà", "Đá"};
    QStringList names;
    names.reserve(5000);
    for (int i = 0; i < 5000; ++i) {
        QStringList name;
        // Three to six words; 13 shares no factor with the 30 words, so none repeats within a
        // name: i = 1 takes indices 7, 20, 3 and 16.
        for (int w = 0; w < 3 + i % 4; ++w)
            name << words.at((i * 7 + w * 13) % words.size());
        // The word choice recurs every 60 names; the number keeps each name distinct.
        names << QStringLiteral("  ") + name.join(QLatin1Char(' ')) + QStringLiteral(" %1 ").arg(i);
    }
    return names;
}

void BM_NormalizeDishNames(benchmark::State& state) {
    // Built before the timed loop, so its cost stays out of the figure.
    const QStringList names = dishNames();
    for (auto _ : state) {
        for (const QString& name : names)
            benchmark::DoNotOptimize(TextUtil::normalizeText(name));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_NormalizeDishNames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The notification box: appending 10 000 notices (each on disk before the next), reopening a full box,
// and one capped save in a full box (delete the oldest, append).
#include "core/storages/notification_box.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kNotices = 10000;

// The notice follows from the order id alone: 41 gives table 1 and no payment request, as 41 is
// odd. The time moves on by a second per id, so a higher id is also a later notice.
NotificationModel notice(qint64 orderId) {
    NotificationModel model;
    model.title = QStringLiteral("Request payment");
    model.body = QStringLiteral("Table Bàn %1 calls for payment").arg(orderId % 40);
    model.datetime = DateTime::utc(2024, 6, 1).addSeconds(orderId);
    model.orderId = orderId;
    model.requestPayment = orderId % 2 == 0;
    return model;
}

// A box file of kNotices notices, written in one go.
void fillBox(const NotificationBox& box) {
    // Writes the frames straight to the file with keys 0 to 9999, without the cost of separate
    // adds. It has to run before the box is opened. A short write throws, so no figure comes from
    // a partly filled box.
    const NotificationModelAdapter adapter;
    QByteArray bytes;
    for (quint32 key = 0; key < quint32(kNotices); ++key)
        bytes += encodeBoxFrame(key, adapter.encode(notice(key)));
    QFile file(box.path());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw BoxError("cannot prepare the box file");
}

void appendTenThousand(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each iteration, so the appends start from an empty box. Setup and
        // closing are outside the timing.
        QTemporaryDir folder;
        NotificationBox box(folder.path());
        box.open();
        state.ResumeTiming();
        for (int i = 0; i < kNotices; ++i)
            box.add(notice(i));
        state.PauseTiming();
        box.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNotices);
}
BENCHMARK(appendTenThousand)->Iterations(1)->Unit(benchmark::kMillisecond);

void reopenTenThousand(benchmark::State& state) {
    QTemporaryDir folder;
    NotificationBox box(folder.path());
    fillBox(box);
    for (auto _ : state) {
        // The figure covers opening and closing together; the close lets the next iteration open
        // the file anew.
        box.open();
        benchmark::DoNotOptimize(box.length());
        box.close();
    }
}
BENCHMARK(reopenTenThousand)->Unit(benchmark::kMillisecond);

void saveInFullBox(benchmark::State& state) {
    QTemporaryDir folder;
    NotificationBox box(folder.path());
    fillBox(box);
    box.open();
    // The file ends with order id 9999, so the first notice saved here continues the sequence at
    // 10000.
    qint64 next = kNotices;
    for (auto _ : state)
        box.addWithinLimit(notice(next++));
}
BENCHMARK(saveInFullBox)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

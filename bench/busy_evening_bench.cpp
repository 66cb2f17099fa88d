// A busy evening on the real home page, offscreen, over the fake back end and a real redis-server: a 5 000-dish
// menu, N open orders of the waiter (and as many guest orders online), realtime events published at R per
// second from another thread (kitchen progress, guest orders, menu changes), while a scripted waiter scrolls
// the menu, types a search and adds dishes. Figures: the time from an event's publication to the first repaint
// of the window after the app handled it (median and p99), the time the event loop stayed busy in the stretch
// that handled each event, and the resident memory while 10 000 notices reach the notification box.
// With --trace, each cell also prints where the busy stretches of 8 ms and more went.
#include "busy_trace.h"
#include "resident_memory.h"
#include "support/app_update_fakes.h"
#include "support/redis_fixture.h"
#include "support/repository_fixture.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/services/firebase_use.h"
#include "core/services/print_retry_engine.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/menu/menu_id_page.h"
#include "ui/pages/menu/menu_product_list_view.h"
#include "ui/pages/menu/product_tile_delegate.h"
#include "ui/pages/menu/search_input_widget.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/menu_reload.h"
#include "ui/session/order_selection.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

using namespace zanthor::test;

namespace {

constexpr int kDishes = 5000;
constexpr int kCategories = 200;
constexpr qint64 kRestaurant = 12;
constexpr qint64 kWaiter = 31;
constexpr qint64 kFirstOrder = 1001;
constexpr int kNotices = 10000;
// A stretch of the event loop longer than this drops a frame.
constexpr double kFrameMs = 8;

bool tracing = false;

// Milliseconds on the steady clock, the same for the publishing thread and the UI thread.
double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.empty() ? 0 : sum / double(values.size());
}

QByteArray categoriesJson() {
    QByteArray json = R"({"data":{"status":200,"data":[)";
    for (int c = 1; c <= kCategories; ++c) {
        json += QStringLiteral(R"(%1{"id":%2,"title":"Món %3 %2","slug":"mon-%2","children":[]})")
                    .arg(c == 1 ? "" : ",")
                    .arg(c)
                    .arg(c % 2 ? QStringLiteral("nóng") : QStringLiteral("cuốn"))
                    .toUtf8();
    }
    json += R"(],"tags":[{"id":1,"name":"Món chay","name_en":"Vegetarian"},{"id":2,"name":"Cay","name_en":"Spicy"}]}})";
    return json;
}

QByteArray productsJson() {
    static const QStringList kinds{QStringLiteral("Phở"), QStringLiteral("Bún"), QStringLiteral("Cơm"),
                                   QStringLiteral("Gỏi"), QStringLiteral("Chả"), QStringLiteral("Lẩu")};
    static const QStringList meats{QStringLiteral("bò"), QStringLiteral("gà"), QStringLiteral("tôm"),
                                   QStringLiteral("cá"), QStringLiteral("mực")};
    QByteArray json = R"({"data":{"status":200,"data":[)";
    for (int i = 0; i < kDishes; ++i) {
        json += QStringLiteral(R"(%1{"id":%2,"name":"%3 %4 đặc biệt %2","unit_price":"%5","discount_price":"%6",)"
                               R"("unit":"phần","printer_type":2,"tax":8,"category_id":%7,"tags":[%8]})")
                    .arg(i == 0 ? "" : ",")
                    .arg(i + 1)
                    .arg(kinds[i % kinds.size()], meats[(i / 6) % meats.size()])
                    .arg(35000 + (i % 40) * 5000)
                    .arg(i % 7 == 0 ? 99000 : 0)
                    .arg(i % kCategories + 1)
                    .arg(i % 2 + 1)
                    .toUtf8();
    }
    json += "]}}";
    return json;
}

// The tables in use and the waiter's open orders, one table each.
QByteArray tablesJson(int orders) {
    QByteArray using_;
    QByteArray userUsing;
    for (int i = 0; i < orders; ++i) {
        const QByteArray comma = i == 0 ? "" : ",";
        using_ += comma + QStringLiteral(R"({"id":%1,"name":"Bàn %1","capacity":4,"status":1,"restaurant_id":12})")
                              .arg(i + 1)
                              .toUtf8();
        userUsing += comma + QStringLiteral(R"({"id":%1,"name":"Bàn %2","misc":"{}","is_restore":0,"waiter_id":31,)"
                                            R"("qr_o2_o":[],"order_code":"HK-%1","created_at":"2026-03-05 18:20:00",)"
                                            R"("table_id":"%2"})")
                                 .arg(kFirstOrder + i)
                                 .arg(i + 1)
                                 .toUtf8();
    }
    return R"({"status":200,"data":{"not_use":[{"id":900,"name":"Bàn 900","capacity":4,"status":0,"restaurant_id":12}],)"
           R"("using":[)" +
           using_ + R"(],"user_using":[)" + userUsing +
           R"(],"waiters":[{"id":31,"name":"Lan","full_name":"Nguyễn Thị Lan","user_name":"lan.nguyen","password":"x"}],)"
           R"("ip_order":[]}})";
}

// A guest request waiting on each open order.
QByteArray onlineOrdersJson(int orders) {
    QByteArray json = R"({"data":[)";
    for (int i = 0; i < orders; ++i) {
        json += QStringLiteral(
                    R"(%1{"order_id":%2,"qr_order_o2o":["HK-%2-QR"],"restaurant_id":12,"table_name":"Bàn %3",)"
                    R"("order_code":"HK-%2","user_id":31,"items":[{"id":"req-%2","status":0,"sender":"Khách bàn %3",)"
                    R"("notes":"","time_order":"2026-03-05 18:50:00","list_item":[{"id":1,"code_product":"101",)"
                    R"("quantity":1,"note":"","image":"","name":"Phở bò tái","note_restaurant":""}]}]})")
                    .arg(i == 0 ? "" : ",")
                    .arg(kFirstOrder + i)
                    .arg(i + 1)
                    .toUtf8();
    }
    return json + "]}";
}

// What the back end publishes, the time of publication inside.
struct Published {
    QByteArray channel;
    QByteArray payload;
};

Published eveningEvent(int n, int orders, double sentMs) {
    const qint64 order = kFirstOrder + n % orders;
    const QByteArray sent = QByteArray::number(sentMs, 'f', 3);
    // Of ten events: six of the kitchen's progress, three guest orders, one menu change.
    switch (n % 10) {
    case 4:
    case 8:
    case 2:
        return {"user-create-order",
                R"({"data":{"type":"created","data":{"restaurant_id":12,"waiter_id":31,"order_id":)" +
                    QByteArray::number(order) + R"(,"table_name":"Bàn 1","bench_sent_ms":)" + sent + "}}}"};
    case 9:
        return {"misc-update-item-channel", R"({"bench_sent_ms":)" + sent + "}"};
    default:
        return {"order-change-status",
                R"({"data":{"type":"changed","data":{"restaurant_id":12,"waiter_id":31,"order_id":)" +
                    QByteArray::number(order) + R"(,"status":2,"table":"Bàn 1","bench_sent_ms":)" + sent + "}}}"};
    }
}

Published noticeEvent(int n, int orders, double sentMs) {
    return {n % 2 ? "payment-request-channel" : "call-staff-channel",
            R"({"data":{"type":"request","data":{"restaurant_id":12,"waiter_id":31,"order_id":)" +
                QByteArray::number(kFirstOrder + n % orders) + R"(,"table":"Bàn 1","note":"Thêm đá","bench_sent_ms":)" +
                QByteArray::number(sentMs, 'f', 3) + "}}}"};
}

double sentMsOf(const QString& message) {
    static const QString key = QStringLiteral("\"bench_sent_ms\":");
    const qsizetype at = message.indexOf(key);
    if (at < 0)
        return -1;
    const qsizetype from = at + key.size();
    qsizetype to = from;
    while (to < message.size() && (message[to].isDigit() || message[to] == QLatin1Char('.')))
        ++to;
    return message.mid(from, to - from).toDouble();
}

// Publishes from its own thread over one connection: `count` messages, at `perSecond` (paced on the clock) or,
// with 0, as fast as `mayPublish` lets.
class Publisher {
public:
    using Make = std::function<Published(int n, double sentMs)>;

    Publisher(quint16 port, int count, double perSecond, Make make, std::function<bool(int n)> mayPublish = {})
        : m_thread([=, this] { run(port, count, perSecond, make, mayPublish); }) {}
    ~Publisher() {
        m_stop = true;
        m_thread.join();
    }
    bool done() const { return m_done; }

private:
    void run(quint16 port, int count, double perSecond, const Make& make, const std::function<bool(int)>& mayPublish) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(5000)) {
            m_done = true;
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < count && !m_stop; ++n) {
            if (perSecond > 0)
                std::this_thread::sleep_until(start + std::chrono::duration<double>(n / perSecond));
            while (mayPublish && !mayPublish(n) && !m_stop)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const Published message = make(n, nowMs());
            QByteArray command = "*3\r\n$7\r\nPUBLISH\r\n";
            for (const QByteArray& part : {message.channel, message.payload})
                command += '$' + QByteArray::number(part.size()) + "\r\n" + part + "\r\n";
            socket.write(command);
            socket.waitForBytesWritten(5000);
            // The reply (":1") before the next one.
            while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
            }
            socket.readLine();
        }
        m_done = true;
    }

    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_done = false;
    std::thread m_thread;
};

// A one-pixel widget on top of the window: it paints in the same pass as whatever else the window repaints.
class PaintProbe : public QWidget {
public:
    std::function<void()> painted;
    explicit PaintProbe(QWidget* parent) : QWidget(parent) {
        setGeometry(0, 0, 1, 1);
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (painted)
            painted();
    }
};

// Runs the event loop (waiting for events as the app does, so it tells when it is about to wait) until the
// condition holds or the limit passes.
void runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() >= limitMs)
            loop.quit();
    });
    check.start(10);
    if (!done())
        loop.exec();
}

// The app of a waiter with `orders` open orders, on the home page with the menu shown and one order chosen.
class Evening {
public:
    explicit Evening(int orders) {
        m_fx.init();
        LocalStorage::setLanguageLocal(QStringLiteral("vi"));
        S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
        m_fx.backend().routeJson("GET", QStringLiteral("/v1/make-waiter-restaurant-category"), categories());
        m_fx.backend().routeJson("GET", QStringLiteral("/v1/make-menu-search"), products());
        m_fx.backend().routeJson("GET", QStringLiteral("/v2/list-table-using"), tablesJson(orders));
        m_fx.backend().routeJson("GET", QStringLiteral("/v1/user-order-line-item"), onlineOrdersJson(orders));
        if (!m_redis.start())
            qFatal("%s", qPrintable(m_redis.errorString()));
        m_realtime = std::make_shared<RedisRealtimeNotifier>([this] {
            return RedisRealtimeNotifier::Endpoint{m_redis.host(), m_redis.port()};
        });
        m_realtime->build();
        auto overrides = m_fx.overrides();
        overrides.push_back(override(useFirebaseProvider, [](Ref&) { return false; }));
        overrides.push_back(noReleaseOverride());
        overrides.push_back(override(menuReloadProvider, [](Ref&) { return std::function<void()>([] {}); }));
        overrides.push_back(override(redisRealtimeProvider, [this](Ref&) { return m_realtime; }));
        overrides.push_back(override(orderRepositoryProvider, [this](Ref&) -> std::shared_ptr<OrderRepository> {
            return std::make_shared<OrderRepositoryImpl>(m_fx.client(), m_fx.storedData(), m_fx.ping());
        }));
        overrides.push_back(override(printRetryEngineProvider, [](Ref& ref) {
            return std::make_shared<PrintRetryEngine>(ref.read(orderRepositoryProvider), [](ErrorLogModel) {});
        }));
        m_app = std::make_unique<WindowFixture>(std::move(overrides),
                                                [](ProviderContainer& container) { return new HomePage(container); });
        m_app->window()->resize(1366, 820);
        m_app->window()->show();
        runUntil(
            [this] {
                return menu() && menu()->notifier()->state().pageState == MenuIdPageState::normal &&
                       menu()->productList() && menu()->productList()->viewport()->width() > 0 &&
                       m_realtime->state().connected;
            },
            60000);
        if (!menu() || !menu()->productList() || !m_realtime->state().connected)
            qFatal("The home page with its menu did not come up");
        OrderModel order;
        order.id = kFirstOrder;
        order.name = QStringLiteral("Bàn 1");
        m_app->container().read(orderSelectionProvider)->changeOrderSelect(order);
        // The ordered lines of the chosen order, then a quiet moment.
        QElapsedTimer settle;
        settle.start();
        runUntil([&settle] { return settle.elapsed() > 500; }, 1000);
        m_probe = new PaintProbe(m_app->window());
    }

    ~Evening() {
        m_app.reset();
        m_realtime->dispose();
        m_realtime.reset();
        m_redis.stop();
        m_fx.cleanup();
    }

    MenuIdPage* menu() const { return m_app->window()->findChild<MenuIdPage*>(); }
    RedisRealtimeNotifier* realtime() const { return m_realtime.get(); }
    PaintProbe* probe() const { return m_probe; }
    quint16 redisPort() const { return m_redis.port(); }

    // One step of the waiter: two of scrolling, one key of the search (typed, then erased), one dish added.
    void waiterStep(int step) {
        MenuProductListView* list = menu()->productList();
        QScrollBar* bar = list->verticalScrollBar();
        switch (step % 4) {
        case 0:
        case 1: {
            const int next = bar->value() + 3 * bar->singleStep();
            bar->setValue(next > bar->maximum() ? 0 : next);
            break;
        }
        case 2: {
            static const QString typed = QStringLiteral("pho bo");
            const int key = (step / 4) % (2 * int(typed.size()));
            QLineEdit* field = menu()->searchInput()->ctrlSearch();
            QKeyEvent press(QEvent::KeyPress, key < typed.size() ? Qt::Key_unknown : Qt::Key_Backspace, Qt::NoModifier,
                            key < typed.size() ? QString(typed[key]) : QString());
            QCoreApplication::sendEvent(field, &press);
            break;
        }
        default:
            addFirstVisibleDish(list);
        }
    }

private:
    static QByteArray categories() {
        static const QByteArray json = categoriesJson();
        return json;
    }
    static QByteArray products() {
        static const QByteArray json = productsJson();
        return json;
    }

    static void addFirstVisibleDish(MenuProductListView* list) {
        QWidget* viewport = list->viewport();
        for (int y = 60; y < viewport->height(); y += 40) {
            const QModelIndex index = list->productAt(QPointF(viewport->width() / 4.0, y));
            if (!index.isValid())
                continue;
            const QRectF cell = list->cellRect(index);
            const QPointF at = TileLayout(cell).plus.center();
            if (!viewport->rect().contains(at.toPoint()))
                continue;
            QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &release);
            return;
        }
    }

    RepositoryFixture m_fx;
    RedisFixture m_redis;
    std::shared_ptr<RedisRealtimeNotifier> m_realtime;
    std::unique_ptr<WindowFixture> m_app;
    PaintProbe* m_probe = nullptr;
};

// Tells when the UI thread delivers its first event after the loop waited. The dispatcher signals `awake` when
// it enters its next round, after it has handled what woke it (the socket or timer that ended the poll); the
// first delivery after the wait is where the busy stretch begins.
class FirstDeliveryAfterWait : public QObject {
public:
    std::function<void()> delivered;
    bool waiting = false;

    FirstDeliveryAfterWait() { qApp->installEventFilter(this); }
    ~FirstDeliveryAfterWait() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        if (waiting) {
            waiting = false;
            delivered();
        }
        return false;
    }
};

// Follows each received event to the next repaint and the end of the event loop's busy stretch that took it:
// from the first delivery after the loop woke (or its next round, when nothing was delivered) to its next wait.
class Measures {
public:
    explicit Measures(Evening& evening, BusyTrace* trace = nullptr) {
        m_received = QObject::connect(evening.realtime(), &RedisRealtimeNotifier::eventReceived,
                                      [this, trace, probe = evening.probe()](const AppRedisEvent& event) {
                                          ++received;
                                          if (trace)
                                              trace->handled(event.channel);
                                          const double sent = sentMsOf(event.message);
                                          if (sent >= 0)
                                              m_waitingPaint.push_back(sent);
                                          ++m_inStretch;
                                          probe->update();
                                          if (onReceived)
                                              onReceived(received);
                                      });
        evening.probe()->painted = [this] {
            const double now = nowMs();
            for (double sent : m_waitingPaint)
                latencies.push_back(now - sent);
            m_waitingPaint.clear();
        };
        const auto woke = [this, trace] {
            m_woken.waiting = false;
            m_stretchStart = nowMs();
            if (trace)
                trace->wake();
        };
        m_woken.delivered = woke;
        auto* dispatcher = QAbstractEventDispatcher::instance();
        m_awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this, woke] {
            if (m_woken.waiting)
                woke();
        });
        m_block = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this, trace] {
            const double busy = nowMs() - m_stretchStart;
            if (trace)
                trace->wait(busy);
            for (; m_inStretch > 0; --m_inStretch)
                blocks.push_back(busy);
            m_woken.waiting = true;
        });
    }
    ~Measures() {
        QObject::disconnect(m_received);
        QObject::disconnect(m_awake);
        QObject::disconnect(m_block);
    }

    std::atomic<int> received = 0;
    std::function<void(int)> onReceived;
    std::vector<double> latencies;
    std::vector<double> blocks;

private:
    std::vector<double> m_waitingPaint;
    int m_inStretch = 0;
    double m_stretchStart = nowMs();
    FirstDeliveryAfterWait m_woken;
    QMetaObject::Connection m_received;
    QMetaObject::Connection m_awake;
    QMetaObject::Connection m_block;
};

// N open orders and R events a second, for six seconds (at least eight events).
void BM_BusyEvening(benchmark::State& state) {
    const int orders = int(state.range(0));
    const double perSecond = double(state.range(1));
    const int events = std::max(8, int(perSecond * 6));
    for (auto _ : state) {
        Evening evening(orders);
        BusyTrace trace;
        auto* app = static_cast<TracingApplication*>(qApp);
        app->trace = tracing ? &trace : nullptr;
        Measures measures(evening, app->trace);
        QTimer waiter;
        int step = 0;
        QObject::connect(&waiter, &QTimer::timeout, [&] { evening.waiterStep(step++); });
        waiter.start(100);
        {
            Publisher publisher(evening.redisPort(), events, perSecond,
                                [orders](int n, double sentMs) { return eveningEvent(n, orders, sentMs); });
            runUntil([&] { return publisher.done() && measures.received >= events; }, 60000);
        }
        // The repaint of the last event.
        runUntil([&] { return measures.latencies.size() >= size_t(measures.received); }, 2000);
        waiter.stop();
        app->trace = nullptr;
        if (tracing)
            trace.print(qPrintable(QStringLiteral("orders:%1/per_s:%2").arg(orders).arg(perSecond)), kFrameMs);
        state.counters["events"] = double(measures.received);
        state.counters["latency_p50_ms"] = percentile(measures.latencies, 0.5);
        state.counters["latency_p99_ms"] = percentile(measures.latencies, 0.99);
        state.counters["block_per_event_ms"] = mean(measures.blocks);
        state.counters["block_p99_ms"] = percentile(measures.blocks, 0.99);
        state.counters["waiter_steps"] = step;
    }
}
BENCHMARK(BM_BusyEvening)
    ->ArgsProduct({{10, 30, 100}, {1, 5, 20}})
    ->ArgNames({"orders", "per_s"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// 10 000 notices (payment requests and staff calls) into the box, as fast as the app takes them, with the
// resident memory at each quarter: once the box is full it stays flat.
void BM_BusyEveningNoticeMemory(benchmark::State& state) {
    constexpr int kOrders = 30;
    for (auto _ : state) {
        Evening evening(kOrders);
        Measures measures(evening);
        std::vector<double> resident;
        measures.onReceived = [&resident](int received) {
            if (received % (kNotices / 4) == 0)
                QTimer::singleShot(0, [&resident] { resident.push_back(residentMegabytes()); });
        };
        {
            Publisher publisher(
                evening.redisPort(), kNotices, 0, [](int n, double sentMs) { return noticeEvent(n, kOrders, sentMs); },
                [&measures](int n) { return n - measures.received < 50; });
            runUntil([&] { return publisher.done() && resident.size() >= 4; }, 300000);
        }
        state.counters["notices"] = double(measures.received);
        if (resident.size() >= 4) {
            state.counters["rss_after_2500_MB"] = resident[0];
            state.counters["rss_after_10000_MB"] = resident[3];
            state.counters["rss_growth"] = resident[3] / resident[0];
        }
        state.counters["latency_p99_ms"] = percentile(measures.latencies, 0.99);
    }
}
BENCHMARK(BM_BusyEveningNoticeMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The plain dispatcher, which tells when it wakes and when it is about to wait.
    qputenv("QT_NO_GLIB", "1");
    QStandardPaths::setTestModeEnabled(true);
    const auto traceFlag =
        std::find_if(argv + 1, argv + argc, [](const char* arg) { return !std::strcmp(arg, "--trace"); });
    if (traceFlag != argv + argc) {
        tracing = true;
        std::rotate(traceFlag, traceFlag + 1, argv + argc);
        --argc;
    }
    TracingApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("busy_evening_bench"));
    RepositoryFixture settings;
    settings.initTestCase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMetaEnum>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

// Where the event loop's busy time goes. Each stretch between waking and waiting is split by what the loop
// delivered at its top level (receiver class, with the class of its parent for timers and socket notifiers, and
// event type) and by the widgets painted inside it (Qt paints a window's widgets one after another).
// print() sums the stretches that handled an event and took at least a given time, with the kinds of events
// they handled, and lists the longest of them one by one. Beside the wall time each stretch has the UI thread's
// processor time: on a loaded machine the difference is the time the thread waited for a core.
class BusyTrace {
public:
    void wake() {
        m_parts.clear();
        m_paints.clear();
        m_kinds.clear();
        m_cpuStart = threadCpuMs();
    }
    void handled(const QString& kind) { m_kinds.append(kind); }
    // The end of a stretch; kept when it handled an event.
    void wait(double busyMs) {
        if (!m_kinds.isEmpty())
            m_stretches.push_back({busyMs, threadCpuMs() - m_cpuStart, m_kinds, m_parts, m_paints});
        wake();
    }
    void delivered(const QString& label, double ms) { add(m_parts[label], ms); }
    void painted(const QString& widget, double ms) { add(m_paints[widget], ms); }

    void print(const char* title, double atLeastMs) const {
        QHash<QString, Total> parts;
        QHash<QString, Total> paints;
        QHash<QString, int> kinds;
        int count = 0;
        double busy = 0;
        double cpu = 0;
        for (const Stretch& stretch : m_stretches) {
            if (stretch.busyMs < atLeastMs)
                continue;
            ++count;
            busy += stretch.busyMs;
            cpu += stretch.cpuMs;
            for (auto it = stretch.parts.begin(); it != stretch.parts.end(); ++it)
                add(parts[it.key()], it.value());
            for (auto it = stretch.paints.begin(); it != stretch.paints.end(); ++it)
                add(paints[it.key()], it.value());
            for (const QString& kind : stretch.kinds)
                ++kinds[kind];
        }
        std::printf("-- trace %s: %d of %zu stretches that handled an event took >= %.1f ms, %.1f ms in all "
                    "(%.1f ms on a core)\n",
                    title, count, m_stretches.size(), atLeastMs, busy, cpu);
        if (count == 0)
            return;
        QStringList kindList;
        for (auto it = kinds.begin(); it != kinds.end(); ++it)
            kindList << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
        std::printf("   events: %s\n", qPrintable(kindList.join(QStringLiteral(", "))));
        printTop("   delivered", parts, busy);
        printTop("   painted  ", paints, busy);
        printLongest(atLeastMs);
    }

private:
    // Time and number of deliveries.
    struct Total {
        double ms = 0;
        int count = 0;
    };
    struct Stretch {
        double busyMs;
        double cpuMs;
        QStringList kinds;
        QHash<QString, Total> parts;
        QHash<QString, Total> paints;
    };

    static void add(Total& total, double ms) { add(total, Total{ms, 1}); }
    static void add(Total& total, const Total& more) {
        total.ms += more.ms;
        total.count += more.count;
    }

    static void printTop(const char* heading, const QHash<QString, Total>& totals, double busy) {
        std::vector<std::pair<Total, QString>> sorted;
        for (auto it = totals.begin(); it != totals.end(); ++it)
            sorted.emplace_back(it.value(), it.key());
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first.ms > b.first.ms; });
        for (size_t i = 0; i < std::min<size_t>(sorted.size(), 8); ++i)
            std::printf("%s %5.1f%% %8.1f ms %5d x  %s\n", heading, busy > 0 ? 100 * sorted[i].first.ms / busy : 0.0,
                        sorted[i].first.ms, sorted[i].first.count, qPrintable(sorted[i].second));
    }

    // The longest stretches one by one: wall and processor time, the events and the three longest deliveries.
    void printLongest(double atLeastMs) const {
        std::vector<const Stretch*> longest;
        for (const Stretch& stretch : m_stretches) {
            if (stretch.busyMs >= atLeastMs)
                longest.push_back(&stretch);
        }
        std::sort(longest.begin(), longest.end(), [](const auto* a, const auto* b) { return a->busyMs > b->busyMs; });
        for (size_t i = 0; i < std::min<size_t>(longest.size(), 6); ++i) {
            const Stretch& stretch = *longest[i];
            std::vector<std::pair<double, QString>> parts;
            for (auto it = stretch.parts.begin(); it != stretch.parts.end(); ++it)
                parts.emplace_back(it.value().ms, it.key());
            std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            QStringList top;
            for (size_t p = 0; p < std::min<size_t>(parts.size(), 3); ++p)
                top << QStringLiteral("%1 %2 ms").arg(parts[p].second).arg(parts[p].first, 0, 'f', 1);
            std::printf("   stretch %6.1f ms (%5.1f on a core) %s: %s\n", stretch.busyMs, stretch.cpuMs,
                        qPrintable(stretch.kinds.join(QLatin1Char(','))), qPrintable(top.join(QStringLiteral(", "))));
        }
    }

    static double threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    std::vector<Stretch> m_stretches;
    double m_cpuStart = 0;
    QHash<QString, Total> m_parts;
    QHash<QString, Total> m_paints;
    QStringList m_kinds;
};

// The application, telling a trace what it delivers and how long each delivery took.
class TracingApplication : public QApplication {
public:
    using QApplication::QApplication;
    BusyTrace* trace = nullptr;

    bool notify(QObject* receiver, QEvent* event) override {
        // Only the UI thread's deliveries: the network has a thread of its own.
        if (!trace || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        // Named before the delivery, which may delete the receiver.
        const bool paint = event->type() == QEvent::Paint;
        const QString name = m_depth == 0 ? label(receiver, event->type()) : paint ? className(receiver) : QString();
        const auto start = std::chrono::steady_clock::now();
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (paint)
            trace->painted(m_depth == 0 ? name.section(QLatin1Char('/'), 0, 0) : name, ms);
        if (m_depth == 0)
            trace->delivered(name, ms);
        return result;
    }

private:
    // The class, with its parent's for plain widgets (a scroll area's viewport), timers and socket notifiers.
    static QString className(QObject* receiver) {
        QString name = QString::fromLatin1(receiver->metaObject()->className());
        if ((name == QLatin1String("QWidget") || name == QLatin1String("QTimer") ||
             name == QLatin1String("QSocketNotifier")) &&
            receiver->parent())
            name += QLatin1Char('<') + QString::fromLatin1(receiver->parent()->metaObject()->className()) +
                    QLatin1Char('>');
        return name;
    }
    static QString label(QObject* receiver, QEvent::Type type) {
        const QString name = className(receiver);
        const char* key = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        return name + QLatin1Char('/') + (key ? QString::fromLatin1(key) : QString::number(int(type)));
    }

    int m_depth = 0;
};

#include "base/async/clock.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

namespace {

class SystemClock final : public Clock {
public:
    DateTime now() const override {
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        return DateTime::fromMicrosecondsSinceEpoch(micros, false);
    }

    QCoro::Task<> sleepFor(std::chrono::milliseconds duration) override {
        auto waiting = QCoro::sleepFor(duration);
        co_await std::move(waiting);
    }

    void every(std::chrono::milliseconds period, QObject* owner, std::function<void()> tick) override {
        auto* timer = new QTimer(owner);
        QObject::connect(timer, &QTimer::timeout, owner, std::move(tick));
        timer->start(period);
    }
};

} // namespace

const std::shared_ptr<Clock>& Clock::system() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

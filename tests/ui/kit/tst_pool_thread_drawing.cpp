#include "support/test_registry.h"

#include "ui/kit/pool_thread_drawing.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

// Views hand their drawing to a pool thread and go on with what it drew: it must have ended by then, and a full
// pool must not keep the view waiting.
class TestPoolThreadDrawing : public QObject {
    Q_OBJECT

private slots:
    void drawsOnAPoolThreadAndWaitsForIt() {
        QThread* drewOn = nullptr;
        int drawn = 0;
        drawOnPoolThread([&] {
            drewOn = QThread::currentThread();
            ++drawn;
        });
        QCOMPARE(drawn, 1);
        QVERIFY(QThreadPool::globalInstance()->contains(drewOn));
    }

    void drawsHereWhileEveryPoolThreadIsBusy() {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        QSemaphore busy;
        QSemaphore free;
        for (int i = 0; i < threads; ++i) {
            pool->start([&] {
                busy.release();
                free.acquire();
            });
        }
        busy.acquire(threads);
        QThread* drewOn = nullptr;
        drawOnPoolThread([&] { drewOn = QThread::currentThread(); });
        free.release(threads);
        pool->waitForDone();
        QCOMPARE(drewOn, QThread::currentThread());
    }
};

ZANTHOR_GUI_TEST(TestPoolThreadDrawing)
#include "tst_pool_thread_drawing.moc"

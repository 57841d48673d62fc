// The side-by-side batch on its own: the judgements run on workers while
// this thread goes on, the batch's end runs once, on this thread, after the
// last judgement, and each judgement is taken once, for its stage and frame.
#include "engineeffects.h"
#include "sidebysidejudging.h"

#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

constexpr int kStage = 1;
constexpr int kCameras = SideBySideJudging::kCameras;

QList<SideBySideJudging::Job> jobsFor(const QList<int>& cameras, std::atomic<int>& judged, QList<QThread*>* threads = nullptr,
                                      QMutex* lock = nullptr)
{
    QList<SideBySideJudging::Job> jobs;
    for (int c : cameras)
        jobs.append({c, quint64(100 + c), [c, &judged, threads, lock] {
                         if (threads) {
                             QMutexLocker hold(lock);
                             *threads << QThread::currentThread();
                         }
                         // What the judgement does outside its view is kept for the end.
                         EngineEffects::run([c] { qInfo("effect of camera %d", c); });
                         ++judged;
                     }});
    return jobs;
}

} // namespace

class TstSideBySideJudging : public QObject {
    Q_OBJECT

private slots:
    // The caller goes on while the workers judge; the end comes by the
    // event loop once all have ended, and then every judgement is there.
    void endComesAfterTheLastJudgement()
    {
        QObject owner;
        SideBySideJudging judging(&owner, kCameras);
        QSemaphore gate;
        std::atomic<int> entered{0};
        judging.beforeJudging = [&](int) {
            ++entered;
            gate.tryAcquire(1, 30000);
        };
        std::atomic<int> judged{0};
        QList<QThread*> threads;
        QMutex lock;
        int ends = 0, judgedAtEnd = -1;
        QThread* endThread = nullptr;
        const QList<int> cameras = {0, 2, 3, 7};
        judging.start(kStage, jobsFor(cameras, judged, &threads, &lock), [&] {
            ++ends;
            judgedAtEnd = judged;
            endThread = QThread::currentThread();
        });
        QVERIFY(judging.busy());
        QVERIFY(judging.judging(2));
        QVERIFY(!judging.judging(1));
        QTRY_COMPARE_WITH_TIMEOUT(entered.load(), cameras.size(), 20000);
        // Nothing of the batch is applied while a worker still judges.
        gate.release(cameras.size() - 1);
        QTRY_COMPARE_WITH_TIMEOUT(judged.load(), cameras.size() - 1, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(ends, 0);
        QVERIFY(judging.busy());
        gate.release();
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 20000);
        QCOMPARE(judgedAtEnd, cameras.size());
        QCOMPARE(endThread, QThread::currentThread());
        QVERIFY(!judging.busy());
        QCOMPARE(threads.size(), cameras.size());
        QVERIFY(!threads.contains(QThread::currentThread()));
        QCoreApplication::processEvents();
        QCOMPARE(ends, 1);

        // Each judgement's effects were kept on its worker and run where the
        // caller replays them, in its order.
        QTest::ignoreMessage(QtInfoMsg, "effect of camera 7");
        QTest::ignoreMessage(QtInfoMsg, "effect of camera 0");
        for (int c : {7, 0}) {
            EngineEffects* effects = judging.take(c, kStage, quint64(100 + c));
            QVERIFY(effects);
            QVERIFY(!effects->empty());
            effects->replay();
        }
    }

    // A judgement is taken only for its stage and frame, once; one not made
    // or forgotten is not there.
    void takenForItsStageAndFrame_data()
    {
        QTest::addColumn<int>("camera");
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("serial");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("there");
        QTest::newRow("as judged") << 3 << kStage << 103 << false << true;
        QTest::newRow("another stage") << 3 << 0 << 103 << false << false;
        QTest::newRow("a newer frame") << 3 << kStage << 104 << false << false;
        QTest::newRow("a camera not judged") << 1 << kStage << 101 << false << false;
        QTest::newRow("no such camera") << kCameras << kStage << 100 + kCameras << false << false;
        QTest::newRow("forgotten") << 3 << kStage << 103 << true << false;
    }
    void takenForItsStageAndFrame()
    {
        QFETCH(int, camera);
        QFETCH(int, stage);
        QFETCH(int, serial);
        QFETCH(bool, cleared);
        QFETCH(bool, there);
        QObject owner;
        SideBySideJudging judging(&owner, 2);
        std::atomic<int> judged{0};
        bool ended = false;
        judging.start(kStage, jobsFor({0, 3, 5}, judged), [&] { ended = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        if (cleared)
            judging.clear();
        EngineEffects* effects = judging.take(camera, stage, quint64(serial));
        QCOMPARE(effects != nullptr, there);
        QVERIFY(!judging.take(camera, stage, quint64(serial))); // once
    }

    // A command that needs the views settles the batch: the end runs at
    // once, after every judgement, and not again when the workers' word of
    // their end arrives. Abandoned, the end never runs.
    void settledOrAbandoned_data()
    {
        QTest::addColumn<bool>("abandon");
        QTest::newRow("settled") << false;
        QTest::newRow("abandoned") << true;
    }
    void settledOrAbandoned()
    {
        QFETCH(bool, abandon);
        QObject owner;
        SideBySideJudging judging(&owner, kCameras);
        QSemaphore gate;
        judging.beforeJudging = [&](int) { gate.tryAcquire(1, 30000); };
        std::atomic<int> judged{0};
        int ends = 0, judgedAtEnd = -1;
        const QList<int> cameras = {0, 1, 2, 3, 4, 5, 6, 7};
        judging.start(kStage, jobsFor(cameras, judged), [&] {
            ++ends;
            judgedAtEnd = judged;
        });
        gate.release(kCameras);
        if (abandon)
            judging.abandon();
        else
            judging.settle();
        QCOMPARE(judged.load(), kCameras);
        QCOMPARE(ends, abandon ? 0 : 1);
        QVERIFY(!judging.busy());
        QVERIFY(!judging.take(4, kStage, 104) == abandon);
        // The workers' word of their end finds nothing to do.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(ends, abandon ? 0 : 1);

        // The next batch is a batch of its own.
        judging.beforeJudging = nullptr;
        bool next = false;
        judging.start(kStage, jobsFor({1, 2}, judged), [&] { next = true; });
        QTRY_VERIFY_WITH_TIMEOUT(next, 20000);
        QCOMPARE(ends, abandon ? 0 : 1);
    }

    // An end that judges more cameras keeps the batch busy, keeps the
    // judgements made so far, and ends once more after the new ones. An end
    // run by settle says so, so that it does not start more judging for a
    // caller that waits.
    void extendedFromItsEnd_data()
    {
        QTest::addColumn<bool>("settle");
        QTest::newRow("ended by itself") << false;
        QTest::newRow("settled") << true;
    }
    void extendedFromItsEnd()
    {
        QFETCH(bool, settle);
        QObject owner;
        SideBySideJudging judging(&owner, kCameras);
        std::atomic<int> judged{0};
        QList<bool> settlingAtEnds;
        bool last = false;
        judging.start(kStage, jobsFor({0, 3}, judged), [&] {
            settlingAtEnds << judging.settling();
            if (judging.settling())
                return;
            judging.extend(jobsFor({5}, judged), [&] {
                settlingAtEnds << judging.settling();
                last = true;
            });
            QVERIFY(judging.busy());
            QVERIFY(judging.judging(5));
        });
        if (settle) {
            judging.settle();
            QCOMPARE(settlingAtEnds, QList<bool>{true});
            QVERIFY(!judging.busy());
            QVERIFY(!judging.settling());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(last, 20000);
        QVERIFY(!judging.busy());
        QCOMPARE(settlingAtEnds, (QList<bool>{false, false}));
        QCOMPARE(judged.load(), 3);
        QTest::ignoreMessage(QtInfoMsg, "effect of camera 0");
        QTest::ignoreMessage(QtInfoMsg, "effect of camera 3");
        QTest::ignoreMessage(QtInfoMsg, "effect of camera 5");
        for (int c : {0, 3, 5}) {
            EngineEffects* effects = judging.take(c, kStage, quint64(100 + c));
            QVERIFY2(effects, qPrintable(QString::number(c)));
            effects->replay();
        }
    }

    // A batch with nothing to judge still ends, by the event loop.
    void emptyBatchEnds()
    {
        QObject owner;
        SideBySideJudging judging(&owner, 2);
        bool ended = false;
        judging.start(kStage, {}, [&] { ended = true; });
        QVERIFY(judging.busy());
        QVERIFY(!ended);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        QVERIFY(!judging.busy());
    }
};

QTEST_MAIN(TstSideBySideJudging)
#include "tst_sidebysidejudging.moc"

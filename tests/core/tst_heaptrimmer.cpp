// The heap trimmer gives back what a thread's arena holds free, trims on its
// period and stops at once when asked.
#include "heaptrimmer.h"

#include <QFile>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Resident bytes of this process.
qint64 resident()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> cols = f.readAll().split(' ');
    return cols.size() > 1 ? cols[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// Where every block is shown, so that the compiler keeps each allocation
// and its writes.
void* volatile seen = nullptr;

} // namespace

class TestHeapTrimmer : public QObject {
    Q_OBJECT
private slots:
    // Another thread's blocks, each below the size the allocator maps on
    // its own, freed but for the last: their memory lies free in the middle
    // of that thread's arena, resident until a trim gives it back.
    void givesBackWhatAnArenaHoldsFree()
    {
#ifndef __GLIBC__
        QSKIP("a trim does nothing off glibc");
#endif
        constexpr size_t kBlock = 64 * 1024;
        constexpr int kBlocks = 512; // 32 MB
        void* pinned = nullptr;
        std::thread([&pinned] {
            std::vector<char*> blocks;
            for (int i = 0; i < kBlocks; ++i) {
                blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
                std::memset(blocks.back(), 1, kBlock);
                seen = blocks.back();
            }
            pinned = std::malloc(kBlock);
            for (char* b : blocks)
                std::free(b);
        }).join();
        const qint64 before = resident();
        QVERIFY(before > 0);
        HeapTrimmer::trimNow();
        const qint64 after = resident();
        std::free(pinned);
        QVERIFY2(before - after >= qint64(kBlock) * kBlocks * 3 / 4,
                 qPrintable(QString("resident %1 MB before the trim, %2 MB after").arg(before >> 20).arg(after >> 20)));
    }

    void trimsOnItsPeriodAndStops()
    {
        HeapTrimmer trimmer(20);
        trimmer.start();
        QTRY_VERIFY_WITH_TIMEOUT(trimmer.trims() >= 2, 10000);
        QVERIFY(trimmer.finish(5000));
        QVERIFY(trimmer.isFinished());
    }

    // Once the bound is settled, a colour frame a thread took and freed goes
    // back to the system with the free(). Before, the start's large freed
    // blocks had raised the allocator's bound above the frame: it came from
    // the thread's arena and stayed resident at its end, where no trim
    // reaches.
    void givesBackAFreedColourFrame_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("colour 1920x1080") << 1920 << 1080;
        QTest::newRow("colour 2592x1944") << 2592 << 1944;
    }
    void givesBackAFreedColourFrame()
    {
#ifndef __GLIBC__
        QSKIP("the bounds are glibc's");
#endif
        QFETCH(int, width);
        QFETCH(int, height);
        const size_t frame = size_t(width) * size_t(height) * 3;
        // As at the start: a block mapped apart, freed.
        void* start = std::malloc(24 << 20);
        std::memset(start, 1, 24 << 20);
        seen = start;
        std::free(start);
        QVERIFY(HeapTrimmer::settle());
        qint64 during = 0;
        std::thread([&] {
            char* block = static_cast<char*>(std::malloc(frame));
            std::memset(block, 1, frame);
            seen = block;
            during = resident();
            std::free(block);
        }).join();
        // Not even a trim reaches it otherwise.
        HeapTrimmer::trimNow();
        const qint64 after = resident();
        QVERIFY(during > 0 && after > 0);
        QVERIFY2(during - after >= qint64(frame) * 3 / 4,
                 qPrintable(QString("resident %1 MB with the frame, %2 MB once freed and trimmed")
                                .arg(during >> 20)
                                .arg(after >> 20)));
    }

    // A long period does not hold up the stop.
    void stopsWithinItsStep()
    {
        HeapTrimmer trimmer(HeapTrimmer::kPeriodMs * 100);
        trimmer.start();
        QTRY_VERIFY_WITH_TIMEOUT(trimmer.isRunning(), 5000);
        QVERIFY(trimmer.finish(5000));
        QCOMPARE(trimmer.trims(), 0);
    }
};

QTEST_APPLESS_MAIN(TestHeapTrimmer)
#include "tst_heaptrimmer.moc"

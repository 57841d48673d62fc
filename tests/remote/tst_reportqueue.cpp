/*
 * Tests the bounded queue's drop rule: when a push finds it full, the oldest picture message goes,
 * or the oldest message when no picture is queued, and every drop is counted. A push that finds
 * only records leaves them and drops the incoming picture. `drain` empties the queue through
 * `take`, so the string compared is the remaining paths in queue order. The tests also cover
 * shrinking the capacity, the waker callback, and four threads pushing at once.
 */
#include "reportqueue.h"

#include <QtTest>

// The bounded queue between the report makers and the connection.
class TstReportQueue : public QObject {
    Q_OBJECT

    static ReportQueue::Message msg(const QString& path, bool picture)
    {
        // The body `{"p": path}` only has to be a valid object; only the path and the picture flag
        // are checked.
        return ReportQueue::Message{path, QJsonObject{{"p", path}}, picture};
    }
    static QStringList drain(ReportQueue& q)
    {
        QStringList out;
        ReportQueue::Message m;
        while (q.take(m))
            out << m.path;
        return out;
    }

private slots:
    void fullQueueDropsTheOldestPicture_data()
    {
        // In each row, `pushed` lists the pushes in order, and a trailing '*' marks a picture.
        QTest::addColumn<QString>("pushed"); // name, '*' marks a picture
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("droppedPictures");
        QTest::addColumn<int>("droppedTotal");
        QTest::newRow("room enough") << "a b* c" << 3 << "a b c" << 0 << 0;
        // Worked trace: with a, b*, c the queue is full; d* drops b*, giving a c d*; e drops d*,
        // giving a c e, so two pictures are dropped.
        QTest::newRow("oldest picture goes") << "a b* c d* e" << 3 << "a c e" << 2 << 2;
        QTest::newRow("pictures only") << "p1* p2* p3* p4*" << 2 << "p3 p4" << 2 << 2;
        QTest::newRow("no picture: the oldest goes") << "a b c d" << 2 << "c d" << 0 << 2;
        // The full queue holds only records, so the incoming picture c* is the one dropped and a,
        // b remain.
        QTest::newRow("a picture finds only records") << "a b c*" << 2 << "a b" << 1 << 1;
        // c drops the picture a*; d then finds only records and drops the oldest, b, so 1 picture
        // and 2 in total are dropped.
        QTest::newRow("a record finds only records") << "a* b c d" << 2 << "c d" << 1 << 2;
    }
    void fullQueueDropsTheOldestPicture()
    {
        QFETCH(QString, pushed);
        QFETCH(int, capacity);
        QFETCH(QString, left);
        QFETCH(int, droppedPictures);
        QFETCH(int, droppedTotal);
        ReportQueue q(capacity);
        // `name` is a copy, so removing '*' leaves `pushed` unchanged.
        for (QString name : pushed.split(' ')) {
            const bool picture = name.endsWith('*');
            name.remove('*');
            q.push(msg(name, picture));
            // The size may never exceed the capacity, even for a moment after a push.
            QVERIFY(q.size() <= capacity);
        }
        QCOMPARE(int(q.droppedPictures()), droppedPictures);
        QCOMPARE(int(q.droppedTotal()), droppedTotal);
        QCOMPARE(drain(q).join(' '), left);
    }

    void shrinkingDropsAtOnce()
    {
        ReportQueue q(10);
        for (int i = 0; i < 6; ++i)
            q.push(msg(QString::number(i), i % 2 == 0));
        // Pushes 0, 2 and 4 are pictures; cutting six messages to three drops exactly those three,
        // leaving 1 3 5.
        q.setCapacity(3);
        QCOMPARE(q.size(), 3);
        QCOMPARE(drain(q).join(' '), QString("1 3 5"));
        QCOMPARE(int(q.droppedPictures()), 3);
    }

    void wakerIsCalledPerPushUntilCleared()
    {
        ReportQueue q(4);
        int woken = 0;
        q.setWaker([&] { ++woken; });
        q.push(msg("a", false));
        q.push(msg("b", true));
        // A null waker stops the calls, so the third push is not counted.
        q.setWaker(nullptr);
        q.push(msg("c", false));
        QCOMPARE(woken, 2);
    }

    void manyThreadsPushing()
    {
        ReportQueue q(50);
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t)
            threads << QThread::create([&q] {
                for (int i = 0; i < 5000; ++i)
                    q.push(msg("x", true));
            });
        for (QThread* t : threads)
            t->start();
        for (QThread* t : threads) {
            QVERIFY(t->wait(30000));
            delete t;
        }
        QCOMPARE(q.size(), 50);
        // 4 × 5000 picture pushes into 50 places must leave exactly 19950 counted drops, so no
        // push is lost or counted twice.
        QCOMPARE(int(q.droppedPictures()), 4 * 5000 - 50);
    }
};

QTEST_GUILESS_MAIN(TstReportQueue)
#include "tst_reportqueue.moc"

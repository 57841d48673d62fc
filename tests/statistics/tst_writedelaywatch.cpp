// The watch over what waits in memory for the disk: a writer whose oldest
// job has waited too long is told to the operator once, in the operator's
// language, with how much waits, and told again once it is all written.
#include "databasewriter.h"
#include "main.h"
#include "messagetable.h"
#include "panelstyle.h"
#include "writedelaywatch.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

// Uses a single watch instance shared by both tests, with its notifier and 200 ms threshold set
// once. Each test unwatches its id before its writer goes out of scope.
class TstWriteDelayWatch : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QStringList told;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        fillMessageTable();
        // Collects every notice text instead of showing it, so the tests can count the notices and
        // read them.
        WriteDelayWatch::setNotifier([this](const QString& text) { told << text; });
        // A writer counts as late once its oldest job has waited more than 200 ms.
        WriteDelayWatch::instance().setLateMs(200);
    }
    void init() { told.clear(); }

    void toldOnceLateAndOnceWritten_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("late");
        QTest::addColumn<QString>("written");
        // The column value is stored in gLan as the operator language index. In the late text, %1
        // stands for the whole seconds waited and the 3 comes from the count function.
        QTest::newRow("Simplified Chinese") << 0 << QString::fromUtf8("结果统计 已超过 %1 秒未写入磁盘：3 项只保存在内存中，断电将丢失。")
                                            << QString::fromUtf8("结果统计 已写入磁盘，没有丢失。");
        QTest::newRow("English") << 1
                                 << "Result statistics not written to the disk for over %1 s: 3 item(s) held in memory "
                                    "only, lost if the power fails."
                                 << "Result statistics written to the disk again: nothing was lost.";
        QTest::newRow("Traditional Chinese") << 2 << QString::fromUtf8("結果統計 已超過 %1 秒未寫入磁碟：3 項只保存在記憶體中，斷電將遺失。")
                                             << QString::fromUtf8("結果統計 已寫入磁碟，沒有遺失。");
        QTest::newRow("Japanese") << 3
                                  << QString::fromUtf8("結果統計 が %1 秒以上ディスクに書き込まれていません：3 件はメモリにのみ保持され、停電すると失われます。")
                                  << QString::fromUtf8("結果統計 はディスクに書き込まれました。失われたものはありません。");
    }
    void toldOnceLateAndOnceWritten()
    {
        QFETCH(int, language);
        QFETCH(QString, late);
        QFETCH(QString, written);
        gLan = language;
        // A disk that does not answer until `open` is set.
        const auto open = std::make_shared<std::atomic<bool>>(false);
        DatabaseWriter writer("w.db", "test rows", {}, 50);
        // Until open is set, this step fails with a reason, so the job stays queued and the
        // writer's oldest wait keeps growing.
        writer.postFileStep([open](QString* why) {
            *why = "the disk does not answer";
            return open->load();
        });
        WriteDelayWatch& watch = WriteDelayWatch::instance();
        // The count function always returns 3, which is the item count the late text must show.
        const int id = watch.watch("test rows", Msg::ResultStatistics, [&writer] { return writer.oldestWaitMs(); },
                                   [] { return qint64(3); });
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 10000);
        QVERIFY(watch.late(id));
        // With the whole seconds it had waited when it was told.
        const QRegularExpression text(QRegularExpression::escape(late).replace("\\%1", "\\d+"));
        QVERIFY2(QRegularExpression("^" + text.pattern() + "$").match(told.first()).hasMatch(), qPrintable(told.first()));
        // Still waiting: not told again.
        watch.check();
        watch.check();
        QCOMPARE(told.size(), 1);

        // Once the step succeeds, the queue can drain, and the watch sends exactly one written
        // notice.
        open->store(true);
        QVERIFY(writer.flush(10000));
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 10000);
        QCOMPARE(told.last(), written);
        QVERIFY(!watch.late(id));
        // Once back in time, further checks add no notice.
        watch.check();
        QCOMPARE(told.size(), 2);
        // The watch's lambdas capture the local writer by reference, so they are removed before
        // the writer is destroyed.
        watch.unwatch(id);
    }

    // A writer that keeps up is never told.
    void inTimeNeverTold()
    {
        DatabaseWriter writer("w.db", "test rows", {}, 50);
        const int id = WriteDelayWatch::instance().watch("test rows", Msg::ResultStatistics,
                                                         [&writer] { return writer.oldestWaitMs(); },
                                                         [] { return qint64(0); });
        // This step succeeds at once, so the oldest wait never reaches the 200 ms threshold.
        writer.postFileStep([](QString*) { return true; });
        QVERIFY(writer.flush(10000));
        WriteDelayWatch::instance().check();
        QVERIFY(told.isEmpty());
        WriteDelayWatch::instance().unwatch(id);
    }
};

QTEST_GUILESS_MAIN(TstWriteDelayWatch)
#include "tst_writedelaywatch.moc"

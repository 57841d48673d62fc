// The real panel started on a working folder that takes nothing: a file
// system mounted read-only (as after an I/O error) or full to the last byte.
// It still starts and guards; its log lines reach standard error; the log
// names what could not be stored (the operation record at the start, the
// counters at the first verdict), and the operator is told once.
#include "fulldisk.h"
#include "panelrun.h"

#include <QtTest>

static const QString kCamera = PanelRun::camera();

class TstE2EStoreFailure : public QObject {
    Q_OBJECT

private slots:
    void nothingStored_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("logTrouble");
        // At the first start not even the log folder could be made.
        QTest::newRow("read-only") << true << "cannot be opened: No such file or directory";
        QTest::newRow("full") << false << "cannot be written: No space left on device";
    }
    void nothingStored()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, logTrouble);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "reCheckNum=0"})), qPrintable(run.error));
        QTemporaryDir small;
        QVERIFY(small.isValid());
        FullDisk disk;
        QVERIFY(disk.mountCopy(small.path(), 96 * 1024, run.work));
        run.work = small.path();
        QVERIFY(readOnly ? disk.remountReadOnly() : disk.fill());

        QVERIFY2(run.start(kCamera, PanelWords::rest), qPrintable(run.error));
        const auto output = [&] { return QString::fromUtf8(run.output); };
        // The log goes to standard error, from its first line on.
        QVERIFY2(output().contains("log file " + run.work + "/cnt_net/workspace/LOG/log.txt " + logTrouble),
                 qPrintable(output().right(3000)));
        QVERIFY(output().contains(QRegularExpression(R"(\[I\d+ \d{8}-\d{6}\.\d{3} [^\]]*:\d+\] application)")));
        QVERIFY2(output().contains("cannot store: operation record in RECORD.db"), qPrintable(output().right(3000)));

        // A verdict whose counters cannot be saved.
        QVERIFY(run.input("set 0") >= 0);
        QVERIFY2(run.board.waitFor([&](const PanelRun::Events&) { return output().contains("cannot store: counters in count.txt"); },
                                   [&] { run.panel.waitForReadyRead(2); }, 30000),
                 qPrintable(output().right(3000)));
        QVERIFY(run.input("clear 0") >= 0);
        run.watch(1000);

        QCOMPARE(output().count("storage failure shown to the operator (message 135)"), 1);
        QCOMPARE(output().count("cannot store: counters in count.txt"), 1);
        QCOMPARE(run.panel.state(), QProcess::Running);
    }
};

FULLDISK_TEST_MAIN(TstE2EStoreFailure, QGuiApplication)
#include "tst_e2estorefailure.moc"

// The running panel on a working folder whose file system fills up: it goes
// on judging, holding and raising the alarm on the serial line, the counters
// it saved before stay whole, and once there is room again it saves anew.
#include "fulldisk.h"
#include "panelrun.h"

#include <QtTest>

namespace {

using namespace PanelWordNames;

// The stand-in camera shows a part left in a cavity for 4 s of every 8 s.
const QString kCamera = PanelRun::camera() + ",defect=0+4/8";

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TstE2EFullDisk : public QObject {
    Q_OBJECT

    // One mould cycle with the part left behind: the clamp hold and the
    // alarm at the mould inspection, then the door shut while the part is
    // gone re-detects OK and releases the mould.
    // The counters file holds a whole line of counts, none below `saved`'s:
    // what was saved is never lost or cut. A newer whole line may come when
    // the disk gives back a little room (a file the panel removed after a
    // failed write), which a full disk does now and then.
    static bool keeps(const QByteArray& file, const QByteArray& saved)
    {
        const QList<QByteArray> now = file.trimmed().split(' ');
        const QList<QByteArray> before = saved.trimmed().split(' ');
        if (now.size() != before.size())
            return false;
        for (int i = 0; i < now.size(); ++i) {
            bool ok = false;
            if (now[i].toInt(&ok) < before[i].toInt() || !ok)
                return false;
        }
        return true;
    }

    static void partLeftThenGone(PanelRun& run, const QDateTime& configured)
    {
        QVERIFY(run.waitForPhase(configured, 8000, (500 - 2000 + 8000) % 8000, 500));
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        const double hold = run.waitWord(kRest | kClamp, t0, 5000);
        QVERIFY2(hold >= 0, qPrintable(run.timeline(t0)));
        const double alarm = run.waitWord(kRest | kClamp | kAlarm, t0, 10000);
        QVERIFY2(alarm >= 0, qPrintable(run.timeline(t0)));
        QVERIFY(run.waitForPhase(configured, 8000, 5000, 200));
        const double door = run.input("set 1");
        QVERIFY(door >= 0);
        // Held from the cycle start until the door shut.
        for (int word : run.words(hold, door))
            QVERIFY2(word & kClamp, qPrintable(run.timeline(t0)));
        QVERIFY2(run.waitWord(kRest, door, 15000) >= 0, qPrintable(run.timeline(t0)));
        QVERIFY(run.input("clear 1") >= 0);
        QVERIFY(run.input("clear 0") >= 0);
    }

private slots:
    void fullDiskKeepsGuarding()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=20", "reCheckNum=0", "picNumNG=5"})),
                 qPrintable(run.error));
        // The prepared folder moves onto a file system of its own.
        QTemporaryDir small;
        QVERIFY(small.isValid());
        FullDisk disk;
        QVERIFY(disk.mountCopy(small.path(), 96 * 1024, run.work));
        run.work = small.path();

        run.deferSchedules();
        QVERIFY2(run.start(kCamera, kRest), qPrintable(run.error));
        const QDateTime configured = run.anchorSchedules();
        QVERIFY(configured.isValid());
        const QString countFile = run.work + "/count.txt";

        partLeftThenGone(run, configured);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(countFile), 15000);
        const QByteArray saved = readAll(countFile);
        // The alarm and the door's re-check that lifted it: two NG pictures.
        QVERIFY2(saved.startsWith("2 2 "), saved.constData());

        // Full: the panel keeps guarding, and what it saved stays.
        QVERIFY(disk.fill());
        partLeftThenGone(run, configured);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(keeps(readAll(countFile), saved), readAll(countFile).constData());
        partLeftThenGone(run, configured);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(keeps(readAll(countFile), saved), readAll(countFile).constData());
        QCOMPARE(run.panel.state(), QProcess::Running);

        // Room again: the next cycle's counters are saved.
        disk.free();
        partLeftThenGone(run, configured);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY2_WITH_TIMEOUT(readAll(countFile) != saved && readAll(countFile).split(' ').value(0).toInt() > 1,
                                  readAll(countFile).constData(), 15000);
    }
};

FULLDISK_TEST_MAIN(TstE2EFullDisk, QGuiApplication)
#include "tst_e2efulldisk.moc"

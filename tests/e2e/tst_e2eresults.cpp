// What an NG mould leaves behind on the running panel: the annotated result
// pictures under "./alarmimage", the alarm in the operation record, the
// counters in "count.txt" and the result statistics.
#include "statisticsrow.h"
#include "panelrun.h"

#include <QImage>
#include <QtTest>

namespace {

using namespace PanelWordNames;

// The stand-in camera shows a part left in a cavity for 4 s of every 8 s.
const QString kCamera = PanelRun::camera() + ",defect=0+4/8";

int redCount(const QImage& img, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            n += qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110;
        }
    return n;
}

} // namespace

class TstE2EResults : public QObject {
    Q_OBJECT

private slots:
    // The mould inspection sees the part: alarm and record. The door shut
    // re-detects while the part is gone: the alarm lifts, the NG picture and
    // its re-detected OK partner are written to the NG folder and counted as
    // two NG, and the statistics keep the alarm's NG verdict.
    void ngMouldLeavesItsTraces()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=20", "reCheckNum=0", "picNumNG=5", "isStatistics=1"})),
                 qPrintable(run.error));
        // A fresh folder: no counters yet.
        QVERIFY(!QFile::exists(run.work + "/count.txt"));
        run.deferSchedules();
        QVERIFY2(run.start(kCamera, kRest), qPrintable(run.error));
        const QDateTime configured = run.anchorSchedules();
        QVERIFY(configured.isValid());

        // Inspection 2.0 s after the input, 0.5 s into a window with the part
        // (it may come up to 3.5 s late on a loaded machine).
        QVERIFY(run.waitForPhase(configured, 8000, (500 - 2000 + 8000) % 8000, 500));
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        const double alarm = run.waitWord(kRest | kClamp | kAlarm, t0, 10000);
        QVERIFY2(alarm >= 0, qPrintable(run.log().right(3000)));
        QTRY_VERIFY_WITH_TIMEOUT(run.records().contains("Camera 1 Alarm"), 10000);

        // The door shuts when the part is gone (5.0 s into the cycle, 3 s
        // before it comes back).
        QVERIFY(run.waitForPhase(configured, 8000, 5000, 200));
        QVERIFY(run.input("set 1") >= 0);
        const QString ngFolder = run.work + "/alarmimage/camera1/detect2/NG";
        QTRY_VERIFY2_WITH_TIMEOUT(QDir(ngFolder).entryList({"*.jpg"}).size() == 2, qPrintable(run.log().right(3000)),
                                  15000);

        // The older picture is the NG one, marked in red.
        const QFileInfoList files = QDir(ngFolder).entryInfoList({"*.jpg"}, QDir::Files, QDir::Time | QDir::Reversed);
        const QImage ng(files.first().absoluteFilePath());
        QCOMPARE(ng.size(), QSize(640, 480));
        QVERIFY(redCount(ng, QRect(5, 55, 40, 27)) > 30);
        // Its region prefix names the first NG region.
        QVERIFY2(files.first().fileName().contains(QRegularExpression("^\\d+_\\d{4}-\\d\\d-\\d\\d_")),
                 qPrintable(files.first().fileName()));

        // The pair counts two NG pictures of the camera.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(run.work + "/count.txt"), 10000);
        QFile count(run.work + "/count.txt");
        QVERIFY(count.open(QIODevice::ReadOnly));
        const QStringList numbers = QString::fromLatin1(count.readAll()).split(' ', Qt::SkipEmptyParts);
        QCOMPARE(numbers.size(), 16);
        QCOMPARE(numbers[0].toInt(), 2);
        QCOMPARE(numbers[1].toInt(), 2);

        // The statistics hold the mould stage's NG verdict, not turned into an OK.
        const auto hours = panel::statisticsRow(run.work + "/ResStatistics.db", "C0_D1");
        QCOMPARE(hours.first, 0);
        QCOMPARE(hours.second, 1);
    }
};

QTEST_MAIN(TstE2EResults)
#include "tst_e2eresults.moc"

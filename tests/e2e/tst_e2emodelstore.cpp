// The panel keeps its trained models beside the templates: the first start
// trains and stores them, the next start reads them instead of training and
// judges the mould as before, and a template changed between the two trains
// its own stage again.
#include "panelrun.h"

#include <QImage>
#include <QtTest>

namespace {

using namespace PanelWordNames;

// Two stand-ins of PanelRun's size with this `sensor`; camera 2 sees a part
// left behind in every frame.
QString cameras(const QString& sensor)
{
    return QStringLiteral("E2E1,size=640x480,%1;E2E2,size=640x480,%1,defect=0+100000").arg(sensor);
}

} // namespace

class TstE2EModelStore : public QObject {
    Q_OBJECT

    // One mould inspection: the part left is an alarm of camera 2 alone.
    void inspectTheMould(PanelRun& run)
    {
        const int alarms = run.records().count("Camera 2 Alarm");
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        QVERIFY2(run.waitWord(kRest | kClamp | kAlarm, t0, 15000) >= 0, qPrintable(run.log().right(3000)));
        // A frame that came too late holds its camera as well: the record
        // and the log then say which, and why.
        QTRY_VERIFY2_WITH_TIMEOUT(run.records().count("Camera 2 Alarm") == alarms + 1,
                                  qPrintable("records: " + run.records().join(" | ") + "\n" + run.log().right(3000)),
                                  10000);
        QVERIFY(!run.records().contains("Camera 1 Alarm"));
        QVERIFY(run.input("clear 0") >= 0);
    }

    static bool restart(PanelRun& run, const QString& sensor)
    {
        run.stop();
        run.output.clear();
        return run.start(cameras(sensor), kRest);
    }

private slots:
    // The factory's ten colour templates a stage are as many bytes to find
    // current as a start reads: the store must be hit with them as well.
    void storedModelsAreReadAndUsed_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("sensor");
        QTest::newRow("one grey template") << QStringList() << QString("sensor=mono");
        QTest::newRow("ten colour templates")
            << QStringList{"--templates", "10", "--colour", "--set", "isColorMode=1", "--set", "isGrayNotHue=1"}
            << QString("sensor=colour");
    }

    void storedModelsAreReadAndUsed()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, sensor);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(2, {"isProductDetect=0", "D1=15"}) + setup), qPrintable(run.error));
        QVERIFY2(run.start(cameras(sensor), kRest), qPrintable(run.error));
        const int stored = run.log().count("trained models stored in");
        QVERIFY2(stored >= 2, qPrintable(run.log().right(3000)));
        QCOMPARE(run.log().count("models read from"), 0);
        inspectTheMould(run);

        // The next start trains nothing and judges alike.
        QVERIFY2(restart(run, sensor), qPrintable(run.error));
        QCOMPARE(run.log().count("models read from"), stored);
        QCOMPARE(run.log().count("trained models stored in"), 0);
        QCOMPARE(run.log().count("training"), 0);
        inspectTheMould(run);

        // A template of camera 1's mould stage changed: that stage alone is
        // trained and stored again.
        const QString file = run.work + "/cammer12/template0.bmp";
        QImage templ(file);
        QVERIFY(!templ.isNull());
        if (templ.format() == QImage::Format_Indexed8)
            templ.setPixel(10, 10, templ.pixelIndex(10, 10) ^ 1);
        else
            templ.setPixel(10, 10, templ.pixel(10, 10) ^ 1);
        QVERIFY(templ.save(file, "BMP"));
        QVERIFY2(restart(run, sensor), qPrintable(run.error));
        QCOMPARE(run.log().count("camera 0 stage 1: stored models were trained on other templates"), 1);
        QCOMPARE(run.log().count("trained models stored in"), 1);
        QCOMPARE(run.log().count("models read from"), stored - 1);
        inspectTheMould(run);
    }
};

QTEST_MAIN(TstE2EModelStore)
#include "tst_e2emodelstore.moc"

#include "fakeview.h"
#include "cammerrecongnize.h"
#include "chart.h"
#include "enginesinks.h"
#include "statisticsfixture.h"
#include "temperaturechartdata.h"
#include "temperaturechartwidget.h"

#include <opencv2/core.hpp>

using namespace StatisticsFixture;

// Readings of a thermal camera judged by the engine reach the temperature
// history file and the live series of the store and of the shown chart,
// stamped with the panel clock.
class TstThermalReadings : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    FakeWin win;
    WizardPara para;
    std::unique_ptr<FakeView> view;

    static qint64 ms(const QDateTime& t) { return t.toMSecsSinceEpoch(); }

private slots:
    void initTestCase()
    {
        screenGlobals();
        useFakeClock();
    }

    void init()
    {
        numCamera = 1;
        gDNum = 1;
        gTempNum = 10;
        oneStageParameters(para);
        para.tempRange[0] = 1;
        para.tempRange[1] = 0;
        gpWPara = &para;
        gpWin = &win;
        win.curStage = 0;
        QVERIFY(freshFolder(dir));
        fakeNow() = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
        engineSinks() = EngineSinks();
        engineSinks().allowSend = [] { return 1; };
        TemperatureChartData::connectEngine();

        view = std::make_unique<FakeView>(0);
        QVERIFY(view->AllocateImageBuffers(640, 480, false, 8, 10));
        view->typeId = "HKHotCamera_IID";
        cv::Mat(480, 640, CV_8UC1, view->takeTemplateSlot(0, 0)).setTo(0);
        view->templateValid[0][0] = 1;
        view->templateCount[0] = 1;
        cv::Mat(480, 640, CV_8UC1, view->inspectImage.data()).setTo(0);
        // One temperature region, limits 20..65 degrees, no compensation.
        for (CammerSingleton* s : {view->savedStore.get(), view->editStore.get()}) {
            s->roiNum[0] = 1;
            s->roiFunc[0][0] = kAlgTemperature;
            s->roiShape[0][0] = kShapeRect;
            s->roiRect[0][0].imageRect = QRect(100, 100, 50, 50);
            s->roiPara1[0][0] = 20;
            s->roiPara2[0][0] = 65 | 20 << 8;
            s->roiPara3[0][0] = 95;
        }
        view->roiMask[0][0] = view->savedStore->RegionMask(0, 0);
        view->editRoiMask[0][0] = view->editStore->RegionMask(0, 0);
    }

    void cleanup()
    {
        qunsetenv("SLOWDISK_MATCH");
        TemperatureChartData::writeBehind = false;
        engineSinks() = EngineSinks();
        view.reset();
        delete TemperatureChartWidget::instance;
        TemperatureChartWidget::instance = nullptr;
        delete TemperatureChartData::instance;
        TemperatureChartData::instance = nullptr;
        gpWin = nullptr;
    }

    // Readings taken while the chart window is hidden are in the store and
    // shown when it opens; later ones are appended to the shown series.
    void readingsReachStoreAndChart()
    {
        CammerRecong engine(view->savedStore.get(), view.get());
        const QDateTime first = fakeNow();
        view->readings[{0, 0}] = 3125;
        engine.Run(0);
        QVERIFY(view->detectOK);
        fakeNow() = first.addSecs(1);
        view->readings[{0, 0}] = 7000; // above the limit: still a reading of the history
        engine.Run(0);
        QVERIFY(!view->detectOK);

        QVector<QPointF> live{QPointF(ms(first), 31.25), QPointF(ms(first.addSecs(1)), 70.0)};
        QCOMPARE(TemperatureChartData::get()->series(0, "D0_T0"), live);

        QVERIFY(TemperatureChartWidget::instance);
        TemperatureChartWidget::instance->show();
        Chart* chart = TemperatureChartWidget::instance->chart(0);
        QVERIFY(chart);
        QVERIFY(chart->seriesMap.contains("D0_T0"));
        QCOMPARE(chart->seriesMap.value("D0_T0")->pointsVector(), live);

        fakeNow() = first.addSecs(2);
        view->readings[{0, 0}] = -450; // below zero: a reading all the same
        engine.Run(0);
        live << QPointF(ms(first.addSecs(2)), -4.5);
        QCOMPARE(TemperatureChartData::get()->series(0, "D0_T0"), live);
        QCOMPARE(chart->seriesMap.value("D0_T0")->pointsVector(), live);

        // A region the camera does not measure adds nothing anywhere.
        fakeNow() = first.addSecs(3);
        view->readings.clear();
        engine.Run(0);
        QVERIFY(!view->detectOK);
        QVERIFY(win.records.last().startsWith("REG RUN ERROR = 0, 0, "));
        QCOMPARE(TemperatureChartData::get()->series(0, "D0_T0"), live);
        QCOMPARE(chart->seriesMap.value("D0_T0")->pointsVector(), live);

        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName("TemperatureData.db");
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("select insertTime, D0Time, D0T0 from camera1 order by insertTime"));
            for (const QPointF& p : live) {
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toLongLong(), qint64(p.x()));
                QCOMPARE(q.value(1).toLongLong(), qint64(p.x()));
                QCOMPARE(q.value(2).toDouble(), p.y());
            }
            QVERIFY(!q.next());
        }
        QSqlDatabase::removeDatabase("check");
    }

    // A disk that takes a while for every write of the history, as a busy
    // panel's flash disk does: the verdict hands each stage's row to the
    // writer and goes on, so the GUI thread never waits on the file (it used
    // to write each row itself, inside the verdict, three syncs a row, and a
    // few such rows passed the GUI watchdog's 10 s), and every row is stored,
    // in order, once the disk has taken them.
    void slowDiskNeverHoldsTheVerdict()
    {
        if (!qEnvironmentVariable("LD_PRELOAD").contains("slowdisk"))
            QSKIP("needs the slow-disk shim preloaded, as CTest runs this test");
        TemperatureChartData::writeBehind = true;
        TemperatureChartData::get(); // its file is made before the disk turns slow
        const QString report = dir.filePath("gui-thread-waits");
        qputenv("SLOWDISK_REPORT", report.toLocal8Bit());
        qputenv("SLOWDISK_MS", "200");
        qputenv("SLOWDISK_MATCH", "TemperatureData.db");
        CammerRecong engine(view->savedStore.get(), view.get());
        QList<qint64> times;
        for (int i = 0; i < 4; ++i) {
            fakeNow() = fakeNow().addSecs(1);
            times << ms(fakeNow());
            view->readings[{0, 0}] = 3000 + 100 * i;
            engine.Run(0);
            QVERIFY(view->detectOK);
        }
        QVERIFY(TemperatureChartData::get()->waitingRows() > 0);
        QVERIFY(TemperatureChartData::get()->flush(120000));
        qunsetenv("SLOWDISK_MATCH");
        QVERIFY2(!QFile::exists(report), readFile(report).constData());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName("TemperatureData.db");
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("select insertTime, D0T0 from camera1 order by rowid"));
            for (int i = 0; i < 4; ++i) {
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toLongLong(), times[i]);
                QCOMPARE(q.value(1).toDouble(), 30.0 + i);
            }
            QVERIFY(!q.next());
        }
        QSqlDatabase::removeDatabase("check");
    }
};

QTEST_MAIN(TstThermalReadings)
#include "tst_thermalreadings.moc"

/*
 * Exercises TemperatureChartWidget and its per-camera Chart pages through Qt Test. Each test
 * builds a new window and deletes the TemperatureChartData singleton, so stored series do not
 * carry over. Data reaches the charts through TemperatureChartData: insertDataBase and
 * moveDataBase for archived days, insertData and the engine sinks for live points. The tests then
 * read the X axis range, the chart timer and seriesMap, whose keys such as "D1_T3" follow the
 * detectBox and pointBox choices.
 */
#include "chart.h"
#include "chartview.h"
#include "combobox.h"
#include "enginesinks.h"
#include "messagetable.h"
#include "statisticsfixture.h"
#include "temperaturechartdata.h"
#include "temperaturechartwidget.h"
#include "wizardpara.h"

#include <QApplication>
#include <QListWidget>
#include <QStackedWidget>

using namespace StatisticsFixture;

// The temperature charts: the live window moving with the clock, an archived
// day fitted, live points on the shown series, and the read-out.
class TstTemperatureCharts : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Also published as TemperatureChartWidget::instance by makeWindow and cleared in cleanup.
    TemperatureChartWidget* window = nullptr;

    static qint64 ms(const QDateTime& t) { return t.toMSecsSinceEpoch(); }
    Chart* chart0() { return window->chart(0); }
    // The data singleton is deleted too, so the new window starts from an empty store.
    void makeWindow()
    {
        delete window;
        delete TemperatureChartData::instance;
        TemperatureChartData::instance = nullptr;
        window = new TemperatureChartWidget;
        TemperatureChartWidget::instance = window;
    }

private slots:
    void initTestCase()
    {
        screenGlobals();
        // With no clock source set, the live axis is compared below against
        // QDateTime::currentMSecsSinceEpoch.
        PanelClock::setSource({});
    }

    void init()
    {
        numCamera = 2;
        gDNum = 2;
        // These two settings give the Y ranges checked in selectorsAndAxes: -50 to 180 for camera
        // 1 and -20 to 580 for camera 2.
        gpWPara->tempRange[0] = 1;
        gpWPara->tempRange[1] = 0;
        QVERIFY(freshFolder(dir));
        makeWindow();
    }

    void cleanup()
    {
        delete window;
        window = nullptr;
        TemperatureChartWidget::instance = nullptr;
        delete TemperatureChartData::instance;
        TemperatureChartData::instance = nullptr;
    }

    void selectorsAndAxes()
    {
        QCOMPARE(window->cameraBox->count(), 2);
        QCOMPARE(window->cameraBox->itemText(1), QString("Camera 2"));
        QCOMPARE(window->detectBox->itemText(1), QString("No.2 detect"));
        QCOMPARE(window->pointBox->count(), 10);
        QCOMPARE(window->pointBox->itemText(9), QString("No.10 ROI"));
        QStringList spans;
        for (int i = 0; i < window->timeBox->count(); ++i)
            spans << window->timeBox->itemText(i);
        QCOMPARE(spans, (QStringList{"30min", "1 hour", "2 hour", "4 hour", "8 hour", "1 day"}));
        QCOMPARE(window->stackedWidget->count(), 2);
        QCOMPARE(chart0()->axisY->min(), -50.0);
        QCOMPARE(chart0()->axisY->max(), 180.0);
        QCOMPARE(window->chart(1)->axisY->min(), -20.0);
        QCOMPARE(window->chart(1)->axisY->max(), 580.0);
        QCOMPARE(window->geometry(), QRect(0, 0, 1920, 1080));
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        // Spans are in seconds: index 1 is 3600, and -1, no choice, falls back to 86400, one day.
        QCOMPARE(TemperatureChartWidget::spanOfIndex(1), 3600);
        QCOMPARE(TemperatureChartWidget::spanOfIndex(-1), 86400);
    }

    // The live day with a span of one hour: from an hour ago to 10 s ahead,
    // moving with the clock.
    void liveWindowMoves()
    {
        window->show();
        window->timeBox->setCurrentIndex(1);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 min0 = ms(chart0()->axisX->min()), max0 = ms(chart0()->axisX->max());
        // One hour is 3,600,000 ms back and 10 s is 10,000 ms ahead; a second of slack covers the
        // time between building the axis and reading the clock.
        QVERIFY(qAbs(min0 - (now - 3600000)) < 1000);
        QVERIFY(qAbs(max0 - (now + 10000)) < 1000);
        QVERIFY(chart0()->timer.isActive());
        // Waits up to 10 s for the axis end to move at least 1.9 s; the width check after it shows
        // the window slides rather than stretches.
        QTRY_VERIFY_WITH_TIMEOUT(ms(chart0()->axisX->max()) >= max0 + 1900, 10000);
        QCOMPARE(ms(chart0()->axisX->max()) - ms(chart0()->axisX->min()), max0 - min0);
    }

    // An archived day: the axis is the day's first to last point and stands still.
    void archivedDayIsFitted()
    {
        const QDate day(2024, 5, 2);
        const qint64 first = ms(QDateTime(day, QTime(8, 0, 5))), last = ms(QDateTime(day, QTime(17, 59, 58)));
        TemperatureChartData* store = TemperatureChartData::get();
        // Readings at 08:00:05 and 17:59:58 are stored and then filed under 2024-05-02 by
        // moveDataBase, which shows as row 1 below the live day.
        store->insertDataBase(0, 0, {0}, {long(first)}, {35});
        store->insertDataBase(0, 0, {0}, {long(last)}, {36});
        store->moveDataBase("2024-05-02");
        window->show();
        QCOMPARE(window->dateList->item(1)->text(), QString("2024-05-02"));
        window->dateList->setCurrentRow(1);
        emit window->dateList->itemClicked(window->dateList->item(1));
        QCOMPARE(ms(chart0()->axisX->min()), first);
        QCOMPARE(ms(chart0()->axisX->max()), last);
        // An archived day stops the timer, so the axis stays put.
        QVERIFY(!chart0()->timer.isActive());
        QCOMPARE(chart0()->seriesMap.value("D0_T0")->count(), 2);
        // A span chosen meanwhile changes nothing on screen.
        window->timeBox->setCurrentIndex(2);
        QCOMPARE(ms(chart0()->axisX->min()), first);
        // Showing again returns to the live day with that span.
        window->hide();
        window->show();
        QCOMPARE(window->dateList->currentRow(), 0);
        QVERIFY(chart0()->timer.isActive());
        // Index 2 is two hours, 7,200,000 ms back from now.
        QVERIFY(qAbs(ms(chart0()->axisX->min()) - (QDateTime::currentMSecsSinceEpoch() - 7200000)) < 1000);
    }

    // A single point: the axis is widened around it.
    void singlePointDay()
    {
        const qint64 t = ms(QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
        TemperatureChartData::get()->insertDataBase(0, 0, {0}, {long(t)}, {35});
        TemperatureChartData::get()->moveDataBase("2024-05-02");
        window->show();
        window->dateList->setCurrentRow(1);
        emit window->dateList->itemClicked(window->dateList->item(1));
        // Strict bounds: a day with one point must not get an axis of zero width.
        QVERIFY(ms(chart0()->axisX->min()) < t);
        QVERIFY(ms(chart0()->axisX->max()) > t);
    }

    // Engine readings: the shown key gets the point; another key gets it
    // when chosen.
    void livePointsFromTheEngine()
    {
        // Routes the engine sinks' temperature points into the data store and from there to the
        // charts.
        TemperatureChartData::connectEngine();
        window->show();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        engineSinks().temperaturePoint(0, "D0_T0", QPointF(now, 36.25));
        engineSinks().temperaturePoint(0, "D1_T3", QPointF(now, 50));
        QCOMPARE(chart0()->seriesMap.value("D0_T0")->count(), 1);
        // D1_T3 is stored but not drawn until its detect and ROI are chosen.
        QVERIFY(!chart0()->seriesMap.contains("D1_T3"));
        window->detectBox->setCurrentIndex(1);
        window->pointBox->setCurrentIndex(3);
        // Choosing detect 1 and ROI 3 replaces the shown series and loads the point already stored
        // for that key.
        QCOMPARE(chart0()->seriesMap.keys(), QStringList{"D1_T3"});
        QCOMPARE(chart0()->seriesMap.value("D1_T3")->at(0), QPointF(now, 50));
        // Camera 2's chart was not touched.
        QVERIFY(window->chart(1)->seriesMap.isEmpty() || window->chart(1)->seriesMap.first()->count() == 0);
        // The sinks are reset so later tests do not feed this store.
        engineSinks() = EngineSinks();
    }

    void shownSeriesIsBounded()
    {
        window->show();
        // With a cap of 100, 111 inserts drop the oldest 11, so the first point kept has x = 11.
        chart0()->maxShownPoints = 100;
        for (int i = 0; i < 111; ++i)
            chart0()->insertSeriesData("D0_T0", QPointF(i, 1));
        QCOMPARE(chart0()->seriesMap.value("D0_T0")->count(), 100);
        QCOMPARE(chart0()->seriesMap.value("D0_T0")->at(0).x(), 11.0);
        // A series chosen anew shows only the newest points too.
        for (int i = 0; i < 150; ++i)
            TemperatureChartData::get()->insertData(0, "D0_T1", QPointF(i, 2));
        window->pointBox->setCurrentIndex(1);
        QCOMPARE(chart0()->seriesMap.value("D0_T1")->count(), 100);
    }

    void readout()
    {
        const QDateTime t(QDate(2024, 5, 2), QTime(13, 4, 5));
        // The read-out uses the full-width colon U+FF1A, the time as hh:mm:ss and the value as
        // given.
        QCOMPARE(ChartView::readoutText(QPointF(ms(t), 36.25)), QString("time\uFF1A13:04:05\ntemperature\uFF1A36.25"));
    }

    void noCameras()
    {
        // With no cameras there is no chart 0, yet the window still shows.
        numCamera = 0;
        makeWindow();
        window->show();
        QVERIFY(!window->chart(0));
    }
};

QTEST_MAIN(TstTemperatureCharts)
#include "tst_temperaturecharts.moc"

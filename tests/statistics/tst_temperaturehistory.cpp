/*
 * Checks that TemperatureChartData, once connected to the engine sinks, keeps each
 * temperaturePoint in a live series per camera and key, and writes each temperatureRow as a row of
 * TemperatureData.db in the working folder. Rows go to the table camera<N+1>, and a camera whose
 * table is missing gets nothing.
 */
#include "enginesinks.h"
#include "temperaturechartdata.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Thermal readings handed over by the engine land in the live series and, when
// the camera's table exists, as one row of the history database.
class TstTemperatureHistory : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        // The database name is relative, so the test and the data store both open
        // TemperatureData.db in this folder.
        QDir::setCurrent(dir.path());
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
        db.setDatabaseName("TemperatureData.db");
        QVERIFY(db.open());
        // One time column per detect plus a value column per ROI; D0T3 and D0T7 match the ROIs 3
        // and 7 sent below.
        QVERIFY(QSqlQuery(db).exec("create table camera1(insertTime integer, D0Time integer, D0T3 real, D0T7 real)"));
        db.close();
        TemperatureChartData::connectEngine();
    }

    void pointsAndRows()
    {
        engineSinks().temperaturePoint(0, "D0_T3", QPointF(1000, 31.0));
        QCOMPARE(TemperatureChartData::get()->series(0, "D0_T3"), QVector<QPointF>({QPointF(1000, 31.0)}));
        QVERIFY(TemperatureChartData::get()->series(0, "D0_T7").isEmpty());

        // Camera 0, detect 0, ROIs 3 and 7 with times 1000 and 1001: one row with insertTime and
        // D0Time both 1000.
        engineSinks().temperatureRow(0, 0, {3, 7}, {1000, 1001}, {31.0, 64.5});
        engineSinks().temperatureRow(1, 0, {3}, {1000}, {20.0}); // camera 2 has no table: nothing

        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName("TemperatureData.db");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("select insertTime, D0Time, D0T3, D0T7 from camera1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), 1000LL);
        QCOMPARE(q.value(1).toLongLong(), 1000LL);
        QCOMPARE(q.value(2).toDouble(), 31.0);
        QCOMPARE(q.value(3).toDouble(), 64.5);
        // Exactly one row, and no camera2 table was created for the second call.
        QVERIFY(!q.next());
        QVERIFY(!db.tables().contains("camera2"));
    }
};

QTEST_MAIN(TstTemperatureHistory)
#include "tst_temperaturehistory.moc"

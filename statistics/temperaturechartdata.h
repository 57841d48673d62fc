#pragma once
// The temperature history store ("TemperatureData.db"), one file a day.
#include <QMap>
#include <QPointF>
#include <QString>
#include <QVector>

class TemperatureChartData {
public:
    static TemperatureChartData* instance;
    // The store, made on first use.
    static TemperatureChartData* get();

    // Archives the day's file as "<archive>/<date>.db" and starts a fresh one
    // from "TemperatureDataNULL.db".
    void moveDataBase(const QString& date);

    QString archiveFolder = QStringLiteral("./TemperatureData");

    // Appends a live point (x ms since the epoch, y degrees) to the camera's
    // series of the region key "D<stage>_T<region>".
    void insertData(int camera, QString key, QPointF point);
    // One row of a stage's readings into table "camera<camera+1>" of
    // "TemperatureData.db": insertTime and D<stage>Time take the first time,
    // D<stage>T<region> each region's temperature. Nothing when the table is absent.
    void insertDataBase(int camera, int stage, QVector<int> regions, QVector<long> times,
                        QVector<double> temperatures);
    const QVector<QPointF> series(int camera, const QString& key) const { return live.value(camera).value(key); }

    // Hands the inspection engine's temperature readings to this store.
    static void connectEngine();

private:
    QMap<int, QMap<QString, QVector<QPointF>>> live;
};

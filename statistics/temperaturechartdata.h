#pragma once
// The temperature history store: today's readings in "TemperatureData.db",
// each ended day archived as "./TemperatureData/<yyyy-MM-dd>.db".
//
// Only the day roll-over is here so far; the readings and their charts come
// with the temperature history.
#include <QDir>
#include <QString>

class TemperatureChartData {
public:
    // Makes "./TemperatureData" and, when "TemperatureData.db" is missing,
    // copies the template "TemperatureDataNULL.db" into its place.
    TemperatureChartData();

    // The one store, made by its first user.
    static TemperatureChartData* instance;

    // Archives "TemperatureData.db" under the day that ended ("yyyy-MM-dd")
    // and puts a fresh copy of the template in its place.
    void moveDataBase(QString date);

    QDir dataDir;
};

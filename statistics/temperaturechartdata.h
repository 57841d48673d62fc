#pragma once
// The temperature history store ("TemperatureData.db"), one file a day.
#include <QString>

class TemperatureChartData {
public:
    static TemperatureChartData* instance;
    // The store, made on first use.
    static TemperatureChartData* get();

    // Archives the day's file as "<archive>/<date>.db" and starts a fresh one
    // from "TemperatureDataNULL.db".
    void moveDataBase(const QString& date);

    QString archiveFolder = QStringLiteral("./TemperatureData");
};

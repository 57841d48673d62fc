#include "temperaturechartdata.h"

#include "process.h"

#include <QFile>
#include <QThread>

TemperatureChartData* TemperatureChartData::instance = nullptr;

TemperatureChartData::TemperatureChartData() : dataDir("./TemperatureData")
{
    if (!dataDir.exists())
        QDir().mkpath(dataDir.path());
    if (!QFile::exists("TemperatureData.db")) {
        PanelProcess::shell("cp -f TemperatureDataNULL.db TemperatureData.db");
        QThread::msleep(100);
    }
}

void TemperatureChartData::moveDataBase(QString date)
{
    PanelProcess::shell(QString("mv TemperatureData.db %1//%2.db").arg(dataDir.absolutePath(), date));
    PanelProcess::shell("cp -rf TemperatureDataNULL.db TemperatureData.db");
    QThread::msleep(300);
}

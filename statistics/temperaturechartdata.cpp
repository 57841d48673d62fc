#include "temperaturechartdata.h"

#include "process.h"

#include <QDir>

TemperatureChartData* TemperatureChartData::instance = nullptr;

TemperatureChartData* TemperatureChartData::get()
{
    if (!instance)
        instance = new TemperatureChartData;
    return instance;
}

void TemperatureChartData::moveDataBase(const QString& date)
{
    QDir().mkpath(archiveFolder);
    PanelProcess::shell(QStringLiteral("mv TemperatureData.db %1//%2.db").arg(archiveFolder, date));
    PanelProcess::shell(QStringLiteral("cp -rf TemperatureDataNULL.db TemperatureData.db"));
}

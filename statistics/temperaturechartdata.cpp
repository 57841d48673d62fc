#include "temperaturechartdata.h"

#include "enginesinks.h"
#include "process.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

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

void TemperatureChartData::insertData(int camera, QString key, QPointF point)
{
    live[camera][key].append(point);
}

void TemperatureChartData::insertDataBase(int camera, int stage, QVector<int> regions, QVector<long> times,
                                          QVector<double> temperatures)
{
    if (regions.isEmpty() || times.isEmpty() || regions.size() != temperatures.size())
        return;
    const QString connection = QStringLiteral("temperatureHistory");
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection)
                                                         : QSqlDatabase::addDatabase("QSQLITE", connection);
    db.setDatabaseName(QStringLiteral("TemperatureData.db"));
    if (!db.isOpen() && !db.open())
        return;
    const QString table = QStringLiteral("camera%1").arg(camera + 1);
    if (!db.tables().contains(table))
        return;
    QStringList columns{QStringLiteral("insertTime"), QStringLiteral("D%1Time").arg(stage)};
    QVariantList values{qlonglong(times.first()), qlonglong(times.first())};
    for (int i = 0; i < regions.size(); ++i) {
        columns << QStringLiteral("D%1T%2").arg(stage).arg(regions[i]);
        values << temperatures[i];
    }
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns.join(','), marks.join(',')));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qWarning().noquote() << "temperature history: row not stored:" << q.lastError().text();
}

void TemperatureChartData::connectEngine()
{
    engineSinks().temperaturePoint = [](int camera, const QString& key, QPointF point) {
        get()->insertData(camera, key, point);
    };
    engineSinks().temperatureRow = [](int camera, int stage, const QVector<int>& regions, const QVector<long>& times,
                                      const QVector<double>& temperatures) {
        get()->insertDataBase(camera, stage, regions, times, temperatures);
    };
}

#include "temperaturechartdata.h"

#include "chart.h"
#include "databasearchive.h"
#include "databasecheck.h"
#include "enginesinks.h"
#include "main.h"
#include "panelclock.h"
#include "temperaturechartwidget.h"

#include <QDebug>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

TemperatureChartData* TemperatureChartData::instance = nullptr;

namespace {
const char* const kConnection = "Temperature";
const char* const kLiveFile = "TemperatureData.db";
const char* const kTemplateFile = "TemperatureDataNULL.db";

int camerasInUse()
{
    return qBound(0, numCamera, kMaxCameras);
}
} // namespace

TemperatureChartData* TemperatureChartData::get()
{
    if (!instance)
        instance = new TemperatureChartData;
    return instance;
}

TemperatureChartData::TemperatureChartData() : dataDir(QStringLiteral("./TemperatureData"))
{
    if (!dataDir.exists())
        QDir().mkpath(dataDir.path());
    repairLiveFile();
    dataBase = QSqlDatabase::contains(kConnection) ? QSqlDatabase::database(kConnection, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    dataBase.setDatabaseName(kLiveFile);
    currentDate = PanelClock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    init();
}

void TemperatureChartData::repairLiveFile()
{
    // As with the result statistics: a missing or damaged file is set aside
    // and replaced by a fresh copy of its template; a locked or unreadable
    // one is left alone. The history carries on either way, in memory.
    const QString table = QStringLiteral("camera1");
    const DatabaseCheck::Finding found = DatabaseCheck::inspect(kLiveFile, table, 2000);
    if (found.state == DatabaseCheck::State::Sound)
        return;
    if (found.state != DatabaseCheck::State::Missing && found.state != DatabaseCheck::State::Damaged) {
        qWarning().noquote() << "temperature history:" << kLiveFile << found.detail << "; left as it is";
        return;
    }
    QString problem;
    if (!DatabaseCheck::replace(kLiveFile, kTemplateFile, table, 2000, &problem))
        qWarning().noquote() << "temperature history:" << kLiveFile << found.detail << "and could not be replaced:"
                             << problem << "; temperatures are not stored";
    else if (found.state == DatabaseCheck::State::Damaged)
        qWarning().noquote() << "temperature history:" << kLiveFile << found.detail << "; set aside as"
                             << QString(kLiveFile) + ".damaged" << "and replaced by a fresh copy of" << kTemplateFile;
}

TemperatureChartData::~TemperatureChartData()
{
    dataBase.close();
    dataBase = QSqlDatabase();
    QSqlDatabase::removeDatabase(kConnection);
}

void TemperatureChartData::init()
{
    if (!readData(liveData)) {
        liveData.clear();
        for (int c = 0; c < camerasInUse(); ++c)
            liveData << CameraSeries();
    }
}

bool TemperatureChartData::readData(QList<CameraSeries>& list)
{
    if (!dataBase.isOpen() && !dataBase.open()) {
        qWarning().noquote() << "temperature history:" << dataBase.databaseName()
                             << "cannot be read:" << dataBase.lastError().text();
        return false;
    }
    list.clear();
    const int stages = qBound(0, gDNum, 8);
    for (int c = 0; c < camerasInUse(); ++c) {
        CameraSeries map;
        QSqlQuery q(dataBase);
        if (q.exec(QStringLiteral("select * from camera%1").arg(c + 1))) {
            while (q.next()) {
                const double t = double(q.value(0).toLongLong());
                for (int j = 0; j < stages; ++j) {
                    for (int r = 0; r < 10; ++r) {
                        QList<QPointF>& points = map[funcNumberToQString(j, r)];
                        const QVariant cell = q.value(2 + 11 * j + r);
                        bool ok = false;
                        const double v = cell.toDouble(&ok);
                        if (!cell.isNull() && ok)
                            points.append(QPointF(t, v));
                    }
                }
            }
        }
        list << map;
    }
    dataBase.close();
    return true;
}

void TemperatureChartData::insertDataBase(int camera, int stage, QVector<int> regions, QVector<long> times,
                                          QVector<double> temperatures)
{
    if (regions.isEmpty() || times.size() != regions.size() || temperatures.size() != regions.size())
        return;
    const QString table = QStringLiteral("camera%1").arg(camera + 1);
    dataBase.close();
    dataBase.setDatabaseName(kLiveFile);
    if (!dataBase.open()) {
        qWarning().noquote() << "temperature history: row not stored," << kLiveFile
                             << "cannot be opened:" << dataBase.lastError().text();
        return;
    }
    if (!dataBase.tables().contains(table))
        return;
    const QSqlRecord columns = dataBase.record(table);
    QString names = QStringLiteral("insertTime,D%1Time").arg(stage);
    QString values = QStringLiteral("%1,%1").arg(qlonglong(times.first()));
    QStringList left;
    for (int i = 0; i < regions.size(); ++i) {
        const QString column = QStringLiteral("D%1T%2").arg(stage).arg(regions[i]);
        if (columns.indexOf(column) < 0 || !std::isfinite(temperatures[i])) {
            left << QStringLiteral("%1=%2").arg(column).arg(temperatures[i]);
            continue;
        }
        names += QLatin1Char(',') + column;
        values += QLatin1Char(',') + QString::number(temperatures[i], 'g', 6);
    }
    if (!left.isEmpty())
        qWarning().noquote() << "temperature history of" << table << "stores no column for" << left.join(' ');
    QSqlQuery q(dataBase);
    if (!q.exec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, names, values)))
        qWarning().noquote() << "temperature history: row not stored:" << q.lastError().text();
    q.finish();
    dataBase.close();
}

void TemperatureChartData::insertData(int camera, QString key, QPointF point)
{
    if (camera < 0 || camera >= kMaxCameras)
        return;
    while (liveData.size() <= camera)
        liveData << CameraSeries();
    QList<QPointF>& points = liveData[camera][key];
    points.append(point);
    if (points.size() > kMaxPoints)
        points.erase(points.begin(), points.begin() + (points.size() - kMaxPoints));
}

QList<QPointF> TemperatureChartData::getData(int camera, QString key) const
{
    const QList<CameraSeries>& data = isToday ? liveData : dayData;
    if (camera < 0 || camera >= data.size())
        return {};
    return data[camera].value(key);
}

void TemperatureChartData::UpdateRecord(QListWidgetItem* item)
{
    if (item)
        chooseDay(item->data(Qt::DisplayRole).toString());
}

bool TemperatureChartData::chooseDay(const QString& day)
{
    if (day == currentDate) {
        isToday = true;
        dayData = liveData;
        return true;
    }
    isToday = false;
    dataBase.close();
    const QString file = QStringLiteral("%1//%2.db").arg(dataDir.absolutePath(), day);
    // Opening a missing file would make an empty one in the archive folder.
    if (!QFileInfo::exists(file)) {
        qWarning().noquote() << "temperature history of" << day << "is not there";
        return false;
    }
    dataBase.setDatabaseName(file);
    return readData(dayData);
}

void TemperatureChartData::moveDataBase(QString day)
{
    dataBase.close();
    dataBase.setDatabaseName(kLiveFile);
    const DatabaseArchive::Outcome out = DatabaseArchive::rotate(kLiveFile, kTemplateFile, dataDir.absolutePath(), day);
    if (out.archived) {
        if (!dataBase.open() || !dataBase.tables().contains(QStringLiteral("camera1")))
            qWarning().noquote() << "temperature history: the fresh" << kLiveFile << "holds no tables";
        dataBase.close();
    }
    // The live charts span a day at most: older points go.
    const double oldest = double(PanelClock::now().toMSecsSinceEpoch() - kLiveSpanMs);
    for (CameraSeries& map : liveData)
        for (QList<QPointF>& points : map) {
            auto keep = std::find_if(points.begin(), points.end(), [&](const QPointF& p) { return p.x() >= oldest; });
            points.erase(points.begin(), keep);
        }
    currentDate = PanelClock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (isToday)
        dayData = liveData;
}

void TemperatureChartData::connectEngine()
{
    engineSinks().temperaturePoint = [](int camera, const QString& key, QPointF point) {
        get()->insertData(camera, key, point);
        if (!TemperatureChartWidget::instance)
            TemperatureChartWidget::instance = new TemperatureChartWidget(nullptr);
        if (Chart* chart = TemperatureChartWidget::instance->chart(camera))
            chart->insertSeriesData(key, point);
    };
    engineSinks().temperatureRow = [](int camera, int stage, const QVector<int>& regions, const QVector<long>& times,
                                      const QVector<double>& temperatures) {
        get()->insertDataBase(camera, stage, regions, times, temperatures);
    };
}

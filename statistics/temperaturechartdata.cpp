#include "temperaturechartdata.h"

#include "chart.h"
#include "databasearchive.h"
#include "databasecheck.h"
#include "databasewriter.h"
#include "enginesinks.h"
#include "main.h"
#include "panelclock.h"
#include "panelstyle.h"
#include "temperaturechartwidget.h"
#include "writedelaywatch.h"

#include <QDebug>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <cmath>

TemperatureChartData* TemperatureChartData::instance = nullptr;
bool TemperatureChartData::writeBehind = false;

namespace {
const char* const kConnection = "Temperature";
const char* const kLiveFile = "TemperatureData.db";
const char* const kTemplateFile = "TemperatureDataNULL.db";
// How long a row waits for another program's lock on the file before the
// writer gives the attempt up and tries again later.
constexpr int kBusyWaitMs = 50;
constexpr int kGuiBusyWaitMs = 200;

int camerasInUse()
{
    return qBound(0, numCamera, kMaxCameras);
}

// A failure the disk or another program's lock causes, which a later attempt
// may not meet; any other (a statement the file can never take) would fail
// for ever.
bool passing(const QSqlError& e)
{
    switch (e.nativeErrorCode().toInt() & 0xff) {
    case 5:  // busy
    case 6:  // locked
    case 8:  // read-only
    case 10: // I/O error
    case 13: // full
    case 14: // cannot open
        return true;
    default:
        return e.nativeErrorCode().isEmpty();
    }
}

// Writes one row on the writer's connection: false (with the reason) when it
// is to be tried again; true when it is written or can never be.
bool writeRow(QSqlDatabase& db, int camera, int stage, const QVector<int>& regions, const QVector<long>& times,
              const QVector<double>& temperatures, QString* why)
{
    const QString table = QStringLiteral("camera%1").arg(camera + 1);
    QSqlQuery q(db);
    // The columns of the table, none when it is absent; a locked file is told
    // apart from a missing table.
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        *why = q.lastError().text();
        return false;
    }
    QSet<QString> columns;
    while (q.next())
        columns.insert(q.value(1).toString());
    q.finish();
    if (columns.isEmpty())
        return true;
    QString names = QStringLiteral("insertTime,D%1Time").arg(stage);
    QString values = QStringLiteral("%1,%1").arg(qlonglong(times.first()));
    QStringList left;
    for (int i = 0; i < regions.size(); ++i) {
        const QString column = QStringLiteral("D%1T%2").arg(stage).arg(regions[i]);
        if (!columns.contains(column) || !std::isfinite(temperatures[i])) {
            left << QStringLiteral("%1=%2").arg(column).arg(temperatures[i]);
            continue;
        }
        names += QLatin1Char(',') + column;
        values += QLatin1Char(',') + QString::number(temperatures[i], 'g', 6);
    }
    if (!left.isEmpty())
        qWarning().noquote() << "temperature history of" << table << "stores no column for" << left.join(' ');
    if (q.exec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, names, values)))
        return true;
    *why = q.lastError().text();
    if (passing(q.lastError()))
        return false;
    qWarning().noquote() << "temperature history: row of" << table << "not stored:" << *why;
    return true;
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
    // The charts read on the GUI thread: a file another program holds is
    // left unread after a moment rather than waited for (the driver's own
    // wait is seconds per table, and the GUI watchdog's is ten).
    dataBase.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kGuiBusyWaitMs));
    currentDate = PanelClock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    liveFileDay = currentDate;
    init();
    writer = std::make_unique<DatabaseWriter>(QString::fromLatin1(kLiveFile), QStringLiteral("temperature history"),
                                              [](QSqlDatabase& db, QString*) {
                                                  QSqlQuery(db).exec(
                                                      QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyWaitMs));
                                                  return true;
                                              });
    DatabaseWriter* w = writer.get();
    watchId = WriteDelayWatch::instance().watch(
        QStringLiteral("temperature history"), Msg::TemperatureHistory, [w] { return w->oldestWaitMs(); },
        [this] { return qint64(waitingRows()); });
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
    WriteDelayWatch::instance().unwatch(watchId);
    writer.reset();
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
    dropWritten();
    const quint64 seq = ++lastSeq;
    waiting.append({seq, liveFileDay, camera, stage, regions, times, temperatures});
    const auto done = written;
    writer->post(
        [=](QSqlDatabase& db, QString* why) {
            if (!writeRow(db, camera, stage, regions, times, temperatures, why))
                return false;
            done->store(seq);
            return true;
        },
        0, QStringLiteral("camera%1 D%2 at %3").arg(camera + 1).arg(stage).arg(qlonglong(times.first())));
    waitFor();
}

bool TemperatureChartData::waitFor()
{
    return writeBehind || writer->attemptNow();
}

bool TemperatureChartData::flush(int ms)
{
    return writer->flush(ms);
}

int TemperatureChartData::waitingRows()
{
    dropWritten();
    return waiting.size();
}

void TemperatureChartData::dropWritten()
{
    const quint64 done = written->load();
    while (!waiting.isEmpty() && waiting.first().seq <= done)
        waiting.removeFirst();
    for (auto it = archiving.begin(); it != archiving.end();)
        it = it.value() <= done ? archiving.erase(it) : std::next(it);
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
    dropWritten();
    // A day whose archive step still waits is still in the live file.
    const QString file = archiving.contains(day) ? QString::fromLatin1(kLiveFile)
                                                 : QStringLiteral("%1//%2.db").arg(dataDir.absolutePath(), day);
    // Opening a missing file would make an empty one in the archive folder.
    if (!QFileInfo::exists(file)) {
        qWarning().noquote() << "temperature history of" << day << "is not there";
        return false;
    }
    dataBase.setDatabaseName(file);
    if (!readData(dayData))
        return false;
    // What the file holds, then the rows that still wait to go into it.
    for (const WaitingRow& row : qAsConst(waiting)) {
        if (row.day != day || row.camera < 0 || row.camera >= dayData.size())
            continue;
        for (int i = 0; i < row.regions.size(); ++i)
            if (row.regions[i] >= 0 && row.regions[i] < 10 && std::isfinite(row.temperatures[i]))
                dayData[row.camera][funcNumberToQString(row.stage, row.regions[i])].append(
                    QPointF(double(row.times.first()), row.temperatures[i]));
    }
    return true;
}

void TemperatureChartData::moveDataBase(QString day)
{
    dataBase.close();
    dataBase.setDatabaseName(kLiveFile);
    // The rows handed over so far go into the file that moves; the archive
    // waits for them, and the rows after it go into the fresh file.
    dropWritten();
    for (WaitingRow& row : waiting)
        if (row.day == liveFileDay)
            row.day = day;
    const quint64 seq = ++lastSeq;
    archiving.insert(day, seq);
    const QString folder = dataDir.absolutePath();
    const auto done = written;
    writer->postFileStep(
        [day, folder, done, seq](QString* why) {
            const DatabaseArchive::Outcome out = DatabaseArchive::rotate(kLiveFile, kTemplateFile, folder, day);
            if (!out.archived) {
                *why = QStringLiteral("%1 of %2 could not be archived").arg(kLiveFile, day);
                return false;
            }
            // Without a fresh copy the rows that follow find no table and
            // are left out, as with a missing template at the start.
            if (!out.freshInPlace)
                qWarning().noquote() << "temperature history: the fresh" << kLiveFile << "holds no tables";
            done->store(seq);
            return true;
        },
        QStringLiteral("day change after ") + day);
    waitFor();
    // The live charts span a day at most: older points go.
    const double oldest = double(PanelClock::now().toMSecsSinceEpoch() - kLiveSpanMs);
    for (CameraSeries& map : liveData)
        for (QList<QPointF>& points : map) {
            auto keep = std::find_if(points.begin(), points.end(), [&](const QPointF& p) { return p.x() >= oldest; });
            points.erase(points.begin(), keep);
        }
    currentDate = PanelClock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    liveFileDay = currentDate;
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

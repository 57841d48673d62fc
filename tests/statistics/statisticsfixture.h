#pragma once
// A scratch working folder with the result-statistics template, a settable
// clock and the counts of a small machine, for the statistics tests.
#include "main.h"
#include "messagetable.h"
#include "wizardpara.h"
#include "panelclock.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace StatisticsFixture {

// The clock the day boundaries read.
inline QDateTime& fakeNow()
{
    static QDateTime t(QDate(2024, 5, 2), QTime(10, 0));
    return t;
}

inline void useFakeClock()
{
    PanelClock::setSource([] { return fakeNow(); });
}

// The globals a screen reads: English messages, a 1920x1080 screen and a
// parameter store with its factory values.
inline void screenGlobals()
{
    fillMessageTable();
    gLan = 1;
    gShowW = 1920;
    gShowH = 1080;
    if (!gpWPara)
        gpWPara = new WizardPara;
}

// Empties `dir`, makes it the working folder and puts the templates there.
inline bool freshFolder(const QTemporaryDir& dir)
{
    QDir(dir.path()).removeRecursively();
    if (!QDir().mkpath(dir.path()) || !QDir::setCurrent(dir.path()))
        return false;
    const QString from = QStringLiteral(MP_BINARY_DIR "/workdir-template/");
    return QFile::copy(from + "ResStatisticsNULL.db", "ResStatisticsNULL.db") &&
           QFile::copy(from + "TemperatureDataNULL.db", "TemperatureDataNULL.db") && QDir().mkpath("ResStatistics");
}

// value1 and value2 of one row of a statistics file, split into numbers.
inline QPair<QStringList, QStringList> row(const QString& file, const QString& name)
{
    QPair<QStringList, QStringList> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixtureRead");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select value1, value2 from resstatistics where name='%1'").arg(name)) && q.next()) {
                out.first = q.value(0).toString().split(' ', Qt::SkipEmptyParts);
                out.second = q.value(1).toString().split(' ', Qt::SkipEmptyParts);
            }
        }
    }
    QSqlDatabase::removeDatabase("fixtureRead");
    return out;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

inline qint64 epoch(const QDate& d, const QTime& t)
{
    return QDateTime(d, t).toSecsSinceEpoch();
}

} // namespace StatisticsFixture

#include "operationrecord.h"

#include "databasearchive.h"
#include "databasewriter.h"
#include "main.h"
#include "network.h"
#include "panelstyle.h"
#include "paramdatabases.h"
#include "safesave.h"
#include "temperaturechartdata.h"
#include "writedelaywatch.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace OperationRecord {

namespace {

const char* const kRecordFile = "RECORD.db";
const char* const kTemplateFile = "RECORDNULL.db";
const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT)";
// How long a record waits for another program's lock on the file before
// the writer gives the attempt up and tries again later.
constexpr int kBusyWaitMs = 50;

bool writeBehind = false;

// Makes sure table RECORD exists: a file made by an open of its own, when
// the template was missing, has none.
bool prepare(QSqlDatabase& db, QString* why)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyWaitMs));
    if (!q.exec(kCreateTable)) {
        *why = q.lastError().text();
        return false;
    }
    return true;
}

DatabaseWriter& writer()
{
    // Never destroyed: the stop steps flush it.
    static DatabaseWriter* w = [] {
        auto* made = new DatabaseWriter(QString::fromLatin1(kRecordFile), QStringLiteral("operation record"), prepare);
        WriteDelayWatch::instance().watch(
            QStringLiteral("operation record"), Msg::OperationRecords, [made] { return made->oldestWaitMs(); },
            [made] { return qint64(made->waiting()); });
        return made;
    }();
    return *w;
}

QSqlDatabase recordDatabase()
{
    const QString& name = ParamDatabases::kRecordConnection;
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(kRecordFile);
    }
    return QSqlDatabase::database(name, false);
}

// Opens the record database when needed and makes sure it holds table RECORD.
bool usableDatabase(QSqlDatabase& db)
{
    db = recordDatabase();
    if (!db.isOpen() && !db.open()) {
        qWarning().noquote() << "operation record: cannot open" << db.databaseName() << db.lastError().text();
        return false;
    }
    QString why;
    if (!prepare(db, &why)) {
        qWarning().noquote() << "operation record: unusable" << db.databaseName() << why;
        db.close();
        return false;
    }
    return true;
}

QString archiveFolder()
{
    return QDir("./RECORD").absolutePath();
}

} // namespace

QString levelWord(int accessLevel)
{
    return PanelStyle::message(accessLevel == AccessLevel::Administrator ? Msg::Advanced : accessLevel == AccessLevel::Operator ? Msg::Primary : Msg::Unlogged);
}

QString alarmText(const QList<int>& cameras)
{
    QString text;
    for (int c : cameras)
        text += PanelStyle::message(Msg::CameraPrefix).arg(c + 1);
    // Each camera's text ends in a blank. Before the alarm word it stays
    // where that word is a Latin one ("Camera 1 Alarm"); the other languages
    // write the two together ("相机1报警").
    const QString alarm = PanelStyle::message(Msg::AlarmInRecord);
    const bool latin = !alarm.isEmpty() && alarm.front().unicode() < 0x2E80 && alarm.front().isLetter();
    if (!latin && text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text + alarm;
}

bool insert(int accessLevel, const QString& text, const QTime& now)
{
    const QString time = now.toString("hh.mm.ss");
    const QString level = levelWord(accessLevel);
    QJsonObject record;
    record["recordtime"] = time;
    record["recordpassword"] = level;
    record["remarks"] = text;
    QAM_NETMN::getInstance()->sndRecordOperate(record);
    // Kept by the writer until it is stored, after the ones kept before it.
    writer().post([time, level, text](QSqlDatabase& db, QString* why) {
        QSqlQuery q(db);
        q.prepare("INSERT INTO RECORD(recordtime, recordpassword, remarks) VALUES(?, ?, ?)");
        q.addBindValue(time);
        q.addBindValue(level);
        q.addBindValue(text);
        if (q.exec())
            return true;
        *why = text + ": " + q.lastError().text();
        return false;
    }, 0, time + " " + text);
    return writeBehind || writer().attemptNow();
}

bool writeKept()
{
    if (writer().waiting() == 0)
        return true;
    if (!writeBehind)
        return writer().attemptNow();
    writer().retryNow();
    return false;
}

bool flush(int ms)
{
    return writer().flush(ms);
}

int keptCount()
{
    return writer().waiting();
}

QStringList keptTexts()
{
    return writer().waitingLabels();
}

void setWriteBehind(bool behind)
{
    writeBehind = behind;
}

bool clear()
{
    QSqlDatabase db;
    if (!usableDatabase(db))
        return false;
    QSqlQuery q(db);
    if (!q.exec("DELETE FROM RECORD")) {
        qWarning().noquote() << "operation record not cleared:" << q.lastError().text();
        return false;
    }
    return true;
}

QString readStoredDate(const QDate& today)
{
    QFile f("time.txt");
    if (f.open(QIODevice::ReadOnly)) {
        const QStringList words =
            QString::fromLatin1(f.read(256)).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        // A day that is no date would name an archive wrongly: start from today.
        if (!words.isEmpty() && QDate::fromString(words.first(), "yyyy-MM-dd").isValid())
            return words.first();
        qWarning() << "time.txt holds no day; today is taken";
    }
    const QString date = today.toString("yyyy-MM-dd");
    writeStoredDate(date);
    return date;
}

bool writeStoredDate(const QString& date)
{
    QString why;
    if (!SafeSave::write(QStringLiteral("time.txt"), date.toLatin1(), &why)) {
        qWarning().noquote() << "time.txt could not be written:" << why;
        return false;
    }
    return true;
}

QString archivePath(const QString& day)
{
    return DatabaseArchive::freeArchivePath(archiveFolder(), day);
}

bool checkDate(QString& storedDate, const QDate& today)
{
    const QString day = today.toString("yyyy-MM-dd");
    if (day == storedDate)
        return false;

    // Records kept from before belong to the ended day: the file moves only
    // once they are stored, and the writer waits meanwhile.
    writeKept();
    if (!writer().holdIfIdle()) {
        qInfo("operation record: the day change waits until the records kept are stored");
        return false;
    }
    QSqlDatabase db = recordDatabase();
    db.close();

    const DatabaseArchive::Outcome out =
        DatabaseArchive::rotate(kRecordFile, kTemplateFile, archiveFolder(), storedDate);
    if (out.archived) {
        // A failed template copy leaves no file: the open below makes one with the table.
        QSqlDatabase fresh;
        usableDatabase(fresh);
    }
    writer().release();

    TemperatureChartData::get()->moveDataBase(storedDate);

    storedDate = day;
    writeStoredDate(storedDate);
    return true;
}

void flushAll()
{
    if (!writer().flush(2000))
        qWarning("operation record: %d record(s) not stored before the files are closed", writer().waiting());
    ParamDatabases::close();
    QThread::msleep(500);
}

} // namespace OperationRecord

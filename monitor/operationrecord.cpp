#include "operationrecord.h"

#include "main.h"
#include "network.h"
#include "panelstyle.h"
#include "paramdatabases.h"
#include "temperaturechartdata.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace OperationRecord {

namespace {

const char* const kRecordFile = "RECORD.db";
const char* const kTemplateFile = "RECORDNULL.db";
const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT)";

QSqlDatabase recordDatabase()
{
    const QString& name = ParamDatabases::kRecordConnection;
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(kRecordFile);
    }
    return QSqlDatabase::database(name, false);
}

// Opens the record database when needed and makes sure it holds table RECORD:
// a file made by an open of its own, when the template was missing, has none.
bool usableDatabase(QSqlDatabase& db)
{
    db = recordDatabase();
    if (!db.isOpen() && !db.open()) {
        qWarning().noquote() << "operation record: cannot open" << db.databaseName() << db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    if (!q.exec(kCreateTable)) {
        qWarning().noquote() << "operation record: unusable" << db.databaseName() << q.lastError().text();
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
    return PanelStyle::message(accessLevel == 2 ? 154 : accessLevel == 1 ? 155 : 156);
}

bool insert(int accessLevel, const QString& text, const QTime& now)
{
    QSqlDatabase db;
    if (!usableDatabase(db))
        return false;
    const QString time = now.toString("hh.mm.ss");
    const QString level = levelWord(accessLevel);
    QJsonObject record;
    record["recordtime"] = time;
    record["recordpassword"] = level;
    record["remarks"] = text;
    QAM_NETMN::getInstance()->sndRecordOperate(record);

    QSqlQuery q(db);
    q.prepare("INSERT INTO RECORD(recordtime, recordpassword, remarks) VALUES(?, ?, ?)");
    q.addBindValue(time);
    q.addBindValue(level);
    q.addBindValue(text);
    if (!q.exec()) {
        qWarning().noquote() << "operation record not stored:" << text << q.lastError().text();
        return false;
    }
    return true;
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
    QSaveFile f("time.txt");
    const QByteArray text = date.toLatin1();
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
        qWarning() << "time.txt could not be written";
        return false;
    }
    return true;
}

QString archivePath(const QString& day)
{
    const QString folder = archiveFolder();
    QString path = QString("%1/%2.db").arg(folder, day);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QString("%1/%2_%3.db").arg(folder, day).arg(n);
    return path;
}

bool checkDate(QString& storedDate, const QDate& today)
{
    const QString day = today.toString("yyyy-MM-dd");
    if (day == storedDate)
        return false;

    QSqlDatabase db = recordDatabase();
    db.close();

    bool archived = !QFile::exists(kRecordFile);
    if (!archived) {
        QDir().mkpath(archiveFolder());
        const QString target = archivePath(storedDate);
        archived = QFile::rename(kRecordFile, target);
        if (!archived && QFile::copy(kRecordFile, target)) {
            // Another file system: copy, then drop the original only once the
            // copy is complete.
            archived = QFileInfo(target).size() == QFileInfo(kRecordFile).size() && QFile::remove(kRecordFile);
            if (!archived)
                QFile::remove(target);
        }
        if (archived)
            qInfo().noquote() << "operation record of" << storedDate << "archived as" << target;
        else
            qWarning().noquote() << "operation record of" << storedDate
                                 << "could not be archived; its records stay in" << kRecordFile;
    }
    if (archived) {
        if (!QFile::copy(kTemplateFile, kRecordFile))
            qWarning().noquote() << kTemplateFile << "could not be copied; a new" << kRecordFile << "is made";
        QSqlDatabase fresh;
        usableDatabase(fresh);
    }

    TemperatureChartData::get()->moveDataBase(storedDate);

    storedDate = day;
    writeStoredDate(storedDate);
    return true;
}

void flushAll()
{
    ParamDatabases::close();
    QThread::msleep(500);
}

} // namespace OperationRecord

#include "paramdatabases.h"

#include "main.h"
#include "mojuwizardbase.h"
#include "process.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace ParamDatabases {

namespace {

QSqlDatabase openConnection(const QString& connection, const QString& file)
{
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.close();
    db.setDatabaseName(file);
    if (!db.open())
        qWarning().noquote() << "cannot open" << file << "-" << db.lastError().text();
    return db;
}

// Open, really an SQLite database, and holding the table the system needs
// (empty requiredTable: any database will do).
bool usable(const QString& connection, const QString& file, const QString& requiredTable)
{
    if (!QFileInfo::exists(file))
        return false;
    QSqlDatabase db = openConnection(connection, file);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select name from sqlite_master where type='table'"))) {
        qWarning().noquote() << file << "is not readable -" << q.lastError().text();
        return false;
    }
    if (requiredTable.isEmpty())
        return true;
    while (q.next())
        if (q.value(0).toString().compare(requiredTable, Qt::CaseInsensitive) == 0)
            return true;
    qWarning().noquote() << file << "has no table" << requiredTable;
    return false;
}

// Puts the default copy in place of an unusable file; the unusable one is
// kept for the engineer.
void replace(const QString& connection, const QString& file, const QString& source)
{
    QSqlDatabase::database(connection, false).close();
    if (QFileInfo::exists(file)) {
        const QString aside = file + QStringLiteral(".damaged");
        QFile::remove(aside);
        if (!QFile::rename(file, aside)) {
            qWarning().noquote() << "cannot move" << file << "aside; removing it";
            QFile::remove(file);
        }
    }
    if (!QFile::copy(source, file)) {
        qCritical().noquote() << "cannot restore" << file << "from" << source;
        return;
    }
    QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOwner | QFile::ReadOwner);
    qWarning().noquote() << file << "restored from" << source;
}

// Opens one database, replacing it when unusable; true when it was replaced.
bool prepare(const QString& connection, const QString& file, const QString& source, const QString& requiredTable,
             int message, int language, const Warn& warn)
{
    if (usable(connection, file, requiredTable))
        return false;
    if (warn)
        warn(message, language);
    replace(connection, file, source);
    openConnection(connection, file);
    return true;
}

} // namespace

OpenResult open(MoJuWizardBase* win, const Warn& warn)
{
    constexpr int kMsgParamFileError = 160;
    constexpr int kMsgDatabaseFailed = 135;
    constexpr int kEnglish = 1;
    OpenResult r;
    r.paramReplaced = prepare(kParamConnection, QStringLiteral("PARAM.db"),
                              QStringLiteral("./paraGroup/default/PARAM.db"), QStringLiteral("sysparam"),
                              kMsgParamFileError, kEnglish, warn);
    r.recordReplaced = prepare(kRecordConnection, QStringLiteral("RECORD.db"), QStringLiteral("RECORDNULL.db"),
                               QString(), kMsgDatabaseFailed, kEnglish, warn);
    r.serialReplaced = prepare(kSerialConnection, QStringLiteral("SN.db"), QStringLiteral("./paraGroup/default/SN.db"),
                               QStringLiteral("sysparam"), kMsgParamFileError, gLan, warn);
    if (r.paramReplaced || r.recordReplaced || r.serialReplaced) {
        // The restored files take effect with a clean start.
        PanelProcess::shell(QStringLiteral("sync; reboot"));
        r.rebootRequested = true;
    }
    const QSqlDatabase dbIn = QSqlDatabase::database(kParamConnection, false);
    const QSqlDatabase dbT = QSqlDatabase::database(kSerialConnection, false);
    r.allOpen = dbIn.isOpen() && dbT.isOpen() && QSqlDatabase::database(kRecordConnection, false).isOpen();
    if (win) {
        win->paramQuery = QSqlQuery(dbIn);
        win->snQuery = QSqlQuery(dbT);
    }
    return r;
}

void close()
{
    for (const QString& c : {kSerialConnection, kParamConnection, kRecordConnection})
        if (QSqlDatabase::contains(c))
            QSqlDatabase::database(c, false).close();
}

} // namespace ParamDatabases

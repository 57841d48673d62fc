/*
 * Opens the three SQLite connections the main window uses and repairs missing or damaged files
 * before use. For each database, prepare asks DatabaseCheck what state the file is in and then
 * picks read-write, replacement or read-only. open gathers the outcomes into an OpenResult,
 * requests a reboot only when every replacement succeeded, and points the window's queries at the
 * connections. close shuts whichever of the connections exist.
 */
#include "paramdatabases.h"

#include "databasecheck.h"

#include "main.h"
#include "mojuwizardbase.h"
#include "process.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace ParamDatabases {

namespace {

// A connection on file; read-only ones never create the file.
QSqlDatabase openConnection(const QString& connection, const QString& file, bool readOnly)
{
    // An existing connection of that name is reused; passing false keeps Qt from opening it with
    // its old settings.
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    // Closed first because the file name and the options take effect only when the connection is
    // opened.
    db.close();
    db.setDatabaseName(file);
    // An empty option string clears a read-only flag left on a reused connection.
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
    // A failure is only logged; the connection comes back closed, and open() reports that through
    // allOpen.
    if (!db.open())
        qWarning().noquote() << "cannot open" << file << "-" << db.lastError().text();
    return db;
}

// Opens one database, replacing it when missing or damaged; true when it was
// replaced. What keeps it from use is added to problems.
bool prepare(const QString& connection, const QString& file, const QString& source, const QString& requiredTable,
             Msg message, int language, const Warn& warn, int busyWaitMs, QStringList& problems)
{
    using DatabaseCheck::State;
    // Our own handle is released before the file is inspected or replaced.
    QSqlDatabase::database(connection, false).close();
    const DatabaseCheck::Finding found = DatabaseCheck::inspect(file, requiredTable, busyWaitMs);
    QString problem; // in a few words, for the operator's warning box
    switch (found.state) {
    case State::Sound:
        openConnection(connection, file, false);
        return false;
    case State::Busy:
    case State::Unreadable:
        qCritical().noquote() << file << found.detail << "- waited" << busyWaitMs << "ms; it is kept as it is";
        problem = file + QLatin1Char(' ') + DatabaseCheck::summary(found.state);
        break;
    case State::Missing:
    case State::Damaged: {
        qWarning().noquote() << file << found.detail << "- restoring it from" << source;
        if (warn)
            warn(message, language);
        QString why;
        // On success the file is opened read-write and true is returned. On failure the reason
        // joins the problem line and the file falls through to the read-only open below.
        if (DatabaseCheck::replace(file, source, requiredTable, busyWaitMs, &why)) {
            qWarning().noquote() << file << "restored from" << source;
            openConnection(connection, file, false);
            return true;
        }
        problem = QStringLiteral("%1 %2; %3").arg(file, DatabaseCheck::summary(found.state), why);
        break;
    }
    }
    qCritical().noquote() << problem;
    problems << problem;
    // Busy, unreadable and unrepaired files all end up here, opened read-only.
    openConnection(connection, file, true);
    return false;
}

} // namespace

OpenResult open(MoJuWizardBase* win, const Warn& warn, int busyWaitMs)
{
    constexpr int kEnglish = 1;
    OpenResult r;
    r.paramReplaced = prepare(kParamConnection, QStringLiteral("PARAM.db"),
                              QStringLiteral("./paraGroup/default/PARAM.db"), QStringLiteral("sysparam"),
                              Msg::SystemParameterFileErrorPleaseRestoreParameter, kEnglish, warn, busyWaitMs, r.problems);
    // Taken right after the first database, while the list can hold only the "PARAM.db" line.
    r.paramProblem = !r.problems.isEmpty();
    r.recordReplaced = prepare(kRecordConnection, QStringLiteral("RECORD.db"), QStringLiteral("RECORDNULL.db"),
                               QString(), Msg::DatabaseFailedToOpenPleaseRestart, kEnglish, warn, busyWaitMs, r.problems);
    r.serialReplaced = prepare(kSerialConnection, QStringLiteral("SN.db"), QStringLiteral("./paraGroup/default/SN.db"),
                               QStringLiteral("sysparam"), Msg::SystemParameterFileErrorPleaseRestoreParameter, gLan, warn, busyWaitMs, r.problems);
    // A single remaining problem anywhere blocks the reboot, even when another file was replaced.
    if ((r.paramReplaced || r.recordReplaced || r.serialReplaced) && r.problems.isEmpty()) {
        // The restored files take effect with a clean start.
        PanelProcess::shell(QStringLiteral("sync; reboot"));
        r.rebootRequested = true;
    }
    const QSqlDatabase dbIn = QSqlDatabase::database(kParamConnection, false);
    const QSqlDatabase dbT = QSqlDatabase::database(kSerialConnection, false);
    r.allOpen = dbIn.isOpen() && dbT.isOpen() && QSqlDatabase::database(kRecordConnection, false).isOpen();
    if (win) {
        // The queries are bound even when a connection failed to open; allOpen tells the caller.
        win->paramQuery = QSqlQuery(dbIn);
        win->snQuery = QSqlQuery(dbT);
    }
    return r;
}

void close()
{
    // Passing false keeps a closed connection from being reopened just to close it.
    for (const QString& c : {kSerialConnection, kParamConnection, kRecordConnection})
        if (QSqlDatabase::contains(c))
            QSqlDatabase::database(c, false).close();
}

} // namespace ParamDatabases

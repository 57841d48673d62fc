#include "databasecheck.h"

#include <QAtomicInt>
#include <QDebug>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace DatabaseCheck {

namespace {

// SQLite's primary result codes that tell the cases apart.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// The journal files SQLite keeps beside a database; they belong to it.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

Finding fromError(const QSqlError& error)
{
    // Only the low byte is kept, because extended codes carry the primary code there: for example
    // 261 & 0xff = 5, which counts as Busy.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    switch (code) {
    case kSqliteBusy:
    case kSqliteLocked:
        return {State::Busy, QStringLiteral("is locked by another program (%1)").arg(text)};
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return {State::Damaged, QStringLiteral("is damaged (%1)").arg(text)};
    default:
        return {State::Unreadable, QStringLiteral("cannot be read (%1)").arg(text)};
    }
}

// Runs one statement, first telling SQLite how much of the wait is left for
// a lock to go.
bool run(const QSqlDatabase& db, QSqlQuery& q, const QString& sql, const QDeadlineTimer& deadline)
{
    QSqlQuery timeout(db);
    // Setting the timeout from the remaining time before each statement keeps both statements
    // together within busyWaitMs; an expired deadline gives 0, which means no waiting.
    timeout.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax<qint64>(0, deadline.remainingTime())));
    return q.exec(sql);
}

Finding inspectOpen(QSqlDatabase& db, const QString& requiredTable, int busyWaitMs)
{
    // A negative wait counts as zero.
    const QDeadlineTimer deadline(qMax(0, busyWaitMs));
    QSqlQuery q(db);
    if (!run(db, q, QStringLiteral("PRAGMA quick_check"), deadline))
        return fromError(q.lastError());
    QStringList verdict;
    // Up to three verdict lines are kept for the message; a sound file answers with exactly one
    // line, "ok".
    while (q.next() && verdict.size() < 3)
        verdict << q.value(0).toString().simplified();
    // Anything else, including no rows at all, counts as Damaged.
    if (verdict != QStringList{QStringLiteral("ok")})
        return {State::Damaged, QStringLiteral("fails the quick check (%1)").arg(verdict.join(QStringLiteral("; ")))};
    if (requiredTable.isEmpty())
        return {};
    // Releases the first result before the query object is reused.
    q.finish();
    if (!run(db, q, QStringLiteral("select count(*) from sqlite_master where type='table' and name='%1' collate nocase")
                    .arg(requiredTable),
             deadline))
        return fromError(q.lastError());
    // A missing row or a count of 0 means the table is absent.
    if (!q.next() || q.value(0).toInt() == 0)
        return {State::Damaged, QStringLiteral("has no table %1").arg(requiredTable)};
    return {};
}

// Moves file and its journal files to target and its journal names.
bool move(const QString& file, const QString& target)
{
    for (const char* companion : kCompanions) {
        const QString from = file + QLatin1String(companion);
        if (!QFileInfo::exists(from))
            continue;
        // QFile::rename does not replace an existing file, so any stale target is removed first.
        QFile::remove(target + QLatin1String(companion));
        QFile::rename(from, target + QLatin1String(companion));
    }
    QFile::remove(target);
    // Only the main file's rename decides the result; a failed journal move goes unreported.
    return QFile::rename(file, target);
}

} // namespace

QString summary(State state)
{
    switch (state) {
    case State::Sound:
        return QStringLiteral("is sound");
    case State::Missing:
        return QStringLiteral("is missing");
    case State::Damaged:
        return QStringLiteral("is damaged");
    case State::Busy:
        return QStringLiteral("is locked by another program");
    case State::Unreadable:
        // Unreadable falls through to the shared return below.
        break;
    }
    return QStringLiteral("cannot be read");
}

Finding inspect(const QString& file, const QString& requiredTable, int busyWaitMs)
{
    if (!QFileInfo::exists(file))
        return {State::Missing, QStringLiteral("is missing")};
    // The counter gives each call a distinct connection name, so simultaneous checks never share a
    // connection.
    static QAtomicInt serial;
    const QString name = QStringLiteral("databasecheck-%1").arg(serial.fetchAndAddRelaxed(1));
    Finding found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        found = db.open() ? inspectOpen(db, requiredTable, busyWaitMs) : fromError(db.lastError());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

bool replace(const QString& file, const QString& source, const QString& requiredTable, int busyWaitMs,
             QString* problem)
{
    auto fail = [problem, &file](const QString& why, const QString& details) {
        qWarning().noquote() << file << "not restored:" << details;
        if (problem)
            *problem = why;
        return false;
    };
    // The source is checked first, so nothing is moved aside for a bad default copy.
    const Finding origin = inspect(source, requiredTable, busyWaitMs);
    if (origin.state != State::Sound)
        return fail(QStringLiteral("its default copy ") + summary(origin.state),
                    QStringLiteral("the default copy %1 %2").arg(source, origin.detail));

    const QString fresh = file + QStringLiteral(".new");
    // Clears any leftover staged copy from an earlier attempt.
    QFile::remove(fresh);
    if (!QFile::copy(source, fresh)) {
        QFile::remove(fresh);
        return fail(QStringLiteral("its default copy cannot be copied"),
                    QStringLiteral("%1 cannot be copied to %2").arg(source, fresh));
    }
    // Owner read and write are added so that a copy of a read-only template can be used and
    // replaced later.
    QFile::setPermissions(fresh, QFile::permissions(fresh) | QFile::WriteOwner | QFile::ReadOwner);
    // A size mismatch catches a short copy, for example on a full disk.
    if (QFileInfo(fresh).size() != QFileInfo(source).size()) {
        QFile::remove(fresh);
        return fail(QStringLiteral("its default copy cannot be copied"),
                    QStringLiteral("the copy of %1 is incomplete (disk full?)").arg(source));
    }

    const QString aside = file + QStringLiteral(".damaged");
    // When the file is missing there is nothing to move aside, and the copy simply takes its
    // place.
    const bool present = QFileInfo::exists(file);
    if (present && !move(file, aside)) {
        QFile::remove(fresh);
        return fail(QStringLiteral("it cannot be moved aside"), QStringLiteral("cannot be moved to %1").arg(aside));
    }
    if (!QFile::rename(fresh, file)) {
        QFile::remove(fresh);
        // Puts the damaged file back, so the caller finds the file as it was.
        if (present)
            move(aside, file);
        return fail(QStringLiteral("its default copy cannot be put in place"),
                    QStringLiteral("%1 cannot be renamed to %2").arg(fresh, file));
    }
    return true;
}

} // namespace DatabaseCheck

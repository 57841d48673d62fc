/*
 * Thin helpers over the sysparam name/value table, always with bound values. exists, read and
 * insert act on single rows. writeAll puts table creation and every row in one transaction; fail
 * logs a failing step and rolls back, so nothing of that call is committed.
 */
#include "sysparamtable.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace SysparamTable {

namespace {

// Always false, so callers can return its result directly.
bool fail(QSqlDatabase& db, const QString& what, const QString& step, const QSqlError& error)
{
    qWarning().noquote() << QStringLiteral("%1 not saved: %2 -").arg(what, step) << error.text();
    db.rollback();
    return false;
}

} // namespace

bool exists(QSqlDatabase db)
{
    // The name is matched regardless of case, so a table "SYSPARAM" counts too.
    return db.isOpen() && db.tables().contains(QStringLiteral("sysparam"), Qt::CaseInsensitive);
}

bool read(QSqlDatabase db, const QString& name, QString* value)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("select value from sysparam where name=?"))) {
        qWarning().noquote() << "cannot read row" << name << "of" << db.databaseName() << "-" << q.lastError().text();
        return false;
    }
    q.addBindValue(name);
    if (!q.exec()) {
        qWarning().noquote() << "cannot read row" << name << "of" << db.databaseName() << "-" << q.lastError().text();
        return false;
    }
    // A missing row is not logged. This is the usual case for a new name and differs from a failed
    // select only by the log line.
    if (!q.next())
        return false;
    *value = q.value(0).toString();
    return true;
}

bool insert(QSqlDatabase db, const QString& name, const QString& value)
{
    QSqlQuery q(db);
    // The two values fill the table's columns in order, name then value.
    if (q.prepare(QStringLiteral("insert into sysparam values(?, ?)"))) {
        q.addBindValue(name);
        q.addBindValue(value);
        if (q.exec())
            return true;
    }
    qWarning().noquote() << "cannot insert row" << name << "into" << db.databaseName() << "-" << q.lastError().text();
    return false;
}

bool writeAll(QSqlDatabase db, const Rows& rows, const QString& what)
{
    if (!db.isOpen()) {
        qWarning().noquote() << QStringLiteral("%1 not saved: connection %2 is not open").arg(what, db.connectionName());
        return false;
    }
    if (!db.transaction())
        return fail(db, what, QStringLiteral("no transaction"), db.lastError());
    QSqlQuery q(db);
    // Does nothing when the table is there. It runs inside the transaction, after transaction()
    // succeeded.
    if (!q.exec(QStringLiteral("create table if not exists sysparam(name text, value text)")))
        return fail(db, what, QStringLiteral("no table sysparam"), q.lastError());
    QSqlQuery update(db);
    QSqlQuery insert(db);
    // Both statements are prepared once before the loop and run again for each row.
    if (!update.prepare(QStringLiteral("update sysparam set value=? where name=?")))
        return fail(db, what, QStringLiteral("update"), update.lastError());
    if (!insert.prepare(QStringLiteral("insert into sysparam values(?, ?)")))
        return fail(db, what, QStringLiteral("insert"), insert.lastError());
    for (const auto& row : rows) {
        // The bind order follows the placeholders. Update takes the value first ("set value=?
        // where name=?"), while insert takes the name first.
        update.addBindValue(row.second);
        update.addBindValue(row.first);
        if (!update.exec())
            return fail(db, what, QStringLiteral("row ") + row.first, update.lastError());
        // No affected row means the table has no row of that name. For example, ("a", "1") with no
        // row "a" updates nothing, logs, and inserts ("a", "1"). Every row of a duplicated name is
        // updated.
        if (update.numRowsAffected() > 0)
            continue;
        qInfo().noquote() << QStringLiteral("%1: row %2 was missing; created").arg(what, row.first);
        insert.addBindValue(row.first);
        insert.addBindValue(row.second);
        if (!insert.exec())
            return fail(db, what, QStringLiteral("row ") + row.first, insert.lastError());
    }
    // A failed commit also goes through fail, which rolls back.
    if (!db.commit())
        return fail(db, what, QStringLiteral("commit"), db.lastError());
    return true;
}

} // namespace SysparamTable

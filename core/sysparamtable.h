#pragma once
// The name/value table sysparam that "PARAM.db" and "SN.db" share. Names and
// values always reach SQL as bound values, never pasted into a statement.
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace SysparamTable {

using Rows = QVector<QPair<QString, QString>>; // name, value

// The database is open and holds the table sysparam.
bool exists(QSqlDatabase db);

// The value of the first row of that name; false when there is none (or the
// select failed, which the log tells).
bool read(QSqlDatabase db, const QString& name, QString* value);

bool insert(QSqlDatabase db, const QString& name, const QString& value);

// Writes the rows in one transaction: each row updated, or inserted when the
// table lacks it (the table itself is created when missing). All rows are
// committed or none; false, with the reason in the log, when none. what names
// the data in the log.
bool writeAll(QSqlDatabase db, const Rows& rows, const QString& what);

} // namespace SysparamTable

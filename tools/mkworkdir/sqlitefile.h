#pragma once
// Writes a fresh SQLite file from a list of SQL statements; used by the
// generators of database templates.
#include <QString>
#include <QStringList>

// Replaces `path` with a new database in which `statements` ran, in order, in
// one transaction. False (after a qWarning) when any of them fails.
bool writeSqliteFile(const QString& path, const QStringList& statements);

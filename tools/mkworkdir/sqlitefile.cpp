/*
 * Builds a new SQLite file at `path`: it deletes any old file, runs every statement inside one
 * transaction on a connection named after the path, and then drops that connection.
 */
#include "sqlitefile.h"

#include <QDebug>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

bool writeSqliteFile(const QString& path, const QStringList& statements)
{
    QFile::remove(path);
    // Naming the connection after the path lets different files be written without their
    // connection names clashing.
    const QString connection = "mkworkdir:" + path;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            qWarning().noquote() << "mkworkdir: cannot create" << path << db.lastError().text();
            ok = false;
        } else {
            db.transaction();
            QSqlQuery q(db);
            for (const QString& sql : statements) {
                if (!q.exec(sql)) {
                    qWarning().noquote() << "mkworkdir:" << path << sql << q.lastError().text();
                    ok = false;
                    break;
                }
            }
            // If a statement already failed, the && skips commit and the transaction is left
            // uncommitted.
            ok = ok && db.commit();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

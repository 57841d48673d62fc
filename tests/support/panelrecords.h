/*
 * Reads back what a test window stored: the remarks of every operation record, and a camera's
 * region table as sorted "name=value" lines.
 */
#pragma once
// What a test window stored: the operation records and a region table.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace panel {

inline QStringList recordTexts()
{
    QStringList out;
    QSqlDatabase db = QSqlDatabase::database("dbRecord", false);
    // The record connection is looked up without opening it, so a window that never opened it
    // yields an empty list.
    if (!db.isOpen())
        return out;
    QSqlQuery q(db);
    q.exec("SELECT remarks FROM RECORD");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

inline QStringList tableRows(int camera)
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database("dbIn"));
    // Camera 2 reads table cammer2.
    q.exec(QStringLiteral("SELECT name, value FROM cammer%1 ORDER BY name").arg(camera));
    while (q.next())
        out << q.value(0).toString() + "=" + q.value(1).toString();
    return out;
}

} // namespace panel

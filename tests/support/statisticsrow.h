#pragma once
// The OK and NG verdicts counted in one row of a result statistics file, as
// another program reads them while the panel runs: it waits up to 5 s for a
// lock the panel's writer holds.
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace panel {

// (-1, -1) when the file or the row cannot be read.
inline QPair<int, int> statisticsRow(const QString& file, const QString& row)
{
    QPair<int, int> sums{-1, -1};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-statistics");
        db.setDatabaseName(file);
        QSqlQuery q(db.open() ? db : QSqlDatabase());
        q.exec("PRAGMA busy_timeout = 5000");
        if (q.exec(QString("SELECT value1, value2 FROM resstatistics WHERE name='%1'").arg(row)) && q.next()) {
            const auto sum = [](const QString& text) {
                int n = 0;
                for (const QString& w : text.split(' ', Qt::SkipEmptyParts))
                    n += w.toInt();
                return n;
            };
            sums = {sum(q.value(0).toString()), sum(q.value(1).toString())};
        }
    }
    QSqlDatabase::removeDatabase("e2e-statistics");
    return sums;
}

} // namespace panel

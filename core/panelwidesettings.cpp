/*
 * Marks which positions of the parameter record belong to the panel rather than to the mould, and
 * writes those positions from the running record into another parameter database. carryInto walks
 * every parameter row and merges the live values into the stored text position by position. It
 * then writes the rows it touched through SysparamTable in one call. isPanelWide answers from a
 * list that kept() builds once.
 */
#include "panelwidesettings.h"

#include "paramrows.h"
#include "sysparamtable.h"
#include "wizardpara.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVector>
#include <cstddef>

namespace PanelWideSettings {

namespace {

// A field's position is its byte offset divided by four, counting the record as an array of
// int32_t: a field at byte 40 is position 10.
#define FN(member) int(offsetof(WizardPara, member) / sizeof(int32_t))

QVector<int> kept()
{
    QVector<int> v{ParamRows::kLanguage, FN(isPswUsed), FN(isPswNoDetect), FN(isPswAddTemp), FN(isPswStop),
                   FN(logoutTime), FN(comNo), FN(in3Source), FN(mirrorOutput), FN(lcdOffTime), FN(isUseLog),
                   FN(isStatistics)};
    // Walks the field numbers from the first array element to the last, so the nine outPolarity
    // entries and the sixteen ioFunction entries are each listed.
    for (int n = FN(outPolarity[0]); n <= FN(outPolarity[8]); ++n)
        v << n;
    for (int n = FN(ioFunction[0]); n <= FN(ioFunction[15]); ++n)
        v << n;
    return v;
}

#undef FN

// The row as stored in `db`, or as the load would find it when missing.
QStringList storedValues(QSqlDatabase db, const ParamRows::Row& row)
{
    QString text;
    // A row absent from the file falls back to what the load would recreate, or to an empty list,
    // which the padding below fills with zeros.
    if (!SysparamTable::read(db, row.name, &text))
        text = ParamRows::recreatedAtLoad(row.name) ? ParamRows::recreatedValue(row.name) : QString();
    return text.split(' ', Qt::SkipEmptyParts);
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool isPanelWide(int position)
{
    // Built on the first call and reused by every later one.
    static const QVector<int> positions = kept();
    return positions.contains(position);
}

bool carryInto(const QString& file, const WizardPara& live, int language, QString* error)
{
    const QString connection = QStringLiteral("panel-wide-settings");
    bool ok = false;
    {
        // The handle lives in this inner block so that it is gone before removeDatabase drops the
        // named connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open()) {
            fail(error, QStringLiteral("cannot open %1").arg(file));
        } else if (!SysparamTable::exists(db)) {
            fail(error, QStringLiteral("%1 has no parameter table").arg(file));
        } else {
            SysparamTable::Rows rows;
            for (const ParamRows::Row& row : ParamRows::rows()) {
                // Password rows always take the running password, whatever the file holds.
                if (row.isPassword()) {
                    rows << qMakePair(row.name, live.passwordText());
                    continue;
                }
                bool any = false;
                for (int position : row.positions)
                    any = any || isPanelWide(position);
                // Rows without any panel-wide position are left out of the write.
                if (!any)
                    continue;
                QStringList values = storedValues(db, row);
                // Worked example: positions A, B, C with only B panel-wide, stored "5 7", live "1
                // 2 3": padding gives "5 7 0" and the merge gives "5 2 0".
                while (values.size() < row.positions.size())
                    values << QStringLiteral("0");
                const QStringList ours = ParamRows::format(row, live, language).split(' ');
                for (int i = 0; i < row.positions.size(); ++i)
                    if (isPanelWide(row.positions[i]))
                        values[i] = ours.value(i);
                rows << qMakePair(row.name, values.join(' '));
            }
            ok = SysparamTable::writeAll(db, rows, QStringLiteral("the panel's own settings in %1").arg(file));
            if (!ok)
                fail(error, QStringLiteral("cannot write the panel's own settings into %1").arg(file));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace PanelWideSettings

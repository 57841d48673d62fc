/*
 * Moves the parameter record between a WizardPara object and the sysparam table, row by row, as
 * laid out by ParamRows. Loading reads each row in load order and parses it into the record,
 * handing the password row to the record's own text check. Saving formats every row in save order
 * and passes the whole set to SysparamTable in a single call.
 */
#include "paramstore.h"

#include "paramrows.h"
#include "sysparamtable.h"
#include "wizardpara.h"

#include <QDebug>

namespace ParamStore {

void load(WizardPara& p, QSqlDatabase db, int& language)
{
    // Without the table nothing is read or recreated, and the record stays as it was.
    if (!SysparamTable::exists(db)) {
        qWarning().noquote() << QStringLiteral("parameters: %1 %2; every setting keeps its value")
                                    .arg(db.databaseName(), db.isOpen() ? "has no table sysparam" : "is not open");
        return;
    }
    for (const ParamRows::Row* row : ParamRows::loadOrder()) {
        QString text;
        if (!SysparamTable::read(db, row->name, &text)) {
            qWarning().noquote() << "parameters: row" << row->name << "is missing; its fields keep their values";
            if (ParamRows::recreatedAtLoad(row->name))
                SysparamTable::insert(db, row->name, ParamRows::recreatedValue(row->name));
            continue;
        }
        if (!row->isPassword())
            ParamRows::parse(*row, text, p, language);
        else if (!p.setPasswordText(text))
            qWarning() << "parameters: stored password is not a Latin-1 text of at most" << WizardPara::kPasswordMax
                       << "characters; ignored";
    }
}

SysparamTable::Rows storedRows(const WizardPara& p, int language)
{
    SysparamTable::Rows rows;
    for (const ParamRows::Row& row : ParamRows::rows())
        rows << qMakePair(row.name, row.isPassword() ? p.passwordText() : ParamRows::format(row, p, language));
    return rows;
}

bool save(const WizardPara& p, QSqlDatabase db, int language)
{
    return SysparamTable::writeAll(db, storedRows(p, language), QStringLiteral("parameters"));
}

bool ensureRow(QSqlDatabase db, const QString& name)
{
    QString value;
    // A row that is present is left untouched whatever its value; only a failed read leads to the
    // insert.
    return SysparamTable::read(db, name, &value) || SysparamTable::insert(db, name, QStringLiteral("0"));
}

} // namespace ParamStore

#pragma once
// The parameter record's rows in table sysparam of "PARAM.db" (layout in
// paramrows.h). Every value reaches SQL as a bound value.
#include "sysparamtable.h"

#include <QSqlDatabase>
#include <QString>

class WizardPara;

namespace ParamStore {

// Reads the 21 rows in load order. A missing row leaves its fields as they
// are; the rows system7 to system12 are then recreated with their defaults,
// which take effect at the next load. A stored password of 100 or more
// characters is ignored. language receives the 13th value of system2.
void load(WizardPara& p, QSqlDatabase db, int& language);

// Writes all 21 rows in one transaction: an update per row, an insert for a
// row the table lacks (the table itself is created when missing). Either all
// rows are committed or none; false, with the reason in the log, when none.
bool save(const WizardPara& p, QSqlDatabase db, int language);

// The 21 rows as they are stored: name and value text, in save order.
SysparamTable::Rows storedRows(const WizardPara& p, int language);

// Makes sure a row of that name exists, inserting it with the value "0".
bool ensureRow(QSqlDatabase db, const QString& name);

} // namespace ParamStore

#pragma once
// The factory parameter set "./paraGroup/default/": "PARAM.db" and "SN.db".
#include <QString>

class WizardPara;

// The factory settings: the standard machine mode with the product and the
// mould stage, every value inside the range the load accepts.
WizardPara factoryParams();
// The language stored with them (1 English).
constexpr int kFactoryLanguage = 1;

// Writes folder/paraGroup/default/PARAM.db (table sysparam with the 21 rows,
// and the empty region tables cammer1..cammer8) and SN.db (eight serial rows
// holding "0"), replacing older copies. False, with the reason in the log,
// when either could not be written.
bool generateFactoryParams(const QString& folder);

/*
 * Saves a copy of `work` that carries the running machine mode and a re-derived stage layout, and
 * copies it back into `work`, `live` and mouldSelect only once the save has succeeded.
 */
#include "paramcommit.h"

#include "main.h"
#include "paramcheck.h"
#include "paramdatabases.h"
#include "paramstore.h"
#include "wizardpara.h"

#include <QSqlDatabase>

namespace ParamCommit {

bool commit(WizardPara& live, WizardPara& work, int& mouldSelect)
{
    WizardPara candidate = work;
    candidate.machineMode = live.machineMode;
    // The station is derived into a local, so mouldSelect keeps its old value when the save fails.
    int station = mouldSelect;
    ParamCheck::deriveStageLayout(candidate, station);
    if (!ParamStore::save(candidate, QSqlDatabase::database(ParamDatabases::kParamConnection, false), gLan))
        return false;
    work = candidate;
    live = candidate;
    mouldSelect = station;
    return true;
}

} // namespace ParamCommit

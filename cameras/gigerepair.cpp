/*
 * Keeps the installed camera-repair function (RepairAllCameraIP by default) and runs it only when
 * this process is the panel and the opt-out variable is not "1".
 */
#include "gigerepair.h"

#include "EnsureDeviceReach.h"
#include "process.h"

#include <QtGlobal>

namespace {
GigeRepairFunction installedRepair = &RepairAllCameraIP;
}

void SetGigeRepairFunction(GigeRepairFunction repair)
{
    installedRepair = repair;
}

bool GigeRepairEnabled()
{
    return PanelProcess::onPanel() && qgetenv("MOULDPANEL_NO_GIGE_REPAIR") != "1";
}

int RunGigeRepair()
{
    if (!installedRepair || !GigeRepairEnabled())
        return 0;
    return installedRepair();
}

#pragma once
// The one road by which the GigE camera driver has unreachable cameras moved
// to usable addresses before it enumerates them. The repair broadcasts on the
// machine's networks and re-addresses cameras, so it runs only when this is
// the panel (MOULDPANEL_ON_PANEL=1) and MOULDPANEL_NO_GIGE_REPAIR is not 1;
// otherwise the driver skips it, and tests and the demo stay off the network.

// The repair: how many cameras it moved (0 or less when none).
using GigeRepairFunction = int (*)();

// Installs the repair (RepairAllCameraIP unless replaced); null removes it.
void SetGigeRepairFunction(GigeRepairFunction repair);
// Whether the repair may run in this process.
bool GigeRepairEnabled();
// Runs the installed repair when enabled; its result, else 0.
int RunGigeRepair();

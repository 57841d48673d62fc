#pragma once
// GigE camera address repair. A GigE camera whose address lies outside the
// subnet of the network card it hangs on (or equals the card's own address)
// cannot be opened by a camera SDK. Before enumerating GigE cameras, a driver
// calls RepairAllCameraIP(): it discovers the cameras on every IPv4 interface,
// moves each unreachable one to a free random address of its interface's
// subnet and returns how many it moved; when that is above 0, the driver
// gives the cameras a few seconds to come up on their new addresses.
//
// The repair reaches into the shop network (broadcasts, ARP probes, commands
// that re-address cameras), so it runs only on the panel (MOULDPANEL_ON_PANEL=1);
// elsewhere it does nothing and reports no usable interface.
#include "arpping.h"
#include "gevdiscovery.h"
#include "gevforceip.h"
#include "gvcp.h"
#include "ipconfig.h"

// Pause a driver makes after a repair that moved a camera, before it
// enumerates the cameras again.
constexpr int kCameraMoveSettleMs = 6000;

// -1: no usable interface (or not on the panel); 0: no device discovered;
// otherwise the number of devices whose move was acknowledged (0 when none
// needed moving). Blocks its caller: about 200 ms when nothing needs moving,
// about 1 s per camera moved, at most about 7 s per camera that cannot be
// moved (five address probes and a force-IP command without answer).
int RepairAllCameraIP();
